// The host's own windows: the application frame and the drawing view that the module reaches
// as adsw_acadMainWnd and adsw_acadDocWnd, and the message loop that runs while the command
// line waits (posted messages, timers and sent messages of the main thread are served then).
#pragma once

#include <string>

class HostWindows {
public:
    HostWindows() = default;
    ~HostWindows();
    HostWindows(const HostWindows&) = delete;
    HostWindows& operator=(const HostWindows&) = delete;

    // Creates both windows on the calling thread and installs the message loop.
    bool create(const std::wstring& drawingName);
    // Removes the message loop and destroys both windows.
    void destroy();

private:
    bool m_created = false;
};
