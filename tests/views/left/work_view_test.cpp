// The road-design view: its trees, what choosing an item selects, the route and object commands,
// renaming, the context menu and the command states.

#include "drawing/graph_generator.h"
#include "files/ui/route_emport_dlg.h"
#include "tests/views/left/work_view_fixture.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <fstream>
#include <optional>

namespace {

using namespace ondrava;
using namespace ondrava::test;
using Pane = CWorkView::Pane;

// The texts come in index order, so comparing the result with a list checks order and count as
// well as the names.
std::vector<std::string> ComboTexts(const QComboBox* combo) {
    std::vector<std::string> texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.push_back(combo->itemText(i).toStdString());
    return texts;
}

// The helpers add records straight to the route, past the view, so Rebuild has to follow them
// before a tree is read. Fill, cut and tunnel template records are mixed on purpose: an item's
// data must be the record's index in the route, not its place in the group.
TEST_F(WorkViewTest, TreesOfAJdRouteWithEveryKindOfObject) {
    MakeJdRoute();
    AddSlope("填0", 0);
    AddSlope("挖0", 1);
    AddSlope("填1", 0);
    AddBridge("B1");
    AddPierTemplate(0, "M0");
    AddTunnelTemplate("W0", 0);
    AddTunnelTemplate("C0", 1);
    AddTunnelTemplate("E0", 2);
    AddTunnelTemplate("X5", 5); // any other type is an excavation line
    AddTunnel("T1");
    Rebuild();

    // Each row is depth, text, item data. Under a group the data is a record index: the slopes
    // were added as 填0, 挖0, 填1, so 填方 holds 0 and 2 and 挖方 holds 1. In the same way X5 keeps index
    // 3 although it is listed second under 开挖线. The folders 边坡模板 and 隧道断面模板 carry 0 instead of a
    // page kind.
    const std::vector<TreeRow> input = {
        {0, "数据输入", DK_INPUT_ROOT},
        {1, "控制点", DK_CONTROL_POINTS},
        {1, "断链数据", DK_BREAK_CHAINS},
        {1, "平面设计线", DK_JD_LINE},
        {1, "纵断面设计线", DK_PROFILE},
        {1, "标准横断面", DK_TRANSECT},
        {1, "板块宽度变化", DK_PLATE_WIDTH},
        {1, "板块横坡变化", DK_PLATE_SLOPE},
        {1, "构筑物", DK_CONSTRUCTS},
        {1, "边坡参数", DK_SLOPE_PARAMS},
        {1, "边坡模板", 0},
        {2, "填方", DK_SLOPE_FILL},
        {3, "填0", 0},
        {3, "填1", 2},
        {2, "挖方", DK_SLOPE_CUT},
        {3, "挖0", 1},
        {1, "桥梁", DK_BRIDGE_GROUP},
        {2, "B1", 0},
        {3, "墩布置", DK_PIER_LAYOUT},
        {3, "墩台模板", DK_PIER_TEMPLATES},
        {4, "M0", 0},
        {1, "隧道断面模板", 0},
        {2, "开挖线", DK_TUNNEL_EXCAVATION},
        {3, "W0", 0},
        {3, "X5", 3},
        {2, "初支", DK_TUNNEL_PRIMARY},
        {3, "C0", 1},
        {2, "二衬", DK_TUNNEL_LINING},
        {3, "E0", 2},
        {1, "隧道", DK_TUNNEL_GROUP},
        {2, "T1", 0},
        {3, "模板设置", DK_TUNNEL_TEMPLATES},
        {3, "中心线偏移", DK_TUNNEL_OFFSET},
        {3, "特征点", DK_TUNNEL_POINTS},
        {3, "断面查询", DK_SECTION_QUERY},
    };
    // Dump walks depth first, parents before children, so one missing, extra or misplaced row
    // makes the lists differ.
    EXPECT_EQ(Dump(view.InputTree()), input);
    // Here a bridge or tunnel is a leaf: its data is again the record index, and the table it
    // belongs to is known from the parent item.
    const std::vector<TreeRow> results = {
        {0, "计算成果", DK_RESULTS},
        {1, "直曲表", DK_CURVE_TABLE},
        {1, "线元一览表", DK_ELEMENT_TABLE},
        {1, "纵坡及竖曲线表", DK_GRADE_TABLE},
        {1, "逐桩坐标表", DK_STATION_TABLE},
        {1, "道路正算", DK_FORWARD},
        {1, "道路反算", DK_INVERSE},
        {1, "构筑物坐标表", DK_CONSTRUCT_TABLE},
        {1, "桥位坐标表", DK_BRIDGE_TABLE},
        {2, "B1", 0},
        {1, "隧道中心点坐标表", DK_TUNNEL_TABLE},
        {2, "T1", 0},
    };
    EXPECT_EQ(Dump(view.ResultTree()), results);

    // "控制点" is chosen, the route's working indices are reset and the start is point 0's chainage.
    EXPECT_EQ(view.InputTree()->currentItem()->text(0).toStdString(), "控制点");
    EXPECT_EQ(doc.m_nDataKind, DK_CONTROL_POINTS);
    EXPECT_EQ(Route().CurrentBridge(), -1);
    EXPECT_EQ(Route().CurrentTunnel(), -1);
    EXPECT_EQ(Value("线路名"), "Road01");
    EXPECT_EQ(Value("曲线形式"), "交点法");
    EXPECT_EQ(Value("起算点桩号"), "K0+000.000");
    EXPECT_EQ(view.VisiblePane(), Pane::Route);
}

// MakeElementRoute sets alignmentMethod to 1. The item keeps the text 平面设计线, but its data turns
// from DK_JD_LINE to DK_ELEMENT_LINE, so code must tell the two pages apart by the data, not by
// the text.
TEST_F(WorkViewTest, ElementRouteShowsItsElementPageAndStartValues) {
    MakeElementRoute(1234.5);
    Rebuild();
    EXPECT_EQ(CLeftView::ItemData(Item({"平面设计线"})), DK_ELEMENT_LINE);
    EXPECT_DOUBLE_EQ(doc.m_dStartChainage, 1234.5);
    // A chainage is shown as kilometres plus metres: 1234.5 m is 1 km and 234.5 m, hence
    // K1+234.500.
    EXPECT_EQ(Value("起算点桩号"), "K1+234.500");
    // X is the northing and Y the easting: the fixture's element has N = 5000 and E = 3000.
    // Swapping them would break both this line and the next.
    EXPECT_EQ(Value("起算坐标X"), "5000.0000");
    EXPECT_EQ(Value("起算坐标Y"), "3000.0000");
    EXPECT_EQ(Value("曲线形式"), "线元法");
    EXPECT_TRUE(Prop("起算坐标X")->IsEnabled());
    EXPECT_FALSE(Prop("曲线形式")->IsEnabled()); // the route already has elements
}

// Walks through items of both object kinds and of the template folders. Two bridges and two
// tunnels are needed so that an expected index of 1 cannot be mistaken for a default of 0 or -1.
TEST_F(WorkViewTest, ChoosingAnItemSetsThePageTheIndicesAndThePane) {
    AddSlope("填0", 0);
    AddBridge("B0");
    AddBridge("B1");
    // The template goes to bridge 1, the one whose 墩布置 page is opened below. Without it that page
    // would put up a message and the check for no messages after the loop would fail.
    AddPierTemplate(1, "M0");
    AddTunnelTemplate("W0", 0);
    AddTunnelTemplate("C0", 1);
    AddTunnel("T0");
    AddTunnel("T1");
    Rebuild();

    // The columns are filled by position, so a new member also needs a value in each row. In
    // record, bridge and tunnel, -1 is a checked value meaning that nothing is chosen.
    struct Case {
        std::vector<const char*> path;
        int kind, record, selected, bridge, tunnel;
        Pane pane;
    };
    // The bridge and tunnel columns use it too. It has to lie outside the values that are checked,
    // and -1 is one of those.
    const int any = -999; // m_nSelectedItem not looked at
    // The item's own data is not always the resulting page: the folder 墩台模板 gives DK_BRIDGE_GROUP
    // and a template below it DK_PIER_TEMPLATES, while 开挖线 gives DK_TUNNEL_TEMPLATE_FOLDER. For a
    // tunnel the index is in m_nSelectedItem and the record is 0, so T1 gives record 0, selected
    // 1. For a pier template the record is the template within its bridge and selected is the
    // bridge.
    const std::vector<Case> cases = {
        {{"控制点"}, DK_CONTROL_POINTS, -1, any, -1, -1, Pane::Route},
        {{"桥梁", "B1"}, DK_BRIDGE_GROUP, -1, any, 1, -1, Pane::Bridge},
        {{"桥梁", "B1", "墩布置"}, DK_PIER_LAYOUT, -1, 1, 1, -1, Pane::Bridge},
        {{"桥梁", "B1", "墩台模板"}, DK_BRIDGE_GROUP, -1, 1, 1, -1, Pane::Bridge},
        {{"桥梁", "B1", "墩台模板", "M0"}, DK_PIER_TEMPLATES, 0, 1, 1, -1, Pane::Bridge},
        {{"隧道断面模板", "初支", "C0"}, DK_TUNNEL_PRIMARY, 1, any, any, any, Pane::TunnelTemplate},
        {{"隧道断面模板", "开挖线"}, DK_TUNNEL_TEMPLATE_FOLDER, -1, any, any, any, Pane::Route},
        {{"隧道", "T1"}, DK_TUNNEL_GROUP, 0, 1, any, 1, Pane::Tunnel},
        {{"隧道", "T1", "断面查询"}, DK_SECTION_QUERY, 0, 1, any, 1, Pane::Tunnel},
        {{"隧道", "T0", "中心线偏移"}, DK_TUNNEL_OFFSET, 0, 0, any, 0, Pane::Tunnel},
        {{"边坡模板", "填方", "填0"}, DK_SLOPE_TEMPLATE, 0, any, any, any, Pane::Route},
    };
    for (const Case& c : cases) {
        // The last text of the path names the failing row. 墩布置 or M0 says enough here because no
        // two rows end alike.
        SCOPED_TRACE(c.path.back());
        Select(c.path);
        EXPECT_EQ(doc.m_nDataKind, c.kind);
        EXPECT_EQ(doc.m_nCurrentRecord, c.record);
        if (c.selected != any) {
            EXPECT_EQ(doc.m_nSelectedItem, c.selected);
        }
        if (c.bridge != any) {
            EXPECT_EQ(Route().CurrentBridge(), c.bridge);
        }
        if (c.tunnel != any) {
            EXPECT_EQ(Route().CurrentTunnel(), c.tunnel);
        }
        EXPECT_EQ(view.VisiblePane(), c.pane);
    }
    EXPECT_TRUE(messages.Texts().empty());

    // The "桥梁" and "隧道" groups choose no object.
    Select({"桥梁"});
    EXPECT_EQ(doc.m_nDataKind, DK_BRIDGE_GROUP);
    // Any negative index counts as no object, so the test does not insist on -1.
    EXPECT_LT(Route().CurrentBridge(), 0);
    Select({"隧道"});
    EXPECT_EQ(doc.m_nDataKind, DK_TUNNEL_GROUP);
    EXPECT_LT(Route().CurrentTunnel(), 0);
    EXPECT_EQ(view.VisiblePane(), Pane::Tunnel);
    // The tunnel pane is still shown for the group, but with no tunnel behind it its first entry
    // must not take input.
    EXPECT_FALSE(view.TunnelPane()->GetProperty(0)->GetSubItem(0)->IsEnabled());
}

// The message does not stop the selection: the page kind is DK_PIER_LAYOUT all the same. The
// bridge is deliberately left without a pier template.
TEST_F(WorkViewTest, PierLayoutOfABridgeWithoutTemplatesSaysSo) {
    AddBridge("B0");
    Rebuild();
    Select({"桥梁", "B0", "墩布置"});
    EXPECT_EQ(doc.m_nDataKind, DK_PIER_LAYOUT);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"请先定义墩台模板。"});
}

