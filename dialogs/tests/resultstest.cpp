/*
 * Draws four rectangles, lets the pick pipeline find them as areas, and gives the tests ways to
 * read the outcome back. SetUp clears the process-wide debug log first, since MessageBoxCount
 * counts markers in its text. Groups, model space and layers are read through objects opened for
 * reading, and what cannot be opened is left out or comes back empty. SavedGroups goes further and
 * has ezdxf audit and read the saved drawing, so it checks the file and not the objects in memory.
 */
#include "dialogs/tests/resultstest.h"

#include "platform/database/tests/dxftestutil.h"

#include "database/dbdict.h"
#include "database/dbsymtb.h"
#include "database/dbtext.h"
#include "windows/debugout.h"

void ResultsDrawingTest::SetUp()
{
    PickTest::SetUp();
    // Message boxes are counted in the debug log, which outlives a test in one test process.
    PlvDebugLogClear();
    // Each list is left, bottom, right, top; the first two share the edge x = 10 and have areas of
    // 50 and 30.
    DrawAndFindAreas({{0, 0, 10, 5}, {10, 0, 16, 5}, {30, 0, 34, 3}, {40, 0, 42, 2}});
    ASSERT_EQ(4u, m_Run->m_FoundAreas.size());
}

std::vector<GroupRecord> ResultsDrawingTest::Groups() const
{
    std::vector<GroupRecord> groups;
    AcDbDictionary* dictionary = nullptr;
    if (db->getGroupDictionary(dictionary, AcDb::kForRead) != Acad::eOk)
        return groups;
    for (const AcDbDictionary::Entry& entry : dictionary->entries()) {
        AcDbObjectPointer<AcDbGroup> group(entry.id, AcDb::kForRead);
        if (group.openStatus() != Acad::eOk)
            continue;
        AcDbObjectIdArray ids;
        group->allEntityIds(ids);
        groups.push_back(
            GroupRecord{entry.name, std::vector<AcDbObjectId>(ids.begin(), ids.end())});
    }
    // Opened through a raw pointer, so it has to be closed by hand, unlike the groups, whose smart
    // pointers close them.
    dictionary->close();
    return groups;
}

int ResultsDrawingTest::MessageBoxCount() const
{
    const std::wstring log = PlvDebugLogText();
    int count = 0;
    for (std::size_t at = log.find(L"[MessageBox]"); at != std::wstring::npos;
         at = log.find(L"[MessageBox]", at + 1))
        ++count;
    return count;
}

std::vector<AcDbObjectId> ResultsDrawingTest::ModelSpaceEntitiesOf(AcRxClass* entityClass) const
{
    std::vector<AcDbObjectId> found;
    AcDbObjectPointer<AcDbBlockTableRecord> space(db->modelSpaceId(), AcDb::kForRead);
    if (space.openStatus() != Acad::eOk)
        return found;
    for (const AcDbObjectId& id : space->entityIds()) {
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.openStatus() == Acad::eOk && entity->isA() == entityClass)
            found.push_back(id);
    }
    return found;
}

AcDbObjectId ResultsDrawingTest::AppendLabel(const std::wstring& text)
{
    return addToModelSpace(new AcDbText(AcGePoint3d(1, 1, 0), text.c_str(), AcDbObjectId(), 1.0));
}

std::wstring ResultsDrawingTest::LayerName(AcDbObjectId layerId)
{
    // The last argument opens erased layers too, so their names can still be read.
    AcDbObjectPointer<AcDbLayerTableRecord> layer(layerId, AcDb::kForRead, true);
    return layer.openStatus() == Acad::eOk ? layer->name() : std::wstring();
}

std::string ResultsDrawingTest::SavedGroups(const std::string& name)
{
    const std::string path = dbtest::scratchDir(name) + "/saved.dxf";
    // EXPECT and not ASSERT, which would need a function that returns void.
    EXPECT_EQ(Acad::eOk, db->dxfOut(dbtest::widen(path).c_str()));
    EXPECT_EQ("", dbtest::auditWithEzdxf(path));
    std::string output;
    EXPECT_EQ(0, dbtest::runPython("import ezdxf\n"
                                   "doc = ezdxf.readfile(r'" +
                                       path +
                                       "')\n"
                                       "for name, group in doc.groups:\n"
                                       "    print(name[:2], sorted(e.dxftype() for e in group))\n",
                                   output))
        << output;
    return output;
}
