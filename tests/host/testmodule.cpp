// A small module that exercises the stand-in platform through the host the way the product
// does: entry points, commands, prompts, boxes from worker threads, task-dialog links, the
// clipboard, version information from its own resources, system variables, input point
// monitors with transient previews and fills, a jig, the save dialog, message filters.
#include "database/acdb.h"
#include "database/dbhatch.h"
#include "database/dbline.h"
#include "database/dbpolyline.h"
#include "editor/aced.h"
#include "runtime/acrx.h"
#include "runtime/wformat.h"
#include "windows/tests/emptydataobject.h"
#include "windows/win.h"
#include "windows/wndapi.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// DllMain fills this in on process attach. The version lookup, the window classes and the command
// registration read it, so none of them may run earlier.
HINSTANCE g_instance = nullptr;
// All commands go into this one group, so the unload can drop them with a single removeGroup.
const ACHAR* const kGroup = L"PLV_HOST_TEST";

// The translation pair and the name of the VALUE block must agree, because moduleVersion builds
// the block name from the pair: 0x0409 and 0x04B0 give 040904B0.
const char kVersionText[] = "FILEVERSION 9,8,7,0\n"
                            "TRANSLATION 0x0409 0x04B0\n"
                            "VALUE 040904B0 \"FileVersion\" \"9.8.7\"\n";

// Goes from the instance handle to the file path, from there to the version block, its first
// translation and the FileVersion string under it. A step that fails ends the search with an empty
// string, so callers need no error handling.
std::wstring moduleVersion()
{
    WCHAR path[MAX_PATH];
    if (GetModuleFileNameW(g_instance, path, MAX_PATH) == 0)
        return std::wstring();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0)
        return std::wstring();
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(path, handle, size, data.data()))
        return std::wstring();
    // One entry of the translation table. The pointer is set to a place inside data and is valid
    // only as long as that vector lives.
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT len = 0;
    // The length test makes sure that one whole pair is there before its two words are read.
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<LPVOID*>(&translation), &len) ||
        len < sizeof(Translation))
        return std::wstring();
    // Four hex digits each, with leading zeros: 0x0409 and 0x04B0 become
    // \StringFileInfo\040904B0\FileVersion.
    const std::wstring key = PlvFormat(L"\\StringFileInfo\\%04X%04X\\FileVersion",
                                       translation->language, translation->codePage);
    LPVOID value = nullptr;
    if (!VerQueryValueW(data.data(), key.c_str(), &value, &len) || !value)
        return std::wstring();
    // The value also lies inside data, so it is copied into the returned string before the vector
    // is freed.
    return static_cast<const wchar_t*>(value);
}

void hello()
{
    acutPrintf(L"\n%s v. %s started...", L"Tester", moduleVersion().c_str());
    // Covers padding on the left and on the right, rounding, a literal percent sign and a
    // character outside ASCII; the expected text is [   42|ab  |3.14|%|Ж].
    acutPrintf(L"\n[%5d|%-4s|%.2f|%%|%c]", 42, L"ab", 3.14159, L'Ж');
}

// Called back from inside acedSSGet when a keyword is typed. It only reports the word and returns
// null, so it hands no result back to the selection.
resbuf* onKeyword(const ACHAR* keyword)
{
    acutPrintf(L"\n<keyword %s>", keyword);
    return nullptr;
}

// Swaps its own keyword callback in for the length of one selection and then puts the earlier one
// back, so that later selections do not end up in onKeyword.
void select()
{
    PlvKwordCallback previous = nullptr;
    acedSSGetKwordCallbackPtr(&previous);
    acedSSSetKwordCallbackPtr(onKeyword);
    const ACHAR* prompts[2] = {L"Select objects or [SEttings/ABout]:", L""};
    ads_name ss = {0, 0};
    // In the mode string :$ announces the custom prompts and :K the keyword callback. The keyword
    // list has the local words before the lone underscore and the global ones after it; the
    // capitals are the short forms.
    const int rc = acedSSGet(L"_:$:K", prompts, L"SEttings ABout _ SEttings ABout", nullptr, ss);
    acedSSSetKwordCallbackPtr(previous);
    // Starts at zero, so a length call that writes nothing after a failed selection still prints 0
    // objects.
    Adesk::Int32 length = 0;
    acedSSLength(ss, &length);
    acutPrintf(L"\n<ssget %d, %d objects>", rc, length);
    // Only a successful selection has produced a set that must be given back.
    if (rc == RTNORM)
        acedSSFree(ss);
}

