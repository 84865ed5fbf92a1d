// The results dialog's commands end to end in planivo-host on the four-rectangle drawing: the
// list copied with Ctrl+C and exported to text and CSV files through the save dialogs, labels of
// index and area, the table placed at a picked point (and one dropped with Esc at its prompt,
// after which picking goes on), and the saved drawing read back and audited by ezdxf.
#include "hostpicture.h"
#include "hostrunner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One long script drives the whole session, so the order of its lines matters: the three picks
// fill the list, the first copy and both exports see three rows, and the pick at 41,1 comes after
// the table is placed. That is why the files and the table hold three areas while the second copy
// holds four.
TEST(CommandsInHost, TheListIsExportedLabelledAndTabledIntoTheSavedDrawing)
{
    const std::string dir = FreshDir("commands_e2e");
    const std::string drawing = FourRectangles(dir);
    const std::string saved = dir + "/saved.dxf";
    // The cursor over the dialog (centred on the host's window) hands it the focus.
    const std::string script = "PLANIVO\n"
                               "ALL\n"
                               "\n"
                               "pick 5,2.5\n"
                               "pick 13,2.5\n"
                               "pick 32,1.5\n"
                               "move 640,400\n"
                               "wait 200\n"
                               "key CTRL+C\n"
                               "clipboard\n"
                               "menu 1352\n"
                               "answer " +
                               dir + "/rows\n" +
                               "menu 1350\n"
                               "answer " +
                               dir + "/rows.csv\n" +
                               "menu 32790\n"
                               "menu 32790\n"
                               // The first table is dropped with Esc, the second placed;
                               // picking goes on after both.
                               "menu 32784\n"
                               "ESC\n"
                               "move 640,400\n"
                               "wait 200\n"
                               "menu 32784\n"
                               "pick 20,10\n"
                               "pick 41,1\n"
                               "move 640,400\n"
                               "wait 200\n"
                               "key CTRL+C\n"
                               "clipboard\n"
                               "ESC\n";
    // Settings and the saved drawing both go below the test's own folder, and the drawing is
    // written to a path other than the one that was opened.
    const HostRun run =
        RunHost({drawing, "--settings-dir", dir + "/settings", "--save", saved}, script);
    ASSERT_EQ(0, run.status) << run.out << run.err;
    // Columns are parted by tabs and rows by CRLF. The totals are sums over the rows: 50+30+12 =
    // 92 for the first column and 30+22+14 = 66 for the second.
    EXPECT_NE(std::string::npos,
              run.out.find("Clipboard: Area_1\t50\t30\r\nArea_2\t30\t22\r\nArea_3\t12\t14\r\n"
                           "TOTAL:\t92\t66"))
        << run.out;
    // The answer given was "rows" without an extension, so finding rows.txt shows that the dialog
    // added it. The comparison is exact: no line break follows the total.
    EXPECT_EQ("Area_1\t50\t30\r\nArea_2\t30\t22\r\nArea_3\t12\t14\r\nTOTAL:\t92\t66",
              ReadFile(dir + "/rows.txt"));
    EXPECT_EQ("Area_1,50,30\r\nArea_2,30,22\r\nArea_3,12,14\r\nTOTAL:,92,66",
              ReadFile(dir + "/rows.csv"));
    // The prompt is counted once for the table dropped with Esc and once for the one that was
    // placed.
    EXPECT_EQ(2u, Count(run.out, "Specify insertion point of the table:")) << run.out;
    // The pick after the table added the fourth rectangle, so the totals grow from 92 to 92+4 = 96
    // and from 66 to 66+8 = 74.
    EXPECT_NE(std::string::npos, run.out.find("Area_4\t4\t8\r\nTOTAL:\t96\t74")) << run.out;

    // Problems are collected twice, from the recovering read and from a second audit of the
    // document. Labels are sorted by x and so come out in picking order. Group codes repeat within
    // a table, hence setdefault keeps the first value of each. For the cell texts y is negated,
    // which makes the sort run from the top row down and, inside a row, from left to right.
    const std::string check = R"PY(
import sys, ezdxf
from ezdxf import recover
doc, auditor = recover.readfile(sys.argv[1])
problems = [str(e.message) for e in auditor.errors] + [str(e.message) for e in doc.audit().errors]
print('problems', problems)
msp = doc.modelspace()
for e in sorted(msp.query('MTEXT'), key=lambda e: e.dxf.insert.x):
    print('mtext', e.text, e.dxf.attachment_point, e.dxf.layer)
tables = msp.query('ACAD_TABLE')
print('tables', len(tables))
# This ezdxf reads no attributes of a table: its own group codes are read from the file.
from ezdxf.lldxf.tagger import ascii_tags_loader
tags = list(ascii_tags_loader(open(sys.argv[1], encoding='utf8')))
start = tags.index((0, 'ACAD_TABLE'))
end = next(k for k in range(start + 1, len(tags)) if tags[k].code == 0)
first = {}
for tag in tags[start:end]:
    first.setdefault(tag.code, tag.value)
print('at', first[10], first[20], 'size', first[91], first[92], first[8], first[2])
for t in tables:
    texts = sorted((round(-m.dxf.insert.y, 3), round(m.dxf.insert.x, 3), m.plain_text())
                   for m in t.virtual_entities() if m.dxftype() == 'MTEXT')
    rows = {}
    for y, x, text in texts:
        rows.setdefault(y, []).append(text)
    for y in sorted(rows):
        print(' | '.join(rows[y]))
)PY";
    const std::string output = RunPython(dir + "/check.py", check, "'" + saved + "'");
    // The whole output is compared, so an extra label or table fails as surely as a missing one.
    // "tables 1" shows that the table dropped with Esc left nothing behind. The placed one stands
    // at the picked 20,10 and has 5 rows (title, three areas, total) of 3 columns. It keeps the
    // totals 92 and 66, although a fourth area was picked afterwards.
    EXPECT_EQ("problems []\n"
              "mtext \\pxqc;{\\LArea_1}\\P50 5 Planivo\n"
              "mtext \\pxqc;{\\LArea_2}\\P30 5 Planivo\n"
              "mtext \\pxqc;{\\LArea_3}\\P12 5 Planivo\n"
              "tables 1\n"
              "at 20.0 10.0 size 5 3 Planivo *T1\n"
              "TABLE\n"
              "Area_1 | 50 | 30\n"
              "Area_2 | 30 | 22\n"
              "Area_3 | 12 | 14\n"
              "TOTAL: | 92 | 66\n",
              output)
        << run.out;
}

}  // namespace

