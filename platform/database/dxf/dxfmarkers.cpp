/*
 * Turns a record without subclass markers into one that has them. The three rebuilding functions
 * each prepare a list of parts, one group list per subclass with its marker already first, and
 * pass rebuild a callback that sorts each field into a part. Rebuild then joins head groups, parts
 * and extended data into a new list, leaving the input untouched. Callers test a record with
 * dxfLacksSubclassMarkers first, because an existing group 100 would be sorted like an ordinary
 * field. For entities the subclasses depend on the record name and, for some, on flag fields read
 * before sorting starts.
 */
#include "database/dxf/dxfmarkers.h"

#include "database/dxf/dxffiler.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// One subclass of a record and the group codes that belong to it. The first subclass of a
// record takes every code that no later one claims; a subclass marked `rest` takes them instead.
struct Subclass {
    const char* marker;
    std::vector<int> codes;
    // The search runs from the last subclass to the first, so a subclass with this set takes a
    // field before the codes of earlier ones are looked at.
    bool rest = false;
};

// A code listed here goes to AcDbEntity before any subclass is asked, so a code that some entity
// uses for a field of its own must not be added.
bool isCommonEntityCode(int code)
{
    switch (code) {
    case 6:
    case 8:
    case 48:
    case 60:
    case 62:
    case 67:
    case 284:
    case 347:
    case 370:
    case 380:
    case 390:
    case 410:
    case 420:
    case 430:
    case 440:
        return true;
    default:
        return false;
    }
}

// The first match wins. The fallback stands for an absent field, so callers pass the value that
// absence means: 1 for the counts of an INSERT, 0 for flags.
int firstInt(const DxfGroupList& groups, size_t begin, size_t end, int code, int fallback)
{
    for (size_t i = begin; i < end; ++i)
        if (groups[i].code == code)
            return DxfInFiler::asInt(groups[i]);
    return fallback;
}

const char* vertexSubclass(int flags)
{
    // Both bits have to be tested together before either alone: flags 192 (128 + 64) is a polyface
    // mesh vertex, 128 alone a face record and 64 alone a polygon mesh vertex.
    if ((flags & 128) && (flags & 64))
        return "AcDbPolyFaceMeshVertex";
    if (flags & 128)
        return "AcDbFaceRecord";
    if (flags & 64)
        return "AcDbPolygonMeshVertex";
    if (flags & 32)
        return "AcDb3dPolylineVertex";
    return "AcDb2dVertex";
}

const char* dimensionSubclass(int type)
{
    // Only the low three bits hold the kind of dimension; higher bits are separate flags. A value
    // of 33 gives 33 & 7 = 1, an aligned dimension.
    switch (type & 7) {
    case 0:
    case 1:
        return "AcDbAlignedDimension";
    case 2:
        return "AcDb2LineAngularDimension";
    case 3:
        return "AcDbDiametricDimension";
    case 4:
        return "AcDbRadialDimension";
    case 5:
        return "AcDb3PointAngularDimension";
    default:
        return "AcDbOrdinateDimension";
    }
}

