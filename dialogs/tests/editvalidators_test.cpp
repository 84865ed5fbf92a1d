// The checks of the settings pages' edit fields, on real edit controls: the repaired text, the
// value written, and the focus that a check must leave where the user put it.
#include "dialogs/editvalidators.h"

#include "windows/win.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

// A shown window with two edit fields: the one checked, and another one the user may be in.
class EditFields {
public:
    // The window is created visible because the checks leave hidden fields alone. Being children,
    // the edit fields pass their control ids, 1 and 2, through the menu argument.
    EditFields()
    {
        m_Window = CreateWindowExW(0, L"#32770", L"Fields", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100,
                                   nullptr, nullptr, nullptr, nullptr);
        m_Checked = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 100,
                                    20, m_Window, reinterpret_cast<HMENU>(1), nullptr, nullptr);
        m_Other = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 30, 100,
                                  20, m_Window, reinterpret_cast<HMENU>(2), nullptr, nullptr);
    }
    // Destroying the parent window destroys its child windows too, so the two edit fields need no
    // calls of their own.
    ~EditFields() { DestroyWindow(m_Window); }
    // A copy would hold the same window handle and destroy it a second time.
    EditFields(const EditFields&) = delete;
    EditFields& operator=(const EditFields&) = delete;

    HWND Checked() const { return m_Checked; }
    HWND Other() const { return m_Other; }
    // The focus goes to one of the two fields in either case, so a case that is not focused has
    // the user in the other field rather than nowhere.
    void Type(const std::wstring& text, bool focused)
    {
        SetWindowTextW(m_Checked, text.c_str());
        SetFocus(focused ? m_Checked : m_Other);
    }
    std::wstring Text() const
    {
        // The buffer has room for the longest text of the cases, 300 characters, with its
        // terminator. A buffer of 260 would cut that text and hide whether the field itself had
        // been shortened.
        wchar_t buffer[400] = {};
        GetWindowTextW(m_Checked, buffer, 400);
        return buffer;
    }

private:
    HWND m_Window = nullptr;
    HWND m_Checked = nullptr;
    HWND m_Other = nullptr;
};

// One row serves both number tables. Integer settings are held as doubles here and cast back in
// the integer test, which is exact for the small whole numbers used.
struct NumberCase {
    const char* name;
    std::wstring typed;
    bool focused;  // the user is typing in the field
    EditCheck check;
    double before;  // the setting before the check
    // A value of -1 means no upper limit: 1e3 passes with -1, while 20 with a maximum of 12.5
    // becomes 12.5.
    double maximum;
    std::wstring shown;  // the field's text after the check
    double after;
};

// GoogleTest prints a failing parameter with this operator. Without it the message would show the
// bytes of the struct instead of the case name.
std::ostream& operator<<(std::ostream& out, const NumberCase& c)
{
    return out << c.name;
}

// Text that could still grow into a number stands only while the field has the focus and the check
// is WhileTyping. So 1e then stays and the setting keeps 1.5, but the same text in an unfocused
// field or at the Final check is replaced by 1.5. An empty field differs from bad text: it stays
// empty and writes zero.
const NumberCase kRealCases[] = {
    {"negative_becomes_zero", L"-5", false, EditCheck::WhileTyping, 2.0, -1, L"0", 0.0},
    {"exponent_is_accepted_as_typed", L"1e3", false, EditCheck::WhileTyping, 2.0, -1, L"1e3", 1000},
    {"trailing_zeros_are_kept", L"2.50", false, EditCheck::WhileTyping, 1.0, -1, L"2.50", 2.5},
    {"above_maximum_becomes_maximum", L"20", false, EditCheck::WhileTyping, 1.0, 12.5, L"12.5",
     12.5},
    {"infinity_becomes_zero", L"inf", false, EditCheck::WhileTyping, 3.0, -1, L"0", 0.0},
    {"not_a_number_becomes_zero", L"nan", false, EditCheck::WhileTyping, 3.0, -1, L"0", 0.0},
    {"letters_return_to_the_setting", L"abc", false, EditCheck::WhileTyping, 1.5, -1, L"1.5", 1.5},
    {"empty_field_stays_empty_with_zero", L"", true, EditCheck::WhileTyping, 1.5, -1, L"", 0.0},
    {"lone_point_outside_typing_becomes_zero_point", L".", false, EditCheck::WhileTyping, 1.5, -1,
     L"0.", 0.0},
    {"exponent_letter_being_typed_stands", L"1e", true, EditCheck::WhileTyping, 1.5, -1, L"1e",
     1.5},
    {"exponent_sign_being_typed_stands", L"2.5E-", true, EditCheck::WhileTyping, 1.5, -1, L"2.5E-",
     1.5},
    {"minus_being_typed_stands", L"-", true, EditCheck::WhileTyping, 1.5, -1, L"-", 1.5},
    {"point_being_typed_stands", L".", true, EditCheck::WhileTyping, 1.5, -1, L".", 1.5},
    {"begun_number_in_another_field_is_bad_text", L"1e", false, EditCheck::WhileTyping, 1.5, -1,
     L"1.5", 1.5},
    {"begun_number_at_the_final_check_is_bad_text", L"1e", true, EditCheck::Final, 1.5, -1, L"1.5",
     1.5},
    {"letter_after_exponent_is_bad_text_while_typing", L"1ex", true, EditCheck::WhileTyping, 1.5,
     -1, L"1.5", 1.5},
    {"exponent_without_digits_before_is_bad_text", L"e", true, EditCheck::WhileTyping, 1.5, -1,
     L"1.5", 1.5},
    {"non_finite_setting_is_reset_first", L"x", false, EditCheck::WhileTyping, NAN, -1, L"0", 0.0},
};

