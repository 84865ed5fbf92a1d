/*
 * Opens the results dialog on the drawing the base fixture prepared and drives it from outside, by
 * posting its own messages to its window and then pumping the queue until it is empty. SetUp fills
 * the run and the area index that OpenDialog hands over by pointer, which is why they are members
 * of the fixture. A locale other than the current one swaps the global application context until
 * TearDown puts the first one back. The remaining helpers read cells, status text and highlights
 * for the tests.
 */
#include "dialogs/tests/resultsdialogtest.h"

#include "run/layers.h"
#include "shell/globals.h"

#include "database/dbhatch.h"
#include "editor/transients.h"
#include "editor/winmsgfilter.h"
#include "windows/menuapi.h"
#include "windows/wndapi.h"

#include <boost/make_shared.hpp>

void ResultsDialogTest::SetUp()
{
    ResultsDrawingTest::SetUp();
    m_EnvironmentApp = g_AppData;
    m_Run->m_Viewports.append(2);
    m_Run->m_OwnerBlockId = db->modelSpaceId();
    ResolveOutputLayer(m_Run->m_OutputLayerId);
    BuildAreaIndex(m_Run->m_FoundAreas, m_Refs, m_Index);
    g_IndexCounter = 0;
}

void ResultsDialogTest::TearDown()
{
    // The dialog goes first, while the context it was opened in still exists; the global pointer
    // leaves m_LocaleApp before that object is deleted.
    CloseDialog();
    g_AppData = m_EnvironmentApp;
    m_LocaleApp.reset();
    ResultsDrawingTest::TearDown();
}

void ResultsDialogTest::OpenDialog(int locale)
{
    if (locale != g_AppData->GetLocaleId()) {
        m_LocaleApp.reset(new CAppData(locale));
        g_AppData = m_LocaleApp.get();
    }
    m_Dialog = boost::make_shared<CCulcDialog>();
    ResultsHandoff handoff;
    handoff.workPlane = AcGePlane::kXYPlane;
    handoff.targetBlockId = m_Run->m_OwnerBlockId;
    handoff.outputLayerId = m_Run->m_OutputLayerId;
    handoff.viewports = &m_Run->m_Viewports;
    handoff.areaIndex = &m_Index;
    handoff.foundAreas = &m_Run->m_FoundAreas;
    handoff.areaRefs = &m_Refs;
    handoff.mergeElements = &m_MergeElements;
    ASSERT_TRUE(m_Dialog->Open(handoff));
    Pump();
}

void ResultsDialogTest::CloseDialog()
{
    if (!m_Dialog)
        return;
    m_Dialog->Destroy();
    m_Dialog.reset();
    Pump();
}

void ResultsDialogTest::Pick(ClosedLoopList::iterator area)
{
    AcCmColor color;
    color.setRGB(180, 200, 220);
    m_Dialog->AddAreaFill(color, area);
    // The message parameters carry no area; it travels in this global, as an iterator here and as
    // an id in PickAgain.
    g_ResultsMessageData = area;
    PostMessageW(g_ResultsDialogHwnd, WM_RESULTS_ADDAREA, 0, 0);
    // Set between posting and pumping, so the area already counts as filled when the message is
    // handled.
    area->SetFilled(true);
    Pump();
}

void ResultsDialogTest::PickAgain(ClosedLoopList::iterator area, bool ctrl)
{
    g_ResultsMessageData = area->GetId();
    PostMessageW(g_ResultsDialogHwnd, WM_RESULTS_SELECTAREA, ctrl ? 1 : 0, 0);
    Pump();
}

void ResultsDialogTest::HoverDialog()
{
    PostMessageW(g_ResultsDialogHwnd, WM_RESULTS_CURSORENTER, 0, 0);
    Pump();
    // Sent straight to the window, so no real time has to pass.
    SendMessageW(g_ResultsDialogHwnd, WM_TIMER, CCulcDialog::UPDATE_UI_TIMER_ID, 0);
    Pump();
}

bool ResultsDialogTest::Choose(int command)
{
    const bool chosen = PlvChooseMenuCommand(g_ResultsDialogHwnd, static_cast<UINT>(command));
    Pump();
    return chosen;
}

void ResultsDialogTest::Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (PlvFilterWinMsg(&msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::wstring ResultsDialogTest::AreaCell(int item, int column)
{
    return m_Dialog->m_AreaList.GetItemText(item, column);
}

std::wstring ResultsDialogTest::TotalsCell(int rowId, int column)
{
    CListReportData& totals = m_Dialog->m_TotalsList;
    // Rows are found by id, not by position.
    for (int row = 0; row < totals.GetItemCount(); ++row)
        if (totals.m_Rows[row].m_RowId == rowId)
            return totals.GetItemText(row, column);
    return L"(no row)";
}

std::wstring ResultsDialogTest::StatusText()
{
    wchar_t text[256] = {};
    m_Dialog->m_StatusBar.GetText(0, text);
    return text;
}

int ResultsDialogTest::HighlightCount() const
{
    int count = 0;
    for (const PlvTransientRecord& record : PlvTransientRecords())
        if (AcDbHatch::cast(record.drawn.get()) && record.color.colorIndex() == 1)
            ++count;
    return count;
}
