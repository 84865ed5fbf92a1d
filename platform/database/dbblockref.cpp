/*
 * Places a block's contents in a drawing by a position, scale, rotation and normal, and derives
 * transforms, exploded pieces, extents and DXF groups from them. blockTransform builds the matrix
 * from the stored values and definitionTransform adds the block's base point; explode and the
 * extents work with the latter, while transformBy goes back from a matrix to the stored values
 * through setBlockTransform. The extents first count the entities that a full expansion would
 * place, then either measure exploded pieces or combine the boxes of nested blocks. The multiple
 * insert takes one instance from the single reference and repeats it by instanceOffset.
 */
#include "database/dbblockref.h"

#include "database/dbarc.h"
#include "database/dbdatabase.h"
#include "database/dbellipse.h"
#include "database/dbocs.h"
#include "database/dxf/dxffiler.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

// Both classes share the DXF name INSERT; the subclass marker that dxfOutClassFields writes tells
// them apart.
ACRX_DXF_DEFINE_MEMBERS(AcDbBlockReference, AcDbEntity, L"INSERT");
ACRX_DXF_DEFINE_MEMBERS(AcDbMInsertBlock, AcDbBlockReference, L"INSERT");

namespace {

// Takes the object straight from the id's stub without opening it, so there is nothing to close.
// Null when the id has no stub or the stub holds no object, which the callers test after their
// cast.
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
        // The end is the start plus the sweep, so it stays above the start when the arc crosses
        // angle zero: a start of 350 degrees with a sweep of 20 ends at 370, not at 10.
        to = from + arc->totalAngle();
        full = false;
    } else {
        return nullptr;
    }
    AcGeVector3d ax, ay;
    dbocs::axes(n, ax, ay);
    // Two perpendicular radii of the circle. Their images are enough to describe the image curve:
    // the point at angle t goes to c + u cos t + v sin t.
    AcGeVector3d u = ax * r, v = ay * r;
    u.transformBy(xform);
    v.transformBy(xform);
    c.transformBy(xform);
    const double ru = u.length(), rv = v.length();
    AcDbCurve* curve = nullptr;
    // The image is a circle when both radii stay equally long and perpendicular, within a
    // tolerance relative to the size. A plan circle of radius 2 under scales (3, 3, 1) gives
    // lengths 6 and 6, a circle; under (3, 1, 1) it gives 6 and 2, an ellipse.
    if (ru > 0.0 && std::fabs(ru - rv) <= 1e-12 * ru &&
        std::fabs(u.dotProduct(v)) <= 1e-12 * ru * rv) {
        // Taken from the images rather than from the old normal, so that the turn from u to v is
        // counterclockwise about it even after a mirroring.
        const AcGeVector3d normal = u.crossProduct(v).normal();
        if (full) {
            curve = new AcDbCircle(c, normal, ru);
        } else {
            // Arc angles count from the x axis that belongs to the new normal, which need not lie
            // along u, so u's own angle is added. After a quarter turn about z, an arc from 0 to
            // 45 degrees runs from 90 to 135.
            const double start = dbocs::angleInOcs(normal, u) + from;
            curve = new AcDbArc(c, normal, ru, start, start + (to - from));
        }
    } else {
        curve = AcDbEllipse::fromConjugateAxes(c, u, v, from, to, full);
    }
    // The curve is built afresh and not cloned, so the properties of the source entity have to be
    // carried over.
    if (curve)
        curve->setPropertiesFrom(ent);
    return curve;
}

}  // namespace

AcDbBlockReference::AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord)
    : m_position(position)
{
    m_block = blockTableRecord;
    // The name is kept beside the id because blockTableRecord falls back on it; it stays empty
    // when the block is not resident.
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
    // The handles belong to the original's attributes; the copy must not claim them too.
    for (DxfSubRecord& r : m_attributes)
        r.handle = 0;
}

