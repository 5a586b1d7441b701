// The road-design view itself: its children, toolbar and commands, layout, updates and the trees'
// context menus. What the trees, the commands on routes and objects and the property panes do is in
// work_view_trees.cpp, work_view_items.cpp and work_view_properties.cpp.

#include "views/left/work_view.h"

#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/ui/desktop_theme.h"
#include "platform/ui/property_grid.h"
#include "views/left/work_view_text.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>

using ondrava::work_view::InRange;
using ondrava::work_view::U;

// Hands the edited text to the view and never stores it itself: the view decides the item's text.
class CWorkView::LabelDelegate : public QStyledItemDelegate {
public:
    // The view is also the Qt parent, so it deletes the delegate and the stored pointer stays
    // valid for the delegate's lifetime.
    explicit LabelDelegate(CWorkView* view) : QStyledItemDelegate(view), view_(view) {}

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line == nullptr) return;
        // The index is turned back into its tree item because the view works on items; the model
        // argument stays unused, so closing the editor changes no text by itself.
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

// Null both without a document and when the project has no current route, so callers need only one
// test.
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
    // QComboBox emits activated only when the user picks an entry, so filling the list from code
    // does not count as a change of route.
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
    // The base class already made this fourth grid, so it only needs connecting. All four grids
    // report to the same slot.
    connect(PropertyGrid(), &CPropertyGridCtrl::propertyChanged, this, &CWorkView::OnPropertyChanged);
    CreateRouteProperties();
    CreatePaneProperties();

    QTreeWidget* input = InputTree();
    input->setItemDelegate(new LabelDelegate(this));
    // With no edit triggers, a double click or key press opens no editor; a rename has to be
    // started from code.
    input->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(input, &QTreeWidget::currentItemChanged, this, [this] { OnSelChangedInputTree(); });
    for (QTreeWidget* tree : {input, ResultTree()}) {
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
            // A click on the empty part of the tree hits no item and shows no menu.
            QTreeWidgetItem* item = tree->itemAt(pos);
            if (item == nullptr) return;
            // The menu functions return null when the item has no menu. Otherwise the unique_ptr
            // owns the menu, and since exec blocks, it lives until the user has chosen or
            // dismissed it.
            std::unique_ptr<QMenu> menu = tree == InputTree() ? InputTreeMenu(item) : ResultTreeMenu(item);
            if (menu == nullptr) return;
            // Taken from the cursor because exec needs screen coordinates, while the signal's
            // position is relative to the tree.
            const QPoint at = QCursor::pos() + QPoint(0, kMenuOffset);
            menu->exec(at);
        });
    }

    // Toolbar and commands are set up before the idle connection below, which starts refreshing
    // button states from them.
    CreateToolBar();
    RegisterCommands();
    // The toolbar follows the commands' states whenever the event loop falls idle, as the frame's do.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CWorkView::UpdateToolBarStates);
}

void CWorkView::CreateToolBar() {
    // Each button id has its handler in RegisterCommands. Renaming is registered there too but has
    // no button; the input tree's menu offers it. The two entries with the extra true are those
    // whose update handlers set a check mark.
    static const ToolBarButton kButtons[] = {
        {ondrava::kIdAddRoute, "增加一条路线", "folder-new"},
        {ondrava::kIdDeleteRoute, "删除当前路线", "edit-delete"},
        {0, nullptr, nullptr},
        {ondrava::kIdAddItem, "增加一个项目", "list-add"},
        {ondrava::kIdDeleteItem, "删除当前的项目", "list-remove"},
        {ondrava::kIdShowDataInput, "显示数据输入界面", "accessories-text-editor", true},
        {ondrava::kIdShowResults, "显示计算成果界面", "x-office-spreadsheet", true},
        {ondrava::kIdDataExchange, "数据转换(&N)", "view-refresh"},
    };
    AddToolBarButtons(kButtons);
}

void CWorkView::RegisterCommands() {
    OnCommand(ondrava::kIdShowDataInput, [this] { OnShowDataInput(); });
    OnCommand(ondrava::kIdShowResults, [this] { OnShowResults(); });
    OnCommand(ondrava::kIdAddRoute, [this] { OnAddRoute(); });
    OnCommand(ondrava::kIdDeleteRoute, [this] { OnDeleteRoute(); });
    OnCommand(ondrava::kIdDataExchange, [this] { OnDataExchange(); });
    OnCommand(ondrava::kIdAddItem, [this] { OnAddItem(); });
    OnCommand(ondrava::kIdDeleteItem, [this] { OnDeleteItem(); });
    OnCommand(ondrava::kIdRenameItem, [this] { OnRenameItem(); });

    // This and the next handler test the same member for 0 and 1, so the two display buttons are
    // never checked together.
    OnUpdateCommand(ondrava::kIdShowDataInput, [this](CCmdUI& ui) { ui.SetCheck(m_bResultTree == 0); });
    OnUpdateCommand(ondrava::kIdShowResults, [this](CCmdUI& ui) { ui.SetCheck(m_bResultTree == 1); });
    OnUpdateCommand(ondrava::kIdAddRoute, [this](CCmdUI& ui) { ui.Enable(Editable()); });
    // The index test matters because a combo box may hold entries and still have none selected,
    // which Qt reports as -1.
    OnUpdateCommand(ondrava::kIdDeleteRoute, [this](CCmdUI& ui) {
        ui.Enable(Editable() && m_routeCombo->count() > 0 && m_routeCombo->currentIndex() >= 0);
    });
    OnUpdateCommand(ondrava::kIdAddItem, [this](CCmdUI& ui) {
        ui.Enable(Editable() && GetItemGroup() < DK_INPUT_ROOT && m_bResultTree == 0);
    });
    // Deletion is judged by the parent of the selected item, whereas adding is judged by the item
    // itself. A heading directly under the root can therefore take a new item without being
    // deletable.
    OnUpdateCommand(ondrava::kIdDeleteItem, [this](CCmdUI& ui) {
        const int parent = GetParentGroup();
        ui.Enable(Editable() && parent < DK_INPUT_ROOT && parent != DK_TUNNEL_POINTS && m_bResultTree == 0);
    });
    // A read-only document may still export; the dialog refuses its imports.
    OnUpdateCommand(ondrava::kIdDataExchange, [this](CCmdUI& ui) { ui.Enable(Doc() != nullptr); });
}

