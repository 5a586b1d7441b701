// The drawing sent to a CAD program, against the scripted stand-in: what is sent for each kind of
// entity and what is left out, the layers and line types first, the progress told, which lists each
// list set sends, and how a refused entity ends the export.

#include "drawing/acad_export.h"

#include "platform/text_codec.h"
#include "tests/support/scripted_acad_link.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// Red is in the lowest byte and blue in the highest. The export turns these two into the CAD
// colour numbers 1 and 5, while grey is passed on as its full value, 0x808080 or 8421504.
constexpr int kRed = 0x0000FF;
constexpr int kBlue = 0xFF0000;
constexpr int kGrey = 0x808080;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The start is limited to the size of the list, so an export that stopped early gives an empty
// result instead of an iterator past the end.
std::vector<std::string> From(const std::vector<std::string>& operations, std::size_t first) {
    return {operations.begin() + static_cast<std::ptrdiff_t>(std::min(first, operations.size())), operations.end()};
}

// rfind with position 0 can only match at the start, so this counts the operations that begin with
// the prefix.
int Count(const std::vector<std::string>& operations, const std::string& prefix) {
    int n = 0;
    for (const std::string& op : operations)
        if (op.rfind(prefix, 0) == 0) ++n;
    return n;
}

// The 31 layers and two line types open every list's export.
constexpr std::size_t kPreamble = 33;

// The coordinates come in groups of three, so twelve numbers make four vertices.
void AddPline(CGraphData& list, int colour, int layer, std::vector<double> xyz) {
    list.AddPline(colour, 1, 0, layer, 1, static_cast<int>(xyz.size() / 3), xyz.data(), 0);
}

TEST(AcadExport, SendsLayersLineTypesAndEachEntityWithItsLook) {
    CGraphData list;
    CGraphData::CGraphPoint point;
    point.x = 7;
    list.AppendPoint(point); // points are not sent
    // The 3 selects DASHDOT and the 11 is an index into the layers in the order they were added,
    // which is why ops[11] is checked by name below.
    list.AddLine(kRed, 1, 3, 11, 1, 0, 0, 10, 0);
    list.AddLine(kRed, 1, 0, 1, 1, 5, 5, 5.00005, 5.00009);                  // zero length
    AddPline(list, kRed, 1, {1, 1, 0, 1.00005, 1, 0, 1, 1.00009, 0});       // one distinct vertex
    // Of the four vertices, the second equals the first and the fourth is only 0.00001 from the
    // third, so (0, 0) and (3, 4) are left. Layer 40 lies beyond the 31 layers, so the polyline
    // goes to layer "0".
    AddPline(list, kGrey, 40, {0, 0, 0, 0, 0, 0, 3, 4, 0, 3.00001, 4, 0});  // a repeated vertex dropped
    list.AddCircle(kRed, 1, 0, 1, 1, 0, 3, 3, 0.0005);                       // too small
    list.AddArc(kBlue, 1, 1, 2, 1, 0, 2, 2, 5, 0, std::numbers::pi / 2);
    // The list holds the text in GBK and its angle in degrees. The link receives UTF-8 and
    // radians, so 90 becomes 1.5708, and the width is sent as a share of the height, 1.5 / 2 =
    // 0.75.
    list.AddText(0, 3, 1, 2.0f, 1.5f, Utf8ToGbk("桩号K1"), 0, 4, 6, 90);

    CadScript script;
    ScriptedAcadLink link(script);
    ASSERT_EQ(ExportGraphDataToAcad(link, nullptr, list), 1);

    const auto& ops = script.operations;
    ASSERT_GE(ops.size(), kPreamble);
    EXPECT_EQ(Count(ops, "AddLayer "), 31);
    EXPECT_EQ(ops[0], "AddLayer 交点线");
    EXPECT_EQ(ops[11], "AddLayer 开挖轮廓线");
    EXPECT_EQ(ops[30], "AddLayer 计算结果");
    EXPECT_EQ(ops[31], "LoadLineType DASHED acad.lin");
    EXPECT_EQ(ops[32], "LoadLineType DASHDOT acad.lin");
    const std::vector<std::string> entities = {
        "AddLine 0 0 10 0", "SetColour 1", "SetLayer 开挖轮廓线", "SetLineTypeScale 0.1", "SetLineType DASHDOT",
        // Grey keeps its RGB value; a layer outside the table is "0"; polylines are drawn solid.
        "AddPolyline 0 0 3 4", "SetColour 8421504", "SetLayer 0", "SetLineTypeScale 0.1", "SetLineType Continuous",
        "AddArc 2 2 5 0 1.5708", "SetColour 5", "SetLayer 点位", "SetLineTypeScale 0.1", "SetLineType DASHED",
        // π/2 and 1.5 / 2; no line type on a text.
        "AddText 桩号K1 4 6 2", "SetTextRotation 1.5708", "SetTextWidthFactor 0.75", "SetColour 0",
        "SetLayer 文字标注"};
    // The whole sequence is compared, so it also proves that the point, the zero-length line, the
    // collapsed polyline and the tiny circle sent nothing, and that each entity's settings follow
    // directly after it.
    EXPECT_EQ(From(ops, kPreamble), entities);
}

