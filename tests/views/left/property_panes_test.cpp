// The property panes of the road-design view: what the route pane shows and how each value is
// written back, the read-only project, and the bridge, tunnel and tunnel-template panes.

#include "model/route_project.h"
#include "tests/views/left/work_view_fixture.h"

#include <cfloat>
#include <cmath>
#include <functional>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// What the panes offer before any fill: initial texts, option lists, whether only an option may be
// picked, and what is created disabled.
TEST(WorkViewPanes, PropertiesAsCreated) {
    CWorkView view;
    CPropertyGridProperty* const route = nullptr;
    CPropertyGridProperty* const bridge = view.BridgePane()->GetProperty(0);
    CPropertyGridProperty* const pier = view.BridgePane()->GetProperty(1);
    CPropertyGridProperty* const tunnel = view.TunnelPane()->GetProperty(0);
    const struct {
        CPropertyGridProperty* group; // null: the route pane, found by name
        int sub;
        const char* name;
        const char* initial;
        const char* options; // joined by '|'
        bool fixed;
        bool enabled;
    } cases[] = {
        {route, 0, "计算精度(mm)", "0.1", "", false, true},
        {route, 0, "曲线形式", "交点法", "交点法|线元法", true, true},
        {route, 0, "起算点位置", "1", "", false, true},
        {route, 0, "输入方式", "长度", "线元长度|终点桩号", true, false},
        {route, 0, "桩号标注", "", "显示标注|不显示标注", true, true},
        {route, 0, "平面图形", "", "显示设计线|显示板块线|显示道路边线", true, true},
        {route, 0, "计算方式", "传统算法", "传统算法|精确算法", true, true},
        {route, 0, "高程设计线", "道路中线", "平面设计线|中分带两侧|弯道内侧|弯道外侧|道路左侧|道路右侧",
         true, true},
        {route, 0, "超高图", "主板块", "横断面|主板块|全部板块", true, true},
        {bridge, 1, "计算类型", "", "弯桥弯做|弯桥直做", true, true},
        {bridge, 4, "结束桩号", "", "", false, false},
        // Offered, yet free to type: any other text stores the relative type.
        {pier, 1, "坐标类型", "", "墩台相对坐标|路线绝对坐标", false, true},
        {tunnel, 3, "结束桩号", "", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPropertyGridProperty* property =
            c.group == nullptr ? view.FindProperty(QString::fromUtf8(c.name)) : c.group->GetSubItem(c.sub);
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->GetName().toStdString(), c.name);
        EXPECT_EQ(property->GetValue().toStdString(), c.initial);
        QStringList options;
        for (int i = 0; i < property->GetOptionCount(); ++i)
            options << property->GetOption(i);
        EXPECT_EQ(options.join(QLatin1Char('|')).toStdString(), c.options);
        EXPECT_EQ(!property->IsAllowEdit(), c.fixed);
        EXPECT_EQ(property->IsEnabled(), c.enabled);
    }
}

