#include "run/collection.h"

#include "run/blockexplode.h"
#include "run/expansionbudget.h"
#include "run/namecompare.h"
#include "run/runflags.h"

#include "database/acdb.h"
#include "database/db2dpolyline.h"
#include "database/dbarc.h"
#include "database/dbcurve.h"
#include "database/dbellipse.h"
#include "database/dbhatch.h"
#include "database/dbline.h"
#include "database/dbobjectpool.h"
#include "database/dbpoint.h"
#include "database/dbpolyline.h"
#include "database/dbspline.h"
#include "database/dbtext.h"
#include "database/dbblockref.h"
#include "editor/selection.h"
#include "shell/guard.h"
#include "shell/messageboxes.h"
#include "shell/mrvexception.h"

#include <deque>
#include <iterator>
#include <string>

namespace {

// Classes the host explodes but this database may not model as C++ types; the exact class is
// told by its registered name.
const wchar_t* const kExplodedClassNames[] = {L"AcDbMPolygon", L"AcDb2dPolyline", L"AcDb3dPolyline",
                                              L"AcDbPolyline", L"AcDbRegion",     L"AcDbSpline",
                                              L"AcDbMline",    L"AcDbTable"};

const wchar_t* const kCurveClassNames[] = {L"AcDbLine", L"AcDbArc", L"AcDbCircle", L"AcDbEllipse"};

bool IsExactClassNamed(const AcRxClass* cls, const wchar_t* name)
{
    return std::wcscmp(cls->name(), name) == 0;
}

bool IsResident(const AcDbEntity* entity)
{
    return !entity->blockId().isNull();
}

bool IsVisible(const AcDbEntity* entity)
{
    return entity->visibility() == AcDb::kVisible;
}

void Drop(AcDbEntity* entity)
{
    if (entity && !IsResident(entity))
        delete entity;
}

void InsertCurve(CollectedCurveMap& curves, AcDbObjectId source, AcDbEntity* curve)
{
    const CollectedCurveMap::left_value_type pair(source, curve);
    // The selection comes in the order of the ids, so the end is nearly always the place: there
    // the hint spares the ordered search its comparisons, each a look into two objects' stubs.
    // Elsewhere the plain insert keeps the pairs of one id in the order of insertion.
    if (curves.left.empty() || !(source < std::prev(curves.left.end())->first))
        curves.left.insert(curves.left.end(), pair);
    else
        curves.left.insert(pair);
}

// A copy outside the database, its memory taken from the pool of the collection's copies.
AcDbEntity* CopyInto(DbObjectPool& pool, const AcDbEntity* entity)
{
    DbObjectPoolScope scope(pool);
    return AcDbEntity::cast(entity->clone());
}

// First pass: block references of the exact class apart from everything else.
void SortSelection(const ads_name selection, std::deque<AcDbObjectId>& objects,
                   std::deque<AcDbObjectId>& references)
{
    Adesk::Int32 length = 0;
    if (acedSSLength(selection, &length) != RTNORM)
        return;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name name;
        AcDbObjectId id;
        AcDbObject* object = nullptr;
        if (acedSSName(selection, i, name) == RTNORM && acdbGetObjectId(id, name) == Acad::eOk &&
            acdbOpenObject(object, id, AcDb::kForRead) == Acad::eOk && object) {
            // An insert with rows and columns is a block reference too, one per instance.
            if (object->isA() == AcDbBlockReference::desc() ||
                object->isA() == AcDbMInsertBlock::desc())
                references.push_back(id);
            else
                objects.push_back(id);
            object->close();
        }
        ThrowIfCancelled();
    }
}

// Second pass: every other object exploded into curves; a resident entity taken whole is
// replaced by its clone.
void CollectObjects(const std::deque<AcDbObjectId>& objects, CollectedCurveMap& curves)
{
    DbObjectPool pool;
    for (const AcDbObjectId& id : objects) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk || !entity)
            continue;
        // A plain curve is what most drawings are made of: taken as the explosion would take
        // it, without the explosion's queue and list.
        if (ClassifyEntity(entity) == ENTITY_CURVE) {
            AcDbEntity* copy = IsVisible(entity) ? CopyInto(pool, entity) : nullptr;
            if (copy)
                InsertCurve(curves, id, copy);
            entity->close();
            ThrowIfCancelled();
            continue;
        }
        std::list<AcDbEntity*> pieces;
        ExplodeToCurves(entity, pieces);
        for (AcDbEntity* piece : pieces) {
            if (!piece)
                continue;
            if (!IsResident(piece)) {
                InsertCurve(curves, id, piece);
                continue;
            }
            AcDbEntity* copy = CopyInto(pool, piece);
            if (copy)
                InsertCurve(curves, id, copy);
        }
        entity->close();
        ThrowIfCancelled();
    }
}

}  // namespace

