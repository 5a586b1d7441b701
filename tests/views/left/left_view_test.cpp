// The left views: the tab strip (click test, switching the column, painting), the trees choosing the
// document's page with the right column following it, the commands that switch the trees, the item
// search and the cut of texts for record fields. The frame is a stand-in that keeps which rows are
// hidden.

#include "document/data_kind.h"
#include "views/left/left_view.h"
#include "document/ondrava_pc_doc.h"
#include "drawing/graph_generator.h"
#include "model/route.h"
#include "platform/docview/cmd_target.h"
#include "platform/ui/property_grid.h"
#include "tests/document/document_fixture.h"

#include <QImage>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <array>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// The frame as the left views see it: which left rows and which right row are hidden.
class FakeFrame : public CLeftViewHost {
public:
    CLeftView* FindLeftView(int tab) const override {
        return tab >= 0 && tab < CLeftView::kTabCount ? views[static_cast<std::size_t>(tab)] : nullptr;
    }
    void ShowAllLeftRows() override {
        ++showAllLeftRows;
        hiddenLeft.clear();
    }
    void HideLeftRow(int tab) override { hiddenLeft.insert(tab); }
    void RecalcLeftLayout() override { ++layouts; }
    void RestoreRightRows() override { hiddenRight = -1; }
    // As the frame does: showing brings back whatever is hidden; hiding needs nothing hidden yet.
    void ShowGraphicsWindow(int row, bool show) override {
        if (show) {
            hiddenRight = -1;
        } else if (hiddenRight < 0) {
            hiddenRight = row;
        }
    }

    std::set<int> VisibleLeft() const {
        std::set<int> visible;
        for (int tab = 0; tab < CLeftView::kTabCount; ++tab) {
            if (hiddenLeft.count(tab) == 0) visible.insert(tab);
        }
        return visible;
    }

    std::array<CLeftView*, CLeftView::kTabCount> views{};
    std::set<int> hiddenLeft{1, 2, 3};
    int hiddenRight = -1;
    int showAllLeftRows = 0;
    int layouts = 0;
};

// A view of the document that records what it is told.
class RecordingView : public CView {
public:
    void OnUpdate(CView* sender, long hint) override { updates.emplace_back(sender, hint); }
    std::vector<std::pair<CView*, long>> updates;
};

QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const char* text, int data) {
    auto* item = new QTreeWidgetItem(parent, {QString::fromUtf8(text)});
    CLeftView::SetItemData(item, data);
    return item;
}

QTreeWidgetItem* AddTop(QTreeWidget* tree, const char* text, int data) {
    auto* item = new QTreeWidgetItem(tree, {QString::fromUtf8(text)});
    CLeftView::SetItemData(item, data);
    return item;
}

class LeftViewTest : public DocumentTestBase {
protected:
    LeftViewTest() {
        doc.SetGraphGenerator(&generator);
        EXPECT_TRUE(doc.OnNewDocument());
        doc.AddView(&recorder);
        for (int tab = 0; tab < CLeftView::kTabCount; ++tab) {
            views[static_cast<std::size_t>(tab)] = std::make_unique<CLeftView>(tab);
            CLeftView* view = View(tab);
            view->SetHost(&frame);
            view->SetDocument(&doc);
            view->resize(260, 500);
            frame.views[static_cast<std::size_t>(tab)] = view;
        }
    }
    ~LeftViewTest() override {
        for (auto& view : views)
            view.reset();
        doc.SetGraphGenerator(nullptr);
    }

    CLeftView* View(int tab) { return views[static_cast<std::size_t>(tab)].get(); }
    CRoute* Route() { return doc.m_project.GetCurrentRoute(); }
    void PutSomethingInTheDetailList() { generator.DetailList().AddLine(0, 1, 0, 0, 1, 0, 0, 1, 1); }

    CGraphGenerator generator;
    COndravaPcDoc doc;
    RecordingView recorder;
    FakeFrame frame;
    std::array<std::unique_ptr<CLeftView>, CLeftView::kTabCount> views;
};

