// The texts of listed areas as the user sees them in the lists (and, later, in the exports,
// the table and the labels): the index with the settings' prefix, and areas and lengths scaled
// from drawing units to the output units and formatted with the settings' decimals.
#pragma once

#include <string>

// The settings' index prefix followed by the number: "Area_7".
std::wstring FormatIndexText(int index);

// An area in square drawing units, in the output units.
std::wstring FormatScaledArea(double area);

// A length (a perimeter) in drawing units, in the output units.
std::wstring FormatScaledLength(double length);

// The title of a value column: the text of the id, with the unit name in parentheses after a
// blank when the name is not empty ("Area (m²)").
std::wstring ValueColumnTitle(int textId, const std::wstring& unitName);
