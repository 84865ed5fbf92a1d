/*
 * Shows a modal dialog with an animation, a status text and an elapsed time while worker threads
 * carry out a run or a merge. Opening the dialog starts a controller thread, which starts two
 * display threads, runs the workers one after another, waits for them and then posts the close.
 * The threads reach the window through posted messages, so drawing and label changes happen on the
 * dialog's own thread. Two flags steer the end: m_Running tells the display loops and the close
 * handling that work is under way, and g_CancelFlag ends the display loops and decides the end
 * code.
 */
#include "run/datadialog.h"

#include "run/divdata.h"
#include "run/elapsedlabel.h"
#include "run/progressworkers.h"
#include "run/runflags.h"
#include "shell/appdata.h"
#include "shell/command.h"
#include "shell/globals.h"
#include "shell/guard.h"

#include "editor/docman.h"

#include <boost/any.hpp>
#include <boost/timer/timer.hpp>

#include <cwctype>
#include <functional>
#include <string>
#include <vector>

namespace {

// The frames are consecutive resources, 130 to 139 with a count of 10.
const int kFirstFrameId = 130;
const int kFrameCount = 10;
const wchar_t* const kFrameType = L"PNG_DATA";

const int kAnimationControlId = 1232;
const int kStatusCaptionId = 1234;
const int kStatusLabelId = 1236;
const int kElapsedLabelId = 1238;

const int kCaptionTextId = 1040;
const int kStatusCaptionTextId = 20;
const int kPreparationTextId = 115;
const int kProcessingTextId = 120;
const int kElapsedCaptionTextId = 150;

const int kBoldWeightIncrease = 700;
// Also the longest pause before a display loop looks at the cancel flag again.
const int kDisplayTickMs = 25;
const int kAnimationLastTickMs = 50;
const int kFinishingPauseMs = 200;
const int kLabelTextLimit = 260;

// Marks the WM_CLOSE that the controller posts when the work is over, so that the dialog can tell
// it from a close asked for by the user.
const LPARAM kControllerCloseMarker = 0x504C5643;

std::wstring Text(int id)
{
    return g_AppData ? g_AppData->GetText(id) : std::wstring();
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

void SleepMs(int ms)
{
    boost::this_thread::sleep_for(boost::chrono::milliseconds(ms));
}

// Starts a worker at the given priority; a priority that cannot be set only leaves a trace. The
// worker sets it on itself before its work: set from the controller, it could come after a short
// work had already ended, when the thread takes no priority any more and the trace would be
// written for nothing.
boost::thread StartWorker(const wchar_t* name, int priority, const wchar_t* diagnostic,
                          std::function<void()> work)
{
    // The lambda copies the function object but keeps name and diagnostic as bare pointers, so
    // both texts must outlive the thread; the callers pass literals.
    return boost::thread([name, priority, diagnostic, work] {
        if (!SetThreadPriority(GetCurrentThread(), priority))
            OutputDebugStringW(diagnostic);
        GuardTop(name, work);
    });
}

// Hands the worker to the slot of the run context that holds it while it runs, and waits for it.
void JoinWorker(boost::thread worker, boost::thread* slot)
{
    // The merge has no slot, and neither has a run without a context, so the worker is joined as a
    // local thread.
    if (slot == nullptr) {
        worker.join();
        return;
    }
    *slot = std::move(worker);
    // While the worker sits in the slot, CDivData::StopWorkerThreads can find it.
    slot->join();
}

}  // namespace

CDataDialog::CDataDialog(int mode) : m_Mode(mode)
{
    for (int i = 0; i < kFrameCount; ++i) {
        GResource* frame = new GResource();
        frame->Load(kFirstFrameId + i, kFrameType, g_ModuleInstance);
        m_Frames.push_back(frame);
    }
    // Needs at least one frame in the list, because the iterator is dereferenced on the next line.
    m_CurrentFrame = m_Frames.begin();
    m_FrameBitmap = (*m_CurrentFrame)->m_pBitmap;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Filled with the dialog's face colour, so that what a frame leaves uncovered blends into the
    // dialog.
    m_BackgroundBrush = new Gdiplus::SolidBrush(
        Gdiplus::Color(255, GetRValue(face), GetGValue(face), GetBValue(face)));
}

CDataDialog::~CDataDialog()
{
    // A controller still running would use the frames below; it can only be left when the
    // window never ended normally, so wait for it rather than free what it reads.
    if (m_ControllerThread.joinable()) {
        // Ends the display loops, which the controller joins before it finishes itself; after the
        // join no thread of the dialog reads the frames.
        g_CancelFlag = true;
        m_ControllerThread.join();
    }
    for (GResource* frame : m_Frames)
        delete frame;
    m_Frames.clear();
    delete m_BackgroundBrush;
    if (m_BoldFont)
        DeleteObject(m_BoldFont);
}

void CDataDialog::PlaceDialog()
{
    // The pointer form of any_cast gives null instead of throwing when no rectangle has been
    // stored yet, and the dialog is then centred.
    const RECT* remembered =
        g_AppData ? boost::any_cast<RECT>(&g_AppData->m_ProgressDialogRect) : nullptr;
    if (remembered) {
        // Only the position is restored; SWP_NOSIZE makes the two zeros for the size count for
        // nothing.
        SetWindowPos(nullptr, remembered->left, remembered->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    CenterWindow(adsw_acadMainWnd());
}

LRESULT CDataDialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    m_Closed = false;
    PlaceDialog();
    SetWindowText(Text(kCaptionTextId).c_str());

    LOGFONTW font{};
    if (HFONT dialogFont = GetFont())
        GetObjectW(dialogFont, sizeof font, &font);
    font.lfWeight += kBoldWeightIncrease;
    m_BoldFont = CreateFontIndirectW(&font);

    m_AnimationControl = GetDlgItem(kAnimationControlId);
    ::GetWindowRect(m_AnimationControl, &m_AnimationRect);
    // DrawFrame paints through the client area's device context, so the rectangle must be in
    // client coordinates.
    ScreenToClient(&m_AnimationRect);
    m_AnimationRectF[0] = static_cast<float>(m_AnimationRect.left);
    m_AnimationRectF[1] = static_cast<float>(m_AnimationRect.top);
    m_AnimationRectF[2] = static_cast<float>(m_AnimationRect.right - m_AnimationRect.left);
    m_AnimationRectF[3] = static_cast<float>(m_AnimationRect.bottom - m_AnimationRect.top);

    m_StatusCaption.SubclassWindow(GetDlgItem(kStatusCaptionId));
    ::SendMessageW(GetDlgItem(kStatusCaptionId), WM_SETFONT, (WPARAM)m_BoldFont, TRUE);
    ::SetWindowTextW(GetDlgItem(kStatusCaptionId), Text(kStatusCaptionTextId).c_str());
    m_StatusLabel.SubclassWindow(GetDlgItem(kStatusLabelId));
    ::SetWindowTextW(GetDlgItem(kStatusLabelId), Text(kPreparationTextId).c_str());
    m_ElapsedLabel.SubclassWindow(GetDlgItem(kElapsedLabelId));

    // Must be set before the controller starts: the display loops stop as soon as they find it
    // false, and a close request would end the dialog instead of asking for a cancel.
    m_Running = true;
    m_ControllerThread = boost::thread(&CDataDialog::RunWorkerThreads, this);
    return TRUE;
}

LRESULT CDataDialog::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    OutputDebugStringW(L"\n--D OnDestroy---");
    RECT rect{};
    // The window still exists during WM_DESTROY, so its last position can be kept for the next
    // PlaceDialog.
    if (g_AppData && GetWindowRect(&rect))
        g_AppData->m_ProgressDialogRect = rect;
    // Lets the default handling of the message go on after this handler.
    handled = FALSE;
    return 0;
}

LRESULT CDataDialog::OnClose(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    OutputDebugStringW(L"--D OnClose---");
    CloseRequested(lParam == kControllerCloseMarker);
    return 0;
}

LRESULT CDataDialog::OnCancel(WORD, WORD, HWND, BOOL&)
{
    OutputDebugStringW(L"\n--D OnCancel---");
    CloseRequested(false);
    return 0;
}

void CDataDialog::CloseRequested(bool byController)
{
    // The controller's posted close may arrive after a user's close has already ended the dialog;
    // the second request is dropped here.
    if (m_Closed)
        return;
    // During the work a request only raises the flag, and the dialog stays open until the
    // controller's own close arrives. The flag is still set by then, so the end code is
    // PROGRESS_CANCELLED.
    if (m_Running) {
        g_CancelFlag = true;
        return;
    }
    // The user's cancel counts even when the work has just ended: the run is cancelled.
    if (!byController)
        g_CancelFlag = true;
    m_Closed = true;
    // The controller may still be waiting for the display threads. Joining it from the dialog's
    // thread cannot deadlock, since those threads post their messages and do not wait for an
    // answer.
    if (m_ControllerThread.joinable())
        m_ControllerThread.join();
    EndDialog(g_CancelFlag ? PROGRESS_CANCELLED : IDCANCEL);
}

LRESULT CDataDialog::OnNextFrame(UINT, WPARAM, LPARAM, BOOL&)
{
    DrawFrame();
    return 0;
}

// The text id travels in lParam, and the text is looked up here on the dialog's thread.
LRESULT CDataDialog::OnStatus(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    ::SetWindowTextW(m_StatusLabel.m_hWnd, Text(static_cast<int>(lParam)).c_str());
    return 0;
}

LRESULT CDataDialog::OnElapsed(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // wParam counts hundredths of a second, as ElapsedTimeThread posts them.
    const std::wstring text = FormatElapsedTime(Text(kElapsedCaptionTextId), wParam);
    std::vector<wchar_t> current(kLabelTextLimit + 1, L'\0');
    ::GetWindowTextW(m_ElapsedLabel.m_hWnd, current.data(), kLabelTextLimit);
    // The message comes about every 25 ms; writing the label only when its text differs avoids
    // needless repainting.
    if (!EqualNoCase(current.data(), text))
        ::SetWindowTextW(m_ElapsedLabel.m_hWnd, text.c_str());
    return 0;
}

// Composes the current frame off screen and copies it to the animation area in one step, so that
// the cleared background does not flicker. Without a frame, a window or a usable size it draws
// nothing and still answers RESULT_DONE.
int CDataDialog::DrawFrame()
{
    // Read once, because the animation thread may switch to another frame while this one is being
    // drawn.
    Gdiplus::Bitmap* frame = m_FrameBitmap;
    if (frame == nullptr || m_hWnd == nullptr)
        return RESULT_DONE;
    Gdiplus::RectF bounds;
    Gdiplus::Unit unit;
    // A width of zero would also break the division that scales the height below.
    if (frame->GetBounds(&bounds, &unit) != Gdiplus::Ok || bounds.Width <= 0)
        return RESULT_DONE;
    const int width = m_AnimationRect.right - m_AnimationRect.left;
    const int height = m_AnimationRect.bottom - m_AnimationRect.top;
    if (width <= 0 || height <= 0)
        return RESULT_DONE;

    HDC dialogDc = ::GetDC(m_hWnd);
    HDC memoryDc = CreateCompatibleDC(dialogDc);
    HBITMAP memoryBitmap = CreateCompatibleBitmap(dialogDc, width, height);
    HGDIOBJ oldBitmap = SelectObject(memoryDc, memoryBitmap);
    {
        // The inner block destroys the Graphics objects before the bitmap is taken out of the
        // memory context and the context is deleted.
        Gdiplus::Graphics target(memoryDc);
        Gdiplus::Bitmap buffer(width, height, PixelFormat32bppARGB);
        Gdiplus::Graphics bufferGraphics(&buffer);
        bufferGraphics.FillRectangle(m_BackgroundBrush, 0, 0, width, height);
        // The frame fills the width and keeps its proportions: a 200 by 100 frame in an area 80
        // wide is drawn 40 high. What exceeds the area's height is cut off by the buffer.
        const Gdiplus::RectF destination(0.0f, 0.0f, static_cast<float>(width),
                                         static_cast<float>(width) *
                                             (bounds.Height / bounds.Width));
        bufferGraphics.DrawImage(frame, destination, bounds.X, bounds.Y, bounds.Width,
                                 bounds.Height, Gdiplus::UnitPixel);
        target.DrawImage(&buffer, 0, 0);
    }
    BitBlt(dialogDc, m_AnimationRect.left, m_AnimationRect.top, width, height, memoryDc, 0, 0,
           SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memoryDc, oldBitmap);
    DeleteObject(memoryBitmap);
    DeleteDC(memoryDc);
    ::ReleaseDC(m_hWnd, dialogDc);
    return RESULT_DONE;
}

void CDataDialog::PostStatus(int textId)
{
    PostMessage(WM_PROGRESS_STATUS, 0, textId);
}

// Body of the controller thread. It runs the stages of the mode strictly in turn, and the dialog
// closes only after the last of them has been joined.
void CDataDialog::RunWorkerThreads()
{
    boost::thread elapsed(&CDataDialog::ElapsedTimeThread, this);
    boost::thread animation(&CDataDialog::AnimationThread, this);
    // The worker lambdas hold this local by reference, which is sound because JoinWorker waits for
    // each worker before this function can return.
    const ProgressWorkers workers = GetProgressWorkers();
    CDivData* run = g_CurrentRun;

    if (m_Mode == PROGRESS_MODE_RUN) {
        PostStatus(kPreparationTextId);
        JoinWorker(StartWorker(L"CollectSelectionThread", THREAD_PRIORITY_NORMAL,
                               L"\nTHREAD_ERROR 2",
                               [&workers, run] {
                                   if (workers.collectSelection)
                                       workers.collectSelection(run);
                               }),
                   run ? &run->m_CollectThread : nullptr);

        // The boundary search needs the collected curves; when collecting ended in another state,
        // the second stage is skipped.
        if (g_RunState == RUN_STATE_CURVES_COLLECTED) {
            PostStatus(kProcessingTextId);
            JoinWorker(StartWorker(L"FindBoundariesThread", THREAD_PRIORITY_HIGHEST,
                                   L"\nTHREAD_ERROR 1",
                                   [&workers, run] {
                                       if (workers.findBoundaries)
                                           workers.findBoundaries(run);
                                   }),
                       run ? &run->m_BoundaryThread : nullptr);
        }
    } else if (m_Mode == PROGRESS_MODE_MERGE) {
        PostStatus(kProcessingTextId);
        JoinWorker(StartWorker(L"MergeThreadEntry", THREAD_PRIORITY_NORMAL, L"\nTHREAD_ERROR 101",
                               [&workers] {
                                   if (workers.merge)
                                       workers.merge();
                               }),
                   nullptr);
    }

    // m_Running is still true during this pause, so the display goes on and a cancel made now
    // still counts.
    SleepMs(kFinishingPauseMs);
    // The order matters. The display loops end on this flag, so it must fall before the joins, and
    // a close handled while it was still true would be taken for a cancel.
    m_Running = false;
    animation.join();
    elapsed.join();
    PostMessage(WM_CLOSE, 0, kControllerCloseMarker);
}

void CDataDialog::ElapsedTimeThread()
{
    GuardTop(L"ElapsedTimeThread", [this] {
        // Shows a zero time at once, before the first measurement.
        PostMessage(WM_PROGRESS_ELAPSED, 0, 0);
        boost::timer::cpu_timer timer;
        while (!g_CancelFlag) {
            if (!m_Running)
                break;
            // This is user CPU time in nanoseconds. Dividing by 10000000 turns it into hundredths
            // of a second: 1500000000 becomes 150.
            const boost::timer::nanosecond_type user = timer.elapsed().user;
            PostMessage(WM_PROGRESS_ELAPSED, static_cast<WPARAM>(user / 10000000), 0);
            SleepMs(kDisplayTickMs);
        }
        timer.stop();
    });
}

void CDataDialog::AnimationThread()
{
    GuardTop(L"AnimationThread", [this] {
        while (!g_CancelFlag) {
            // Wraps round to the first frame; ten frames at 25 ms make a round of about a quarter
            // of a second.
            if (m_CurrentFrame == m_Frames.end())
                m_CurrentFrame = m_Frames.begin();
            // Set before the message is posted, so DrawFrame finds this frame or, when the
            // dialog's thread lags behind, a later one.
            m_FrameBitmap = (*m_CurrentFrame)->m_pBitmap;
            PostMessage(WM_PROGRESS_NEXTFRAME, 0, 0);
            ++m_CurrentFrame;
            // Checked after posting, so one more frame goes out once the work is over and gets a
            // short time to be seen.
            if (!m_Running) {
                SleepMs(kAnimationLastTickMs);
                break;
            }
            SleepMs(kDisplayTickMs);
        }
    });
}

int RunProgressDialog(int mode, HWND parent)
{
    // The template lives in the module; the host program has none of its own.
    if (g_ModuleInstance && _AtlBaseModule.GetResourceInstance() != g_ModuleInstance)
        _AtlBaseModule.SetResourceInstance(g_ModuleInstance);
    // The dialog object is freed on return, after DoModal has delivered the code given to
    // EndDialog.
    std::unique_ptr<CDataDialog> dialog(new CDataDialog(mode));
    return static_cast<int>(dialog->DoModal(parent));
}
