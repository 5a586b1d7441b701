#include "model/geometry.h"
#include "model/route.h"
#include "model/tunnel_contour.h"
#include "tests/model/section_fixture.h"
#include "tests/model/structure_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

constexpr double kNone = 1e9;

struct Breaks {
    double vertical, horizontal, radial;
    std::string direction;
};

Breaks BreakAt(const TUNNEL_CONTOUR& contour, double height, double offset) {
    COORDINATE out;
    EXPECT_EQ(ComputeContourPointBreak(&out, &contour, offset, height), 1);
    return {out.X, out.Y, out.Z, NameOf(out.Name, sizeof out.Name)};
}

// The end of each item when the sides are walked from the crown.
std::vector<PlanePoint> Joints(const TUNNEL_CONTOUR& contour) {
    std::vector<PlanePoint> joints;
    for (int s : {-1, 1}) {
        PlanePoint at{contour.archHeight, 0};
        for (const MODEL_ITEM& item : contour.items) {
            const double radius = item.radius;
            if (s * radius < 0) continue;
            at = {at.x + item.dx, at.y + item.dy};
            joints.push_back(at);
        }
    }
    return joints;
}

void ExpectItem(const MODEL_ITEM& item, double dx, double dy, double radius, double angle,
                double within = 1e-9) {
    EXPECT_NEAR(item.dx, dx, within);
    EXPECT_NEAR(item.dy, dy, within);
    EXPECT_NEAR(item.radius, radius, within);
    EXPECT_NEAR(item.angle, angle, within);
}

// Circle geometry of the semicircle of radius 5 about the origin: at (3, -3) the point lies
// 5 - √18 = 0.7574 inside, the arc is 1 m above it (X = 4 at Y = -3) and 1 m to its left.
TEST(TunnelContour, PointsAgainstASemicircle) {
    const TUNNEL_CONTOUR semicircle = Contour(5, kSemicircle);
    const struct {
        double height, offset;
        double vertical, horizontal, radial;
        const char* direction;
    } cases[] = {
        {3, -3, 1.0, -1.0, 5 - std::sqrt(18.0), "315.000000"},
        {4, -4, 3 - 4.0, -3 - -4.0, 5 - std::sqrt(32.0), "315.000000"},
        {3, -4, 0, 0, 0, "306.869898"}, // on the arc
        {3, 3, 1.0, 1.0, 5 - std::sqrt(18.0), " 45.000000"},
    };
    for (const auto& c : cases) {
        const Breaks b = BreakAt(semicircle, c.height, c.offset);
        EXPECT_NEAR(b.vertical, c.vertical, 1e-9) << c.height << ", " << c.offset;
        EXPECT_NEAR(b.horizontal, c.horizontal, 1e-9) << c.height << ", " << c.offset;
        EXPECT_NEAR(b.radial, c.radial, 1e-9) << c.height << ", " << c.offset;
        EXPECT_EQ(b.direction, c.direction);
    }
    // Below the springing nothing is met.
    const Breaks below = BreakAt(semicircle, -2, -7);
    EXPECT_EQ(below.vertical, kNone);
    EXPECT_EQ(below.horizontal, kNone);
    EXPECT_EQ(below.radial, kNone);
    EXPECT_EQ(below.direction, "");

    // The point is measured from the contour's design line.
    TUNNEL_CONTOUR shifted = semicircle;
    shifted.Distance = 0.5f;
    EXPECT_NEAR(BreakAt(shifted, 3, -2.5).radial, 5 - std::sqrt(18.0), 1e-9);
}

// On the horseshoe (the semicircle on 3 m walls) the point (-1, -4.8) is 0.2 inside the left wall,
// which lies 0.2 to its left, and the arc passes 2.4 above it (X = 1.4 at Y = -4.8).
TEST(TunnelContour, PointsAgainstAHorseshoe) {
    const Breaks b = BreakAt(Contour(5, kHorseshoe), -1, -4.8);
    EXPECT_NEAR(b.radial, 0.2, 1e-9);
    EXPECT_NEAR(b.horizontal, -0.2, 1e-9);
    EXPECT_NEAR(b.vertical, 2.4, 1e-9);
    EXPECT_EQ(b.direction, "270.000000");
    EXPECT_NEAR(BreakAt(Contour(5, kHorseshoe), -2, -5.5).radial, -0.5, 1e-9); // outside: over-break
}

