/*
 * Shows one cell model through four table views: the grid itself is the scrolling body, with the
 * fixed rows and columns hidden, and three overlays in its margins paint the fixed cells. A
 * structural change goes to the model first; SyncLayout then brings hidden sections, sizes, spans
 * and margins of the views in line. SetRedraw(false) opens a batch that puts this layout off, and
 * SetRedraw(true) catches up and restores scroll position, focus and selection where needed. An
 * edit is written to its cell first and announced by endEdit afterwards, while RefuseEdit can
 * still put the old text back.
 */
#include "platform/ui/grid_ctrl.h"

#include "platform/ui/grid_delegate.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <new>

// ---- Overlays ----

// One of the three views in the body's margins that show the fixed cells. It only paints: a press
// selects through the grid, the wheel scrolls the body, and it never takes the focus or an editor.
class CGridOverlay : public QTableView {
public:
    explicit CGridOverlay(CGridCtrl* grid) : QTableView(grid), grid_(grid) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);
        setEditTriggers(NoEditTriggers);
        setSelectionMode(NoSelection);
        // An explicit hide keeps the overlay hidden when the grid is first shown, until
        // PlaceOverlays finds a non-empty area for it.
        hide();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // indexAt resolves spans, so a press anywhere in a combined cell reports its top-left
        // cell.
        const QModelIndex at = indexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && at.isValid()) grid_->FixedCellPressed(at.row(), at.column());
        // Accepted whatever the button, since an ignored press would travel on to the grid, which
        // is the overlay's parent.
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    // The overlay does not scroll itself: the body's scroll bars move, and the connections made in
    // the grid's constructor carry the new value back here.
    void wheelEvent(QWheelEvent* event) override { QCoreApplication::sendEvent(grid_->viewport(), event); }
    void contextMenuEvent(QContextMenuEvent* event) override {
        const QModelIndex at = indexAt(event->pos());
        grid_->FixedCellContextMenu(at.isValid() ? at.row() : -1, at.isValid() ? at.column() : -1,
                                    event->globalPos());
        event->accept();
    }
    void keyboardSearch(const QString&) override {}

private:
    CGridCtrl* grid_;
};

// The grid lines' colour is the style's to give: a proxy of the program's style gives ours.
class CGridLineStyle : public QProxyStyle {
public:
    QRgb colour = 0;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // The hint's result is an int, so the QRgb bits travel in it. The views ask while
        // painting, so a new colour needs no more than a repaint.
        if (hint == SH_Table_GridLineColor) return static_cast<int>(colour);
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

namespace {

// Indexes into overlays_. In the array from Views() the body comes first, so there each part sits
// one place further on.
enum OverlayPart { kFixedRows = 0, kFixedColumns = 1, kCorner = 2 };

void ConfigureView(QTableView* view, CGridModel* model, int rowHeight) {
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionsClickable(false);
    view->verticalHeader()->setSectionsClickable(false);
    view->horizontalHeader()->setHighlightSections(false);
    view->verticalHeader()->setHighlightSections(false);
    view->setCornerButtonEnabled(false);
    // Scrolling by pixels makes the scroll values of body and overlays comparable; counted in rows
    // or columns, a value copied from one to the other would depend on which sections each view
    // hides.
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setWordWrap(false);
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->horizontalHeader()->setDefaultSectionSize(CGridCtrl::kDefaultColumnWidth);
    view->setModel(model);
}

} // namespace

// ---- Construction ----

CGridCtrl::CGridCtrl(QWidget* parent) : QTableView(parent), model_(new CGridModel(this)) {
    ConfigureView(this, model_, rowHeight_);
    setItemDelegate(new CGridDelegate(this, this));
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(DoubleClicked | AnyKeyPressed | EditKeyPressed);
    for (CGridOverlay*& overlay : overlays_) {
        overlay = new CGridOverlay(this);
        ConfigureView(overlay, model_, rowHeight_);
        // A delegate of its own: editors and their signals belong to the body alone.
        overlay->setItemDelegate(new CGridDelegate(nullptr, overlay));
    }
    // The fixed rows scroll sideways with the body, the fixed columns up and down with it; a range
    // that changes later (rows added) takes the body's position again.
    QScrollBar* rowsBar = overlays_[kFixedRows]->horizontalScrollBar();
    QScrollBar* columnsBar = overlays_[kFixedColumns]->verticalScrollBar();
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, rowsBar, &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, columnsBar, &QScrollBar::setValue);
    connect(rowsBar, &QScrollBar::rangeChanged, this,
            [this, rowsBar] { rowsBar->setValue(horizontalScrollBar()->value()); });
    connect(columnsBar, &QScrollBar::rangeChanged, this,
            [this, columnsBar] { columnsBar->setValue(verticalScrollBar()->value()); });
}