// Mode _I takes what was selected before the command began and asks the user nothing. This relies
// on the ACRX_CMD_USEPICKSET flag that addCommand sets.
void pickfirst()
{
    ads_name ss = {0, 0};
    const int rc = acedSSGet(L"_I", nullptr, nullptr, nullptr, ss);
    Adesk::Int32 length = 0;
    acedSSLength(ss, &length);
    acutPrintf(L"\n<pickfirst %d, %d objects>", rc == RTNORM ? 1 : 0, length);
    if (rc == RTNORM)
        acedSSFree(ss);
    // Null for both sets clears the current selection and its grips, so the next command starts
    // without them.
    acedSSSetFirst(nullptr, nullptr);
}

// A worker shows a box while the main thread polls the input for "tick" lines, as a modal
// message loop does; the pump is registered before the worker starts.
void workerBox()
{
    // Zero means that the box is still open; a pressed button stores IDYES (6) or IDNO (7). It is
    // atomic because the worker writes it while the main thread reads it.
    std::atomic<int> answer{0};
    {
        // The inner block keeps the pump alive until the worker is joined and removes it before
        // the answer is printed.
        PlvInputPump pump([](const std::wstring& line) { return PlvFirstWord(line) == L"tick"; });
        // The lambda holds answer by reference, so the join below must come before that variable
        // goes out of scope.
        std::thread worker([&] {
            answer = MessageBoxW(adsw_acadMainWnd(), L"Keep the result?", L"Tester Message",
                                 MB_YESNO | MB_ICONQUESTION);
        });
        // Never blocks on input: it takes a line if one is waiting and otherwise sleeps a
        // millisecond, so that an answer from the worker is noticed promptly.
        while (answer.load() == 0) {
            std::wstring line;
            if (pump.tryTake(line))
                acutPrintf(L"\n<main took %s>", line.c_str());
            else
                Sleep(1);
        }
        worker.join();
    }
    acutPrintf(L"\n<box answered %d>", answer.load());
}

// For a clicked link lParam carries the href text, which is printed and then opened through the
// shell. Other notifications get a plain S_OK, which for a button click lets the dialog close.
HRESULT onTaskNotify(HWND, UINT msg, WPARAM, LPARAM lParam, LONG_PTR)
{
    if (msg == TDN_HYPERLINK_CLICKED) {
        const std::wstring target = reinterpret_cast<const wchar_t*>(lParam);
        acutPrintf(L"\n<clicked %s>", target.c_str());
        SHELLEXECUTEINFOW info;
        std::memset(&info, 0, sizeof info);
        info.cbSize = sizeof info;
        // Without this flag a failed open would put up an error box of its own, and that box would
        // wait for an answer.
        info.fMask = SEE_MASK_FLAG_NO_UI;
        info.lpVerb = L"open";
        info.lpFile = target.c_str();
        info.nShow = SW_SHOWMAXIMIZED;
        ShellExecuteExW(&info);
    }
    return S_OK;
}

// Builds the dialog from a zeroed structure, so every field not named here has its default. The
// links are reported by onTaskNotify while the call below is still running.
void task()
{
    TASKDIALOGCONFIG config;
    std::memset(&config, 0, sizeof config);
    config.cbSize = sizeof config;
    config.hInstance = g_instance;
    // Hyperlinks must be switched on for the <a> tags in the content to act as links; the
    // cancellation flag lets Escape close the dialog.
    config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_CLOSE_BUTTON;
    config.pszWindowTitle = L"About Tester";
    config.pszMainIcon = TD_INFORMATION_ICON;
    config.pszMainInstruction = L"Tester for the host";
    config.pszContent = L"Website: <a href=\"https://example.com/tester\">example.com</a>\nMail: "
                        L"<a href=\"mailto:x@example.com\">write</a>";
    config.pfCallback = onTaskNotify;
    // Stays 0 if the dialog cannot be shown, which tells that case from a real button such as
    // IDCLOSE (8).
    int button = 0;
    const HRESULT hr = TaskDialogIndirect(&config, &button, nullptr, nullptr);
    acutPrintf(L"\n<task %d, button %d>", hr == S_OK ? 1 : 0, button);
}

