#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "model/route.h"
#include "platform/message_sink.h"
#include "platform/ui/desktop_theme.h"
#include "platform/ui/wait_cursor.h"
#include "views/cell_input.h"
#include "views/grid_text.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QComboBox>
#include <QPainter>
#include <QResizeEvent>
#include <QToolBar>

#include <algorithm>
#include <new>
#include <optional>
#include <string>

using ondrava::FormatQ;
using ondrava::WaitCursor;

namespace {

constexpr unsigned kCentred = ondrava::kCentredCell;
const QColor kHintBackground(236, 233, 216);
const QColor kHintHeaderColour(255, 0, 0);
const QColor kHintTextColour(0, 100, 100);

// The grid ran out of memory: the exception's own message, as the program reports it.
void ReportMemoryFailure() {
    ondrava::ShowMessage(std::bad_alloc().what(), MB_OK | MB_ICONERROR);
}

} // namespace

// ---- Construction ----

// Creates the toolbar (side combo "左路幅" / "右路幅", first selected) and the grid; joins the
// document when one is given.
COndravaPcView::COndravaPcView(COndravaPcDoc* document, QWidget* parent) : QWidget(parent) {
    CreateToolBar();
    m_pGridCtrl = new CGridCtrl(this);
    m_pGridCtrl->setObjectName(QStringLiteral("grid%1").arg(kGridId));
    m_pGridCtrl->SetEditable(true);
    m_pGridCtrl->SetGridLineColor(QColor(220, 220, 220));
    m_pages = std::make_unique<ondrava::PageSet>(*this);
    for (int row = m_pGridCtrl->GetFixedRowCount(); row < m_pGridCtrl->GetRowCount(); ++row)
        m_pGridCtrl->SetItemText(row, 0, FormatQ("%d", row));
    connect(m_pGridCtrl, &CGridCtrl::endEdit, this, [this](int row, int col) { OnEndEdit(row, col); });
    connect(m_pGridCtrl, &CGridCtrl::selChanged, this, [this](int row, int col) { OnSelChanged(row, col); });
    connect(m_pGridCtrl, &CGridCtrl::rightClick, this,
            [this](int row, int col, const QPoint& pos) { OnRightClick(row, col, pos); });
    setFocusPolicy(Qt::StrongFocus);
    RegisterCommands();
    // The toolbar follows the commands' states whenever the event loop falls idle.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &COndravaPcView::UpdateToolBarStates);
    if (document != nullptr) document->AddView(this);
}

// Empties the option lists and the grid before they go.
COndravaPcView::~COndravaPcView() {
    // The grid's combo cells point at the lists: the cells go first.
    if (m_pGridCtrl != nullptr) {
        m_pGridCtrl->DeleteAllItems();
        delete m_pGridCtrl;
        m_pGridCtrl = nullptr;
    }
    ClearOptionLists();
}