namespace {

// The README's main job as it stands, run in a folder of the test's own.
TEST(CommandsInHost, TheMainJobListsExportsLabelsAndTablesTheRoomsOfTheBundledPlan)
{
    const std::string dir = FreshDir("commands_main_job");
    const std::string saved = dir + "/floorplan-result.dxf";
    // The script comes from a file here, not from the test. The CSV and the pictures checked below
    // are named by no option, so they are found only if the run takes dir as its working folder.
    const HostRun run = RunHostIn(dir, {SourcePath("examples/floorplan.dxf"), "--script",
                                        SourcePath("examples/areas.scr"), "--settings-dir",
                                        dir + "/settings", "--save", saved});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    // The first area fits a room of 6 by 8 less the column of radius 0.3 and the half disc of
    // radius 1.5 cut out by the curved wall: 48 - 0.283 - 3.534 = 44.183. The second figure fits
    // 6+6+8+5 straight and 4.712 of arc, 29.712, so the column's own outline is not part of it.
    EXPECT_NE(std::string::npos,
              run.out.find("Clipboard: Area_1\t44.183\t29.712\r\nArea_2\t24\t20\r\nArea_3\t24\t20"
                           "\r\nTOTAL:\t92.183\t69.712"))
        << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Drawing saved to " + saved + "."));
    EXPECT_EQ("Area_1,44.183,29.712\r\nArea_2,24,20\r\nArea_3,24,20\r\nTOTAL:,92.183,69.712",
              ReadFile(dir + "/floorplan-rooms.csv"));
    // Only the presence and a plausible size of the pictures are checked, not what they show.
    for (const char* picture : {"/floorplan-rooms.png", "/floorplan-result.png"})
        EXPECT_GT(ReadFile(dir + picture).size(), 1000u) << picture;

    // The living room's label stands in the room, off its column and out of the curved wall.
    const std::string check = R"PY(
import sys, math, ezdxf
from ezdxf import recover
doc, auditor = recover.readfile(sys.argv[1])
problems = [str(e.message) for e in auditor.errors] + [str(e.message) for e in doc.audit().errors]
print('problems', problems)
# This ezdxf reads no attributes of a table, not even its layer.
made = [e for e in doc.modelspace()
        if e.dxftype() == 'ACAD_TABLE' or e.dxf.layer == 'Planivo']
print(sorted(e.dxftype() for e in made))
for e in sorted(doc.modelspace().query('MTEXT'), key=lambda e: e.plain_text()):
    x, y = e.dxf.insert.x, e.dxf.insert.y
    clear = math.hypot(x - 3, y - 4) > 0.3 + 0.35 and math.hypot(x, y - 4) > 1.5
    print(e.plain_text().replace('\n', '|'), 0 < x < 12 and 0 < y < 8, clear)
)PY";
    // The two flags after each label say that its insertion point lies within the 12 by 8 plan,
    // and that it is more than 0.65 from the column's centre at 3,4 and more than 1.5 from 0,4,
    // the centre of the curved wall.
    EXPECT_EQ("problems []\n"
              "['ACAD_TABLE', 'LWPOLYLINE', 'LWPOLYLINE', 'LWPOLYLINE', 'LWPOLYLINE', 'MTEXT', "
              "'MTEXT', 'MTEXT']\n"
              "Area_1|44.183 True True\n"
              "Area_2|24 True True\n"
              "Area_3|24 True True\n",
              RunPython(dir + "/check.py", check, "'" + saved + "'"))
        << run.out;
}

}  // namespace
