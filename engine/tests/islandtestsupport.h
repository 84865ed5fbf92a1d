// Shared set-up of the post-processing, grouping and merge tests: the island-detection
// setting, area objects traced from polygons, and a boundary run over ready-split elements
// driven the way the boundary pipeline drives the engine.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/geometry/algorithms/within.hpp>

#include "engine/boundaryloops.h"
#include "engine/closedloop.h"
#include "engine/looppostprocess.h"
#include "engine/looptrace.h"
#include "engine/tests/graphtestsupport.h"
#include "run/runflags.h"
#include "shell/settingsdata.h"

namespace islandtest {

// Installs a settings record with the given island detection for the scope's lifetime.
class IslandDetectionSetting {
public:
    explicit IslandDetectionSetting(bool on) : m_Previous(g_Settings)
    {
        m_Settings.m_IslandDetection = on ? 1 : 0;
        g_Settings = &m_Settings;
    }
    ~IslandDetectionSetting() { g_Settings = m_Previous; }
    IslandDetectionSetting(const IslandDetectionSetting&) = delete;
    IslandDetectionSetting& operator=(const IslandDetectionSetting&) = delete;

private:
    CSettingsData m_Settings;
    CSettingsData* m_Previous;
};

// Names the two cases of a test that runs with island detection on and off.
struct IslandSettingName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.islandDetection ? "IslandsOn" : "IslandsOff";
    }
};

// Appends the area object of the first face of a closed polygon of lines; its elements go to
// `elements`, which must outlive the object.
inline CMrvClosedLoop& AppendPolygonArea(graphtest::OwnedElements& elements, ClosedLoopList& list,
                                         const std::vector<AcGePoint2d>& points)
{
    graphtest::OwnedElements polygon;
    polygon.Polygon(points);
    NodeMap map;
    BuildNodeMap(map, polygon.list);
    CTracedLoop loop;
    int mode = TRACE_MODE_FACE;
    bool trimmed = false;
    CTraceCursor cursor;
    TraceLoop(map, loop, mode, trimmed, cursor);
    list.emplace_back(loop);
    ClearNodeMap(map);
    elements.list.splice(elements.list.end(), polygon.list);
    return list.back();
}

inline std::vector<AcGePoint2d> Rectangle(double x0, double y0, double x1, double y1)
{
    return {AcGePoint2d(x0, y0), AcGePoint2d(x1, y0), AcGePoint2d(x1, y1), AcGePoint2d(x0, y1)};
}

// The engine side of one boundary run over elements that already meet end to end: closed
// curves other than circles become areas of their own, circles enter the graph as half arcs,
// the outline pass fills the outer loops, which are regrouped with the closed-curve areas,
// and the face pass fills the found areas, which are post-processed.
class BoundaryRun {
public:
    void Run(bool islandDetection)
    {
        Trace();
        PostProcessAreas(found, islandDetection);
    }

    // Both tracing passes, without the post-processing of the found areas.
    void Trace()
    {
        MakeClosedElementAreas(closed.list, found);
        TraceBoundaryLoops(open.list, outer, found);
    }

    // The found areas' net areas, ascending.
    std::vector<double> NetAreas()
    {
        std::vector<double> areas;
        for (CMrvClosedLoop& loop : found)
            areas.push_back(loop.GetArea());
        std::sort(areas.begin(), areas.end());
        return areas;
    }

    // The smallest found area whose outline holds (x, y); end() when none does.
    ClosedLoopList::iterator AreaAt(double x, double y)
    {
        ClosedLoopList::iterator best = found.end();
        for (ClosedLoopList::iterator it = found.begin(); it != found.end(); ++it) {
            if (boost::geometry::within(LoopPoint(x, y), it->m_Polygon) &&
                (best == found.end() || it->m_Area < best->m_Area))
                best = it;
        }
        return best;
    }

    graphtest::OwnedElements open;    // lines and arcs of the node graph
    graphtest::OwnedElements closed;  // closed curves other than circles
    ClosedLoopList outer;
    ClosedLoopList found;
};

}  // namespace islandtest
