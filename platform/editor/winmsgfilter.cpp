/*
 * Keeps an ordered list of message filter functions under a mutex and offers each message to them
 * until one consumes it.
 */
#include "editor/winmsgfilter.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct Filters {
    std::mutex mutex;
    // Registration order is calling order, and a function appears at most once.
    std::vector<AcedFilterWinMsgFn> list;
};

Filters& filters()
{
    // Not deleted, so it outlives static destructors.
    static Filters* s_filters = new Filters;
    return *s_filters;
}

}  // namespace

bool acedRegisterFilterWinMsg(const AcedFilterWinMsgFn pfn)
{
    Filters& f = filters();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (!pfn || std::find(f.list.begin(), f.list.end(), pfn) != f.list.end())
        return false;
    f.list.push_back(pfn);
    return true;
}

bool acedRemoveFilterWinMsg(const AcedFilterWinMsgFn pfn)
{
    Filters& f = filters();
    std::lock_guard<std::mutex> lock(f.mutex);
    auto it = std::find(f.list.begin(), f.list.end(), pfn);
    if (!pfn || it == f.list.end())
        return false;
    f.list.erase(it);
    return true;
}

bool PlvFilterWinMsg(MSG* pMsg)
{
    // Filters run on a copy with the mutex free, so one may register or remove filters; such
    // changes count from the next message.
    std::vector<AcedFilterWinMsgFn> list;
    {
        Filters& f = filters();
        std::lock_guard<std::mutex> lock(f.mutex);
        list = f.list;
    }
    for (AcedFilterWinMsgFn fn : list)
        if (fn(pMsg))
            return true;
    return false;
}
