// The results dialog's tests on the four rectangles A (0,0)-(10,5), B (10,0)-(16,5),
// C (30,0)-(34,3) and D (40,0)-(42,2), found by the boundary pipeline, with the host's windows
// of the pick mode's tests; and what a test reads back from the drawing.
#pragma once

#include "run/tests/picktest.h"

#include "database/dbid.h"

#include <string>
#include <vector>

struct GroupRecord {
    std::wstring name;
    std::vector<AcDbObjectId> members;
};

class ResultsDrawingTest : public PickTest {
protected:
    void SetUp() override;

    ClosedLoopList::iterator A() { return AreaAt(0, 0); }
    ClosedLoopList::iterator B() { return AreaAt(10, 0); }
    ClosedLoopList::iterator C() { return AreaAt(30, 0); }
    ClosedLoopList::iterator D() { return AreaAt(40, 0); }

    // The groups of the drawing's group dictionary, in its order.
    std::vector<GroupRecord> Groups() const;
    // Message boxes shown since the test began.
    int MessageBoxCount() const;
    // The live entities of model space of exactly the class.
    std::vector<AcDbObjectId> ModelSpaceEntitiesOf(AcRxClass* entityClass) const;
    // Saves the drawing, checks it with ezdxf's audit and answers how ezdxf reads its groups:
    // one line per group, the start of its name and the sorted types of its members.
    std::string SavedGroups(const std::string& name);
    // A text entity appended to model space, as a label would be.
    AcDbObjectId AppendLabel(const std::wstring& text);
    // The name of the layer, empty when it cannot be read.
    static std::wstring LayerName(AcDbObjectId layerId);
};
