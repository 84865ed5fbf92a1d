/*
 * Two value tables check how column flags are normalised and which typed characters a number cell
 * accepts, and a separate test covers the minus key that flips a sign. Each table row is a struct
 * handed to one parameterised test body, whose name field labels the row. The tests work on plain
 * values, without a window, and keep no state between rows.
 */
#include "listctrl/listtypes.h"
#include "listctrl/numberfilter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// ---- column flags ----

struct FlagsCase {
    // Doubles as the suffix of the gtest name, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char* name;
    unsigned given;
    unsigned stored;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const FlagsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColumnFlagsTest : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(ColumnFlagsTest, ContradictionsAreSettledOneWay)
{
    EXPECT_EQ(NormaliseColumnFlags(GetParam().given), GetParam().stored);
}

// Rows with equal given and stored values guard against clearing too much: 0x01C0 keeps its three
// bits, while 0x0180, the same without 0x0040, loses both of its own.
INSTANTIATE_TEST_SUITE_P(
    Flags, ColumnFlagsTest,
    ::testing::Values(FlagsCase{"CentreOverRight", 0x0006, 0x0004},
                      FlagsCase{"RightOverLeft", 0x0003, 0x0002},
                      FlagsCase{"DateOverTime", 0x0C00, 0x0400},
                      FlagsCase{"NumberOverUpperEditableComboOverDates", 0x0230, 0x0220},
                      FlagsCase{"NumberOptionsNeedANumberMode", 0x0180, 0x0000},
                      FlagsCase{"NumberOptionsWithARealMode", 0x01C0, 0x01C0},
                      FlagsCase{"EditableComboDropsEveryDateFlag", 0x1E00, 0x0200},
                      FlagsCase{"ReadOnlyAndClassicProgressStay", 0x2008, 0x2008}),
    [](const ::testing::TestParamInfo<FlagsCase>& info) { return info.param.name; });

// ---- number filter ----

struct FilterCase {
    const char* name;
    std::wstring text;
    // Equal ends mean a bare caret; a wider range is text the typed character would replace. In
    // 1.2 the range 1 to 2 covers the point.
    int selStart;
    int selEnd;
    wchar_t ch;
    unsigned flags;
    NumberFilterResult::Outcome outcome;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class NumberFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(NumberFilterTest, LetsThroughWhatCanStillBeANumber)
{
    const FilterCase& c = GetParam();
    // Only the outcome is compared; the rewritten text and the caret shift are left to the sign
    // flip test.
    EXPECT_EQ(FilterNumberChar(c.text, c.selStart, c.selEnd, c.ch, c.flags).outcome, c.outcome);
}

const unsigned kInt = ITEM_FLAG_EDIT_INTEGER, kReal = ITEM_FLAG_EDIT_REAL,
               kSigns = ITEM_FLAG_EDIT_NUMBER_OPTION2;
const auto kPass = NumberFilterResult::Pass, kDrop = NumberFilterResult::Drop;
// The surrounding text decides as much as the character does: a second point is refused at the end
// of 1.2, yet passes when the selection covers the first one. The backspace row starts from 1.2.3,
// which is no number, to show that the key is not judged by the text.
INSTANTIATE_TEST_SUITE_P(
    Characters, NumberFilterTest,
    ::testing::Values(
        FilterCase{"DigitPasses", L"12", 2, 2, L'3', kInt, kPass},
        FilterCase{"LetterIsRefused", L"12", 2, 2, L'a', kInt, kDrop},
        FilterCase{"BackspaceAlwaysPasses", L"1.2.3", 5, 5, 8, kInt, kPass},
        FilterCase{"PointRefusedInIntegers", L"12", 2, 2, L'.', kInt, kDrop},
        FilterCase{"OnePointInReals", L"12", 2, 2, L'.', kReal, kPass},
        FilterCase{"SecondPointRefused", L"1.2", 3, 3, L'.', kReal, kDrop},
        FilterCase{"PointReplacingTheSelectedPoint", L"1.2", 1, 2, L'.', kReal, kPass},
        FilterCase{"MinusInFront", L"12", 0, 0, L'-', kInt, kPass},
        FilterCase{"MinusAfterADigit", L"12", 1, 1, L'-', kInt, kDrop},
        FilterCase{"SecondMinusRefused", L"-12", 0, 0, L'-', kInt, kDrop},
        FilterCase{"MinusAfterThePoint", L".5", 1, 1, L'-', kReal, kDrop},
        FilterCase{"SignsNeedOption2", L"", 0, 0, L'>', kInt, kDrop},
        FilterCase{"GreaterOrEqualThenDigits", L">=", 2, 2, L'5', kInt | kSigns, kPass},
        FilterCase{"EqualBeforeGreater", L"=", 1, 1, L'>', kInt | kSigns, kDrop},
        FilterCase{"LessThenDigits", L"<", 1, 1, L'7', kInt | kSigns, kPass},
        FilterCase{"DigitThenLess", L"7", 1, 1, L'<', kInt | kSigns, kDrop},
        FilterCase{"SecondLess", L"<", 1, 1, L'<', kInt | kSigns, kDrop},
        FilterCase{"SignThenMinusThenDigits", L">=-", 3, 3, L'2', kInt | kSigns, kPass}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

TEST(NumberFilter, MinusWithOption1FlipsTheSign)
{
    // With option 1 the minus acts on the whole text, so it works with the caret at the end, where
    // the table refuses a minus after a digit.
    const unsigned flip = ITEM_FLAG_EDIT_INTEGER | ITEM_FLAG_EDIT_NUMBER_OPTION1;
    NumberFilterResult r = FilterNumberChar(L"42", 2, 2, L'-', flip);
    EXPECT_EQ(r.outcome, NumberFilterResult::FlipSign);
    EXPECT_EQ(r.text, L"-42");
    EXPECT_EQ(r.shift, 1) << "the caret moves with the sign put in front";
    // Starts from the text the first call produced, with the caret at 3, which is the old 2 plus
    // the shift of 1.
    r = FilterNumberChar(L"-42", 3, 3, L'-', flip);
    EXPECT_EQ(r.text, L"42");
    EXPECT_EQ(r.shift, -1);
    // A flipped real number is written out again with six decimals, and empty text counts as zero.
    r = FilterNumberChar(L"2.5", 0, 0, L'-', ITEM_FLAG_EDIT_REAL | ITEM_FLAG_EDIT_NUMBER_OPTION1);
    EXPECT_EQ(r.text, L"-2.500000");
    r = FilterNumberChar(L"", 0, 0, L'-', ITEM_FLAG_EDIT_REAL | ITEM_FLAG_EDIT_NUMBER_OPTION1);
    EXPECT_EQ(r.text, L"0.000000") << "zero shows no sign";
}

}  // namespace
