/*
 * Checks the id-addressed UI texts by building CAppData objects for a given locale and reading the
 * results back. The first tests look at the finished table: equal ids in both languages, the
 * choice of language and the texts whose placeholders are bound during construction. The later
 * ones cover the rules for replacing placeholders and for storing a text under an id already
 * taken. The last two point g_AppData at a local object, since the free text functions and the
 * object's destruction work on that global.
 */
#include "shell/appdata.h"
#include "shell/globals.h"

#include <gtest/gtest.h>

#include <set>

namespace {
// Reduces a table to its ids, so that a row missing in one language and an extra one elsewhere
// cannot cancel out as they would in a count.
std::set<int> IdsOf(const CAppData& data)
{
    std::set<int> ids;
    for (const auto& entry : data.m_Texts)
        ids.insert(entry.first);
    return ids;
}
}  // namespace

TEST(TextTable, BothLanguagesHoldTheSameIds)
{
    const CAppData english(1033);
    const CAppData russian(1049);
    // The count includes the reserved id, which BuildTextTable stores after its rows. Adding or
    // removing a row means changing this number.
    EXPECT_EQ(english.GetTextCount(), 162u);
    EXPECT_EQ(IdsOf(english), IdsOf(russian));
    for (const auto& entry : russian.m_Texts) {
        // Id 20010 is reserved and stored without a text, so it is exempt from the search for
        // missing translations.
        if (entry.first != 20010) {
            EXPECT_FALSE(entry.second.empty()) << entry.first;
        }
    }
}

