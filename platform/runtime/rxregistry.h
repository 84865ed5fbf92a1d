// The system registry: a process-wide dictionary of the runtime's service objects, found by
// name. The dynamic linker and the command stack live here.
#pragma once

#include "runtime/rxobject.h"

#include <map>
#include <mutex>
#include <string>

#define ACRX_DYNAMIC_LINKER L"DynamicLinker"
#define ACRX_COMMAND_DOCK L"ACAD_REGISTERED_COMMANDS"

// A dictionary of named objects. Keys are compared exactly. The dictionary does not own what
// it holds: service objects live for the whole process.
class AcRxDictionary : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcRxDictionary);

    AcRxObject* at(const ACHAR* key) const;
    // Stores the object under the key and answers the object it replaced, if any.
    AcRxObject* atPut(const ACHAR* key, AcRxObject* pObject);
    AcRxObject* remove(const ACHAR* key);
    bool has(const ACHAR* key) const { return at(key) != nullptr; }
    Adesk::UInt32 numEntries() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::wstring, AcRxObject*> m_entries;
};

// The system registry, created on first use with the dynamic linker and the command stack in it.
AcRxDictionary* acrxSysRegistry();
