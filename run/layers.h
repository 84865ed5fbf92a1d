// The layers of a run: the layers locked when the run starts are unlocked for the run and
// locked again when it ends; everything the program puts into the drawing goes onto one
// output layer, which is made usable (on, thawed, unlocked, shown) when it is chosen.
#pragma once

#include "database/dbid.h"

#include <deque>
#include <string>

// One layer of a listing, in layer-table order.
struct LayerEntry {
    AcDbObjectId m_Id;
    std::wstring m_Name;
};
typedef std::deque<LayerEntry> LayerListing;

// Empties lockedLayers and appends every layer of the working database that is locked now.
void RememberLockedLayers(std::deque<AcDbObjectId>& lockedLayers);

// Locks or unlocks each layer of the list.
void SetLayersLocked(const std::deque<AcDbObjectId>& layers, bool locked);

// Replaces the listing by the layers of the working database; left unchanged when the layer
// table cannot be read.
void ListLayers(LayerListing& listing);

// Adds a layer of the name with default properties; layerId receives its id and stays as it
// was when the drawing refuses the layer. 0, or the status of the failed layer-table open.
int CreateLayer(const std::wstring& name, AcDbObjectId& layerId);

// The layer of that name (compared without regard to case), made usable; created when the
// drawing has none. layerId stays as it was when neither works. 100.
int GetOrCreateLayer(const std::wstring& name, AcDbObjectId& layerId);

// Switches the layer on, thaws, unlocks and unhides it, each only when needed; 100.
int MakeLayerUsable(AcDbObjectId layerId);

// Chooses the output layer by the settings: the current layer, or the layer the settings name;
// the layer named after the product when that gives none.
void ResolveOutputLayer(AcDbObjectId& outputLayerId);
