// The base of everything the graphics system can draw. Database objects are drawables; the
// transient graphics of the editor (editor/transients.h) take drawables.
#pragma once

#include "runtime/rxobject.h"

class AcGiDrawable : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcGiDrawable);
    ~AcGiDrawable() override = default;
};