// Puts a text with a tab on the clipboard. The memory belongs to this function until
// SetClipboardData succeeds; from then on the system owns it, which is why the success path does
// not free it.
void clip()
{
    const std::wstring text = L"Copied\ttext";
    // Room for the terminator is included: 11 characters and the null make 12 units. The clipboard
    // requires movable memory, hence the lock around the copy.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(mem), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(mem);
    if (!OpenClipboard(nullptr)) {
        // The clipboard never received the block here, so it is still ours to free.
        GlobalFree(mem);
        return;
    }
    EmptyClipboard();
    const bool set = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
    CloseClipboard();
    acutPrintf(L"\n<clipboard %d>", set ? 1 : 0);
}

void point()
{
    ads_point pt;
    // Allows the word Undo at the next prompt only. Typing it makes acedGetPoint return RTKWORD
    // instead of a point, which the else branch prints as a code.
    acedInitGet(0, L"Undo");
    const int rc = acedGetPoint(nullptr, L"\nPick internal point:", pt);
    if (rc == RTNORM)
        acutPrintf(L"\n<point %g,%g,%g>", pt[0], pt[1], pt[2]);
    else
        acutPrintf(L"\n<point rc %d>", rc);
}

// Prints a system variable and the product locale on the command line, while the processor count
// goes to the debug output.
void vars()
{
    resbuf rb;
    acedGetVar(L"INSUNITS", &rb);
    // INSUNITS is an integer variable, so its value is in the rint member of the result buffer.
    acutPrintf(L"\n<INSUNITS %d>", rb.resval.rint);
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    // The narrow debug function takes bytes, so the wide text is turned into UTF-8 first.
    OutputDebugStringA(
        PlvToUtf8(PlvFormat(L"\nNum Threads: %d", info.dwNumberOfProcessors)).c_str());
    acutPrintf(L"\n<locale %d>", static_cast<int>(acrxProductLocale()));
}

// A window of the module's own: what is posted to it arrives while the command line waits.
const UINT kTestMessage = WM_USER + 7;

// The posted number arrives in wParam. Returning 0 marks the message as handled; everything else,
// creation and destruction included, needs the default procedure.
LRESULT testWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kTestMessage) {
        acutPrintf(L"\n<posted %d>", static_cast<int>(wParam));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Created by the first run of post, reused by later runs and destroyed when the application is
// unloaded.
HWND g_testWindow = nullptr;

// PostMessageW only queues the message, so this command can finish before testWindowProc prints
// the 42.
void post()
{
    if (!g_testWindow) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = testWindowProc;
        wc.hInstance = g_instance;
        wc.lpszClassName = L"PlvHostTestWindow";
        RegisterClassExW(&wc);
        // The style has no WS_VISIBLE, so the window never appears; it exists only to receive
        // messages.
        g_testWindow = CreateWindowExW(0, L"PlvHostTestWindow", L"", 0, 0, 0, 10, 10,
                                       adsw_acadMainWnd(), nullptr, g_instance, nullptr);
    }
    HWND main = adsw_acadMainWnd();
    // The second number is 1 only if there is a document window and its direct parent is the main
    // window.
    acutPrintf(L"\n<main window %d, view %d>", main && IsWindow(main) ? 1 : 0,
               adsw_acadDocWnd() && GetParent(adsw_acadDocWnd()) == main ? 1 : 0);
    PostMessageW(g_testWindow, kTestMessage, 42, 0);
}

// Nothing here catches the exception, so it leaves the command function and the caller has to deal
// with it.
void fail()
{
    throw std::runtime_error("deliberate failure");
}

