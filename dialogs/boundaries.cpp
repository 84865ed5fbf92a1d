/*
 * Turns areas into polylines in the drawing. CBoundaryColors settles a fixed colour once or draws
 * a random one per call, and InsertAreaBoundaries builds, styles, places, appends and registers
 * the outlines of one area after another.
 */
#include "dialogs/boundaries.h"

#include "dialogs/areaentities.h"
#include "dialogs/favoritecolor.h"
#include "engine/closedloop.h"
#include "run/curvegeometry.h"
#include "run/workingdatabase.h"
#include "shell/settingsdata.h"

#include "database/dbdatabase.h"
#include "database/dbpolyline.h"
#include "windows/wintypes.h"

namespace {

const int kRandomLow = 0;
const int kRandomHigh = 255;

}  // namespace

CBoundaryColors::CBoundaryColors(const CSettingsData& settings, const AcDbDatabase* database)
    : m_Mode(settings.m_ColorMode), m_Random(kRandomLow, kRandomHigh)
{
    // In the random mode, or without a database in the current-colour mode, m_Fixed keeps its
    // default value.
    if (m_Mode == BOUNDARY_COLOR_CURRENT && database)
        m_Fixed = database->cecolor();
    if (m_Mode == BOUNDARY_COLOR_FAVORITE)
        m_Fixed = FavoriteEntityColor(settings.m_FavoriteColor);
}

AcCmColor CBoundaryColors::Next()
{
    return m_Mode == BOUNDARY_COLOR_RANDOM ? m_Random.Next() : m_Fixed;
}

void InsertAreaBoundaries(const std::vector<const CMrvClosedLoop*>& areas,
                          const BoundaryTarget& target, const CSettingsData& settings,
                          InsertedObjectsMap& inserted)
{
    CBoundaryColors colors(settings, WorkingDatabase());
    for (const CMrvClosedLoop* area : areas) {
        // The colour is drawn once per area, so several outlines of one area share it, and an area
        // without outlines still uses one up.
        const AcCmColor color = colors.Next();
        ForEachAreaEntity<AcDbPolyline>(
            *area, OUTPUT_POLYLINES,
            [&](AcDbPolyline* outline, std::unique_ptr<AcDbEntity> entity) {
                outline->setNormal(AcGeVector3d::kZAxis);
                outline->setColor(color, true);
                outline->setConstantWidth(settings.m_PolylineWidth);
                outline->setVisibility(AcDb::kVisible, true);
                outline->setLayer(target.layerId, true, false);
                AlignEntityToPlane(outline, target.plane);
                // Ownership leaves with the entity, so all properties are set before this call and
                // the outline is not touched afterwards.
                const AcDbObjectId id = AppendEntityToBlock(target.blockId, std::move(entity));
                RegisterInsertedObject(inserted, area->GetId(), id, INSERTED_BOUNDARY);
            });
    }
}
