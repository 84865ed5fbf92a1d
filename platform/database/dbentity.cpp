/*
 * Implements the box arithmetic of AcDbExtents and the properties that drawing entities have in
 * common, together with their DXF reading and writing. An entity holds its layer both as an id and
 * as a name: the id leads while its record is loaded, and the name serves otherwise and is what
 * bindLayer resolves. Setters that can refuse a value check it before assertWriteEnabled, so a
 * refused call changes nothing. In DXF the common groups are handled first, unmodelled ones are
 * kept for writing back, and control then passes to the virtual class-field methods. The geometric
 * methods here are refusing defaults for subclasses to override.
 */
#include "database/dbentity.h"

#include "database/dbdatabase.h"
#include "database/dxf/dxffiler.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbEntity, AcDbObject);

// The bounds start reversed, with minimum above maximum, which is what isEmpty() detects and what
// lets the first added point set both corners.
AcDbExtents::AcDbExtents() : m_min(1e300, 1e300, 1e300), m_max(-1e300, -1e300, -1e300) {}

// Refuses reversed corners and leaves the box as it was. Equal corners are accepted, so a single
// point or a flat box is valid.
Acad::ErrorStatus AcDbExtents::set(const AcGePoint3d& minPt, const AcGePoint3d& maxPt)
{
    if (minPt.x > maxPt.x || minPt.y > maxPt.y || minPt.z > maxPt.z)
        return Acad::eInvalidExtents;
    m_min = minPt;
    m_max = maxPt;
    return Acad::eOk;
}

void AcDbExtents::addPoint(const AcGePoint3d& p)
{
    // The two tests are independent, not else-if: on an empty box x = 5 is both below 1e300 and
    // above -1e300 and must become minimum and maximum at once.
    for (unsigned i = 0; i < 3; ++i) {
        if (p[i] < m_min[i])
            m_min[i] = p[i];
        if (p[i] > m_max[i])
            m_max[i] = p[i];
    }
}

void AcDbExtents::addExt(const AcDbExtents& ext)
{
    // Without this return the reversed corners of an empty box would be added as points and
    // stretch this box from -1e300 to 1e300 on each axis.
    if (ext.isEmpty())
        return;
    addPoint(ext.m_min);
    addPoint(ext.m_max);
}

void AcDbExtents::expandBy(const AcGeVector3d& v)
{
    addPoint(m_min + v);
    addPoint(m_max + v);
}

void AcDbExtents::transformBy(const AcGeMatrix3d& mat)
{
    if (isEmpty())
        return;
    AcDbExtents out;
    // The bits of i choose minimum or maximum per axis, so the eight values visit each corner: i =
    // 5 (binary 101) takes maximum x, minimum y and maximum z. All corners are needed because a
    // rotation can make any of them extreme. The result bounds the turned box and can be larger
    // than the extents of the turned geometry.
    for (int i = 0; i < 8; ++i) {
        AcGePoint3d p((i & 1) ? m_max.x : m_min.x, (i & 2) ? m_max.y : m_min.y,
                      (i & 4) ? m_max.z : m_min.z);
        p.transformBy(mat);
        out.addPoint(p);
    }
    *this = out;
}

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& ent, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased)
{
    return acdbOpenObject(ent, id, mode, openErased);
}

namespace {

const wchar_t* const kByLayer = L"ByLayer";

// Tries the entity's own database, then that of its layer, and only then the working database, so
// an entity outside any database still resolves names where its layer lives.
AcDbDatabase* databaseFor(const AcDbEntity* ent)
{
    if (AcDbDatabase* db = ent->database())
        return db;
    if (AcDbDatabase* db = ent->layerId().database())
        return db;
    return acdbHostApplicationServices()->workingDatabase();
}

// Linear search over the layer table that skips erased and unloaded records. No database, no
// loaded table and no match all give the null id, so callers have one failure to test.
AcDbObjectId findLayer(AcDbDatabase* db, const std::wstring& name)
{
    if (!db)
        return AcDbObjectId();
    AcDbObjectId tableId = db->layerTableId();
    if (tableId.isNull() || !tableId.stub()->object)
        return AcDbObjectId();
    auto* table = static_cast<AcDbSymbolTable*>(tableId.stub()->object.get());
    for (const AcDbObjectId& id : table->recordIds()) {
        if (id.isErased() || !id.stub()->object)
            continue;
        auto* rec = static_cast<AcDbSymbolTableRecord*>(id.stub()->object.get());
        if (acdbNamesEqual(rec->name(), name))
            return id;
    }
    return AcDbObjectId();
}

}  // namespace

// The loaded record is asked first, so a renamed layer shows its current name. The stored name
// answers when the id is null or its record is not loaded.
std::wstring AcDbEntity::layerName() const
{
    if (!m_layerId.isNull() && m_layerId.stub()->object) {
        if (auto* rec = AcDbSymbolTableRecord::cast(m_layerId.stub()->object.get()))
            return rec->name();
    }
    return m_layerName;
}