// ---- a small pick mode: the closed polylines of model space are the areas

struct Area {
    // The corners in drawing order, without the closing repeat of the first one.
    AcGePoint2dArray outline;
    // Opposite corners of the bounding box, which is all that the hit test looks at.
    AcGePoint2d lo, hi;
    // Area of the bounding box, not of the outline; it serves only to rank boxes that overlap.
    double size = 0.0;
};

// Copies the geometry out of the drawing, so the polylines can be closed at once and the result
// does not depend on open objects. If model space cannot be opened the list is empty.
std::vector<Area> closedAreas()
{
    std::vector<Area> areas;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return areas;
    for (const AcDbObjectId& id : space->entityIds()) {
        AcDbPolyline* pl = nullptr;
        // The typed open also fails for entities that are not polylines, so this line is what
        // filters them out.
        if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk)
            continue;
        // Fewer than three vertices cannot bound a surface with straight sides.
        if (pl->closed() && pl->numVerts() >= 3) {
            Area a;
            // An inside-out box: the first vertex is smaller than lo and larger than hi, so it
            // replaces both and no special first step is needed.
            a.lo = AcGePoint2d(1e300, 1e300);
            a.hi = AcGePoint2d(-1e300, -1e300);
            for (unsigned i = 0; i < pl->numVerts(); ++i) {
                AcGePoint2d p;
                // Only the vertices are read, so an arc segment counts as the straight chord
                // between its ends.
                pl->getPointAt(i, p);
                a.outline.append(p);
                a.lo = AcGePoint2d(std::min(a.lo.x, p.x), std::min(a.lo.y, p.y));
                a.hi = AcGePoint2d(std::max(a.hi.x, p.x), std::max(a.hi.y, p.y));
            }
            // A triangle in a box of 10 by 4 gets 40 here, although it covers less.
            a.size = (a.hi.x - a.lo.x) * (a.hi.y - a.lo.y);
            areas.push_back(a);
        }
        pl->close();
    }
    // Each successful open has its own close: the polylines inside the loop, the space record
    // here.
    space->close();
    return areas;
}

// The smallest area whose box holds the point strictly inside; -1 for none.
int areaAt(const std::vector<Area>& areas, const AcGePoint3d& p)
{
    // With boxes of size 100 and 20 around the same point the one of 20 wins, so a room inside a
    // larger outline can be picked. Of two equal sizes the earlier one stays, because the
    // comparison is strict.
    int best = -1;
    for (size_t i = 0; i < areas.size(); ++i) {
        const Area& a = areas[i];
        if (p.x > a.lo.x && p.x < a.hi.x && p.y > a.lo.y && p.y < a.hi.y &&
            (best < 0 || a.size < areas[best].size))
            best = static_cast<int>(i);
    }
    return best;
}

// The hatch is never added to the database, so the caller owns it and must keep it alive as long
// as the transient manager shows it.
std::unique_ptr<AcDbHatch> hatchOf(const Area& a, const AcCmColor& colour, double alpha)
{
    auto hatch = std::make_unique<AcDbHatch>();
    hatch->setPattern(AcDbHatch::kPreDefined, L"SOLID");
    // The empty bulge array goes with an outline of straight sides.
    hatch->appendLoop(AcDbHatch::kExternal | AcDbHatch::kPolyline, a.outline, AcGeDoubleArray());
    hatch->setColor(colour);
    AcCmTransparency t;
    t.setAlphaPercent(alpha);
    hatch->setTransparency(t);
    return hatch;
}

// CVPORT holds the number of the active viewport; the transient manager takes such numbers as an
// array, so the one is wrapped here.
AcArray<int> currentViewport()
{
    resbuf rb;
    acedGetVar(L"CVPORT", &rb);
    return AcArray<int>{rb.resval.rint};
}

// Shows which area is under the cursor with a fill and an outline that it owns itself. It keeps a
// reference to the list of areas, so that list must outlive it and must not change meanwhile.
class HoverMonitor : public AcEdInputPointMonitor {
public:
    explicit HoverMonitor(const std::vector<Area>& areas) : m_areas(areas) {}
    // Takes the preview down before the members free the entities that the manager still points
    // to.
    ~HoverMonitor() override { clear(); }