void COndravaPcView::CreateToolBar() {
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(QStringLiteral("toolbar%1").arg(kToolBarId));
    m_pSideCombo = new QComboBox(m_pToolBar);
    m_pSideCombo->setObjectName(QStringLiteral("cmd%1").arg(ondrava::kIdSideCombo));
    m_pSideCombo->addItems({QStringLiteral("左路幅"), QStringLiteral("右路幅")});
    m_pSideCombo->setCurrentIndex(0);
    m_pSideCombo->setFixedWidth(100);
    m_pSideCombo->setEnabled(false);
    m_pToolBar->addWidget(m_pSideCombo);
    connect(m_pSideCombo, &QComboBox::activated, this, [this](int) { OnSideChanged(); });

    struct Button {
        int id;
        const char* text;
        const char* icon; // the theme icon that names the action (desktop_theme.h); the text is its tip
    };
    const Button buttons[] = {
        {0, nullptr, nullptr},
        {ondrava::kIdInsertRow, "插入一行", "list-add"},
        {ondrava::kIdDeleteRow, "删除一行", "list-remove"},
        {ondrava::kIdMoveUp, "上移一行", "go-up"},
        {ondrava::kIdMoveDown, "下移一行", "go-down"},
        {0, nullptr, nullptr},
        {ondrava::kIdImportText, "从文本文件中导入数据", "insert-text"},
        {0, nullptr, nullptr},
        {ondrava::kIdExportExcel, "导出数据到Excel", "x-office-spreadsheet"},
        {0, nullptr, nullptr},
        {ondrava::kIdCadImport, "CAD导入", "ondrava-cad-import"},
        {ondrava::kIdStakeList, "生成桩号列表", "ondrava-stake-list"},
        {ondrava::kIdAutoSuperelevation, "自动超高数据", "ondrava-superelevation"},
    };
    for (const Button& button : buttons) {
        if (button.id == 0) {
            m_pToolBar->addSeparator();
            continue;
        }
        QAction* action = m_pToolBar->addAction(QString::fromUtf8(button.text));
        action->setIcon(ondrava::ThemeIcon(button.icon));
        action->setToolTip(QString::fromUtf8(button.text));
        action->setObjectName(QStringLiteral("cmd%1").arg(button.id));
        action->setData(button.id);
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, id = button.id] { OnCmdMsg(id); });
    }
}

void COndravaPcView::RegisterCommands() {
    OnCommand(ondrava::kIdNothing, [] {});
    RegisterExportAndPrintCommands();
    OnCommand(ondrava::kIdSideCombo, [this] { OnSideChanged(); });
    RegisterRowCommands();
    // Clipboard, clear, import and mirror.
    OnCommand(ondrava::kIdEditCopy, [this] { OnEditCopy(); });
    OnCommand(ondrava::kIdEditCut, [this] { OnEditCut(); });
    OnCommand(ondrava::kIdEditPaste, [this] { OnEditPaste(); });
    OnCommand(ondrava::kIdClear, [this] { OnClear(); });
    OnCommand(ondrava::kIdImportText, [this] { OnImportText(); });
    OnCommand(ondrava::kIdSameAsLeft, [this] { OnSameAsOtherSide(true); });
    OnCommand(ondrava::kIdSameAsRight, [this] { OnSameAsOtherSide(false); });
    // Page tools.
    OnCommand(ondrava::kIdCurveSplit, [this] { OnCurveSplit(); });
    OnCommand(ondrava::kIdSwitchbackSplit, [this] { OnSwitchbackSplit(); });
    OnCommand(ondrava::kIdInsertElements, [this] { OnInsertElements(); });
    OnCommand(ondrava::kIdAutoSuperelevation, [this] { OnAutoSuperelevation(); });
    OnCommand(ondrava::kIdStakeList, [this] { OnStakeList(); });
    OnCommand(ondrava::kIdCadImport, [this] { OnCadImport(); });
}

// ---- Document and page ----

COndravaPcDoc* COndravaPcView::GetDocument() const {
    return static_cast<COndravaPcDoc*>(CView::GetDocument());
}

CRoute* COndravaPcView::CurrentRoute() const {
    COndravaPcDoc* doc = GetDocument();
    return doc == nullptr ? nullptr : doc->m_project.GetCurrentRoute();
}

bool COndravaPcView::HasPageData() const {
    const COndravaPcDoc* doc = GetDocument();
    return doc != nullptr && (CurrentRoute() != nullptr || IsSurveyNetworkPage(doc->m_nDataKind));
}

double COndravaPcView::Tolerance() const {
    COndravaPcDoc* doc = GetDocument();
    return doc == nullptr ? CRouteProject::kDefaultTolerance : doc->m_project.tolerance;
}

int COndravaPcView::DataKind() const {
    COndravaPcDoc* doc = GetDocument();
    return doc == nullptr ? DK_INPUT_ROOT : doc->m_nDataKind;
}

// ---- Page dispatch ----

