// Fills of listed areas as transient graphics: their look, their highlight, an area filled
// again after it left the list, and the clearing at the end.
#include "dialogs/areafills.h"
#include "dialogs/tests/resultstest.h"
#include "dialogs/viewcapture.h"

#include "database/dbhatch.h"
#include "database/dbpolyline.h"
#include "editor/transients.h"
#include "editor/views.h"

#include <cmath>

namespace {

// Attaches CAreaFills to a plane and a viewport list, adds fills for the fixture's areas and
// judges the outcome mainly by the recorded transients, sorted by entity class. Every test calls
// Add first, since highlighting, hiding and Find address an area by the id of an area already
// added. A fill counts as one hatch; a highlight adds a second hatch and a polyline, so the two
// counts together tell which of them is on screen.
AcCmColor Rgb(int red, int green, int blue)
{
    AcCmColor color;
    color.setRGB(red, green, blue);
    return color;
}

class AreaFillsTest : public ResultsDrawingTest {
protected:
    void SetUp() override
    {
        ResultsDrawingTest::SetUp();
        // Attach is handed the address of this list, so the number 2 put in here is the viewport
        // the first test expects in each fill's record.
        m_Viewports.append(2);
        m_Fills.Attach(AcGePlane::kXYPlane, &m_Viewports);
    }

    // The shown transients of one kind of entity.
    template <class Entity>
    std::vector<PlvTransientRecord> Shown() const
    {
        std::vector<PlvTransientRecord> shown;
        // The records keep their order, so a test can take index 0 as the fill and index 1 as the
        // red copy shown after it.
        for (const PlvTransientRecord& record : PlvTransientRecords())
            if (Entity::cast(record.drawn.get()))
                shown.push_back(record);
        return shown;
    }

