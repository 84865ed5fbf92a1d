// Helpers shared by the window manager's tests.
#pragma once

#include "windows/wndapi.h"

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

}  // namespace wintest
