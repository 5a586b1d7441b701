// The road-design view's trees: building them from the route, the groups of their items, and what
// choosing an item or a route does to the document.

#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "drawing/draw_mode.h"
#include "drawing/graph_generator.h"
#include "model/chainage.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/ui/wait_cursor.h"
#include "views/left/work_view.h"
#include "views/left/work_view_text.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using ondrava::kNoChainage;
using ondrava::work_view::Ask;
using ondrava::work_view::InRange;
using ondrava::work_view::ShowText;
using ondrava::work_view::U;

// Both texts serve twice: BuildResultTree shows them as labels, and RefreshResultItems and
// OnSelChangedResultTree find the groups again by comparing text. Each must therefore stay unique
// within the result tree.
const char* const kBridgeResults = "桥位坐标表";
const char* const kTunnelResults = "隧道中心点坐标表";

// The names of the route's bridges or tunnels, in their order; one that cannot be read ends the list.
template <class Record> std::vector<QString> NamesOf(const CRoute* route, RouteKind kind) {
    std::vector<QString> names;
    // The null test sits in the loop condition, so a missing route gives an empty list and the
    // result group ends up with no children.
    for (int i = 0; route != nullptr && i < route->GetRecordCount(kind); ++i) {
        Record record{};
        // Stopping instead of skipping keeps position equal to record index, since
        // RefreshResultItems stores the position as item data. If record 1 of 3 were skipped,
        // record 2 would be listed as 1.
        if (route->GetRecord(kind, &record, i) != 1) break;
        names.push_back(AnsiFieldToQString(record.Name, sizeof record.Name));
    }
    return names;
}

} // namespace

// `data` is either a page code or a record index, and the item itself does not say which: the
// handlers tell from its parent through GetParentGroup and GetItemGroup. With a null parent the
// item belongs to nobody until the caller puts it in a tree, as both build methods do with their
// root.
QTreeWidgetItem* CWorkView::AddTreeItem(QTreeWidgetItem* parent, const QString& text, int data, bool group) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    SetItemData(item, data);
    if (group)
        SetItemImage(item, kImageFolder, kImageFolder);
    else
        SetItemImage(item, kImagePage, kImagePageSelected);
    if (parent != nullptr) parent->addChild(item);
    return item;
}

// `index` is the bridge's record index. The order of the two children matters: BuildInputTree
// takes child(1) as the template folder and hangs the bridge's models there.
QTreeWidgetItem* CWorkView::AddBridgeItem(QTreeWidgetItem* bridges, const QString& name, int index) {
    QTreeWidgetItem* bridge = AddTreeItem(bridges, name, index, true);
    AddTreeItem(bridge, U("墩布置"), DK_PIER_LAYOUT, false);
    AddTreeItem(bridge, U("墩台模板"), DK_PIER_TEMPLATES, true);
    return bridge;
}

// The tunnel item carries its record index and its pages carry page codes, so a page finds its
// tunnel through its parent. `first` is the label of the first page only; its code does not change
// with it.
QTreeWidgetItem* CWorkView::AddTunnelItem(QTreeWidgetItem* tunnels, const QString& name, int index,
                                          const QString& first) {
    QTreeWidgetItem* tunnel = AddTreeItem(tunnels, name, index, false);
    AddTreeItem(tunnel, first, DK_TUNNEL_TEMPLATES, false);
    AddTreeItem(tunnel, U("中心线偏移"), DK_TUNNEL_OFFSET, false);
    AddTreeItem(tunnel, U("特征点"), DK_TUNNEL_POINTS, false);
    AddTreeItem(tunnel, U("断面查询"), DK_SECTION_QUERY, false);
    return tunnel;
}

