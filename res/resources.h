// The module's resource table, exported as PlvGetResources for the platform's resource
// functions (FindResourceW, LoadResource, ...). Each kind of resource lives in its own file,
// which appends its entries here through one function.
#pragma once

#include "windows/resource.h"

#include <vector>

extern "C" const PlvResourceTable* PlvGetResources();

void AddVersionResources(std::vector<PlvResource>& table);
void AddWindowResources(std::vector<PlvResource>& table);
void AddResultsResources(std::vector<PlvResource>& table);