// Rebuilds the page: the JD and element pages follow the route's method, grid reset, option lists
// refilled, the page's filler, sizes, focus to the first data cell.
void COndravaPcView::OnUpdate(CView*, long) {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (!HasPageData()) return;
    WaitCursor wait;

    // The plan page follows the route's method whichever of the two was asked for.
    if (doc->m_nDataKind == DK_JD_LINE && route->alignmentMethod != 0)
        doc->m_nDataKind = DK_ELEMENT_LINE;
    else if (doc->m_nDataKind == DK_ELEMENT_LINE && route->alignmentMethod == 0)
        doc->m_nDataKind = DK_JD_LINE;
    const int kind = doc->m_nDataKind;

    CGridCtrl& grid = *m_pGridCtrl;
    grid.SetRedraw(false);
    grid.DeleteAllItems();
    grid.SetEditable(true);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(IsInputPage(kind) ? 1 : 0);
    ondrava::GridPage* page = Page(kind);
    m_bSideComboOn = page != nullptr && page->OffersSide(kind);
    m_pSideCombo->setEnabled(m_bSideComboOn);
    if (page != nullptr) page->Fill(kind);

    if (grid.GetFixedColumnCount() > 0) grid.SetColumnWidth(0, 32);
    grid.SetRowHeight(0, kRowHeight);

    if (grid.GetRowCount() > 1 && grid.GetColumnCount() > 3 && kind > DK_RESULTS) {
        const int row = IsPlateChangePage(kind) ? 2 : 1;
        FocusCell(row, 1);
    }

    grid.SetRedraw(true);
    resizeEvent(nullptr);
    m_strHint.clear();
    RepaintHintStrip(kHintStripHeight);
}

void COndravaPcView::FocusCell(int row, int col) {
    CGridCtrl& grid = *m_pGridCtrl;
    grid.SetFocusCell(row, col);
    if (grid.IsValid(row, col))
        grid.SetItemState(row, col, grid.GetItemState(row, col) | GridState::kSelected);
    grid.setFocus();
}

// ---- Row factory and sizes ----

void COndravaPcView::SetComputed(int row, int col) {
    m_pGridCtrl->SetItemState(row, col, GridState::kReadOnly);
    m_pGridCtrl->SetItemBkColour(row, col, QColor::fromRgb(kComputedColour));
}

void COndravaPcView::SetCombo(int row, int col, const QStringList& list, int style) {
    m_pGridCtrl->SetCellCombo(row, col, CGridCellCombo{&list, style});
}

void COndravaPcView::MakeRowReadOnly(int row) {
    CGridCtrl& grid = *m_pGridCtrl;
    for (int col = grid.GetFixedColumnCount(); col < grid.GetColumnCount(); ++col)
        grid.SetItemState(row, col, grid.GetItemState(row, col) | GridState::kReadOnly);
}

void COndravaPcView::RenumberRows(int fromRow) {
    CGridCtrl& grid = *m_pGridCtrl;
    if (grid.GetFixedColumnCount() == 0) return;
    const int fixedRows = grid.GetFixedRowCount();
    for (int row = std::max(fromRow, fixedRows); row < grid.GetRowCount(); ++row) {
        grid.SetItemText(row, 0, FormatQ("%d", row - fixedRows + 1));
        grid.SetItemFormat(row, 0, kCentred);
    }
}

int COndravaPcView::InsertGridRow(int row) {
    CGridCtrl& grid = *m_pGridCtrl;
    const int added = grid.InsertRow(row);
    if (added < 0) {
        ReportMemoryFailure();
        return -1;
    }
    const int columns = grid.GetColumnCount();
    for (int col = 0; col < columns; ++col)
        grid.SetItemData(added, col, -1);
    const int kind = DataKind();
    if (grid.GetFixedColumnCount() > 0) {
        // The measured-section pages keep their point names in the fixed column: only the new row
        // gets a number, the names below stay.
        if (kind == DK_TUNNEL_MEASURED || kind == DK_SECTION_MEASURED) {
            grid.SetItemText(added, 0, FormatQ("%d", added - grid.GetFixedRowCount() + 1));
            grid.SetItemFormat(added, 0, kCentred);
        } else {
            RenumberRows(added);
        }
    }
    ApplyRowCells(kind, added);
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || doc->m_bEditable == 0 || !IsInputPage(kind)) MakeRowReadOnly(added);
    return added;
}

