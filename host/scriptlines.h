// Script and console lines as the host reads them: UTF-8 text, one input a line. A ';' at the
// start of a line or after a blank begins a comment; a line that holds only a comment is no
// input at all, while an empty line is Enter.
#pragma once

#include <string>
#include <vector>

// The input of one raw line, or false when the line is a comment alone.
bool ScriptLineInput(const std::string& raw, std::wstring& input);
// Every input of a script file; false when the file cannot be read.
bool ReadScriptFile(const std::wstring& path, std::vector<std::wstring>& inputs);
