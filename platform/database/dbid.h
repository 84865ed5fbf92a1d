// Object ids and handles. An id names one object of one open database for as long as that
// database lives; a handle names it in the drawing file and survives saving and reading.
#pragma once

#include "runtime/acarray.h"
#include "runtime/rxobject.h"
#include "geometry/gearrays.h"

#include <cstdint>
#include <string>

class AcDbDatabase;
class AcDbObject;
struct AcDbStub;

namespace AcDb {
enum OpenMode { kNotOpen = -1, kForRead = 0, kForWrite = 1, kForNotify = 2 };
enum Visibility { kVisible = 0, kInvisible = 1 };
enum Planarity { kNonPlanar = 0, kPlanar = 1, kLinear = 2 };
enum DuplicateRecordCloning {
    kDrcNotApplicable = 0,
    kDrcIgnore,
    kDrcReplace,
    kDrcXrefMangleName,
    kDrcMangleName,
    kDrcUnmangleName
};
enum LineWeight {
    kLnWt000 = 0,
    kLnWt005 = 5,
    kLnWt009 = 9,
    kLnWt013 = 13,
    kLnWt015 = 15,
    kLnWt018 = 18,
    kLnWt020 = 20,
    kLnWt025 = 25,
    kLnWt030 = 30,
    kLnWt035 = 35,
    kLnWt040 = 40,
    kLnWt050 = 50,
    kLnWt053 = 53,
    kLnWt060 = 60,
    kLnWt070 = 70,
    kLnWt080 = 80,
    kLnWt090 = 90,
    kLnWt100 = 100,
    kLnWt106 = 106,
    kLnWt120 = 120,
    kLnWt140 = 140,
    kLnWt158 = 158,
    kLnWt200 = 200,
    kLnWt211 = 211,
    kLnWtByLayer = -1,
    kLnWtByBlock = -2,
    kLnWtByLwDefault = -3
};
// Drawing units, the values of INSUNITS.
enum UnitsValue {
    kUnitsUndefined = 0,
    kUnitsInches,
    kUnitsFeet,
    kUnitsMiles,
    kUnitsMillimeters,
    kUnitsCentimeters,
    kUnitsMeters,
    kUnitsKilometers,
    kUnitsMicroinches,
    kUnitsMils,
    kUnitsYards,
    kUnitsAngstroms,
    kUnitsNanometers,
    kUnitsMicrons,
    kUnitsDecimeters,
    kUnitsDekameters,
    kUnitsHectometers,
    kUnitsGigameters,
    kUnitsAstronomical,
    kUnitsLightYears,
    kUnitsParsecs,
    kUnitsUSSurveyFeet,
    kUnitsUSSurveyInch,
    kUnitsUSSurveyYard,
    kUnitsUSSurveyMile,
    kUnitsMax = kUnitsUSSurveyMile
};
enum Poly2dType { k2dSimplePoly = 0, k2dFitCurvePoly, k2dQuadSplinePoly, k2dCubicSplinePoly };
enum Poly3dType { k3dSimplePoly = 0, k3dQuadSplinePoly, k3dCubicSplinePoly };
enum Vertex2dType { k2dVertex = 0, k2dSplineCtlVertex, k2dSplineFitVertex, k2dCurveFitVertex };
enum Vertex3dType { k3dSimpleVertex = 0, k3dControlVertex, k3dFitVertex };
enum TextHorzMode {
    kTextLeft = 0,
    kTextCenter = 1,
    kTextRight = 2,
    kTextAlign = 3,
    kTextMid = 4,
    kTextFit = 5
};
enum TextVertMode { kTextBase = 0, kTextBottom = 1, kTextVertMid = 2, kTextTop = 3 };
}  // namespace AcDb

// The number of an object in its drawing file: 64 bits, written in hexadecimal.
class AcDbHandle {
public:
    AcDbHandle() = default;
    AcDbHandle(Adesk::UInt64 value) : m_value(value) {}
    // Reads hexadecimal digits; anything else gives the null handle.
    explicit AcDbHandle(const ACHAR* hex);

    bool isNull() const { return m_value == 0; }
    void setNull() { m_value = 0; }
    Adesk::UInt64 value() const { return m_value; }
    Adesk::UInt32 low() const { return static_cast<Adesk::UInt32>(m_value); }
    Adesk::UInt32 high() const { return static_cast<Adesk::UInt32>(m_value >> 32); }
    // Upper-case hexadecimal without leading zeros, as drawing files carry it; buf needs 17 chars.
    void getIntoAsciiBuffer(ACHAR* buf, size_t bufLen = 17) const;
    std::wstring asString() const;
    AcDbHandle& operator++()
    {
        ++m_value;
        return *this;
    }
    AcDbHandle operator+(Adesk::UInt64 n) const { return AcDbHandle(m_value + n); }

    bool operator==(const AcDbHandle& o) const { return m_value == o.m_value; }
    bool operator!=(const AcDbHandle& o) const { return m_value != o.m_value; }
    bool operator<(const AcDbHandle& o) const { return m_value < o.m_value; }
    bool operator>(const AcDbHandle& o) const { return m_value > o.m_value; }

private:
    Adesk::UInt64 m_value = 0;
};

// Names one object of an open database. Ids are ordered by the order in which their database
// made them, so containers keyed by id iterate the same way on every run.
class AcDbObjectId {
public:
    AcDbObjectId() = default;
    explicit AcDbObjectId(AcDbStub* stub) : m_stub(stub) {}

    static const AcDbObjectId kNull;

    bool isNull() const { return m_stub == nullptr; }
    void setNull() { m_stub = nullptr; }
    // Not null and its database still knows it (erased objects stay valid until the database goes).
    bool isValid() const;
    bool isErased() const;
    bool isEffectivelyErased() const { return isErased(); }
    AcDbDatabase* database() const;
    AcDbDatabase* originalDatabase() const { return database(); }
    AcDbHandle handle() const;
    // The id as one integer, the form the editor's entity names carry.
    Adesk::IntPtr asOldId() const { return reinterpret_cast<Adesk::IntPtr>(m_stub); }
    AcDbObjectId& setFromOldId(Adesk::IntPtr oldId);
    AcRxClass* objectClass() const;
    // The creation serial that orders ids; 0 for the null id.
    Adesk::UInt64 serial() const;

    bool operator==(const AcDbObjectId& o) const { return m_stub == o.m_stub; }
    bool operator!=(const AcDbObjectId& o) const { return m_stub != o.m_stub; }
    bool operator<(const AcDbObjectId& o) const { return serial() < o.serial(); }
    bool operator>(const AcDbObjectId& o) const { return serial() > o.serial(); }
    bool operator<=(const AcDbObjectId& o) const { return serial() <= o.serial(); }
    bool operator>=(const AcDbObjectId& o) const { return serial() >= o.serial(); }
    bool operator!() const { return isNull(); }
    AcDbStub* stub() const { return m_stub; }

private:
    AcDbStub* m_stub = nullptr;
};

typedef AcArray<AcDbObjectId> AcDbObjectIdArray;
typedef AcArray<void*> AcDbVoidPtrArray;
typedef AcArray<AcDbHandle> AcDbHandleArray;
typedef AcArray<void*> AcGeVoidPointerArray;