    Acad::ErrorStatus monitorInputPoint(const AcEdInputPoint& input,
                                        AcEdInputPointMonitorResult&) override
    {
        if (!input.pointComputed())
            return Acad::eOk;
        const int hovered = areaAt(m_areas, input.computedPoint());
        // Moves within one area end here, so they print nothing and draw nothing anew. As m_shown
        // starts at -1, a cursor that begins outside all areas is silent too.
        if (hovered == m_shown)
            return Acad::eOk;
        // Must come before the pointers below are replaced, or the manager would be left with a
        // freed entity.
        clear();
        m_shown = hovered;
        // Printed counting from 1, so 0 means that the cursor has left the areas.
        acutPrintf(L"\n<hover %d>", hovered + 1);
        if (hovered < 0)
            return Acad::eOk;
        AcCmColor yellow, red;
        yellow.setColorIndex(2);
        red.setColorIndex(1);
        m_hatch = hatchOf(m_areas[hovered], yellow, 0.45);
        m_outline = std::make_unique<AcDbPolyline>();
        for (int i = 0; i < m_areas[hovered].outline.length(); ++i)
            m_outline->addVertexAt(i, m_areas[hovered].outline[i]);
        m_outline->setClosed(true);
        m_outline->setColor(red);
        m_outline->setConstantWidth(0.1);
        // The outline goes to the topmost direct mode, so the translucent fill in the main mode
        // does not cover it.
        acgiGetTransientManager()->addTransient(m_hatch.get(), kAcGiMain, 0, currentViewport());
        acgiGetTransientManager()->addTransient(m_outline.get(), kAcGiDirectTopmost, 0,
                                                currentViewport());
        return Acad::eOk;
    }

private:
    // Erases first and frees second. Null pointers are skipped, so it can run before anything was
    // shown and again after the preview is gone.
    void clear()
    {
        if (m_hatch)
            acgiGetTransientManager()->eraseTransient(m_hatch.get(), currentViewport());
        if (m_outline)
            acgiGetTransientManager()->eraseTransient(m_outline.get(), currentViewport());
        m_hatch.reset();
        m_outline.reset();
    }
    const std::vector<Area>& m_areas;
    int m_shown = -1;
    std::unique_ptr<AcDbHatch> m_hatch;
    std::unique_ptr<AcDbPolyline> m_outline;
};

// Fills one area per picked point until the prompt returns something other than a point, then
// removes the monitor and every fill.
void fillAreas()
{
    const std::vector<Area> areas = closedAreas();
    // Declared after the list it refers to, so it is destroyed before it.
    HoverMonitor monitor(areas);
    AcEdInputPointManager* points = acDocManager->curDocument()->inputPointManager();
    // The manager keeps the address of a local object, so each way out of the loop has to reach
    // the removal below.
    points->addPointMonitor(&monitor);
    // Holds pointers, not hatches: when the vector grows the hatches stay where they are, and the
    // addresses given to the transient manager remain valid.
    std::vector<std::unique_ptr<AcDbHatch>> fills;
    const unsigned char palette[][3] = {{230, 120, 100}, {110, 200, 120}, {120, 150, 240}};
    for (;;) {
        ads_point pt;
        if (acedGetPoint(nullptr, L"\nPick internal point:", pt) != RTNORM)
            break;
        const int picked = areaAt(areas, AcGePoint3d(pt[0], pt[1], pt[2]));
        // A miss only prints the message and asks again; it does not end the command.
        if (picked < 0) {
            acutPrintf(L"\n%s\n", L"A closed boundary cannot be determined");
            continue;
        }
        AcCmColor colour;
        // The count before the new fill picks the colour, so fills 1, 2 and 3 use the three rows
        // and fill 4 starts over with the first.
        const unsigned char* c = palette[fills.size() % 3];
        colour.setRGB(c[0], c[1], c[2]);
        fills.push_back(hatchOf(areas[picked], colour, 0.75));
        acgiGetTransientManager()->addTransient(fills.back().get(), kAcGiMain, 0,
                                                currentViewport());
        acutPrintf(L"\n<filled %d>", picked + 1);
    }
    points->removePointMonitor(&monitor);
    // The manager has to forget each fill before the vector goes out of scope and deletes it.
    for (const auto& fill : fills)
        acgiGetTransientManager()->eraseTransient(fill.get(), currentViewport());
}