// The subclasses of a record by its name; empty for a record whose subclasses are not known,
// which is then read as it stands.
std::vector<Subclass> subclassesOf(const std::string& name, const DxfGroupList& groups,
                                   size_t begin, size_t end)
{
    const std::vector<int> dimensionCodes{13, 23, 33, 14, 24, 34, 15, 25,
                                          35, 16, 26, 36, 40, 50, 52};
    if (name == "LINE")
        return {{"AcDbLine", {}}};
    if (name == "POINT")
        return {{"AcDbPoint", {}}};
    if (name == "CIRCLE")
        return {{"AcDbCircle", {}}};
    if (name == "ARC")
        return {{"AcDbCircle", {}}, {"AcDbArc", {50, 51}}};
    if (name == "ELLIPSE")
        return {{"AcDbEllipse", {}}};
    if (name == "SPLINE")
        return {{"AcDbSpline", {}}};
    if (name == "LWPOLYLINE")
        return {{"AcDbPolyline", {}}};
    if (name == "MTEXT")
        return {{"AcDbMText", {}}};
    // TEXT carries the same marker twice, and only group 73 belongs after the second one.
    if (name == "TEXT")
        return {{"AcDbText", {}}, {"AcDbText", {73}}};
    if (name == "ATTRIB")
        return {{"AcDbText", {}}, {"AcDbAttribute", {2, 70, 73, 74, 280}}};
    if (name == "ATTDEF")
        return {{"AcDbText", {}}, {"AcDbAttributeDefinition", {3, 2, 70, 73, 74, 280}}};
    if (name == "SOLID" || name == "TRACE")
        return {{"AcDbTrace", {}}};
    if (name == "3DFACE")
        return {{"AcDbFace", {}}};
    if (name == "SHAPE")
        return {{"AcDbShape", {}}};
    if (name == "VIEWPORT")
        return {{"AcDbViewport", {}}};
    // SEQEND has no subclass of its own, so all its fields end up under AcDbEntity.
    if (name == "SEQEND")
        return {};
    if (name == "INSERT") {
        // A missing count reads as 1, so group 70 of 3 without a group 71 already makes a multiple
        // insert, while an INSERT with neither is a plain block reference.
        const bool multiple =
            firstInt(groups, begin, end, 70, 1) > 1 || firstInt(groups, begin, end, 71, 1) > 1;
        return {{multiple ? "AcDbMInsertBlock" : "AcDbBlockReference", {}}};
    }
    if (name == "POLYLINE") {
        const int flags = firstInt(groups, begin, end, 70, 0);
        // The mesh bits are tested before the 3D bit, and a polyline with none of the three is 2D.
        // Flags 9 (8 + 1) give AcDb3dPolyline.
        const char* marker = (flags & 16)   ? "AcDbPolygonMesh"
                             : (flags & 64) ? "AcDbPolyFaceMesh"
                             : (flags & 8)  ? "AcDb3dPolyline"
                                            : "AcDb2dPolyline";
        return {{marker, {}}};
    }
    if (name == "VERTEX") {
        const int flags = firstInt(groups, begin, end, 70, 0);
        // A face record stands without AcDbVertex, unlike the other vertices.
        if ((flags & 128) && !(flags & 64))
            return {{"AcDbFaceRecord", {}}};
        Subclass vertex{"AcDbVertex", {}};
        // All fields but the common ones go to this last subclass; AcDbVertex is written as a bare
        // marker in front of it.
        Subclass own{vertexSubclass(flags), {}, true};
        return {vertex, own};
    }
    if (name == "DIMENSION") {
        const int type = firstInt(groups, begin, end, 70, 0);
        std::vector<Subclass> subclasses{{"AcDbDimension", {}},
                                         {dimensionSubclass(type), dimensionCodes}};
        // Kind 0 is a rotated dimension, which adds a third subclass to the aligned one. Groups 50
        // and 52 move there, so the aligned list is cut down to its points; for kind 1 they stay
        // with AcDbAlignedDimension.
        if ((type & 7) == 0) {
            subclasses.back().codes = {13, 23, 33, 14, 24, 34};
            subclasses.push_back({"AcDbRotatedDimension", {50, 52}});
        }
        return subclasses;
    }
    return {};
}

// Tells SEQEND, whose subclass list is rightly empty, from an unknown name, which also gets an
// empty list. A name added to subclassesOf has to be added here too, or its records are returned
// without markers.
bool isKnownEntity(const std::string& name)
{
    static const char* const kNames[] = {
        "LINE",  "POINT",    "CIRCLE", "ARC",    "ELLIPSE",  "SPLINE", "LWPOLYLINE",
        "MTEXT", "TEXT",     "ATTRIB", "ATTDEF", "SOLID",    "TRACE",  "3DFACE",
        "SHAPE", "VIEWPORT", "SEQEND", "INSERT", "POLYLINE", "VERTEX", "DIMENSION"};
    return std::find_if(std::begin(kNames), std::end(kNames),
                        [&](const char* n) { return name == n; }) != std::end(kNames);
}

// Splits the record into its head (handle, owner, reactor groups), its fields and its extended
// data, and hands the fields to `place` one by one.
template <class Place>
DxfGroupList rebuild(const DxfGroupList& groups, size_t begin, size_t end, Place place,
                     std::vector<DxfGroupList>& parts, bool handleIn5 = true)
{
    DxfGroupList head, xdata;
    bool inBrace = false;
    for (size_t i = begin; i < end; ++i) {
        const DxfGroup& g = groups[i];
        // Extended data runs from its first group to the end of the record, so nothing after that
        // point is sorted.
        if (g.code >= 1000) {
            xdata.assign(groups.begin() + static_cast<long>(i),
                         groups.begin() + static_cast<long>(end));
            break;
        }
        if (g.code == 102) {
            // A 102 group whose value starts with { opens a reactor or dictionary block and any
            // other 102 closes it. Everything between stays in the head, whatever its code.
            inBrace = !g.value.empty() && g.value[0] == '{';
            head.push_back(g);
            continue;
        }
        if (inBrace || (g.code == 5 && handleIn5) || g.code == 105 || g.code == 330) {
            head.push_back(g);
            continue;
        }
        place(g);
    }
    // The parts are read only now, after place has filled them through the caller's reference. A
    // part without fields still contributes its marker.
    DxfGroupList out = std::move(head);
    for (const DxfGroupList& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    out.insert(out.end(), xdata.begin(), xdata.end());
    return out;
}

}  // namespace

