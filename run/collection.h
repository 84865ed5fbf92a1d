// The collection of the selected objects: the selection becomes the run's curves, entities
// outside any database paired with the id of the selected object they came from. The drawing
// is never changed: what is handed on is a clone or a piece of an explosion.
#pragma once

#include "run/divdata.h"

#include <list>

class AcDbEntity;

// What the collection makes of one entity.
const int ENTITY_IGNORE = 0;     // gives no curve
const int ENTITY_EXPLODE = 100;  // exploded, the pieces classified again
const int ENTITY_CURVE = 101;    // used as it is

// Fills curves from the selection set: plain objects first, block references after them.
// A cancel seen on the way deletes what was collected and leaves curves empty. Always 100.
int CollectCurves(CDivData* run, const ads_name selection, CollectedCurveMap& curves);

// Explodes the entity level by level and appends the taken pieces to the back of output, the
// entity itself first when it is taken whole. A database-resident entity is never changed or
// deleted; every other entity that is not taken is deleted; ownership of every taken piece that
// is not resident passes to the caller. Always 100.
int ExplodeToCurves(AcDbEntity* entity, std::list<AcDbEntity*>& output);

// ENTITY_IGNORE, ENTITY_EXPLODE or ENTITY_CURVE by the entity's exact class.
int ClassifyEntity(const AcDbEntity* entity);

// The length of a curve along its geometry; 0.0 for anything that is not a curve.
double GetCurveLength(const AcDbEntity* entity);

// Deletes every curve of the map and empties it.
void DeleteCollectedCurves(CollectedCurveMap& curves);
