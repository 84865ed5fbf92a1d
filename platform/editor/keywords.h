// Keyword lists of prompts: "SEttings ABout _ SEttings ABout" holds local keywords, then "_"
// and the global keyword of each in the same order (without "_" the globals are the locals).
// The capital letters of a keyword are its abbreviation: the user types at least them, or
// any longer start of the keyword; a global keyword is typed with a leading underscore.
#pragma once

#include <string>
#include <vector>

struct PlvKeyword {
    std::wstring local;
    std::wstring global;
};

class PlvKeywordList {
public:
    PlvKeywordList() = default;
    explicit PlvKeywordList(const std::wstring& list);

    bool empty() const { return m_keywords.empty(); }
    const std::vector<PlvKeyword>& keywords() const { return m_keywords; }
    // The keyword the input names, or null. "_X" is matched against the global keywords only.
    const PlvKeyword* match(const std::wstring& input) const;

    // Whether the input abbreviates the keyword (case ignored).
    static bool abbreviates(const std::wstring& input, const std::wstring& keyword);

private:
    std::vector<PlvKeyword> m_keywords;
};