void CWorkView::BuildInputTree(CRoute& route) {
    QTreeWidget* tree = InputTree();
    // Deletes every item of the old tree, so item pointers kept from before a rebuild are no
    // longer valid.
    tree->clear();
    QTreeWidgetItem* root = AddTreeItem(nullptr, U("数据输入"), DK_INPUT_ROOT, false);
    tree->addTopLevelItem(root);
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    AddTreeItem(root, U("控制点"), DK_CONTROL_POINTS, false);
    AddTreeItem(root, U("断链数据"), DK_BREAK_CHAINS, false);
    // One label stands for two pages. Method 0 opens the JD page, any other value the element
    // page, the same split RebuildTrees uses to find the start chainage.
    AddTreeItem(root, U("平面设计线"), route.alignmentMethod == 0 ? DK_JD_LINE : DK_ELEMENT_LINE, false);
    AddTreeItem(root, U("纵断面设计线"), DK_PROFILE, false);
    AddTreeItem(root, U("标准横断面"), DK_TRANSECT, false);
    AddTreeItem(root, U("板块宽度变化"), DK_PLATE_WIDTH, false);
    AddTreeItem(root, U("板块横坡变化"), DK_PLATE_SLOPE, false);
    AddTreeItem(root, U("构筑物"), DK_CONSTRUCTS, false);
    AddTreeItem(root, U("边坡参数"), DK_SLOPE_PARAMS, false);

    QTreeWidgetItem* slopes = AddTreeItem(root, U("边坡模板"), 0, true);
    QTreeWidgetItem* fill = AddTreeItem(slopes, U("填方"), DK_SLOPE_FILL, true);
    QTreeWidgetItem* cut = AddTreeItem(slopes, U("挖方"), DK_SLOPE_CUT, true);
    // A record that cannot be read is skipped, yet the others keep their own index: if record 1 of
    // 3 fails, the items carry 0 and 2.
    for (int i = 0; i < route.GetRecordCount(RK_SIDE_SLOPES); ++i) {
        SIDE_SLOPE slope{};
        if (route.GetSideSlope(&slope, i) != 1) continue;
        // Type 0 goes under fill, every other value under cut. Both folders draw on one record
        // list, so a row is not a record index: for fill, cut, fill the fill folder holds 0 and 2,
        // the cut folder 1.
        QTreeWidgetItem* item = AddTreeItem(slope.Type == 0 ? fill : cut,
                                            AnsiFieldToQString(slope.Name, sizeof slope.Name), i, false);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }

    QTreeWidgetItem* bridges = AddTreeItem(root, U("桥梁"), DK_BRIDGE_GROUP, true);
    // Items to open are gathered while the tree grows and expanded in one pass at the end, when
    // their children are in place.
    std::vector<QTreeWidgetItem*> expand{root, slopes, fill, cut, bridges};
    for (int b = 0; b < route.GetRecordCount(RK_BRIDGES); ++b) {
        BRIDGE bridge{};
        if (route.GetBridge(&bridge, b) != 1) continue;
        QTreeWidgetItem* item =
            AddBridgeItem(bridges, AnsiFieldToQString(bridge.Name, sizeof bridge.Name), b);
        // The "墩台模板" folder that AddBridgeItem adds second.
        QTreeWidgetItem* models = item->child(1);
        // `m` counts within bridge `b`, so model items of different bridges can carry the same
        // number. The bridge has to be read from the model's grandparent, as OnSelChangedInputTree
        // does.
        for (int m = 0; m < route.GetRecordCount(RK_BRIDGE_MODELS, b); ++m) {
            BRIDGE_MODEL model{};
            if (route.GetBridgeModelOfBridge(&model, b, m) != 1) continue;
            AddTreeItem(models, AnsiFieldToQString(model.Name, sizeof model.Name), m, false);
        }
        expand.push_back(item);
        expand.push_back(models);
    }
    // Leaves no bridge current after the build; choosing an item sets one.
    route.SetCurrentBridge(-1);

    QTreeWidgetItem* templates = AddTreeItem(root, U("隧道断面模板"), 0, true);
    QTreeWidgetItem* excavation = AddTreeItem(templates, U("开挖线"), DK_TUNNEL_EXCAVATION, true);
    QTreeWidgetItem* primary = AddTreeItem(templates, U("初支"), DK_TUNNEL_PRIMARY, true);
    QTreeWidgetItem* lining = AddTreeItem(templates, U("二衬"), DK_TUNNEL_LINING, true);
    for (int i = 0; i < route.GetRecordCount(RK_TUNNEL_MODELS); ++i) {
        TUNNEL_MODEL model{};
        if (route.GetTunnelModel(&model, i) != 1) continue;
        // Type 1 is primary support and 2 is lining; any other value, 0 included, lands under
        // excavation. As with the slopes, all three folders share one run of record indexes.
        QTreeWidgetItem* group = model.Type == 1 ? primary : model.Type == 2 ? lining : excavation;
        AddTreeItem(group, AnsiFieldToQString(model.Name, sizeof model.Name), i, false);
    }
    expand.insert(expand.end(), {templates, excavation, primary, lining});

    QTreeWidgetItem* tunnels = AddTreeItem(root, U("隧道"), DK_TUNNEL_GROUP, true);
    expand.push_back(tunnels);
    for (int i = 0; i < route.GetRecordCount(RK_TUNNELS); ++i) {
        TUNNEL tunnel{};
        if (route.GetTunnel(&tunnel, i) != 1) continue;
        expand.push_back(
            AddTunnelItem(tunnels, AnsiFieldToQString(tunnel.Name, sizeof tunnel.Name), i, U("模板设置")));
    }
    route.SetCurrentTunnel(-1);
    for (QTreeWidgetItem* item : expand)
        item->setExpanded(true);
}

