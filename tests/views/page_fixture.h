#pragma once
// What the input-page tests share: a document with one current route and a grid view joined to it
// (offscreen), a page shown as choosing it in a tree shows it, and routes filled for every input page
// with values that are exact in the formats the pages show (and zero where a page shows nothing), so
// that filling a page and writing its rows back must leave every record as it was.

#include "document/ondrava_pc_doc.h"
#include "model/records.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/ui/grid_ctrl.h"
#include "tests/document/document_fixture.h"
#include "tests/files/project_fixture.h"
#include "views/ondrava_pc_view.h"

#include <QString>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ondrava::test {

// Texts of a row from column `from` to the last.
inline std::vector<QString> RowTexts(const CGridCtrl& grid, int row, int from = 1) {
    std::vector<QString> texts;
    for (int col = from; col < grid.GetColumnCount(); ++col) texts.push_back(grid.GetItemText(row, col));
    return texts;
}

inline std::vector<int> ColumnWidths(const CGridCtrl& grid, int from = 1) {
    std::vector<int> widths;
    for (int col = from; col < grid.GetColumnCount(); ++col) widths.push_back(grid.GetColumnWidth(col));
    return widths;
}

template <std::size_t N>
void SetName(char (&field)[N], const char* gbk) {
    std::memset(field, 0, N);
    std::strncpy(field, gbk, N - 1);
}

// A document with one route "R" (the element method unless told otherwise), current, and the grid
// view on it; settings, backups and messages as the document tests keep them (messages recorded).
class PageTest : public DocumentTestBase {
protected:
    explicit PageTest(int alignmentMethod = 1) : view(&doc) {
        route = AddRoute(doc.m_project, "R", alignmentMethod);
        doc.m_project.currentRoute = 0;
    }

    // The page as a tree shows it: the document's page code, then the views are updated.
    void Show(int page) {
        doc.m_nDataKind = page;
        view.OnUpdate(nullptr, 0);
    }
    CGridCtrl& Grid() { return *view.Grid(); }
    std::vector<QString> Row(int row, int from = 1) { return RowTexts(Grid(), row, from); }
    std::vector<QString> Header() { return RowTexts(Grid(), 0); }

    COndravaPcDoc doc;
    COndravaPcView view;
    CRoute* route = nullptr;
};

// ---- Routes for the pages (each builder adds to what the route has) ----

// Control points P1 (1000.1234, 2000.5678, 10.5, "K1") and P2 (-5, 0.25, 0).
inline void AddControlPoints(COndravaPcDoc& doc) {
    doc.m_controlPointSet.AddPoint(Point("P1", 1000.1234, 2000.5678, 10.5, "K1"));
    doc.m_controlPointSet.AddPoint(Point("P2", -5.0, 0.25, 0.0));
}

// A long chain (front 1100, back 1000) and a short one (front 2000, back 2050).
inline void AddBreakChains(CRoute& route) {
    route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{1100.0, 1000.0});
    route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{2000.0, 2050.0});
}

// Intersection points QD (0, 0), JD1 (1000, 0) with radius 500, ZD (1000, 1000), and the line elements
// they give: straight 500, right arc of length 250π, straight 500.
inline void AddJdLine(CRoute& route) {
    auto jd = [&](const char* name, double n, double e, double radius) {
        JD_POINT point{};
        SetName(point.Name, name);
        point.N = n;
        point.E = e;
        point.Radius = radius;
        route.AddRecord(RK_JDS, point);
    };
    jd("QD", 0.0, 0.0, 0.0);
    jd("JD1", 1000.0, 0.0, 500.0);
    jd("ZD", 1000.0, 1000.0, 0.0);
    // The element method keeps the elements it has (0).
    EXPECT_EQ(route.JdToElements(0.0, 0.0, -1), route.alignmentMethod == 0 ? 1 : 0);
}

