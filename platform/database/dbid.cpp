/*
 * Converts handles to and from hexadecimal text, and answers queries on an id by reading the stub
 * it points to. Copies of an id share that stub, so they see the same erased flag, object and
 * handle. A null id gets a neutral answer: false, nullptr, the null handle or serial 0.
 */
#include "database/dbid.h"

#include "database/dbdatabase.h"

#include <cwchar>

const AcDbObjectId AcDbObjectId::kNull;

AcDbHandle::AcDbHandle(const ACHAR* hex)
{
    Adesk::UInt64 v = 0;
    if (!hex || !*hex)
        return;
    for (const ACHAR* p = hex; *p; ++p) {
        int d;
        if (*p >= L'0' && *p <= L'9')
            d = *p - L'0';
        else if (*p >= L'a' && *p <= L'f')
            d = *p - L'a' + 10;
        else if (*p >= L'A' && *p <= L'F')
            d = *p - L'A' + 10;
        else
            return;
        // Digits gather in a local, so a bad one discards them all: "1F" gives 1 * 16 + 15 = 31,
        // but "1G" gives 0.
        v = (v << 4) | static_cast<Adesk::UInt64>(d);
    }
    m_value = v;
}

std::wstring AcDbHandle::asString() const
{
    static const wchar_t* digits = L"0123456789ABCDEF";
    if (m_value == 0)
        return L"0";
    std::wstring out;
    for (Adesk::UInt64 v = m_value; v; v >>= 4)
        out.insert(out.begin(), digits[v & 0xF]);
    return out;
}

void AcDbHandle::getIntoAsciiBuffer(ACHAR* buf, size_t bufLen) const
{
    if (!buf || bufLen == 0)
        return;
    std::wstring s = asString();
    std::wcsncpy(buf, s.c_str(), bufLen - 1);
    // wcsncpy writes no terminator when the text fills the space it is given.
    buf[bufLen - 1] = 0;
}

bool AcDbObjectId::isValid() const
{
    return m_stub && m_stub->database && (m_stub->object || m_stub->erased);
}

bool AcDbObjectId::isErased() const
{
    return m_stub && m_stub->erased;
}

AcDbDatabase* AcDbObjectId::database() const
{
    return m_stub ? m_stub->database : nullptr;
}

AcDbHandle AcDbObjectId::handle() const
{
    return m_stub ? m_stub->handle : AcDbHandle();
}

AcDbObjectId& AcDbObjectId::setFromOldId(Adesk::IntPtr oldId)
{
    m_stub = reinterpret_cast<AcDbStub*>(oldId);
    return *this;
}

AcRxClass* AcDbObjectId::objectClass() const
{
    return (m_stub && m_stub->object) ? m_stub->object->isA() : nullptr;
}

Adesk::UInt64 AcDbObjectId::serial() const
{
    return m_stub ? m_stub->serial : 0;
}
