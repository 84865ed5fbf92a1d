/*
 * Hands each thread its own map of hulls, found by thread id in one shared table. The mutex covers
 * that table and the id counter, while a thread fills and erases in its own map unlocked.
 * DestroyHullRegistry takes every thread's map, so no thread may still be using its hulls then.
 */
#include "engine/hullregistry.h"

#include <map>
#include <memory>
#include <thread>

#include <boost/thread/mutex.hpp>

#include "shell/releasethread.h"

namespace {

typedef std::map<std::thread::id, std::unique_ptr<HullRegistryMap>> HullRegistry;

HullRegistry g_HullRegistry;
boost::mutex g_HullRegistryMutex;
int g_HullCounter = 0;

// The calling thread's map, or null; the outer map is only touched under the mutex.
HullRegistryMap* FindThreadMap()
{
    boost::mutex::scoped_lock lock(g_HullRegistryMutex);
    auto found = g_HullRegistry.find(std::this_thread::get_id());
    return found == g_HullRegistry.end() ? nullptr : found->second.get();
}

}  // namespace

HullRegistryPosition RegisterHull(CMrvConvexHull* hull)
{
    std::unique_ptr<CMrvConvexHull> owned(hull);
    HullRegistryMap* map = nullptr;
    {
        boost::mutex::scoped_lock lock(g_HullRegistryMutex);
        // Ids start at 1 and run across threads: if A, B and A register in turn, A's map holds 1
        // and 3.
        hull->m_HullId = ++g_HullCounter;
        std::unique_ptr<HullRegistryMap>& slot = g_HullRegistry[std::this_thread::get_id()];
        if (!slot)
            slot.reset(new HullRegistryMap);
        map = slot.get();
    }
    // ptr_map::insert takes its key by non-const reference, hence the local copy.
    int id = hull->m_HullId;
    auto inserted = map->insert(id, owned.release());
    // Stays valid until this hull is erased; other inserts and erases don't disturb it.
    hull->m_RegistryPosition = inserted.first;
    return inserted.first;
}

void UnregisterHull(CMrvConvexHull* hull)
{
    HullRegistryMap* map = FindThreadMap();
    if (!map || !hull)
        return;
    auto found = map->find(hull->m_HullId);
    if (found != map->end() && found->second == hull)
        map->erase(found);
}

void ClearThreadHulls()
{
    std::unique_ptr<HullRegistryMap> map;
    {
        boost::mutex::scoped_lock lock(g_HullRegistryMutex);
        auto found = g_HullRegistry.find(std::this_thread::get_id());
        if (found == g_HullRegistry.end())
            return;
        // Moved out so that the hulls are freed after the lock is released.
        map = std::move(found->second);
        g_HullRegistry.erase(found);
    }
    // A cancelled run's hulls are freed behind the answer to the cancel; a hull frees itself
    // without the registry, so the release thread may do it.
    if (map && IsCancelUnwinding())
        ReleaseContentsInBackground(*map);
}

std::size_t ThreadHullCount()
{
    HullRegistryMap* map = FindThreadMap();
    return map ? map->size() : 0;
}

void DestroyHullRegistry()
{
    // Declared outside the locked block, so the hulls die after unlocking.
    HullRegistry registry;
    {
        boost::mutex::scoped_lock lock(g_HullRegistryMutex);
        registry.swap(g_HullRegistry);
    }
}
