// The two program-wide locks of the engine: the element id counter, and the evaluation of
// points on database curves (end points, split points), which the host's objects do not
// guard themselves.
#pragma once

#include <boost/thread/mutex.hpp>

extern boost::timed_mutex g_EngineMutex;
extern boost::timed_mutex g_CurveEvalMutex;