// Line elements from (1000, 500) at azimuth 0 and chainage 0 (the start azimuth entered): a straight
// of 100; a left arc of radius 200 and length 100 (0.5 rad: end (1100 + 200 sin 0.5, 300 + 200 cos 0.5)
// at azimuth 360° - 0.5 rad); a spiral from the tangent to a left radius of 300 over 60 (parameter
// √18000). A writer that re-chains the route takes the start from COndravaPcDoc::m_startElement.
inline void AddElementLine(CRoute& route) {
    auto element = [&](double length, double startRadius, double endRadius) {
        ROAD_ELEMENT e{};
        e.Length = length;
        e.StartRadius = startRadius;
        e.EndRadius = endRadius;
        route.AddRecord(RK_SECTIONS, e);
    };
    element(100.0, 0.0, 0.0);
    element(100.0, -200.0, -200.0);
    element(60.0, 0.0, -300.0);
    ROAD_ELEMENT first{};
    route.GetElement(&first, 0);
    first.N = 1000.0;
    first.E = 500.0;
    first.AzimuthEntered = 1;
    route.SetElement(0, route.Version(), first);
    route.RecomputeElementStarts(CRouteProject::kDefaultTolerance, 0);
}

// Grade points (0, 100), (500, 110) radius 3000, (1000, 105); the ends have no radius (the page
// shows none there).
inline void AddGradePoints(CRoute& route) {
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{0.0, 100.0, 0.0});
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{500.0, 110.0, 3000.0});
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{1000.0, 105.0, 0.0});
}

inline TRANSECT_PLATE Plate(std::int16_t side, const char* name, float wide, float slope, float thick, float curb,
                            std::int16_t main) {
    TRANSECT_PLATE plate{};
    plate.Direction = side;
    plate.Main = main;
    SetName(plate.Name, name);
    plate.Wide = wide;
    plate.Slope = slope;
    plate.Thick = thick;
    plate.Curb = curb;
    plate.FirstWidePlusPoint = plate.LastWidePlusPoint = -1;
    plate.FirstSuperElePoint = plate.LastSuperElePoint = -1;
    return plate;
}

// Plates 0 left "行车道" (3.75, -2 %, 0.5, main), 1 left "土路肩" (0.75, -4 %, curb 0.25), 2 right
// "行车道" (3.75, -2 %, 0.5, main). Names are GBK.
inline void AddPlates(CRoute& route) {
    route.AddRecord(RK_TRANSECTS, Plate(1, "\xD0\xD0\xB3\xB5\xB5\xC0", 3.75f, -2.0f, 0.5f, 0.0f, 1));
    route.AddRecord(RK_TRANSECTS, Plate(1, "\xCD\xC1\xC2\xB7\xBC\xE7", 0.75f, -4.0f, 0.0f, 0.25f, 0));
    route.AddRecord(RK_TRANSECTS, Plate(2, "\xD0\xD0\xB3\xB5\xB5\xC0", 3.75f, -2.0f, 0.5f, 0.0f, 1));
}

inline PLATE_CHANGE_POINT ChangePoint(double chainage, std::int16_t plate, std::int16_t transition, float value) {
    PLATE_CHANGE_POINT point{};
    point.Mile = chainage;
    point.nSection = plate;
    point.Gradient = transition;
    point.value = value;
    return point;
}

// Tunnel "T1" (0 to 500, current) with the templates 0 excavation "KW", 1 primary support "CZ", 2
// secondary lining "EC"; template 0 holds a left arc (radius 5, 90 degrees), a left line (dx 1.5,
// dy 2.25) and a right arc (radius 5, 30.5 degrees).
inline void AddTunnel(CRoute& route) {
    TUNNEL tunnel{};
    SetName(tunnel.Name, "T1");
    tunnel.Length = 500.0;
    route.AddRecord(RK_TUNNELS, tunnel);
    route.SetCurrentTunnel(0);
    int type = 0;
    for (const char* name : {"KW", "CZ", "EC"}) {
        TUNNEL_MODEL model{};
        SetName(model.Name, name);
        model.Type = type++;
        route.AddRecord(RK_TUNNEL_MODELS, model);
    }
    route.AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{1e9, 1e9, -5.0, 90.0}, 0);
    route.AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{1.5, 2.25, -1e9, 0.0}, 0);
    route.AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{1e9, 1e9, 5.0, 30.5}, 0);
}