void COndravaPcView::ApplyRowCells(int kind, int row) {
    if (ondrava::GridPage* page = Page(kind)) page->ApplyRowCells(kind, row);
}

void COndravaPcView::SetReadOnlyCells(int row, int first, int last, const QColor& colour) {
    CGridCtrl& grid = *m_pGridCtrl;
    for (int col = first; col <= last && col < grid.GetColumnCount(); ++col) {
        grid.SetItemState(row, col, GridState::kReadOnly);
        if (colour.isValid()) grid.SetItemBkColour(row, col, colour);
    }
}

void COndravaPcView::SetComputedCells(int row, int first, int last) {
    for (int col = first; col <= last && col < m_pGridCtrl->GetColumnCount(); ++col)
        SetComputed(row, col);
}

void COndravaPcView::SetEditableCells(int row, int first, int last) {
    CGridCtrl& grid = *m_pGridCtrl;
    for (int col = first; col <= last && col < grid.GetColumnCount(); ++col) {
        grid.SetItemState(row, col, GridState::kModified);
        grid.SetItemBkColour(row, col);
    }
}

// Sets the row count and, when columns >= 0, the column count; new columns 80 wide (column 0: 30),
// rows 24 high. 1, or 0 when the grid ran out of memory (reported).
int COndravaPcView::SetGridSize(int rows, int columns) {
    CGridCtrl& grid = *m_pGridCtrl;
    const int oldRows = grid.GetRowCount();
    const int oldColumns = grid.GetColumnCount();
    if (!grid.SetRowCount(rows)) {
        ReportMemoryFailure();
        return 0;
    }
    if (columns >= 0) {
        if (!grid.SetColumnCount(columns)) {
            ReportMemoryFailure();
            return 0;
        }
        for (int col = oldColumns; col < columns; ++col)
            grid.SetColumnWidth(col, col == 0 ? 30 : 80);
        // A page's fixed column exists before its filler sizes the grid: it is still the new one.
        if (oldColumns == 1 && columns > 0 && oldRows <= 1) grid.SetColumnWidth(0, 30);
    }
    if (rows > oldRows) grid.SetRowHeight(0, kRowHeight);
    return 1;
}

int COndravaPcView::IsRowEmpty(int row) const {
    const CGridCtrl& grid = *m_pGridCtrl;
    if (row < 0 || row >= grid.GetRowCount()) return 0;
    const int kind = DataKind();
    for (int col = 1; col < grid.GetColumnCount(); ++col) {
        if (kind == DK_ELEMENT_LINE && row == 1 && col == 2) continue;
        if (!grid.GetItemText(row, col).isEmpty()) return 0;
    }
    return 1;
}

// ---- Layout and the hint strip ----

// OnSize: toolbar across the top, the grid below it; input pages leave the hint strip.
void COndravaPcView::resizeEvent(QResizeEvent*) {
    const int toolHeight = m_pToolBar->sizeHint().height();
    m_pToolBar->setGeometry(0, 0, width(), toolHeight);
    int bottom = height();
    if (IsInputPage(DataKind())) bottom -= kHintStripHeight;
    m_pGridCtrl->setGeometry(0, toolHeight, width(), std::max(0, bottom - toolHeight));
}

