// The results dialog opened on the four rectangles as the pick mode opens it, with helpers that
// act as the pick mode and as the user.
#pragma once

#include "dialogs/resultsdialog.h"
#include "dialogs/tests/resultstest.h"
#include "shell/appdata.h"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>

class ResultsDialogTest : public ResultsDrawingTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and opens the dialog with the run's data, in the language of the locale.
    void OpenDialog(int locale = 1033);
    void CloseDialog();

    // What the pick mode does for a pick in an unfilled area, then the messages are served.
    void Pick(ClosedLoopList::iterator area);
    // A pick in a filled area, with or without Ctrl.
    void PickAgain(ClosedLoopList::iterator area, bool ctrl = false);
    // The cursor over the dialog and one tick of its timer.
    void HoverDialog();
    // Chooses a command of the dialog's menu as the user does; false when it is disabled.
    bool Choose(int command);
    // Serves the queued messages as the host's loop does: the module's filters first.
    void Pump();

    std::wstring AreaCell(int item, int column);
    std::wstring TotalsCell(int rowId, int column);
    std::wstring StatusText();
    // The shown transient hatches that are the opaque red highlights.
    int HighlightCount() const;

    boost::shared_ptr<CCulcDialog> m_Dialog;
    AreaIndex m_Index;
    AreaRefs m_Refs;
    ElementList m_MergeElements;

private:
    // The application context of another language while a test opens the dialog in it.
    std::unique_ptr<CAppData> m_LocaleApp;
    CAppData* m_EnvironmentApp = nullptr;
};
