// Everything of the drawing database in one include.
#pragma once

#include "database/dbcolor.h"
#include "database/dbdatabase.h"
#include "database/dbdict.h"
#include "database/dbentity.h"
#include "database/dbid.h"
#include "database/dbobject.h"
#include "database/dbsymtb.h"
#include "database/dbunknown.h"
