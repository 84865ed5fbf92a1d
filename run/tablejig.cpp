/*
 * Drags a table with the cursor: sampler acquires the point, update moves the table there, and
 * entity supplies what is drawn.
 */
#include "run/tablejig.h"

#include "geometry/gebasics.h"

CMrvTableJig::CMrvTableJig(AcDbTable* table)
    : m_InsertionPoint(0.0, 0.0, 0.0), m_Table(table),
      m_PreviousSample(table ? table->position() : AcGePoint3d(0.0, 0.0, 0.0))
{}

AcEdJig::DragStatus CMrvTableJig::sampler()
{
    setUserInputControls(kAccept3dCoordinates);
    const DragStatus status = acquirePoint(m_InsertionPoint);
    // An unmoved point replaces only kNormal with kNoChange; any other status still reaches the
    // caller.
    if (m_InsertionPoint.isEqualTo(m_PreviousSample, AcGeContext::gTol))
        return status == kNormal ? kNoChange : status;
    m_PreviousSample = m_InsertionPoint;
    return status;
}

Adesk::Boolean CMrvTableJig::update()
{
    if (m_Table)
        m_Table->setPosition(m_InsertionPoint);
    return true;
}

AcDbEntity* CMrvTableJig::entity() const
{
    return m_Table;
}
