// The results dialog end to end in planivo-host on the four-rectangle drawing, in English and
// in Russian: three picked areas listed, their pictures, their boundaries written into the
// drawing, and the saved drawing read back by ezdxf.
#include "hostpicture.h"
#include "hostrunner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Language {
    const char* name;
    const char* locale;
    // The status line with the three areas listed.
    const char* status;
};

void PrintTo(const Language& language, std::ostream* out)
{
    *out << language.name;
}

class ResultsInHost : public ::testing::TestWithParam<Language> {};

TEST_P(ResultsInHost, ThreePickedAreasAreListedAndTheirBoundariesSaved)
{
    const std::string dir = FreshDir(std::string("results_") + GetParam().name);
    const std::string drawing = FourRectangles(dir);
    const std::string saved = dir + "/saved.dxf";
    const std::string picture = dir + "/results-" + GetParam().name + ".png";
    // The cursor over the dialog (centred on the host's window) hands it the focus, which the
    // script waits for; the boundaries are inserted from its menu; Esc at the prompt ends the
    // pick mode.
    const std::string script = "PLANIVO\n"
                               "ALL\n"
                               "\n"
                               "pick 5,2.5\n"
                               "pick 13,2.5\n"
                               "pick 32,1.5\n"
                               "move 640,400\n"
                               "wait until " +
                               std::string(GetParam().status) +
                               "\n"
                               "shot " +
                               picture +
                               "\n"
                               "menu 32793\n"
                               "wait 300\n"
                               "move drawing 41,1\n"
                               "wait 300\n"
                               "ESC\n";
    const HostRun run = RunHost({drawing, "--settings-dir", dir + "/settings", "--locale",
                                 GetParam().locale, "--save", saved},
                                script);
    ASSERT_EQ(0, run.status) << run.out << run.err;
    EXPECT_GT(ReadFile(picture).size(), 1000u);

    const std::string check = R"PY(
import sys, ezdxf
from ezdxf import recover
doc, auditor = recover.readfile(sys.argv[1])
problems = [str(e.message) for e in auditor.errors] + [str(e.message) for e in doc.audit().errors]
boundaries = [e for e in doc.modelspace() if e.dxftype() == 'LWPOLYLINE' and e.dxf.layer == 'Planivo']
print('problems', problems)
print('boundaries', len(boundaries))
for e in sorted(boundaries, key=lambda e: min(p[0] for p in e.get_points())):
    xs = [p[0] for p in e.get_points()]
    ys = [p[1] for p in e.get_points()]
    print(len(e), e.closed, e.dxf.const_width, e.rgb, min(xs), max(xs), min(ys), max(ys))
)PY";
    const std::string output = RunPython(dir + "/check.py", check, "'" + saved + "'");
    EXPECT_EQ("problems []\n"
              "boundaries 3\n"
              "4 True 0.1 (255, 0, 0) 0.0 10.0 0.0 5.0\n"
              "4 True 0.1 (255, 0, 0) 10.0 16.0 0.0 5.0\n"
              "4 True 0.1 (255, 0, 0) 30.0 34.0 0.0 3.0\n",
              output)
        << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ResultsInHost,
    ::testing::Values(Language{"english", "1033", "3 objects added to the list"},
                      Language{"russian", "1049", "3 объектов добавлено в список"}),
    [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