TEST(TunnelContour, CompletesChordsAndAngles) {
    TUNNEL_CONTOUR byChord = Contour(5, kSemicircle);
    TUNNEL_CONTOUR byAngle = Contour(5, kSemicircleByAngle);
    EXPECT_EQ(CompleteContourItems(&byChord), 2);
    EXPECT_EQ(CompleteContourItems(&byAngle), 2);
    for (const TUNNEL_CONTOUR* contour : {&byChord, &byAngle}) {
        ExpectItem(contour->items[0], -5, -5, -5, 90);
        ExpectItem(contour->items[1], -5, 5, 5, 90);
    }
    // A chord below 0.001 is left as it is.
    TUNNEL_CONTOUR tiny = Contour(5, {Item(0.0005, 0, 5, 0), Item(-5, 5, 5, 0)});
    EXPECT_EQ(CompleteContourItems(&tiny), 1);
    ExpectItem(tiny.items[0], 0.0005, 0, 5, 0);
}

// A chord longer than the diameter by rounding is the diameter; one that is plainly longer has no
// arc. A negative angle asks GetContourItemAzimuth for the larger arc over the chord.
TEST(TunnelContour, ChordsLongerThanTheDiameter) {
    const struct {
        double chord, storedAngle, angle, startDirection;
    } cases[] = {
        {10.0000001, 0, 180, 270},
        {12, 0, 0, 180},
        {10, 0, 180, 270},
        {5 * std::sqrt(2.0), 0, 90, 225 + 45},
        {5 * std::sqrt(2.0), -1, 270, 225 + 135},
    };
    for (const auto& c : cases) {
        // A left item whose chord runs straight down the left side, from (0, 0) to (-chord, 0) turned
        // to 225° for the quarter arc.
        const double direction = c.chord == 5 * std::sqrt(2.0) ? 225 : 180;
        const PlanePoint d = DistanceAzimuthToDelta(c.chord, direction);
        MODEL_ITEM item = Item(d.x, d.y, -5, c.storedAngle);
        EXPECT_NEAR(GetContourItemAzimuth(&item, 270), std::fmod(c.startDirection, 360.0), 1e-6) << c.chord;
        EXPECT_NEAR(item.angle, c.angle, 1e-6) << c.chord;
        if (c.storedAngle == 0) {
            TUNNEL_CONTOUR contour = Contour(5, {Item(d.x, d.y, -5, 0)});
            CompleteContourItems(&contour);
            EXPECT_NEAR(contour.items[0].angle, c.angle, 1e-6) << c.chord;
        }
    }
    // Given by its angle, an item takes its chord from the running direction.
    MODEL_ITEM byAngle = Item(1e9, 1e9, 5, 90);
    EXPECT_NEAR(GetContourItemAzimuth(&byAngle, 90), 90, 1e-9);
    ExpectItem(byAngle, -5, 5, 5, 90);
    MODEL_ITEM straight = Item(-3, 0, 1e9, 12);
    EXPECT_NEAR(GetContourItemAzimuth(&straight, 0), 180, 1e-9);
    EXPECT_EQ(double{straight.angle}, 0.0);
}

