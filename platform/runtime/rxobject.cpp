#include "runtime/rxobject.h"

#include <map>
#include <mutex>

namespace {

struct ClassDictionary {
    std::mutex mutex;
    std::map<std::wstring, AcRxClass*> byName;
};

ClassDictionary& dictionary()
{
    static ClassDictionary* s_dict =
        new ClassDictionary;  // never destroyed: classes outlive statics
    return *s_dict;
}

}  // namespace

AcRxClass::AcRxClass(const ACHAR* name, AcRxClass* parent, Constructor ctor, const ACHAR* dxfName,
                     const ACHAR* appName)
    : m_name(name ? name : L""), m_dxfName(dxfName ? dxfName : L""),
      m_appName(appName ? appName : L""), m_parent(parent), m_ctor(ctor)
{
    ClassDictionary& dict = dictionary();
    std::lock_guard<std::mutex> lock(dict.mutex);
    dict.byName.emplace(m_name, this);
}

bool AcRxClass::isDerivedFrom(const AcRxClass* other) const
{
    for (const AcRxClass* c = this; c; c = c->m_parent)
        if (c == other)
            return true;
    return false;
}

AcRxClass* AcRxObject::desc()
{
    static AcRxClass* s_desc = new AcRxClass(L"AcRxObject", nullptr);
    return s_desc;
}

AcRxClass* AcRxObject::isA() const
{
    return AcRxObject::desc();
}

static const AcRxClass* const s_registerRoot = AcRxObject::desc();

AcRxClass* acrxFindClass(const ACHAR* name)
{
    if (!name)
        return nullptr;
    ClassDictionary& dict = dictionary();
    std::lock_guard<std::mutex> lock(dict.mutex);
    auto it = dict.byName.find(name);
    return it == dict.byName.end() ? nullptr : it->second;
}

AcRxClass* acrxRegisterClassByName(const ACHAR* name, const ACHAR* parentName,
                                   AcRxClass::Constructor ctor, const ACHAR* dxfName)
{
    if (!name || !*name)
        return nullptr;
    if (AcRxClass* existing = acrxFindClass(name))
        return existing;
    AcRxClass* parent = acrxFindClass(parentName);
    if (!parent)
        parent = AcRxObject::desc();
    return new AcRxClass(name, parent, ctor, dxfName);
}
