/*
 * Builds the main window around one document and handles its View commands, closing, file drops
 * and first paint. The constructor's order matters: the frame's commands are registered first,
 * because the toolbar and the menus look their actions up in the router. The state of the right
 * column is kept twice, as hidden rows in the splitter and as the flags m_bShowGraphics and
 * m_bShowData that the menu ticks read; the View handlers restore both rows before they hide one.
 * Work that must not run inside the current event is queued to the event loop.
 */
#include "app/main_frame.h"

#include "document/command_ids.h"
#include "document/document_commands.h"
#include "app/hide_splitter_wnd.h"
#include "app/lock_indicators.h"
#include "app/main_frame_panes.h"
#include "app/pane_focus.h"
#include "document/modify_view_link.h"
#include "document/ondrava_pc_doc.h"
#include "drawing/ui/modify_view.h"
#include "platform/docview/command_router.h"
#include "platform/ui/desktop_theme.h"
#include "platform/docview/framework_commands.h"
#include "platform/docview/single_doc_manager.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>

namespace {

// `text` is UTF-8 and is read with fromUtf8. An ampersand marks the mnemonic letter, and Qt menus
// show what follows a tab as the shortcut.
struct FrameCommand {
    int id;
    const char* text;
};

// The frame's own commands, and the commands of the toolbar that the data grid handles (disabled
// while it does not). Cut, copy and paste carry no shortcut here: the grid and the editors take
// those keys themselves.
constexpr FrameCommand kFrameCommands[] = {
    {ondrava::kIdViewDataAndGraphics, "数据图形窗口(&N)"},
    {ondrava::kIdHideGraphics, "隐藏图形窗口(&G)"},
    {ondrava::kIdHideData, "隐藏数据窗口(&D)"},
    {ondrava::kIdAppExit, "退出(&X)"},
    {ondrava::kIdEditCut, "剪切(&T)"},
    {ondrava::kIdEditCopy, "复制(&C)"},
    {ondrava::kIdEditPaste, "粘贴(&P)"},
    {ondrava::kIdFilePrint, "打印(&P)...\tCtrl+P"},
    {ondrava::kIdFilePrintPreview, "打印预览(&V)"},
};

// A button's picture: the theme icon that names its action, or the program's own where no
// freedesktop name fits.
const char* CommandIconName(int id) {
    // Every command in kToolBarCommands has a case here. A button added there needs one too, or
    // CreateToolBar passes a null name to ThemeIcon.
    switch (id) {
    case ondrava::kIdFileNew: return "document-new";
    case ondrava::kIdFileOpen: return "document-open";
    case ondrava::kIdFileSave: return "document-save";
    case ondrava::kIdEditCut: return "edit-cut";
    case ondrava::kIdEditCopy: return "edit-copy";
    case ondrava::kIdEditPaste: return "edit-paste";
    case ondrava::kIdQueryRoute: return "edit-find";
    case ondrava::kIdFilePrintPreview: return "document-print-preview";
    case ondrava::kIdFilePrint: return "document-print";
    case ondrava::kIdViewDataAndGraphics: return "ondrava-view-data-drawing";
    case ondrava::kIdHideGraphics: return "ondrava-hide-drawing";
    case ondrava::kIdHideData: return "ondrava-hide-data";
    case ondrava::kIdCloudData: return "folder-remote";
    default: return nullptr;
    }
}

} // namespace