TEST(TunnelContour, GrowsOutwardAlongItsNormals) {
    TUNNEL_CONTOUR semicircle = Contour(5, kSemicircle);
    EXPECT_EQ(OffsetTunnelContour(&semicircle, 0.3), 1);
    EXPECT_FLOAT_EQ(semicircle.archHeight, 5.3f);
    ExpectItem(semicircle.items[0], -5.3, -5.3, -5.3, 0);
    ExpectItem(semicircle.items[1], -5.3, 5.3, 5.3, 0);
    EXPECT_NEAR(BreakAt(semicircle, 3, -3).radial, 5.3 - std::sqrt(18.0), 1e-6); // 1.0574

    // Thinner than a millimetre: nothing moves.
    TUNNEL_CONTOUR same = Contour(5, kSemicircle);
    EXPECT_EQ(OffsetTunnelContour(&same, 0.0005), 0);
    EXPECT_EQ(same.archHeight, 5.0f);
    ExpectItem(same.items[0], -5, -5, -5, 90);

    // The walls move out to ±5.3 and meet the grown arc where it touches them, at height 0.
    TUNNEL_CONTOUR horseshoe = Contour(5, kHorseshoe);
    EXPECT_EQ(OffsetTunnelContour(&horseshoe, 0.3), 1);
    const std::vector<PlanePoint> joints = Joints(horseshoe);
    const PlanePoint expected[] = {{0, -5.3}, {-3, -5.3}, {0, 5.3}, {-3, 5.3}};
    ASSERT_EQ(joints.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(joints[i].x, expected[i].x, 1e-6) << i;
        EXPECT_NEAR(joints[i].y, expected[i].y, 1e-6) << i;
    }
    EXPECT_NEAR(BreakAt(horseshoe, -1, -4.8).radial, 0.5, 1e-6);

    // A straight roof sloping off the crown, 2 down over 4 out, on 3 m walls. Its line moved out by
    // 0.3 is X = 5 + |Y|/2 + 0.3·√1.25; the grown roof runs from the grown crown (5.3, 0) to where
    // that line meets the moved wall at |Y| = 4.3, and the walls stand at ±4.3.
    TUNNEL_CONTOUR roof = Contour(5, {Item(-2, -4, -1e9), Item(-3, 0, -1e9), Item(-2, 4, 1e9), Item(-3, 0, 1e9)});
    EXPECT_EQ(OffsetTunnelContour(&roof, 0.3), 1);
    const double eaves = 5 - 4.3 / 2 + 0.3 * std::sqrt(1.25); // 3.1854
    const std::vector<PlanePoint> roofJoints = Joints(roof);
    const PlanePoint roofExpected[] = {{eaves, -4.3}, {0, -4.3}, {eaves, 4.3}, {0, 4.3}};
    ASSERT_EQ(roofJoints.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(roofJoints[i].x, roofExpected[i].x, 1e-6) << i;
        EXPECT_NEAR(roofJoints[i].y, roofExpected[i].y, 1e-6) << i;
    }
    EXPECT_NEAR(eaves, 3.1854, 5e-5);
    // A point 1 inside the grown wall is measured against the wall where it stands.
    EXPECT_NEAR(BreakAt(roof, 1, -3.3).horizontal, -1.0, 1e-6);

    // Shrinking past the radius collapses each arc to nothing, without a NaN anywhere.
    TUNNEL_CONTOUR collapsed = Contour(5, kHorseshoe);
    EXPECT_EQ(OffsetTunnelContour(&collapsed, -6), 1);
    EXPECT_EQ(collapsed.archHeight, -1.0f);
    ExpectItem(collapsed.items[0], 0, 0, -1e9, 0);
    for (const MODEL_ITEM& item : collapsed.items)
        EXPECT_TRUE(std::isfinite(item.dx) && std::isfinite(item.dy) && std::isfinite(item.radius));
    const Breaks b = BreakAt(collapsed, 0, 0);
    EXPECT_TRUE(std::isfinite(b.vertical) && std::isfinite(b.horizontal) && std::isfinite(b.radial));
}

// A straight template and a template with a quarter arc of radius -5 on the left side.
struct BlendScene {
    CRoute route{nullptr};
    int arc = AddTemplate(route, "arc", 5, {Item(-5, -5, -5), Item(-5, 5, 1e9)});
    int straight = AddTemplate(route, "straight", 6, {Item(-5, -5, -1e9), Item(-5, 5, 5)});
};

TEST(TunnelContour, BlendingTowardAStraightOpensTheArc) {
    BlendScene scene;
    const struct {
        int from, to;
        double ratio, left, right;
    } cases[] = {
        {scene.arc, scene.straight, 0, -5, 1e9},
        {scene.arc, scene.straight, 0.25, -5 / 0.75, 5 / 0.25},
        {scene.arc, scene.straight, 0.5, -10, 10},
        {scene.arc, scene.straight, 1, -1e9, 5},
        {scene.straight, scene.arc, 0.25, -20, 5 / 0.75},
    };
    for (const auto& c : cases) {
        TUNNEL_CONTOUR contour;
        ASSERT_EQ(scene.route.BlendTunnelModels(&contour, c.from, c.to, c.ratio), 1);
        ASSERT_EQ(contour.items.size(), 2u);
        EXPECT_NEAR(contour.items[0].radius, c.left, 1e-9) << c.ratio;
        EXPECT_NEAR(contour.items[1].radius, c.right, 1e-9) << c.ratio;
        // The chord of 7.07 m always fits its blended arc.
        CompleteContourItems(&contour);
        for (const MODEL_ITEM& item : contour.items)
            EXPECT_TRUE(std::isfinite(item.angle));
    }
}

