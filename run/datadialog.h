// The modal progress dialog behind which a command run (mode 100) or the merge of areas
// (mode 150) does its work on worker threads. It ends by itself when the work is done, with
// IDCANCEL, or with 333 when the user cancelled.
#pragma once

#include "listctrl/themedlabel.h"
#include "run/gresource.h"

#include "windows/win.h"
#include "windows/atlwnd.h"
#include "windows/gdipapi.h"

#include <boost/thread/thread.hpp>

#include <atomic>
#include <list>

const UINT WM_PROGRESS_NEXTFRAME = WM_USER;
const UINT WM_PROGRESS_STATUS = WM_USER + 1;
const UINT WM_PROGRESS_ELAPSED = WM_USER + 2;

const int PROGRESS_MODE_MERGE = 150;

class CDataDialog : public CDialogImpl<CDataDialog> {
public:
    enum { IDD = 206 };

    explicit CDataDialog(int mode);
    ~CDataDialog() override;

    CDataDialog(const CDataDialog&) = delete;
    CDataDialog& operator=(const CDataDialog&) = delete;

    int DrawFrame();
    // The work is under way; false once the controller has finished it.
    bool IsWorking() const { return m_Running; }

    BEGIN_MSG_MAP(CDataDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    MESSAGE_HANDLER(WM_PROGRESS_NEXTFRAME, OnNextFrame)
    MESSAGE_HANDLER(WM_PROGRESS_STATUS, OnStatus)
    MESSAGE_HANDLER(WM_PROGRESS_ELAPSED, OnElapsed)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    // The thread bodies; public so that the threads can be bound to the dialog.
    void RunWorkerThreads();
    void ElapsedTimeThread();
    void AnimationThread();

private:
    LRESULT OnInitDialog(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCancel(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnNextFrame(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnStatus(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnElapsed(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

    void PlaceDialog();
    // Close and Cancel: a request while the work runs, the end of the dialog afterwards.
    void CloseRequested(bool byController);
    void PostStatus(int textId);

    std::list<GResource*> m_Frames;
    std::list<GResource*>::iterator m_CurrentFrame;
    std::atomic<Gdiplus::Bitmap*> m_FrameBitmap{nullptr};
    boost::thread m_ControllerThread;
    HFONT m_BoldFont = nullptr;
    HWND m_AnimationControl = nullptr;
    RECT m_AnimationRect{};
    float m_AnimationRectF[4] = {0, 0, 0, 0};
    std::atomic<bool> m_Running{false};
    CThemedLabelCtrl m_ElapsedLabel;
    CThemedLabelCtrl m_StatusCaption;
    CThemedLabelCtrl m_StatusLabel;
    Gdiplus::SolidBrush* m_BackgroundBrush = nullptr;
    int m_Mode;
    bool m_Closed = false;
};

// Runs the dialog of the mode modally over the parent and answers its end code.
int RunProgressDialog(int mode, HWND parent);