// The stored id wins while it is valid; otherwise the name is looked up in the block table. The id
// found is not stored, so a reference known by name alone is looked up at each call and follows
// the table as it stands.
AcDbObjectId AcDbBlockReference::blockTableRecord() const
{
    if (!m_block.isNull() && m_block.isValid())
        return m_block;
    // A reference outside any database looks its name up in the working database.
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
    // Checked before the object is marked for writing, so a refused id changes nothing. Id and
    // name are then set together, since either may be used to find the block.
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
    // A zero factor would flatten the block, and setBlockTransform could not recover the axes from
    // such a matrix. Negative factors are accepted and mirror.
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

namespace {
// Adds up to a ceiling: once a count has reached kPlvCountSaturated it stays there, however many
// entities follow.
unsigned long long saturatedAdd(unsigned long long a, unsigned long long b)
{
    return a + b >= kPlvCountSaturated ? kPlvCountSaturated : a + b;
}

unsigned long long saturatedProduct(unsigned long long a, unsigned long long b)
{
    if (a == 0 || b == 0)
        return 0;
    // The division tests the size before multiplying, so the product cannot wrap round. With a
    // ceiling of 1000, 300 times 4 is caught because 300 is not below 1000 / 4 = 250. The early
    // return for zero keeps b from dividing as zero.
    return a >= kPlvCountSaturated / b ? kPlvCountSaturated : a * b;
}

// Compares the exact class and not the family, so any other class derived from the block reference
// counts as one entity and is not expanded.
bool isExpandedReference(const AcDbEntity* entity)
{
    return entity->isA() == AcDbBlockReference::desc() || entity->isA() == AcDbMInsertBlock::desc();
}

unsigned long long instances(const AcDbBlockReference* reference)
{
    // Widened before the multiplication, since 65535 rows by 65535 columns would not fit an int.
    if (const auto* multiple = AcDbMInsertBlock::cast(reference))
        return static_cast<unsigned long long>(multiple->rows()) * multiple->columns();
    return 1;
}

// One entry of a block's contents as the count needs it.
struct Entry {
    AcDbObjectId block;  // null for an entity that is no block reference
    unsigned long long instances = 1;
};

// Copies out what the count needs and closes each object, so no block stays open while the blocks
// nested in it are walked. A block that cannot be opened gives an empty list and so counts as
// zero.
std::vector<Entry> entriesOf(AcDbObjectId blockId)
{
    std::vector<Entry> entries;
    AcDbBlockTableRecord* block = nullptr;
    if (acdbOpenObject(block, blockId, AcDb::kForRead) != Acad::eOk || !block)
        return entries;
    for (const AcDbObjectId& id : block->entityIds()) {
        AcDbEntity* entity = nullptr;
        if (id.isErased() || acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk || !entity)
            continue;
        Entry entry;
        if (isExpandedReference(entity)) {
            const auto* reference = static_cast<const AcDbBlockReference*>(entity);
            // Null when the reference's block is not found; such a reference then counts as one
            // plain entity.
            entry.block = reference->blockTableRecord();
            entry.instances = instances(reference);
        }
        entity->close();
        entries.push_back(entry);
    }
    block->close();
    return entries;
}

}  // namespace

// Counts the entities placed when every nested reference is expanded; the references themselves
// are not counted. A root with 2 lines and a 3 by 2 multiple insert of a block of 4 lines gives 2
// + 4 * 6 = 26. The result stops at kPlvCountSaturated.
unsigned long long PlvExpandedEntityCount(AcDbObjectId root)
{
    // Depth first without recursion, so that a long chain of blocks needs no deep stack: a
    // block is counted once all the blocks it inserts are.
    std::map<AcDbObjectId, unsigned long long> counted;
    // True for the blocks whose frames are on the stack. Meeting one of them again means that a
    // block contains itself; that insertion adds zero, which is what ends the walk.
    std::map<AcDbObjectId, bool> onPath;
    struct Frame {
        AcDbObjectId block;
        std::vector<Entry> entries;
        size_t next = 0;
        unsigned long long sum = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({root, entriesOf(root)});
    onPath[root] = true;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.entries.size()) {
            counted[frame.block] = frame.sum;
            onPath[frame.block] = false;
            // Copied because the pop destroys the frame that the reference points to.
            const unsigned long long sum = frame.sum;
            stack.pop_back();
            if (!stack.empty()) {
                Frame& parent = stack.back();
                // The parent's index was left on the entry that led to this child, so the entry
                // still gives the number of instances; only now does the parent move on.
                const Entry& entry = parent.entries[parent.next++];
                parent.sum = saturatedAdd(parent.sum, saturatedProduct(sum, entry.instances));
            }
            continue;
        }
        const Entry& entry = frame.entries[frame.next];
        if (entry.block.isNull()) {
            frame.sum = saturatedAdd(frame.sum, 1);
            ++frame.next;
            continue;
        }
        // A finished block is not walked again, which keeps the work in proportion to the stored
        // entries rather than to the expanded count.
        auto known = counted.find(entry.block);
        if (known != counted.end() || onPath[entry.block]) {
            const unsigned long long sum = known != counted.end() ? known->second : 0;
            frame.sum = saturatedAdd(frame.sum, saturatedProduct(sum, entry.instances));
            ++frame.next;
            continue;
        }
        onPath[entry.block] = true;
        // Copied before the push, which may move the frames; neither frame nor entry is used after
        // it.
        const AcDbObjectId child = entry.block;
        stack.push_back({child, entriesOf(child)});
    }
    return counted[root];
}