TEST_F(WorkViewTest, RoutePaneWrites) {
    MakeJdRoute();
    Rebuild();
    struct Case {
        const char* property;
        const char* typed;
        const char* shown; // trimmed; null: not looked at
        std::function<bool()> stored;
        bool modified;
    };
    const CRouteProject& project = doc.m_project;
    const std::vector<Case> cases = {
        {"线路前缀", "abc", "AB", [&] { return std::string(Route().prefix) == "AB"; }, true},
        // A character whose second GBK byte is a lower-case letter stays as it is.
        {"线路前缀", "乤x", "乤", [&] { return std::string(Route().prefix) == "\x81\x61"; }, true},
        {"线路前缀", "ab", "AB", [&] { return std::string(Route().prefix) == "AB"; }, true},
        {"起算点位置", "0", "1", [&] { return doc.m_nStartIndex == 0; }, true},
        {"起算点位置", "-3", "1", [&] { return doc.m_nStartIndex == 0; }, true},
        {"起算点位置", "2", "2", [&] { return doc.m_nStartIndex == 1; }, true},
        {"桩号间距", "-5", "5.000", [&] { return doc.m_fStationInterval == 5.0f; }, false},
        {"桩号间距", "0.0001", "20.000", [&] { return doc.m_fStationInterval == 20.0f; }, false},
        {"桩号间距", "abc", "20.000", [&] { return doc.m_fStationInterval == 20.0f; }, false},
        {"图形纵横比", "-10", "10", [&] { return doc.m_nAspectRatio == 10; }, false},
        {"桩号标注", "显示标注", "显示标注", [&] { return doc.m_bShowChainageLabels == 1; }, false},
        {"平面图形", "显示板块线", "显示板块线", [&] { return doc.m_nPlanLines == 1; }, false},
        {"超高图", "全部板块", "全部板块", [&] { return doc.m_nSuperelevationView == 2; }, false},
        {"计算方式", "精确算法", "精确算法", [&] { return (Route().flags & 0xF) == 0xF; }, true},
        {"计算方式", "传统算法", "传统算法", [&] { return (Route().flags & 0xF) == 0; }, true},
        {"高程设计线", "弯道外侧", "弯道外侧", [&] { return Route().sideMode == 3; }, true},
        {"设计线偏移", "1.5", nullptr, [&] { return Route().designLineOffset == 1.5f; }, true},
        // Beyond a float's range: its largest.
        {"设计线偏移", "-1e300", nullptr, [&] { return Route().designLineOffset == -FLT_MAX; }, true},
        {"桩号间距", "1e300", nullptr, [&] { return doc.m_fStationInterval == FLT_MAX; }, false},
        {"项目名称", "  Bridge Project Name ", "Bridge Proje",
         [&] { return std::string(project.Name()) == "Bridge Proje"; }, true},
        {"项目名称", "   ", "Bridge Proje", [&] { return std::string(project.Name()) == "Bridge Proje"; },
         true},
        // A precision of 0 rebuilds the elements (at the engines' step 0.001); a negative one is its size.
        {"计算精度(mm)", "0", "0.000",
         [&] { return project.tolerance == 0.0 && Route().GetRecordCount(RK_SECTIONS) == 3; }, true},
        {"计算精度(mm)", "-0.1", "0.100", [&] { return std::fabs(project.tolerance - 0.0001) < 1e-15; },
         true},
        // Its own name counts as taken: the message, and the route keeps it.
        {"线路名", "Road01", "Road01", [&] { return std::string(Route().name) == "Road01"; }, false},
        {"线路名", "", "Road01", [&] { return std::string(Route().name) == "Road01"; }, false},
        {"线路名", "Main", "Main", [&] { return std::string(Route().name) == "Main"; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " <- '" + c.typed + "'");
        doc.SetModifiedFlag(false);
        CPropertyGridProperty* property = Prop(c.property);
        // Typed into the grid when the grid takes it; the write itself for what it would refuse
        // (the same text again, or an empty name).
        if (property->GetValue() == QString::fromUtf8(c.typed) || !Type(property, c.typed)) {
            property->SetValue(QString::fromUtf8(c.typed));
            view.OnPropertyChanged(property);
        }
        if (c.shown != nullptr) {
            EXPECT_EQ(Value(c.property), c.shown);
        }
        EXPECT_TRUE(c.stored());
        EXPECT_EQ(doc.IsModified(), c.modified);
    }
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"路线名已存在， 请重新输入。"});
    EXPECT_EQ(view.RouteCombo()->currentText().toStdString(), "Main");

    // A fixed list takes nothing else.
    EXPECT_FALSE(Type(Prop("超高图"), "other"));
    // The settings survive a rebuild.
    Rebuild();
    EXPECT_EQ(Value("超高图"), "全部板块");
    EXPECT_EQ(Value("高程设计线"), "弯道外侧");
    EXPECT_EQ(Value("线路前缀"), "AB");
}

