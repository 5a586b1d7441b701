#include "views/left/work_view.h"

#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "views/left/work_view_text.h"
#include "drawing/draw_mode.h"
#include "drawing/graph_generator.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "platform/text_utilities.h"
#include "platform/ui/desktop_theme.h"
#include "platform/ui/property_grid.h"
#include "platform/ui/text_utilities_qt.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using ondrava::work_view::FromGbk;
using ondrava::work_view::PutName;
using ondrava::work_view::U;

constexpr double kNoChainage = 1e9;

const char* const kBridgeResults = "桥位坐标表";
const char* const kTunnelResults = "隧道中心点坐标表";

int ShowText(const char* utf8, unsigned type) {
    return MessageBoxGB2312(Utf8ToAnsi(utf8).c_str(), type);
}

int Ask(const char* utf8) {
    return ShowText(utf8, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
}

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// The names of the route's bridges or tunnels, in their order; one that cannot be read ends the list.
template <class Record> std::vector<QString> NamesOf(const CRoute* route, RouteKind kind) {
    std::vector<QString> names;
    for (int i = 0; route != nullptr && i < route->GetRecordCount(kind); ++i) {
        Record record{};
        if (route->GetRecord(kind, &record, i) != 1) break;
        names.push_back(FromGbk(record.Name, sizeof record.Name));
    }
    return names;
}

} // namespace

// Hands the edited text to the view and never stores it itself: the view decides the item's text.
class CWorkView::LabelDelegate : public QStyledItemDelegate {
public:
    explicit LabelDelegate(CWorkView* view) : QStyledItemDelegate(view), view_(view) {}

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line == nullptr) return;
        QTreeWidgetItem* item = view_->InputTree()->itemFromIndex(index);
        if (item != nullptr) view_->OnEndLabelEdit(item, line->text());
    }

private:
    CWorkView* view_;
};

CWorkView::CWorkView(QWidget* parent) : CLeftView(0, parent) {
    CreateChildren();
}

CWorkView::~CWorkView() = default;

CRoute* CWorkView::CurrentRoute() const {
    return Doc() == nullptr ? nullptr : Doc()->m_project.GetCurrentRoute();
}

bool CWorkView::Editable() const {
    return Doc() != nullptr && Doc()->m_bEditable != 0;
}

void CWorkView::MarkModified() {
    if (Doc() != nullptr) Doc()->SetModifiedFlag();
}

// ---- Creation and layout ----

void CWorkView::CreateChildren() {
    m_routeCombo = new QComboBox(this);
    m_routeCombo->setObjectName(QString::number(kRouteComboId));
    m_routeCombo->setEditable(false);
    connect(m_routeCombo, &QComboBox::activated, this, &CWorkView::OnRouteSelChange);

    for (CPropertyGridCtrl** pane : {&m_bridgePane, &m_tunnelPane, &m_tunnelTemplatePane}) {
        *pane = new CPropertyGridCtrl(this);
        (*pane)->setObjectName(QString::number(kPaneId));
        (*pane)->EnableHeaderCtrl(false, QStringLiteral("Property"), QStringLiteral("Value"));
        (*pane)->EnableDescriptionArea();
        (*pane)->SetVSDotNetLook();
        (*pane)->MarkModifiedProperties();
        (*pane)->hide();
        connect(*pane, &CPropertyGridCtrl::propertyChanged, this, &CWorkView::OnPropertyChanged);
    }
    connect(PropertyGrid(), &CPropertyGridCtrl::propertyChanged, this, &CWorkView::OnPropertyChanged);
    CreateRouteProperties();
    CreatePaneProperties();

    QTreeWidget* input = InputTree();
    input->setItemDelegate(new LabelDelegate(this));
    input->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(input, &QTreeWidget::currentItemChanged, this, [this] { OnSelChangedInputTree(); });
    for (QTreeWidget* tree : {input, ResultTree()}) {
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
            QTreeWidgetItem* item = tree->itemAt(pos);
            if (item == nullptr) return;
            std::unique_ptr<QMenu> menu = tree == InputTree() ? InputTreeMenu(item) : ResultTreeMenu(item);
            if (menu == nullptr) return;
            const QPoint at = QCursor::pos() + QPoint(0, kMenuOffset);
            menu->exec(at);
        });
    }

    CreateToolBar();
    RegisterCommands();
    // The toolbar follows the commands' states whenever the event loop falls idle, as the frame's do.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CWorkView::UpdateToolBarStates);
}

