// The program's status codes and its one exception, which in practice carries the user's cancel.
#pragma once

#include <boost/exception/exception.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/exception/info.hpp>

#include <exception>

// Status codes returned by the program's own operations.
const int RESULT_DONE = 100;
const int RESULT_EMPTY = 700;        // nothing selected, empty input or not enough data
const int PROGRESS_CANCELLED = 333;  // end code of a progress dialog the user cancelled

// Kept as an enumeration because older loops threw its value bare; the program now throws only
// mrv_exception, so that one handler catches every cancel. The enumerator also serves as the
// cancel code carried by mrv_exception.
enum MrvExceptions { ERROR_CANCELLED_BY_USER = 755 };

struct tag_mrv_info {};
typedef boost::error_info<tag_mrv_info, int> mrv_error_code;

struct mrv_exception : virtual boost::exception, virtual std::exception {};

// The code attached to the exception, or 0 when none is attached.
inline int GetMrvCode(const mrv_exception& e)
{
    const int* code = boost::get_error_info<mrv_error_code>(e);
    return code ? *code : 0;
}

inline bool IsCancel(const mrv_exception& e)
{
    return GetMrvCode(e) == ERROR_CANCELLED_BY_USER;
}

inline mrv_exception MakeMrvException(int code)
{
    mrv_exception e;
    e << mrv_error_code(code);
    return e;
}

// The one form in which a cancel is raised.
[[noreturn]] inline void ThrowCancel()
{
    throw MakeMrvException(ERROR_CANCELLED_BY_USER);
}

// Long loops call this once per pass.
void ThrowIfCancelled();
