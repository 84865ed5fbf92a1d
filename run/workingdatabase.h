// The drawing a run works in: the host's working database.
#pragma once

#include "database/dbdatabase.h"

// Null only when the host has no drawing open.
inline AcDbDatabase* WorkingDatabase()
{
    AcDbHostApplicationServices* services = acdbHostApplicationServices();
    return services ? services->workingDatabase() : nullptr;
}
