/*
 * Builds a complete editor session before each test and takes it down afterwards. SetUp goes from
 * the database to its document, then to the windows, and last installs the message pump; TearDown
 * unhooks the pump and the windows before it destroys what they use. Output reaches m_output
 * through the sink, under the mutex that commandLine also takes.
 */
#include "editortest.h"

#include "windows/wndinput.h"

namespace {

const wchar_t* const kFrameClass = L"EditorTestFrame";
const wchar_t* const kViewClass = L"EditorTestView";

void registerClasses()
{
    // Registering a class name twice in one process fails, so the static runs this once and keeps
    // the result for later tests.
    static const bool registered = [] {
        WNDCLASSEXW frame{};
        frame.cbSize = sizeof frame;
        frame.lpfnWndProc = DefWindowProcW;
        frame.lpszClassName = kFrameClass;
        WNDCLASSEXW view = frame;
        view.lpfnWndProc = PlvDrawingWindowProc;
        view.lpszClassName = kViewClass;
        return RegisterClassExW(&frame) != 0 && RegisterClassExW(&view) != 0;
    }();
    ASSERT_TRUE(registered);
}

}  // namespace

void EditorTest::SetUp()
{
    PlvClearScriptError();
    PlvCmdLineSetSink([this](const std::string& text) {
        std::lock_guard<std::mutex> lock(m_outputMutex);
        m_output += text;
    });
    // FILLMODE and the other variables kept in the drawing start afresh with each new database.
    db.reset(new AcDbDatabase(true, true));
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    PlvOpenDocument(db.get(), L"test.dxf");
    PlvResetSysVars();
    PlvClearTransients();
    registerClasses();
    frame = CreateWindowExW(0, kFrameClass, L"AutoCAD", WS_OVERLAPPEDWINDOW, 0, 0, 1280, 800,
                            nullptr, nullptr, nullptr, nullptr);
    view = CreateWindowExW(0, kViewClass, L"test.dxf", WS_CHILD | WS_VISIBLE, 0, 40, 1280, 720,
                           frame, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame && view);
    ShowWindow(frame, SW_SHOW);
    PlvSetHostWindows(frame, view);
    PlvSetMessagePump(serveMessages);
}

void EditorTest::TearDown()
{
    PlvSetMessagePump(nullptr);
    PlvSetHostWindows(nullptr, nullptr);
    // Destroying the frame destroys its child, the view, as well.
    DestroyWindow(frame);
    PlvClearTransients();
    PlvCloseDocument();
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    // The database goes only after the document is closed and the working database pointer is
    // cleared.
    db.reset();
    PlvResetSysVars();
    PlvInputStart(PlvInputMode::Script);
    PlvInputClose();
    PlvCmdLineSetSink(nullptr);
    PlvClearScriptError();
}

void EditorTest::feed(std::initializer_list<std::wstring> lines)
{
    PlvInputStart(PlvInputMode::Script);
    for (const std::wstring& line : lines)
        PlvInputPush(line);
    PlvInputClose();
}

AcDbObjectId EditorTest::addToModelSpace(AcDbEntity* entity)
{
    AcDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
    // The database owns the entity once it is appended; closing it lets others open it by id.
    entity->close();
    space->close();
    return id;
}

void EditorTest::serveMessages()
{
    MSG msg;
    // PeekMessageW returns at once when the queue is empty, so this never blocks a waiting prompt.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::wstring EditorTest::commandLine() const
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    return PlvFromUtf8(m_output);
}

POINT EditorTest::onView(int x, int y) const
{
    POINT p{x, y};
    // Points outside the view convert too: y = -20 lands on the frame above it.
    ClientToScreen(view, &p);
    return p;
}
