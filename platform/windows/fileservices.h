// File services beyond the C++ library's streams: what a program needs to keep a file sound when
// the process dies or the disk fills while it writes.
#pragma once

#include <string>

// Replaces the whole contents of the file at `path` (UTF-8 on this system) with `bytes`, or
// leaves it as it was: the bytes go to a new file beside it, which reaches the disk before it
// takes the old file's place in one step. A symbolic link is followed, and a replaced file keeps
// its permissions. The folder must exist. False when the file could not be replaced; `problem`
// then says why.
bool PlvReplaceFileContents(const std::string& path, const std::string& bytes,
                            std::wstring& problem);