// The factors act from right to left: scale, turn about z, then move into the axes of the normal
// at the position. With position (10, 0, 0), scale 2, a quarter turn and normal z, the point (1,
// 0, 0) goes to (2, 0, 0), (0, 2, 0) and finally (10, 2, 0).
AcGeMatrix3d AcDbBlockReference::blockTransform() const
{
    AcGeVector3d ax, ay;
    dbocs::axes(m_normal, ax, ay);
    AcGeMatrix3d ocs;
    ocs.setCoordSystem(m_position, ax, ay, m_normal);
    const AcGeMatrix3d rot = AcGeMatrix3d::rotation(m_rotation, AcGeVector3d::kZAxis);
    const AcGeMatrix3d scale = AcGeMatrix3d::scaling(m_scale);
    return ocs * rot * scale;
}

// Takes the block's own coordinates, where blockTransform expects them relative to the base point.
// The base point is subtracted first and so lands on the reference's position; it counts as zero
// when the block is not resident.
AcGeMatrix3d AcDbBlockReference::definitionTransform() const
{
    AcGePoint3d origin;
    if (auto* rec = AcDbBlockTableRecord::cast(residentObject(blockTableRecord())))
        origin = rec->origin();
    return blockTransform() * AcGeMatrix3d::translation(AcGePoint3d::kOrigin - origin);
}

// Splits a matrix into normal, rotation, scale and position. The x and y factors always come out
// positive, and a mirroring goes into the normal and the sign of z: a matrix that negates x gives
// normal (0, 0, -1), rotation 0 and scales (1, 1, -1). Each check comes before the first write, so
// a refused matrix leaves the reference as it was.
Acad::ErrorStatus AcDbBlockReference::setBlockTransform(const AcGeMatrix3d& xform)
{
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
    // The sum of the cosines between the axes, so the limit does not depend on the size. A
    // reference turned by 45 degrees and then stretched to double along world x has axes with a
    // cosine of -0.6 and is refused.
    if (skew > 1e-9)
        return Acad::eCannotScaleNonUniformly;
    n = n.normal();
    const double zSign = z.dotProduct(n) < 0.0 ? -1.0 : 1.0;
    assertWriteEnabled();
    m_normal = n;
    m_rotation = dbocs::angleInOcs(n, x);
    m_scale = AcGeScale3d(sx, sy, sz * zSign);
    // The position is where the block's base point lands, the image of the matrix's origin.
    m_position = o;
    return Acad::eOk;
}