TEST(TextTable, LanguageFollowsTheLocale)
{
    // Of these locales 1049 alone selects Russian; 1031, 0 and -1 show that other values fall back
    // to English.
    const struct {
        int locale;
        const wchar_t* message;
    } cases[] = {
        {1049, L"Сообщение"}, {1033, L"Message"}, {1031, L"Message"},
        {0, L"Message"},      {-1, L"Message"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAppData(c.locale).GetText(10), c.message) << c.locale;
}

TEST(TextTable, BoundTexts)
{
    // In the Russian text 250 the words after the underscore stay English, because they come from
    // the global keywords and not from the table. Id 42 has no row and reads as an empty string.
    const struct {
        int locale;
        int id;
        const wchar_t* expected;
    } cases[] = {
        {1033, 1050, L"Planivo"},
        {1049, 1050, L"Planivo"},
        {1033, 1040, L"PLANIVO"},
        {1049, 1040, L"PLANIVO"},
        {1033, 250, L"SEttings ABout _ SEttings ABout"},
        {1049, 250, L"НАстройки ИНформация _ SEttings ABout"},
        {1033, 3000, L"Planivo for AutoCAD"},
        {1049, 3000, L"Planivo для AutoCAD"},
        {1033, 500, L"Planivo-EN.chm"},
        {1049, 500, L"Planivo-RU.chm"},
        {1033, 2010, L"https://planivo.example.com/index.html"},
        {1049, 2010, L"https://planivo.example.com/rus/index.html"},
        {1033, 2000, L"https://planivo.example.com/contactus.php"},
        {1033, 2003, L"http://example.com/forum/index.php?board=8.0"},
        {1049, 2003, L"https://example.com/forum/index.php?board=9.0"},
        {1033, 3010,
         L"Website: <a "
         L"href=\"101*https://planivo.example.com/index.html\">planivo.example.com</a>"},
        {1049, 3010,
         L"Вебсайт: <a "
         L"href=\"101*https://planivo.example.com/rus/index.html\">planivo.example.com</a>"},
        {1033, 3015,
         L"Feedback: <a href=\"101*https://planivo.example.com/contactus.php\">contact form</a>"},
        {1049, 3015,
         L"Обратная связь: <a "
         L"href=\"101*https://planivo.example.com/rus/contactus.php\">контактная форма</a>"},
        {1033, 1500, L"Closed area was not found!"},
        {1049, 1500, L"Невозможно определить замкнутый контур!"},
        {1033, 5, L"\nPick internal point:"},
        {1033, 42, L""},
        {1049, 42, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAppData(c.locale).GetText(c.id), c.expected) << c.locale << " id " << c.id;
}

TEST(TextTable, OnlyTheCallersPlaceholdersRemain)
{
    for (int locale : {1033, 1049}) {
        const CAppData data(locale);
        for (const auto& entry : data.m_Texts) {
            // These three texts take values known only at run time, so their markers must survive
            // construction. A marker left in another text means that BuildTextTable lacks a
            // binding for it.
            const bool callerBinds =
                entry.first == 0 || entry.first == 3005 || entry.first == 16010;
            EXPECT_EQ(entry.second.find(L"$d") != std::wstring::npos, callerBinds)
                << locale << " id " << entry.first;
        }
    }
}

TEST(TextTable, SelectionPromptWithKeywords)
{
    const CAppData english(1033);
    std::wstring prompt = ReplaceAll(english.GetText(0), L"$d1", english.GetText(200));
    prompt = ReplaceAll(prompt, L"$d2", english.GetText(205));
    EXPECT_EQ(prompt, L"Select objects or [SEttings/ABout]:");

    const CAppData russian(1049);
    prompt = ReplaceAll(russian.GetText(0), L"$d1", russian.GetText(200));
    prompt = ReplaceAll(prompt, L"$d2", russian.GetText(205));
    EXPECT_EQ(prompt, L"Выберите объекты [НАстройки/ИНформация]:");
}

TEST(TextTable, SetTextKeepsTheFirstText)
{
    CAppData data(1033);
    // Id 10 is already filled by construction, so this call must change nothing.
    data.SetText(10, L"Other");
    EXPECT_EQ(data.GetText(10), L"Message");
}

TEST(BindPlaceholder, Rules)
{
    // One binding replaces one occurrence, so the second $d1 stays. An int is looked up as a text
    // id: 10 gives "Message", while 42 gives nothing and leaves the marker. An empty any and a
    // double are ignored.
    const struct {
        int n;
        boost::any value;
        const wchar_t* expected;
    } cases[] = {
        {1, std::wstring(L"X"), L"a X b $d1 $d2"},
        {2, std::wstring(L"Y"), L"a $d1 b $d1 Y"},
        {3, std::wstring(L"Z"), L"a $d1 b $d1 $d2"},
        {1, std::wstring(), L"a $d1 b $d1 $d2"},
        {1, 10, L"a Message b $d1 $d2"},
        {1, 42, L"a $d1 b $d1 $d2"},
        {1, boost::any(), L"a $d1 b $d1 $d2"},
        {1, 2.5, L"a $d1 b $d1 $d2"},
    };
    for (const auto& c : cases) {
        CAppData data(1033);
        // BindPlaceholder works on the entry with the highest id, so this one must lie above the
        // reserved 20010. A new object for each case keeps an earlier binding from showing up in
        // the next.
        data.SetText(99999, L"a $d1 b $d1 $d2");
        data.BindPlaceholder(c.n, c.value);
        EXPECT_EQ(data.GetText(99999), c.expected);
    }
}

TEST(GetTextBuffer, ZeroTerminated)
{
    CAppData data(1033);
    CAppData* saved = g_AppData;
    g_AppData = &data;
    // Old content shows that the buffer is overwritten and not appended to.
    std::vector<wchar_t> buffer{L'x', L'y'};
    GetTextBuffer(10, buffer);
    EXPECT_EQ(std::wstring(buffer.data()), L"Message");
    // Seven letters of "Message" plus the terminator.
    EXPECT_EQ(buffer.size(), 8u);
    GetTextBuffer(42, buffer);
    EXPECT_EQ(buffer, std::vector<wchar_t>{L'\0'});
    g_AppData = saved;
}

TEST(AppData, DestructionClearsTheGlobalPointer)
{
    {
        // The inner block ends the object's life before the check, while the global still holds
        // its address.
        CAppData data(1033);
        g_AppData = &data;
    }
    EXPECT_EQ(g_AppData, nullptr);
}
