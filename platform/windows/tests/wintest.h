// Helpers shared by the window manager's tests.
#pragma once

#include "windows/wndapi.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace wintest {

// Handles every message waiting for the calling thread, paints and due timers included.
inline int Pump()
{
    MSG m;
    int n = 0;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
        ++n;
    }
    return n;
}

// A window class whose procedure records what it receives.
struct Recorder {
    std::vector<std::pair<HWND, UINT>> log;
    static Recorder*& Current()
    {
        static Recorder* r = nullptr;
        return r;
    }
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (Current())
            Current()->log.emplace_back(h, m);
        return DefWindowProcW(h, m, w, l);
    }
    std::vector<UINT> MessagesOf(HWND h, std::initializer_list<UINT> interesting) const
    {
        std::vector<UINT> out;
        for (auto& [hw, m] : log)
            if (hw == h)
                for (UINT i : interesting)
                    if (i == m)
                        out.push_back(m);
        return out;
    }
};

inline const wchar_t* RegisterRecorderClass()
{
    static bool done = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Recorder::Proc;
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = L"PlvTestRecorder";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)done;
    return L"PlvTestRecorder";
}

// Simulated input given one step per timer tick of a hidden window, so that it reaches the modal
// loops that wait for it (drag and drop, scroll-bar tracking) in order, as a user's hand would.
class InputScript {
public:
    explicit InputScript(std::vector<std::function<void()>> steps) : m_Steps(std::move(steps))
    {
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = L"PlvTestInputScript";
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
        m_Window = CreateWindowExW(0, L"PlvTestInputScript", L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                   nullptr, nullptr, nullptr);
        SetWindowLongPtrW(m_Window, GWLP_USERDATA, (LONG_PTR)this);
        SetTimer(m_Window, 1, 1, nullptr);
    }
    ~InputScript() { DestroyWindow(m_Window); }
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;

    bool Done() const { return m_Next >= m_Steps.size(); }

private:
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        auto* self = (InputScript*)GetWindowLongPtrW(h, GWLP_USERDATA);
        if (m == WM_TIMER && self) {
            if (self->Done())
                KillTimer(h, 1);
            else
                self->m_Steps[self->m_Next++]();
            return 0;
        }
        return DefWindowProcW(h, m, w, l);
    }

    std::vector<std::function<void()>> m_Steps;
    size_t m_Next = 0;
    HWND m_Window = nullptr;
};

}  // namespace wintest
