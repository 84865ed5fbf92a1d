// Selection sets and entity names.
//
// acedSSGet modes: "_I" the pickfirst set; "_X" every entity of the drawing; "_P" the previous
// set; "_L" the last entity; "_W"/"_C" with two points a window or crossing box; otherwise
// (no mode, or ":" options such as "_:$:K", ":S") the selection prompt. With ":$", pt1 points
// to two prompts (selecting, removing); with ":K", pt2 is the keyword list. Filters are not
// applied.
//
// At the prompt a line may be: ALL; W x1,y1 x2,y2 (objects wholly inside); C x1,y1 x2,y2
// (objects that reach into the box); a point x,y (the object nearest to it within the pick
// box); L; P; R and A (remove and add modes); a keyword; an empty line (Enter) to end; ESC to
// cancel. Objects are those of model space that are not erased and not on frozen layers;
// curves are measured along their geometry, other objects by their extents.
#pragma once

#include "editor/adsdefs.h"

#include <string>
#include <vector>

class AcDbObjectId;

int acedSSGet(const ACHAR* str, const void* pt1, const void* pt2, const struct resbuf* filter,
              ads_name ss);
int acedSSFree(const ads_name sname);
int acedSSLength(const ads_name sname, Adesk::Int32* len);
int acedSSName(const ads_name ss, Adesk::Int32 i, ads_name entres);
int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result);
int acedSSDel(const ads_name ename, const ads_name ss);
int acedSSMemb(const ads_name ename, const ads_name ss);
// Makes the set the pickfirst selection (a copy of it); two null names clear it.
int acedSSSetFirst(const ads_name pset, const ads_name unused);
int acedSSGetFirst(struct resbuf** gset, struct resbuf** pset);

typedef struct resbuf* (*PlvKwordCallback)(const ACHAR*);
// The callback hears the global keyword the user chose; a null answer lets the prompt go on,
// any other ends it with RTKWORD (the list is freed).
int acedSSSetKwordCallbackPtr(struct resbuf* (*pFunc)(const ACHAR*));
int acedSSGetKwordCallbackPtr(struct resbuf* (**pFunc)(const ACHAR*));

// Entity names carry the object id.
Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& objId, const ads_name objName);
Acad::ErrorStatus acdbGetAdsName(ads_name& objName, AcDbObjectId objId);
int acdbEntLast(ads_name result);
int acdbEntNext(const ads_name ent, ads_name result);

// For the host: sets the pickfirst selection from a selection answer ("ALL", "W 0,0 10,10"...).
// Answers the number of objects, or -1 when the text is not a selection.
int PlvSetPickfirstFromText(const std::wstring& text);
std::vector<AcDbObjectId> PlvPickfirstIds();
// The number of selection sets not yet freed.
size_t PlvLiveSelectionSets();
