/*
 * Runs a pick mode in the test editor and records what it asks of its results dialog. SetUp
 * installs a factory that hands out the shared FakeResults, whose Open publishes its recorder
 * window in g_ResultsDialogHwnd; messages reaching that window are stored with the value slot as
 * it stood at that moment. Tests add actions through OnStep, and script verbs run them or move the
 * cursor. TearDown takes back the verbs, the factory and the globals, since they outlive a single
 * test.
 */
#include "run/tests/picktest.h"

#include "run/boundarypipeline.h"
#include "run/pickmessages.h"
#include "run/runflags.h"
#include "run/tempblock.h"
#include "shell/globals.h"
#include "res/resources.h"

#include "database/dbline.h"
#include "editor/cmdline.h"
#include "editor/docman.h"
#include "editor/inputpoints.h"
#include "editor/prompts.h"
#include "editor/sysvars.h"
#include "editor/transients.h"
#include "editor/views.h"
#include "windows/wndapi.h"

#include <boost/make_shared.hpp>

#include <string>

int CountedTable::s_Deleted = 0;
boost::shared_ptr<FakeResults> PickTest::s_Results;

namespace {

const wchar_t* const kRecorderClass = L"PickTestRecorder";

}  // namespace

MessageRecorder::MessageRecorder(bool infoWindow) : m_InfoWindow(infoWindow)
{
    // The window class lasts for the whole process and a second registration under the same name
    // would fail, so the static keeps the first result for later recorders.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = kRecorderClass;
        return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    m_Window = CreateWindowExW(0, kRecorderClass, L"recorder", WS_POPUP | WS_VISIBLE, 900, 100, 200,
                               300, nullptr, nullptr, nullptr, nullptr);
    // The pointer is stored after creation, so Proc finds null during CreateWindowExW and passes
    // those messages to DefWindowProcW.
    SetWindowLongPtrW(m_Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageRecorder::~MessageRecorder()
{
    if (m_Window && IsWindow(m_Window))
        DestroyWindow(m_Window);
}

LRESULT CALLBACK MessageRecorder::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<MessageRecorder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && msg >= WM_USER && msg <= WM_USER + 5) {
        RecordedMessage record;
        record.message = msg;
        record.wParam = wParam;
        // The receivers read the slots when they handle the message.
        record.payload = self->m_InfoWindow ? g_InfoValues : g_ResultsMessageData;
        self->m_Messages.push_back(record);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::vector<RecordedMessage> MessageRecorder::Take()
{
    // The swap leaves m_Messages empty: the next Take returns just the newer messages, and Count
    // sees what has arrived since the last Take.
    std::vector<RecordedMessage> taken;
    taken.swap(m_Messages);
    return taken;
}

int MessageRecorder::Count(UINT message) const
{
    int count = 0;
    for (const RecordedMessage& m : m_Messages)
        count += m.message == message ? 1 : 0;
    return count;
}

bool FakeResults::Open(const ResultsHandoff& handoff)
{
    m_Handoff = handoff;
    g_ResultsDialogHwnd = m_Window.Window();
    return true;
}

void FakeResults::AddAreaFill(const AcCmColor& color, ClosedLoopList::iterator area)
{
    m_Fills.push_back(Fill{color, area->GetId()});
    if (m_OnFill)
        m_OnFill();
}

bool FakeResults::GetWindowRect(RECT& rect) const
{
    return ::GetWindowRect(m_Window.Window(), &rect) != FALSE;
}

void FakeResults::GetColumnWidths(std::deque<int>& widths)
{
    widths = {71, 86, 87, 72, 88, 89};
}

void FakeResults::Destroy()
{
    m_Destroyed = true;
    g_ResultsDialogHwnd = nullptr;
}

void FakeResults::MakePendingTable(bool cancelPrompt)
{
    // ReleasePendingTable clears this raw pointer without deleting the table, so whoever takes the
    // table must free it; s_Deleted shows whether that happened.
    m_PendingTable = new CountedTable();
    m_PendingTable->setSize(3, 3);
    m_PendingTable->setTextString(0, 0, L"TABLE");
    if (cancelPrompt)
        acDocManager->sendStringToExecute(acDocManager->curDocument(), L"\x03", false, true, false);
}

void PickTest::SetUp()
{
    ASSERT_NE(PlvGetResources(), nullptr) << "the module's resources are linked in";
    EditorTest::SetUp();
    g_TemporaryBlockId.setNull();
    m_Run.reset(new CDivData());
    s_Results = boost::make_shared<FakeResults>();
    SetResultsWindowFactory(MakeResults);
    CountedTable::s_Deleted = 0;
    // The number is a zero-based index in OnStep order, so "step 0" runs the first action; at()
    // throws for an index beyond the list. Both verbs capture this and must be unregistered before
    // the fixture goes.
    PlvRegisterScriptVerb(L"step", [this](const std::wstring& args) {
        m_Steps.at(std::stoul(args))();
        return true;
    });
    // As the host's line: the cursor onto a point of the drawing.
    PlvRegisterScriptVerb(L"move", [this](const std::wstring& args) {
        std::wstring point;
        ads_point p;
        return PlvFirstWord(args, &point) == L"drawing" && PlvParsePoint(point, p) &&
               MoveCursorTo(p[0], p[1]);
    });
}

void PickTest::TearDown()
{
    PlvUnregisterScriptVerb(L"step");
    PlvUnregisterScriptVerb(L"move");
    SetResultsWindowFactory(nullptr);
    s_Results.reset();
    m_Run.reset();
    g_PanActive = false;
    g_CursorOutsideDrawing = false;
    g_TemporaryBlockId.setNull();
    EditorTest::TearDown();
}

boost::shared_ptr<ResultsWindow> PickTest::MakeResults()
{
    return s_Results;
}

void PickTest::DrawAndFindAreas(const std::vector<std::vector<double>>& rectangles)
{
    for (const std::vector<double>& r : rectangles) {
        const AcGePoint3d corners[4] = {AcGePoint3d(r[0], r[1], 0), AcGePoint3d(r[2], r[1], 0),
                                        AcGePoint3d(r[2], r[3], 0), AcGePoint3d(r[0], r[3], 0)};
        for (int i = 0; i < 4; ++i) {
            // Each side is created twice because the drawing and the run context hold separate
            // objects. The modulo closes the outline: for i = 3 the line runs from corner 3 back
            // to corner 0.
            addToModelSpace(new AcDbLine(corners[i], corners[(i + 1) % 4]));
            m_Run->m_Curves.insert(CollectedCurveMap::value_type(
                AcDbObjectId(), new AcDbLine(corners[i], corners[(i + 1) % 4])));
        }
    }
    // The search starts from state 1 and has to leave 2. A failed ASSERT returns from this helper
    // alone, so the calling test goes on unless it checks for fatal failures.
    g_RunState = 1;
    RunBoundaryPipeline(m_Run.get());
    ASSERT_EQ(2, g_RunState.load());
    ASSERT_TRUE(PlvZoomExtents());
}

void PickTest::OnStep(std::function<void()> action)
{
    m_Steps.push_back(std::move(action));
}

std::string PickTest::CommandLineText() const
{
    return PlvToUtf8(commandLine());
}

ClosedLoopList::iterator PickTest::AreaAt(double x, double y)
{
    // The rectangle 0,0,10,5 is found by AreaAt(0, 0), not by its other corners. Without a match
    // the result is end(), which must not be dereferenced.
    for (auto area = m_Run->m_FoundAreas.begin(); area != m_Run->m_FoundAreas.end(); ++area)
        if (std::abs(area->m_Envelope.min_corner().x() - x) < 1e-9 &&
            std::abs(area->m_Envelope.min_corner().y() - y) < 1e-9)
            return area;
    return m_Run->m_FoundAreas.end();
}

bool PickTest::MoveCursorTo(double x, double y)
{
    const bool moved = PlvMoveCursorToDrawingPoint(AcGePoint3d(x, y, 0.0));
    serveMessages();
    return moved;
}