void CWorkView::BuildResultTree() {
    QTreeWidget* tree = ResultTree();
    tree->clear();
    auto add = [](QTreeWidgetItem* parent, const char* text, int data, bool group) {
        return AddTreeItem(parent, U(text), data, group);
    };
    QTreeWidgetItem* root = add(nullptr, "计算成果", DK_RESULTS, false);
    // The root must be in the tree before the two refresh calls below, because they look their
    // groups up in the tree by label.
    tree->addTopLevelItem(root);
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    add(root, "直曲表", DK_CURVE_TABLE, false);
    add(root, "线元一览表", DK_ELEMENT_TABLE, false);
    add(root, "纵坡及竖曲线表", DK_GRADE_TABLE, false);
    add(root, "逐桩坐标表", DK_STATION_TABLE, false);
    add(root, "道路正算", DK_FORWARD, false);
    add(root, "道路反算", DK_INVERSE, false);
    add(root, "构筑物坐标表", DK_CONSTRUCT_TABLE, false);
    add(root, kBridgeResults, DK_BRIDGE_TABLE, true);
    add(root, kTunnelResults, DK_TUNNEL_TABLE, true);
    RefreshBridgeResultItems();
    RefreshTunnelResultItems();
    root->setExpanded(true);
}

void CWorkView::RefreshBridgeResultItems() {
    RefreshResultItems(U(kBridgeResults), NamesOf<BRIDGE>(CurrentRoute(), RK_BRIDGES));
}

void CWorkView::RefreshTunnelResultItems() {
    RefreshResultItems(U(kTunnelResults), NamesOf<TUNNEL>(CurrentRoute(), RK_TUNNELS));
}

// Replaces a group's children with one item for each name, the position in `names` becoming the
// item's data. Does nothing when the group is not in the tree.
void CWorkView::RefreshResultItems(const QString& groupText, const std::vector<QString>& names) {
    QTreeWidgetItem* group = FindTreeItem(ResultTree(), nullptr, groupText);
    if (group == nullptr) return;
    // Removing the current item would make the tree announce a new selection halfway through the
    // refresh.
    QSignalBlocker block(ResultTree());
    // takeChildren hands the detached items to the caller, so they have to be deleted here.
    qDeleteAll(group->takeChildren());
    for (std::size_t i = 0; i < names.size(); ++i)
        AddTreeItem(group, names[i], static_cast<int>(i), false);
    group->setExpanded(true);
}