// Works with blockTransform because the base point belongs to the block and is not among the
// stored values. An uneven scaling that shears the turned axes fails here with
// eCannotScaleNonUniformly.
Acad::ErrorStatus AcDbBlockReference::transformBy(const AcGeMatrix3d& xform)
{
    return setBlockTransform(xform * blockTransform());
}

// Gives new entities that belong to no database and that the caller must delete or append; the
// reference and its block stay unchanged. Entities that cannot take the transform are left out,
// and the result is still eOk.
Acad::ErrorStatus AcDbBlockReference::explode(AcDbVoidPtrArray& entitySet) const
{
    auto* rec = AcDbBlockTableRecord::cast(residentObject(blockTableRecord()));
    if (!rec)
        return Acad::eInvalidInput;
    const AcGeMatrix3d xform = definitionTransform();
    const bool keepsCircles = xform.isUniScaledOrtho();
    AcDbVoidPtrArray pieces;
    for (const AcDbObjectId& id : rec->entityIds()) {
        if (id.isErased())
            continue;
        auto* ent = AcDbEntity::cast(residentObject(id));
        if (!ent)
            continue;
        AcDbEntity* piece = nullptr;
        // Circles and arcs under an uneven transform may need another class, so they are rebuilt;
        // everything else is cloned and transformed.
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

// Appends the pieces to the block that owns the reference and leaves the reference itself in
// place. A multiple insert gives all its instances here, through its own explode.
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
        // The pieces have no owner yet, so they must be freed when the owning block cannot be
        // opened.
        for (void* p : pieces)
            delete static_cast<AcDbEntity*>(p);
        return es;
    }
    for (void* p : pieces) {
        auto* ent = static_cast<AcDbEntity*>(p);
        // An appended piece belongs to the database and is only closed; a refused one is still
        // ours and is deleted.
        if (owner->appendAcDbEntity(ent) == Acad::eOk)
            ent->close();
        else
            delete ent;
    }
    owner->close();
    return Acad::eOk;
}

namespace {

// Beyond this many entities a reference's extents come from the boxes of its nested blocks,
// each measured once, rather than from every entity placed: a block that inserts the next one
// twice, level after level, places more entities than any drawing holds.
const unsigned long long kExactExtentsLimit = 100000;
// Blocks nested deeper than this add nothing to a box.
const size_t kMaxBoxDepth = 256;

// Adds the box around the eight transformed corners, which under a turn can be larger than the
// contents: a unit square turned by 45 degrees gives a width of about 1.41. The box must not be
// empty; the callers check that first.
void addTransformedBox(AcDbExtents& into, const AcDbExtents& box, const AcGeMatrix3d& xform)
{
    const AcGePoint3d lo = box.minPoint(), hi = box.maxPoint();
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of the counter picks the low or high end of one axis: corner 5, binary 101, is
        // high x, low y, high z.
        AcGePoint3d p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                      (corner & 4) ? hi.z : lo.z);
        p.transformBy(xform);
        into.addPoint(p);
    }
}

