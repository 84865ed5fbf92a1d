// A drawing built in code for the run's tests: a default database made the working database
// of an open document, with helpers for blocks, layers and marker entities.
#pragma once

#include "database/acdb.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Entities of two classes, the second derived from the first, to tell exact-class filters
// from kind-of filters.
class RunTestMark : public AcDbEntity {
    ACDB_DECLARE_COPY(RunTestMark)
public:
    ACRX_DECLARE_MEMBERS(RunTestMark);
    RunTestMark() = default;

protected:
    RunTestMark(const RunTestMark&) = default;
};

class RunTestSubMark : public RunTestMark {
    ACDB_DECLARE_COPY(RunTestSubMark)
public:
    ACRX_DECLARE_MEMBERS(RunTestSubMark);
    RunTestSubMark() = default;

protected:
    RunTestSubMark(const RunTestSubMark&) = default;
};

// Layer states a test sets up.
struct LayerState {
    bool off = false;
    bool frozen = false;
    bool locked = false;
    bool hidden = false;
};

class RunDrawingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    AcDbDatabase* Database() const { return m_Database.get(); }

    AcDbObjectId AddBlock(const std::wstring& name);
    // Appends a new entity to the block; its id.
    AcDbObjectId AppendEntity(AcDbObjectId blockId, AcDbEntity* entity);
    AcDbObjectId AppendToModelSpace(AcDbEntity* entity);
    AcDbObjectId AddLayer(const std::wstring& name, const LayerState& state = LayerState());

    LayerState ReadLayerState(AcDbObjectId layerId) const;
    bool IsErasedObject(AcDbObjectId id) const;
    // Ids of the not-erased entities of the block.
    std::size_t CountLiveEntities(AcDbObjectId blockId) const;
    // Layers of the drawing whose names are equal ignoring case (erased ones left out).
    int CountLayersNamed(const std::wstring& name) const;
    std::wstring LayerName(AcDbObjectId layerId) const;

    // What the command line showed since SetUp (warning boxes included).
    std::string CommandLineText() const { return m_CommandLine; }

private:
    std::unique_ptr<AcDbDatabase> m_Database;
    AcDbDatabase* m_PreviousWorking = nullptr;
    std::string m_CommandLine;
};