// Widening points of plate 0 at 50 (3.75, linear) and 100 (3.5, cubic) and of plate 2 at 100 (4.0,
// cubic: a shared row shows one transition); crossfall points of plates 0 and 2 at 20 (-2.5 and 3,
// linear). Sorted, so that the plates' index ranges are set. Needs AddPlates.
inline void AddPlateChanges(CRoute& route) {
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(50.0, 0, 0, 3.75f));
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(100.0, 0, 1, 3.5f));
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(100.0, 2, 1, 4.0f));
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(20.0, 0, 0, -2.5f));
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(20.0, 2, 0, 3.0f));
    route.SortWidePlusPoints();
    route.SortSuperElePoints();
}

// The section designs, template changes, centre-line offsets and a feature point of the tunnel of
// AddTunnel, sorted as the pages sort them, each template number naming a template of its layer.
inline void AddTunnelLists(CRoute& route) {
    route.AddRecord(RK_TUNNEL_SECTIONS, TUNNEL_SECTION{-1.0, 0, 1, 2, -0.5, 0.0, 0.0}, 0);
    route.AddRecord(RK_TUNNEL_SECTIONS, TUNNEL_SECTION{3.0, 0, 1, 2, 0.25, 1.5, 2.5}, 0);
    route.AddRecord(RK_TUNNEL_MILES, TUNNEL_MILE{120.5, 2, 0, 1, 2, 0.0f, 0.0f}, 0);
    route.AddRecord(RK_TUNNEL_MILES, TUNNEL_MILE{300.0, 1, 0, 1, 2, 1.5f, 2.25f}, 0);
    route.AddRecord(RK_TUNNEL_OFFSETS, TUNNEL_OFFSET{0.0, 1, 0.0f}, 0);
    route.AddRecord(RK_TUNNEL_OFFSETS, TUNNEL_OFFSET{100.0, 2, 2.0f}, 0);
    TUNNEL_POINT point{};
    SetName(point.Name, "GD");
    point.x = 7.25;
    point.y = -3.5;
    route.AddRecord(RK_TUNNEL_POINTS, point, 0);
}

inline SIDE_SLOPE SideSlope(const char* name, int type) {
    SIDE_SLOPE slope{};
    SetName(slope.Name, name);
    slope.Type = type;
    return slope;
}

// Side-slope templates 0 "F" (fill: a platform 2 wide at -3 %, a fixed-height slope 8 high at 1:1.5
// and a free slope 1:1.75, both kept negative as fill templates keep them) and 1 "C" (cut: a
// trapezoid ditch); slope data on both sides at 100 (sudden) and 200 (gradual), fill "F", cut "C".
// Values the step type does not show are 0.
inline void AddSideSlopes(CRoute& route) {
    route.AddRecord(RK_SIDE_SLOPES, SideSlope("F", 0));
    route.AddRecord(RK_SIDE_SLOPES, SideSlope("C", 1));
    route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{0, 2.0f, -3.0f, 0.0f, 0.0f, 0.0f}, 0);
    route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{3, 8.0f, -1.5f, 0.0f, 0.0f, 0.0f}, 0);
    route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{4, -1.75f, 0.0f, 0.0f, 0.0f, 0.0f}, 0);
    route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{2, 1.0f, 0.5f, 0.75f, 1.25f, 0.25f}, 1);
    for (int side : {1, 2}) {
        route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{100.0, 0, 0, 1}, side);
        route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{200.0, 1, 0, 1}, side);
    }
}