// ---- a jig that drags a line by its start point

class LineJig : public AcEdJig {
public:
    explicit LineJig(AcDbLine* line) : m_line(line) {}
    // Stores the cursor position in m_at for update and passes the status through, so a cancel
    // reaches drag unchanged.
    DragStatus sampler() override { return acquirePoint(m_at); }
    // Moves the whole line so that its start follows the cursor: a line from (0,0) to (20,0) with
    // the cursor at (5,5) becomes (5,5) to (25,5).
    Adesk::Boolean update() override
    {
        // Has to be taken before the start point changes; afterwards the difference would no
        // longer be the original length and direction.
        const AcGeVector3d along = m_line->endPoint() - m_line->startPoint();
        m_line->setStartPoint(m_at);
        m_line->setEndPoint(m_at + along);
        return true;
    }
    AcDbEntity* entity() const override { return m_line; }

private:
    // Borrowed: the jig never deletes it, jig() decides what becomes of it.
    AcDbLine* m_line;
    AcGePoint3d m_at;
};

// The line belongs to this function while it is dragged. Unless the drag ends normally it is
// deleted here; otherwise append hands it to the database and it must not be deleted.
void jig()
{
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(20, 0, 0));
    line->setColorIndex(3);
    LineJig jig(line);
    jig.setDispPrompt(L"\nSpecify insertion point of the line:");
    const AcEdJig::DragStatus status = jig.drag();
    if (status != AcEdJig::kNormal) {
        delete line;
        acutPrintf(L"\n<jig %d>", static_cast<int>(status));
        return;
    }
    const AcDbObjectId id = jig.append();
    acutPrintf(L"\n<jig placed %d at %g,%g>", id.isValid() ? 1 : 0, line->startPoint().x,
               line->startPoint().y);
}

void saveAs()
{
    // Goes in as an empty name, so the dialog proposes nothing, and comes back holding the chosen
    // path.
    wchar_t file[MAX_PATH] = {0};
    OPENFILENAMEW ofn;
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = adsw_acadMainWnd();
    // Pairs of label and pattern, each ended by a null. The literal's own terminator adds the
    // second null that closes the list.
    ofn.lpstrFilter = L"Normal text file (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    // Added when the typed name has no extension: notes becomes notes.txt.
    ofn.lpstrDefExt = L"txt";
    ofn.lpstrTitle = L"Save data as *.TXT";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameW(&ofn)) {
        acutPrintf(L"\n<save cancelled>");
        return;
    }
    // fopen takes a narrow name, so the wide path is passed as UTF-8.
    if (FILE* f = std::fopen(PlvToUtf8(file).c_str(), "w")) {
        std::fputs("saved\n", f);
        std::fclose(f);
    }
    acutPrintf(L"\n<saved %s>", file);
}

// The keys the host's message loop hands to an application's filter while a prompt waits.
bool showKeys(MSG* msg)
{
    // Returning false lets the message go on to the host; only key presses are held back.
    if (msg->message != WM_KEYDOWN)
        return false;
    // The high bit of the key state says that Ctrl is down at the time of this message.
    acutPrintf(L"\n<key %d ctrl %d>", static_cast<int>(msg->wParam),
               (GetKeyState(VK_CONTROL) & 0x8000) ? 1 : 0);
    return true;
}

// The filter is active only while this prompt waits. The prompt's result does not matter, and
// removal follows whatever it was.
void keys()
{
    acedRegisterFilterWinMsg(showKeys);
    ads_point pt;
    acedGetPoint(nullptr, L"\nPress keys:", pt);
    acedRemoveFilterWinMsg(showKeys);
}

