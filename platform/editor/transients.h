// Transient graphics: entities drawn over the drawing without being part of it (previews,
// fills, highlights, dragged objects). The manager keeps one record per drawable with what it
// drew: a copy of the entity as it was when added or last updated, the drawing mode and the
// viewports. Changing the entity afterwards changes nothing on screen until updateTransient,
// as on the platform; deleting an entity that is still shown is the caller's fault, but never
// touches the record, which owns its copy. The drawing's picture (editor/drawingpicture.h)
// paints the records over model space; tests read them with PlvTransientRecords.
#pragma once

#include "database/dbentity.h"
#include "runtime/acarray.h"

#include <memory>
#include <vector>

enum AcGiTransientDrawingMode {
    kAcGiMain = 0,
    kAcGiSprite,
    kAcGiDirectShortTerm,
    kAcGiHighlight,
    kAcGiDirectTopmost,
    kAcGiContrast,
    kAcGiDrawingModeCount
};

// An empty array of viewport numbers means every viewport.
class AcGiTransientManager {
public:
    virtual ~AcGiTransientManager() = default;
    // False for a null drawable or one that is shown already.
    virtual bool addTransient(AcGiDrawable* pDrawable, AcGiTransientDrawingMode mode,
                              int subDrawingMode, const AcArray<int>& viewportNumbers);
    // Stops drawing it in the viewports (in all with an empty array); false when it is not
    // shown there.
    virtual bool eraseTransient(AcGiDrawable* pDrawable, const AcArray<int>& viewportNumbers);
    // Every drawable of the mode and sub-mode; false when there was none.
    virtual bool eraseTransients(AcGiTransientDrawingMode mode, int subDrawingMode,
                                 const AcArray<int>& viewportNumbers);
    // Draws the drawable again as it is now.
    virtual void updateTransient(AcGiDrawable* pDrawable, const AcArray<int>& viewportNumbers);
};

AcGiTransientManager* acgiGetTransientManager();

// ---- for the stand-in's pictures and for tests

struct PlvTransientRecord {
    // The drawable as given; only an identity, never read after add or update.
    const AcGiDrawable* drawable = nullptr;
    // The entity as it was drawn; null for a drawable that is no entity.
    std::shared_ptr<const AcDbEntity> drawn;
    AcCmColor color;
    AcCmTransparency transparency;
    AcGiTransientDrawingMode mode = kAcGiMain;
    int subDrawingMode = 0;
    std::vector<int> viewports;  // empty: every viewport
    int updates = 0;             // updateTransient calls since it was added
};

// The shown transients in drawing order: by mode (main first, topmost last), sub-mode, then
// the order in which they were added.
std::vector<PlvTransientRecord> PlvTransientRecords();
size_t PlvTransientCount();
// Whether the drawable is shown (in any viewport).
bool PlvIsTransientShown(const AcGiDrawable* drawable);
// Forgets every record, as a new session starts without transients.
void PlvClearTransients();