CGridCtrl::~CGridCtrl() = default;

// The order matters: SyncLayout decides from the position in this array which fixed cells a view
// hides.
std::array<QTableView*, 4> CGridCtrl::Views() const {
    return {const_cast<CGridCtrl*>(this), overlays_[kFixedRows], overlays_[kFixedColumns],
            overlays_[kCorner]};
}

// ---- Rows and columns ----

bool CGridCtrl::SetRowCount(int rows) {
    if (!model_->SetRowCount(rows)) return false;
    if (redraw_) SyncLayout(false, false);
    return true;
}

bool CGridCtrl::SetColumnCount(int columns) {
    if (columns < 0 || columns > CGridModel::kMaxColumns) return false;
    try {
        // Memory is taken before the model changes, so that the resize below cannot fail and leave
        // widths_ shorter than the model's columns.
        widths_.reserve(static_cast<std::size_t>(columns));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!model_->SetColumnCount(columns)) return false;
    widths_.resize(static_cast<std::size_t>(columns), kDefaultColumnWidth);
    // Added columns start at the views' default section size, which ConfigureView set to the same
    // kDefaultColumnWidth, so no sizes have to be passed on.
    if (redraw_) SyncLayout(false, false);
    return true;
}

bool CGridCtrl::SetFixedRowCount(int rows) {
    if (!model_->SetFixedRowCount(rows)) return false;
    if (redraw_) SyncLayout(false, false);
    return true;
}

bool CGridCtrl::SetFixedColumnCount(int columns) {
    if (columns < 0 || columns > CGridModel::kMaxColumns) return false;
    try {
        widths_.reserve(static_cast<std::size_t>(std::max(columns, GetColumnCount())));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!model_->SetFixedColumnCount(columns)) return false;
    // The length follows the count the model reports after the change, not `columns`, which counts
    // the fixed columns alone.
    widths_.resize(static_cast<std::size_t>(GetColumnCount()), kDefaultColumnWidth);
    if (redraw_) SyncLayout(false, false);
    return true;
}

int CGridCtrl::InsertRow(int before) {
    const int row = model_->InsertRow(before);
    if (row >= 0 && redraw_) SyncLayout(false, false);
    return row;
}

bool CGridCtrl::DeleteRow(int row) {
    if (!model_->RemoveRow(row)) return false;
    if (redraw_) SyncLayout(false, false);
    return true;
}

bool CGridCtrl::DeleteAllItems() {
    model_->Clear();
    widths_.clear();
    // The cells are gone, and with them what was focused or selected; in a batch the kept focus and
    // selection would otherwise come back over the new cells when it ends.
    if (!redraw_) {
        batchFocus_ = CCellID{};
        batchSelection_ = CCellRange{};
        batchTouched_ = true;
    }
    if (redraw_) SyncLayout(true, true);
    return true;
}

// All rows share one height: `row` is only checked for its range, and the height given for it
// applies to the whole grid. During a batch it is just noted, and SyncLayout hands it to the views
// at the end.
bool CGridCtrl::SetRowHeight(int row, int height) {
    if (row < 0 || row >= GetRowCount() || height < 0) return false;
    if (height == rowHeight_) return true;
    rowHeight_ = height;
    if (redraw_) {
        for (QTableView* view : Views())
            view->verticalHeader()->setDefaultSectionSize(height);
        ApplyMargins();
    }
    return true;
}

int CGridCtrl::GetRowHeight(int row) const {
    return row >= 0 && row < GetRowCount() ? rowHeight_ : 0;
}

bool CGridCtrl::SetColumnWidth(int col, int width) {
    if (col < 0 || col >= GetColumnCount() || width < 0) return false;
    // widths_ is the master copy that the views are set from; during a batch it is the only place
    // that changes.
    widths_[static_cast<std::size_t>(col)] = width;
    if (redraw_) {
        for (QTableView* view : Views())
            view->setColumnWidth(col, width);
        // The left margin is the sum of the fixed columns' widths, so only a fixed column's width
        // moves it.
        if (col < GetFixedColumnCount()) ApplyMargins();
    }
    return true;
}