TEST(TunnelContour, BlendedRatiosZeroAndOneAreEachTemplate) {
    BlendScene scene;
    for (const auto& [ratio, alone] : {std::pair{0.0, scene.arc}, std::pair{1.0, scene.straight}}) {
        TUNNEL_CONTOUR blended, single;
        ASSERT_EQ(scene.route.BlendTunnelModels(&blended, scene.arc, scene.straight, ratio), 1);
        ASSERT_EQ(scene.route.BlendTunnelModels(&single, alone, alone, 0.3), 1); // same template: ratio 1
        EXPECT_EQ(blended.archHeight, single.archHeight);
        ASSERT_EQ(blended.items.size(), single.items.size());
        for (std::size_t i = 0; i < single.items.size(); ++i)
            EXPECT_EQ(std::memcmp(&blended.items[i], &single.items[i], sizeof(MODEL_ITEM)), 0)
                << ratio << " " << i;
        EXPECT_EQ(NameOf(blended.name1, 13), "arc");
        EXPECT_EQ(NameOf(blended.name2, 13), "straight");
        EXPECT_EQ(blended.Distance, 0.0f);
    }
    TUNNEL_CONTOUR contour;
    contour.items.push_back(Item(1, 1, 1));
    EXPECT_EQ(scene.route.BlendTunnelModels(&contour, scene.arc, 7, 0.5), 0);
    EXPECT_TRUE(contour.items.empty());
}

// A route whose tunnel runs from 0 to 1000, with change points from `points`.
struct TunnelScene {
    CRoute route{nullptr};
    int small = AddTemplate(route, "small", 5, kSemicircle);
    int large = AddTemplate(route, "large", 6, {Item(-6, -6, -6), Item(-6, 6, 6)});
    TunnelScene() {
        AddStraightRoute(route);
        AddTunnel(route, 0, 1000);
    }
    TUNNEL_CONTOUR At(double chainage, int layer = TL_EXCAVATION) const {
        TUNNEL_CONTOUR contour;
        route.BuildTunnelContour(chainage, &contour, layer);
        return contour;
    }
};

TEST(TunnelContour, ChangePointsBlendOrHoldTheirTemplates) {
    TunnelScene scene;
    scene.route.AddRecord(RK_TUNNEL_MILES, ChangePointAt(100, 1, scene.small, 1, 2), 0);
    scene.route.AddRecord(RK_TUNNEL_MILES, ChangePointAt(200, 0, scene.large, 2, 3), 0);

    const TUNNEL_CONTOUR middle = scene.At(150);
    EXPECT_NEAR(middle.archHeight, 5.5, 1e-5);
    EXPECT_NEAR(middle.upperBench, 1.5, 1e-5);
    EXPECT_NEAR(middle.lowerBench, 2.5, 1e-5);
    EXPECT_NEAR(middle.items[0].dx, -5.5, 1e-5);
    EXPECT_EQ(NameOf(middle.name1, 13), "small");
    EXPECT_EQ(NameOf(middle.name2, 13), "large");
    EXPECT_EQ(middle.layer, TL_EXCAVATION);

    // 0.4 mm before a change point counts as at it; before the first one no template applies.
    const TUNNEL_CONTOUR atFirst = scene.At(99.9996);
    EXPECT_EQ(atFirst.archHeight, 5.0f);
    EXPECT_EQ(NameOf(atFirst.name2, 13), "small");
    EXPECT_EQ(scene.At(99.9994).items.size(), 0u);
    EXPECT_EQ(scene.At(230).archHeight, 6.0f); // after the last: the last

    // Gradient 0: the template holds up to the next change point.
    TUNNEL_MILE held;
    scene.route.GetTunnelMile(&held, 0, 0);
    held.Gradient = 0;
    char* stored = scene.route.GetTunnelMileAddress(0, 0);
    scene.route.ScrambleRecord(reinterpret_cast<char*>(&held), RK_TUNNEL_MILES, -1);
    std::memcpy(stored, &held, sizeof held);
    EXPECT_EQ(scene.At(150).archHeight, 5.0f);
    EXPECT_EQ(scene.At(199.999).archHeight, 5.0f);
    EXPECT_EQ(scene.At(199.999).upperBench, 1.0f);
    EXPECT_EQ(scene.At(199.9996).archHeight, 6.0f);
}