// ---- a window that is dragged from: the mouse words of the script, and lines that reach a
// drag's own loop

struct ButtonSource : IDropSource {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constant because the object is a global: no Release may ever delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Escape is tested first and wins even if the button is up as well. Otherwise the drag goes on
    // while the left button is held, and letting go makes the drop.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        if (escape)
            return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// Answers every drag with a move, whatever the data is, and reports where the drop landed. The
// window must be set before it is registered, since Drop needs it to convert the point.
struct PrintingTarget : IDropTarget {
    HWND window = nullptr;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        *effect = DROPEFFECT_MOVE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override
    {
        *effect = DROPEFFECT_MOVE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL at, DWORD* effect) override
    {
        // Drops come in screen coordinates: with the window's client area at (300, 200), a drop at
        // (310, 220) prints 10,20.
        POINT p{at.x, at.y};
        ScreenToClient(window, &p);
        acutPrintf(L"\n<dropped %d,%d>", static_cast<int>(p.x), static_cast<int>(p.y));
        *effect = DROPEFFECT_MOVE;
        return S_OK;
    }
};

EmptyData g_dragData;
ButtonSource g_dragSource;
PrintingTarget g_dropTarget;
// Client position of the last press; the distance that starts a drag is measured from it.
POINT g_pressedAt{0, 0};

// A point the window heard, with the id of the control that heard it when it was not the window.
void printPoint(HWND hwnd, const wchar_t* what, LPARAM lParam)
{
    // The top window has no id and gives 0. For a control the printed point is relative to that
    // control, so the id is needed to read it.
    const int id = GetDlgCtrlID(hwnd);
    if (id)
        acutPrintf(L"\n<%s %d,%d in %d>", what, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), id);
    else
        acutPrintf(L"\n<%s %d,%d>", what, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

// Serves both the popup and its child control, which share one window class. It turns a press and
// a long enough move into a drag and prints each step.
LRESULT dragWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_LBUTTONDOWN:
        // Keeps the moves coming when the cursor leaves the window, and marks the press as this
        // window's own for the test in WM_MOUSEMOVE.
        SetCapture(hwnd);
        g_pressedAt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        printPoint(hwnd, L"press", lParam);
        return 0;
    case WM_MOUSEMOVE:
        // Only the horizontal distance counts, and it must exceed 4: after a press at x 20 a move
        // to 24 does nothing and one to 25 starts the drag.
        if ((wParam & MK_LBUTTON) && GetCapture() == hwnd &&
            std::abs(GET_X_LPARAM(lParam) - g_pressedAt.x) > 4) {
            acutPrintf(L"\n<drag>");
            DWORD effect = DROPEFFECT_NONE;
            // Runs its own message loop and returns when the drag is over, so the target's drop
            // line is printed before the end line below.
            DoDragDrop(&g_dragData, &g_dragSource, DROPEFFECT_MOVE, &effect);
            // Without the capture the test above fails, so further moves with the button down
            // cannot start a second drag.
            ReleaseCapture();
            acutPrintf(L"\n<drag ended %d>", static_cast<int>(effect));
        }
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        printPoint(hwnd, L"release", lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        printPoint(hwnd, L"double", lParam);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// A window at the screen's (300, 200), 200 by 100 pixels, that the script drags from and drops
// onto until the point prompt is cancelled.
void drag()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Windows sends double-click messages only to classes with this style; without it the second
    // click would be another press.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = dragWindowProc;
    wc.hInstance = g_instance;
    wc.lpszClassName = L"PlvHostDragWindow";
    RegisterClassExW(&wc);
    // A popup without a border, so client and window coordinates differ only by the origin (300,
    // 200).
    HWND window = CreateWindowExW(0, L"PlvHostDragWindow", L"drag", WS_POPUP | WS_VISIBLE, 300, 200,
                                  200, 100, adsw_acadMainWnd(), nullptr, g_instance, nullptr);
    // Control 7, at (100, 50) of the window, 50 by 30 pixels: a target of points given in a
    // control; the window is the active one, whose controls the script names.
    CreateWindowExW(0, L"PlvHostDragWindow", L"", WS_CHILD | WS_VISIBLE, 100, 50, 50, 30, window,
                    reinterpret_cast<HMENU>(7), g_instance, nullptr);
    SetActiveWindow(window);
    g_dropTarget.window = window;
    if (RegisterDragDrop(window, &g_dropTarget) != S_OK)
        acutPrintf(L"\n<no drop target>");
    ads_point pt;
    // Waiting here keeps messages flowing to the window. Any result ends the command, so it is not
    // looked at.
    acedGetPoint(nullptr, L"\nDrag:", pt);
    // The order matters: the drop target is revoked while the window still exists, destroying the
    // window takes its child along, and the class can only be unregistered once no window uses it.
    RevokeDragDrop(window);
    DestroyWindow(window);
    UnregisterClassW(L"PlvHostDragWindow", g_instance);
}

// Registers one command with the settings that all of them share. The pickset flag keeps an
// earlier selection available to commands such as pickfirst.
void addCommand(const ACHAR* global, const ACHAR* local, AcRxFunctionPtr fn)
{
    acedRegCmds->addCommand(kGroup, global, local,
                            ACRX_CMD_MODAL | ACRX_CMD_USEPICKSET | ACRX_CMD_REDRAW, fn, nullptr, -1,
                            AcRxResourceInstance(g_instance));
}

}  // namespace

// The tables are static because the caller receives a pointer that must stay valid after the
// return. The length leaves out the terminating null of the text.
extern "C" const PlvResourceTable* PlvGetResources()
{
    static const PlvResource entries[] = {{RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO), 0x0409,
                                           kVersionText, sizeof kVersionText - 1}};
    static const PlvResourceTable table = {1, entries};
    return &table;
}

