// The editor as the host sets it up: a working drawing with its document, the host's main and
// drawing windows (the drawing window 1280 x 720 pixels), the message pump
// that serves them while a prompt waits, and the command line captured.
#pragma once

#include "database/acdb.h"
#include "editor/aced.h"
#include "runtime/wformat.h"
#include "windows/wndapi.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Script lines for the prompts that follow; the input ends after them.
    static void feed(std::initializer_list<std::wstring> lines);
    // Appends to model space and closes; answers the id.
    AcDbObjectId addToModelSpace(AcDbEntity* entity);
    // Serves the windows' messages that are waiting.
    static void serveMessages();
    std::wstring commandLine() const;
    // The screen point of a pixel of the drawing window.
    POINT onView(int x, int y) const;

    std::unique_ptr<AcDbDatabase> db;
    HWND frame = nullptr;
    HWND view = nullptr;

private:
    mutable std::mutex m_outputMutex;
    std::string m_output;
};
