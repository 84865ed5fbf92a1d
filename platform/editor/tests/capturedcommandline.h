// Shared set-up of the platform's tests: the command line captured, input fed from a list.
#pragma once

#include "editor/cmdline.h"
#include "runtime/wformat.h"

#include <mutex>
#include <string>
#include <vector>

// The sink captures this object's address, so the object has to stay in place for as long as the
// capture lasts.
class CapturedCommandLine {
public:
    CapturedCommandLine()
    {
        PlvClearScriptError();
        PlvCmdLineSetSink([this](const std::string& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_text += text;
        });
    }
    ~CapturedCommandLine()
    {
        // The sink goes first, since it writes to members that are about to be destroyed. Starting
        // and closing an empty script then leaves no open input behind.
        PlvCmdLineSetSink(nullptr);
        PlvInputStart(PlvInputMode::Script);
        PlvInputClose();
        PlvClearScriptError();
    }
    std::wstring text() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return PlvFromUtf8(m_text);
    }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

inline void FeedScript(const std::vector<std::wstring>& lines, bool close = true)
{
    PlvInputStart(PlvInputMode::Script);
    for (const std::wstring& line : lines)
        PlvInputPush(line);
    // With close set to false the input stays open, so a prompt that comes after the last line
    // waits.
    if (close)
        PlvInputClose();
}
