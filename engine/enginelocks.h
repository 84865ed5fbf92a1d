// The program-wide lock of the engine: the evaluation of points on database curves (end points,
// split points), which the host's objects do not guard themselves.
#pragma once

#include <boost/thread/mutex.hpp>

extern boost::timed_mutex g_CurveEvalMutex;
