#include "views/left/left_view.h"

#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "drawing/draw_mode.h"
#include "drawing/graph_generator.h"
#include "model/route.h"
#include "platform/ui/desktop_theme.h"
#include "platform/ui/property_grid.h"
#include "platform/ui/text_utilities_qt.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Tab strip geometry: tab i spans x 2 to 22 and y 38 + 80 i to 114 + 80 i; its label runs down from
// y 40 + 80 i, one character every 18 pixels, at x 4.
constexpr int kTabLeft = 2;
constexpr int kTabRight = 22;
constexpr int kTabTop = 38;
constexpr int kTabBottom = 114;
constexpr int kTabPitch = 80;
constexpr int kLabelX = 4;
constexpr int kLabelTop = 40;
constexpr int kLabelStep = 18;
// The trees start right of the tab strip.
constexpr int kTreeLeft = 25;
constexpr int kTreeTop = 2;

QPixmap ImagePixmap(int image) {
    QStyle* style = QApplication::style();
    QStyle::StandardPixmap which = QStyle::SP_FileIcon;
    if (image == CLeftView::kImageFolder) which = QStyle::SP_DirClosedIcon;
    if (image == CLeftView::kImageFolderOpen) which = QStyle::SP_DirOpenIcon;
    return style->standardIcon(which).pixmap(16, 16);
}

QTreeWidgetItem* NextSibling(QTreeWidget* tree, QTreeWidgetItem* item) {
    QTreeWidgetItem* parent = item->parent();
    if (parent != nullptr) return parent->child(parent->indexOfChild(item) + 1);
    return tree->topLevelItem(tree->indexOfTopLevelItem(item) + 1);
}

QTreeWidget* MakeTree(QWidget* parent, int id) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QString::number(id));
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setIconSize(QSize(16, 16));
    tree->setGeometry(0, 0, 0, 0);
    return tree;
}

} // namespace

CLeftViewToolBar::CLeftViewToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QString::number(CLeftView::kToolBarId));
    setMovable(false);
    setIconSize(QSize(16, 16));
}

CLeftView::CLeftView(int tab, QWidget* parent) : QWidget(parent), m_nTabIndex(tab) {
    m_tabLabels = {QStringLiteral("道路测设"), QStringLiteral("水准记录"), QStringLiteral("控制平差"),
                   QStringLiteral("数据记录")};
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    OnCreate();
}

CLeftView::~CLeftView() = default;

void CLeftView::OnCreate() {
    m_resultTree = MakeTree(this, kResultTreeId);
    m_resultTree->setVisible(false);
    m_inputTree = MakeTree(this, kInputTreeId);

    for (QTreeWidget* tree : {m_resultTree, m_inputTree}) {
        connect(tree, &QTreeWidget::itemExpanded, this, &CLeftView::OnItemExpanded);
        connect(tree, &QTreeWidget::itemCollapsed, this, &CLeftView::OnItemCollapsed);
        tree->installEventFilter(this);
    }
    connect(m_resultTree, &QTreeWidget::currentItemChanged, this, [this] { OnSelChangedResultTree(); });

    // The derived views place the toolbar and the grid; until then they take no room.
    m_toolBar = new CLeftViewToolBar(this);
    m_toolBar->setGeometry(0, 0, 0, 0);

    m_propertyGrid = new CPropertyGridCtrl(this);
    m_propertyGrid->setObjectName(QString::number(kPropertyGridId));
    m_propertyGrid->EnableHeaderCtrl(false, QStringLiteral("Property"), QStringLiteral("Value"));
    m_propertyGrid->EnableDescriptionArea(true);
    m_propertyGrid->SetVSDotNetLook(true);
    m_propertyGrid->MarkModifiedProperties(true);
    m_propertyGrid->setGeometry(0, 0, 0, 0);

    OnCommand(ondrava::kIdShowDataInput, [this] { OnShowDataInput(); });
    OnCommand(ondrava::kIdShowResults, [this] { OnShowResults(); });
    OnUpdateCommand(ondrava::kIdShowDataInput, [this](CCmdUI& ui) { ui.SetCheck(m_bResultTree == 0); });
    OnUpdateCommand(ondrava::kIdShowResults, [this](CCmdUI& ui) { ui.SetCheck(m_bResultTree == 1); });
}