// Brings the combo, the document's start values, both trees and the plan drawing into line with
// the project's current route. Callers set currentRoute first. Without a document, a current route
// or an entry in the combo it returns false and changes nothing.
bool CWorkView::RebuildTrees() {
    COndravaPcDoc* doc = Doc();
    if (doc == nullptr) return false;
    CRouteProject& project = doc->m_project;
    CRoute* route = project.GetCurrentRoute();
    if (route == nullptr || m_routeCombo->count() == 0) return false;
    {
        // Setting the row must not pass for a choice by the user: OnRouteSelChange can itself call
        // RebuildTrees. findData gives -1 for a route that is not listed, which leaves the combo
        // with no row chosen.
        QSignalBlocker block(m_routeCombo);
        m_routeCombo->setCurrentIndex(m_routeCombo->findData(project.currentRoute));
    }

    // The start values belong to the route: its first element's start, or its first point's chainage.
    doc->m_nStartIndex = 0;
    // Cleared first, so a route with no readable first element or point starts at chainage 0 with
    // a zeroed element and keeps nothing of the previous route.
    doc->m_dStartChainage = 0.0;
    doc->m_startElement = COORDINATE{};
    if (route->alignmentMethod != 0) {
        ROAD_ELEMENT first{};
        if (route->GetRecordCount(RK_SECTIONS) > 0 && route->GetElement(&first, 0) == 1) {
            std::memcpy(doc->m_startElement.Name, first.Name, sizeof first.Name);
            // Northing goes to X and easting to Y, the surveying order of axes, not the screen's.
            doc->m_startElement.X = first.N;
            doc->m_startElement.Y = first.E;
            doc->m_startElement.Z = first.Z;
            doc->m_dStartChainage = first.Mile;
        }
    } else {
        JD_POINT jd{};
        // A route of this kind supplies only the chainage; m_startElement stays zeroed.
        if (route->GetJd(&jd, 0, true) == 1) doc->m_dStartChainage = jd.Mile;
    }

    // While set, OnSelChangedInputTree returns at once, so it never works on a half-built tree. It
    // has to be cleared before the explicit call below, or that call would do nothing.
    m_rebuilding = true;
    {
        QSignalBlocker blockInput(InputTree());
        QSignalBlocker blockResult(ResultTree());
        BuildInputTree(*route);
        BuildResultTree();
        InputTree()->setCurrentItem(FindTreeItem(InputTree(), nullptr, U("控制点")));
        InputTree()->scrollToTop();
        ResultTree()->scrollToTop();
    }
    m_rebuilding = false;
    // "控制点" is chosen as the user would choose it.
    OnSelChangedInputTree();
    UpdateRouteProperties(false);

    if (ondrava::CGraphGenerator* generator = doc->GraphGenerator()) {
        // The plan and detail drawings are cleared with no route set; the route is put back before
        // the plan build starts, since that build needs it.
        generator->SetCurrentRoute(nullptr);
        generator->BuildDrawing(ondrava::DM_CLEAR_PLAN);
        generator->BuildDrawing(ondrava::DM_CLEAR_DETAIL);
        generator->SetCurrentRoute(route);
        generator->Request().mode = ondrava::DM_PLAN;
        generator->StartPlanBuild();
    }
    doc->m_nLocateMode = 0;
    UpdateToolBarStates();
    return true;
}

// Names the folder a record item hangs under, taking the input tree's current item for null. A
// bridge gives DK_BRIDGE_GROUP, a pier model DK_PIER_TEMPLATES, a tunnel DK_TUNNEL_GROUP. Fill and
// cut templates both give DK_SLOPE_TEMPLATE. Fixed pages and the folders directly below the root
// give 0, which is how callers tell a folder from a record inside it.
int CWorkView::GetParentGroup(QTreeWidgetItem* item) const {
    if (item == nullptr) item = InputTree()->currentItem();
    if (item == nullptr) return 0;
    const int data = ItemData(item);
    if (data == DK_PIER_LAYOUT || data == DK_PIER_TEMPLATES) return 0;
    QTreeWidgetItem* parent = item->parent();
    if (parent == nullptr) return 0;
    const int parentData = ItemData(parent);
    switch (parentData) {
    case DK_PIER_TEMPLATES:
    case DK_BRIDGE_GROUP:
    case DK_TUNNEL_LINING:
    case DK_TUNNEL_PRIMARY:
    case DK_TUNNEL_EXCAVATION:
    case DK_TUNNEL_GROUP:
        return parentData;
    case DK_SLOPE_FILL:
    case DK_SLOPE_CUT:
        return DK_SLOPE_TEMPLATE;
    default:
        break;
    }
    QTreeWidgetItem* grandparent = parent->parent();
    return grandparent != nullptr && ItemData(grandparent) == DK_BRIDGE_GROUP ? DK_PIER_LAYOUT : 0;
}