int CGridCtrl::GetColumnWidth(int col) const {
    return col >= 0 && col < GetColumnCount() ? widths_[static_cast<std::size_t>(col)] : 0;
}

// ---- Cells ----

bool CGridCtrl::SetItemText(int row, int col, const QString& text) {
    CGridModel::Cell* cell = model_->CellAt(row, col);
    if (cell == nullptr) return false;
    cell->text = text;
    model_->CellChanged(row, col);
    return true;
}

QString CGridCtrl::GetItemText(int row, int col) const {
    const CGridModel::Cell* cell = model_->CellAt(row, col);
    return cell != nullptr ? cell->text : QString();
}

bool CGridCtrl::SetItem(const GV_ITEM& item) {
    CGridModel::Cell* cell = model_->CellAt(item.row, item.col);
    if (cell == nullptr) return false;
    // Fields whose mask bit is not set keep their value.
    if (item.mask & GV_ITEM::kText) cell->text = item.text;
    if (item.mask & GV_ITEM::kFormat) cell->format = item.format;
    model_->CellChanged(item.row, item.col);
    return true;
}

bool CGridCtrl::SetItemFormat(int row, int col, unsigned format) {
    CGridModel::Cell* cell = model_->CellAt(row, col);
    if (cell == nullptr) return false;
    cell->format = format;
    model_->CellChanged(row, col);
    return true;
}

unsigned CGridCtrl::GetItemFormat(int row, int col) const {
    const CGridModel::Cell* cell = model_->CellAt(row, col);
    return cell != nullptr ? cell->format : 0u;
}

bool CGridCtrl::SetItemData(int row, int col, std::int64_t data) {
    CGridModel::Cell* cell = model_->CellAt(row, col);
    if (cell == nullptr) return false;
    // Unlike the text and format setters, this announces no change to the views.
    cell->data = data;
    return true;
}

std::int64_t CGridCtrl::GetItemData(int row, int col) const {
    const CGridModel::Cell* cell = model_->CellAt(row, col);
    return cell != nullptr ? cell->data : 0;
}

bool CGridCtrl::SetItemState(int row, int col, unsigned state) {
    CGridModel::Cell* cell = model_->CellAt(row, col);
    if (cell == nullptr) return false;
    // Focus and selection are not stored in the cell; GetItemState asks for them afresh. Their
    // bits can only add here: a state without them does not take focus or selection away from the
    // cell.
    cell->state = state & ~(GridState::kFocused | GridState::kSelected);
    if (state & GridState::kSelected) SelectCell(row, col);
    if (state & GridState::kFocused) SetFocusCell(row, col);
    model_->CellChanged(row, col);
    return true;
}

unsigned CGridCtrl::GetItemState(int row, int col) const {
    const CGridModel::Cell* cell = model_->CellAt(row, col);
    if (cell == nullptr) return 0;
    unsigned state = cell->state;
    if (GetFocusCell() == CCellID{row, col}) state |= GridState::kFocused;
    if (IsSelected(row, col)) state |= GridState::kSelected;
    return state;
}

bool CGridCtrl::SetItemBkColour(int row, int col, const QColor& colour) {
    CGridModel::Cell* cell = model_->CellAt(row, col);
    if (cell == nullptr) return false;
    // An alpha of 0 stands for "no colour of its own". An invalid colour is stored that way, and a
    // fully transparent one therefore reads back as invalid as well.
    cell->background = colour.isValid() ? colour.rgba() : 0;
    model_->CellChanged(row, col);
    return true;
}

QColor CGridCtrl::GetItemBkColour(int row, int col) const {
    const CGridModel::Cell* cell = model_->CellAt(row, col);
    if (cell == nullptr || qAlpha(cell->background) == 0) return QColor();
    return QColor::fromRgba(cell->background);
}

void CGridCtrl::SetTextBkColor(const QColor& colour) {
    model_->SetTextBackground(colour.isValid() ? colour.rgba() : 0);
    viewport()->update();
}

QColor CGridCtrl::GetTextBkColor() const {
    const QRgb colour = model_->TextBackground();
    return qAlpha(colour) == 0 ? QColor() : QColor::fromRgba(colour);
}