CMainFrame::CMainFrame(COndravaPcDoc* document, CSingleDocManager* manager, CCommandRouter* router,
                       ondrava::CGraphGenerator* generator, QWidget* parent)
    : QMainWindow(parent), document_(document), manager_(manager), router_(router), generator_(generator) {
    setObjectName(QStringLiteral("CMainFrame"));
    // Has to come before CreateToolBar and CreateMenus: the toolbar would label a missing command
    // with its number, and addMenu would leave it out without a word.
    for (const FrameCommand& command : kFrameCommands)
        router_->RegisterCommand(command.id, QString::fromUtf8(command.text));
    // The text before the line break becomes the status tip, the short name after it the tool tip.
    // value() gives an empty string for a part that is absent.
    const QStringList setupPrompt = QStringLiteral("更改打印机选项和打印选项\n打印设置").split(QLatin1Char('\n'));
    if (QAction* setup = router_->Action(ondrava::kIdFilePrintSetup)) {
        setup->setStatusTip(setupPrompt.value(0));
        setup->setToolTip(setupPrompt.value(1));
    }

    CreateToolBar();
    CreateStatusBar();
    CreateMenus();
    CreateClient();
    paneFocus_ = new CPaneFocus(this);

    OnCommand(ondrava::kIdViewDataAndGraphics, [this] { OnViewDataAndGraphics(); });
    OnCommand(ondrava::kIdHideGraphics, [this] { OnHideGraphics(); });
    OnCommand(ondrava::kIdHideData, [this] { OnHideData(); });
    OnCommand(ondrava::kIdAppExit, [this] { close(); });
    OnUpdateCommand(ondrava::kIdViewDataAndGraphics,
                    [this](CCmdUI& ui) { ui.Enable(PageHasViewCommands()); });
    OnUpdateCommand(ondrava::kIdHideGraphics, [this](CCmdUI& ui) {
        // The tick means "hidden", so it shows while the flag is 0.
        ui.SetCheck(m_bShowGraphics == 0);
        ui.Enable(PageHasViewCommands());
    });
    OnUpdateCommand(ondrava::kIdHideData, [this](CCmdUI& ui) {
        ui.SetCheck(m_bShowData == 0);
        ui.Enable(PageHasViewCommands());
    });

    connect(document_, &CDocument::titleChanged, this, &CMainFrame::ShowTitle);
    // The signal reports later changes only, so the title the document already has is shown by
    // hand.
    ShowTitle(document_->GetTitle());
    // The first paint of any part of the window counts; the filter goes once it has seen one.
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame() {
    // Needed when the frame goes before its first paint; after that paint the filter is already
    // off and Qt ignores the second removal.
    qApp->removeEventFilter(this);
    // The panes' focus follower goes first: the focus moves while the panes are taken down.
    delete paneFocus_;
    paneFocus_ = nullptr;
}

void CMainFrame::CreateToolBar() {
    m_wndToolBar = addToolBar(QStringLiteral("标准"));
    m_wndToolBar->setObjectName(QStringLiteral("toolbar128"));
    m_wndToolBar->setIconSize(QSize(16, 16));
    for (int id : kToolBarCommands) {
        if (id == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        QAction* action = router_->Action(id);
        // A command nobody has registered still gets a button, with its number as text. Since the
        // toolbar is made before the menus, they find that action too.
        if (action == nullptr) action = router_->RegisterCommand(id, QString::number(id));
        // An icon set earlier is kept. The menus add the router's action for the same id, so they
        // share what is set here.
        if (action->icon().isNull()) action->setIcon(ondrava::ThemeIcon(CommandIconName(id)));
        m_wndToolBar->addAction(action);
    }
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    for (QLabel*& pane : statusPanes_) {
        pane = new QLabel(bar);
        pane->setFixedWidth(kStatusPaneWidth);
        bar->addPermanentWidget(pane);
    }
    // Permanent widgets stand from left to right in the order they are added, which puts the lock
    // panes right of the two position panes.
    lockIndicators_ = new ondrava::CLockIndicators(bar, ondrava::MakeDesktopLockSource());
}

void CMainFrame::CreateMenus() {
    using namespace ondrava;
    // An id of 0 makes a separator; an id the router does not know is skipped, so a menu can name
    // commands that are not registered.
    auto addMenu = [this](const char* title, std::initializer_list<int> ids) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(title));
        for (int id : ids) {
            if (id == 0) {
                menu->addSeparator();
            } else if (QAction* action = router_->Action(id)) {
                menu->addAction(action);
            }
        }
        router_->WatchMenu(menu);
    };
    const int recent = manager_->RecentFiles().Size();
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    for (int id : {kIdFileNew, kIdFileOpen, kIdFileSave, kIdFileSaveAs, 0, kIdProjectPassword, 0, kIdFilePrint,
                   kIdFilePrintPreview, kIdFilePrintSetup, 0}) {
        if (id == 0)
            file->addSeparator();
        else if (QAction* action = router_->Action(id))
            file->addAction(action);
    }
    // The recent files take consecutive ids from kIdFileMru1: with a list size of 4, i runs from 0
    // to 3 and the last id is kIdFileMru1 + 3.
    for (int i = 0; i < recent; ++i)
        if (QAction* action = router_->Action(kIdFileMru1 + i)) file->addAction(action);
    file->addSeparator();
    // Needs no null test, as the constructor registered this command before the menus are built.
    file->addAction(router_->Action(kIdAppExit));
    router_->WatchMenu(file);
    addMenu("视图(&V)", {kIdViewDataAndGraphics, kIdHideGraphics, kIdHideData});
    addMenu("工具(&T)", {kIdQueryRoute, kIdCalculator, kIdTransitionCurve, kIdOvateCurve, kIdSwitchbackCurve,
                         kIdTextDataImport, kIdDataExchange, kIdGaussProjection, kIdTransformParameters, 0, kIdAcadLabels, 0,
                         kIdCloudData});
    QMenu* calculator = menuBar()->addMenu(QString::fromUtf8(kCalculatorMenuTitle));
    for (const CalculatorSubmenu& family : kCalculatorSubmenus) {
        QMenu* submenu = calculator->addMenu(QString::fromUtf8(family.title));
        // Here an id of 0 adds nothing, unlike in addMenu, where it makes a separator.
        for (int id : family.ids)
            if (QAction* action = id != 0 ? router_->Action(id) : nullptr) submenu->addAction(action);
        router_->WatchMenu(submenu);
    }
    router_->WatchMenu(calculator);
    addMenu("帮助(&H)", {kIdHelp, kIdManual, kIdWebsite, 0, kIdCloudLogin, 0, kIdCheckUpdate, 0, kIdAppAbout});
}