void CWorkView::CreateToolBar() {
    struct Button {
        int id;
        const char* text;
        const char* icon;  // the theme icon that names the action
        const char* glyph; // drawn where the theme has none
    };
    static const Button kButtons[] = {
        {kAddRouteCommand, "增加一条路线", "folder-new", "增"},
        {kDeleteRouteCommand, "删除当前路线", "edit-delete", "删"},
        {0, nullptr, nullptr, nullptr},
        {kAddItemCommand, "增加一个项目", "list-add", "加"},
        {kDeleteItemCommand, "删除当前的项目", "list-remove", "减"},
        {kShowDataInputCommand, "显示数据输入界面", "accessories-text-editor", "输"},
        {kShowResultsCommand, "显示计算成果界面", "x-office-spreadsheet", "果"},
        {kDataExchangeCommand, "数据转换(&N)", "view-refresh", "换"},
    };
    CLeftViewToolBar* bar = ToolBar();
    for (const Button& button : kButtons) {
        if (button.id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = bar->addAction(ondrava::ThemeIcon(button.icon, button.glyph), U(button.text));
        action->setData(button.id);
        action->setToolTip(U(button.text));
        action->setStatusTip(U(button.text));
        const int id = button.id;
        connect(action, &QAction::triggered, this, [this, id] {
            OnCmdMsg(id);
            UpdateToolBarStates();
        });
    }
}

QAction* CWorkView::ToolBarAction(int id) const {
    for (QAction* action : ToolBar()->actions())
        if (!action->isSeparator() && action->data().toInt() == id) return action;
    return nullptr;
}

void CWorkView::RegisterCommands() {
    OnCommand(kShowDataInputCommand, [this] { OnShowDataInput(); });
    OnCommand(kShowResultsCommand, [this] { OnShowResults(); });
    OnCommand(kAddRouteCommand, [this] { OnAddRoute(); });
    OnCommand(kDeleteRouteCommand, [this] { OnDeleteRoute(); });
    OnCommand(kAddItemCommand, [this] { OnAddItem(); });
    OnCommand(kDeleteItemCommand, [this] { OnDeleteItem(); });
    OnCommand(kRenameItemCommand, [this] { OnRenameItem(); });

    OnUpdateCommand(kShowDataInputCommand, [this](CCmdUI& ui) { ui.SetCheck(m_bResultTree == 0); });
    OnUpdateCommand(kShowResultsCommand, [this](CCmdUI& ui) { ui.SetCheck(m_bResultTree == 1); });
    OnUpdateCommand(kAddRouteCommand, [this](CCmdUI& ui) { ui.Enable(Editable()); });
    OnUpdateCommand(kDeleteRouteCommand, [this](CCmdUI& ui) {
        ui.Enable(Editable() && m_routeCombo->count() > 0 && m_routeCombo->currentIndex() >= 0);
    });
    OnUpdateCommand(kAddItemCommand, [this](CCmdUI& ui) {
        ui.Enable(Editable() && GetItemGroup() < DK_INPUT_ROOT && m_bResultTree == 0);
    });
    OnUpdateCommand(kDeleteItemCommand, [this](CCmdUI& ui) {
        const int parent = GetParentGroup();
        ui.Enable(Editable() && parent < DK_INPUT_ROOT && parent != DK_TUNNEL_POINTS && m_bResultTree == 0);
    });
    // The route exchange dialog is not part of this program yet.
    OnUpdateCommand(kDataExchangeCommand, [](CCmdUI& ui) { ui.Enable(false); });
}

void CWorkView::UpdateToolBarStates() {
    for (QAction* action : ToolBar()->actions()) {
        if (action->isSeparator()) continue;
        CCmdUI ui(action->data().toInt());
        if (!OnUpdateCmdUI(ui)) ui.Enable(HasCommandHandler(ui.Id()));
        action->setEnabled(ui.Enabled());
        if (ui.Id() == kShowDataInputCommand || ui.Id() == kShowResultsCommand) {
            action->setCheckable(true);
            action->setChecked(ui.Checked());
        }
    }
}

void CWorkView::resizeEvent(QResizeEvent* event) {
    CLeftView::resizeEvent(event);
    const int w = width();
    const int h = height();
    const int t = ToolBar()->sizeHint().height();
    ToolBar()->setGeometry(0, 0, w, t);
    const int hc = m_routeCombo->sizeHint().height();
    m_routeCombo->setGeometry(25, t, std::max(0, w - 25), hc);
    m_routeCombo->setMaxVisibleItems(std::max(1, h / 3 / std::max(1, hc)));
    const int panes = static_cast<int>(kPaneShare * h);
    const int treeHeight = std::max(0, h - hc - t - panes - 2);
    for (QTreeWidget* tree : {InputTree(), ResultTree()})
        tree->setGeometry(25, t + hc + 2, std::max(0, w - 25), treeHeight);
    for (Pane pane : {Pane::Route, Pane::Bridge, Pane::Tunnel, Pane::TunnelTemplate})
        PaneWidget(pane)->setGeometry(25, h - panes, std::max(0, w - 25), panes);
}

CPropertyGridCtrl* CWorkView::PaneWidget(Pane pane) const {
    switch (pane) {
    case Pane::Bridge:
        return m_bridgePane;
    case Pane::Tunnel:
        return m_tunnelPane;
    case Pane::TunnelTemplate:
        return m_tunnelTemplatePane;
    case Pane::Route:
        break;
    }
    return PropertyGrid();
}

void CWorkView::ShowPane(Pane pane) {
    m_visiblePane = pane;
    for (Pane each : {Pane::Route, Pane::Bridge, Pane::Tunnel, Pane::TunnelTemplate})
        PaneWidget(each)->setVisible(each == pane);
}

// ---- Updates ----

void CWorkView::OnInitialUpdate() {
    CLeftView::OnInitialUpdate();
    QSignalBlocker block(m_routeCombo);
    m_routeCombo->clear();
    if (Doc() != nullptr) {
        const CRouteProject& project = Doc()->m_project;
        for (int i = 0; i < project.GetRouteCount(); ++i) {
            const CRoute* route = project.GetRoute(i);
            if (route != nullptr) m_routeCombo->addItem(FromGbk(route->name, sizeof route->name), i);
        }
    }
    RebuildTrees();
}

void CWorkView::OnUpdate(CView*, long) {
    ApplyRoutePropertyStates();
    UpdateToolBarStates();
}

// ---- Trees ----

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

QTreeWidgetItem* CWorkView::AddBridgeItem(QTreeWidgetItem* bridges, const QString& name, int index) {
    QTreeWidgetItem* bridge = AddTreeItem(bridges, name, index, true);
    AddTreeItem(bridge, U("墩布置"), DK_PIER_LAYOUT, false);
    AddTreeItem(bridge, U("墩台模板"), DK_PIER_TEMPLATES, true);
    return bridge;
}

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
    tree->clear();
    QTreeWidgetItem* root = AddTreeItem(nullptr, U("数据输入"), DK_INPUT_ROOT, false);
    tree->addTopLevelItem(root);
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    AddTreeItem(root, U("控制点"), DK_CONTROL_POINTS, false);
    AddTreeItem(root, U("断链数据"), DK_BREAK_CHAINS, false);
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
    for (int i = 0; i < route.GetRecordCount(RK_SIDE_SLOPES); ++i) {
        SIDE_SLOPE slope{};
        if (route.GetSideSlope(&slope, i) != 1) continue;
        QTreeWidgetItem* item =
            AddTreeItem(slope.Type == 0 ? fill : cut, FromGbk(slope.Name, sizeof slope.Name), i, false);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }

    QTreeWidgetItem* bridges = AddTreeItem(root, U("桥梁"), DK_BRIDGE_GROUP, true);
    std::vector<QTreeWidgetItem*> expand{root, slopes, fill, cut, bridges};
    for (int b = 0; b < route.GetRecordCount(RK_BRIDGES); ++b) {
        BRIDGE bridge{};
        if (route.GetBridge(&bridge, b) != 1) continue;
        QTreeWidgetItem* item = AddBridgeItem(bridges, FromGbk(bridge.Name, sizeof bridge.Name), b);
        QTreeWidgetItem* models = item->child(1);
        for (int m = 0; m < route.GetRecordCount(RK_BRIDGE_MODELS, b); ++m) {
            BRIDGE_MODEL model{};
            if (route.GetBridgeModelOfBridge(&model, b, m) != 1) continue;
            AddTreeItem(models, FromGbk(model.Name, sizeof model.Name), m, false);
        }
        expand.push_back(item);
        expand.push_back(models);
    }
    route.SetCurrentBridge(-1);

    QTreeWidgetItem* templates = AddTreeItem(root, U("隧道断面模板"), 0, true);
    QTreeWidgetItem* excavation = AddTreeItem(templates, U("开挖线"), DK_TUNNEL_EXCAVATION, true);
    QTreeWidgetItem* primary = AddTreeItem(templates, U("初支"), DK_TUNNEL_PRIMARY, true);
    QTreeWidgetItem* lining = AddTreeItem(templates, U("二衬"), DK_TUNNEL_LINING, true);
    for (int i = 0; i < route.GetRecordCount(RK_TUNNEL_MODELS); ++i) {
        TUNNEL_MODEL model{};
        if (route.GetTunnelModel(&model, i) != 1) continue;
        QTreeWidgetItem* group = model.Type == 1 ? primary : model.Type == 2 ? lining : excavation;
        AddTreeItem(group, FromGbk(model.Name, sizeof model.Name), i, false);
    }
    expand.insert(expand.end(), {templates, excavation, primary, lining});

    QTreeWidgetItem* tunnels = AddTreeItem(root, U("隧道"), DK_TUNNEL_GROUP, true);
    expand.push_back(tunnels);
    for (int i = 0; i < route.GetRecordCount(RK_TUNNELS); ++i) {
        TUNNEL tunnel{};
        if (route.GetTunnel(&tunnel, i) != 1) continue;
        expand.push_back(AddTunnelItem(tunnels, FromGbk(tunnel.Name, sizeof tunnel.Name), i, U("模板设置")));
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

void CWorkView::RefreshResultItems(const QString& groupText, const std::vector<QString>& names) {
    QTreeWidgetItem* group = FindTreeItem(ResultTree(), nullptr, groupText);
    if (group == nullptr) return;
    QSignalBlocker block(ResultTree());
    qDeleteAll(group->takeChildren());
    for (std::size_t i = 0; i < names.size(); ++i)
        AddTreeItem(group, names[i], static_cast<int>(i), false);
    group->setExpanded(true);
}

bool CWorkView::RebuildTrees() {
    COndravaPcDoc* doc = Doc();
    if (doc == nullptr) return false;
    CRouteProject& project = doc->m_project;
    CRoute* route = project.GetCurrentRoute();
    if (route == nullptr || m_routeCombo->count() == 0) return false;
    {
        QSignalBlocker block(m_routeCombo);
        m_routeCombo->setCurrentIndex(m_routeCombo->findData(project.currentRoute));
    }

    // The start values belong to the route: its first element's start, or its first point's chainage.
    doc->m_nStartIndex = 0;
    doc->m_dStartChainage = 0.0;
    doc->m_startElement = COORDINATE{};
    if (route->alignmentMethod != 0) {
        ROAD_ELEMENT first{};
        if (route->GetRecordCount(RK_SECTIONS) > 0 && route->GetElement(&first, 0) == 1) {
            std::memcpy(doc->m_startElement.Name, first.Name, sizeof first.Name);
            doc->m_startElement.X = first.N;
            doc->m_startElement.Y = first.E;
            doc->m_startElement.Z = first.Z;
            doc->m_dStartChainage = first.Mile;
        }
    } else {
        JD_POINT jd{};
        if (route->GetJd(&jd, 0, true) == 1) doc->m_dStartChainage = jd.Mile;
    }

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

QTreeWidgetItem* CWorkView::ObjectItemOf(QTreeWidgetItem* item, int group) {
    for (; item != nullptr; item = item->parent())
        if (item->parent() != nullptr && ItemData(item->parent()) == group) return item;
    return nullptr;
}

void CWorkView::OnRouteSelChange(int index) {
    COndravaPcDoc* doc = Doc();
    if (doc == nullptr) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CRouteProject& project = doc->m_project;
    const int chosen = index >= 0 ? m_routeCombo->itemData(index).toInt() : -1;
    if (project.GetRoute(chosen) != nullptr) {
        if (chosen != project.currentRoute) {
            project.currentRoute = chosen;
            RebuildTrees();
            doc->UpdateAllViews(this, 0);
        }
    } else {
        if (const CRoute* current = project.GetCurrentRoute()) {
            QSignalBlocker block(m_routeCombo);
            m_routeCombo->setCurrentIndex(
                m_routeCombo->findText(FromGbk(current->name, sizeof current->name)));
        }
        RebuildTrees();
        doc->UpdateAllViews(this, 0);
    }
    QApplication::restoreOverrideCursor();
}

int CWorkView::InputPageOfItem(QTreeWidgetItem* item) const {
    if (GetParentGroup(item) == DK_SLOPE_TEMPLATE) return DK_SLOPE_TEMPLATE;
    return CLeftView::InputPageOfItem(item);
}

void CWorkView::OnShowResults() {
    ShowResultTree();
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
    route->SetCurrentBridge(-1);
    if (parent != nullptr && parent->text(0) == U(kBridgeResults)) {
        kind = DK_BRIDGE_TABLE;
        route->SetCurrentBridge(ItemData(item));
    }
    route->SetCurrentTunnel(-1);
    if (parent != nullptr && parent->text(0) == U(kTunnelResults)) {
        kind = DK_TUNNEL_TABLE;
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
    doc->m_nDataKind = data;

    if (data == DK_BREAK_CHAINS) {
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
    if (InRange(parentGroup, DK_TUNNEL_LINING, DK_TUNNEL_EXCAVATION) && !bridgeGroup && !pierLayout) {
        doc->m_nCurrentRecord = data;
        doc->m_nDataKind = parentGroup;
        ShowPane(Pane::TunnelTemplate);
        UpdateTunnelTemplateProperties(false);
    } else if (group == DK_TUNNEL_GROUP || data == DK_SECTION_QUERY ||
               InRange(data, DK_TUNNEL_OFFSET, DK_TUNNEL_POINTS)) {
        doc->m_nCurrentRecord = 0;
        if (group == DK_TUNNEL_GROUP) doc->m_nDataKind = DK_TUNNEL_GROUP;
        ShowPane(Pane::Tunnel);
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
            QTreeWidgetItem* bridge = item->parent() != nullptr ? item->parent()->parent() : nullptr;
            doc->m_nSelectedItem = route->SetCurrentBridge(ItemData(bridge));
        } else {
            // "墩布置", "墩台模板" or the "桥梁" group, whose parent is the root: no bridge then.
            const int bridge = route->SetCurrentBridge(ItemData(item->parent()));
            // The pier pages take their bridge from m_nSelectedItem when the input tree comes back.
            if (bridge >= 0) doc->m_nSelectedItem = bridge;
            if (pierLayout) {
                doc->m_nDataKind = DK_PIER_LAYOUT;
                if (route->GetRecordCount(RK_BRIDGE_MODELS, bridge) <= 0 || bridge < 0)
                    ShowText("请先定义墩台模板。", MB_OK);
            } else {
                doc->m_nDataKind = DK_BRIDGE_GROUP;
            }
        }
        UpdateBridgeProperties(false);
    } else {
        if (group == DK_SLOPE_TEMPLATE) {
            doc->m_nDataKind = DK_SLOPE_TEMPLATE;
            doc->m_nCurrentRecord = data;
        } else if (InRange(group, DK_TUNNEL_LINING, DK_TUNNEL_EXCAVATION)) {
            doc->m_nDataKind = DK_TUNNEL_TEMPLATE_FOLDER;
        }
        ShowPane(Pane::Route);
    }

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
    InputTree()->setCurrentItem(item);
}

// ---- Context menus ----

std::unique_ptr<QMenu> CWorkView::InputTreeMenu(QTreeWidgetItem* item) {
    if (item == nullptr) return nullptr;
    SelectInputItem(item);
    const int group = GetItemGroup(item);
    if (group >= DK_INPUT_ROOT || group == DK_TUNNEL_POINTS) return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    auto add = [this, &menu](const char* text, int id) {
        QAction* action = menu->addAction(U(text));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
        return action;
    };
    add("增加项目(&A)", kAddItemCommand);
    QAction* remove = add("删除项目(&D)", kDeleteItemCommand);
    menu->addSeparator();
    QAction* rename = add("重命名项目(&R)", kRenameItemCommand);
    if (GetParentGroup(item) > DK_INPUT_ROOT) {
        remove->setEnabled(false);
        rename->setEnabled(false);
    }
    if (group != DK_SLOPE_TEMPLATE) rename->setEnabled(false);
    // A document opened without its password keeps its objects.
    if (!Editable())
        for (QAction* action : menu->actions())
            action->setEnabled(false);
    return menu;
}

std::unique_ptr<QMenu> CWorkView::ResultTreeMenu(QTreeWidgetItem* item) {
    if (item == nullptr) return nullptr;
    ResultTree()->setCurrentItem(item);
    const int data = ItemData(item);
    // Only the record-file pages have one; this view's tree holds none.
    if (!InRange(data, DK_REC_POINTS, DK_REC_STATIONS) && data != DK_SUBGRADE) return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    QAction* import = menu->addAction(U("导入(&I)"));
    import->setData(kImportCommand);
    menu->addSeparator();
    QAction* close = menu->addAction(U("关闭(&C)"));
    close->setData(kCloseCommand);
    return menu;
}

// ---- Routes ----

void CWorkView::OnAddRoute() {
    COndravaPcDoc* doc = Doc();
    if (doc == nullptr) return;
    CRouteProject& project = doc->m_project;
    // The number after the routes in the combo, or the next one no route carries yet: a name that
    // is already taken would make the older route current and leave two routes with one name.
    int number = m_routeCombo->count() + 1;
    QString name;
    for (;; ++number) {
        name = number <= 9 ? QStringLiteral("Road0%1").arg(number) : QStringLiteral("Road%1").arg(number);
        if (project.FindRouteByName(name.toLatin1().constData()) < 0) break;
    }
    auto* route = new (std::nothrow) CRoute(name.left(CRoute::kNameBytes).toLatin1().constData(), &project);
    if (route == nullptr) return;
    const int index = project.Routes().InsertAt(-1, route);
    if (index < 0) {
        delete route;
        return;
    }
    // The first route of an empty list: the delete command that made it refreshes itself.
    if (index == 0) return;
    project.currentRoute = index;
    OnInitialUpdate();
    doc->SetModifiedFlag();
    doc->m_nLocateMode = 0;
    if (ondrava::CGraphGenerator* generator = doc->GraphGenerator())
        generator->BuildDrawing(ondrava::DM_CLEAR_DETAIL);
    doc->UpdateAllViews(this, 1);
}

void CWorkView::OnDeleteRoute() {
    COndravaPcDoc* doc = Doc();
    if (doc == nullptr) return;
    const QString question = U("您是否真的要删除路线<%1>?").arg(m_routeCombo->currentText());
    if (ShowText(question.toUtf8().constData(), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    CRouteProject& project = doc->m_project;
    const int current = project.currentRoute;
    if (project.GetRoute(current) != nullptr) {
        // The generator lets go of the route before it is freed.
        if (ondrava::CGraphGenerator* generator = doc->GraphGenerator()) generator->SetCurrentRoute(nullptr);
        project.RemoveRoute(current);
        project.currentRoute = -1;
        QSignalBlocker block(m_routeCombo);
        m_routeCombo->removeItem(m_routeCombo->currentIndex());
    }
    if (project.GetRouteCount() == 0) OnAddRoute();
    doc->SetModifiedFlag();
    if (project.GetRouteCount() > 0) project.currentRoute = 0;
    doc->m_nLocateMode = 0;
    OnInitialUpdate();
    doc->UpdateAllViews(this, 1);
}

// ---- Objects of the route ----

void CWorkView::OnAddItem() {
    COndravaPcDoc* doc = Doc();
    CRoute* route = CurrentRoute();
    QTreeWidgetItem* selected = InputTree()->currentItem();
    if (route == nullptr || selected == nullptr) return;
    int group = GetItemGroup(selected);
    if (group >= DK_INPUT_ROOT) group = GetParentGroup(selected);
    if (group >= DK_INPUT_ROOT) return;
    // The group item that holds the new object: the selection itself when it is that group.
    QTreeWidgetItem* target = ItemData(selected) == group ? selected : selected->parent();
    if (group == DK_SLOPE_TEMPLATE) target = selected->parent();
    if (target == nullptr) return;
    const int targetData = ItemData(target);

    // The name with the lowest number from 0 that `taken` does not find.
    auto freeName = [](const QString& pattern, auto taken) {
        for (int n = 0;; ++n) {
            QString name = pattern.arg(n);
            char gbk[CRoute::kNameBytes + 1];
            CStringToAnsi(name, gbk, CRoute::kNameBytes);
            if (!taken(gbk)) return name;
        }
    };

    QTreeWidgetItem* added = nullptr;
    if (targetData == DK_SLOPE_FILL || targetData == DK_SLOPE_CUT) {
        const bool cut = targetData == DK_SLOPE_CUT;
        const QString name = freeName(U(cut ? "挖%1" : "填%1"), [route](const char* gbk) {
            for (int i = 0; i < route->GetRecordCount(RK_SIDE_SLOPES); ++i) {
                SIDE_SLOPE slope{};
                if (route->GetSideSlope(&slope, i) == 1 &&
                    std::strncmp(slope.Name, gbk, sizeof slope.Name) == 0)
                    return true;
            }
            return false;
        });
        SIDE_SLOPE slope{};
        PutName(slope.Name, name);
        slope.Type = cut ? 1 : 0;
        const int index = route->AddRecord(RK_SIDE_SLOPES, slope);
        if (index < 0) return;
        added = AddTreeItem(target, FromGbk(slope.Name, sizeof slope.Name), index, false);
        added->setFlags(added->flags() | Qt::ItemIsEditable);
        SelectInputItem(added);
    } else if (group == DK_BRIDGE_GROUP) {
        target = ItemData(selected) == DK_BRIDGE_GROUP ? selected : selected->parent();
        while (target != nullptr && ItemData(target) != DK_BRIDGE_GROUP)
            target = target->parent();
        if (target == nullptr) return;
        const QString name = freeName(U("桥梁%1"), [route](const char* gbk) {
            for (int i = 0; i < route->GetRecordCount(RK_BRIDGES); ++i) {
                BRIDGE bridge{};
                if (route->GetBridge(&bridge, i) == 1 &&
                    std::strncmp(bridge.Name, gbk, sizeof bridge.Name) == 0)
                    return true;
            }
            return false;
        });
        BRIDGE bridge{};
        PutName(bridge.Name, name);
        const int index = route->AddRecord(RK_BRIDGES, bridge);
        if (index < 0) return;
        added = AddBridgeItem(target, FromGbk(bridge.Name, sizeof bridge.Name), index);
        added->setExpanded(true);
        RefreshBridgeResultItems();
    } else if (group == DK_PIER_TEMPLATES) {
        const int bridge = route->CurrentBridge();
        const QString name = freeName(U("墩台模板%1"), [route, bridge](const char* gbk) {
            BRIDGE_MODEL found{};
            return route->FindBridgeModelByName(&found, bridge, gbk) == 1;
        });
        BRIDGE_MODEL model{};
        PutName(model.Name, name);
        const int index = route->AddRecord(RK_BRIDGE_MODELS, model, bridge);
        if (index < 0) return;
        added = AddTreeItem(target, FromGbk(model.Name, sizeof model.Name), index, false);
    } else if (InRange(group, DK_TUNNEL_LINING, DK_TUNNEL_EXCAVATION)) {
        const int type = DK_TUNNEL_EXCAVATION - group; // 0, 1, 2
        const char* pattern = type == 0 ? "W%1" : type == 1 ? "C%1" : "E%1";
        const QString name = freeName(U(pattern), [route, type](const char* gbk) {
            return route->FindTunnelModelByName(gbk, type) >= 0;
        });
        TUNNEL_MODEL model{};
        PutName(model.Name, name);
        model.Type = type;
        const int index = route->AddRecord(RK_TUNNEL_MODELS, model);
        if (index < 0) return;
        added = AddTreeItem(target, FromGbk(model.Name, sizeof model.Name), index, false);
        target->setExpanded(true);
        SelectInputItem(added);
    } else if (group == DK_TUNNEL_GROUP) {
        if (route->GetRecordCount(RK_TUNNEL_MODELS) <= 0) {
            ShowText("请先定义隧道断面模板.", MB_OK);
            return;
        }
        const QString name = freeName(U("隧道%1"), [route](const char* gbk) {
            for (int i = 0; i < route->GetRecordCount(RK_TUNNELS); ++i) {
                TUNNEL tunnel{};
                if (route->GetTunnel(&tunnel, i) == 1 &&
                    std::strncmp(tunnel.Name, gbk, sizeof tunnel.Name) == 0)
                    return true;
            }
            return false;
        });
        TUNNEL tunnel{};
        PutName(tunnel.Name, name);
        const int index = route->AddRecord(RK_TUNNELS, tunnel);
        if (index < 0) return;
        // A later rebuild names the first child "模板设置".
        added = AddTunnelItem(target, FromGbk(tunnel.Name, sizeof tunnel.Name), index, U("桩号选择"));
        SelectInputItem(added);
        added->setExpanded(true);
    } else {
        return;
    }
    doc->SetModifiedFlag();
    doc->UpdateAllViews(this, 0);
}

void CWorkView::RenumberAfterDelete(QTreeWidgetItem* item, int group, int index) {
    // Templates of both slope groups, and of all three tunnel-template groups, share one container.
    std::vector<QTreeWidgetItem*> holders;
    QTreeWidgetItem* parent = item->parent();
    if (group == DK_SLOPE_TEMPLATE || InRange(group, DK_TUNNEL_LINING, DK_TUNNEL_EXCAVATION)) {
        QTreeWidgetItem* top = parent != nullptr ? parent->parent() : nullptr;
        for (int i = 0; top != nullptr && i < top->childCount(); ++i)
            holders.push_back(top->child(i));
    } else if (parent != nullptr) {
        holders.push_back(parent);
    }
    for (QTreeWidgetItem* holder : holders)
        for (int i = 0; i < holder->childCount(); ++i) {
            QTreeWidgetItem* child = holder->child(i);
            if (child != item && ItemData(child) > index) SetItemData(child, ItemData(child) - 1);
        }
}

void CWorkView::OnDeleteItem() {
    COndravaPcDoc* doc = Doc();
    CRoute* route = CurrentRoute();
    QTreeWidgetItem* item = InputTree()->currentItem();
    if (route == nullptr || item == nullptr) return;
    const int group = GetParentGroup(item);
    if (group > DK_INPUT_ROOT) return;
    if (Ask("您是否真的要删除该项目?") != IDYES) return;
    const int index = ItemData(item);
    int result = -1;
    switch (group) {
    case DK_PIER_TEMPLATES:
        // A template that a pier uses is refused with the route's own message.
        result = route->DeleteRecord(RK_BRIDGE_MODELS, index);
        break;
    case DK_BRIDGE_GROUP:
        result = route->DeleteRecord(RK_BRIDGES, index);
        break;
    case DK_SLOPE_TEMPLATE:
        result = route->DeleteRecord(RK_SIDE_SLOPES, index);
        if (result < 0) ShowText("不能删除模板。\n数据库中有本模板的引用。", MB_OK);
        break;
    case DK_TUNNEL_LINING:
    case DK_TUNNEL_PRIMARY:
    case DK_TUNNEL_EXCAVATION:
        result = route->DeleteRecord(RK_TUNNEL_MODELS, index);
        if (result < 0) ShowText("不能删除模板。\n数据库中有本模板的引用。", MB_OK);
        break;
    case DK_TUNNEL_GROUP:
        result = route->DeleteRecord(RK_TUNNELS, index);
        if (result < 0) ShowText("不能删除隧道。", MB_OK);
        break;
    default:
        return;
    }
    // A refused deletion keeps the item, and the document is unchanged.
    if (result < 0) return;
    RenumberAfterDelete(item, group, index);
    doc->m_nCurrentRecord = -1;
    // The result tree lists bridges and tunnels by index: after a deletion its items would name one
    // object and open another.
    if (group == DK_BRIDGE_GROUP) RefreshBridgeResultItems();
    if (group == DK_TUNNEL_GROUP) RefreshTunnelResultItems();

    QTreeWidgetItem* parent = item->parent();
    QTreeWidgetItem* next = nullptr;
    if (parent != nullptr) {
        const int at = parent->indexOfChild(item);
        next = at + 1 < parent->childCount() ? parent->child(at + 1)
               : at > 0                      ? parent->child(at - 1)
                                             : parent;
    }
    if (next != nullptr) SelectInputItem(next);
    {
        QSignalBlocker block(InputTree());
        delete item;
    }
    doc->SetModifiedFlag();
}

bool CWorkView::CanEditLabel(QTreeWidgetItem* item) const {
    return item != nullptr && Editable() && GetParentGroup(item) == DK_SLOPE_TEMPLATE;
}

void CWorkView::OnRenameItem() {
    QTreeWidgetItem* item = InputTree()->currentItem();
    if (!CanEditLabel(item)) return;
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    InputTree()->editItem(item, 0);
}

void CWorkView::OnEndLabelEdit(QTreeWidgetItem* item, const QString& text) {
    COndravaPcDoc* doc = Doc();
    CRoute* route = CurrentRoute();
    if (route == nullptr || item == nullptr || !CanEditLabel(item) || text.isEmpty()) return;
    const int current = doc->m_nCurrentRecord;
    SIDE_SLOPE slope{};
    if (current < 0 || route->GetSideSlope(&slope, current) != 1) return;
    char gbk[CRoute::kNameBytes + 1];
    CStringToAnsi(text, gbk, CRoute::kNameBytes);
    for (int i = 0; i < route->GetRecordCount(RK_SIDE_SLOPES); ++i) {
        SIDE_SLOPE other{};
        if (i == current || route->GetSideSlope(&other, i) != 1) continue;
        if (std::strncmp(other.Name, gbk, sizeof other.Name) == 0) {
            ShowText("边坡模板已经存在，请重新输入。", MB_OK);
            item->setText(0, FromGbk(slope.Name, sizeof slope.Name));
            return;
        }
    }
    PutName(slope.Name, text);
    if (route->SetSideSlope(slope, current, -1) != 1) return;
    item->setText(0, FromGbk(slope.Name, sizeof slope.Name));
    doc->SetModifiedFlag();
}
