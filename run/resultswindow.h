// What the pick mode needs of the results dialog, behind one interface, so that the pick mode
// depends on nothing of the dialog but this. The dialogs register the factory that makes the
// real dialog; without one the pick mode runs with no results dialog (no fills, no list).
#pragma once

#include "run/areaindex.h"

#include "database/dbcolor.h"
#include "database/dbid.h"
#include "engine/closedloop.h"
#include "engine/element.h"
#include "geometry/geplane.h"
#include "runtime/acarray.h"
#include "windows/wintypes.h"

#include <boost/shared_ptr.hpp>

#include <deque>

class AcDbTable;

// The run's data that the pick mode hands the dialog before its window is created. The dialog
// borrows everything; the pick mode keeps it alive until the dialog is destroyed.
struct ResultsHandoff {
    AcGePlane workPlane;
    AcDbObjectId targetBlockId;
    AcDbObjectId outputLayerId;
    AcArray<int>* viewports = nullptr;
    AreaIndex* areaIndex = nullptr;
    ClosedLoopList* foundAreas = nullptr;
    AreaRefs* areaRefs = nullptr;
    ElementList* mergeElements = nullptr;
};

class ResultsWindow {
public:
    virtual ~ResultsWindow() = default;

    // Takes the hand-off, creates the window (dialog 208, the drawing window its parent) and
    // shows it; false when the window could not be created.
    virtual bool Open(const ResultsHandoff& handoff) = 0;
    // Shows the fill of a newly picked area in the colour.
    virtual void AddAreaFill(const AcCmColor& color, ClosedLoopList::iterator area) = 0;
    // The table that "Insert table" made and that waits to be placed; null when none waits.
    // It stays the dialog's until the pick mode takes it with ReleasePendingTable.
    virtual AcDbTable* PendingTable() const = 0;
    // Forgets the pending table without deleting it: the pick mode has appended or deleted it.
    virtual void ReleasePendingTable() = 0;
    // Records a table the pick mode placed, so that "Delete all inserted objects" erases it.
    virtual void AddTableId(const AcDbObjectId& tableId) = 0;
    // Shows the dialog again after a table was placed and captures the current view.
    virtual void ShowAfterTable() = 0;
    // The window rectangle in screen coordinates; false when it cannot be read.
    virtual bool GetWindowRect(RECT& rect) const = 0;
    // The widths of the area list's three columns, then the totals list's three.
    virtual void GetColumnWidths(std::deque<int>& widths) = 0;
    // Destroys the window (its fills and highlights go with it).
    virtual void Destroy() = 0;
};

typedef boost::shared_ptr<ResultsWindow> (*ResultsWindowFactory)();

// Registers the maker of the results dialog; null removes it.
void SetResultsWindowFactory(ResultsWindowFactory factory);
// A new results dialog object (no window yet); null when no maker is registered.
boost::shared_ptr<ResultsWindow> CreateResultsWindow();
