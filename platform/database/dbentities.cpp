#include "database/dxf/dxffactory.h"

AcDbEntity* dxfCreateModelledEntity(const std::string&, const DxfGroupList&, size_t, size_t) { return nullptr; }
