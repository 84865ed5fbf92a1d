/*
 * Defines the program-wide objects with the values they hold before the first run; an application
 * context later replaces the drawing units and the tolerance.
 */
#include "shell/globals.h"

#include <boost/tuple/tuple.hpp>

HINSTANCE g_ModuleInstance = nullptr;

const std::wstring g_ProductName = L"Planivo";
// A host of our own under the reserved example domain until the product has its public site.
const std::wstring g_MakerDomain = L"example.com";
// Must stay below g_MakerDomain: objects in one source file are initialised in order of
// definition.
const std::wstring g_WebSiteHost = L"planivo." + g_MakerDomain;
const std::wstring g_KeywordSettings = L"SEttings";
const std::wstring g_KeywordAbout = L"ABout";
const std::wstring g_HostName = L"AutoCAD";
const std::wstring g_DefaultLayerName = L"Planivo";

std::wstring g_InfoAreaText = L"0";
std::wstring g_InfoPerimeterText = L"0";

// Code 2 is feet, for example: 10 drawing units times 304.8 are 3048 mm.
const std::map<int, double> g_UnitFactorTable = {
    {0, 1.0},
    {1, 25.4},
    {2, 304.8},
    {3, 1609344.0},
    {4, 1.0},
    {5, 10.0},
    {6, 1000.0},
    {7, 1000000.0},
    {8, 2.54e-05},
    {9, 0.0254},
    {10, 914.4},
    {11, 1e-07},
    {12, 1e-06},
    {13, 0.001},
    {14, 100.0},
    {15, 10000.0},
    {16, 100000.0},
    {17, 1000000000000.0},
    {18, 149597870691000.0},
    {19, 9.460730472580043e+18},
    {20, 3.0856775812799586e+19},
    {21, 304.8006096},
    {22, 25.4000508},
    {23, 914.401828804},
    {24, 1609347.2187},
};

// Code 4 and factor 1.0 match the table; change them together.
int g_DrawingUnits = 4;
double g_DrawingUnitsFactor = 1.0;

AcGeTol g_ProgramTolerance;

// 0.0 stores a double; boost::any_cast matches the exact type, so an int 0 would not be read as
// one.
boost::any g_ResultsMessageData = 0.0;
boost::any g_InfoValues = boost::tuple<double, double>(0.0, 0.0);
