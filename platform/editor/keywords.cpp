/*
 * Splits a prompt's keyword list into pairs of local and global words and finds the pair that an
 * answer abbreviates. The constructor fixes the order, and match() returns the first pair that
 * fits, so earlier keywords win over later ones. The pointer it returns is valid only as long as
 * the list is.
 */
#include "editor/keywords.h"

#include "runtime/wformat.h"

#include <sstream>

namespace {

bool isUpperLetter(wchar_t c)
{
    // Covers the Latin, Cyrillic and Greek capitals; 0xD7 is the multiplication sign, which sits
    // among the Latin ones.
    return (c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
           (c >= 0x400 && c <= 0x42F) || (c >= 0x391 && c <= 0x3A9);
}

bool isLowerLetter(wchar_t c)
{
    return PlvToUpper(c) != c;
}

}  // namespace

PlvKeywordList::PlvKeywordList(const std::wstring& list)
{
    std::wstring text = list;
    for (wchar_t& c : text)
        if (c == L',')
            c = L' ';
    std::wistringstream in(text);
    std::vector<std::wstring> locals, globals;
    bool inGlobals = false;
    std::wstring word;
    while (in >> word) {
        if (word == L"_") {
            inGlobals = true;
            continue;
        }
        (inGlobals ? globals : locals).push_back(word);
    }
    // A missing global falls back to the local word, and surplus globals are dropped: "Yes No _
    // Yes" gives Yes/Yes and No/No.
    for (size_t i = 0; i < locals.size(); ++i)
        m_keywords.push_back({locals[i], i < globals.size() ? globals[i] : locals[i]});
}

bool PlvKeywordList::abbreviates(const std::wstring& input, const std::wstring& keyword)
{
    if (input.empty() || input.size() > keyword.size())
        return false;
    const std::wstring in = PlvToUpper(input);
    const std::wstring key = PlvToUpper(keyword);
    bool hasLower = false;
    for (wchar_t c : keyword)
        hasLower = hasLower || isLowerLetter(c);
    // Without lower-case letters there is no abbreviation to tell apart, so "ALL" has to be typed
    // in full.
    if (!hasLower)
        return in == key;
    // The abbreviation is the run of capitals; a keyword whose capitals stand inside it
    // ("eXit") is also typed as the capitals alone.
    size_t first = 0;
    while (first < keyword.size() && !isUpperLetter(keyword[first]))
        ++first;
    size_t last = first;
    while (last < keyword.size() && isUpperLetter(keyword[last]))
        ++last;
    // For "eXit" the capitals span index 1 to 2, so "x" matches here.
    if (first > 0 && first < keyword.size() && in == key.substr(first, last - first))
        return true;
    // The shortest start reaches to the last capital of the run: "SEttings" takes "se" but not
    // "s", and "eXit" takes "ex" but not "e". A word without capitals has to be complete.
    const size_t minimum = last > 0 ? last : keyword.size();
    return in.size() >= minimum && key.compare(0, in.size(), in) == 0;
}

const PlvKeyword* PlvKeywordList::match(const std::wstring& input) const
{
    if (input.empty())
        return nullptr;
    // A lone underscore leaves an empty rest, which matches nothing.
    if (input[0] == L'_') {
        const std::wstring rest = input.substr(1);
        for (const PlvKeyword& k : m_keywords)
            if (abbreviates(rest, k.global))
                return &k;
        return nullptr;
    }
    for (const PlvKeyword& k : m_keywords)
        if (abbreviates(input, k.local))
            return &k;
    return nullptr;
}
