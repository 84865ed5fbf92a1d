// Damaged and truncated drawings: a clear error that names the line, and nothing changed.
#include "dxftestutil.h"

#include "database/acdb.h"
#include "database/dbline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <clocale>
#include <fstream>

using namespace dbtest;

namespace {

// A small valid drawing: header, one layer, one line.
std::string validDrawing()
{
    // Each item takes two lines, a group code and then its value, so codes stand on odd lines. The
    // damaged cases find their place by exact text, including the blanks before a code, and some
    // expect fixed line numbers; a change here must be carried over to them.
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\n100\n  "
           "0\nENDSEC\n"
           "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  "
           "5\n2\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n"
           "  0\nLAYER\n  5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  "
           "2\n0\n 70\n0\n 62\n7\n  6\nContinuous\n"
           "  0\nENDTAB\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n20\n100\nAcDbEntity\n  "
           "8\n0\n100\nAcDbLine\n"
           " 10\n1.5\n 20\n2.5\n 30\n0.0\n 11\n3.5\n 21\n4.5\n 31\n0.0\n  0\nENDSEC\n  0\nEOF\n";
}

std::string replaceOnce(std::string s, const std::string& from, const std::string& to)
{
    // Only the first match is replaced. A missing one fails the test, since otherwise a case could
    // go on with an undamaged drawing.
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

std::string narrow(const ACHAR* w)
{
    // Each character is cut to one byte, which suits the ASCII messages compared here. A null
    // pointer gives an empty string.
    std::string s;
    for (; w && *w; ++w)
        s.push_back(static_cast<char>(*w));
    return s;
}

int countLines(const AcDbDatabase& cdb)
{
    // The model space is opened through a non-const database, though it is only read here.
    auto& db = const_cast<AcDbDatabase&>(cdb);
    AcDbBlockTableRecord* ms = nullptr;
    // -1 cannot be mistaken for a count, not even for that of an empty drawing.
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return -1;
    int n = 0;
    // The class is asked of the id, so the entities need not be opened. The comparison is for
    // exactly AcDbLine, and erased entities do not count.
    for (const AcDbObjectId& id : ms->entityIds())
        if (!id.isErased() && id.objectClass() == AcDbLine::desc())
            ++n;
    ms->close();
    return n;
}

}  // namespace

TEST(DxfDamaged, ValidSmallDrawingReads)
{
    AcDbDatabase db(false);
    // The damaged cases are cut from this text, so their failures mean something only if the whole
    // of it reads.
    ASSERT_EQ(db.readDxfString(validDrawing()), Acad::eOk) << narrow(db.lastDxfError());
    EXPECT_EQ(countLines(db), 1);
    // Handles are hexadecimal: the 100 in the header is 0x100, or 256, and the next handle to give
    // out must not fall below it.
    EXPECT_GE(db.handseed().value(), 0x100u);
}

TEST(DxfDamaged, FaultsAreReportedWithTheirLine)
{
    const std::string good = validDrawing();
    // Both expectations are looked up as parts of the message. Where the line is given as just
    // "line ", the number itself is left open.
    struct Case {
        const char* what;
        std::string text;
        const char* expectedLine;
        const char* expectedWords;
    };
    const Case cases[] = {
        {"truncated inside the entities", good.substr(0, good.find(" 21\n4.5")), "line ",
         "truncated"},
        {"cut between code and value", good.substr(0, good.find("3.5\n")), "line 73: group code 11",
         "no value"},
        {"no end-of-file marker", replaceOnce(good, "  0\nEOF\n", ""), "line ", "0 EOF"},
        {"number that is not one", replaceOnce(good, " 10\n1.5\n", " 10\n1,5\n"), "line ",
         "'1,5' is not a valid value for group code 10"},
        {"group code that is not one", replaceOnce(good, " 20\n2.5\n", "xx\n2.5\n"), "line ",
         "'xx' is not a group code"},
        {"section not closed", replaceOnce(good, "  0\nENDTAB\n  0\nENDSEC\n", "  0\nENDTAB\n"),
         "line ", "TABLES"},
        {"table not closed", replaceOnce(good, "  0\nENDTAB\n", ""), "line ", "ENDTAB"},
        {"empty file", "", "line 1", "empty"},
        {"binary drawing", "AutoCAD Binary DXF\r\n\x1a", "line 1", "binary"},
        {"not a number", replaceOnce(good, " 10\n1.5\n", " 10\nnan\n"), "line ",
         "'nan' is not a valid value for group code 10"},
        {"infinite", replaceOnce(good, " 11\n3.5\n", " 11\ninf\n"), "line ",
         "'inf' is not a valid value for group code 11"},
        {"minus infinite", replaceOnce(good, " 21\n4.5\n", " 21\n-inf\n"), "line ",
         "'-inf' is not a valid value for group code 21"},
        {"out of range", replaceOnce(good, " 20\n2.5\n", " 20\n1e309\n"), "line ",
         "'1e309' is not a valid value for group code 20"},
        // A section cut short must not take the next section's records for its own.
        {"classes not closed",
         replaceOnce(good, "  0\nSECTION\n  2\nTABLES\n",
                     "  0\nSECTION\n  2\nCLASSES\n  0\nCLASS\n  1\nX\n  0\nSECTION\n  2\nTABLES\n"),
         "line 23: ", "section 'CLASSES' (line 15) is not closed by 0 ENDSEC"},
        {"control characters", replaceOnce(good, " 20\n2.5\n", "\x01\x02\x1b[2J\n2.5\n"), "line ",
         "'\\x01\\x02\\x1B[2J' is not a group code"},
        {"UTF-16 text", std::string("\xFF\xFE 0\0\n\0", 7), "line 1", "UTF-16"},
        {"UTF-16 text without mark",
         std::string(" \0 \0"
                     "0\0\n\0",
                     8),
         "line 1", "UTF-16"},
        {"binary garbage", std::string("  0\nSECTION\n\x00\xff\xfe", 15), "line 3", "binary data"},
        {"a huge name",
         replaceOnce(good, "  8\n0\n100\nAcDbLine",
                     "  8\n" + std::string(3u << 20, 'x') + "\n100\nAcDbLine"),
         "line ", "no value of a drawing is longer than"},
    };
    for (const Case& c : cases) {
        // A new database for each case, with its default drawing, so there is a model space to put
        // a line into and no case sees the remains of another.
        AcDbDatabase db;
        // Something in the database before: a failed read must leave it as it was.
        AcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
        ASSERT_EQ(ms->appendAcDbEntity(line), Acad::eOk);
        line->close();
        ms->close();

        // The second argument is the name the message begins with; the text itself comes from the
        // string.
        EXPECT_NE(db.readDxfString(c.text, L"bad.dxf"), Acad::eOk) << c.what;
        const std::string message = narrow(db.lastDxfError());
        EXPECT_NE(message.find("bad.dxf: "), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find(c.expectedLine), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find(c.expectedWords), std::string::npos) << c.what << ": " << message;
        // The case of the huge name has a value of 3 x 2^20 characters, which must not be quoted
        // in full.
        EXPECT_LT(message.size(), 300u) << c.what;
        // Line ends count as raw bytes too, so the message has to stay on one line. Where char is
        // signed, bytes from 0x80 up are negative and are passed over.
        for (char ch : message)
            EXPECT_FALSE(ch >= 0 && ch < 0x20) << c.what << ": a raw byte in " << message;
        // Most of the damaged texts still hold a line of their own; had it been added before the
        // fault was found, the count would be 2.
        EXPECT_EQ(countLines(db), 1) << c.what;
    }
}

TEST(DxfDamaged, EveryKindOfLineEndCountsTheSameLines)
{
    const std::string good = validDrawing();
    const std::string bad = replaceOnce(good, " 10\n1.5\n", " 10\n1,5\n");
    const size_t badAt = bad.find("1,5");
    const std::string badLine =
        "line " + std::to_string(1 + std::count(bad.begin(), bad.begin() + badAt, '\n')) + ": ";
    struct Ending {
        const char* what;
        const char* eol;
        const char* before;  // before the first line
        // Null means that the end of the last line is taken away.
        const char* after;   // after the last line's end
    };
    const Ending endings[] = {
        {"LF", "\n", "", ""},
        {"CR LF", "\r\n", "", ""},
        {"CR alone", "\r", "", ""},
        {"byte order mark", "\r\n", "\xEF\xBB\xBF", ""},
        {"an empty line after the last", "\n", "", "\n"},
        {"no end after the last line", "\n", "", nullptr},
    };
    auto withEnding = [](const std::string& text, const Ending& e) {
        std::string out = e.before;
        for (char c : text)
            out += c == '\n' ? std::string(e.eol) : std::string(1, c);
        if (e.after)
            out += e.after;
        else
            out.resize(out.size() - std::string(e.eol).size());
        return out;
    };
    for (const Ending& e : endings) {
        AcDbDatabase db(false);
        ASSERT_EQ(db.readDxfString(withEnding(good, e), L"e.dxf"), Acad::eOk)
            << e.what << ": " << narrow(db.lastDxfError());
        EXPECT_EQ(countLines(db), 1) << e.what;
        EXPECT_NE(db.readDxfString(withEnding(bad, e), L"e.dxf"), Acad::eOk) << e.what;
        EXPECT_EQ(narrow(db.lastDxfError()).rfind("e.dxf: " + badLine, 0), 0u)
            << e.what << ": " << narrow(db.lastDxfError());
    }
}

TEST(DxfDamaged, TruncatedLineNumberIsThatOfTheMissingValue)
{
    // The file stops right after a group code on line 5.
    AcDbDatabase db(false);
    const std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n";
    EXPECT_NE(db.readDxfString(text, L"t.dxf"), Acad::eOk);
    EXPECT_EQ(narrow(db.lastDxfError()).rfind("t.dxf: line 5: ", 0), 0u)
        << narrow(db.lastDxfError());
}

TEST(DxfDamaged, MissingFileAndUnwritableTargetAreReportedAndNothingIsWritten)
{
    // The folder must stay empty throughout, because the last check takes anything found in it for
    // a leftover of the failed write.
    const std::string dir = scratchDir("damaged_io");
    AcDbDatabase db;
    EXPECT_EQ(db.readDxfFile(widen(dir + "/missing.dxf").c_str()), Acad::eFileAccessErr);
    EXPECT_NE(narrow(db.lastDxfError()).find("cannot be opened"), std::string::npos);

    // A folder and a device are not read as drawings; a device would never end.
    EXPECT_EQ(db.readDxfFile(widen(dir).c_str()), Acad::eFileAccessErr);
    EXPECT_NE(narrow(db.lastDxfError()).find("a folder, not a drawing file"), std::string::npos);
    EXPECT_EQ(db.readDxfFile(L"/dev/zero"), Acad::eFileAccessErr);
    EXPECT_NE(narrow(db.lastDxfError()).find("not a regular file"), std::string::npos);

    // The parent folder does not exist, so the file cannot be created there.
    const std::string target = dir + "/no_such_dir/out.dxf";
    EXPECT_EQ(db.dxfOut(widen(target).c_str()), Acad::eFileAccessErr);
    EXPECT_FALSE(std::filesystem::exists(target));
    // No temporary file left behind either.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(DxfDamaged, NumbersAreWrittenWithoutTheLocale)
{
    // A decimal-comma locale must not leak into the file.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    const std::string saved = old ? old : "C";
    // The second locale is tried only if the first is not installed. With neither, the test still
    // runs, under the locale already in force.
    const bool haveCommaLocale =
        std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "ru_RU.UTF-8");
    AcDbDatabase db;
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    // The values try different forms: a short fraction, one that needs 16 digits, one with an
    // exponent, and one with more digits than the six that printf gives by default.
    auto* line = new AcDbLine(AcGePoint3d(0.1, 1.0 / 3.0, 0), AcGePoint3d(1e-300, 12345678.125, 0));
    ASSERT_EQ(ms->appendAcDbEntity(line), Acad::eOk);
    line->close();
    ms->close();
    std::string text;
    ASSERT_EQ(db.writeDxfString(text), Acad::eOk);
    // The locale belongs to the whole process, so it is put back as soon as the text is written.
    std::setlocale(LC_ALL, saved.c_str());
    // The line ends on both sides make the number fill its line, so extra digits or a decimal
    // comma would not match.
    EXPECT_NE(text.find("\n0.1\n"), std::string::npos);
    EXPECT_NE(text.find("\n0.3333333333333333\n"), std::string::npos);
    EXPECT_NE(text.find("\n1e-300\n"), std::string::npos);
    EXPECT_NE(text.find("\n12345678.125\n"), std::string::npos);

    AcDbDatabase back(false);
    ASSERT_EQ(back.readDxfString(text), Acad::eOk) << narrow(back.lastDxfError());
    AcDbBlockTableRecord* ms2 = nullptr;
    ASSERT_EQ(acdbOpenObject(ms2, back.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbLine* read = nullptr;
    ASSERT_EQ(acdbOpenObject(read, ms2->entityIds().back(), AcDb::kForRead), Acad::eOk);
    // Compared exactly, without a tolerance: the digits written must bring back the very same
    // double.
    EXPECT_EQ(read->startPoint().y, 1.0 / 3.0);
    EXPECT_EQ(read->endPoint().x, 1e-300);
    read->close();
    ms2->close();
    (void)haveCommaLocale;
}
