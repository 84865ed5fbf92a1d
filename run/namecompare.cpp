/*
 * Compares names with Boost's iequals under the current global C++ locale.
 */
#include "run/namecompare.h"

#include <boost/algorithm/string/predicate.hpp>

#include <locale>

bool IsSameNameNoCase(const std::wstring& left, const std::wstring& right)
{
    return boost::algorithm::iequals(left, right, std::locale());
}