// Unlike GetParentGroup, a folder answers with its own code: the "填方" folder gives DK_SLOPE_FILL
// here, while a template inside it falls through to GetParentGroup and gives DK_SLOPE_TEMPLATE.
// "墩布置" gives 0, so callers must test for it separately. The range test relies on the order of the
// tunnel codes.
int CWorkView::GetItemGroup(QTreeWidgetItem* item) const {
    if (item == nullptr) item = InputTree()->currentItem();
    if (item == nullptr) return 0;
    const int data = ItemData(item);
    if (data == DK_PIER_TEMPLATES || data == DK_BRIDGE_GROUP || data == DK_SLOPE_CUT ||
        data == DK_SLOPE_FILL || InRange(data, DK_TUNNEL_TEMPLATE_FOLDER, DK_TUNNEL_GROUP))
        return data;
    if (data == DK_PIER_LAYOUT) return 0;
    if (item->parent() != nullptr && ItemData(item->parent()) == DK_PIER_TEMPLATES) return DK_PIER_TEMPLATES;
    return GetParentGroup(item);
}

// Climbs from an item to the ancestor, or the item itself, that sits directly under the folder
// coded `group`. From a tunnel's "特征点" page with DK_TUNNEL_GROUP it returns the tunnel. The result
// is null when the climb reaches the root, as it does from the folder itself.
QTreeWidgetItem* CWorkView::ObjectItemOf(QTreeWidgetItem* item, int group) {
    for (; item != nullptr; item = item->parent())
        if (item->parent() != nullptr && ItemData(item->parent()) == group) return item;
    return nullptr;
}

void CWorkView::OnRouteSelChange(int index) {
    COndravaPcDoc* doc = Doc();
    if (doc == nullptr) return;
    ondrava::WaitCursor wait;
    CRouteProject& project = doc->m_project;
    // The route's index is the row's data, not the row number, and the two may differ. No row
    // gives -1.
    const int chosen = index >= 0 ? m_routeCombo->itemData(index).toInt() : -1;
    if (project.GetRoute(chosen) != nullptr) {
        if (chosen != project.currentRoute) {
            // Must come before RebuildTrees, which reads the current route from the project.
            // Choosing the route already current skips all of this.
            project.currentRoute = chosen;
            RebuildTrees();
            doc->UpdateAllViews(this, 0);
        }
    } else {
        // The choice named no existing route, so the combo goes back to the current one, with its
        // signal held to avoid entering this method again. The trees are then rebuilt even though
        // the current route has not changed.
        if (const CRoute* current = project.GetCurrentRoute()) {
            QSignalBlocker block(m_routeCombo);
            m_routeCombo->setCurrentIndex(
                m_routeCombo->findText(AnsiFieldToQString(current->name, sizeof current->name)));
        }
        RebuildTrees();
        doc->UpdateAllViews(this, 0);
    }
}

int CWorkView::InputPageOfItem(QTreeWidgetItem* item) const {
    // A slope template's data is its record index, not a page code, so its page has to come from
    // its folder.
    if (GetParentGroup(item) == DK_SLOPE_TEMPLATE) return DK_SLOPE_TEMPLATE;
    return CLeftView::InputPageOfItem(item);
}

void CWorkView::OnShowResults() {
    ShowResultTree();
    // Switching trees changes no selection, so the handlers are called by hand: the base class's
    // first, then this view's, which sets the document's data kind from the result item.
    CLeftView::OnSelChangedResultTree();
    OnSelChangedResultTree();
}