// An empty range also counts as lacking markers, so an ENDBLK without any fields still gets its
// frame.
bool dxfLacksSubclassMarkers(const DxfGroupList& groups, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i)
        if (groups[i].code == 100)
            return false;
    return true;
}

DxfGroupList dxfEntityWithMarkers(const std::string& recordName, const DxfGroupList& groups,
                                  size_t begin, size_t end)
{
    if (!isKnownEntity(recordName))
        return DxfGroupList(groups.begin() + static_cast<long>(begin),
                            groups.begin() + static_cast<long>(end));
    const std::vector<Subclass> subclasses = subclassesOf(recordName, groups, begin, end);
    // parts[0] is AcDbEntity, parts[k + 1] the k-th subclass.
    std::vector<DxfGroupList> parts(subclasses.size() + 1);
    parts[0].push_back({100, "AcDbEntity"});
    for (size_t k = 0; k < subclasses.size(); ++k)
        parts[k + 1].push_back({100, subclasses[k].marker});
    auto place = [&](const DxfGroup& g) {
        // With no subclasses, parts holds only the AcDbEntity list, so this test also keeps the
        // index target + 1 below in range.
        if (isCommonEntityCode(g.code) || subclasses.empty()) {
            parts[0].push_back(g);
            return;
        }
        size_t target = 0;
        // For an ARC, group 50 is claimed by AcDbArc and lands in parts[2]; group 40 is claimed by
        // none, so target stays 0 and it lands in parts[1] under AcDbCircle.
        for (size_t k = subclasses.size(); k-- > 0;) {
            const Subclass& s = subclasses[k];
            if (s.rest || std::find(s.codes.begin(), s.codes.end(), g.code) != s.codes.end()) {
                target = k;
                break;
            }
        }
        parts[target + 1].push_back(g);
    };
    return rebuild(groups, begin, end, place, parts);
}

DxfGroupList dxfTableRecordWithMarkers(const std::string& tableName, const DxfGroupList& groups,
                                       size_t begin, size_t end)
{
    static const std::pair<const char*, const char*> kSubclasses[] = {
        {"LAYER", "AcDbLayerTableRecord"},       {"LTYPE", "AcDbLinetypeTableRecord"},
        {"STYLE", "AcDbTextStyleTableRecord"},   {"VIEW", "AcDbViewTableRecord"},
        {"UCS", "AcDbUCSTableRecord"},           {"VPORT", "AcDbViewportTableRecord"},
        {"APPID", "AcDbRegAppTableRecord"},      {"DIMSTYLE", "AcDbDimStyleTableRecord"},
        {"BLOCK_RECORD", "AcDbBlockTableRecord"}};
    // A single part holds both markers, so every field, the name included, follows the second one.
    // Common entity codes are not split off here: a layer's group 62 is the layer's own field. A
    // table name not listed above gets the first marker alone.
    std::vector<DxfGroupList> parts(1);
    parts[0].push_back({100, "AcDbSymbolTableRecord"});
    for (const auto& entry : kSubclasses)
        if (tableName == entry.first)
            parts[0].push_back({100, entry.second});
    // A dimension style of R12 carries its arrow block's name in group 5, not a handle.
    return rebuild(
        groups, begin, end, [&](const DxfGroup& g) { parts[0].push_back(g); }, parts,
        tableName != "DIMSTYLE");
}

DxfGroupList dxfBlockFrameWithMarkers(bool blockBegin, const DxfGroupList& groups, size_t first,
                                      size_t end)
{
    std::vector<DxfGroupList> parts(2);
    parts[0].push_back({100, "AcDbEntity"});
    parts[1].push_back({100, blockBegin ? "AcDbBlockBegin" : "AcDbBlockEnd"});
    // The layer (group 8) and the other common codes go under AcDbEntity; the rest, such as the
    // block's name in group 2, follow the begin or end marker.
    auto place = [&](const DxfGroup& g) { parts[isCommonEntityCode(g.code) ? 0 : 1].push_back(g); };
    return rebuild(groups, first, end, place, parts);
}
