// Element lists a cancelled run is done with go to the release thread instead of being freed
// where the cancel passes: the run answers first, the elements are freed behind it.
#pragma once

#include "engine/element.h"

// Hands the list's elements to the release thread, which deletes them; the list is left empty.
void ReleaseElementListInBackground(ElementList& list) noexcept;

// Deletes the list's elements and empties the list, as FreeElementList does; while the user's
// cancel unwinds the run, the release thread deletes them instead. For owners that free a
// list when their scope is left. 100.
int DiscardElementList(ElementList& list) noexcept;
