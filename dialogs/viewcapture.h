// The view of the drawing that the results dialog keeps while the user works in it, and the
// re-application of that view, which is what makes newly added or erased transient graphics
// show in the drawing window.
#pragma once

#include "database/dbsymtb.h"

// Fills the record from the current view (the view system variables); the width is 1, so
// that re-applying the record shows the saved height whatever the window's shape.
void CaptureCurrentView(AcDbViewTableRecord& record);

// Makes the record the current view again (the current viewport).
void RestoreView(AcDbViewTableRecord& record);

// Re-applies a saved view after every `every` areas handled and once at the end: each
// re-application redraws the drawing, so a long operation does it only now and then.
class ViewRefreshCounter {
public:
    static const int kAreasPerRefresh = 500;

    explicit ViewRefreshCounter(AcDbViewTableRecord& view, int every = kAreasPerRefresh);

    // One area handled.
    void Step();
    // The operation's end: the view once more.
    void Finish();

private:
    AcDbViewTableRecord& m_View;
    int m_Every;
    int m_Count = 0;
};