bool CGridCtrl::SetCellCheck(int row, int col, bool checkBox) {
    CGridModel::Cell* cell = model_->CellAt(row, col);
    if (cell == nullptr) return false;
    // The box starts unchecked, even when the cell already had a checked one.
    cell->check = checkBox ? CGridModel::kUnchecked : CGridModel::kNoCheckBox;
    model_->CellChanged(row, col);
    return true;
}

bool CGridCtrl::IsCheckCell(int row, int col) const {
    const CGridModel::Cell* cell = model_->CellAt(row, col);
    return cell != nullptr && cell->check != CGridModel::kNoCheckBox;
}

bool CGridCtrl::GetCheck(int row, int col) const {
    const CGridModel::Cell* cell = model_->CellAt(row, col);
    return cell != nullptr && cell->check == CGridModel::kChecked;
}

// Sets the check from code: unlike ToggleCheck it neither marks the cell as modified nor emits
// checkToggled, so a handler of that signal can call it without being called again.
bool CGridCtrl::SetCheck(int row, int col, bool checked) {
    CGridModel::Cell* cell = model_->CellAt(row, col);
    if (cell == nullptr || cell->check == CGridModel::kNoCheckBox) return false;
    cell->check = checked ? CGridModel::kChecked : CGridModel::kUnchecked;
    model_->CellChanged(row, col);
    return true;
}

void CGridCtrl::ToggleCheck(int row, int col) {
    CGridModel::Cell* cell = model_->CellAt(row, col);
    if (cell == nullptr || cell->check == CGridModel::kNoCheckBox) return;
    cell->check = cell->check == CGridModel::kChecked ? CGridModel::kUnchecked : CGridModel::kChecked;
    cell->state |= GridState::kModified;
    model_->CellChanged(row, col);
    emit checkToggled(row, col);
}

bool CGridCtrl::OnCheckBox(const QPoint& at) const {
    const QModelIndex index = indexAt(at);
    if (!index.isValid() || !IsCheckCell(index.row(), index.column())) return false;
    if (model_->IsFixed(index.row(), index.column())) return false;
    // The style decides where the indicator sits, so the option is filled step by step: the view's
    // defaults, the cell's rectangle, then the delegate's settings for this cell. `at` is in
    // viewport coordinates, like the rectangles compared with it.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // The cast relies on the body keeping the CGridDelegate that the constructor gave it.
    static_cast<CGridDelegate*>(itemDelegate())->InitOption(&option, index);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this).contains(at);
}

bool CGridCtrl::SetCellCombo(int row, int col, const CGridCellCombo& combo) {
    if (!model_->SetCombo(row, col, combo)) return false;
    model_->CellChanged(row, col);
    return true;
}

const CGridCellCombo* CGridCtrl::GetCellCombo(int row, int col) const {
    const CGridModel::Cell* cell = model_->CellAt(row, col);
    return cell != nullptr ? model_->ComboOf(*cell) : nullptr;
}

// Writes text from code under the checks of a typed edit: the cell must be editable, and a combo
// must accept the text. Unchanged text succeeds without marking the cell or raising endEdit.
bool CGridCtrl::SetItemTextValidated(int row, int col, const QString& text) {
    if (!model_->IsCellEditable(row, col)) return false;
    // Used without a null check, so IsCellEditable has to be false for a position that has no
    // cell.
    CGridModel::Cell* cell = model_->CellAt(row, col);
    if (const CGridCellCombo* combo = model_->ComboOf(*cell); combo != nullptr && !combo->Accepts(text))
        return false;
    if (cell->text == text) return true;
    QString before = std::move(cell->text);
    cell->text = text;
    cell->state |= GridState::kModified;
    model_->CellChanged(row, col);
    RaiseEndEdit(CCellID{row, col}, std::move(before));
    return true;
}

bool CGridCtrl::RaiseEndEdit(CCellID cell, QString before) {
    // A handler may raise another end of edit (a validated write of a neighbour): each keeps its own.
    std::optional<EndingEdit> outer = std::move(endingEdit_);
    // The old text is kept here just for the duration of the signal, so that a handler called
    // directly can have RefuseEdit restore it. The verdict is read once emit has returned.
    endingEdit_ = EndingEdit{cell, std::move(before)};
    emit endEdit(cell.row, cell.col);
    const bool refused = endingEdit_ && endingEdit_->refused;
    // If the handler for cell (2,1) writes cell (2,2), RefuseEdit inside the inner signal restores
    // (2,2); from here on it concerns (2,1) again. After the outermost signal nothing is left to
    // refuse.
    endingEdit_ = std::move(outer);
    return !refused;
}

