// A pick mode on a drawing built in code, in the editor as the host sets it up: a run context
// whose areas the boundary pipeline found on rectangles drawn in model space, a window that records the
// messages posted to it, and a results dialog stand-in behind the pick mode's seam.
#pragma once

#include "platform/editor/tests/editortest.h"

#include "run/divdata.h"
#include "run/resultswindow.h"
#include "run/tests/runenvironment.h"

#include "database/dbtable.h"
#include "windows/wndtypes.h"

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A message as its receiver handled it, with the value slot it read then.
struct RecordedMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    boost::any payload;
};

// A plain window that records what is posted to it, with the value slot its kind of window
// reads: the info window's for an info window, the results dialog's otherwise.
class MessageRecorder {
public:
    explicit MessageRecorder(bool infoWindow = false);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    HWND Window() const { return m_Window; }
    std::vector<RecordedMessage> Take();
    int Count(UINT message) const;
    std::vector<RecordedMessage> m_Messages;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND m_Window = nullptr;
    bool m_InfoWindow;
};

// A table whose deletion is counted, so that a test sees a pending table freed.
class CountedTable : public AcDbTable {
public:
    ~CountedTable() override { ++s_Deleted; }
    static int s_Deleted;
};

// What the pick mode asks of the results dialog, recorded; its window records the messages.
class FakeResults : public ResultsWindow {
public:
    struct Fill {
        AcCmColor color;
        int areaId;
    };

    bool Open(const ResultsHandoff& handoff) override;
    void AddAreaFill(const AcCmColor& color, ClosedLoopList::iterator area) override;
    AcDbTable* PendingTable() const override { return m_PendingTable; }
    void ReleasePendingTable() override { m_PendingTable = nullptr; }
    void AddTableId(const AcDbObjectId& tableId) override { m_TableIds.push_back(tableId); }
    void ShowAfterTable() override { ++m_ShownAfterTable; }
    bool GetWindowRect(RECT& rect) const override;
    void GetColumnWidths(std::deque<int>& widths) override;
    void Destroy() override;

    // Makes a table as "Insert table" does and, unless told otherwise, ends the point prompt
    // with a cancel.
    void MakePendingTable(bool cancelPrompt = true);

    MessageRecorder m_Window;
    ResultsHandoff m_Handoff;
    std::vector<Fill> m_Fills;
    AcDbTable* m_PendingTable = nullptr;
    std::vector<AcDbObjectId> m_TableIds;
    int m_ShownAfterTable = 0;
    bool m_Destroyed = false;
    // During AddAreaFill: the system variables of the pick mode.
    std::function<void()> m_OnFill;
};

class PickTest : public EditorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Draws the rectangles (corners x1, y1, x2, y2) as lines in model space, runs the boundary
    // pipeline on copies of them and shows the drawing whole.
    void DrawAndFindAreas(const std::vector<std::vector<double>>& rectangles);
    // A script line "step N" runs the N-th of these, at its place in the script; "move drawing
    // x,y" moves the cursor onto a drawing point, as the host's line does.
    void OnStep(std::function<void()> action);
    // What the command line showed since SetUp.
    std::string CommandLineText() const;
    // The found area whose envelope starts at the point.
    ClosedLoopList::iterator AreaAt(double x, double y);
    bool MoveCursorTo(double x, double y);

    RunEnvironment m_Environment;
    CSettingsData& m_Settings = m_Environment.m_Settings;
    std::unique_ptr<CDivData> m_Run;
    // The results dialog the pick mode gets; a test may drop it to run the pick mode without.
    static boost::shared_ptr<FakeResults> s_Results;

private:
    static boost::shared_ptr<ResultsWindow> MakeResults();
    std::vector<std::function<void()>> m_Steps;
};
