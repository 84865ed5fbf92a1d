// The fills of listed areas, shown as transient graphics over the drawing (they never enter
// it), and the entities that show an area as selected: an opaque red copy of each fill and the
// yellow outline. One entry per area id; the entities belong to the entry.
#pragma once

#include "engine/closedloop.h"

#include "database/dbcolor.h"
#include "database/dbentity.h"
#include "geometry/geplane.h"
#include "runtime/acarray.h"

#include <deque>
#include <map>
#include <memory>

class ViewRefreshCounter;

struct AreaFillEntry {
    std::deque<std::unique_ptr<AcDbEntity>> m_Fills;
    std::deque<std::unique_ptr<AcDbEntity>> m_Highlights;
    // Whether m_Highlights is among the transient graphics now.
    bool m_HighlightShown = false;
};

typedef std::map<int, AreaFillEntry> FillMap;

class CAreaFills {
public:
    static constexpr double kFillAlpha = 0.75;
    static const Adesk::UInt16 kHighlightColor = 1;  // red
    static const Adesk::UInt16 kOutlineColor = 2;    // yellow

    // The plane the fills are moved onto and the viewports they are drawn in (borrowed; an
    // empty array or none: every viewport).
    void Attach(const AcGePlane& plane, const AcArray<int>* viewports);

    // Builds the area's fill in the colour (75 % opaque) and its highlight, and shows the fill.
    // An area filled before, that has left the list and is filled again, first loses its earlier
    // fill and highlight, so that two fills never lie over one another.
    void Add(const AcCmColor& color, const CMrvClosedLoop& area);

    // Takes the area's fill off the screen (its area left the list); the entities stay. These
    // three answer whether the area has a fill at all.
    bool HideFill(int areaId);
    bool ShowHighlight(int areaId);
    bool HideHighlight(int areaId);

    // Takes every fill and highlight off the screen and frees them; the view is refreshed as
    // the counter says, one step per area.
    void Clear(ViewRefreshCounter& refresh);

    const FillMap& Entries() const { return m_Entries; }
    const AreaFillEntry* Find(int areaId) const;

private:
    void Show(const std::deque<std::unique_ptr<AcDbEntity>>& entities);
    void Hide(const std::deque<std::unique_ptr<AcDbEntity>>& entities);
    void Forget(AreaFillEntry& entry);
    const AcArray<int>& Viewports() const;

    FillMap m_Entries;
    AcGePlane m_Plane;
    const AcArray<int>* m_Viewports = nullptr;
    AcArray<int> m_EveryViewport;
};