TEST(LeftViewTabs, ClickTestFollowsTheTabCells) {
    struct Case {
        int x, y, tab;
    };
    const Case cases[] = {
        {2, 50, -1},  {22, 50, -1},  {12, 114, -1}, {12, 118, -1}, {12, 38, -1}, // edges and the gap
        {3, 39, 0},   {21, 113, 0},  {12, 119, 1},  {12, 193, 1},  {12, 199, 2},
        {12, 353, 3}, {12, 354, -1}, {12, 440, -1}, {0, 60, -1},   {30, 60, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CLeftView::TabAt(c.x, c.y), c.tab) << c.x << ", " << c.y;
    }
}

TEST_F(LeftViewTest, ClickingATabShowsThatTabsViewOnly) {
    QTest::mouseClick(View(0), Qt::LeftButton, {}, QPoint(12, 119));
    EXPECT_EQ(frame.VisibleLeft(), (std::set<int>{1}));
    EXPECT_EQ(View(0)->SelectedTab(), 1);

    // A click beside the tabs, or on the view's own tab, changes nothing.
    const int before = frame.showAllLeftRows;
    QTest::mouseClick(View(1), Qt::LeftButton, {}, QPoint(2, 50));
    QTest::mouseClick(View(1), Qt::LeftButton, {}, QPoint(12, 114));
    QTest::mouseClick(View(1), Qt::LeftButton, {}, QPoint(12, 150));
    View(1)->SelectTab(-1);
    View(1)->SelectTab(CLeftView::kTabCount);
    EXPECT_EQ(frame.showAllLeftRows, before);
    EXPECT_EQ(frame.VisibleLeft(), (std::set<int>{1}));

    QTest::mouseClick(View(1), Qt::LeftButton, {}, QPoint(3, 39));
    EXPECT_EQ(frame.VisibleLeft(), (std::set<int>{0}));
}

TEST_F(LeftViewTest, SelectingEachTabInTurn) {
    // The record view's page has a drawing (the profile) that its tab asks for again; the pages of
    // the other tabs have none.
    View(3)->InputTree()->setCurrentItem(AddTop(View(3)->InputTree(), "纵断面设计线", DK_PROFILE));
    int shown = 0;
    for (const int tab : {1, 2, 3, 0}) {
        SCOPED_TRACE(tab);
        PutSomethingInTheDetailList();
        generator.Request().mode = ondrava::DM_CLEAR_DETAIL;
        recorder.updates.clear();
        CLeftView* from = View(shown);
        from->SelectTab(tab);
        EXPECT_EQ(frame.VisibleLeft(), (std::set<int>{tab}));
        EXPECT_EQ(generator.DetailList().EntityCount(), 0);
        EXPECT_EQ(from->SelectedTab(), tab);
        ASSERT_FALSE(recorder.updates.empty());
        EXPECT_EQ(recorder.updates.front(), std::make_pair(static_cast<CView*>(from), 1L));
        // The shown view chose its page, told the other views and asked for its page's drawing (no
        // page: the plan alone).
        EXPECT_EQ(recorder.updates.back(), std::make_pair(static_cast<CView*>(View(tab)), 0L));
        EXPECT_EQ(generator.Request().mode, tab == 3 ? ondrava::DM_PROFILE : ondrava::DM_PLAN);
        EXPECT_FALSE(View(tab)->InputTree()->isHidden());
        shown = tab;
    }
}

TEST_F(LeftViewTest, TheRoadDesignTabComesBackWithItsResultTree) {
    QTreeWidget* results = View(0)->ResultTree();
    QTreeWidgetItem* root = AddTop(results, "计算成果", DK_RESULTS);
    QTreeWidgetItem* stations = AddItem(root, "逐桩坐标表", DK_STATION_TABLE);
    results->setCurrentItem(stations);
    View(0)->OnShowResults();
    EXPECT_EQ(frame.hiddenRight, 1);
    // Tab 2's view shows its input tree, which has no page: the drawing row is back.
    View(0)->SelectTab(2);
    EXPECT_EQ(doc.m_nDataKind, 0);
    EXPECT_EQ(frame.hiddenRight, -1);

    View(2)->SelectTab(0);
    EXPECT_EQ(frame.VisibleLeft(), (std::set<int>{0}));
    EXPECT_TRUE(View(0)->InputTree()->isHidden());
    EXPECT_FALSE(View(0)->ResultTree()->isHidden());
    EXPECT_EQ(doc.m_nDataKind, DK_STATION_TABLE);
    EXPECT_EQ(frame.hiddenRight, 1);
}

