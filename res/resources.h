// The module's resource table, exported as PlvGetResources for the platform's resource
// functions (FindResourceW, LoadResource, ...). Each kind of resource lives in its own file,
// which appends its entries here through one function.
#pragma once

#include "windows/resource.h"

#include <cstring>
#include <vector>

extern "C" const PlvResourceTable* PlvGetResources();

void AddVersionResources(std::vector<PlvResource>& table);
void AddWindowResources(std::vector<PlvResource>& table);
void AddResultsResources(std::vector<PlvResource>& table);
void AddSettingsResources(std::vector<PlvResource>& table);

// A dialog template, menu or accelerator table held as resource-script text.
inline PlvResource TextResource(LPCWSTR type, WORD id, const char* text)
{
    return PlvResource{type, MAKEINTRESOURCEW(id), 0, text, static_cast<DWORD>(std::strlen(text))};
}