TEST(AcadExport, LeavesOutEntitiesWithValuesThatAreNotFiniteAndTextsWithoutHeight) {
    CGraphData list;
    // Each entity up to the texts has one bad value, in a different field from kind to kind: a
    // coordinate, a vertex, a centre, a radius, a width and an angle. One bad vertex is enough to
    // drop a whole polyline.
    list.AddLine(kRed, 1, 0, 1, 1, 0, kNaN, 1, 1);
    AddPline(list, kRed, 1, {0, 0, 0, std::numeric_limits<double>::infinity(), 1, 0});
    list.AddCircle(kRed, 1, 0, 1, 1, 0, kNaN, 0, 2);
    list.AddArc(kRed, 1, 0, 1, 1, 0, 0, 0, kNaN, 0, 1);
    list.AddText(kRed, 1, 1, 2.0f, std::numeric_limits<float>::infinity(), "x", 0, 0, 0, 0);
    list.AddText(kRed, 1, 1, 2.0f, 1.0f, "y", 0, 0, 0, kNaN);
    list.AddText(kRed, 1, 1, 0.0f, 1.0f, "z", 0, 0, 0, 0); // its width factor would be infinite
    // A valid line at the end shows that a left-out entity is skipped and does not stop the
    // export.
    list.AddLine(kRed, 1, 0, 1, 1, 0, 0, 1, 1);

    CadScript script;
    ScriptedAcadLink link(script);
    std::vector<int> told;
    ASSERT_EQ(ExportGraphDataToAcad(link, [&](int p) { told.push_back(p); }, list), 1);
    const std::vector<std::string> entities = {"AddLine 0 0 1 1", "SetColour 1", "SetLayer 线元",
                                               "SetLineTypeScale 0.1", "SetLineType Continuous"};
    EXPECT_EQ(From(script.operations, kPreamble), entities);
    // The export still ends at 100 although most of its entities were left out.
    EXPECT_EQ(told.back(), 100);
}

TEST(AcadExport, TellsEachNewPercentageTenAfterPointsAndLinesAndAHundredAtTheEnd) {
    // 31 layers + 9 points + 60 lines: one step is one percent.
    CGraphData list;
    CGraphData::CGraphPoint point;
    for (int i = 0; i < 9; ++i) list.AppendPoint(point);
    // Each line has length 1, so none is left out as too short.
    for (int i = 0; i < 60; ++i) list.AddLine(kRed, 1, 0, 1, 1, i, 0, i, 1);
    std::vector<int> expected;
    // The layers bring the count to 31 and the points to 40. A plain 10 follows, the lines run
    // from 41 to 100, and then come another 10 and the closing 100. The values therefore fall
    // twice, and a listener must not expect them only to rise.
    for (int p = 1; p <= 40; ++p) expected.push_back(p);
    expected.push_back(10);
    for (int p = 41; p <= 100; ++p) expected.push_back(p);
    expected.push_back(10);
    expected.push_back(100);

    CadScript script;
    ScriptedAcadLink link(script);
    std::vector<int> told;
    ASSERT_EQ(ExportGraphDataToAcad(link, [&](int p) { told.push_back(p); }, list), 1);
    EXPECT_EQ(told, expected);

    // Without a listener the export runs the same.
    CadScript quiet;
    ScriptedAcadLink quietLink(quiet);
    EXPECT_EQ(ExportGraphDataToAcad(quietLink, nullptr, list), 1);
    // Progress is only reported: the operations sent are the same with and without a listener.
    EXPECT_EQ(quiet.operations, script.operations);
}