// The box of a block's contents in the block's own coordinates; every block is measured once,
// and a block met again inside itself adds nothing.
AcDbExtents definitionBox(AcDbObjectId blockId, std::map<AcDbObjectId, AcDbExtents>& known,
                          std::vector<AcDbObjectId>& path)
{
    auto found = known.find(blockId);
    if (found != known.end())
        return found->second;
    AcDbExtents box;
    // The empty box returned from here is not stored in known, so a block cut off by depth or by a
    // repeat can still be measured when it is reached another way.
    auto* block = AcDbBlockTableRecord::cast(residentObject(blockId));
    if (!block || path.size() > kMaxBoxDepth ||
        std::find(path.begin(), path.end(), blockId) != path.end())
        return box;
    path.push_back(blockId);
    for (const AcDbObjectId& id : block->entityIds()) {
        auto* entity = id.isErased() ? nullptr : AcDbEntity::cast(residentObject(id));
        if (!entity)
            continue;
        if (auto* reference = AcDbBlockReference::cast(entity)) {
            const AcDbExtents inner = definitionBox(reference->blockTableRecord(), known, path);
            if (inner.isEmpty())
                continue;
            const AcGeMatrix3d place = reference->definitionTransform();
            const auto* multiple = AcDbMInsertBlock::cast(reference);
            const int rows = multiple ? multiple->rows() : 1;
            const int columns = multiple ? multiple->columns() : 1;
            // Instances differ only by translation, so the corner ones bound the rest. With a
            // single row or column the same place is added twice, which does not change the box.
            for (int row : {0, rows - 1})
                for (int column : {0, columns - 1}) {
                    const AcGeVector3d offset =
                        multiple ? multiple->instanceOffset(row, column) : AcGeVector3d();
                    // The offset is applied after the placement, since it is not scaled by the
                    // reference.
                    addTransformedBox(box, inner, AcGeMatrix3d::translation(offset) * place);
                }
            continue;
        }
        AcDbExtents e;
        if (entity->getGeomExtents(e) == Acad::eOk)
            box.addExt(e);
    }
    path.pop_back();
    known[blockId] = box;
    return box;
}

}  // namespace

Acad::ErrorStatus AcDbBlockReference::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    const AcDbObjectId block = blockTableRecord();
    // The count costs little even where an explosion would not be feasible, so it is taken before
    // any piece is made.
    if (PlvExpandedEntityCount(block) > kExactExtentsLimit) {
        std::map<AcDbObjectId, AcDbExtents> known;
        std::vector<AcDbObjectId> path;
        const AcDbExtents box = definitionBox(block, known, path);
        if (!box.isEmpty())
            addTransformedBox(extents, box, definitionTransform());
        // A reference with nothing to measure still has extents: its insertion point.
        if (extents.isEmpty())
            extents.addPoint(m_position);
        return Acad::eOk;
    }
    // A damaged drawing can hold a block that inserts itself, directly or through others: its
    // nested references are measured once each and the repeat gives no extents.
    static thread_local std::vector<AcDbObjectId> measuring;
    // Pieces that are references come back to this method through their own getGeomExtents, so the
    // list holds the blocks being measured further up the call chain, separately for each thread.
    if (std::find(measuring.begin(), measuring.end(), block) != measuring.end())
        return Acad::eInvalidExtents;
    measuring.push_back(block);
    // Takes the mark off on every way out below. It is declared after the push, so the early
    // return above removes no mark.
    struct Unmark {
        ~Unmark() { measuring.pop_back(); }
    } unmark;
    AcDbVoidPtrArray pieces;
    // One instance: a multiple insert adds its other instances itself.
    if (AcDbBlockReference::explode(pieces) != Acad::eOk)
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

// Reads groups in any order. The point of group 10 is in the coordinate system of the normal,
// which usually follows later as group 210, so the conversion waits until all groups are read: (5,
// 0, 0) with normal (0, 0, -1) is (-5, 0, 0) in the world.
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
            // Only the name is taken; blockTableRecord finds the block by it when asked.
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
            // Row and column groups go to the multiple insert's override; a group that nobody
            // takes is dropped.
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
    // The block's present name is preferred to the stored one, so a block renamed since then is
    // written under its new name.
    if (auto* r = AcDbBlockTableRecord::cast(residentObject(rec)))
        name = r->name();
    filer.writeString(2, name);
    filer.writePoint3d(10, dbocs::toOcs(m_normal, m_position));
    // Factors of 1, a zero rotation and the z normal are the defaults of the format and are left
    // out.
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
    // The same condition as for group 66 above, so the flag and the records that follow it agree.
    // The records are written with this reference's handle.
    if (m_hasAttributes && !m_attributes.empty())
        dxfWriteSubRecords(filer, db, m_attributes, handle());
}