TEST(TunnelContour, ChangePointsWithoutATemplateForTheLayerArePassedOver) {
    TunnelScene scene;
    TUNNEL_MILE liningOnly = ChangePointAt(150, 1, scene.large);
    liningOnly.nWaTemplate = -1;
    scene.route.AddRecord(RK_TUNNEL_MILES, ChangePointAt(100, 1, scene.small), 0);
    scene.route.AddRecord(RK_TUNNEL_MILES, liningOnly, 0);
    scene.route.AddRecord(RK_TUNNEL_MILES, ChangePointAt(300, 0, scene.large), 0);
    EXPECT_NEAR(scene.At(200).archHeight, 5.5, 1e-5);                      // small toward large at 300
    EXPECT_NEAR(scene.At(200, TL_SECONDARY_LINING).archHeight, 6.0, 1e-5); // large from 150
}

// Section designs at cross slopes -2 % (small) and 2 % (large), chosen by the tunnel's slope plate.
TEST(TunnelContour, SectionDesignsFollowTheCrossSlope) {
    const struct {
        float plateSlope;
        double archHeight;
    } cases[] = {{-3, 5}, {-2, 5}, {0, 5.5}, {1, 5.75}, {2, 6}, {3, 6}};
    for (const auto& c : cases) {
        TunnelScene scene;
        AddPlate(scene.route, {.direction = SS_RIGHT, .wide = 3.75f, .slope = c.plateSlope, .main = true});
        TUNNEL tunnel;
        scene.route.GetTunnel(&tunnel, 0);
        tunnel.SlopePlate = 0;
        scene.route.SetTunnel(tunnel, 0, -1);
        TUNNEL_SECTION unset{};
        unset.Slope = 0;
        unset.nWaTemplate = unset.nOneTemplate = unset.nTwoTemplate = -1;
        TUNNEL_SECTION low{}, high{};
        low.Slope = -2;
        low.nWaTemplate = scene.small;
        low.nOneTemplate = low.nTwoTemplate = high.nOneTemplate = high.nTwoTemplate = -1;
        low.UpperBench = 1;
        high.Slope = 2;
        high.nWaTemplate = scene.large;
        high.UpperBench = 3;
        scene.route.AddRecord(RK_TUNNEL_SECTIONS, low, 0);
        scene.route.AddRecord(RK_TUNNEL_SECTIONS, unset, 0); // without a template: passed over
        scene.route.AddRecord(RK_TUNNEL_SECTIONS, high, 0);

        const TUNNEL_CONTOUR contour = scene.At(500);
        EXPECT_NEAR(contour.archHeight, c.archHeight, 1e-5) << c.plateSlope;
        EXPECT_NEAR(contour.upperBench, 1 + (c.archHeight - 5) * 2, 1e-5) << c.plateSlope;
        EXPECT_EQ(scene.At(500, TL_PRIMARY_SUPPORT).items.size(), 0u); // no design for that layer
    }
}

TEST(TunnelContour, NothingAppliesGivesAnEmptyContour) {
    TunnelScene scene;
    scene.route.AddRecord(RK_TUNNEL_MILES, ChangePointAt(0, 0, scene.small, 1, 1), 0);
    scene.route.AddRecord(RK_TUNNEL_MILES, ChangePointAt(500, 0, 9, 1, 1), 0); // no template 9
    for (const auto& [chainage, layer] :
         {std::pair{1500.0, 0}, std::pair{100.0, 3}, std::pair{100.0, -1}, std::pair{600.0, 0}}) {
        TUNNEL_CONTOUR contour = Contour(4, kSemicircle);
        EXPECT_EQ(scene.route.BuildTunnelContour(chainage, &contour, layer), 0) << chainage << " " << layer;
        EXPECT_TRUE(contour.items.empty());
        EXPECT_EQ(contour.archHeight, 0.0f);
        EXPECT_EQ(contour.upperBench, 0.0f);
        EXPECT_EQ(NameOf(contour.name1, 13), "");
    }
    TUNNEL_CONTOUR contour;
    EXPECT_EQ(scene.route.BuildTunnelContour(100, &contour, TL_EXCAVATION), 1);
}