TEST(AcadExport, ARefusedEntityEndsTheExportThere) {
    struct Row {
        const char* name;
        const char* refused; // the operation's prefix
        const char* lastSent;
    } rows[] = {
        {"line", "AddLine", "AddLine 0 0 1 0"},
        {"polyline", "AddPolyline", "AddPolyline 0 0 1 1"},
        {"circle", "AddCircle", "AddCircle 0 0 2"},
        {"arc", "AddArc", "AddArc 0 0 2 0 1"},
        {"text", "AddText", "AddText t 0 0 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CGraphData list;
        list.AddLine(kRed, 1, 0, 1, 1, 0, 0, 1, 0);
        AddPline(list, kRed, 1, {0, 0, 0, 1, 1, 0});
        list.AddCircle(kRed, 1, 0, 1, 1, 0, 0, 0, 2);
        list.AddArc(kRed, 1, 0, 1, 1, 0, 0, 0, 2, 0, 1);
        list.AddText(kRed, 1, 1, 2.0f, 1.0f, "t", 0, 0, 0, 0);
        list.AddLine(kRed, 1, 0, 1, 1, 5, 5, 6, 6); // after every kind: never sent
        CadScript script;
        const std::string refused = row.refused;
        // The prefix is copied into a string that the function owns. "AddLine" does not match
        // "AddLayer", so the layers still go through and the refusal hits the entity itself.
        script.fails = [refused](const std::string& op) { return op.rfind(refused, 0) == 0; };
        ScriptedAcadLink link(script);
        std::vector<int> told;
        EXPECT_EQ(ExportGraphDataToAcad(link, [&](int p) { told.push_back(p); }, list), 0);
        // Nothing is set on an entity that was not added, and nothing follows.
        EXPECT_EQ(script.operations.back(), row.lastSent);
        // The closing 100 stands for a complete export, so a listener must not get it here.
        EXPECT_NE(told.back(), 100);
    }
}

TEST(AcadExport, ListSetsSendPlanDetailOrBothAndAFailedPlanStopsBeforeTheDetail) {
    CGraphData plan;
    // The plan holds only a line and the detail only a circle, so each operation shows which list
    // it came from.
    plan.AddLine(kRed, 1, 0, 1, 1, 0, 0, 1, 0);
    CGraphData detail;
    detail.AddCircle(kRed, 1, 0, 1, 1, 0, 0, 0, 2);
    struct Row {
        // Set 1 is the plan, 2 the detail and 3 both. Each list sends its own 31 layers, so both
        // make 62; with the plan refused the count stays at 31, which shows that the detail never
        // began. An unknown set sends nothing and returns 0.
        const char* name;
        int set;
        bool planFails;
        int result;
        int layerAdds;
        std::vector<std::string> adds;
    } rows[] = {
        {"plan", 1, false, 1, 31, {"AddLine 0 0 1 0"}},
        {"detail", 2, false, 1, 31, {"AddCircle 0 0 2"}},
        {"both, plan first", 3, false, 1, 62, {"AddLine 0 0 1 0", "AddCircle 0 0 2"}},
        {"plan refused", 3, true, 0, 31, {"AddLine 0 0 1 0"}},
        {"unknown set", 0, false, 0, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CadScript script;
        if (row.planFails) script.fails = [](const std::string& op) { return op.rfind("AddLine", 0) == 0; };
        ScriptedAcadLink link(script);
        EXPECT_EQ(ExportDrawingToAcad(link, nullptr, plan, detail, row.set), row.result);
        EXPECT_EQ(Count(script.operations, "AddLayer "), row.layerAdds);
        std::vector<std::string> adds;
        // Keeps the entities only: layers are filtered out by name, and the line types and
        // settings do not begin with "Add".
        for (const std::string& op : script.operations)
            if (op.rfind("Add", 0) == 0 && op.rfind("AddLayer", 0) != 0) adds.push_back(op);
        EXPECT_EQ(adds, row.adds);
    }
}

} // namespace