// Does nothing outside an endEdit signal, or when called a second time within the same one. The
// text goes back through SetItemText, which raises no endEdit, so the restoring cannot start
// another round.
void CGridCtrl::RefuseEdit() {
    if (!endingEdit_ || endingEdit_->refused) return;
    endingEdit_->refused = true;
    SetItemText(endingEdit_->cell.row, endingEdit_->cell.col, endingEdit_->before);
}

// Stores an editor's text but does not announce it yet: the old text waits in pendingEdit_ until
// closeEditor, so that handlers run after the editor has closed. Text that is unchanged, or that a
// combo does not accept, leaves nothing pending, and closing then raises no endEdit.
void CGridCtrl::CommitEditorText(int row, int col, const QString& text) {
    if (!model_->IsCellEditable(row, col)) return;
    CGridModel::Cell* cell = model_->CellAt(row, col);
    if (const CGridCellCombo* combo = model_->ComboOf(*cell); combo != nullptr && !combo->Accepts(text))
        return;
    if (cell->text == text) return;
    QString before = std::move(cell->text);
    cell->text = text;
    cell->state |= GridState::kModified;
    model_->CellChanged(row, col);
    pendingEdit_ = PendingEdit{CCellID{row, col}, std::move(before)};
}

void CGridCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint) {
    // The edit ends where it was made: no move to a neighbour and no second editor, so that the
    // handler of the end of the edit finds the grid at rest.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (!pendingEdit_) return;
    if (inCurrentChanged_) {
        // Closed because the focus cell moved: the selection model is still announcing the move,
        // and a handler that changes rows must not run inside that.
        QMetaObject::invokeMethod(this, &CGridCtrl::RaisePendingEdit, Qt::QueuedConnection);
        return;
    }
    RaisePendingEdit();
}

void CGridCtrl::RaisePendingEdit() {
    // A queued call may come after the edit has already been raised by another close.
    if (!pendingEdit_) return;
    PendingEdit edit = std::move(*pendingEdit_);
    // Emptied before the signal goes out, so that a handler which edits and closes another cell
    // neither raises this edit twice nor has its own pending edit wiped.
    pendingEdit_.reset();
    lastEditRefused_ = !RaiseEndEdit(edit.cell, std::move(edit.before));
}

void CGridCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Only the outermost call clears the flag; a move nested inside another would otherwise end
    // the protection of closeEditor while the first move is still being announced.
    const bool outer = !inCurrentChanged_;
    inCurrentChanged_ = true;
    QTableView::currentChanged(current, previous);
    if (outer) inCurrentChanged_ = false;
}

void CGridCtrl::CommitOpenEditor() {
    if (state() != EditingState) return;
    QWidget* editor = indexWidget(currentIndex());
    if (editor == nullptr) return;
    // Committing comes first, because closing alone would drop what was typed. closeEditor then
    // raises the edit that the commit left pending.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool CGridCtrl::SetFixedCellCombine(int row, int col, int rowSpan, int colSpan) {
    if (!model_->Combine({row, col, rowSpan, colSpan}, true)) return false;
    if (redraw_) SyncLayout(false, false);
    return true;
}

bool CGridCtrl::SetCellCombine(int row, int col, int rowSpan, int colSpan) {
    if (!model_->Combine({row, col, rowSpan, colSpan}, false)) return false;
    if (redraw_) SyncLayout(false, false);
    return true;
}

// ---- Behaviour ----

void CGridCtrl::SetEditable(bool editable) {
    model_->SetEditable(editable);
    viewport()->update();
}