void CWorkView::OnSelChangedResultTree() {
    COndravaPcDoc* doc = Doc();
    CRoute* route = CurrentRoute();
    QTreeWidgetItem* item = ResultTree()->currentItem();
    if (route == nullptr || item == nullptr) return;
    int kind = ItemData(item);
    const QTreeWidgetItem* parent = item->parent();
    // Both current objects are cleared before they are set, so a page outside the two groups
    // leaves neither a bridge nor a tunnel current.
    route->SetCurrentBridge(-1);
    if (parent != nullptr && parent->text(0) == U(kBridgeResults)) {
        // Below this group the item's data is a bridge index, so the kind is taken from the group
        // instead. The third bridge has data 2: the kind becomes DK_BRIDGE_TABLE and bridge 2
        // becomes current.
        kind = DK_BRIDGE_TABLE;
        route->SetCurrentBridge(ItemData(item));
    }
    route->SetCurrentTunnel(-1);
    if (parent != nullptr && parent->text(0) == U(kTunnelResults)) {
        kind = DK_TUNNEL_TABLE;
        // Limits the index to the last tunnel: item 3 with two tunnels left gives 1, and with none
        // left the result is -1, no tunnel.
        route->SetCurrentTunnel(std::min(ItemData(item), route->GetRecordCount(RK_TUNNELS) - 1));
    }
    doc->m_nDataKind = kind;
    if (Host() != nullptr) {
        Host()->RestoreRightRows();
        // Of the result pages only the forward and inverse computations have a drawing.
        Host()->ShowGraphicsWindow(1, kind > DK_RESULTS);
    }
    doc->UpdateAllViews(this, 0);
}

