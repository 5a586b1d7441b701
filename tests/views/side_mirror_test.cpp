// Making one road side the mirror image of the other: the items of a tunnel contour template and
// the plates of the standard cross section.

#include "tests/views/page_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace ondrava::test {
namespace {

using SideMirrorTest = PageTest;

std::vector<std::vector<double>> Items(const CRoute& route, int model) {
    std::vector<std::vector<double>> items;
    for (int i = 0, n = route.GetRecordCount(RK_MODEL_ITEMS, model); i < n; ++i) {
        MODEL_ITEM item{};
        route.GetModelItem(&item, i, model);
        items.push_back({item.dx, item.dy, item.radius, item.angle});
    }
    return items;
}

// The left side of a template from its right side: the right items stay, the left ones go, and each
// right item comes again on the left with radius -|r| and the height difference negated where one is
// given. No to the question, and the command of the other side, change nothing.
TEST_F(SideMirrorTest, LeftSideOfATunnelTemplate) {
    TUNNEL tunnel{};
    route->AddRecord(RK_TUNNELS, tunnel);
    route->SetCurrentTunnel(0);
    route->AddRecord(RK_TUNNEL_MODELS, TUNNEL_MODEL{});
    route->AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{1e9, 1e9, -4.0, 20.0}, 0);  // left arc
    route->AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{1e9, 1e9, 5.0, 30.5}, 0);   // right arc
    route->AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{1.5, 2.25, 1e9, 0.0}, 0);   // right line
    route->AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{-0.5, 1e9, 3.0, 10.0}, 0);  // right, no height given
    const auto before = Items(*route, 0);
    doc.m_nCurrentRecord = 0;
    doc.m_nSide = 1;
    Show(DK_TUNNEL_EXCAVATION);
    view.OnSameAsOtherSide(true); // "与左侧相同" while the left side is shown: nothing to do
    messages.Answer(IDNO);
    view.OnSameAsOtherSide(false);
    EXPECT_EQ(Items(*route, 0), before);
    EXPECT_FALSE(doc.IsModified());

    messages.Answer(IDYES);
    view.OnSameAsOtherSide(false);
    const std::vector<std::vector<double>> mirrored = {
        {1e9, 1e9, 5.0, 30.5}, {1.5, 2.25, 1e9, 0.0}, {-0.5, 1e9, 3.0, 10.0},
        {1e9, 1e9, -5.0, 30.5}, {1.5, -2.25, -1e9, 0.0}, {-0.5, 1e9, -3.0, 10.0}};
    EXPECT_EQ(Items(*route, 0), mirrored);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"此操作将删除本侧原来的数据，是否继续？",
                                                          "此操作将删除本侧原来的数据，是否继续？"}));
    EXPECT_TRUE(doc.IsModified());
    // The page shows the left side again: three items and the blank row.
    EXPECT_EQ(Grid().GetRowCount(), 5);
    EXPECT_EQ(Grid().GetItemData(1, 0), 3);
}

// The right side of the standard cross section from its left side: copies of the left plates in
// their order, with no change points; the right plate's points go, the left plates keep theirs.
TEST_F(SideMirrorTest, RightPlatesFromTheLeftOnes) {
    AddPlates(*route);
    AddPlateChanges(*route);
    doc.m_nSide = 2;
    Show(DK_TRANSECT);
    messages.Answer(IDYES);
    view.OnSameAsOtherSide(true);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"此操作将删除路幅的加宽或超高数据，是否继续？"});
    ASSERT_EQ(route->GetRecordCount(RK_TRANSECTS), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TRANSECT_PLATE plate{}, source{};
        route->GetTransect(&plate, i);
        route->GetTransect(&source, i % 2);
        EXPECT_EQ(plate.Direction, i < 2 ? 1 : 2);
        EXPECT_STREQ(plate.Name, source.Name);
        EXPECT_EQ(plate.Wide, source.Wide);
        EXPECT_EQ(plate.Main, source.Main);
        if (i >= 2) {
            EXPECT_EQ(plate.FirstWidePlusPoint, -1);
            EXPECT_EQ(plate.FirstSuperElePoint, -1);
        }
    }
    // Plate 0 keeps its widening points at 50 and 100 and its crossfall at 20.
    EXPECT_EQ(route->GetRecordCount(RK_WIDE_PLUS_POINTS), 2);
    EXPECT_EQ(route->GetRecordCount(RK_SUPER_ELE_POINTS), 1);
    TRANSECT_PLATE first{};
    route->GetTransect(&first, 0);
    EXPECT_EQ(first.FirstWidePlusPoint, 0);
    EXPECT_EQ(first.LastWidePlusPoint, 1);
    EXPECT_EQ(route->GetTransectWidthAtChainage(100.0, 0), 3.5f);
    EXPECT_EQ(Grid().GetRowCount(), 4); // the two copies and the blank row
    EXPECT_TRUE(doc.IsModified());
}

} // namespace
} // namespace ondrava::test
