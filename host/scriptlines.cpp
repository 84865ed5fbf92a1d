/*
 * Turns raw script bytes into command inputs: the file reader splits at line feeds and hands each
 * piece to the line parser, which strips it and decides whether it counts as input.
 */
#include "scriptlines.h"

#include "editor/cmdline.h"
#include "runtime/wformat.h"

#include <fstream>

bool ScriptLineInput(const std::string& raw, std::wstring& input)
{
    std::wstring line = PlvFromUtf8(raw);
    if (!line.empty() && line[0] == 0xFEFF)
        line.erase(0, 1);
    while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n'))
        line.pop_back();
    bool hadComment = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // In "LINE ;x" the ';' at index 5 follows a blank and cuts the line; in "a;b" it stays
        // text.
        if (line[i] == L';' && (i == 0 || line[i - 1] == L' ' || line[i - 1] == L'\t')) {
            line.resize(i);
            hadComment = true;
            break;
        }
    }
    input = PlvTrim(line);
    return !(hadComment && input.empty());
}

bool ReadScriptFile(const std::wstring& path, std::vector<std::wstring>& inputs)
{
    std::ifstream in(PlvToUtf8(path), std::ios::binary);
    if (!in)
        return false;
    std::string raw;
    while (std::getline(in, raw)) {
        std::wstring input;
        if (ScriptLineInput(raw, input))
            inputs.push_back(input);
    }
    return !in.bad();
}
