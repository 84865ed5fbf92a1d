// Writing a whole file so that a failure never leaves it half written: the new contents go to
// a file of their own beside it, which takes the old file's place only once it is complete.
#pragma once

#include <string>

// Replaces the file's contents by the bytes (or creates the file). False when anything failed;
// the file is then as it was before and nothing else is left behind.
bool ReplaceFileContents(const std::wstring& path, const std::string& bytes);