void DeleteCollectedCurves(CollectedCurveMap& curves)
{
    for (auto& pair : curves.right)
        delete pair.first;
    curves.clear();
}

int ClassifyEntity(const AcDbEntity* entity)
{
    if (!entity || !entity->isKindOf(AcDbEntity::desc()))
        return ENTITY_IGNORE;
    const AcRxClass* cls = entity->isA();
    // Nearly every object of a plan is one of these: told by its class record, which carries
    // the very name the lists below would find, without comparing names.
    if (cls == AcDbLine::desc() || cls == AcDbArc::desc() || cls == AcDbCircle::desc() ||
        cls == AcDbEllipse::desc())
        return ENTITY_CURVE;
    for (const wchar_t* name : kExplodedClassNames)
        if (IsExactClassNamed(cls, name))
            return ENTITY_EXPLODE;
    for (const wchar_t* name : kCurveClassNames)
        if (IsExactClassNamed(cls, name))
            return ENTITY_CURVE;
    const std::wstring className = cls->name();
    for (const std::wstring& name : g_ExplodeClassNames)
        if (IsSameNameNoCase(className, name))
            return ENTITY_EXPLODE;
    return ENTITY_IGNORE;
}

int ExplodeToCurves(AcDbEntity* entity, std::list<AcDbEntity*>& output)
{
    std::deque<AcDbEntity*> queue;
    if (entity)
        queue.push_back(entity);
    AcDbVoidPtrArray pieces;
    while (!queue.empty()) {
        AcDbEntity* front = queue.front();
        queue.pop_front();
        switch (ClassifyEntity(front)) {
        case ENTITY_EXPLODE: {
            pieces.setLogicalLength(0);
            const Acad::ErrorStatus status = front->explode(pieces);
            if (status == Acad::eNotApplicable) {
                if (IsVisible(front))
                    output.push_back(front);
                else
                    Drop(front);
                break;
            }
            for (int i = 0; i < pieces.length(); ++i) {
                AcDbEntity* piece = static_cast<AcDbEntity*>(pieces[i]);
                if (piece)
                    queue.push_back(piece);
            }
            pieces.setLogicalLength(0);
            Drop(front);
            break;
        }
        case ENTITY_CURVE:
            if (IsVisible(front))
                output.push_back(front);
            else
                Drop(front);
            break;
        default:
            if (front && front->isKindOf(AcDbEntity::desc()))
                Drop(front);
            break;
        }
    }
    return RESULT_DONE;
}

double GetCurveLength(const AcDbEntity* entity)
{
    const AcDbCurve* curve = AcDbCurve::cast(entity);
    if (!curve)
        return 0.0;
    double endParam = 0.0;
    double length = 0.0;
    curve->getEndParam(endParam);
    if (curve->getDistAtParam(endParam, length) != Acad::eOk)
        return 0.0;
    return length;
}

int CollectCurves(CDivData* /*run*/, const ads_name selection, CollectedCurveMap& curves)
{
    // The top of the collection's work: a cancel or a failure leaves no curve behind.
    std::wstring overBudget;
    const WorkEnd end = GuardTop(L"CollectCurves", [&] {
        std::deque<AcDbObjectId> objects;
        std::deque<AcDbObjectId> references;
        SortSelection(selection, objects, references);
        CollectObjects(objects, curves);
        try {
            CollectBlockReferences(references, curves);
        } catch (const ExpansionTooLarge& e) {
            overBudget = e.Message();
        }
    });
    // A run over the budget stops as a cancel does, with the reason shown.
    if (end != WorkEnd::Completed || !overBudget.empty())
        DeleteCollectedCurves(curves);
    if (!overBudget.empty())
        ShowWarningBox(overBudget);
    return RESULT_DONE;
}
