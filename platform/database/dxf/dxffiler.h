// The two filers through which objects read their own fields from a drawing file and write
// them back: a cursor over the groups of one object, and a sink that collects groups.
#pragma once

#include "database/dbid.h"
#include "database/dxf/dxfgroup.h"

#include <string>

class DxfInFiler {
public:
    DxfInFiler(const DxfGroupList& groups, size_t begin, size_t end)
        : m_groups(groups), m_pos(begin), m_end(end)
    {}

    bool atEnd() const { return m_pos >= m_end; }
    const DxfGroup& peek() const { return m_groups[m_pos]; }
    const DxfGroup& next() { return m_groups[m_pos++]; }
    void skip() { ++m_pos; }
    size_t position() const { return m_pos; }

    // Values of the current group; the reader has checked every numeric group already, so
    // these only fall back to 0 on values that were never numbers.
    static double asDouble(const DxfGroup& g);
    static int asInt(const DxfGroup& g);
    static Adesk::UInt64 asHandle(const DxfGroup& g);
    static std::wstring asString(const DxfGroup& g) { return dxf::toWide(g.value); }
    // Reads a point whose x is the current group: its y and z follow with codes +10 and +20.
    AcGePoint3d readPoint(const DxfGroup& xGroup);

private:
    const DxfGroupList& m_groups;
    size_t m_pos;
    size_t m_end;
};

class DxfOutFiler {
public:
    void writeRaw(const DxfGroup& g) { m_groups.push_back(g); }
    void writeRaw(const DxfGroupList& groups)
    {
        m_groups.insert(m_groups.end(), groups.begin(), groups.end());
    }
    void writeRaw(const DxfGroupStore& groups) { groups.appendTo(m_groups); }
    void writeString(int code, const std::wstring& text)
    {
        m_groups.push_back({code, dxf::toUtf8(text)});
    }
    void writeUtf8(int code, const std::string& text) { m_groups.push_back({code, text}); }
    void writeDouble(int code, double v) { m_groups.push_back({code, dxf::formatDouble(v)}); }
    void writeInt(int code, long long v) { m_groups.push_back({code, dxf::formatInt(v)}); }
    void writeBool(int code, bool v) { writeInt(code, v ? 1 : 0); }
    void writeHandle(int code, const AcDbHandle& h)
    {
        m_groups.push_back({code, dxf::formatHandle(h.value())});
    }
    void writeObjectId(int code, const AcDbObjectId& id);
    void writeSubclass(const char* name) { m_groups.push_back({100, name}); }
    void writePoint3d(int code, const AcGePoint3d& p)
    {
        writeDouble(code, p.x);
        writeDouble(code + 10, p.y);
        writeDouble(code + 20, p.z);
    }
    void writePoint2d(int code, const AcGePoint2d& p)
    {
        writeDouble(code, p.x);
        writeDouble(code + 10, p.y);
    }
    void writeVector3d(int code, const AcGeVector3d& v)
    {
        writePoint3d(code, AcGePoint3d(v.x, v.y, v.z));
    }

    const DxfGroupList& groups() const { return m_groups; }
    DxfGroupList& groups() { return m_groups; }

private:
    DxfGroupList m_groups;
};

// Writes records that follow an entity, giving those without a handle a new one.
void dxfWriteSubRecords(DxfOutFiler& filer, AcDbDatabase* db, DxfSubRecordList& records,
                        const AcDbHandle& owner);