TEST_F(LeftViewTest, TheDocumentsRequestSwitchesToRoadDesignOnce) {
    View(0)->SelectTab(2);
    const int before = frame.showAllLeftRows;
    emit doc.roadDesignTabRequested();
    EXPECT_EQ(frame.VisibleLeft(), (std::set<int>{0}));
    EXPECT_EQ(frame.showAllLeftRows, before + 1);
}

TEST_F(LeftViewTest, InputItemsChoosePagesAndCurrentObjects) {
    BRIDGE bridge{};
    ASSERT_EQ(Route()->AddRecord(RK_BRIDGES, bridge), 0);
    ASSERT_EQ(Route()->AddRecord(RK_BRIDGES, bridge), 1);
    TUNNEL tunnel{};
    ASSERT_EQ(Route()->AddRecord(RK_TUNNELS, tunnel), 0);

    QTreeWidget* tree = View(0)->InputTree();
    QTreeWidgetItem* root = AddTop(tree, "数据输入", DK_INPUT_ROOT);
    QTreeWidgetItem* line = AddItem(root, "平面设计线", DK_JD_LINE);
    QTreeWidgetItem* bridges = AddItem(root, "桥梁", DK_BRIDGE_GROUP);
    QTreeWidgetItem* bridge1 = AddItem(bridges, "桥梁1", 1);
    QTreeWidgetItem* piers = AddItem(bridge1, "墩布置", DK_PIER_LAYOUT);
    QTreeWidgetItem* pierTemplates = AddItem(bridge1, "墩台模板", DK_PIER_TEMPLATES);
    QTreeWidgetItem* pierTemplate = AddItem(pierTemplates, "墩台模板0", 0);
    QTreeWidgetItem* tunnels = AddItem(root, "隧道", DK_TUNNEL_GROUP);
    QTreeWidgetItem* tunnel0 = AddItem(tunnels, "隧道0", 0);
    QTreeWidgetItem* points = AddItem(tunnel0, "特征点", DK_TUNNEL_POINTS);

    struct Case {
        const char* what;
        QTreeWidgetItem* item;
        int selected; // m_nSelectedItem before
        int dataKind, bridge, tunnel;
    };
    const Case cases[] = {
        {"a page", line, 0, DK_JD_LINE, -1, -1},
        {"a bridge item takes its parent's page", bridge1, 0, DK_BRIDGE_GROUP, -1, -1},
        {"pier page past the last bridge", piers, 5, DK_PIER_LAYOUT, 1, -1},
        {"pier page of bridge 0", piers, 0, DK_PIER_LAYOUT, 0, -1},
        {"a pier template takes the templates page", pierTemplate, 5, DK_PIER_TEMPLATES, 1, -1},
        {"tunnel page past the last tunnel", points, 5, DK_TUNNEL_POINTS, -1, 0},
        {"no selection", nullptr, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Route()->SetCurrentBridge(-1);
        Route()->SetCurrentTunnel(-1);
        doc.m_nSelectedItem = c.selected;
        tree->setCurrentItem(c.item);
        recorder.updates.clear();
        View(0)->OnShowDataInput();
        EXPECT_EQ(doc.m_nDataKind, c.dataKind);
        EXPECT_EQ(Route()->CurrentBridge(), c.bridge);
        EXPECT_EQ(Route()->CurrentTunnel(), c.tunnel);
        EXPECT_EQ(recorder.updates, (std::vector<std::pair<CView*, long>>{{View(0), 0L}}));
    }
}

TEST_F(LeftViewTest, ThePageDecidesTheRightColumn) {
    QTreeWidgetItem* curves = AddTop(View(0)->ResultTree(), "直曲表", DK_CURVE_TABLE);
    QTreeWidgetItem* forward = AddTop(View(0)->ResultTree(), "道路正算", DK_FORWARD);
    QTreeWidgetItem* line = AddTop(View(0)->InputTree(), "平面设计线", DK_JD_LINE);
    View(0)->InputTree()->setCurrentItem(line);

    // Showing the results runs the result selection: a result table hides the drawing row.
    View(0)->ResultTree()->setCurrentItem(curves);
    View(0)->OnShowResults();
    EXPECT_EQ(doc.m_nDataKind, DK_CURVE_TABLE);
    EXPECT_EQ(frame.hiddenRight, 1);
    // A selection in the shown result tree does the same on its own.
    View(0)->ResultTree()->setCurrentItem(forward);
    EXPECT_EQ(doc.m_nDataKind, DK_FORWARD);
    EXPECT_EQ(frame.hiddenRight, -1);

    // An input page shows the drawing again, and brings back a grid row that was hidden.
    frame.hiddenRight = 0;
    View(0)->OnShowDataInput();
    EXPECT_EQ(doc.m_nDataKind, DK_JD_LINE);
    EXPECT_EQ(frame.hiddenRight, -1);
    EXPECT_FALSE(View(0)->InputTree()->isHidden());
    EXPECT_TRUE(View(0)->ResultTree()->isHidden());
}

TEST_F(LeftViewTest, CommandsSwitchTreesAndShowWhichIsChecked) {
    CLeftView* view = View(0);
    auto checked = [view](int id) {
        CCmdUI ui(id);
        EXPECT_TRUE(view->OnUpdateCmdUI(ui));
        return ui.Checked();
    };
    EXPECT_TRUE(checked(ondrava::kIdShowDataInput));
    EXPECT_FALSE(checked(ondrava::kIdShowResults));
    EXPECT_TRUE(view->OnCmdMsg(ondrava::kIdShowResults));
    EXPECT_TRUE(view->IsResultTreeShown());
    EXPECT_FALSE(checked(ondrava::kIdShowDataInput));
    EXPECT_TRUE(checked(ondrava::kIdShowResults));
    EXPECT_TRUE(view->OnCmdMsg(ondrava::kIdShowDataInput));
    EXPECT_FALSE(view->IsResultTreeShown());
    EXPECT_TRUE(checked(ondrava::kIdShowDataInput));
}

TEST_F(LeftViewTest, ChildrenAsCreated) {
    CLeftView* view = View(2);
    view->show();
    EXPECT_EQ(view->TabLabels(), (QStringList{"道路测设", "水准记录", "控制平差", "数据记录"}));
    EXPECT_EQ(view->InputTree()->objectName(), "337");
    EXPECT_EQ(view->ResultTree()->objectName(), "338");
    EXPECT_EQ(view->PropertyGrid()->objectName(), "312");
    EXPECT_FALSE(view->InputTree()->isHidden());
    EXPECT_TRUE(view->ResultTree()->isHidden());
    EXPECT_EQ(view->InputTree()->geometry(), QRect(25, 2, 260 - 25, 500 - 2));
    EXPECT_EQ(view->ResultTree()->geometry(), view->InputTree()->geometry());
    EXPECT_FALSE(view->PropertyGrid()->IsHeaderCtrl());
    EXPECT_TRUE(view->PropertyGrid()->IsDescriptionArea());
    EXPECT_TRUE(view->PropertyGrid()->IsMarkModifiedProperties());
}

TEST_F(LeftViewTest, FoldersOpenAndClose) {
    QTreeWidget* tree = View(0)->InputTree();
    QTreeWidgetItem* group = AddTop(tree, "边坡模板", 0);
    CLeftView::SetItemImage(group, CLeftView::kImageFolder, CLeftView::kImageFolder);
    AddItem(group, "填方", DK_SLOPE_FILL);
    group->setExpanded(true);
    EXPECT_EQ(CLeftView::ItemImage(group), CLeftView::kImageFolderOpen);
    group->setExpanded(false);
    EXPECT_EQ(CLeftView::ItemImage(group), CLeftView::kImageFolder);

    // Expanding everything ("*" on the keyboard) reaches items without children too: a page stays a
    // page.
    QTreeWidgetItem* page = AddTop(tree, "控制点", DK_CONTROL_POINTS);
    CLeftView::SetItemImage(page, CLeftView::kImagePage, CLeftView::kImagePageSelected);
    tree->expandAll();
    EXPECT_EQ(CLeftView::ItemImage(group), CLeftView::kImageFolderOpen);
    EXPECT_EQ(CLeftView::ItemImage(group->child(0)), -1);
    EXPECT_EQ(CLeftView::ItemImage(page), CLeftView::kImagePage);
    tree->collapseAll();
    EXPECT_EQ(CLeftView::ItemImage(page), CLeftView::kImagePage);
}

TEST_F(LeftViewTest, TheTabStripIsPaintedWithTheOwnLabelGreen) {
    CLeftView* view = View(1);
    const QImage image = view->grab().toImage();
    auto isBlack = [&](int x, int y) { return image.pixelColor(x, y) == QColor(Qt::black); };
    // The outline of tab 1 spans x 2 to 21 and y 118 to 193.
    EXPECT_TRUE(isBlack(2, 118));
    EXPECT_TRUE(isBlack(21, 150));
    EXPECT_TRUE(isBlack(10, 193));
    EXPECT_FALSE(isBlack(22, 150));
    EXPECT_FALSE(isBlack(10, 194));
    EXPECT_FALSE(isBlack(2, 60)); // tab 0 has no outline in this view
    auto greenPixels = [&](int tab) {
        int count = 0;
        for (int y = 40 + 80 * tab; y < 40 + 80 * tab + 4 * 18; ++y) {
            for (int x = 3; x < 22; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.green() > 120 && c.red() < 100 && c.blue() < 100) ++count;
            }
        }
        return count;
    };
    EXPECT_GT(greenPixels(1), 10);
    EXPECT_EQ(greenPixels(0), 0);
    EXPECT_EQ(greenPixels(3), 0);

    // Without a document the strip is not drawn.
    CLeftView alone(1);
    alone.resize(260, 500);
    const QImage blank = alone.grab().toImage();
    EXPECT_NE(blank.pixelColor(2, 118), QColor(Qt::black));
}