// Bridge "B1" (current) with models 0 "M0" (relative) and 1 "M1" (absolute); piers "0#" at 150.5
// (90°30', 1.25 right, model 0, rotate first, 12.5) and "1#" at 180 (75°15', 0, model 1, offset
// first, 0); model 0 holds a pile "Z1" (1.5, -2.25, diameter 1.2) and a cap corner "J1" (0.5, 0.75).
inline void AddBridge(CRoute& route) {
    BRIDGE bridge{};
    SetName(bridge.Name, "B1");
    bridge.Mile = 150.0;
    bridge.Length = 50.0;
    route.AddRecord(RK_BRIDGES, bridge);
    route.SetCurrentBridge(0);
    for (int type : {0, 1}) {
        BRIDGE_MODEL model{};
        SetName(model.Name, type == 0 ? "M0" : "M1");
        model.Type = type;
        route.AddRecord(RK_BRIDGE_MODELS, model, 0);
    }
    auto item = [&](const char* name, double mile, double angle, double distance, double z, int model, int type) {
        BRIDGE_ITEM pier{};
        SetName(pier.Name, name);
        pier.Mile = mile;
        pier.Angle = angle;
        pier.Distance = distance;
        pier.Z = z;
        pier.Model = static_cast<std::uint16_t>(model);
        pier.Type = static_cast<std::uint16_t>(type);
        route.AddRecord(RK_BRIDGE_ITEMS, pier, 0);
    };
    item("0#", 150.5, 90.5, 1.25, 12.5, 0, 0);
    item("1#", 180.0, 75.25, 0.0, 0.0, 1, 1);
    BRIDGE_AXIS pile{};
    SetName(pile.Name, "Z1");
    pile.dx = 1.5;
    pile.dy = -2.25;
    pile.diameter = 1.2;
    route.AddRecord(RK_BRIDGE_AXES, pile, 0);
    BRIDGE_AXIS corner{};
    SetName(corner.Name, "J1");
    corner.Type = 1;
    corner.dx = 0.5;
    corner.dy = 0.75;
    route.AddRecord(RK_BRIDGE_AXES, corner, 0);
}

// A slab culvert at 100 (skew 75°15', square make, widths 2 and 2.5, lengths 10 and 12, centre 101.25,
// crossfall 1.5 %) and a wing wall at 200 (skew 90°, turning 30°30', 4 segments).
inline void AddConstructs(CRoute& route) {
    CONSTRUCT culvert{};
    culvert.Type = CT_SLAB_CULVERT;
    culvert.MakeType = CM_SQUARE;
    culvert.Mile = 100.0;
    culvert.Angle = 75.25;
    culvert.FrontWidth = 2.0f;
    culvert.BackWidth = 2.5f;
    culvert.LeftLength = 10.0f;
    culvert.RightLength = 12.0f;
    culvert.CenterHeight = 101.25f;
    culvert.Slope = 1.5f;
    route.AddRecord(RK_CONSTRUCTS, culvert);
    CONSTRUCT wall{};
    wall.Type = CT_WING_WALL;
    wall.Mile = 200.0;
    wall.Angle = 90.0;
    wall.FrontWidth = 1.0f;
    wall.LeftLength = 6.0f;
    wall.RightLength = 30.5f;
    wall.CenterHeight = 99.5f;
    wall.Slope = 4.0f;
    route.AddRecord(RK_CONSTRUCTS, wall);
}

// Every input page of an element route with records: control points, broken chains, line elements,
// grade points, plates with their change points, side slopes, the tunnel with all its lists, the
// bridge, structures and two section-query stations (50 and 150). The values are exact in the
// formats the pages show, so that writing a filled row back changes no record (the element writer
// re-chains from m_startElement, which is set to the first element's start).
inline void AddEveryInput(COndravaPcDoc& doc, CRoute& route) {
    AddControlPoints(doc);
    AddBreakChains(route);
    AddElementLine(route);
    doc.m_startElement = Point("", 1000.0, 500.0, 0.0);
    doc.m_dStartChainage = 0.0;
    AddGradePoints(route);
    AddPlates(route);
    AddPlateChanges(route);
    AddSideSlopes(route);
    AddTunnel(route);
    AddTunnelLists(route);
    AddBridge(route);
    AddConstructs(route);
    doc.m_sectionStations = {50.0, 150.0};
}

} // namespace ondrava::test