COndravaPcDoc* CLeftView::GetDocument() const {
    return dynamic_cast<COndravaPcDoc*>(CView::GetDocument());
}

void CLeftView::SetDocument(COndravaPcDoc* document) {
    if (document == nullptr) return;
    document->AddView(this);
    connect(document, &COndravaPcDoc::roadDesignTabRequested, this, &CLeftView::OnRoadDesignTabRequested,
            Qt::UniqueConnection);
}

void CLeftView::OnInitialUpdate() {
    if (COndravaPcDoc* doc = GetDocument()) {
        connect(doc, &COndravaPcDoc::roadDesignTabRequested, this, &CLeftView::OnRoadDesignTabRequested,
                Qt::UniqueConnection);
    }
    CView::OnInitialUpdate();
}

void CLeftView::OnRoadDesignTabRequested() {
    // Every left view hears the request; the first one that is not the road-design view carries it
    // out, once.
    if (host_ == nullptr) return;
    for (int tab = 0; tab < kTabCount; ++tab) {
        CLeftView* view = host_->FindLeftView(tab);
        if (view == nullptr || view->TabIndex() == 0) continue;
        if (view == this) {
            // A new or opened project starts on the input tree, whose page the rebuild of the trees
            // then chooses: a result tree left shown would stand beside an input page.
            if (CLeftView* road = host_->FindLeftView(0)) road->m_bResultTree = 0;
            SelectTab(0);
        }
        return;
    }
}

// ---- Tab strip ----

int CLeftView::TabAt(int x, int y) {
    if (x < kTabLeft + 1 || x > kTabRight - 1) return -1;
    for (int i = 0; i < kTabCount; ++i) {
        if (y > kTabTop + kTabPitch * i && y < kTabBottom + kTabPitch * i) return i;
    }
    return -1;
}

void CLeftView::SelectTab(int tab) {
    // A tab that no view stands for would leave the column with every row hidden.
    if (tab < 0 || tab >= kTabCount || tab == m_nTabIndex) return;
    if (host_ == nullptr) return;

    host_->ShowAllLeftRows();
    if (COndravaPcDoc* doc = GetDocument()) {
        if (ondrava::CGraphGenerator* generator = doc->GraphGenerator())
            generator->BuildDrawing(ondrava::DM_CLEAR_DETAIL);
        doc->UpdateAllViews(this, 1);
    }
    for (int row = kTabCount - 1; row >= 0; --row) {
        CLeftView* view = host_->FindLeftView(row);
        if (row == tab && view != nullptr) {
            view->OnTabActivated();
        } else {
            host_->HideLeftRow(row);
        }
    }
    host_->RecalcLeftLayout();
    update();
    m_nSelectedTab = tab;
}

void CLeftView::OnTabActivated() {
    switch (m_nTabIndex) {
    case 0:
        if (m_bResultTree != 0) {
            ShowResultTree();
            OnSelChangedResultTree();
        } else {
            OnShowDataInput();
        }
        break;
    default:
        OnShowDataInput();
        break;
    }
}

// ---- Trees ----

void CLeftView::ShowResultTree() {
    m_bResultTree = 1;
    m_inputTree->setVisible(false);
    m_resultTree->setVisible(true);
}

void CLeftView::ShowRightColumnFor(int dataKind) {
    if (host_ == nullptr) return;
    host_->RestoreRightRows();
    host_->ShowGraphicsWindow(1, ShowsDrawingPane(dataKind));
}

