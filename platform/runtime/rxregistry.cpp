/*
 * Keeps named service objects behind one lock and builds the single dictionary that holds the
 * dynamic linker and the command stack. The first call of acrxSysRegistry() fills it; the two
 * typed accessors at the end fetch by key and cast, so replacing or removing an entry changes what
 * they answer. The lock covers the map only, not the objects a lookup hands out.
 */
#include "runtime/rxregistry.h"

#include "runtime/rxcommands.h"
#include "runtime/rxdynlinker.h"

ACRX_NO_CONS_DEFINE_MEMBERS(AcRxDictionary, AcRxObject);

AcRxObject* AcRxDictionary::at(const ACHAR* key) const
{
    if (!key)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : it->second;
}

AcRxObject* AcRxDictionary::atPut(const ACHAR* key, AcRxObject* pObject)
{
    if (!key)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Indexing inserts a null slot for a new key, so a first store answers null.
    AcRxObject*& slot = m_entries[key];
    AcRxObject* previous = slot;
    slot = pObject;
    return previous;
}

AcRxObject* AcRxDictionary::remove(const ACHAR* key)
{
    if (!key)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return nullptr;
    AcRxObject* previous = it->second;
    m_entries.erase(it);
    return previous;
}

Adesk::UInt32 AcRxDictionary::numEntries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<Adesk::UInt32>(m_entries.size());
}

AcRxDictionary* acrxSysRegistry()
{
    // Never destroyed: modules may still reach the services while statics are torn down.
    static AcRxDictionary* s_registry = [] {
        // Neither constructor may call acrxSysRegistry(), because re-entering a local static's
        // initialisation is undefined.
        auto* registry = new AcRxDictionary;
        registry->atPut(ACRX_DYNAMIC_LINKER, new AcRxDynamicLinker);
        registry->atPut(ACRX_COMMAND_DOCK, new AcEdCommandStack);
        return registry;
    }();
    return s_registry;
}

AcRxDynamicLinker* acrxDynamicLinkerPtr()
{
    return AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER));
}

AcEdCommandStack* acedRegCmdsPtr()
{
    return AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
}