extern "C" BOOL DllMain(HINSTANCE hInstance, DWORD reason, LPVOID)
{
    // Only the attach matters; the other reasons leave the handle as it is.
    if (reason == DLL_PROCESS_ATTACH)
        g_instance = hInstance;
    return TRUE;
}

extern "C" AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId)
{
    switch (msg) {
    case AcRx::kInitAppMsg:
        // Unlocking allows the application to be unloaded again, which is what leads to the
        // clean-up case below.
        acrxDynamicLinker->unlockApplication(appId);
        acrxDynamicLinker->registerAppMDIAware(appId);
        addCommand(L"_HOSTHELLO", L"HOSTHELLO", hello);
        addCommand(L"_HOSTSELECT", L"HOSTSELECT", select);
        addCommand(L"_HOSTPICKFIRST", L"HOSTPICKFIRST", pickfirst);
        addCommand(L"_HOSTBOX", L"HOSTBOX", workerBox);
        addCommand(L"_HOSTTASK", L"HOSTTASK", task);
        addCommand(L"_HOSTCLIP", L"HOSTCLIP", clip);
        addCommand(L"_HOSTPOINT", L"HOSTPOINT", point);
        addCommand(L"_HOSTVARS", L"HOSTVARS", vars);
        addCommand(L"_HOSTFAIL", L"HOSTFAIL", fail);
        addCommand(L"_HOSTPOST", L"HOSTPOST", post);
        addCommand(L"_HOSTFILL", L"HOSTFILL", fillAreas);
        addCommand(L"_HOSTJIG", L"HOSTJIG", jig);
        addCommand(L"_HOSTSAVE", L"HOSTSAVE", saveAs);
        addCommand(L"_HOSTKEYS", L"HOSTKEYS", keys);
        addCommand(L"_HOSTDRAG", L"HOSTDRAG", drag);
        break;
    case AcRx::kUnloadAppMsg:
        // The window has to go before the module does, because its procedure is code of this
        // module; its class can be unregistered only after that. If post never ran there is no
        // class, and the failed call is ignored.
        if (g_testWindow)
            DestroyWindow(g_testWindow);
        g_testWindow = nullptr;
        UnregisterClassW(L"PlvHostTestWindow", g_instance);
        acedRegCmds->removeGroup(kGroup);
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}
