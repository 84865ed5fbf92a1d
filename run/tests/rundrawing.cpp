/*
 * Gives each test a drawing of its own and the helpers that fill and inspect it. SetUp makes a new
 * database the working one, opens it as a document and starts to gather command line text;
 * TearDown undoes this and hands back the database that was working before. The adding helpers
 * close what they open and return ids, so a test holds ids rather than open pointers. The reading
 * helpers report a failed open as a test failure.
 */
#include "run/tests/rundrawing.h"

#include "run/tempblock.h"

#include "editor/cmdline.h"
#include "editor/docman.h"
#include "windows/debugout.h"

#include <boost/algorithm/string/predicate.hpp>

ACRX_CONS_DEFINE_MEMBERS(RunTestMark, AcDbEntity);
ACRX_CONS_DEFINE_MEMBERS(RunTestSubMark, RunTestMark);

// The temporary block id, the debug log and the script input are global and outlive a test, so
// they are reset here. Starting and closing the input at once leaves an empty script, so no answer
// of an earlier test can reach a prompt of this one.
void RunDrawingTest::SetUp()
{
    m_Database.reset(new AcDbDatabase(true));
    m_PreviousWorking = acdbHostApplicationServices()->workingDatabase();
    acdbHostApplicationServices()->setWorkingDatabase(m_Database.get());
    PlvOpenDocument(m_Database.get(), L"run-test.dxf");
    g_TemporaryBlockId.setNull();
    PlvDebugLogClear();
    PlvInputStart(PlvInputMode::Script);
    PlvInputClose();
    PlvCmdLineSetSink([this](const std::string& text) { m_CommandLine += text; });
}

void RunDrawingTest::TearDown()
{
    // The sink holds a pointer to this fixture and must go before the fixture does.
    PlvCmdLineSetSink({});
    PlvCloseDocument();
    g_TemporaryBlockId.setNull();
    // Done before the reset below, so that the host is not left with a pointer to a destroyed
    // database.
    acdbHostApplicationServices()->setWorkingDatabase(m_PreviousWorking);
    m_Database.reset();
}

AcDbObjectId RunDrawingTest::AddBlock(const std::wstring& name)
{
    AcDbObjectId blockId;
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(Acad::eOk, m_Database->getBlockTable(table, AcDb::kForWrite));
    AcDbBlockTableRecord* block = new AcDbBlockTableRecord();
    EXPECT_EQ(Acad::eOk, block->setName(name.c_str()));
    EXPECT_EQ(Acad::eOk, table->add(blockId, block));
    block->close();
    table->close();
    return blockId;
}

// The database owns the entity once it is appended. It is closed here, so the caller goes on with
// the returned id and must not delete the pointer.
AcDbObjectId RunDrawingTest::AppendEntity(AcDbObjectId blockId, AcDbEntity* entity)
{
    AcDbObjectId entityId;
    AcDbBlockTableRecord* block = nullptr;
    EXPECT_EQ(Acad::eOk, acdbOpenObject(block, blockId, AcDb::kForWrite));
    EXPECT_EQ(Acad::eOk, block->appendAcDbEntity(entityId, entity));
    entity->close();
    block->close();
    return entityId;
}

AcDbObjectId RunDrawingTest::AppendToModelSpace(AcDbEntity* entity)
{
    return AppendEntity(m_Database->modelSpaceId(), entity);
}

AcDbObjectId RunDrawingTest::AddLayer(const std::wstring& name, const LayerState& state)
{
    AcDbObjectId layerId;
    AcDbLayerTable* table = nullptr;
    EXPECT_EQ(Acad::eOk, m_Database->getLayerTable(table, AcDb::kForWrite));
    AcDbLayerTableRecord* layer = new AcDbLayerTableRecord();
    EXPECT_EQ(Acad::eOk, layer->setName(name.c_str()));
    layer->setIsOff(state.off);
    layer->setIsFrozen(state.frozen);
    layer->setIsLocked(state.locked);
    layer->setIsHidden(state.hidden);
    EXPECT_EQ(Acad::eOk, table->add(layerId, layer));
    layer->close();
    table->close();
    return layerId;
}

LayerState RunDrawingTest::ReadLayerState(AcDbObjectId layerId) const
{
    LayerState state;
    AcDbObjectPointer<AcDbLayerTableRecord> layer(layerId, AcDb::kForRead);
    EXPECT_EQ(Acad::eOk, layer.openStatus());
    // The expectation above does not stop the test, so a failed open returns a state with every
    // flag false instead of using the layer.
    if (layer.openStatus() != Acad::eOk)
        return state;
    state.off = layer->isOff();
    state.frozen = layer->isFrozen();
    state.locked = layer->isLocked();
    state.hidden = layer->isHidden();
    return state;
}

bool RunDrawingTest::IsErasedObject(AcDbObjectId id) const
{
    return id.isErased();
}

std::size_t RunDrawingTest::CountLiveEntities(AcDbObjectId blockId) const
{
    // The last argument also opens an erased block, so its entities can be counted after the
    // record itself is gone.
    AcDbObjectPointer<AcDbBlockTableRecord> block(blockId, AcDb::kForRead, true);
    EXPECT_EQ(Acad::eOk, block.openStatus());
    if (block.openStatus() != Acad::eOk)
        return 0;
    std::size_t count = 0;
    for (const AcDbObjectId& id : block->entityIds())
        count += id.isErased() ? 0 : 1;
    return count;
}

// Walks the records instead of asking the table for the name, so duplicates show: live layers
// "Walls" and "WALLS" would give 2.
int RunDrawingTest::CountLayersNamed(const std::wstring& name) const
{
    AcDbLayerTable* table = nullptr;
    EXPECT_EQ(Acad::eOk, m_Database->getLayerTable(table, AcDb::kForRead));
    int count = 0;
    for (const AcDbObjectId& id : table->recordIds()) {
        if (!id.isErased() && boost::algorithm::iequals(LayerName(id), name))
            ++count;
    }
    table->close();
    return count;
}

// Opens erased layers too; a layer that cannot be opened gives an empty name.
std::wstring RunDrawingTest::LayerName(AcDbObjectId layerId) const
{
    AcDbObjectPointer<AcDbLayerTableRecord> layer(layerId, AcDb::kForRead, true);
    return layer.openStatus() == Acad::eOk ? layer->name() : std::wstring();
}