void CLeftView::OnShowDataInput() {
    m_bResultTree = 0;
    m_inputTree->setVisible(true);
    m_resultTree->setVisible(false);

    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    QTreeWidgetItem* item = m_inputTree->currentItem();
    if (item != nullptr) {
        const int kind = InputPageOfItem(item);
        doc->m_nDataKind = kind;
        if (CRoute* route = doc->m_project.GetCurrentRoute()) {
            if (kind == DK_PIER_LAYOUT || kind == DK_PIER_TEMPLATES) {
                route->SetCurrentBridge(doc->m_nSelectedItem);
            } else if (kind == DK_TUNNEL_POINTS || kind == DK_TUNNEL_TEMPLATES || kind == DK_TUNNEL_OFFSET) {
                route->SetCurrentTunnel(
                    std::min(doc->m_nSelectedItem, route->GetRecordCount(RK_TUNNELS) - 1));
            }
        }
    } else {
        doc->m_nDataKind = 0;
    }
    doc->UpdateAllViews(this, 0);
    ShowRightColumnFor(doc->m_nDataKind);
    // The drawing pane may still show the page left (a result page's cross section): the page shown
    // now draws its own drawing, after its fill has set the station and record the drawing reads.
    doc->RequestGraphRedraw(doc->m_nDataKind);
}

int CLeftView::InputPageOfItem(QTreeWidgetItem* item) const {
    const int kind = ItemData(item);
    // An object item carries its index; the page is its parent's.
    return kind >= 0 ? ItemData(item->parent()) : kind;
}

void CLeftView::OnShowResults() {
    ShowResultTree();
    OnSelChangedResultTree();
}

void CLeftView::OnSelChangedResultTree() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    doc->m_nDataKind = ItemData(m_resultTree->currentItem());
    ShowRightColumnFor(doc->m_nDataKind);
    doc->UpdateAllViews(this, 0);
}

QTreeWidgetItem* CLeftView::FindTreeItem(QTreeWidget* tree, QTreeWidgetItem* from, const QString& text) {
    if (tree == nullptr) return nullptr;
    QTreeWidgetItem* candidate = nullptr;
    if (from != nullptr) {
        candidate = NextSibling(tree, from);
        if (candidate == nullptr) candidate = from->child(0);
    } else {
        candidate = tree->topLevelItem(0);
    }
    while (candidate != nullptr) {
        if (candidate->text(0) == text) return candidate;
        if (candidate->childCount() > 0) {
            // The search goes on after this candidate, whatever that finds: its next sibling, or its
            // first child when it is the last of its level.
            QTreeWidgetItem* next = NextSibling(tree, candidate);
            candidate = next != nullptr ? next : candidate->child(0);
        } else {
            candidate = NextSibling(tree, candidate);
        }
    }
    return nullptr;
}

int CLeftView::ItemData(const QTreeWidgetItem* item) {
    return item != nullptr ? item->data(0, kItemDataRole).toInt() : 0;
}

void CLeftView::SetItemData(QTreeWidgetItem* item, int data) {
    if (item != nullptr) item->setData(0, kItemDataRole, data);
}

QIcon CLeftView::TreeImage(int image, int selectedImage) {
    QIcon icon;
    icon.addPixmap(ImagePixmap(image), QIcon::Normal);
    icon.addPixmap(ImagePixmap(selectedImage), QIcon::Selected);
    return icon;
}

void CLeftView::SetItemImage(QTreeWidgetItem* item, int image, int selectedImage) {
    if (item == nullptr) return;
    item->setIcon(0, TreeImage(image, selectedImage));
    item->setData(0, kItemImageRole, image);
}

int CLeftView::ItemImage(const QTreeWidgetItem* item) {
    if (item == nullptr) return -1;
    const QVariant image = item->data(0, kItemImageRole);
    return image.isValid() ? image.toInt() : -1;
}

// Qt also reports items without children as expanded (expanding everything, the "*" key); only a
// folder opens and closes, a page keeps its image.
void CLeftView::OnItemExpanded(QTreeWidgetItem* item) {
    if (item == nullptr || item->childCount() == 0) return;
    SetItemImage(item, kImageFolderOpen, kImageFolderOpen);
}

void CLeftView::OnItemCollapsed(QTreeWidgetItem* item) {
    if (item == nullptr || item->childCount() == 0) return;
    SetItemImage(item, kImageFolder, kImageFolder);
}

// ---- Window ----