void CMainFrame::CreateClient() {
    auto* left = new CFirstSpli([this](int row, QWidget* parent) -> QWidget* {
        CLeftView* view = CreateLeftColumnPane(row, document_, parent);
        view->SetHost(this);
        return view;
    });
    gridView_ = CreateGridPane(document_, nullptr);
    drawingView_ = new CModifyView(generator_);
    // The frame owns the link and the document is given a plain pointer to it. Members are
    // destroyed before child widgets, so the link goes while the drawing view still exists.
    drawingLink_ = std::make_unique<CModifyViewLink>(drawingView_);
    document_->AddDrawingView(drawingLink_.get());
    connect(drawingView_, &CModifyView::readout, this, [this](const QString& north, const QString& east) {
        statusPanes_[0]->setText(north);
        statusPanes_[1]->setText(east);
    });
    auto* right = new CSecondSpli(gridView_, drawingView_);
    m_wndSplitter = new CMySplitterWnd(left, right, this);
    setCentralWidget(m_wndSplitter);
}

// Usable only once CreateClient has set m_wndSplitter, which holds for RightSplitter and for the
// row functions below as well.
CFirstSpli* CMainFrame::LeftSplitter() const {
    return m_wndSplitter->LeftColumn();
}

CSecondSpli* CMainFrame::RightSplitter() const {
    return m_wndSplitter->RightColumn();
}

QLabel* CMainFrame::StatusPane(int index) const {
    // Panes are numbered from 1: index 1 is statusPanes_[0], the north reading, and index 2 is
    // statusPanes_[1], the east reading.
    if (index < 1 || index > 2) return nullptr;
    return statusPanes_[index - 1];
}

CLeftView* CMainFrame::VisibleLeftView() const {
    return dynamic_cast<CLeftView*>(LeftSplitter()->GetPane(0));
}

void CMainFrame::ShowTitle(const QString& documentTitle) {
    setWindowTitle(documentTitle + QStringLiteral(" - ") + QString::fromUtf8(kTitle));
}

bool CMainFrame::PageHasViewCommands() const {
    return ShowsDrawingPane(document_->m_nDataKind);
}

// ---- Left column ----

