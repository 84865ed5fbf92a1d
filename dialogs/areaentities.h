// The output entities of an area object, one class at a time.
#pragma once

#include "engine/closedloop.h"

#include "database/dbentity.h"

#include <memory>

// Builds the area's entities of the output mode and hands each of the class, with its
// ownership, to `use(Entity*, std::unique_ptr<AcDbEntity>)`; entities of other classes are
// freed.
template <class Entity, class Use>
void ForEachAreaEntity(const CMrvClosedLoop& area, int mode, Use use)
{
    EntityList made;
    area.CreateEntities(mode, made);
    for (AcDbEntity* raw : made) {
        std::unique_ptr<AcDbEntity> entity(raw);
        if (Entity* typed = Entity::cast(entity.get()))
            use(typed, std::move(entity));
    }
}
