// The jig with which the user drags a new table of results to its insertion point. The jig
// moves the table and shows it; whether it is added to the drawing is the pick mode's decision.
#pragma once

#include "database/dbtable.h"
#include "editor/jig.h"

class CMrvTableJig : public AcEdJig {
public:
    // The table is not owned; deleting the jig never deletes it.
    explicit CMrvTableJig(AcDbTable* table);

    DragStatus sampler() override;
    Adesk::Boolean update() override;
    AcDbEntity* entity() const override;

    AcGePoint3d m_InsertionPoint;
    AcDbTable* m_Table;

private:
    // The point of the last sample that moved the table. It starts at the table's own place,
    // so that the first sample of every drag moves the table to the cursor unless it lies
    // there already.
    AcGePoint3d m_PreviousSample;
};