TEST(LeftViewFind, SearchComparesTheSecondLevelAndDescendsBelowItsLast) {
    QTreeWidget tree;
    QTreeWidgetItem* root = AddTop(&tree, "R", 0);
    QTreeWidgetItem* a = AddItem(root, "A", 0);
    QTreeWidgetItem* a1 = AddItem(a, "a1", 0);
    QTreeWidgetItem* b = AddItem(root, "B", 0);
    QTreeWidgetItem* c = AddItem(root, "C", 0);
    QTreeWidgetItem* c1 = AddItem(c, "c1", 0);
    QTreeWidgetItem* c2 = AddItem(c, "c2", 0);
    QTreeWidgetItem* c21 = AddItem(c2, "c21", 0);

    struct Case {
        QTreeWidgetItem* from;
        const char* text;
        QTreeWidgetItem* found;
    };
    const Case cases[] = {
        {nullptr, "R", root}, {nullptr, "A", a},        {nullptr, "B", b},
        {nullptr, "C", c},    {nullptr, "a1", nullptr}, // below a second-level item that is not the last
        {nullptr, "c1", c1},  {nullptr, "c21", c21},    {nullptr, "r", nullptr}, // exact comparison
        {a, "B", b},          {a, "A", nullptr},        {a, "a1", nullptr},
        {c, "c2", c2},        {a1, "B", nullptr}, // after the last of A's children the search goes down, not
                                                  // up
        {b, "c1", c1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(CLeftView::FindTreeItem(&tree, k.from, QString::fromUtf8(k.text)), k.found)
            << (k.from != nullptr ? k.from->text(0).toStdString() : "top") << " / " << k.text;
    }
    QTreeWidget empty;
    EXPECT_EQ(CLeftView::FindTreeItem(&empty, nullptr, "R"), nullptr);
}

TEST(LeftViewText, LongTextsKeepWholeCharactersThatFitTheField) {
    struct Case {
        const char* text;
        int n;
        const char* result;
    };
    const Case cases[] = {
        {"Road01", 12, "Road01"},
        {"abcdefghijkl", 12, "abcdefghijkl"},             // n characters stay
        {"abcdefghijklm", 12, "abcdefghijk"},             // longer: n - 1 bytes
        {"项目名称", 12, "项目名称"},                     // short in characters, whatever its bytes
        {"一二三四五六七八九十一二三", 12, "一二三四五"}, // 13 characters: 10 bytes fit 11
        {"a一二三四五六七八九十一二", 12, "a一二三四五"}, // 11 bytes exactly
        {"ab一二三四五六七八九十一", 12, "ab一二三四"},   // the next character would need 12
        {"😀😀😀", 2, "😀"},                                  // no GBK form: '?', one byte
        {"", 0, ""},
        {"ab", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LimitTextLength(QString::fromUtf8(c.text), c.n), QString::fromUtf8(c.result)) << c.text;
    }
}

} // namespace