// Batches do not nest: a second SetRedraw(false) changes nothing, and the first SetRedraw(true)
// ends the batch.
void CGridCtrl::SetRedraw(bool allow) {
    if (!allow) {
        if (!redraw_) return;
        // Whatever a model reset would lose is noted first, while the views still hold it.
        batchFocus_ = GetFocusCell();
        batchSelection_ = GetSelectedCellRange();
        batchTouched_ = false;
        batchEnsureVisible_.reset();
        batchScrollX_ = horizontalScrollBar()->value();
        batchScrollY_ = verticalScrollBar()->value();
        redraw_ = false;
        setUpdatesEnabled(false);
        model_->BeginBatch();
        return;
    }
    if (redraw_) return;
    redraw_ = true;
    const bool reset = model_->EndBatch();
    // Sizes are passed on in either case, since widths and heights set during the batch went no
    // further than widths_ and rowHeight_.
    SyncLayout(reset, true);
    if (reset) {
        // A reset forgets the scroll position, focus and selection; they come back as the batch
        // left them.
        updateGeometries();
        // setValue clips to the bar's present range, so this works only after updateGeometries has
        // computed the ranges for the new contents.
        horizontalScrollBar()->setValue(batchScrollX_);
        verticalScrollBar()->setValue(batchScrollY_);
    }
    if (reset || batchTouched_) {
        // Rows or columns may have gone during the batch, so the selection is cut to the present
        // body, and a focus cell that no longer exists or has become fixed turns into no focus.
        ApplySelection(ClipToBody(batchSelection_));
        const bool focusValid = IsValid(batchFocus_) && !model_->IsFixed(batchFocus_.row, batchFocus_.col);
        ApplyFocus(focusValid ? batchFocus_ : CCellID{});
    }
    // Comes after the scroll position is restored, so that a cell asked for during the batch wins
    // over it.
    if (batchEnsureVisible_) EnsureVisible(batchEnsureVisible_->row, batchEnsureVisible_->col);
    batchEnsureVisible_.reset();
    setUpdatesEnabled(true);
    for (QTableView* view : Views())
        view->viewport()->update();
}

void CGridCtrl::SetGridLineColor(const QColor& colour) {
    if (lineStyle_ == nullptr) {
        // Made on first use and shared by the four views. A widget does not take ownership of its
        // style, so the grid becomes its parent.
        lineStyle_ = new CGridLineStyle();
        lineStyle_->setParent(this);
        for (QTableView* view : Views())
            view->setStyle(lineStyle_);
    }
    lineStyle_->colour = colour.rgba();
    for (QTableView* view : Views())
        view->viewport()->update();
}

// ---- Layout of the views ----

void CGridCtrl::SyncLayout(bool afterReset, bool sizes) {
    const int rows = GetRowCount();
    const int columns = GetColumnCount();
    const int fixedRows = GetFixedRowCount();
    const int fixedColumns = GetFixedColumnCount();
    // Rows and columns whose hidden state may have changed: the fixed ones, those that were fixed,
    // and the one a single insertion may have pushed past them. A model reset does not show hidden
    // sections again, so those hidden before it count as well; while the grid holds fewer rows or
    // columns than that, they are remembered for a later layout.
    const int staleRows = std::max(fixedRows, appliedFixedRows_);
    const int staleColumns = std::max(fixedColumns, appliedFixedColumns_);
    // Example: with 100 rows and the fixed rows going from 3 to 1, staleRows and rowLimit are both
    // 3. Rows 0 to 3 are checked: in the body row 0 stays hidden, rows 1 and 2 are shown again,
    // and row 3 is included in case an insertion pushed a hidden row there.
    const int rowLimit = std::min(rows - 1, staleRows);
    const int columnLimit = std::min(columns - 1, staleColumns);
    const std::array<QTableView*, 4> views = Views();
    for (std::size_t i = 0; i < views.size(); ++i) {
        QTableView* view = views[i];
        // The body hides both kinds of fixed cells, the fixed-columns view hides the fixed rows,
        // and the fixed-rows view hides the fixed columns. The corner hides nothing: it stays at
        // the first cell, and its size lets only the fixed cells show.
        const bool hidesFixedRows = i == 0 || i == kFixedColumns + 1;
        const bool hidesFixedColumns = i == 0 || i == kFixedRows + 1;
        if (afterReset || sizes) {
            if (view->verticalHeader()->defaultSectionSize() != rowHeight_)
                view->verticalHeader()->setDefaultSectionSize(rowHeight_);
            // A hidden column reports width 0 and so is usually set again; Qt keeps that size for
            // the time when the column is shown.
            for (int c = 0; c < columns; ++c)
                if (view->columnWidth(c) != widths_[static_cast<std::size_t>(c)])
                    view->setColumnWidth(c, widths_[static_cast<std::size_t>(c)]);
        }
        for (int r = 0; r <= rowLimit; ++r) {
            const bool hide = hidesFixedRows && r < fixedRows;
            if (view->isRowHidden(r) != hide) view->setRowHidden(r, hide);
        }
        for (int c = 0; c <= columnLimit; ++c) {
            const bool hide = hidesFixedColumns && c < fixedColumns;
            if (view->isColumnHidden(c) != hide) view->setColumnHidden(c, hide);
        }
        // The earlier count matters when the last merge has gone: the views still hold its span
        // and need clearing. With no spans before or now, the step is skipped.
        if (appliedSpans_ > 0 || !model_->Merges().empty()) {
            view->clearSpans();
            for (const CGridModel::Merge& merge : model_->Merges())
                view->setSpan(merge.row, merge.col, merge.rowSpan, merge.colSpan);
        }
    }
    // Example: a grid with 3 fixed rows is cleared to 0 rows. 0 >= 3 fails, so 3 stays noted, and
    // the layout after refilling looks at the first rows again instead of leaving them hidden.
    appliedFixedRows_ = rows >= staleRows ? fixedRows : staleRows;
    appliedFixedColumns_ = columns >= staleColumns ? fixedColumns : staleColumns;
    appliedSpans_ = model_->Merges().size();
    ApplyMargins();
}