class RealEditCheck : public ::testing::TestWithParam<NumberCase> {};

TEST_P(RealEditCheck, RepairsTheTextAndWritesTheValue)
{
    const NumberCase& c = GetParam();
    EditFields fields;
    fields.Type(c.typed, c.focused);
    // The check writes through a reference, so it works on a local copy. A half-typed number must
    // leave this copy at the value it had before.
    double setting = c.before;
    // The same 100 is expected for accepted, repaired and half-typed text, so only the field's
    // text and the setting tell these outcomes apart.
    EXPECT_EQ(ValidateDoubleEdit(fields.Checked(), setting, c.maximum, c.check), 100);
    EXPECT_EQ(fields.Text(), c.shown);
    // NaN compares unequal to everything, so the case that starts from a NaN setting can pass only
    // if the check has replaced it with zero.
    EXPECT_DOUBLE_EQ(setting, c.after);
}

// The case name becomes part of the test name, so it must be unique within its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RealEditCheck, ::testing::ValuesIn(kRealCases),
                         [](const ::testing::TestParamInfo<NumberCase>& info) {
                             return std::string(info.param.name);
                         });

// Too large for the type and above the maximum are different cases: 99999999999 does not fit a
// 32-bit int and returns to the setting 7, while 13 with a maximum of 12 becomes 12. A lone point
// becomes "0." with the value 0, and a later check of "0." finds bad text and shows the setting,
// "0".
const NumberCase kIntegerCases[] = {
    {"decimals_above_twelve_become_twelve", L"13", false, EditCheck::WhileTyping, 3, 12, L"12", 12},
    {"twelve_is_accepted", L"12", false, EditCheck::WhileTyping, 3, 12, L"12", 12},
    {"negative_becomes_zero", L"-5", false, EditCheck::WhileTyping, 3, -1, L"0", 0},
    {"fraction_returns_to_the_setting", L"1.5", false, EditCheck::WhileTyping, 7, -1, L"7", 7},
    {"overflow_returns_to_the_setting", L"99999999999", false, EditCheck::WhileTyping, 7, -1, L"7",
     7},
    {"empty_field_stays_empty_with_zero", L"", false, EditCheck::WhileTyping, 7, -1, L"", 0},
    {"lone_point_becomes_zero_point", L".", false, EditCheck::WhileTyping, 7, -1, L"0.", 0},
    {"zero_point_is_bad_text_for_an_integer", L"0.", false, EditCheck::WhileTyping, 0, -1, L"0", 0},
    {"minus_being_typed_stands", L"-", true, EditCheck::WhileTyping, 7, -1, L"-", 7},
    {"minus_at_the_final_check_is_bad_text", L"-", true, EditCheck::Final, 7, -1, L"7", 7},
};

class IntegerEditCheck : public ::testing::TestWithParam<NumberCase> {};

TEST_P(IntegerEditCheck, RepairsTheTextAndWritesTheValue)
{
    const NumberCase& c = GetParam();
    EditFields fields;
    fields.Type(c.typed, c.focused);
    // The cast keeps a maximum of -1 as it is, so it still means no limit in the integer check.
    int setting = static_cast<int>(c.before);
    EXPECT_EQ(ValidateIntEdit(fields.Checked(), setting, static_cast<int>(c.maximum), c.check),
              100);
    EXPECT_EQ(fields.Text(), c.shown);
    EXPECT_EQ(setting, static_cast<int>(c.after));
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerEditCheck, ::testing::ValuesIn(kIntegerCases),
                         [](const ::testing::TestParamInfo<NumberCase>& info) {
                             return std::string(info.param.name);
                         });

