#include "database/dbblockref.h"

#include "database/dbarc.h"
#include "database/dbdatabase.h"
#include "database/dbellipse.h"
#include "database/dbocs.h"
#include "database/dxf/dxffiler.h"

#include <algorithm>
#include <cmath>
#include <vector>

ACRX_DXF_DEFINE_MEMBERS(AcDbBlockReference, AcDbEntity, L"INSERT");
ACRX_DXF_DEFINE_MEMBERS(AcDbMInsertBlock, AcDbBlockReference, L"INSERT");

namespace {

AcDbObject* residentObject(const AcDbObjectId& id)
{
    return (id.stub() && id.stub()->object) ? id.stub()->object.get() : nullptr;
}

// A circle or arc under a transform that does not keep every circle: its image, still a circle
// or arc when the transform scales its own plane evenly (a block with equal x and y scales and
// another z scale keeps its plan circles round), an ellipse otherwise.
AcDbEntity* circularImage(const AcDbEntity* ent, const AcGeMatrix3d& xform)
{
    AcGePoint3d c;
    AcGeVector3d n;
    double r = 0.0, from = 0.0, to = dbmath::kTwoPi;
    bool full = true;
    if (auto* circle = AcDbCircle::cast(ent)) {
        c = circle->center();
        n = circle->normal();
        r = circle->radius();
    } else if (auto* arc = AcDbArc::cast(ent)) {
        c = arc->center();
        n = arc->normal();
        r = arc->radius();
        from = arc->startAngle();
        to = from + arc->totalAngle();
        full = false;
    } else {
        return nullptr;
    }
    AcGeVector3d ax, ay;
    dbocs::axes(n, ax, ay);
    AcGeVector3d u = ax * r, v = ay * r;
    u.transformBy(xform);
    v.transformBy(xform);
    c.transformBy(xform);
    const double ru = u.length(), rv = v.length();
    AcDbCurve* curve = nullptr;
    if (ru > 0.0 && std::fabs(ru - rv) <= 1e-12 * ru &&
        std::fabs(u.dotProduct(v)) <= 1e-12 * ru * rv) {
        const AcGeVector3d normal = u.crossProduct(v).normal();
        if (full) {
            curve = new AcDbCircle(c, normal, ru);
        } else {
            const double start = dbocs::angleInOcs(normal, u) + from;
            curve = new AcDbArc(c, normal, ru, start, start + (to - from));
        }
    } else {
        curve = AcDbEllipse::fromConjugateAxes(c, u, v, from, to, full);
    }
    if (curve)
        curve->setPropertiesFrom(ent);
    return curve;
}

}  // namespace

AcDbBlockReference::AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord)
    : m_position(position)
{
    m_block = blockTableRecord;
    if (auto* rec = AcDbBlockTableRecord::cast(residentObject(blockTableRecord)))
        m_blockName = rec->name();
}

AcDbBlockReference::AcDbBlockReference(const AcDbBlockReference& other)
    // A copy outside any database still knows its block, also when the original found it by name.
    : AcDbEntity(other), m_block(other.blockTableRecord()), m_blockName(other.m_blockName),
      m_position(other.m_position), m_scale(other.m_scale), m_rotation(other.m_rotation),
      m_normal(other.m_normal), m_hasAttributes(other.m_hasAttributes),
      m_attributes(other.m_attributes)
{
    for (DxfSubRecord& r : m_attributes)
        r.handle = 0;
}

