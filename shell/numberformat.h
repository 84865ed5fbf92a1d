// Formatting of the numbers the user sees and the unit factors behind the output units.
#pragma once

#include <string>

std::wstring FormatInteger(int value);

// Up to nine decimals, trailing zeros and point removed; for the settings pages' edit fields.
std::wstring FormatTrimmed(double value);

// With the settings' decimal places, trailing zeros removed when the settings ask for it.
std::wstring FormatByPrecision(double value);

// The same rules with the two settings given.
std::wstring FormatWithPrecision(double value, int decimalPlaces, bool suppressTrailingZeros);

// Millimetres per unit of an INSUNITS code; 1.0 for a code the table does not hold.
double GetUnitsFactor(int insunits);

// Factor from drawing units to output units, raised to `exponent` (2 for areas, 1 for lengths).
double GetUnitScale(double exponent);
