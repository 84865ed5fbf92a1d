// The found areas as planivo-areas prints them: one line an area, as text columns or as one
// JSON object, every number at full precision.
#pragma once

#include <string>

struct FoundAreaRow {
    int index = 0;           // from 1, in the order of the run's list of found areas
    double area = 0.0;       // net area: the outer area less the islands when they are holes
    double perimeter = 0.0;  // length of the outer outline
    double x = 0.0;          // a point strictly inside the net area, world coordinates
    double y = 0.0;
};

// The shortest text that reads back as the same double ("0.1", "100", "1.0000000000000002");
// JSON has no word for NaN and infinities, so they are null.
std::string FormatFullPrecision(double value);

// The header of the text form.
std::string AreaTextHeader();
// index, area, perimeter, x and y separated by tabs.
std::string FormatAreaText(const FoundAreaRow& row);
// {"index":1,"area":..,"perimeter":..,"x":..,"y":..}
std::string FormatAreaJson(const FoundAreaRow& row);