ACHAR* AcDbEntity::layer() const
{
    std::wstring name = layerName();
    // Allocated with malloc because the caller releases it with free(). The extra element holds
    // the terminator, and a failed allocation returns null.
    auto* out = static_cast<ACHAR*>(std::malloc((name.size() + 1) * sizeof(ACHAR)));
    if (out)
        std::wmemcpy(out, name.c_str(), name.size() + 1);
    return out;
}

// Only turns the name into an id. The hidden-layer and database checks are left to the overload
// below, which both routes go through.
Acad::ErrorStatus AcDbEntity::setLayer(const ACHAR* newVal, bool, bool allowHiddenLayer)
{
    if (!newVal || !*newVal)
        return Acad::eInvalidInput;
    AcDbObjectId id = findLayer(databaseFor(this), newVal);
    if (id.isNull())
        return Acad::eKeyNotFound;
    return setLayer(id, true, allowHiddenLayer);
}

Acad::ErrorStatus AcDbEntity::setLayer(AcDbObjectId newVal, bool, bool allowHiddenLayer)
{
    if (newVal.isNull() || !newVal.stub()->object)
        return Acad::eNullObjectId;
    auto* rec = AcDbLayerTableRecord::cast(newVal.stub()->object.get());
    if (!rec)
        return Acad::eNotThatKindOfClass;
    if (rec->isHidden() && !allowHiddenLayer)
        return Acad::eInvalidInput;
    // An entity outside any database skips this test and may take a layer of any database. A
    // resident one must stay within its own.
    if (database() && newVal.database() != database())
        return Acad::eWrongDatabase;
    assertWriteEnabled();
    m_layerId = newVal;
    m_layerName = rec->name();
    return Acad::eOk;
}

// A layer already in db is kept. Otherwise the stored name is looked up, and a miss leaves a null
// id but keeps the name, so layerName() still answers it.
void AcDbEntity::bindLayer(AcDbDatabase* db)
{
    if (!m_layerId.isNull() && m_layerId.database() == db)
        return;
    AcDbObjectId id = findLayer(db, m_layerName);
    m_layerId = id;
}