void CWorkView::OnSelChangedInputTree() {
    if (m_rebuilding) return;
    COndravaPcDoc* doc = Doc();
    CRoute* route = CurrentRoute();
    QTreeWidgetItem* item = InputTree()->currentItem();
    if (route == nullptr || item == nullptr) return;

    // The page being left puts its lists in order. Its station is the drawing's, not the route's
    // start, which stays as the rebuild set it.
    const int old = doc->m_nDataKind;
    if (InRange(old, DK_TUNNEL_LINING, DK_TUNNEL_EXCAVATION)) {
        // m_nCurrentRecord still holds the template being left, so this has to run before the
        // record is reset to -1 below.
        if (doc->m_nCurrentRecord >= 0) route->OrderModelItemsBySide(doc->m_nCurrentRecord);
    } else if (old == DK_PLATE_SLOPE) {
        route->SortSuperElePoints();
        doc->m_dSectionStation = kNoChainage;
    } else if (old == DK_PLATE_WIDTH) {
        route->SortWidePlusPoints();
        doc->m_dSectionStation = kNoChainage;
    } else if (old == DK_BREAK_CHAINS) {
        route->SortBreakChains();
    }

    const int group = GetItemGroup(item);
    const int parentGroup = GetParentGroup(item);
    const int data = ItemData(item);
    doc->m_nCurrentRecord = -1;
    doc->m_dSectionStation = kNoChainage;
    // Provisional: for a record item `data` is only an index, and the branches below replace it
    // with the code of the page.
    doc->m_nDataKind = data;

    if (data == DK_BREAK_CHAINS) {
        // Only data other than the alignment counts here, as the question says. A route with none
        // of it opens for editing without being asked.
        const bool dependent =
            route->GetRecordCount(RK_PROFILE_DATAS) > 0 || route->GetRecordCount(RK_SUPER_ELE_POINTS) > 0 ||
            route->GetRecordCount(RK_WIDE_PLUS_POINTS) > 0 || route->GetRecordCount(RK_CONSTRUCTS) > 0 ||
            route->GetRecordCount(RK_SLOPE_DATAS, 1) > 0 || route->GetRecordCount(RK_BRIDGES) > 0 ||
            route->GetRecordCount(RK_TUNNELS) > 0;
        // Anything but Yes opens the page read-only.
        if (dependent && Ask("修改断链数据会影响除平面数据外的其它数据！\n是否继续修改？") != IDYES)
            doc->m_nCurrentRecord = 1;
    }

    const bool pierLayout = data == DK_PIER_LAYOUT;
    const bool bridgeGroup = group == DK_BRIDGE_GROUP || group == DK_PIER_TEMPLATES;
    // A single tunnel template: its data is the record index and its folder gives the page. The
    // three folders themselves have a parent group of 0 and go to the last branch.
    if (InRange(parentGroup, DK_TUNNEL_LINING, DK_TUNNEL_EXCAVATION) && !bridgeGroup && !pierLayout) {
        doc->m_nCurrentRecord = data;
        doc->m_nDataKind = parentGroup;
        ShowPane(Pane::TunnelTemplate);
        UpdateTunnelTemplateProperties(false);
    } else if (group == DK_TUNNEL_GROUP || data == DK_SECTION_QUERY ||
               InRange(data, DK_TUNNEL_OFFSET, DK_TUNNEL_POINTS)) {
        doc->m_nCurrentRecord = 0;
        // A tunnel's own data is an index, so the kind is replaced; a page below it keeps the page
        // code set above.
        if (group == DK_TUNNEL_GROUP) doc->m_nDataKind = DK_TUNNEL_GROUP;
        ShowPane(Pane::Tunnel);
        // A chosen tunnel holds its index itself; for one of its pages the parent item does.
        QTreeWidgetItem* tunnel = parentGroup == DK_TUNNEL_GROUP ? item : item->parent();
        if (tunnel != nullptr) {
            doc->m_nSelectedItem = ItemData(tunnel);
            route->SetCurrentTunnel(std::min(ItemData(tunnel), route->GetRecordCount(RK_TUNNELS) - 1));
        }
        UpdateTunnelProperties(false);
    } else if (bridgeGroup || pierLayout) {
        ShowPane(Pane::Bridge);
        if (parentGroup == DK_BRIDGE_GROUP) {
            doc->m_nDataKind = DK_BRIDGE_GROUP;
            route->SetCurrentBridge(data);
        } else if (parentGroup == DK_PIER_TEMPLATES) {
            doc->m_nDataKind = DK_PIER_TEMPLATES;
            doc->m_nCurrentRecord = data;
            // A pier model is two levels below its bridge: model, "墩台模板", bridge.
            QTreeWidgetItem* bridge = item->parent() != nullptr ? item->parent()->parent() : nullptr;
            doc->m_nSelectedItem = route->SetCurrentBridge(ItemData(bridge));
        } else {
            // "墩布置", "墩台模板" or the "桥梁" group, whose parent is the root: no bridge then.
            const int bridge = route->SetCurrentBridge(ItemData(item->parent()));
            // The pier pages take their bridge from m_nSelectedItem when the input tree comes back.
            if (bridge >= 0) doc->m_nSelectedItem = bridge;
            if (pierLayout) {
                doc->m_nDataKind = DK_PIER_LAYOUT;
                // Only tells the user: the pier layout page still opens, since the kind is already
                // set and the pane is updated below. With no bridge the same message appears.
                if (route->GetRecordCount(RK_BRIDGE_MODELS, bridge) <= 0 || bridge < 0)
                    ShowText("请先定义墩台模板。", MB_OK);
            } else {
                doc->m_nDataKind = DK_BRIDGE_GROUP;
            }
        }
        // Comes after all three cases, so the pane is filled once the kind, record and current
        // bridge are settled.
        UpdateBridgeProperties(false);
    } else {
        if (group == DK_SLOPE_TEMPLATE) {
            doc->m_nDataKind = DK_SLOPE_TEMPLATE;
            doc->m_nCurrentRecord = data;
        } else if (InRange(group, DK_TUNNEL_LINING, DK_TUNNEL_EXCAVATION)) {
            // The excavation, primary and lining folders share one page code, so which of them was
            // chosen is not kept in the kind.
            doc->m_nDataKind = DK_TUNNEL_TEMPLATE_FOLDER;
        }
        ShowPane(Pane::Route);
    }

    // Read again because the branches above may have replaced the item's data. For the four kinds
    // tested next the views are updated before the redraw is requested; for the others the request
    // comes first.
    const int kind = doc->m_nDataKind;
    if (kind == DK_CONSTRUCTS || kind == DK_SLOPE_PARAMS || kind == DK_PLATE_SLOPE ||
        kind == DK_PLATE_WIDTH) {
        doc->UpdateAllViews(this, 1);
        doc->RequestGraphRedraw(kind);
    } else {
        doc->RequestGraphRedraw(kind);
        doc->UpdateAllViews(this, 1);
    }
    UpdateToolBarStates();
}

void CWorkView::SelectInputItem(QTreeWidgetItem* item) {
    // Qt signals a change only when the item differs from the current one, so selecting the
    // current item again does not bring its page up anew.
    InputTree()->setCurrentItem(item);
}
