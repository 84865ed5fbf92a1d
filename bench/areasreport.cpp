/*
 * Turns one found area into a line of tabbed text or JSON without a line break, passing every
 * double through FormatFullPrecision so both forms show the same digits.
 */
#include "bench/areasreport.h"

#include <charconv>
#include <cmath>

std::string FormatFullPrecision(double value)
{
    if (!std::isfinite(value))
        return "null";
    // The shortest form of a double needs at most 24 characters, so 64 cannot run out. to_chars
    // writes no terminating zero, hence the end pointer below.
    char text[64];
    const std::to_chars_result result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

std::string AreaTextHeader()
{
    return "index\tarea\tperimeter\tx\ty";
}

std::string FormatAreaText(const FoundAreaRow& row)
{
    return std::to_string(row.index) + "\t" + FormatFullPrecision(row.area) + "\t" +
           FormatFullPrecision(row.perimeter) + "\t" + FormatFullPrecision(row.x) + "\t" +
           FormatFullPrecision(row.y);
}

std::string FormatAreaJson(const FoundAreaRow& row)
{
    return "{\"index\":" + std::to_string(row.index) +
           ",\"area\":" + FormatFullPrecision(row.area) +
           ",\"perimeter\":" + FormatFullPrecision(row.perimeter) +
           ",\"x\":" + FormatFullPrecision(row.x) + ",\"y\":" + FormatFullPrecision(row.y) + "}";
}