Acad::ErrorStatus AcDbEntity::setColor(const AcCmColor& color, bool)
{
    assertWriteEnabled();
    m_color = color;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setColorIndex(Adesk::UInt16 color, bool)
{
    // The index is tried on a fresh colour, so a refused one leaves m_color alone and an accepted
    // one replaces the whole colour, including an earlier RGB value or names.
    AcCmColor c;
    Acad::ErrorStatus es = c.setColorIndex(color);
    if (es != Acad::eOk)
        return es;
    assertWriteEnabled();
    m_color = c;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setTransparency(const AcCmTransparency& trans, bool)
{
    if (trans.isInvalid())
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_transparency = trans;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setVisibility(AcDb::Visibility newVal, bool)
{
    assertWriteEnabled();
    m_visibility = newVal;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLineWeight(AcDb::LineWeight w, bool)
{
    assertWriteEnabled();
    m_lineWeight = w;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLinetype(const ACHAR* name, bool)
{
    if (!name || !*name)
        return Acad::eInvalidInput;
    assertWriteEnabled();
    storeLinetype(name);
    return Acad::eOk;
}

std::wstring AcDbEntity::linetypeName() const
{
    return m_linetypeByLayer ? std::wstring(kByLayer) : m_linetype;
}

// The comparison is exact: "ByLayer" sets the flag and clears the text, while "BYLAYER" is stored
// as an ordinary name. While the flag is set, m_linetype is empty.
void AcDbEntity::storeLinetype(std::wstring name)
{
    m_linetypeByLayer = name == kByLayer;
    if (m_linetypeByLayer)
        m_linetype.clear();
    else
        m_linetype = std::move(name);
}

Acad::ErrorStatus AcDbEntity::setLinetypeScale(double scale, bool)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    if (!(scale > 0.0))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_linetypeScale = scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setPropertiesFrom(const AcDbEntity* other, bool)
{
    if (!other)
        return Acad::eNullEntityPointer;
    assertWriteEnabled();
    m_layerId = other->m_layerId;
    // Taken through layerName() so the copy gets the layer's current name, not a stored one that a
    // rename has outdated. The groups in m_commonKept are not copied.
    m_layerName = other->layerName();
    m_color = other->m_color;
    m_transparency = other->m_transparency;
    m_visibility = other->m_visibility;
    m_lineWeight = other->m_lineWeight;
    m_linetypeByLayer = other->m_linetypeByLayer;
    m_linetype = other->m_linetype;
    m_linetypeScale = other->m_linetypeScale;
    return Acad::eOk;
}

void AcDbEntity::recordGraphicsModified(bool) {}

Acad::ErrorStatus AcDbEntity::transformBy(const AcGeMatrix3d&)
{
    return Acad::eNotApplicable;
}

// The copy is transformed, never this entity. On success the caller owns it; on failure it is
// deleted and ent is null, so nothing is left to free.
Acad::ErrorStatus AcDbEntity::getTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& ent) const
{
    ent = static_cast<AcDbEntity*>(clone());
    if (!ent)
        return Acad::eNotApplicable;
    Acad::ErrorStatus es = ent->transformBy(xform);
    if (es != Acad::eOk) {
        delete ent;
        ent = nullptr;
    }
    return es;
}

Acad::ErrorStatus AcDbEntity::explode(AcDbVoidPtrArray&) const
{
    return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbEntity::getGeomExtents(AcDbExtents&) const
{
    return Acad::eInvalidExtents;
}

Acad::ErrorStatus AcDbEntity::getPlane(AcGePlane&, AcDb::Planarity& planarity) const
{
    planarity = AcDb::kNonPlanar;
    return Acad::eNotApplicable;
}

// Reads the common groups up to the next subclass marker, which stays unread for dxfInClassFields.
// Without the AcDbEntity marker the common part is skipped altogether. A group that is absent
// leaves its field at the earlier value, so defaults hold only for a new entity.
Acad::ErrorStatus AcDbEntity::dxfInFields(DxfInFiler& filer)
{
    m_commonKept.clear();
    if (!filer.atEnd() && filer.peek().code == 100 && filer.peek().value == "AcDbEntity") {
        filer.skip();
        bool trueColor = false;
        while (!filer.atEnd() && filer.peek().code != 100) {
            const DxfGroup& g = filer.next();
            switch (g.code) {
            case 8:
                m_layerName = DxfInFiler::asString(g);
                break;
            case 62:
                // A true colour wins whichever of 62 and 420 comes first: the flag blocks a later
                // index, and setRGB replaces an earlier one. A negative index is read by its
                // absolute value, -3 as 3.
                if (!trueColor) {
                    int idx = DxfInFiler::asInt(g);
                    m_color.setColorIndex(static_cast<Adesk::UInt16>(idx < 0 ? -idx : idx));
                }
                break;
            case 420: {
                // One byte per component, red highest: 16711935 is 0xFF00FF and gives 255, 0, 255.
                Adesk::UInt32 v = static_cast<Adesk::UInt32>(DxfInFiler::asInt(g));
                m_color.setRGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
                trueColor = true;
                break;
            }
            case 430:
                m_color.setNames(DxfInFiler::asString(g).c_str());
                break;
            case 440:
                m_transparency.serializeIn(static_cast<Adesk::UInt32>(DxfInFiler::asInt(g)));
                break;
            case 60:
                m_visibility = DxfInFiler::asInt(g) ? AcDb::kInvisible : AcDb::kVisible;
                break;
            case 370:
                m_lineWeight = static_cast<AcDb::LineWeight>(DxfInFiler::asInt(g));
                break;
            case 6:
                storeLinetype(DxfInFiler::asString(g));
                break;
            case 48:
                m_linetypeScale = DxfInFiler::asDouble(g);
                break;
            case 67:
                break;  // paper space follows from the owner
            default:
                m_commonKept.push_back(g);
                break;
            }
        }
    }
    return dxfInClassFields(filer);
}

void AcDbEntity::dxfOutFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbEntity");
    AcDbObjectId owner = ownerId();
    if (!owner.isNull() && owner.stub()->object) {
        if (auto* btr = AcDbBlockTableRecord::cast(owner.stub()->object.get());
            btr && btr->isPaperSpace())
            filer.writeInt(67, 1);
    }
    // Kept groups are written in two passes: 410 ahead of the layer here, the others after the
    // modelled groups.
    for (const DxfGroup& g : m_commonKept)
        if (g.code == 410)
            filer.writeRaw(g);
    filer.writeString(8, layerName());
    // The flag catches only the exact spelling, so acdbNamesEqual is asked as well before a name
    // is written out as an explicit linetype.
    if (!m_linetypeByLayer && !acdbNamesEqual(m_linetype, kByLayer))
        filer.writeString(6, m_linetype);
    if (!m_color.isByLayer()) {
        // The index is capped at 256. For a true colour the 420 that follows carries the real
        // value, which dxfInFields prefers over this one.
        filer.writeInt(62, m_color.colorIndex() > 256 ? 256 : m_color.colorIndex());
        if (m_color.isByColor())
            filer.writeInt(420, static_cast<long long>(m_color.rgb()));
    }
    if (m_lineWeight != AcDb::kLnWtByLayer)
        filer.writeInt(370, m_lineWeight);
    // As with the other properties here, the default is left out; a new entity already holds 1.0
    // and so reads back the same.
    if (m_linetypeScale != 1.0)
        filer.writeDouble(48, m_linetypeScale);
    if (m_visibility == AcDb::kInvisible)
        filer.writeInt(60, 1);
    if (m_color.isByColor() && *m_color.colorName())
        filer.writeString(430, m_color.colorName());
    if (!m_transparency.isByLayer())
        filer.writeInt(440, static_cast<long long>(m_transparency.serializeOut()));
    for (const DxfGroup& g : m_commonKept)
        if (g.code != 410)
            filer.writeRaw(g);
    dxfOutClassFields(filer);
}

Acad::ErrorStatus AcDbEntity::dxfInClassFields(DxfInFiler&)
{
    return Acad::eOk;
}

void AcDbEntity::dxfOutClassFields(DxfOutFiler&) const {}
