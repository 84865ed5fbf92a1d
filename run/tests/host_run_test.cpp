// The run as a user meets it: planivo-host with the product's module, a script and a drawing.
#include "hostrunner.h"

#include "run/tempblock.h"

#include "database/acdb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kFloorplan = SourcePath("examples/floorplan.dxf");

TEST(RunInHost, TheRunStartsAndAsksForObjectsInTheHostsLanguage)
{
    const std::string settings = FreshDir("run-prompt-settings");
    // The script feeds the command line one entry per line: the command name starts the run, and
    // ESC cancels it at the selection prompt.
    const HostRun english = RunHost({kFloorplan, "--settings-dir", settings}, "PLANIVO\nESC\n");
    EXPECT_EQ(0, english.status) << english.out << english.err;
    EXPECT_NE(std::string::npos, english.out.find("\nPlanivo v. 2.1.30 started...")) << english.out;
    EXPECT_NE(std::string::npos, english.out.find("Select objects or [SEttings/ABout]:"))
        << english.out;

    // The settings folder is the same as in the English run, so the change of language must come
    // from the --locale argument.
    const HostRun russian =
        RunHost({kFloorplan, "--settings-dir", settings, "--locale", "1049"}, "PLANIVO\nESC\n");
    EXPECT_EQ(0, russian.status) << russian.out << russian.err;
    EXPECT_NE(std::string::npos, russian.out.find("Выберите объекты [НАстройки/ИНформация]:"))
        << russian.out;
}

TEST(RunInHost, TheAboutKeywordShowsTheAboutBoxInsideThePrompt)
{
    const std::string settings = FreshDir("run-about-settings");
    // The lower-case "ab" is enough to pick the ABout keyword, whose capitals mark its short form.
    // The prompt then has to come back, and ESC ends the run there.
    const HostRun run = RunHost({kFloorplan, "--settings-dir", settings}, "PLANIVO\nab\nESC\n");
    EXPECT_EQ(0, run.status) << run.out << run.err;
    const std::size_t about = run.out.find("Version: 2.1.30");
    ASSERT_NE(std::string::npos, about) << run.out;
    // The search starts at the about text. Starting from the beginning would find the first prompt
    // and pass even if the prompt never returned.
    EXPECT_NE(std::string::npos, run.out.find("Select objects or [SEttings/ABout]:", about))
        << run.out;
}

// Reads a saved drawing with the platform's own database.
class SavedDrawing {
public:
    // The database is created without default contents, as reading a file into it requires, so the
    // tables hold what the file brings.
    explicit SavedDrawing(const std::string& path) : m_Database(false)
    {
        const std::wstring widePath(path.begin(), path.end());
        m_Status = m_Database.readDxfFile(widePath.c_str());
    }
    bool IsRead() const { return m_Status == Acad::eOk; }
    AcDbDatabase* Database() { return &m_Database; }

    // False also covers a layer table that cannot be opened and a layer that does not exist, so
    // only a true result proves that the layer is there.
    bool IsLayerLocked(const std::wstring& name)
    {
        AcDbLayerTable* table = nullptr;
        if (m_Database.getLayerTable(table, AcDb::kForRead) != Acad::eOk)
            return false;
        AcDbLayerTableRecord* layer = nullptr;
        const bool found = table->getAt(name.c_str(), layer, AcDb::kForRead) == Acad::eOk;
        table->close();
        if (!found)
            return false;
        const bool locked = layer->isLocked();
        layer->close();
        return locked;
    }

    // Erased records are left out of the count. A table that cannot be opened gives -1, which no
    // real count can equal.
    int CountBlocks()
    {
        AcDbBlockTable* table = nullptr;
        if (m_Database.getBlockTable(table, AcDb::kForRead) != Acad::eOk)
            return -1;
        int count = 0;
        for (const AcDbObjectId& id : table->recordIds())
            count += id.isErased() ? 0 : 1;
        table->close();
        return count;
    }

private:
    AcDbDatabase m_Database;
    // Starts as an error, so IsRead is true only after readDxfFile has reported success.
    Acad::ErrorStatus m_Status = Acad::eNotImplementedYet;
};

TEST(RunInHost, EveryWayOutOfARunLeavesTheUsersLayersAndBlocksAsTheyWere)
{
    const std::string folder = FreshDir("run-cleanup");
    const std::string drawing = folder + "/locked.dxf";
    // Sets up what a run could damage: a locked layer with a line on it, an open layer with a
    // circle, and a user's block that already has the name of the run's temporary block.
    ASSERT_TRUE(MakeDrawing(drawing,
                            "doc.layers.add('Walls').lock()\n"
                            "doc.layers.add('Open')\n"
                            "msp.add_line((0, 0), (10, 0), dxfattribs={'layer': 'Walls'})\n"
                            "msp.add_circle((5, 5), 2, dxfattribs={'layer': 'Open'})\n"
                            "doc.blocks.new('MRV_TMP_BTR_1').add_line((0, 0), (1, 1))\n"));
    // An empty line in a script is Enter. After ALL it finishes the selection, and directly after
    // the command it ends the prompt with nothing chosen.
    const struct {
        const char* name;
        const char* script;
    } ways[] = {
        {"objects chosen", "PLANIVO\nALL\n\n"},
        {"selection cancelled", "PLANIVO\nESC\n"},
        {"nothing chosen", "PLANIVO\n\n"},
        {"keyword, then cancelled", "PLANIVO\nse\nclick 2\nESC\n"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // The result goes to a file of its own, so each way starts from the same unchanged
        // locked.dxf.
        const std::string saved = folder + "/out.dxf";
        const HostRun run =
            RunHost({drawing, "--settings-dir", folder, "--save", saved}, way.script);
        EXPECT_EQ(0, run.status) << run.out << run.err;
        SavedDrawing out(saved);
        ASSERT_TRUE(out.IsRead());
        EXPECT_TRUE(out.IsLayerLocked(L"Walls"));
        EXPECT_FALSE(out.IsLayerLocked(L"Open"));
        // A temporary block left in the drawing would raise the count to 4, and a lost user's
        // block would lower it to 2.
        EXPECT_EQ(3, out.CountBlocks()) << "model space, paper space and the user's block";
        // The name is spelled in a different case than in the drawing, since symbol names are
        // looked up without regard to case.
        const AcDbObjectId userBlock = FindSymbolRecord(out.Database(), L"Mrv_Tmp_Btr_1");
        ASSERT_FALSE(userBlock.isNull());
        AcDbObjectPointer<AcDbBlockTableRecord> block(userBlock, AcDb::kForRead);
        ASSERT_EQ(Acad::eOk, block.openStatus());
        // The block must still hold its single line, not erased. Finding the record alone would
        // not show that the cleanup had spared its contents.
        EXPECT_EQ(1u, block->entityIds().size());
        EXPECT_FALSE(block->entityIds().front().isErased());
    }
}

}  // namespace