void CWorkView::resizeEvent(QResizeEvent* event) {
    CLeftView::resizeEvent(event);
    const int w = width();
    const int h = height();
    const int t = ToolBar()->sizeHint().height();
    ToolBar()->setGeometry(0, 0, w, t);
    const int hc = m_routeCombo->sizeHint().height();
    m_routeCombo->setGeometry(25, t, std::max(0, w - 25), hc);
    // A third of the view's height, in rows: at height 600 and row height 24 that is 200 / 24, so
    // 8 entries. The inner max prevents a division by zero, the outer one keeps at least one entry
    // visible.
    m_routeCombo->setMaxVisibleItems(std::max(1, h / 3 / std::max(1, hc)));
    const int panes = static_cast<int>(kPaneShare * h);
    // The 2 is the gap between combo and trees and is also added to the trees' top below, so they
    // end exactly where the panes begin. With h 600, t 30, hc 24 and panes 200, the trees start at
    // 56, are 344 high and end at 400. A view too low for this gets height 0, not a negative one.
    const int treeHeight = std::max(0, h - hc - t - panes - 2);
    for (QTreeWidget* tree : {InputTree(), ResultTree()})
        tree->setGeometry(25, t + hc + 2, std::max(0, w - 25), treeHeight);
    // All four panes get the same rectangle, hidden ones included, so switching between them needs
    // no new layout.
    for (Pane pane : {Pane::Route, Pane::Bridge, Pane::Tunnel, Pane::TunnelTemplate})
        PaneWidget(pane)->setGeometry(25, h - panes, std::max(0, w - 25), panes);
}

// ---- Updates ----

void CWorkView::OnInitialUpdate() {
    CLeftView::OnInitialUpdate();
    // Clearing and refilling moves the combo's current index, as Qt selects the first entry added.
    // The block keeps those signals in until the function returns, thus also during RebuildTrees.
    QSignalBlocker block(m_routeCombo);
    m_routeCombo->clear();
    if (Doc() != nullptr) {
        const CRouteProject& project = Doc()->m_project;
        for (int i = 0; i < project.GetRouteCount(); ++i) {
            const CRoute* route = project.GetRoute(i);
            // Null routes are skipped, so an entry's position can differ from its route index; the
            // index is stored as the entry's data. If route 1 of 0 to 2 is null, the entry at
            // position 1 carries 2.
            if (route != nullptr)
                m_routeCombo->addItem(AnsiFieldToQString(route->name, sizeof route->name), i);
        }
    }
    RebuildTrees();
}

// Sender and hint are ignored: every update refreshes the property and button states, but the
// trees are not rebuilt here.
void CWorkView::OnUpdate(CView*, long) {
    ApplyRoutePropertyStates();
    UpdateToolBarStates();
}

// ---- Context menus ----

std::unique_ptr<QMenu> CWorkView::InputTreeMenu(QTreeWidgetItem* item) {
    if (item == nullptr) return nullptr;
    // The menu's actions pass on only a command id, so the clicked item must become the selected
    // one before any of them runs.
    SelectInputItem(item);
    const int group = GetItemGroup(item);
    if (group >= DK_INPUT_ROOT || group == DK_TUNNEL_POINTS) return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    // The outer lambda may hold the menu by reference because it is used only within this
    // function. The inner one outlives it and so copies the id.
    auto add = [this, &menu](const char* text, int id) {
        QAction* action = menu->addAction(U(text));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
        return action;
    };
    add("增加项目(&A)", ondrava::kIdAddItem);
    QAction* remove = add("删除项目(&D)", ondrava::kIdDeleteItem);
    menu->addSeparator();
    QAction* rename = add("重命名项目(&R)", ondrava::kIdRenameItem);
    if (GetParentGroup(item) > DK_INPUT_ROOT) {
        remove->setEnabled(false);
        rename->setEnabled(false);
    }
    // Only items of the slope template group can be renamed; for others the entry stays visible
    // but greyed.
    if (group != DK_SLOPE_TEMPLATE) rename->setEnabled(false);
    // A document opened without its password keeps its objects.
    if (!Editable())
        for (QAction* action : menu->actions())
            action->setEnabled(false);
    return menu;
}

std::unique_ptr<QMenu> CWorkView::ResultTreeMenu(QTreeWidgetItem* item) {
    if (item == nullptr) return nullptr;
    // The clicked item becomes current even when no menu follows.
    ResultTree()->setCurrentItem(item);
    const int data = ItemData(item);
    // Only the record-file pages have one; this view's tree holds none.
    if (!InRange(data, DK_REC_POINTS, DK_REC_STATIONS) && data != DK_SUBGRADE) return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    QAction* import = menu->addAction(U("导入(&I)"));
    import->setData(ondrava::kIdRecordFileImport);
    menu->addSeparator();
    QAction* close = menu->addAction(U("关闭(&C)"));
    close->setData(ondrava::kIdRecordFileClose);
    return menu;
}