// OnDraw: the hint strip of input pages.
void COndravaPcView::paintEvent(QPaintEvent*) {
    if (DataKind() <= DK_RESULTS) return;
    QPainter painter(this);
    painter.fillRect(rect(), kHintBackground);
    if (m_strHint.isEmpty()) return;
    const CCellID focus = m_pGridCtrl->GetFocusCell();
    const QString header =
        (focus.col >= 0 ? m_pGridCtrl->GetItemText(0, focus.col) : QString()) + QStringLiteral(": ");
    const QFontMetrics metrics(painter.font());
    const int top = height() - 18;
    painter.setPen(kHintHeaderColour);
    painter.drawText(QPoint(10, top + metrics.ascent()), header);
    painter.setPen(kHintTextColour);
    painter.drawText(QPoint(10 + metrics.horizontalAdvance(header) + 15, top + metrics.ascent()), m_strHint);
}

// OnSetFocus: the focus goes on to the grid.
void COndravaPcView::focusInEvent(QFocusEvent*) {
    m_pGridCtrl->setFocus();
}

void COndravaPcView::RepaintHintStrip(int stripHeight) {
    update(0, std::max(0, height() - stripHeight), width(), stripHeight);
}

// ---- Editing ----

// The end of an edit on an input page: a refused text is put back; the blank last row first gets
// its record, an emptied row above it goes with its record, any other row is written
// (WriteRowBack); a plate-change page is refilled when its change points changed.
void COndravaPcView::OnEndEdit(int row, int col) {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || doc->m_bEditable == 0 || !IsInputPage(doc->m_nDataKind)) return;
    // Before anything is made or written: a refused text in the blank row makes no record.
    if (RefuseEditedText(row, col)) return;
    const int kind = doc->m_nDataKind;
    CGridCtrl& grid = *m_pGridCtrl;
    // A bulk edit sorts and refills once, when it ends.
    ondrava::GridPage* page = Page(kind);
    const bool plateChange = page != nullptr && page->KeepsRecordsSorted(kind) && m_pBulkEdit == nullptr;
    const std::string pointsBefore = plateChange ? page->SortedRecords(kind) : std::string();
    const bool hasStation = plateChange && !ondrava::CellEmpty(grid, row, 1) && CurrentRoute() != nullptr;
    const double station = hasStation ? ondrava::CellChainage(*CurrentRoute(), grid, row, 1) : 0.0;
    if (kind < kSurveyBorder && !IsNetworkInputPage(kind)) {
        // The other survey pages' writers make their records themselves.
        WriteEditedRow(row);
    } else {
        const int last = grid.GetRowCount() - 1;
        if (row == last && grid.GetItemData(row, 0) < 0) {
            // The blank row: its record is made first. A network page's new record shows defaults
            // (an observation its station's name); what the user typed stays, so only there are the
            // typed texts kept.
            QStringList typed;
            if (IsNetworkInputPage(kind))
                for (int c = 0; c < grid.GetColumnCount(); ++c)
                    typed << grid.GetItemText(row, c);
            const int shown = AddPageRecord(-1);
            if (shown >= 0 && IsNetworkInputPage(kind))
                for (int c = grid.GetFixedColumnCount(); c < grid.GetColumnCount(); ++c)
                    if (!typed.value(c).isEmpty()) grid.SetItemText(shown, c, typed.value(c));
            if (shown >= 0) WriteEditedRow(shown);
        } else if (row == last - 1 && IsRowEmpty(row)) {
            DeleteRowRecord(row);
        } else {
            WriteEditedRow(row);
        }
    }
    if (m_pBulkEdit != nullptr) {
        // The focus, the hint, the other views and the drawing follow once, when the bulk edit ends;
        // the rows that follow their type are adapted now, so that the next cells meet them.
        m_pBulkEdit->Changed();
        if (page != nullptr && page->AdaptsRows(kind)) ShowCellHint(row, col, false);
        return;
    }
    if (grid.IsValid(row, col))
        FocusCell(row, col);
    else
        grid.setFocus();
    grid.viewport()->update();
    doc->UpdateAllViews(this, -1);
    ShowCellHint(row, col, false);
    doc->UpdateAllViews(this, 0);
    // The change points are kept sorted, and the rows keep their indices: after a change of the points
    // the page is laid out again from them. A row that holds no point yet (a station typed first)
    // changed nothing and stays as typed.
    if (plateChange && doc->m_nDataKind == kind && page->SortedRecords(kind) != pointsBefore)
        page->RefillAfterEdit(row, col, hasStation, station);
}

