/*
 * Tests the settings file from the bytes up: what saving writes, what loading accepts, and what
 * the user and the debug log are told. Loading has three kinds of result: a missing or empty file
 * leaves the record as it was, an unreadable file or one of another version gives defaults
 * throughout, and a readable file with values out of range loses just those values. Most tests
 * start from a sample record unlike the defaults, so that kept, loaded and reset values can be
 * told apart. Damage is made either by changing a field before saving or by patching the
 * serialised bytes. The report filled in by loading is then turned into a note in English or
 * Russian.
 */
#include "shell/appdata.h"
#include "shell/settingsfile.h"

#include "windows/debugout.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

namespace fs = boost::filesystem;

namespace {
// Apart from the version, each field differs from its default and lies within its permitted range.
// A field added to the record should get such a value here, or the tests cannot notice that it was
// lost or reset.
CSettingsData SampleRecord()
{
    CSettingsData s;
    s.m_CustomTolerance = 0.25;
    s.m_PolylineWidth = 3.5;
    s.m_ColorMode = 2;
    s.m_UseCustomLayer = 0;
    s.m_FavoriteColor = 0x00FF8040;
    s.m_ToleranceMode = 1;
    s.m_IslandDetection = 0;
    s.m_Reserved1 = 7;
    s.m_Reserved2 = 8;
    s.m_Reserved3 = 9;
    // The emoji lies outside the basic plane and takes two UTF-16 units, which checks the
    // conversion where wchar_t is wider than 16 bits.
    s.m_CustomLayerName = L"Слой \U0001F600 LAYERX";
    s.m_SplineMode = 1;
    s.m_DialogRect = {-100, 200, 640, 480};
    s.m_ColumnWidths = {11, 22, 33, 44, 55, 66};
    s.m_UseDrawingUnits = 0;
    s.m_Units = 6;
    s.m_AreaUnitName = L"m²";
    s.m_PerimeterUnitName = L"m";
    s.m_DecimalPlaces = 2;
    s.m_SuppressTrailingZeros = 0;
    s.m_IndexPrefix = L"Room ";
    s.m_IndexStart = 101;
    s.m_LabelHeightMode = 11;
    s.m_TableHeightMode = 11;
    s.m_LabelHeight = 2.5;
    s.m_TableHeight = 3.75;
    return s;
}

void ExpectSameRecord(const CSettingsData& a, const CSettingsData& b)
{
    // IsEqual ignores the version, the dialog rectangle and the column widths, so these are
    // compared separately.
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_EQ(a.m_Version, b.m_Version);
    EXPECT_EQ(a.m_DialogRect, b.m_DialogRect);
    EXPECT_EQ(a.m_ColumnWidths, b.m_ColumnWidths);
}

void ExpectDefaults(const CSettingsData& r)
{
    ExpectSameRecord(r, CSettingsData());
}

// Gives the raw bytes of the text in the machine's own byte order, two for each unit, for
// searching in a serialised record.
std::string Utf16(const std::u16string& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // unique_path replaces each percent sign with a random hexadecimal digit, so parallel or
        // aborted runs do not share a folder.
        m_Folder = fs::temp_directory_path() / fs::unique_path("planivo-settings-%%%%-%%%%");
        fs::create_directories(m_Folder);
        m_File = m_Folder / "settings.dat";
        PlvDebugLogClear();
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    void WriteBytes(const std::string& bytes)
    {
        // Binary mode keeps Windows from turning line feeds into two characters, which would alter
        // the archive.
        std::ofstream out(m_File.string(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string ReadBytes()
    {
        std::ifstream in(m_File.string(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Loads on top of the sample and not of a default record, so a fall back to defaults would be
    // visible in the result.
    CSettingsData LoadOverSample()
    {
        CSettingsData record = SampleRecord();
        LoadSettingsFile(record, m_File);
        return record;
    }

    fs::path m_Folder;
    fs::path m_File;
};
}  // namespace

TEST_F(SettingsFileTest, SaveAndLoadKeepEveryField)
{
    CSettingsData saved = SampleRecord();
    saved.m_Version = 1.2;
    SaveSettingsFile(saved, m_File);
    // Saving stamps the current version into the caller's record as well: the 1.2 set above has
    // become 1.6.
    EXPECT_EQ(saved.m_Version, 1.6);

    CSettingsData loaded;
    LoadSettingsFile(loaded, m_File);
    ExpectSameRecord(loaded, saved);
    EXPECT_EQ(loaded.m_CustomLayerName, L"Слой \U0001F600 LAYERX");
}

// The colour button's "Automatic" is a favourite colour of its own, not a damaged one.
TEST_F(SettingsFileTest, TheAutomaticFavouriteColourIsKept)
{
    CSettingsData automatic = SampleRecord();
    // The value has bits above the 24 of an RGB colour. It is accepted as a special case, whereas
    // 0x01000000 is reset in the field table further down.
    automatic.m_FavoriteColor = 0xFF000000;
    EXPECT_TRUE(ResetOutOfRangeFields(automatic).empty());
    WriteBytes(SerializeSettings(automatic));
    EXPECT_EQ(LoadOverSample().m_FavoriteColor, 0xFF000000u);
}

TEST_F(SettingsFileTest, StringsAreLengthAndUtf16Units)
{
    const std::string bytes = SerializeSettings(SampleRecord());
    // Fourteen units: four letters, a blank, two for the emoji, another blank and six letters.
    // Counting characters would give thirteen.
    const std::string layer = Utf16(u"Слой \U0001F600 LAYERX");
    const std::string::size_type at = bytes.find(layer);
    ASSERT_NE(at, std::string::npos);
    // Makes sure that the subtraction below cannot run past the start of the bytes.
    ASSERT_GE(at, 8u);
    uint64_t length = 0;
    // The length is an eight-byte number directly before the text. It may lie at any offset, so it
    // is copied out and not read through a cast pointer.
    std::memcpy(&length, bytes.data() + at - 8, 8);
    EXPECT_EQ(length, layer.size() / 2);
    EXPECT_NE(bytes.find(Utf16(u"Room ")), std::string::npos);
}

TEST_F(SettingsFileTest, MissingOrEmptyFileKeepsTheRecordAndOnlyTheEmptyOneIsTold)
{
    // The missing case has to come first: the second one creates the file, and nothing removes it
    // before the test ends.
    const struct {
        const char* name;
        bool write;
        SettingsLoadReport::Outcome outcome;
    } cases[] = {
        {"missing", false, SettingsLoadReport::kNoFile},
        {"empty", true, SettingsLoadReport::kUnusable},
    };
    for (const auto& c : cases) {
        if (c.write)
            WriteBytes("");
        CSettingsData record = SampleRecord();
        SettingsLoadReport report;
        // Loading returns 100, the value of RESULT_DONE, even when nothing could be read. What
        // happened is told by the report alone.
        EXPECT_EQ(LoadSettingsFile(record, m_File, report), 100);
        // An empty file leaves the record alone, unlike a damaged one, which replaces it with
        // defaults.
        ExpectSameRecord(record, SampleRecord());
        EXPECT_EQ(report.outcome, c.outcome) << c.name;
    }
}

TEST_F(SettingsFileTest, ASoundFileIsReadWithoutResets)
{
    CSettingsData saved = SampleRecord();
    SaveSettingsFile(saved, m_File);
    CSettingsData record;
    SettingsLoadReport report;
    LoadSettingsFile(record, m_File, report);
    EXPECT_EQ(report.outcome, SettingsLoadReport::kRead);
    EXPECT_TRUE(report.resetFields.empty());
    // A file read without resets gives the user nothing to read.
    EXPECT_EQ(SettingsLoadNote(report, false), L"");
    ExpectSameRecord(record, saved);
}

TEST_F(SettingsFileTest, EveryTruncationGivesDefaults)
{
    const std::string bytes = SerializeSettings(SampleRecord());
    // Cuts at each length from one byte to one short of the whole. Length zero is the empty file,
    // which is treated differently when loaded.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        // Starting from the sample shows that a failed read does not leave a mixture of fields
        // already read and old ones.
        CSettingsData record = SampleRecord();
        SettingsLoadReport report;
        EXPECT_FALSE(DeserializeSettings(bytes.substr(0, cut), record, report)) << "cut at " << cut;
        EXPECT_EQ(report.outcome, SettingsLoadReport::kUnusable) << "cut at " << cut;
        ExpectDefaults(record);
    }
}

TEST_F(SettingsFileTest, DamagedFilesGiveDefaultsAndALogLine)
{
    CSettingsData other = SampleRecord();
    other.m_Version = 1.5;
    // Serialising writes the current version whatever the record says, so the 1.5 set above does
    // not reach the bytes and has to be patched in.
    std::string foreignVersion = SerializeSettings(other);
    // The version is the first field after the archive header; overwrite it with 1.5.
    const double sound = 1.6, foreign = 1.5;
    const std::string::size_type at =
        foreignVersion.find(std::string(reinterpret_cast<const char*>(&sound), sizeof sound));
    // If the version were stored in another form the search would fail, and replacing at npos
    // would throw.
    ASSERT_NE(at, std::string::npos);
    foreignVersion.replace(at, sizeof foreign,
                           std::string(reinterpret_cast<const char*>(&foreign), sizeof foreign));

    CSettingsData zeroChar = SampleRecord();
    // The length is given explicitly, because the constructor without it would stop at the zero
    // and store just the first letter.
    zeroChar.m_IndexPrefix = std::wstring(L"a\0b", 3);
    CSettingsData manyColumns = SampleRecord();
    // A thousand columns make the whole file unusable while it is being read. A small wrong
    // number, such as three, is read and resets that one field.
    manyColumns.m_ColumnWidths.assign(1000, 50);

    // The oversized case has a sound archive in front and 70 KiB of zeros behind it, so it is
    // refused for its size and not for its contents.
    const struct {
        const char* name;
        std::string bytes;
        SettingsLoadReport::Outcome outcome;
    } cases[] = {
        {"foreign version", foreignVersion, SettingsLoadReport::kOtherVersion},
        {"garbage", std::string(300, '\x5A'), SettingsLoadReport::kUnusable},
        {"text file", "tolerance=0.5\nlayer=Planivo\n", SettingsLoadReport::kUnusable},
        {"oversized", SerializeSettings(SampleRecord()) + std::string(70 * 1024, '\0'),
         SettingsLoadReport::kUnusable},
        {"zero character in text", SerializeSettings(zeroChar), SettingsLoadReport::kUnusable},
        {"too many columns to read", SerializeSettings(manyColumns), SettingsLoadReport::kUnusable},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the log line found below belongs to this file.
        PlvDebugLogClear();
        WriteBytes(c.bytes);
        CSettingsData record = SampleRecord();
        SettingsLoadReport report;
        EXPECT_EQ(LoadSettingsFile(record, m_File, report), 100);
        ExpectDefaults(record);
        EXPECT_EQ(report.outcome, c.outcome) << c.name;
        EXPECT_NE(PlvDebugLogText().find(L"Settings"), std::wstring::npos) << c.name;
    }
}

TEST_F(SettingsFileTest, HugeLengthsNeitherHangNorAllocate)
{
    const std::string sound = SerializeSettings(SampleRecord());
    const std::string layer = Utf16(u"Слой");
    const std::string::size_type text = sound.find(layer);
    // The pattern is the sample's first two column widths, 11 and 22, as four-byte numbers with
    // the low byte first. The explicit length is needed because the bytes contain zeros.
    const std::string::size_type widths =
        sound.find(std::string("\x0B\x00\x00\x00\x16\x00\x00\x00", 8));
    ASSERT_NE(text, std::string::npos);
    ASSERT_NE(widths, std::string::npos);

    // The length in front of a string and the count in front of the widths (which is followed by
    // the item version) set to huge values.
    for (std::string::size_type field : {text - 8, widths - 12})
        for (unsigned char high : {0x7F, 0xFF}) {
            std::string bytes = sound;
            // The field is eight bytes with the low byte first, so offsets 5 and 7 are near its
            // top. With 0x7F a length of 14 becomes 0x7F007F000000000E; with 0xFF the top bit is
            // set too, which would read as negative in a signed type.
            bytes[field + 5] = static_cast<char>(high);
            bytes[field + 7] = static_cast<char>(high);
            CSettingsData record = SampleRecord();
            SettingsLoadReport report;
            EXPECT_FALSE(DeserializeSettings(bytes, record, report)) << field;
            ExpectDefaults(record);
        }
}

TEST_F(SettingsFileTest, DamagedSignatureLengthIsRefusedBeforeTheArchiveReadsIt)
{
    // The first eight bytes give the length of the archive's signature: damaged, they would have
    // the archive read gigabytes of signature.
    const std::string sound = SerializeSettings(SampleRecord());
    // Byte 3 set to 0x80 already adds 2 GiB to the length, byte 4 adds 512 GiB, and byte 7 sets
    // the topmost bit.
    for (std::size_t at : {3u, 4u, 7u})
        for (unsigned char value : {0x80, 0xFF}) {
            std::string bytes = sound;
            bytes[at] = static_cast<char>(value);
            CSettingsData record = SampleRecord();
            SettingsLoadReport report;
            EXPECT_FALSE(DeserializeSettings(bytes, record, report)) << at;
            // The exact wording shows which check refused the bytes: a failure later in the
            // archive would be reported differently.
            EXPECT_EQ(report.problem, L"the archive is damaged: invalid signature") << at;
            ExpectDefaults(record);
        }
}

TEST_F(SettingsFileTest, AnySingleDamagedByteIsSurvived)
{
    const std::string sound = SerializeSettings(SampleRecord());
    // Three values are tried at each offset. Where the value equals the byte already there, the
    // record simply loads.
    for (std::size_t at = 0; at < sound.size(); ++at)
        for (unsigned char value : {0x00, 0x80, 0xFF}) {
            std::string bytes = sound;
            bytes[at] = static_cast<char>(value);
            CSettingsData record = SampleRecord();
            SettingsLoadReport report;
            // Two outcomes are allowed. Either the bytes are refused and the record holds
            // defaults, or they are accepted and a further range check finds nothing left to
            // reset, which means reading has already done so.
            if (!DeserializeSettings(bytes, record, report))
                ExpectDefaults(record);
            else
                EXPECT_TRUE(ResetOutOfRangeFields(record).empty()) << at;
        }
}

TEST_F(SettingsFileTest, FailedWriteKeepsTheOldFileAndIsLogged)
{
    CSettingsData record = SampleRecord();
    SaveSettingsFile(record, m_File);
    // Kept to show at the end that the failed save into another path did not touch this file.
    const std::string before = ReadBytes();

    // A folder where the file should be: the write cannot replace it.
    const fs::path blocked = m_Folder / "blocked";
    // The inner folder makes the blocking one non-empty, so it can be neither overwritten nor
    // quietly removed to make room.
    fs::create_directories(blocked / "inside");
    PlvDebugLogClear();
    SaveSettingsFile(record, blocked);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_NE(PlvDebugLogText().find(L"Settings were not saved"), std::wstring::npos);

    // A save goes through a temporary file with .tmp- in its name, placed beside the target. After
    // a failure it must be gone again.
    std::size_t leftovers = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_Folder))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            ++leftovers;
    EXPECT_EQ(leftovers, 0u);
    EXPECT_EQ(ReadBytes(), before);
}

TEST_F(SettingsFileTest, SaveCreatesTheFolder)
{
    CSettingsData record;
    const fs::path nested = m_Folder / "a" / "b" / "settings.dat";
    SaveSettingsFile(record, nested);
    // Begins with the sample, so the defaults found afterwards must have come from the file.
    CSettingsData loaded = SampleRecord();
    LoadSettingsFile(loaded, nested);
    ExpectDefaults(loaded);
}

namespace {
// One stored field damaged: the field falls back to its own default, every other field keeps
// the value stored, and the report names the field.
struct FieldDamage {
    const char* name;
    // The English name of the field as SettingsFieldName returns it, which ties each row to the
    // entry expected in the report.
    const wchar_t* field;
    std::function<void(CSettingsData&)> damage;
    std::function<void(CSettingsData&)> restoreDefault;
};

// GoogleTest finds this function by its name and argument type. Without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const FieldDamage& damage, std::ostream* out)
{
    *out << damage.name;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// Builds one row. The statement that does the damage must call its record r, the lambda's
// parameter. It is taken as variable arguments because the commas inside a braced list would
// otherwise split it into several macro arguments.
#define FIELD_DAMAGE(name, label, member, ...)                                                     \
    {                                                                                              \
        name, label, [](CSettingsData& r) { __VA_ARGS__; },                                        \
            [](CSettingsData& r) { r.member = CSettingsData().member; }                            \
    }

// Many rows sit just past a limit: 13 decimal places where 12 is the most, -1 where 0 is the
// least, and unit code 25 where the table ends at 24. For the floating-point fields NaN and
// infinity matter as well, since NaN passes a check written as value < low or value > high. A new
// range rule should get a row here.
const FieldDamage kFieldDamages[] = {
    FIELD_DAMAGE("ThirteenDecimalPlaces", L"decimal places", m_DecimalPlaces,
                 r.m_DecimalPlaces = 13),
    FIELD_DAMAGE("NegativeDecimalPlaces", L"decimal places", m_DecimalPlaces,
                 r.m_DecimalPlaces = -1),
    FIELD_DAMAGE("NaNTolerance", L"custom tolerance", m_CustomTolerance,
                 r.m_CustomTolerance = kNaN),
    FIELD_DAMAGE("ZeroTolerance", L"custom tolerance", m_CustomTolerance,
                 r.m_CustomTolerance = 0.0),
    FIELD_DAMAGE("InfiniteWidth", L"polyline width", m_PolylineWidth,
                 r.m_PolylineWidth = kInfinity),
    FIELD_DAMAGE("NegativeWidth", L"polyline width", m_PolylineWidth, r.m_PolylineWidth = -0.5),
    FIELD_DAMAGE("ColourModeSeven", L"colour mode", m_ColorMode, r.m_ColorMode = 7),
    FIELD_DAMAGE("LayerModeMinusOne", L"layer mode", m_UseCustomLayer, r.m_UseCustomLayer = -1),
    FIELD_DAMAGE("ColourBeyondRgb", L"favourite colour", m_FavoriteColor,
                 r.m_FavoriteColor = 0x01000000),
    FIELD_DAMAGE("ToleranceModeFive", L"tolerance mode", m_ToleranceMode, r.m_ToleranceMode = 5),
    FIELD_DAMAGE("SplineModeTwo", L"spline mode", m_SplineMode, r.m_SplineMode = 2),
    FIELD_DAMAGE("DialogFarOffScreen", L"results dialog place", m_DialogRect,
                 r.m_DialogRect = {0, 0, 5000000, 300}),
    FIELD_DAMAGE("ThreeColumns", L"column widths", m_ColumnWidths, r.m_ColumnWidths.assign(3, 50)),
    FIELD_DAMAGE("NegativeColumn", L"column widths", m_ColumnWidths, r.m_ColumnWidths[4] = -20),
    FIELD_DAMAGE("UnitsCode25", L"units", m_Units, r.m_Units = 25),
    FIELD_DAMAGE("LabelHeightModeTwelve", L"label height mode", m_LabelHeightMode,
                 r.m_LabelHeightMode = 12),
    FIELD_DAMAGE("TableHeightModeZero", L"table height mode", m_TableHeightMode,
                 r.m_TableHeightMode = 0),
    FIELD_DAMAGE("NaNLabelHeight", L"label height", m_LabelHeight, r.m_LabelHeight = kNaN),
    FIELD_DAMAGE("MinusInfiniteTableHeight", L"table height", m_TableHeight,
                 r.m_TableHeight = -kInfinity),
};

#undef FIELD_DAMAGE

// Inherits the temporary folder and the file helpers, and adds the table row that GetParam
// returns.
class SettingsFieldDamage : public SettingsFileTest,
                            public ::testing::WithParamInterface<FieldDamage> {};
}  // namespace

TEST_P(SettingsFieldDamage, FallsBackAloneAndIsNamed)
{
    CSettingsData damaged = SampleRecord();
    GetParam().damage(damaged);
    // Saving writes the bad value as it stands. Were it corrected here, loading would have nothing
    // to reset and the count below would fail.
    SaveSettingsFile(damaged, m_File);

    CSettingsData record;
    SettingsLoadReport report;
    EXPECT_EQ(LoadSettingsFile(record, m_File, report), 100);
    EXPECT_EQ(report.outcome, SettingsLoadReport::kRead);
    // Must stop the test on failure, because the next lines read the first element.
    ASSERT_EQ(report.resetFields.size(), 1u);
    EXPECT_EQ(SettingsFieldName(report.resetFields[0], false), GetParam().field);
    // The second argument selects Russian. The table holds no Russian names, so it is merely
    // checked that there is one.
    EXPECT_FALSE(SettingsFieldName(report.resetFields[0], true).empty());

    // The expected record is the sample with one field put back to its default. This would also
    // reveal a neighbouring field that was reset by mistake.
    CSettingsData expected = SampleRecord();
    GetParam().restoreDefault(expected);
    ExpectSameRecord(record, expected);
}

INSTANTIATE_TEST_SUITE_P(OneBadField, SettingsFieldDamage, ::testing::ValuesIn(kFieldDamages),
                         [](const ::testing::TestParamInfo<FieldDamage>& info) {
                             // Becomes part of the test's name, so the names in the table must be
                             // unique and limited to letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(SettingsFileTest, SeveralBadFieldsAreNamedTogether)
{
    CSettingsData damaged = SampleRecord();
    // Damaged in the opposite order to the one in the note below, which names the tolerance first:
    // the order comes from the range check.
    damaged.m_DecimalPlaces = 13;
    damaged.m_CustomTolerance = kNaN;
    SaveSettingsFile(damaged, m_File);

    CSettingsData record;
    SettingsLoadReport report;
    LoadSettingsFile(record, m_File, report);
    EXPECT_EQ(record.m_DecimalPlaces, CSettingsData().m_DecimalPlaces);
    EXPECT_EQ(record.m_CustomTolerance, CSettingsData().m_CustomTolerance);
    // A sound field keeps its stored 3.5 even when two others are reset.
    EXPECT_EQ(record.m_PolylineWidth, SampleRecord().m_PolylineWidth);
    EXPECT_EQ(SettingsLoadNote(report, false),
              L"\nThe settings file held values out of range; reset to their defaults: custom "
              L"tolerance, decimal places.");
    EXPECT_NE(PlvDebugLogText().find(L"out of range"), std::wstring::npos);
}

TEST(SettingsLoadNote, SaysWhatBecameOfTheFileInTheUsersLanguage)
{
    SettingsLoadReport reset;
    reset.outcome = SettingsLoadReport::kRead;
    CSettingsData bad;
    bad.m_DecimalPlaces = 13;
    // The list is produced by the real range check and not written by hand, so the note is tested
    // with the identifiers that loading would supply.
    reset.resetFields = ResetOutOfRangeFields(bad);
    SettingsLoadReport clean;
    clean.outcome = SettingsLoadReport::kRead;
    SettingsLoadReport unusable;
    unusable.outcome = SettingsLoadReport::kUnusable;
    SettingsLoadReport otherVersion;
    otherVersion.outcome = SettingsLoadReport::kOtherVersion;

    // A report as constructed stands for a missing file and yields no note, just like a file read
    // whole. The other notes begin with a line break, so they can be appended to a message that is
    // already there.
    const struct {
        const char* name;
        SettingsLoadReport report;
        bool russian;
        const wchar_t* note;
    } cases[] = {
        {"no file", SettingsLoadReport(), false, L""},
        {"read whole", clean, false, L""},
        {"one field reset", reset, false,
         L"\nThe settings file held values out of range; reset to their defaults: decimal "
         L"places."},
        {"one field reset, Russian", reset, true,
         L"\nФайл настроек содержал недопустимые значения; восстановлены значения по "
         L"умолчанию: число знаков после запятой."},
        {"damaged", unusable, false,
         L"\nThe settings file is damaged or unreadable; the default settings are used."},
        {"damaged, Russian", unusable, true,
         L"\nФайл настроек повреждён или не читается; используются настройки по умолчанию."},
        {"other version", otherVersion, false,
         L"\nThe settings file was written by another version; the default settings are "
         L"used."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsLoadNote(c.report, c.russian), c.note) << c.name;
}