TEST_F(WorkViewTest, BrokenChainsAskFirstWhenOtherDataDependsOnThem) {
    Rebuild();
    Select({"断链数据"});
    EXPECT_TRUE(messages.Texts().empty()); // nothing depends on them yet
    EXPECT_EQ(doc.m_nCurrentRecord, -1);

    AddBridge("B0");
    Rebuild();
    // Each pair is the answer given and the m_nCurrentRecord expected after it: No leads to 1, Yes
    // to -1, the same value as when nothing was asked.
    for (auto [answer, record] : {std::pair{IDNO, 1}, std::pair{IDYES, -1}}) {
        // Moves off the page first. In Qt, setting the item that is already current signals no
        // change, so on the second round selecting 断链数据 again would not count as a new choice.
        Select({"控制点"});
        // The answer has to be queued before the selection, because the question is put and
        // answered while the item is being chosen.
        messages.Answer(answer);
        Select({"断链数据"});
        EXPECT_EQ(doc.m_nDataKind, DK_BREAK_CHAINS);
        EXPECT_EQ(doc.m_nCurrentRecord, record); // 1: the page opens read-only
    }
    const std::vector<MessageRequest> asked = messages.Messages();
    // Two requests for three visits to the page: the visit before the bridge was added asked
    // nothing.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "修改断链数据会影响除平面数据外的其它数据！\n是否继续修改？");
    // MB_DEFBUTTON2 of a Yes/No box is No, so just pressing Enter opens the page read-only.
    EXPECT_EQ(asked[0].type, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
}

TEST_F(WorkViewTest, LeavingThePlatePagesKeepsTheRouteStart) {
    // A start other than 0 is needed here: with 0, a start that was lost and reset could not be
    // told from one that was kept.
    MakeElementRoute(500);
    Rebuild();
    for (const char* page : {"板块宽度变化", "板块横坡变化"}) {
        Select({page});
        Select({"控制点"});
        // Checked after going back to 控制点, so it covers both opening and leaving the plate page,
        // and for each of the two pages in turn.
        EXPECT_DOUBLE_EQ(doc.m_dStartChainage, 500.0);
        EXPECT_EQ(doc.m_dSectionStation, 1e9);
    }
    // A following start-coordinate edit re-chains from the route's own start.
    ASSERT_TRUE(Type(Prop("起算坐标X"), "5100"));
    ROAD_ELEMENT first{};
    ASSERT_EQ(Route().GetElement(&first, 0), 1);
    EXPECT_DOUBLE_EQ(+first.Mile, 500.0);
    EXPECT_DOUBLE_EQ(+first.N, 5100.0);
    EXPECT_EQ(Value("起算点桩号"), "K0+500.000");
}

// Follows the two working indices through the result tree: a table's own item clears the index, an
// object's item sets it, and moving to a tunnel clears the bridge as a plain page clears the
// tunnel.
TEST_F(WorkViewTest, ResultTreeChoosesBridgesAndTunnels) {
    AddBridge("B0");
    AddBridge("B1");
    AddTunnel("T0");
    Rebuild();
    view.OnShowResults();
    SelectResult({"桥位坐标表"});
    EXPECT_EQ(doc.m_nDataKind, DK_BRIDGE_TABLE);
    EXPECT_EQ(Route().CurrentBridge(), -1);
    SelectResult({"桥位坐标表", "B1"});
    EXPECT_EQ(doc.m_nDataKind, DK_BRIDGE_TABLE);
    EXPECT_EQ(Route().CurrentBridge(), 1);
    SelectResult({"隧道中心点坐标表", "T0"});
    EXPECT_EQ(doc.m_nDataKind, DK_TUNNEL_TABLE);
    EXPECT_EQ(Route().CurrentTunnel(), 0);
    EXPECT_EQ(Route().CurrentBridge(), -1);
    SelectResult({"直曲表"});
    EXPECT_EQ(doc.m_nDataKind, DK_CURVE_TABLE);
    EXPECT_EQ(Route().CurrentTunnel(), -1);

    // Back to the input tree: the items chosen there open their pages again, a side-slope template
    // its template page, although its folder is no page.
    AddSlope("挖0", 1);
    Rebuild();
    // B1 has no pier template here, so 墩布置 also puts up its message; this test does not look at
    // the messages.
    for (auto [path, page] :
         {std::pair{std::vector<const char*>{"边坡模板", "挖方", "挖0"}, DK_SLOPE_TEMPLATE},
          std::pair{std::vector<const char*>{"桥梁", "B1", "墩布置"}, DK_PIER_LAYOUT}}) {
        Select(path);
        view.OnShowResults();
        // Puts m_nDataKind on DK_CURVE_TABLE first. Without this step the kind might still be the
        // input page's, and the check after OnShowDataInput would prove nothing.
        SelectResult({"直曲表"});
        view.OnShowDataInput();
        EXPECT_EQ(doc.m_nDataKind, page) << path.back();
    }

    // Of the result pages only the forward and inverse computations have a drawing.
    DrawingRowRecorder frame;
    view.SetHost(&frame);
    // Pages with and without a drawing alternate. The recorder starts with the row shown, so from
    // the second page on each check needs a fresh call to the frame.
    for (auto [page, drawn] : {std::pair{"道路正算", true}, std::pair{"逐桩坐标表", false},
                               std::pair{"道路反算", true}, std::pair{"构筑物坐标表", false}}) {
        SelectResult({page});
        EXPECT_EQ(frame.drawingShown, drawn) << page;
    }
    // The frame is a local and is destroyed before the view, which is a fixture member, so the
    // view has to let go of it here.
    view.SetHost(nullptr);
}

TEST_F(WorkViewTest, TheGeneratorDrawsTheCurrentRouteAndLetsGoOfADeletedOne) {
    CGraphGenerator generator; // no workers: requests are kept, nothing is built
    // The generator is a local while the document outlives the test body, which is why the pointer
    // is set back to null at the end. Tests that add an early return must keep that in mind.
    doc.SetGraphGenerator(&generator);
    view.OnAddRoute();
    EXPECT_EQ(generator.Request().currentRoute, doc.m_project.GetCurrentRoute());
    view.RouteCombo()->setCurrentIndex(0);
    // Setting the index from code is not a user's choice in Qt (activated is not emitted), so the
    // test calls the handler itself, after the combo has its new index.
    view.OnRouteSelChange(0);
    EXPECT_EQ(generator.Request().currentRoute, doc.m_project.GetRoute(0));
    messages.Answer(IDYES);
    view.OnDeleteRoute();
    // Route 0, Road01, has been deleted, so Road02 moves down to index 0. The next lines
    // dereference GetRoute(0), hence the assertion that stops the test.
    ASSERT_EQ(doc.m_project.GetRouteCount(), 1);
    // Compares pointers: the request must name the remaining route object and not still hold the
    // deleted one.
    EXPECT_EQ(generator.Request().currentRoute, doc.m_project.GetRoute(0));
    EXPECT_EQ(NameOf(doc.m_project.GetRoute(0)->name, CRoute::kNameBytes), "Road02");
    doc.SetGraphGenerator(nullptr);
}

TEST_F(WorkViewTest, AddedRoutesTakeTheNextFreeNameAndBecomeCurrent) {
    for (int i = 0; i < 4; ++i)
        view.OnAddRoute();
    // The new document brings Road01 and the four additions the rest; the last one added is
    // current, at index 4.
    EXPECT_EQ(ComboTexts(view.RouteCombo()),
              (std::vector<std::string>{"Road01", "Road02", "Road03", "Road04", "Road05"}));
    EXPECT_EQ(doc.m_project.currentRoute, 4);
    EXPECT_TRUE(doc.IsModified());
    for (int i = 0; i < 4; ++i)
        view.OnAddRoute();
    view.OnAddRoute();
    // Five routes and five more make ten, so index 9 is the last. The number is padded to two
    // digits: 09 is followed by 10, not by 010.
    EXPECT_EQ(view.RouteCombo()->itemText(9).toStdString(), "Road10");

    // Road01 to Road03; delete Road02 and add: "Road04", the new route current.
    EXPECT_TRUE(doc.OnNewDocument());
    view.OnInitialUpdate();
    view.OnAddRoute();
    view.OnAddRoute();
    // Index 1 is Road02, the middle one, so its deletion leaves a gap in the names.
    view.RouteCombo()->setCurrentIndex(1);
    view.OnRouteSelChange(1);
    ASSERT_EQ(doc.m_project.currentRoute, 1);
    messages.Answer(IDYES);
    view.OnDeleteRoute();
    EXPECT_EQ(messages.Texts().back(), "您是否真的要删除路线<Road02>?");
    EXPECT_EQ(ComboTexts(view.RouteCombo()), (std::vector<std::string>{"Road01", "Road03"}));
    view.OnAddRoute();
    // With two routes left, the new name is neither the free Road02 nor Road03, which is in use.
    // Objects behave differently: they do fill the gap in their numbers.
    EXPECT_EQ(ComboTexts(view.RouteCombo()), (std::vector<std::string>{"Road01", "Road03", "Road04"}));
    EXPECT_EQ(NameOf(Route().name, sizeof Route().name), "Road04");
    EXPECT_EQ(view.RouteCombo()->currentText().toStdString(), "Road04");
}

// The exchange dialog's import adds the route to the combo as the current one and shows its trees;
// a read-only document refuses it before a file is asked for.
TEST_F(WorkViewTest, DataExchangeImportsARouteAsTheCurrentOne) {
    // The bridge marks the exported data: finding B9 in the tree after the import shows that the
    // records came along and not just a route name.
    AddBridge("B9", 100, 20);
    const std::filesystem::path file = folder.Path() / "R1.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the import opens it.
    std::ofstream(file, std::ios::binary) << Route().WriteJson(0, false, true, true, true, true, true);
    // Takes the place of the modal loop: it presses the import button and returns the dialog's
    // result. The cast holds only while the dialog that OnDataExchange opens is a CRouteEmportDlg.
    runDialog = [](QDialog& dialog) {
        static_cast<CRouteEmportDlg&>(dialog).ImportButton()->click();
        return dialog.result();
    };
    fileAnswers.push_back(QString::fromStdString(file.string()));
    view.OnDataExchange();
    EXPECT_EQ(messages.Texts().back(), "路线数据导入成功.\n" + file.string());
    // The imported route is called R1, like the file without its extension, although the exported
    // route was Road01.
    EXPECT_EQ(ComboTexts(view.RouteCombo()), (std::vector<std::string>{"Road01", "R1"}));
    EXPECT_EQ(view.RouteCombo()->currentText().toStdString(), "R1");
    EXPECT_EQ(doc.m_project.currentRoute, 1);
    EXPECT_EQ(Item({"桥梁"})->child(0)->text(0).toStdString(), "B9");
    EXPECT_TRUE(doc.IsModified());

    doc.SetModifiedFlag(false);
    doc.m_bEditable = 0;
    // Forgets the request made by the first import, so the list can be checked for being empty
    // after the second try.
    fileRequests.clear();
    // An answer is kept ready although none should be taken: if the read-only check came too late,
    // the file question would be answered and fileRequests would show it.
    fileAnswers.push_back(QString::fromStdString((folder.Path() / "R2.json").string()));
    view.OnDataExchange();
    EXPECT_EQ(messages.Texts().back(), "设计文件只读。\n不能导入文件.");
    EXPECT_TRUE(fileRequests.empty());
    EXPECT_EQ(doc.m_project.GetRouteCount(), 2);
    EXPECT_EQ(view.RouteCombo()->count(), 2);
    EXPECT_FALSE(doc.IsModified());
}

// Without a queued answer the confirmation counts as No. The second part checks that a project is
// never left without a route, since the view and Route() rely on a current one.
TEST_F(WorkViewTest, DeletingRoutes) {
    // No (the default) keeps the route.
    view.OnDeleteRoute();
    EXPECT_EQ(doc.m_project.GetRouteCount(), 1);
    EXPECT_FALSE(doc.IsModified());

    // The only route goes: a new empty "Road01" takes its place.
    AddBridge("B0");
    messages.Answer(IDYES);
    view.OnDeleteRoute();
    EXPECT_EQ(ComboTexts(view.RouteCombo()), std::vector<std::string>{"Road01"});
    EXPECT_EQ(doc.m_project.GetRouteCount(), 1);
    // The name is Road01 before and after, so the missing bridge is the proof that this is a new
    // route and not the old one kept.
    EXPECT_EQ(Route().GetRecordCount(RK_BRIDGES), 0);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(WorkViewTest, SwitchingRoutesRebuildsTheTrees) {
    view.OnAddRoute();
    // OnAddRoute has made Road02 current, and AddBridge works on the current route, so the bridge
    // lands there and Road01 stays empty.
    AddBridge("OnRoad02");
    view.RouteCombo()->setCurrentIndex(0);
    view.OnRouteSelChange(0);
    EXPECT_EQ(doc.m_project.currentRoute, 0);
    // Item also fails when the group itself is missing, so this tells an empty 桥梁 group from a
    // tree that was not built.
    EXPECT_EQ(Item({"桥梁"})->childCount(), 0);
    view.RouteCombo()->setCurrentIndex(1);
    view.OnRouteSelChange(1);
    EXPECT_EQ(Item({"桥梁"})->child(0)->text(0).toStdString(), "OnRoad02");
}

// Adding works from the chosen item: it decides the kind, the type and the parent of the new
// record. The name takes the lowest free number of its group, while the record itself goes to the
// end of the list.
TEST_F(WorkViewTest, AddingObjectsTakesTheLowestFreeNumber) {
    AddSlope("填0", 0);
    AddSlope("填2", 0);
    Rebuild();
    Select({"边坡模板", "填方"});
    view.OnAddItem();
    SIDE_SLOPE slope{};
    // The names 填0 and 填2 leave 1 free, so the new template is 填1, but it is the third record and
    // has index 2. Name number and index must not be taken for each other.
    ASSERT_EQ(Route().GetSideSlope(&slope, 2), 1);
    EXPECT_EQ(NameOf(slope.Name, sizeof slope.Name), "填1");
    EXPECT_EQ(+slope.Type, 0);
    EXPECT_EQ(view.InputTree()->currentItem()->text(0).toStdString(), "填1");
    EXPECT_EQ(CLeftView::ItemData(view.InputTree()->currentItem()), 2);
    EXPECT_TRUE(doc.IsModified());

    // A cut template from one of its siblings.
    Select({"边坡模板", "填方", "填0"});
    Select({"边坡模板", "挖方"});
    view.OnAddItem();
    // The three fill templates hold indices 0 to 2, so the cut template is record 3. Its number
    // starts at 0 because cuts are counted apart from fills, and the chosen group gives it type 1.
    ASSERT_EQ(Route().GetSideSlope(&slope, 3), 1);
    EXPECT_EQ(NameOf(slope.Name, sizeof slope.Name), "挖0");
    EXPECT_EQ(+slope.Type, 1);

    // Bridges get their two pages and a result item.
    Select({"桥梁"});
    view.OnAddItem();
    // Repeated without choosing the group again; the second bridge must still become a child of
    // 桥梁, next to the first one.
    view.OnAddItem();
    QTreeWidgetItem* bridges = Item({"桥梁"});
    ASSERT_EQ(bridges->childCount(), 2);
    EXPECT_EQ(bridges->child(1)->text(0).toStdString(), "桥梁1");
    EXPECT_EQ(bridges->child(1)->child(0)->text(0).toStdString(), "墩布置");
    EXPECT_EQ(bridges->child(1)->child(1)->text(0).toStdString(), "墩台模板");
    EXPECT_EQ(Item({"桥位坐标表"}, view.ResultTree())->childCount(), 2);

    // Pier templates of the chosen bridge.
    Select({"桥梁", "桥梁1", "墩台模板"});
    view.OnAddItem();
    BRIDGE_MODEL model{};
    // Pier templates are counted per bridge: this asks for template 0 of bridge 1, and the name
    // also starts at 0.
    ASSERT_EQ(Route().GetBridgeModelOfBridge(&model, 1, 0), 1);
    EXPECT_EQ(NameOf(model.Name, sizeof model.Name), "墩台模板0");
    EXPECT_EQ(Item({"桥梁", "桥梁1", "墩台模板"})->childCount(), 1);

    // Tunnels need a template first.
    Select({"隧道"});
    view.OnAddItem();
    EXPECT_EQ(messages.Texts().back(), "请先定义隧道断面模板.");
    EXPECT_EQ(Route().GetRecordCount(RK_TUNNELS), 0);
    // The group sets both the letter and the type: W with 0, C with 1, E with 2. Each group counts
    // for itself, so all three names end in 0.
    for (const char* group : {"开挖线", "初支", "二衬"}) {
        Select({"隧道断面模板", group});
        view.OnAddItem();
    }
    std::vector<std::string> names;
    for (int i = 0; i < Route().GetRecordCount(RK_TUNNEL_MODELS); ++i) {
        TUNNEL_MODEL m{};
        Route().GetTunnelModel(&m, i);
        names.push_back(NameOf(m.Name, sizeof m.Name) + ":" + std::to_string(m.Type));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"W0:0", "C0:1", "E0:2"}));
    Select({"隧道"});
    view.OnAddItem();
    EXPECT_EQ(Route().GetRecordCount(RK_TUNNELS), 1);
    EXPECT_EQ(view.InputTree()->currentItem()->text(0).toStdString(), "隧道0");
    EXPECT_EQ(view.InputTree()->currentItem()->child(0)->text(0).toStdString(), "桩号选择");
}