CLeftView* CMainFrame::FindLeftView(int tab) const {
    const CFirstSpli* left = LeftSplitter();
    for (int i = 0; i < left->count(); ++i) {
        auto* view = dynamic_cast<CLeftView*>(left->widget(i));
        if (view != nullptr && view->TabIndex() == tab) return view;
    }
    return nullptr;
}

void CMainFrame::ShowAllLeftRows() {
    LeftSplitter()->ShowAllRows();
}

void CMainFrame::HideLeftRow(int tab) {
    CLeftView* view = FindLeftView(tab);
    if (view == nullptr) return;
    const int row = LeftSplitter()->RowOfPane(view);
    // A negative row means the view has no row to hide, and the call then changes nothing.
    if (row >= 0) LeftSplitter()->HideRow(row);
}

void CMainFrame::RecalcLeftLayout() {
    // The splitter lays its rows out whenever one is shown or hidden.
    LeftSplitter()->updateGeometry();
}

// ---- Right column ----

void CMainFrame::RestoreRightRows() {
    // With no row hidden the flags are left alone too. Otherwise flags and rows are reset
    // together, so a following toggle starts from 1 and 1.
    if (!RightSplitter()->HasHiddenRow()) return;
    m_bShowGraphics = 1;
    m_bShowData = 1;
    RightSplitter()->ShowAllRows();
}

void CMainFrame::ShowGraphicsWindow(int row, bool show) {
    CSecondSpli* right = RightSplitter();
    if (right == nullptr || right->widget(CSecondSpli::kGridRow) == nullptr) return;
    const bool hidden = right->HasHiddenRow();
    if (hidden && show) {
        m_bShowGraphics = 1;
        m_bShowData = 1;
        right->ShowAllRows();
    } else if (!hidden && !show) {
        // The flags are not touched on this path: OnHideGraphics and OnHideData have set theirs
        // before they call.
        right->HideRow(row);
    }
}

void CMainFrame::OnViewDataAndGraphics() {
    RestoreRightRows();
}

void CMainFrame::OnHideGraphics() {
    RestoreRightRows();
    // Example: with the data hidden the flags are 1 (graphics) and 0 (data). RestoreRightRows
    // makes them 1 and 1, this line gives 0 and 1, and the call below hides the drawing row, so
    // the command swaps one hidden row for the other.
    m_bShowGraphics = m_bShowGraphics ? 0 : 1;
    if (m_bShowGraphics) m_bShowData = 0;
    ShowGraphicsWindow(CSecondSpli::kDrawingRow, m_bShowGraphics != 0);
}

void CMainFrame::OnHideData() {
    RestoreRightRows();
    m_bShowData = m_bShowData ? 0 : 1;
    if (m_bShowData) m_bShowGraphics = 0;
    ShowGraphicsWindow(CSecondSpli::kGridRow, m_bShowData != 0);
}

// ---- Window ----

void CMainFrame::CloseWithoutSaveQuestion() {
    // closeEvent reads this when the queued close arrives and then skips CanCloseFrame. It is not
    // cleared again, so call this only when the window is really to go.
    closeConfirmed_ = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (closeConfirmed_ || manager_->CanCloseFrame())
        event->accept();
    else
        event->ignore();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers no drop unless the enter was accepted. Whether one of the URLs is a local file
    // is decided in dropEvent.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        // For a web link followed by two local files, the link is passed over, the first file is
        // opened and the second is ignored.
        if (!url.isLocalFile()) continue;
        event->acceptProposedAction();
        activateWindow();
        // Opened once the drop has returned: the save question and any message of the open would
        // otherwise run their loops inside the drop, and the program the files came from would wait
        // for its end until they were answered.
        QMetaObject::invokeMethod(
            this, [this, path = url.toLocalFile()] { manager_->OpenDocumentFile(path); }, Qt::QueuedConnection);
        return;
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the events of the whole application, so the cheap flag is tested first.
    // isWidgetType makes the cast below valid, and the window() test leaves out paints of dialogs
    // and other windows.
    if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        painted_ = true;
        qApp->removeEventFilter(this);
        // Queued: the signal follows the whole paint of the window, not its first widget.
        QMetaObject::invokeMethod(this, &CMainFrame::firstPainted, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}