TEST_F(WorkViewTest, NegativePrecisionComputesSpiralsAsItsSize) {
    MakeJdRoute(100); // T = 550.816: the spiral in starts at 449.184
    Rebuild();
    auto pointAt = [this](double chainage) {
        COORDINATE point{};
        doc.m_project.ComputeCoordinate(&point, 90, chainage, 0);
        return point;
    };
    ASSERT_TRUE(Type(Prop("计算精度(mm)"), "0.1"));
    const COORDINATE positive = pointAt(480);
    // 30.8 m into the spiral the offset from the tangent is l³ / (6 R Ls) = 0.0975 m.
    EXPECT_NEAR(+positive.X, 480.0, 0.01);
    EXPECT_NEAR(+positive.Y, std::pow(480 - 449.184, 3) / (6 * 500 * 100), 0.002);
    ASSERT_TRUE(Type(Prop("计算精度(mm)"), "-0.1"));
    const COORDINATE negative = pointAt(480);
    EXPECT_DOUBLE_EQ(+negative.X, +positive.X);
    EXPECT_DOUBLE_EQ(+negative.Y, +positive.Y);
}

TEST_F(WorkViewTest, ReadOnlyProjectKeepsItsRouteValues) {
    MakeJdRoute(100);
    Rebuild();
    doc.m_bEditable = 0;
    view.OnUpdate(nullptr, 0);
    const double tolerance = doc.m_project.tolerance;
    ROAD_ELEMENT before{};
    Route().GetElement(&before, 1);
    const std::uint64_t changes = Route().ChangeCount();

    CPropertyGridProperty* precision = Prop("计算精度(mm)");
    EXPECT_FALSE(precision->IsEnabled());
    EXPECT_FALSE(Type(precision, "5"));
    // Also a write that reaches the pane changes nothing and shows the stored value again.
    precision->SetValue(QStringLiteral("5"));
    EXPECT_EQ(view.UpdateRouteProperties(true, precision), 0);
    EXPECT_EQ(doc.m_project.tolerance, tolerance);
    EXPECT_EQ(Route().ChangeCount(), changes);
    EXPECT_EQ(Value("计算精度(mm)"), "1.000");
    EXPECT_FALSE(doc.IsModified());

    for (const char* name : {"线路前缀", "线路名", "项目名称", "曲线形式", "起算点桩号", "起算点位置",
                             "起算坐标X", "起算坐标Y", "输入方式", "计算方式", "高程设计线", "设计线偏移"})
        EXPECT_FALSE(Prop(name)->IsEnabled()) << name;
    // The drawing settings stay open.
    for (const char* name : {"桩号间距", "桩号标注", "平面图形", "图形纵横比", "超高图"})
        EXPECT_TRUE(Prop(name)->IsEnabled()) << name;
    EXPECT_TRUE(Type(Prop("桩号间距"), "10"));
    EXPECT_EQ(doc.m_fStationInterval, 10.0f);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(WorkViewTest, StartValuesOfTheRoutePane) {
    // Open only for an empty route / an element route.
    Rebuild();
    EXPECT_TRUE(Prop("曲线形式")->IsEnabled());
    EXPECT_FALSE(Prop("起算坐标X")->IsEnabled());
    EXPECT_EQ(Value("起算坐标X"), "");
    // Choosing the element method relabels the plan page.
    ASSERT_TRUE(Type(Prop("曲线形式"), "线元法"));
    EXPECT_EQ(Route().alignmentMethod, 1);
    EXPECT_EQ(CLeftView::ItemData(Item({"平面设计线"})), DK_ELEMENT_LINE);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(Prop("起算坐标X")->IsEnabled());
    EXPECT_TRUE(Prop("输入方式")->IsEnabled());

    MakeElementRoute(0);
    Rebuild();
    ASSERT_TRUE(Type(Prop("起算点桩号"), "1250"));
    ROAD_ELEMENT first{};
    Route().GetElement(&first, 0);
    EXPECT_DOUBLE_EQ(+first.Mile, 1250.0);
    ASSERT_TRUE(Type(Prop("起算坐标Y"), "3100.5"));
    Route().GetElement(&first, 0);
    EXPECT_DOUBLE_EQ(+first.E, 3100.5);
    EXPECT_DOUBLE_EQ(+first.Mile, 1250.0);
    ASSERT_TRUE(Type(Prop("输入方式"), "终点桩号"));
    EXPECT_EQ(doc.m_bElementPageOption, 0);
}

TEST_F(WorkViewTest, RenamedRouteIsChosenAgainAfterASwitch) {
    view.OnAddRoute();
    ASSERT_TRUE(Type(Prop("线路名"), "Main"));
    view.RouteCombo()->setCurrentIndex(0);
    view.OnRouteSelChange(0);
    EXPECT_EQ(Value("线路名"), "Road01");
    view.RouteCombo()->setCurrentIndex(1);
    view.OnRouteSelChange(1);
    EXPECT_EQ(doc.m_project.currentRoute, 1);
    EXPECT_EQ(view.RouteCombo()->currentText().toStdString(), "Main");
    EXPECT_EQ(Value("线路名"), "Main");
}

TEST_F(WorkViewTest, BridgePaneFillsAndWritesBack) {
    MakeJdRoute();
    AddBridge("B0", 100, 50);
    AddPierTemplate(0, "M0");
    Rebuild();
    CPropertyGridProperty* bridge = view.BridgePane()->GetProperty(0);
    CPropertyGridProperty* pier = view.BridgePane()->GetProperty(1);
    auto value = [](CPropertyGridProperty* group, int i) {
        return group->GetSubItem(i)->GetValue().trimmed().toStdString();
    };

    Select({"桥梁", "B0"});
    EXPECT_EQ(value(bridge, 0), "B0");
    EXPECT_EQ(value(bridge, 1), "弯桥弯做");
    EXPECT_EQ(value(bridge, 2), "K0+100.000");
    EXPECT_EQ(value(bridge, 3), "50.000");
    EXPECT_EQ(value(bridge, 4), "K0+150.000");
    EXPECT_FALSE(bridge->GetSubItem(4)->IsEnabled());
    EXPECT_TRUE(bridge->GetSubItem(0)->IsEnabled());
    EXPECT_FALSE(pier->GetSubItem(0)->IsEnabled());
    EXPECT_EQ(value(pier, 0), "");

    EXPECT_FALSE(bridge->GetSubItem(3)->IsModified()); // a fill marks nothing
    ASSERT_TRUE(Type(bridge->GetSubItem(3), "-80"));
    EXPECT_TRUE(bridge->GetSubItem(3)->IsModified());
    ASSERT_TRUE(Type(bridge->GetSubItem(1), "弯桥直做"));
    ASSERT_TRUE(Type(bridge->GetSubItem(5), "7.5"));
    ASSERT_TRUE(Type(bridge->GetSubItem(7), "-1.25"));
    BRIDGE stored{};
    ASSERT_EQ(Route().GetBridge(&stored, 0), 1);
    EXPECT_EQ(+stored.Length, 80.0);
    EXPECT_EQ(+stored.Type, 1);
    EXPECT_EQ(+stored.leftWidth, 7.5);
    EXPECT_EQ(+stored.Offset, -1.25);
    EXPECT_EQ(+stored.Mile, 100.0);
    EXPECT_EQ(value(bridge, 4), "K0+180.000");
    EXPECT_EQ(value(bridge, 7), "-1.2500");
    EXPECT_EQ(Route().GetRecordCount(RK_BRIDGE_MODELS, 0), 1); // its lists stay
    EXPECT_TRUE(doc.IsModified());

    // Renamed with its pier page chosen: the bridge's own item and its result item take the name.
    Select({"桥梁", "B0", "墩布置"});
    ASSERT_TRUE(Type(bridge->GetSubItem(0), "Big"));
    EXPECT_EQ(Item({"桥梁", "Big"})->child(0)->text(0).toStdString(), "墩布置");
    EXPECT_EQ(Item({"桥位坐标表", "Big"}, view.ResultTree())->text(0).toStdString(), "Big");

    // A pier template: its values open, the bridge's closed but shown.
    Select({"桥梁", "Big", "墩台模板", "M0"});
    EXPECT_FALSE(bridge->GetSubItem(0)->IsEnabled());
    EXPECT_EQ(value(bridge, 0), "Big");
    EXPECT_TRUE(pier->GetSubItem(1)->IsEnabled());
    EXPECT_EQ(value(pier, 1), "墩台相对坐标");
    ASSERT_TRUE(Type(pier->GetSubItem(1), "路线绝对坐标"));
    ASSERT_TRUE(Type(pier->GetSubItem(0), "Pier A"));
    BRIDGE_MODEL model{};
    ASSERT_EQ(Route().GetBridgeModelOfBridge(&model, 0, 0), 1);
    EXPECT_EQ(+model.Type, 1);
    EXPECT_EQ(NameOf(model.Name, sizeof model.Name), "Pier A");
    EXPECT_EQ(view.InputTree()->currentItem()->text(0).toStdString(), "Pier A");
    ASSERT_EQ(Route().GetBridge(&stored, 0), 1);
    EXPECT_EQ(+stored.Length, 80.0);

    // Read-only: nothing open.
    doc.m_bEditable = 0;
    Select({"桥梁", "Big"});
    EXPECT_FALSE(bridge->GetSubItem(0)->IsEnabled());
    EXPECT_EQ(value(bridge, 0), "Big");
}

// The result tree chooses the route's current bridge and tunnel too; back in the input tree, the pane
// still shows the object selected there, and an edit goes to that object alone.
TEST_F(WorkViewTest, PaneEditsAfterTheResultTreeGoToTheSelectedObject) {
    MakeJdRoute();
    AddBridge("B0", 100, 50);
    AddBridge("B1", 300, 20);
    AddTunnel("T0", 200, 100);
    AddTunnel("T1", 500, 10);
    Rebuild();
    // Name and length of bridge or tunnel `index`.
    auto bridge = [this](int index) {
        BRIDGE record{};
        EXPECT_EQ(Route().GetBridge(&record, index), 1);
        return std::pair{NameOf(record.Name, sizeof record.Name), +record.Length};
    };
    auto tunnel = [this](int index) {
        TUNNEL record{};
        EXPECT_EQ(Route().GetTunnel(&record, index), 1);
        return std::pair{NameOf(record.Name, sizeof record.Name), +record.Length};
    };
    const struct {
        const char* group;
        const char* results;
        CPropertyGridProperty* length; // "长度(m)"
        std::function<std::pair<std::string, double>(int)> stored;
        double otherLength;
    } cases[] = {
        {"桥梁", "桥位坐标表", view.BridgePane()->GetProperty(0)->GetSubItem(3), bridge, 20},
        {"隧道", "隧道中心点坐标表", view.TunnelPane()->GetProperty(0)->GetSubItem(2), tunnel, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        const std::string chosen = c.stored(0).first, other = c.stored(1).first;
        Select({c.group, chosen.c_str()});
        view.OnShowResults();
        SelectResult({c.results, other.c_str()});
        view.OnShowDataInput();
        ASSERT_TRUE(Type(c.length, "80"));
        EXPECT_EQ(c.stored(0), std::pair(chosen, 80.0));
        EXPECT_EQ(c.stored(1), std::pair(other, c.otherLength));
        EXPECT_EQ(Item({c.group})->child(0)->text(0).toStdString(), chosen);
        EXPECT_EQ(Item({c.group})->child(1)->text(0).toStdString(), other);
    }
}

// An edit is written by the pane that shows it: the route pane under a tunnel-template folder, the
// bridge pane while a result page is chosen.
TEST_F(WorkViewTest, PaneEditsAreWrittenByTheirOwnPane) {
    MakeJdRoute();
    AddBridge("B0", 100, 50);
    Rebuild();
    Select({"隧道断面模板", "开挖线"});
    ASSERT_EQ(view.VisiblePane(), CWorkView::Pane::Route);
    ASSERT_TRUE(Type(Prop("桩号间距"), "12.5"));
    EXPECT_EQ(doc.m_fStationInterval, 12.5f);
    EXPECT_FALSE(doc.IsModified());

    Select({"桥梁", "B0"});
    view.OnShowResults();
    SelectResult({"直曲表"});
    ASSERT_EQ(view.VisiblePane(), CWorkView::Pane::Bridge);
    ASSERT_TRUE(Type(view.BridgePane()->GetProperty(0)->GetSubItem(3), "80"));
    BRIDGE stored{};
    ASSERT_EQ(Route().GetBridge(&stored, 0), 1);
    EXPECT_EQ(+stored.Length, 80.0);
    EXPECT_EQ(doc.m_nDataKind, DK_CURVE_TABLE);
}

TEST_F(WorkViewTest, TunnelPaneFillsAndWritesBack) {
    MakeJdRoute();
    AddTunnelTemplate("W0", 0);
    AddTunnel("T0", 200, 100);
    Rebuild();
    CPropertyGridProperty* tunnel = view.TunnelPane()->GetProperty(0);
    auto value = [tunnel](int i) { return tunnel->GetSubItem(i)->GetValue().trimmed().toStdString(); };
    Select({"隧道", "T0"});
    EXPECT_EQ(value(0), "T0");
    EXPECT_EQ(value(1), "K0+200.000");
    EXPECT_EQ(value(2), "100.000");
    EXPECT_EQ(value(3), "K0+300.000");
    EXPECT_FALSE(tunnel->GetSubItem(3)->IsEnabled());

    ASSERT_TRUE(Type(tunnel->GetSubItem(2), "-30"));
    ASSERT_TRUE(Type(tunnel->GetSubItem(0), "Tunnel-Name-Long"));
    TUNNEL stored{};
    ASSERT_EQ(Route().GetTunnel(&stored, 0), 1);
    EXPECT_EQ(+stored.Length, 30.0);
    EXPECT_EQ(+stored.Mile, 200.0);
    EXPECT_EQ(NameOf(stored.Name, sizeof stored.Name), "Tunnel-Name-");
    EXPECT_EQ(Item({"隧道", "Tunnel-Name-"})->childCount(), 4);
    EXPECT_EQ(value(3), "K0+230.000");

    // From the section-query page the tunnel is renamed too.
    Select({"隧道", "Tunnel-Name-", "断面查询"});
    ASSERT_TRUE(Type(tunnel->GetSubItem(0), "隧道A"));
    ASSERT_EQ(Route().GetTunnel(&stored, 0), 1);
    EXPECT_EQ(NameOf(stored.Name, sizeof stored.Name), "隧道A");
    EXPECT_EQ(Item({"隧道", "隧道A", "断面查询"})->text(0).toStdString(), "断面查询");
}

TEST_F(WorkViewTest, TunnelTemplatePaneFillsAndWritesBack) {
    TUNNEL_MODEL model{};
    SetName(model.Name, "E0");
    model.Type = 2;
    model.Height = 8.5;
    model.Distance = 0.25;
    Route().AddRecord(RK_TUNNEL_MODELS, model);
    Rebuild();
    CPropertyGridProperty* group = view.TunnelTemplatePane()->GetProperty(0);
    auto value = [group](int i) { return group->GetSubItem(i)->GetValue().trimmed().toStdString(); };
    Select({"隧道断面模板", "二衬", "E0"});
    EXPECT_EQ(view.VisiblePane(), CWorkView::Pane::TunnelTemplate);
    EXPECT_EQ(value(0), "E0");
    EXPECT_EQ(value(1), "8.500");
    EXPECT_EQ(value(2), "0.250");
    ASSERT_TRUE(Type(group->GetSubItem(1), "9.25"));
    ASSERT_TRUE(Type(group->GetSubItem(2), "-0.5"));
    ASSERT_TRUE(Type(group->GetSubItem(0), "Lining"));
    TUNNEL_MODEL stored{};
    ASSERT_EQ(Route().GetTunnelModel(&stored, 0), 1);
    EXPECT_EQ(+stored.Height, 9.25);
    EXPECT_EQ(+stored.Distance, -0.5);
    EXPECT_EQ(+stored.Type, 2);
    EXPECT_EQ(NameOf(stored.Name, sizeof stored.Name), "Lining");
    EXPECT_EQ(view.InputTree()->currentItem()->text(0).toStdString(), "Lining");
    EXPECT_TRUE(doc.IsModified());
}

} // namespace