TEST_F(WorkViewTest, AnObjectTheRouteRefusesGetsNoItem) {
    AddBridge("B0");
    Rebuild();
    Select({"桥梁", "B0", "墩台模板"});
    // Choosing the folder made bridge 0 current. Taking it away leaves the tree showing B0 while
    // the route has no bridge to put a template under, so adding the record fails. The command
    // must then change neither the tree nor the modified flag.
    Route().SetCurrentBridge(-1); // behind the tree's back
    doc.SetModifiedFlag(false);
    view.OnAddItem();
    EXPECT_EQ(Item({"桥梁", "B0", "墩台模板"})->childCount(), 0);
    EXPECT_EQ(Route().GetRecordCount(RK_BRIDGE_MODELS, 0), 0);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(WorkViewTest, DeletingObjects) {
    // A pier template that a pier uses stays, with its item, and the document is unchanged.
    AddBridge("B0");
    AddPierTemplate(0, "M0");
    BRIDGE_ITEM pier{};
    SetName(pier.Name, "P1");
    // The pier is zero-filled, so its template number is 0, which is M0; that is the reference the
    // refusal message names.
    Route().AddRecord(RK_BRIDGE_ITEMS, pier, 0);
    AddSlope("填0", 0);
    AddSlope("挖0", 1);
    AddSlope("填1", 0);
    AddTunnelTemplate("W0", 0);
    AddTunnel("T0");
    AddTunnel("T1");
    Rebuild();
    Select({"桥梁", "B0", "墩台模板", "M0"});
    doc.SetModifiedFlag(false);
    messages.Answer(IDYES);
    view.OnDeleteItem();
    // Two messages in this order: the question first, then after Yes the refusal with the bridge
    // that holds the reference.
    EXPECT_EQ(messages.Texts().front(), "您是否真的要删除该项目?");
    EXPECT_EQ(messages.Texts().back(), "模板号 0 存在引用\n桥梁:<B0>");
    EXPECT_EQ(Route().GetRecordCount(RK_BRIDGE_MODELS, 0), 1);
    EXPECT_EQ(Item({"桥梁", "B0", "墩台模板"})->childCount(), 1);
    EXPECT_FALSE(doc.IsModified());

    // Answering No deletes nothing.
    Select({"边坡模板", "填方", "填0"});
    // The one queued Yes was used up above, so this question gets the default, No.
    view.OnDeleteItem();
    EXPECT_EQ(Route().GetRecordCount(RK_SIDE_SLOPES), 3);

    // Deleting a fill template renumbers the later templates of both groups; the next sibling is chosen.
    messages.Answer(IDYES);
    view.OnDeleteItem();
    EXPECT_EQ(Route().GetRecordCount(RK_SIDE_SLOPES), 2);
    EXPECT_EQ(view.InputTree()->currentItem()->text(0).toStdString(), "填1");
    // Before the deletion 填0, 挖0 and 填1 were records 0, 1 and 2. With record 0 gone 挖0 becomes 0
    // and 填1 becomes 1, so the items of both groups need new data. An item left with its old index
    // would open the wrong record.
    EXPECT_EQ(CLeftView::ItemData(Item({"边坡模板", "填方", "填1"})), 1);
    EXPECT_EQ(CLeftView::ItemData(Item({"边坡模板", "挖方", "挖0"})), 0);
    // The current record is the new index of 填1, not the 2 it had before.
    EXPECT_EQ(doc.m_nCurrentRecord, 1);
    EXPECT_TRUE(doc.IsModified());

    // A bridge goes whole, also from the result tree.
    Select({"桥梁", "B0"});
    messages.Answer(IDYES);
    view.OnDeleteItem();
    // The bridge still has a pier and a template that refer to each other; unlike the template
    // alone, the whole bridge is deleted without a refusal.
    EXPECT_EQ(Route().GetRecordCount(RK_BRIDGES), 0);
    EXPECT_EQ(Item({"桥梁"})->childCount(), 0);
    EXPECT_EQ(Item({"桥位坐标表"}, view.ResultTree())->childCount(), 0);
    // No sibling is left to move to, so the group itself becomes current.
    EXPECT_EQ(view.InputTree()->currentItem()->text(0).toStdString(), "桥梁");

    // A tunnel: the later one counts one down in both trees, so its result item opens it.
    Select({"隧道", "T0"});
    messages.Answer(IDYES);
    view.OnDeleteItem();
    EXPECT_EQ(Route().GetRecordCount(RK_TUNNELS), 1);
    EXPECT_EQ(CLeftView::ItemData(Item({"隧道", "T1"})), 0);
    QTreeWidgetItem* results = Item({"隧道中心点坐标表"}, view.ResultTree());
    ASSERT_EQ(results->childCount(), 1);
    EXPECT_EQ(results->child(0)->text(0).toStdString(), "T1");
    EXPECT_EQ(CLeftView::ItemData(results->child(0)), 0);
}

TEST_F(WorkViewTest, ReferencedSlopeTemplateIsNotDeleted) {
    AddSlope("填0", 0);
    SLOPE_DATA data{};
    // A zero-filled record is enough for a reference: its template numbers are 0, the index of 填0.
    Route().AddRecord(RK_SLOPE_DATAS, data, 1);
    Rebuild();
    Select({"边坡模板", "填方", "填0"});
    doc.SetModifiedFlag(false);
    messages.Answer(IDYES);
    view.OnDeleteItem();
    EXPECT_EQ(messages.Texts().back(), "不能删除模板。\n数据库中有本模板的引用。");
    EXPECT_EQ(Route().GetRecordCount(RK_SIDE_SLOPES), 1);
    EXPECT_EQ(Item({"边坡模板", "填方"})->childCount(), 1);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(WorkViewTest, RenamingSlopeTemplates) {
    AddSlope("填0", 0);
    // The cut template is there for the name check: names must be unique across fills and cuts
    // together, not just within a group.
    AddSlope("挖0", 1);
    Rebuild();
    Select({"边坡模板", "填方", "填0"});
    // This pointer is used to the end of the test, so a rename has to change the item in place;
    // rebuilding the tree would leave it dangling.
    QTreeWidgetItem* item = view.InputTree()->currentItem();
    EXPECT_TRUE(view.CanEditLabel(item));
    EXPECT_FALSE(view.CanEditLabel(Item({"边坡模板", "填方"})));
    EXPECT_FALSE(view.CanEditLabel(Item({"控制点"})));

    // A name another template has: the message, and the old name stays.
    view.OnEndLabelEdit(item, QStringLiteral("挖0"));
    EXPECT_EQ(messages.Texts().back(), "边坡模板已经存在，请重新输入。");
    EXPECT_EQ(item->text(0).toStdString(), "填0");
    EXPECT_FALSE(doc.IsModified());

    // A new name, cut to 12 bytes on a whole character.
    view.OnEndLabelEdit(item, QStringLiteral("路堤边坡模板一号"));
    SIDE_SLOPE slope{};
    ASSERT_EQ(Route().GetSideSlope(&slope, 0), 1);
    EXPECT_EQ(NameOf(slope.Name, sizeof slope.Name), "路堤边坡模板");
    EXPECT_EQ(item->text(0).toStdString(), "路堤边坡模板");
    EXPECT_TRUE(doc.IsModified());

    // The editor hands its text over and stores nothing itself.
    view.OnRenameItem();
    auto* editor = view.InputTree()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("挖0"));
    // commitData is how a Qt delegate reports that an editor is done. 挖0 belongs to the other
    // template, so if the text went straight into the item, past the check for duplicates, it
    // would show on the next line.
    emit view.InputTree()->itemDelegate()->commitData(editor);
    EXPECT_EQ(item->text(0).toStdString(), "路堤边坡模板");
}

TEST_F(WorkViewTest, CommandStatesFollowTheSelectionAndTheEditableFlag) {
    AddBridge("B0");
    AddTunnel("T0");
    Rebuild();
    // Each query uses a fresh CCmdUI, so no state is carried over, and also checks that the view
    // handles the command at all.
    auto state = [this](int id) {
        CCmdUI ui(id);
        EXPECT_TRUE(view.OnUpdateCmdUI(ui));
        return ui.Enabled();
    };
    struct Case {
        std::vector<const char*> path;
        bool add, remove;
    };
    // Add is on for a group and for an object in it, remove for an object alone, and both are off
    // on pages such as 墩布置.
    const std::vector<Case> cases = {
        {{"控制点"}, false, false},
        {{"桥梁"}, true, false},
        {{"桥梁", "B0"}, true, true},
        {{"桥梁", "B0", "墩布置"}, false, false},
        {{"桥梁", "B0", "墩台模板"}, true, false},
        {{"隧道", "T0"}, true, true},
        {{"隧道", "T0", "特征点"}, false, false},
        {{"边坡模板", "挖方"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.back());
        Select(c.path);
        EXPECT_EQ(state(ondrava::kIdAddItem), c.add);
        EXPECT_EQ(state(ondrava::kIdDeleteItem), c.remove);
    }
    EXPECT_TRUE(state(ondrava::kIdAddRoute));
    EXPECT_TRUE(state(ondrava::kIdDeleteRoute));
    EXPECT_TRUE(state(ondrava::kIdDataExchange));

    // With the result tree shown the item commands are off; read-only, everything is.
    Select({"桥梁", "B0"});
    view.OnShowResults();
    EXPECT_FALSE(state(ondrava::kIdDeleteItem));
    view.OnShowDataInput();
    EXPECT_TRUE(state(ondrava::kIdDeleteItem));
    // B0 is still chosen, where adding and deleting were both allowed, so the commands can be off
    // only because of this flag.
    doc.m_bEditable = 0;
    for (int id : {ondrava::kIdAddRoute, ondrava::kIdDeleteRoute, ondrava::kIdAddItem,
                   ondrava::kIdDeleteItem})
        EXPECT_FALSE(state(id)) << id;
    EXPECT_TRUE(state(ondrava::kIdDataExchange)) << "exports stay open to a read-only document";

    // The toolbar: its buttons in order, their states applied.
    std::vector<int> ids;
    for (QAction* action : view.ToolBar()->actions())
        ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
    // 0 stands for the separator, so its place among the buttons is checked too.
    EXPECT_EQ(ids, (std::vector<int>{32771, 32772, 0, 32777, 32778, 32865, 32866, 32957}));
    // The flag was set directly on the document, so the buttons follow it only when their states
    // are applied by this call.
    view.UpdateToolBarStates();
    EXPECT_FALSE(view.ToolBarAction(ondrava::kIdAddRoute)->isEnabled());
    EXPECT_TRUE(view.ToolBarAction(ondrava::kIdDataExchange)->isEnabled());
    EXPECT_TRUE(view.ToolBarAction(ondrava::kIdShowDataInput)->isChecked());
}

TEST_F(WorkViewTest, ContextMenuOfTheInputTree) {
    AddSlope("填0", 0);
    AddBridge("B0");
    Rebuild();
    auto menuOf = [this](std::initializer_list<const char*> path) { return view.InputTreeMenu(Item(path)); };
    // Turns a menu into one list: "-" for a separator and " (off)" after a disabled entry, so a
    // single comparison covers texts, order and states.
    auto texts = [](const QMenu& menu) {
        std::vector<std::string> out;
        for (QAction* action : menu.actions())
            out.push_back(action->isSeparator()
                              ? "-"
                              : action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
        return out;
    };
    // Items where nothing can be added, deleted or renamed get no menu at all, rather than one
    // with each entry off.
    EXPECT_EQ(menuOf({"控制点"}), nullptr);
    EXPECT_EQ(menuOf({"桥梁", "B0", "墩布置"}), nullptr);
    EXPECT_EQ(texts(*menuOf({"边坡模板", "填方", "填0"})),
              (std::vector<std::string>{"增加项目(&A)", "删除项目(&D)", "-", "重命名项目(&R)"}));
    EXPECT_EQ(texts(*menuOf({"边坡模板", "填方"})),
              (std::vector<std::string>{"增加项目(&A)", "删除项目(&D) (off)", "-", "重命名项目(&R) (off)"}));
    // A bridge can be deleted but not renamed in the tree, in line with CanEditLabel, which
    // accepts a slope template and refuses groups and pages.
    EXPECT_EQ(texts(*menuOf({"桥梁", "B0"})),
              (std::vector<std::string>{"增加项目(&A)", "删除项目(&D)", "-", "重命名项目(&R) (off)"}));
    // Opening it chose the item.
    EXPECT_EQ(view.InputTree()->currentItem()->text(0).toStdString(), "B0");
    EXPECT_EQ(view.ResultTreeMenu(Item({"直曲表"}, view.ResultTree())), nullptr);
}

TEST_F(WorkViewTest, LayoutPutsThePanesInTheLowestPart) {
    view.resize(300, 1000);
    view.show();
    // The geometry is read only after the window is shown and its pending events, the resize among
    // them, are handled.
    QApplication::processEvents();
    const QRect pane = view.RoutePane()->geometry();
    EXPECT_EQ(pane.height(), 460);
    // QRect::bottom() is top + height - 1, so 999 is the last pixel row of a view 1000 high, and a
    // pane of 460 starts at row 540.
    EXPECT_EQ(pane.bottom(), 999);
    EXPECT_EQ(pane.left(), 25);
    // The tree's bottom + 1 is the first row below it, here 540, so tree and pane meet without a
    // gap or an overlap.
    EXPECT_EQ(view.InputTree()->geometry().bottom() + 1, pane.top() - 0);
    EXPECT_EQ(view.RouteCombo()->geometry().left(), 25);
}

} // namespace
