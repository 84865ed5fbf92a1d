// Program-wide objects that exist from the moment the module is loaded.
#pragma once

#include "geometry/gebasics.h"
#include "windows/wintypes.h"

#include <boost/any.hpp>

#include <map>
#include <string>

extern HINSTANCE g_ModuleInstance;

extern const std::wstring g_ProductName;  // "Planivo"
extern const std::wstring g_WebSiteHost;  // host of the product's web site
extern const std::wstring g_MakerDomain;  // the maker's domain, home of the product's forum board
extern const std::wstring g_KeywordSettings;   // "SEttings", global keyword of the settings sheet
extern const std::wstring g_KeywordAbout;      // "ABout", global keyword of the about box
extern const std::wstring g_HostName;          // "AutoCAD"
extern const std::wstring g_DefaultLayerName;  // "Planivo"

// Texts of the info window that follows the cursor.
extern std::wstring g_InfoAreaText;
extern std::wstring g_InfoPerimeterText;

// INSUNITS code to millimetres per unit, codes 0 to 24.
extern const std::map<int, double> g_UnitFactorTable;

// The working drawing's INSUNITS and its millimetres per unit; replaced by every application context.
extern int g_DrawingUnits;
extern double g_DrawingUnitsFactor;

// Equal-point and equal-vector tolerance 0.001 once an application context was built.
extern AcGeTol g_ProgramTolerance;

// Payload slots of the messages to the results dialog and the info window; the sender fills
// the slot just before posting. g_InfoValues holds a boost::tuple<double, double>.
extern boost::any g_ResultsMessageData;
extern boost::any g_InfoValues;