void CLeftView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (GetDocument() == nullptr) return;
    QPainter painter(this);

    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    const int t = m_nTabIndex;
    // A stroked rectangle covers one pixel more than its size: the outline spans x 2 to 21 and
    // y 38 + 80 t to 113 + 80 t, the tab's cell without its far edges.
    painter.drawRect(
        QRect(kTabLeft, kTabTop + kTabPitch * t, kTabRight - kTabLeft - 1, kTabBottom - kTabTop - 1));

    for (int i = 0; i < m_tabLabels.size(); ++i) {
        painter.setPen(i == m_nTabIndex ? QColor(0, 200, 0) : QColor(Qt::black));
        const QString& label = m_tabLabels[i];
        for (int k = 0; k < label.size(); ++k) {
            const QRect cell(kLabelX, kLabelTop + kTabPitch * i + kLabelStep * k, kLabelStep, kLabelStep);
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, label.mid(k, 1));
        }
    }

    // A sunken frame one pixel round the input tree.
    const QRect tree = m_inputTree->geometry().adjusted(-1, -1, 0, 0);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(tree);
}

void CLeftView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        const int tab = TabAt(at.x(), at.y());
        if (tab >= 0) SelectTab(tab);
    }
    QWidget::mousePressEvent(event);
}

bool CLeftView::eventFilter(QObject* watched, QEvent* event) {
    // A page chosen with the arrow keys puts the keyboard into the grid (as a click on a page does);
    // the user who goes through the pages by keyboard keeps it in the tree, and F6 takes it on.
    if (event->type() == QEvent::KeyPress && (watched == m_inputTree || watched == m_resultTree)) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right: {
            QPointer<QTreeWidget> tree = static_cast<QTreeWidget*>(watched);
            QMetaObject::invokeMethod(
                this, [tree] { if (tree && tree->isVisible()) tree->setFocus(Qt::OtherFocusReason); },
                Qt::QueuedConnection);
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CLeftView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect area(kTreeLeft, kTreeTop, width() - kTreeLeft, height() - kTreeTop);
    m_inputTree->setGeometry(area);
    m_resultTree->setGeometry(area);
}

// ---- Text fields ----

void CLeftView::AddToolBarButtons(std::span<const ToolBarButton> buttons) {
    for (const ToolBarButton& button : buttons) {
        if (button.id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        const QString text = QString::fromUtf8(button.text);
        QAction* action = m_toolBar->addAction(ondrava::ThemeIcon(button.icon), text);
        action->setData(button.id);
        action->setToolTip(text);
        action->setStatusTip(text);
        action->setCheckable(button.checkable);
        // Tab reaches the buttons too: the left column's commands are not all in the menus.
        if (QWidget* widget = m_toolBar->widgetForAction(action)) widget->setFocusPolicy(Qt::TabFocus);
        const int id = button.id;
        connect(action, &QAction::triggered, this, [this, id] {
            OnCmdMsg(id);
            UpdateToolBarStates();
        });
    }
}

void CLeftView::UpdateToolBarStates() {
    for (QAction* action : m_toolBar->actions()) {
        if (action->isSeparator()) continue;
        CCmdUI ui(action->data().toInt());
        if (!OnUpdateCmdUI(ui)) ui.Enable(HasCommandHandler(ui.Id()));
        action->setEnabled(ui.Enabled());
        if (action->isCheckable()) action->setChecked(ui.Checked());
    }
}

QAction* CLeftView::ToolBarAction(int id) const {
    for (QAction* action : m_toolBar->actions())
        if (!action->isSeparator() && action->data().toInt() == id) return action;
    return nullptr;
}

QString LimitTextLength(const QString& text, int n) {
    const QList<uint> characters = text.toUcs4();
    if (characters.size() <= n) return text;
    const int budget = n - 1;
    QString kept;
    int used = 0;
    for (const uint character : characters) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&character), 1);
        const std::string gbk = QStringToAnsi(one);
        const int bytes = static_cast<int>(gbk.size());
        if (used + bytes > budget) break;
        used += bytes;
        kept += one;
    }
    return kept;
}