// Writes an edited row into the model through the page's row writer, then the drawing request;
// always 0. Each page's writer (below, by family) takes the current route, the grid row and the
// row's record index.
int COndravaPcView::WriteRowBack(int row) {
    CRoute* route = CurrentRoute();
    COndravaPcDoc* doc = GetDocument();
    if (m_pGridCtrl == nullptr || !HasPageData()) return 0;
    // Header rows show no record.
    if (!m_pGridCtrl->IsValid(row, 0) || row < m_pGridCtrl->GetFixedRowCount()) return 0;
    const int page = doc->m_nDataKind;
    if (IsRoutePage(page) && !IsDocumentListPage(page)) doc->SetModifiedFlag(true);
    const int index = static_cast<int>(m_pGridCtrl->GetItemData(row, 0));
    // A bulk edit shows one wait cursor for all its rows.
    std::optional<WaitCursor> wait;
    if (m_pBulkEdit == nullptr) wait.emplace();

    ondrava::GridPage* rows = Page(page);
    const ondrava::RowWritten written =
        rows == nullptr ? ondrava::RowWritten::kRedraw : rows->WriteRow(page, route, row, index);
    // A bulk edit makes one drawing request when it ends; some writers make their own.
    if (m_pBulkEdit != nullptr || written == ondrava::RowWritten::kDrawn) return 0;
    // The plan changes with the alignment pages and the broken chains: it is rebuilt as a whole.
    if (written == ondrava::RowWritten::kRebuildPlan) doc->StartGraphWorker();
    doc->RequestGraphRedraw(page);
    doc->LocateInGraphicsView();
    return 0;
}

// A text the edited cell does not take (views/cell_input.h) is not written: the cell gets its
// previous text back and keeps the focus, and the hint strip says what the cell expects. True
// when the edit was refused.
bool COndravaPcView::RefuseEditedText(int row, int col) {
    CGridCtrl& grid = *m_pGridCtrl;
    const QString refusal =
        ondrava::CellTextRefusal(CurrentRoute(), DataKind(), col, grid.GetItemText(row, col));
    if (refusal.isEmpty()) return false;
    grid.RefuseEdit();
    FocusCell(row, col);
    grid.viewport()->update();
    m_strHint = refusal;
    RepaintHintStrip(kHintStripHeight);
    return true;
}

void COndravaPcView::OnSideChanged() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    const QString text = m_pSideCombo->currentText();
    doc->m_nSide = text == QStringLiteral("左路幅") ? 1 : text == QStringLiteral("右路幅") ? 2 : 0;
    OnUpdate(nullptr, m_pGridCtrl->GetRowCount() > 1 ? 1 : 0);
}

// ---- Hints and type-dependent cells ----

void COndravaPcView::ShowCellHint(int row, int col, bool changeHeaders) {
    CGridCtrl& grid = *m_pGridCtrl;
    if (!grid.IsValid(row, 2)) return;
    m_strHint.clear();
    const int kind = DataKind();
    QString typeText;

    ondrava::GridPage* page = Page(kind);
    if (page != nullptr && page->AdaptsRows(kind)) typeText = page->AdaptRow(kind, row, changeHeaders);
    m_strHint = CellHintText(kind, row, col, typeText);
}

QString COndravaPcView::CellHintText(int dataKind, int row, int col, const QString& typeText) {
    return ondrava::PageCellHint(dataKind, row, col, typeText);
}

ondrava::GridPage* COndravaPcView::Page(int dataKind) const {
    return m_pages == nullptr ? nullptr : m_pages->Of(dataKind);
}
