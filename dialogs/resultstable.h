// The table of results: a title row "TABLE" merged across the three columns over the rows of
// the listed areas and the total row, its columns as wide as their longest texts need, its
// text height and cell style as the settings' table height mode says. The table is made
// outside the drawing; the pick mode lets the user place it.
#pragma once

#include "dialogs/resultrows.h"

#include "database/dbid.h"

#include <memory>

class AcDbDatabase;
class AcDbTable;
class CSettingsData;

// How much wider and higher than its text a column and (with a height of its own) a row are.
const double kTableCellGrowth = 1.7;

// A laid-out table of the rows on the output layer at the origin, in the database's current
// table style; its texts are plain text, never formatting codes.
std::unique_ptr<AcDbTable> BuildResultsTable(const RowTable& rows, const CSettingsData& settings,
                                             AcDbDatabase* database, const AcDbObjectId& layerId);