Acad::ErrorStatus AcDbMInsertBlock::setColumns(Adesk::UInt16 n)
{
    // At least one instance must exist; the extents use the index m_columns - 1, which would be -1
    // for zero columns.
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

AcGeVector3d AcDbMInsertBlock::instanceOffset(int row, int column) const
{
    // Rows and columns run along the reference's rotated axes, in its own coordinate system,
    // and are not scaled.
    AcGeVector3d ax, ay;
    dbocs::axes(normal(), ax, ay);
    // With normal z, a quarter turn, column spacing 10 and row spacing 5, columns run along +y and
    // rows along -x, so row 1, column 2 is offset by (-5, 20, 0).
    const double c = std::cos(rotation()), s = std::sin(rotation());
    const AcGeVector3d columnDirection = ax * c + ay * s;
    const AcGeVector3d rowDirection = ay * c - ax * s;
    return columnDirection * (column * m_columnSpacing) + rowDirection * (row * m_rowSpacing);
}

// Explodes one instance and clones its pieces for the other places. The first instance's own
// pieces are handed over last, after they have served as the pattern; a clone that cannot be moved
// is deleted and left out.
Acad::ErrorStatus AcDbMInsertBlock::explode(AcDbVoidPtrArray& entitySet) const
{
    AcDbVoidPtrArray first;
    const Acad::ErrorStatus es = AcDbBlockReference::explode(first);
    if (es != Acad::eOk)
        return es;
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            if (row == 0 && column == 0)
                continue;
            const AcGeMatrix3d move = AcGeMatrix3d::translation(instanceOffset(row, column));
            for (void* p : first) {
                auto* piece = static_cast<AcDbEntity*>(static_cast<AcDbEntity*>(p)->clone());
                if (piece && piece->transformBy(move) == Acad::eOk)
                    entitySet.append(piece);
                else
                    delete piece;
            }
        }
    }
    entitySet.append(first);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMInsertBlock::getGeomExtents(AcDbExtents& extents) const
{
    // The instances are translations of the first: the corner instances bound them all.
    AcDbExtents single;
    const Acad::ErrorStatus es = AcDbBlockReference::getGeomExtents(single);
    if (es != Acad::eOk)
        return es;
    extents = AcDbExtents();
    for (int row : {0, m_rows - 1})
        for (int column : {0, m_columns - 1}) {
            const AcGeVector3d offset = instanceOffset(row, column);
            // Both ends of the box are added at each corner, so negative spacings need no special
            // case. A box from x 0 to 1 with 3 columns at spacing 10 gives offsets 0 and 20 and
            // extents from 0 to 21.
            extents.addPoint(single.minPoint() + offset);
            extents.addPoint(single.maxPoint() + offset);
        }
    return Acad::eOk;
}

// Writes the groups that dxfInArrayGroup reads back. dxfOutClassFields calls it after the rotation
// and before the normal.
void AcDbMInsertBlock::dxfOutArrayFields(DxfOutFiler& filer) const
{
    filer.writeInt(70, m_columns);
    filer.writeInt(71, m_rows);
    filer.writeDouble(44, m_columnSpacing);
    filer.writeDouble(45, m_rowSpacing);
}

// Returns whether the group belongs to the array, leaving the members alone when it does not.
bool AcDbMInsertBlock::dxfInArrayGroup(const DxfGroup& g)
{
    switch (g.code) {
    // A count below one is read as one; the file format holds 16-bit counts.
    case 70:
        // Clamped before the cast to 16 bits, which alone would turn 65536 into 0 columns; 0 is
        // read as 1 and 40000 as 32767.
        m_columns = static_cast<Adesk::UInt16>(std::clamp(DxfInFiler::asInt(g), 1, 32767));
        return true;
    case 71:
        m_rows = static_cast<Adesk::UInt16>(std::clamp(DxfInFiler::asInt(g), 1, 32767));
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