// The shown and the stored text are separate because they can differ: a name of 300 characters
// stays whole in the field while the setting receives the first 259.
struct NameCase {
    const char* name;
    std::wstring typed;
    std::wstring shown;
    std::wstring stored;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c)
{
    return out << c.name;
}

// Without the C++ escapes, the second case types twelve characters to be removed, among them a
// backslash and both kinds of quote, followed by an x that must remain. Spaces, underscores and
// letters outside ASCII are kept.
const NameCase kNameCases[] = {
    {"slash_is_removed", L"a/b", L"ab", L"ab"},
    {"every_removed_character_goes", L"<>/\\\":;?*|='x", L"x", L"x"},
    {"only_removed_characters_leave_it_empty", L"///", L"", L""},
    {"other_text_is_kept", L"Room_ м²", L"Room_ м²", L"Room_ м²"},
    {"long_text_is_read_to_259_characters", std::wstring(300, L'n'), std::wstring(300, L'n'),
     std::wstring(259, L'n')},
};

class NameEditCheck : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameEditCheck, RemovesTheCharactersNamesCannotHold)
{
    const NameCase& c = GetParam();
    EditFields fields;
    fields.Type(c.typed, true);
    // No case stores this text, so a check that writes nothing fails, also where the expected name
    // is empty.
    std::wstring setting = L"before";
    EXPECT_EQ(ValidateNameEdit(fields.Checked(), setting), 100);
    EXPECT_EQ(fields.Text(), c.shown);
    EXPECT_EQ(setting, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, NameEditCheck, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(EditChecks, ARepairNeverTakesTheFocusFromAnotherField)
{
    EditFields fields;
    fields.Type(L"", false);
    double real = 1.0;
    ValidateDoubleEdit(fields.Checked(), real, -1);
    fields.Type(L"x", false);
    int integer = 4;
    ValidateIntEdit(fields.Checked(), integer, -1);
    // The slash forces the check to rewrite the field's text, and the focus has to stay in the
    // other field while it does.
    fields.Type(L"a/b", false);
    std::wstring name;
    ValidateNameEdit(fields.Checked(), name);
    EXPECT_EQ(GetFocus(), fields.Other());
}

TEST(EditChecks, ARepairInTheFocusedFieldPutsTheCaretAtTheEnd)
{
    EditFields fields;
    fields.Type(L"12/34", true);
    // The caret starts after the first character, so finding it at 4 later shows that the check
    // moved it there.
    SendMessageW(fields.Checked(), EM_SETSEL, 1, 1);
    std::wstring name;
    ValidateNameEdit(fields.Checked(), name);
    DWORD start = 0, end = 0;
    // EM_GETSEL writes the ends of the selection through the two pointers. Equal values mean a
    // plain caret with nothing selected, and 4 is the length of 1234, the text left once the slash
    // is gone.
    SendMessageW(fields.Checked(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 4u);
    EXPECT_EQ(end, 4u);
    EXPECT_EQ(GetFocus(), fields.Checked());
}

// The texts used here would change an ordinary field: -5 becomes 0 and a/b becomes ab. An
// unchanged field or setting therefore shows that the check skipped it.
TEST(EditChecks, DisabledAndHiddenFieldsAreLeftAlone)
{
    EditFields fields;
    fields.Type(L"-5", false);
    EnableWindow(fields.Checked(), FALSE);
    double real = 2.0;
    ValidateDoubleEdit(fields.Checked(), real, -1);
    EXPECT_EQ(fields.Text(), L"-5");
    EXPECT_EQ(real, 2.0);

    // The field is enabled again before it is hidden, so that being hidden is the only reason left
    // for skipping it.
    EnableWindow(fields.Checked(), TRUE);
    ShowWindow(fields.Checked(), SW_HIDE);
    // The field still holds -5 from the first half, so a check that did run would turn this 3 into
    // 0.
    int integer = 3;
    ValidateIntEdit(fields.Checked(), integer, 12);
    std::wstring name = L"kept";
    fields.Type(L"a/b", false);
    ValidateNameEdit(fields.Checked(), name);
    EXPECT_EQ(integer, 3);
    EXPECT_EQ(name, L"kept");
}

}  // namespace
