// Names of block table records, layers and entity classes are compared the way the drawing
// compares them: the same length, and every character equal after upper-casing.
#pragma once

#include <string>

// Upper-cases with the ctype facet of the default locale, as the host's name lookups do.
bool IsSameNameNoCase(const std::wstring& left, const std::wstring& right);