// Typed by radius and central angle the semicircle gives the same contour and the same breaks as
// typed by its chords, also through a blend.
TEST(TunnelContour, ItemsTypedByAngleBuildTheSameContour) {
    TunnelScene scene;
    const int byAngle = AddTemplate(scene.route, "angle", 5, kSemicircleByAngle);
    scene.route.AddRecord(RK_TUNNEL_MILES, ChangePointAt(100, 1, scene.small), 0);
    scene.route.AddRecord(RK_TUNNEL_MILES, ChangePointAt(200, 1, byAngle), 0);
    scene.route.AddRecord(RK_TUNNEL_MILES, ChangePointAt(300, 1, scene.large), 0);
    for (double chainage : {150.0, 200.0, 250.0}) {
        const TUNNEL_CONTOUR contour = scene.At(chainage);
        const double r = chainage <= 200 ? 5 : 5.5;
        ASSERT_EQ(contour.items.size(), 2u);
        ExpectItem(contour.items[0], -r, -r, -r, 0, 1e-5);
        ExpectItem(contour.items[1], -r, r, r, 0, 1e-5);
        EXPECT_NEAR(BreakAt(contour, 3, -3).radial, r - std::sqrt(18.0), 1e-5) << chainage;
        EXPECT_NEAR(BreakAt(contour, 3, -3).vertical, std::sqrt(r * r - 9) - 3, 1e-5) << chainage;
    }
}

TEST(TunnelContour, TunnelPointBreakMeasuresFromTheCentreLineElevation) {
    TunnelScene scene;
    AddGradePoint(scene.route, 0, 100);
    AddGradePoint(scene.route, 1000, 110);
    const int shifted = AddTemplate(scene.route, "shifted", 5, kSemicircle, TL_EXCAVATION, 0.5);
    scene.route.AddRecord(RK_TUNNEL_MILES, ChangePointAt(0, 0, shifted), 0);
    const TUNNEL_CONTOUR contour = scene.At(300);
    EXPECT_EQ(contour.Distance, 0.5f);
    COORDINATE out;
    // Grade line 103 at 300: the point is 3 up and 3 left of the tunnel's centre line.
    ASSERT_EQ(scene.route.ComputeTunnelPointBreak(&out, &contour, -2.5, 106, 300), 1);
    EXPECT_NEAR(out.Z, 5 - std::sqrt(18.0), 1e-9);
    EXPECT_NEAR(out.X, 1.0, 1e-9);
    EXPECT_NEAR(out.Y, -1.0, 1e-9);
    EXPECT_EQ(NameOf(out.Name, sizeof out.Name), "315.000000");
    // On the right: 4 up and 1 right of the centre line.
    ASSERT_EQ(scene.route.ComputeTunnelPointBreak(&out, &contour, 1.5, 107, 300), 1);
    EXPECT_NEAR(out.Z, 5 - std::sqrt(17.0), 1e-9);
    EXPECT_NEAR(out.X, std::sqrt(24.0) - 4, 1e-9);

    ASSERT_EQ(scene.route.ComputeTunnelPointBreak(&out, &contour, -2.5, 106, 1500), 0);
    EXPECT_EQ(double{out.X}, kNone);
    EXPECT_EQ(double{out.Y}, kNone);
    EXPECT_EQ(double{out.Z}, kNone);
}

// Clearing leaves an empty contour that can be built again and destroyed, also after a failed
// build (run under AddressSanitizer).
TEST(TunnelContour, ClearingLeavesAReusableContour) {
    TunnelScene scene;
    scene.route.AddRecord(RK_TUNNEL_MILES, ChangePointAt(0, 0, scene.small), 0);
    {
        TUNNEL_CONTOUR contour;
        ASSERT_EQ(scene.route.BuildTunnelContour(100, &contour, 0), 1);
        ClearTunnelContour(&contour);
        ClearTunnelContour(&contour);
        EXPECT_TRUE(contour.items.empty());
        ASSERT_EQ(scene.route.BuildTunnelContour(100, &contour, 0), 1);
        EXPECT_EQ(contour.items.size(), 2u);
    }
    {
        TUNNEL_CONTOUR contour;
        EXPECT_EQ(scene.route.BuildTunnelContour(5000, &contour, 0), 0);
        ClearTunnelContour(&contour);
        EXPECT_TRUE(contour.items.empty());
    }
    ClearTunnelContour(nullptr);
}

} // namespace