    // Declared before m_Fills and therefore destroyed after it, because m_Fills was given this
    // array's address.
    AcArray<int> m_Viewports;
    CAreaFills m_Fills;
};

TEST_F(AreaFillsTest, AFillIsShownThreeQuartersOpaqueInItsColourAndTheHighlightOnlyOnRequest)
{
    m_Fills.Add(Rgb(200, 120, 101), *A());
    std::vector<PlvTransientRecord> hatches = Shown<AcDbHatch>();
    ASSERT_EQ(1u, hatches.size());
    EXPECT_EQ(kAcGiMain, hatches[0].mode);
    EXPECT_EQ(std::vector<int>({2}), hatches[0].viewports);
    EXPECT_EQ(200, hatches[0].color.red());
    EXPECT_EQ(120, hatches[0].color.green());
    EXPECT_EQ(101, hatches[0].color.blue());
    // A byte of alpha cannot hold 0.75 exactly: 191/255 is about 0.749, which the tolerance lets
    // through.
    EXPECT_NEAR(0.75, hatches[0].transparency.alphaPercent(), 0.01);
    EXPECT_TRUE(Shown<AcDbPolyline>().empty());

    m_Fills.ShowHighlight(A()->GetId());
    hatches = Shown<AcDbHatch>();
    ASSERT_EQ(2u, hatches.size());
    EXPECT_EQ(1, hatches[1].color.colorIndex()) << "red copy of the fill";
    EXPECT_NEAR(1.0, hatches[1].transparency.alphaPercent(), 0.01);
    const std::vector<PlvTransientRecord> outlines = Shown<AcDbPolyline>();
    ASSERT_EQ(1u, outlines.size());
    EXPECT_EQ(2, outlines[0].color.colorIndex()) << "yellow outline";
    EXPECT_EQ(kAcGiDirectTopmost, outlines[0].mode);

    // Three transients are up here: the fill, its red copy and the outline. Hiding the highlight
    // has to take down two of them, leaving 1, and hiding the fill removes the last.
    m_Fills.HideHighlight(A()->GetId());
    EXPECT_EQ(1u, PlvTransientCount());
    m_Fills.HideFill(A()->GetId());
    EXPECT_EQ(0u, PlvTransientCount());
    ASSERT_NE(nullptr, m_Fills.Find(A()->GetId())) << "the entry stays with its entities";
    EXPECT_EQ(1u, m_Fills.Find(A()->GetId())->m_Fills.size());
}

TEST_F(AreaFillsTest, AnAreaFilledAgainShowsOneFillAndOneHighlightNeverTwo)
{
    m_Fills.Add(Rgb(100, 100, 100), *B());
    m_Fills.ShowHighlight(B()->GetId());
    // The area leaves the list (its fill goes, its highlight waits for the next pass) and is
    // picked again.
    m_Fills.HideFill(B()->GetId());
    m_Fills.Add(Rgb(250, 250, 250), *B());

    std::vector<PlvTransientRecord> hatches = Shown<AcDbHatch>();
    ASSERT_EQ(1u, hatches.size()) << "no stale highlight and no earlier fill under the new one";
    // A red of 250, not 100, shows that the one hatch left is the second fill and not the first.
    EXPECT_EQ(250, hatches[0].color.red());
    EXPECT_FALSE(m_Fills.Find(B()->GetId())->m_HighlightShown);

    m_Fills.ShowHighlight(B()->GetId());
    EXPECT_EQ(2u, Shown<AcDbHatch>().size());
    EXPECT_EQ(1u, Shown<AcDbPolyline>().size());
    // Adding again replaces the entities held by the entry. Had they been appended, the counts
    // would be 2 fills and 4 highlight entities.
    EXPECT_EQ(1u, m_Fills.Find(B()->GetId())->m_Fills.size());
    EXPECT_EQ(2u, m_Fills.Find(B()->GetId())->m_Highlights.size());
}

TEST_F(AreaFillsTest, FillsLieOnTheWorkingPlane)
{
    const AcGeVector3d normal = AcGeVector3d(0, 1, 1).normal();
    // This second Attach replaces the XY plane from SetUp and comes before any Add, so no entity
    // is built on the earlier plane.
    m_Fills.Attach(AcGePlane(AcGePoint3d(0, 0, 3), normal), &m_Viewports);
    m_Fills.Add(Rgb(120, 130, 140), *C());
    m_Fills.ShowHighlight(C()->GetId());
    ASSERT_EQ(3u, PlvTransientCount());
    for (const PlvTransientRecord& record : PlvTransientRecords()) {
        const AcGeVector3d drawn = AcDbHatch::cast(record.drawn.get())
                                       ? AcDbHatch::cast(record.drawn.get())->normal()
                                       : AcDbPolyline::cast(record.drawn.get())->normal();
        EXPECT_TRUE(drawn.isEqualTo(normal)) << drawn.x << " " << drawn.y << " " << drawn.z;
    }
}

TEST_F(AreaFillsTest, ClearingTakesEveryFillAndHighlightOffAndRefreshesTheViewNowAndThen)
{
    for (auto area : {A(), B(), C(), D()})
        m_Fills.Add(Rgb(150, 150, 150), *area);
    m_Fills.ShowHighlight(A()->GetId());
    // Four fills and the two highlight entities of A make more than 4, so the clearing below has
    // both kinds to remove.
    ASSERT_GT(PlvTransientCount(), 4u);

    AcDbViewTableRecord view;
    CaptureCurrentView(view);
    const unsigned before = PlvViewChangeCount();
    ViewRefreshCounter refresh(view, 3);
    m_Fills.Clear(refresh);
    EXPECT_EQ(before + 1, PlvViewChangeCount()) << "after the third of four areas";
    // With a step of 3, four areas give one refresh inside Clear and leave one area over; Finish
    // covers that one, which makes the second view change.
    refresh.Finish();
    EXPECT_EQ(before + 2, PlvViewChangeCount());
    EXPECT_EQ(0u, PlvTransientCount());
    EXPECT_TRUE(m_Fills.Entries().empty());
}

}  // namespace