// The body's own headers hold the margins: the table view sizes its viewport around them, and the
// overlays cover them exactly. They show nothing of their own.
void CGridCtrl::ApplyMargins() {
    int width = 0;
    // Example: fixed columns 40 and 60 wide and two fixed rows 20 high give a left margin of 100
    // and a top margin of 40.
    for (int c = 0; c < GetFixedColumnCount(); ++c)
        width += widths_[static_cast<std::size_t>(c)];
    const int height = GetFixedRowCount() * rowHeight_;
    QHeaderView* left = verticalHeader();
    QHeaderView* top = horizontalHeader();
    bool changed = false;
    // isHidden tells the header's own setting even while the grid is not on screen. Headers that
    // already fit are left alone, which spares the views a new geometry pass.
    if (left->isHidden() != (width == 0) || left->minimumWidth() != width || left->maximumWidth() != width) {
        left->setFixedWidth(width);
        left->setVisible(width > 0);
        changed = true;
    }
    if (top->isHidden() != (height == 0) || top->minimumHeight() != height ||
        top->maximumHeight() != height) {
        top->setFixedHeight(height);
        top->setVisible(height > 0);
        changed = true;
    }
    if (changed) updateGeometries();
    PlaceOverlays();
}

void CGridCtrl::updateGeometries() {
    // Qt places the viewport here, and the overlays are positioned from its geometry, so they
    // follow afterwards.
    QTableView::updateGeometries();
    PlaceOverlays();
}

void CGridCtrl::PlaceOverlays() {
    // The corner is made last, so once it exists the other two do as well.
    if (overlays_[kCorner] == nullptr) return; // still being made
    const QRect body = viewport()->geometry();
    // A hidden header may still report a width, but it takes no room beside the viewport.
    const int left = verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
    const int top = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    // In OverlayPart order. Example: with margins 100 and 40 and a 500 by 300 body at (100,40),
    // the fixed rows get (100,0) at 500 by 40, the fixed columns (0,40) at 100 by 300, and the
    // corner (0,0) at 100 by 40.
    const QRect places[3] = {
        QRect(body.x(), body.y() - top, body.width(), top),
        QRect(body.x() - left, body.y(), left, body.height()),
        QRect(body.x() - left, body.y() - top, left, top),
    };
    for (int i = 0; i < 3; ++i) {
        CGridOverlay* overlay = overlays_[static_cast<std::size_t>(i)];
        const bool shown = places[i].width() > 0 && places[i].height() > 0;
        if (shown && overlay->geometry() != places[i]) overlay->setGeometry(places[i]);
        // isVisibleTo tells whether the overlay would show along with the grid, so the comparison
        // also holds before the grid itself is shown.
        if (shown != overlay->isVisibleTo(this)) {
            overlay->setVisible(shown);
            if (shown) overlay->raise();
        }
    }
}

bool CGridCtrl::viewportEvent(QEvent* event) {
    const bool result = QTableView::viewportEvent(event);
    // The viewport can also change outside updateGeometries, for instance when the widget is laid
    // out anew; the overlays are placed once Qt has handled the event.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) PlaceOverlays();
    return result;
}
