/*
 * Checks how typed words are matched against a keyword list that gives local names, then an
 * underscore, then global names. The capitals in a name mark the shortest form accepted; further
 * letters may follow if they agree, and case is ignored in what is typed. A match yields the
 * global name, whichever language was typed.
 */
#include "editor/keywords.h"

#include <gtest/gtest.h>

namespace {

TEST(PlvKeywordList, MatchesAbbreviationsLocalAndGlobal)
{
    const PlvKeywordList english(L"SEttings ABout _ SEttings ABout");
    const PlvKeywordList russian(L"НАстройки ИНформация _ SEttings ABout");
    struct Case {
        const PlvKeywordList* list;
        const wchar_t* input;
        const wchar_t* global;  // null: no match
    } cases[] = {
        {&english, L"se", L"SEttings"},       {&english, L"SET", L"SEttings"},
        {&english, L"settings", L"SEttings"}, {&english, L"s", nullptr},
        {&english, L"settingsx", nullptr},    {&english, L"ab", L"ABout"},
        {&english, L"_se", L"SEttings"},      {&english, L"_about", L"ABout"},
        {&english, L"about_", nullptr},       {&english, L"", nullptr},
        {&russian, L"на", L"SEttings"},       {&russian, L"НАСТ", L"SEttings"},
        {&russian, L"ин", L"ABout"},          {&russian, L"se", nullptr},
        {&russian, L"_SE", L"SEttings"},      {&russian, L"н", nullptr},
    };
    // A leading underscore searches the global names only, so with the Russian list "_SE" matches
    // while "se" does not. "s" fails because SEttings needs both capitals.
    for (const auto& c : cases) {
        const PlvKeyword* k = c.list->match(c.input);
        if (!c.global) {
            EXPECT_EQ(k, nullptr) << c.input;
            continue;
        }
        ASSERT_NE(k, nullptr) << c.input;
        EXPECT_EQ(k->global, c.global) << c.input;
    }
}

TEST(PlvKeywordList, CapitalsInsideOrEverywhere)
{
    struct Case {
        const wchar_t* input;
        const wchar_t* keyword;
        bool matches;
    } cases[] = {
        {L"x", L"eXit", true},  {L"exi", L"eXit", true}, {L"e", L"eXit", false},
        {L"all", L"ALL", true}, {L"al", L"ALL", false},  {L"u", L"Undo", true},
    };
    // For eXit either "x" alone or a beginning that reaches the X will do, so "exi" matches and
    // "e" does not.
    for (const auto& c : cases)
        EXPECT_EQ(PlvKeywordList::abbreviates(c.input, c.keyword), c.matches)
            << c.input << " " << c.keyword;
}

TEST(PlvKeywordList, WithoutGlobalsTheLocalsAreGlobal)
{
    // Commas separate names too. With no global part, "_c" is looked up among the local names.
    const PlvKeywordList list(L"Undo,Close");
    ASSERT_EQ(list.keywords().size(), 2u);
    EXPECT_EQ(list.keywords()[1].global, L"Close");
    EXPECT_NE(list.match(L"_c"), nullptr);
}

}  // namespace