AcDbObjectId AcDbBlockReference::blockTableRecord() const
{
    if (!m_block.isNull() && m_block.isValid())
        return m_block;
    AcDbDatabase* db = database();
    if (!db)
        db = acdbHostApplicationServices()->workingDatabase();
    if (!db || m_blockName.empty())
        return AcDbObjectId();
    auto* table = AcDbBlockTable::cast(residentObject(db->blockTableId()));
    AcDbObjectId id;
    if (table)
        table->getAt(m_blockName.c_str(), id);
    return id;
}

Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId id)
{
    auto* rec = AcDbBlockTableRecord::cast(residentObject(id));
    if (!rec)
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_block = id;
    m_blockName = rec->name();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::setPosition(const AcGePoint3d& p)
{
    assertWriteEnabled();
    m_position = p;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::setScaleFactors(const AcGeScale3d& scale)
{
    if (scale.sx == 0.0 || scale.sy == 0.0 || scale.sz == 0.0)
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_scale = scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::setRotation(double angle)
{
    if (!std::isfinite(angle))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_rotation = dbmath::normalizeAngle(angle);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::setNormal(const AcGeVector3d& n)
{
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_normal = dbocs::unitNormal(n);
    return Acad::eOk;
}

AcGeMatrix3d AcDbBlockReference::blockTransform() const
{
    AcGePoint3d origin;
    if (auto* rec = AcDbBlockTableRecord::cast(residentObject(blockTableRecord())))
        origin = rec->origin();
    AcGeVector3d ax, ay;
    dbocs::axes(m_normal, ax, ay);
    AcGeMatrix3d ocs;
    ocs.setCoordSystem(m_position, ax, ay, m_normal);
    const AcGeMatrix3d rot = AcGeMatrix3d::rotation(m_rotation, AcGeVector3d::kZAxis);
    const AcGeMatrix3d scale = AcGeMatrix3d::scaling(m_scale);
    const AcGeMatrix3d base = AcGeMatrix3d::translation(AcGePoint3d::kOrigin - origin);
    return ocs * rot * scale * base;
}

Acad::ErrorStatus AcDbBlockReference::setBlockTransform(const AcGeMatrix3d& xform)
{
    AcGePoint3d origin;
    if (auto* rec = AcDbBlockTableRecord::cast(residentObject(blockTableRecord())))
        origin = rec->origin();
    AcGePoint3d o;
    AcGeVector3d x, y, z;
    xform.getCoordSystem(o, x, y, z);
    const double sx = x.length(), sy = y.length(), sz = z.length();
    if (sx == 0.0 || sy == 0.0 || sz == 0.0)
        return Acad::eInvalidInput;
    AcGeVector3d n = x.crossProduct(y);
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    // Only scalings along the block's own axes can be kept; a shear cannot.
    const double skew = std::fabs(x.dotProduct(y)) / (sx * sy) +
                        std::fabs(x.dotProduct(z)) / (sx * sz) +
                        std::fabs(y.dotProduct(z)) / (sy * sz);
    if (skew > 1e-9)
        return Acad::eCannotScaleNonUniformly;
    n = n.normal();
    const double zSign = z.dotProduct(n) < 0.0 ? -1.0 : 1.0;
    assertWriteEnabled();
    m_normal = n;
    m_rotation = dbocs::angleInOcs(n, x);
    m_scale = AcGeScale3d(sx, sy, sz * zSign);
    AcGePoint3d p = origin;
    p.transformBy(xform);
    // The position is where the base point lands.
    m_position = p;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::transformBy(const AcGeMatrix3d& xform)
{
    return setBlockTransform(xform * blockTransform());
}

Acad::ErrorStatus AcDbBlockReference::explode(AcDbVoidPtrArray& entitySet) const
{
    auto* rec = AcDbBlockTableRecord::cast(residentObject(blockTableRecord()));
    if (!rec)
        return Acad::eInvalidInput;
    const AcGeMatrix3d xform = blockTransform();
    const bool keepsCircles = xform.isUniScaledOrtho();
    AcDbVoidPtrArray pieces;
    for (const AcDbObjectId& id : rec->entityIds()) {
        if (id.isErased())
            continue;
        auto* ent = AcDbEntity::cast(residentObject(id));
        if (!ent)
            continue;
        AcDbEntity* piece = nullptr;
        if (!keepsCircles && (AcDbCircle::cast(ent) || AcDbArc::cast(ent))) {
            piece = circularImage(ent, xform);
        } else {
            piece = static_cast<AcDbEntity*>(ent->clone());
            if (piece && piece->transformBy(xform) != Acad::eOk) {
                delete piece;
                piece = nullptr;
            }
        }
        if (piece)
            pieces.append(piece);
    }
    entitySet.append(pieces);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::explodeToOwnerSpace() const
{
    if (!database())
        return Acad::eNotInDatabase;
    AcDbVoidPtrArray pieces;
    Acad::ErrorStatus es = explode(pieces);
    if (es != Acad::eOk)
        return es;
    AcDbBlockTableRecord* owner = nullptr;
    es = acdbOpenObject(owner, ownerId(), AcDb::kForWrite);
    if (es != Acad::eOk) {
        for (void* p : pieces)
            delete static_cast<AcDbEntity*>(p);
        return es;
    }
    for (void* p : pieces) {
        auto* ent = static_cast<AcDbEntity*>(p);
        if (owner->appendAcDbEntity(ent) == Acad::eOk)
            ent->close();
        else
            delete ent;
    }
    owner->close();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    // A damaged drawing can hold a block that inserts itself, directly or through others: its
    // nested references are measured once each and the repeat gives no extents.
    static thread_local std::vector<AcDbObjectId> measuring;
    const AcDbObjectId block = blockTableRecord();
    if (std::find(measuring.begin(), measuring.end(), block) != measuring.end())
        return Acad::eInvalidExtents;
    measuring.push_back(block);
    struct Unmark {
        ~Unmark() { measuring.pop_back(); }
    } unmark;
    AcDbVoidPtrArray pieces;
    if (explode(pieces) != Acad::eOk)
        return Acad::eInvalidExtents;
    for (void* p : pieces) {
        auto* ent = static_cast<AcDbEntity*>(p);
        AcDbExtents e;
        if (ent->getGeomExtents(e) == Acad::eOk)
            extents.addExt(e);
        delete ent;
    }
    if (extents.isEmpty())
        extents.addPoint(m_position);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::dxfInClassFields(DxfInFiler& filer)
{
    AcGePoint3d ocsPosition;
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        switch (g.code) {
        case 100:
            break;
        case 66:
            m_hasAttributes = DxfInFiler::asInt(g) != 0;
            break;
        case 2:
            m_blockName = DxfInFiler::asString(g);
            break;
        case 10:
            ocsPosition = filer.readPoint(g);
            break;
        case 41:
            m_scale.sx = DxfInFiler::asDouble(g);
            break;
        case 42:
            m_scale.sy = DxfInFiler::asDouble(g);
            break;
        case 43:
            m_scale.sz = DxfInFiler::asDouble(g);
            break;
        case 50:
            m_rotation = dbmath::normalizeAngle(DxfInFiler::asDouble(g) * dbmath::kPi / 180.0);
            break;
        case 210: {
            AcGePoint3d p = filer.readPoint(g);
            m_normal = dbocs::unitNormal(AcGeVector3d(p.x, p.y, p.z));
            break;
        }
        default:
            dxfInArrayGroup(g);
            break;
        }
    }
    m_position = dbocs::toWorld(m_normal, ocsPosition);
    return Acad::eOk;
}

void AcDbBlockReference::dxfOutClassFields(DxfOutFiler& filer) const
{
    filer.writeSubclass(AcDbMInsertBlock::cast(this) ? "AcDbMInsertBlock" : "AcDbBlockReference");
    if (m_hasAttributes && !m_attributes.empty())
        filer.writeInt(66, 1);
    AcDbObjectId rec = blockTableRecord();
    std::wstring name = m_blockName;
    if (auto* r = AcDbBlockTableRecord::cast(residentObject(rec)))
        name = r->name();
    filer.writeString(2, name);
    filer.writePoint3d(10, dbocs::toOcs(m_normal, m_position));
    if (m_scale.sx != 1.0)
        filer.writeDouble(41, m_scale.sx);
    if (m_scale.sy != 1.0)
        filer.writeDouble(42, m_scale.sy);
    if (m_scale.sz != 1.0)
        filer.writeDouble(43, m_scale.sz);
    if (m_rotation != 0.0)
        filer.writeDouble(50, m_rotation * 180.0 / dbmath::kPi);
    dxfOutArrayFields(filer);
    if (m_normal != AcGeVector3d::kZAxis)
        filer.writeVector3d(210, m_normal);
}

bool AcDbBlockReference::dxfInSubRecord(const DxfSubRecord& record)
{
    m_attributes.push_back(record);
    return true;
}

void AcDbBlockReference::dxfOutSubRecords(DxfOutFiler& filer, AcDbDatabase* db) const
{
    if (m_hasAttributes && !m_attributes.empty())
        dxfWriteSubRecords(filer, db, m_attributes, handle());
}

Acad::ErrorStatus AcDbMInsertBlock::setColumns(Adesk::UInt16 n)
{
    if (n == 0)
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_columns = n;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMInsertBlock::setRows(Adesk::UInt16 n)
{
    if (n == 0)
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_rows = n;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMInsertBlock::setColumnSpacing(double d)
{
    assertWriteEnabled();
    m_columnSpacing = d;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMInsertBlock::setRowSpacing(double d)
{
    assertWriteEnabled();
    m_rowSpacing = d;
    return Acad::eOk;
}

void AcDbMInsertBlock::dxfOutArrayFields(DxfOutFiler& filer) const
{
    filer.writeInt(70, m_columns);
    filer.writeInt(71, m_rows);
    filer.writeDouble(44, m_columnSpacing);
    filer.writeDouble(45, m_rowSpacing);
}

bool AcDbMInsertBlock::dxfInArrayGroup(const DxfGroup& g)
{
    switch (g.code) {
    case 70:
        m_columns = static_cast<Adesk::UInt16>(DxfInFiler::asInt(g));
        return true;
    case 71:
        m_rows = static_cast<Adesk::UInt16>(DxfInFiler::asInt(g));
        return true;
    case 44:
        m_columnSpacing = DxfInFiler::asDouble(g);
        return true;
    case 45:
        m_rowSpacing = DxfInFiler::asDouble(g);
        return true;
    default:
        return false;
    }
}
