/*
 * Holds the cells as one vector per row and keeps the fixed counts, the merges and the shared
 * combo table in step with the size. Growing the grid first allocates whatever can fail, then
 * announces the change and moves the prepared cells in, so a lack of memory leaves rows and
 * columns as they were. AnnounceStructureChange decides who tells the views: the method itself, or
 * the reset a batch leaves open until EndBatch. Counts and merges are adjusted before the closing
 * signal, so that views reading the model then find it consistent.
 */
#include "platform/ui/grid_model.h"

#include <QBrush>

#include <algorithm>
#include <iterator>
#include <new>

bool CGridCellCombo::Accepts(const QString& text) const {
    if (style != kListOnly || text.isEmpty()) return true;
    // A list-only cell without a list takes nothing but the empty text.
    return options != nullptr && options->contains(text, Qt::CaseSensitive);
}

CGridModel::CGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Qt asks for the children of a cell this way too; a table cell has none, so a valid parent gives
// 0.
int CGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RowCount();
}

int CGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

namespace {

// Left and top have the value 0 and cannot be tested, so they are what remains when no other bit
// is set. Centre wins over right and vertical centre over bottom: DT_CENTER | DT_RIGHT |
// DT_VCENTER comes out centred both ways.
Qt::Alignment AlignmentOf(unsigned format) {
    Qt::Alignment alignment = Qt::AlignLeft;
    if (format & DT_CENTER)
        alignment = Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        alignment = Qt::AlignRight;
    if (format & DT_VCENTER)
        alignment |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
        alignment |= Qt::AlignBottom;
    else
        alignment |= Qt::AlignTop;
    return alignment;
}

} // namespace

// An invalid index has row and column -1, for which CellAt gives null, so no separate test is
// needed.
QVariant CGridModel::data(const QModelIndex& index, int role) const {
    const Cell* cell = CellAt(index.row(), index.column());
    if (cell == nullptr) return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell->text;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(cell->format));
    case Qt::BackgroundRole:
        // The cell's own colour wins. The grid-wide text background applies to body cells only;
        // for a fixed cell nothing is returned and the delegate picks the colour.
        if (qAlpha(cell->background) != 0) return QBrush(QColor::fromRgba(cell->background));
        if (qAlpha(textBackground_) == 0 || IsFixed(index.row(), index.column())) return QVariant();
        return QBrush(QColor::fromRgba(textBackground_));
    case Qt::CheckStateRole:
        // Qt shows a check box as soon as this role has a value, so a cell without one must return
        // an empty variant, not Qt::Unchecked.
        if (cell->check == kNoCheckBox) return QVariant();
        return cell->check == kChecked ? Qt::Checked : Qt::Unchecked;
    case kFixedRole:
        return IsFixed(index.row(), index.column());
    default:
        return QVariant();
    }
}

Qt::ItemFlags CGridModel::flags(const QModelIndex& index) const {
    if (!IsValid(index.row(), index.column())) return Qt::NoItemFlags;
    // Fixed cells are enabled but not selectable, which keeps the views' own mouse and key
    // handling from selecting them.
    if (IsFixed(index.row(), index.column())) return Qt::ItemIsEnabled;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (IsCellEditable(index.row(), index.column())) result |= Qt::ItemIsEditable;
    return result;
}

QVariant CGridModel::headerData(int, Qt::Orientation, int) const {
    return QVariant();
}

const CGridModel::Cell* CGridModel::CellAt(int row, int col) const {
    if (!IsValid(row, col)) return nullptr;
    return &rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

// Writing through this pointer tells nobody; the writer calls CellChanged afterwards. The pointer
// must not be kept across a change of the grid's size, which can move or destroy the cells.
CGridModel::Cell* CGridModel::CellAt(int row, int col) {
    if (!IsValid(row, col)) return nullptr;
    return &rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void CGridModel::CellChanged(int row, int col) {
    if (batch_) {
        batchDirty_ = true;
        return;
    }
    const QModelIndex at = index(row, col);
    emit dataChanged(at, at);
}

// Call this before touching the store, since beginResetModel has to precede the change. In a batch
// the first call opens the reset and later ones find it open.
bool CGridModel::AnnounceStructureChange() {
    if (!batch_) return true;
    if (!resetOpen_) {
        beginResetModel();
        resetOpen_ = true;
    }
    return false;
}

// ---- Sizes ----

bool CGridModel::SetRowCount(int rows) {
    if (rows < 0 || rows > kMaxRows) return false;
    const int old = RowCount();
    if (rows == old) return true;
    if (rows > old) {
        // Everything that can fail is allocated before the views hear of the change.
        std::vector<Row> added;
        try {
            rows_.reserve(static_cast<std::size_t>(rows));
            // The new rows are built aside. If this throws, rows_ has gained capacity at most and
            // still has its old size.
            added.resize(static_cast<std::size_t>(rows - old), Row(static_cast<std::size_t>(columns_)));
        } catch (const std::bad_alloc&) {
            return false;
        }
        const bool announce = AnnounceStructureChange();
        if (announce) beginInsertRows(QModelIndex(), old, rows - 1);
        // The capacity is reserved and the rows are moved, so nothing allocates between the begin
        // and end signals.
        std::move(added.begin(), added.end(), std::back_inserter(rows_));
        if (announce) endInsertRows();
        return true;
    }
    const bool announce = AnnounceStructureChange();
    // The bounds are inclusive: going from 5 rows to 3 announces rows 3 to 4.
    if (announce) beginRemoveRows(QModelIndex(), rows, old - 1);
    rows_.resize(static_cast<std::size_t>(rows));
    fixedRows_ = std::min(fixedRows_, rows);
    ClipMerges();
    if (announce) endRemoveRows();
    return true;
}

bool CGridModel::SetColumnCount(int columns) {
    if (columns < 0 || columns > kMaxColumns) return false;
    const int old = columns_;
    if (columns == old) return true;
    if (columns > old) {
        // Reserving first leaves every row as it was when memory runs out half-way.
        try {
            for (Row& row : rows_)
                row.reserve(static_cast<std::size_t>(columns));
        } catch (const std::bad_alloc&) {
            return false;
        }
        const bool announce = AnnounceStructureChange();
        if (announce) beginInsertColumns(QModelIndex(), old, columns - 1);
        for (Row& row : rows_)
            row.resize(static_cast<std::size_t>(columns));
        // columns_ must match the length of every row, because CellAt checks against columns_ and
        // then indexes the row unchecked.
        columns_ = columns;
        if (announce) endInsertColumns();
        return true;
    }
    const bool announce = AnnounceStructureChange();
    if (announce) beginRemoveColumns(QModelIndex(), columns, old - 1);
    for (Row& row : rows_)
        row.resize(static_cast<std::size_t>(columns));
    columns_ = columns;
    // The fixed count never exceeds the size. ClipMerges reads the new columns_, so it has to
    // follow the assignment above.
    fixedColumns_ = std::min(fixedColumns_, columns);
    ClipMerges();
    if (announce) endRemoveColumns();
    return true;
}

int CGridModel::InsertRow(int before) {
    const int count = RowCount();
    if (before == -1) before = count;
    if (before < 0 || before > count || count >= kMaxRows) return -1;
    // The row is built and the room reserved before the announcement, so a failure returns -1 with
    // the grid unchanged.
    Row row;
    try {
        row.resize(static_cast<std::size_t>(columns_));
        // Geometric growth: room for one more must not mean a copy of every row each time.
        if (rows_.size() == rows_.capacity()) rows_.reserve(std::max<std::size_t>(64, 2 * rows_.capacity()));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const bool announce = AnnounceStructureChange();
    if (announce) beginInsertRows(QModelIndex(), before, before);
    rows_.insert(rows_.begin() + before, std::move(row));
    // A row inserted among the fixed rows is a fixed row; merges below move down, merges that it
    // splits grow.
    if (before < fixedRows_) ++fixedRows_;
    // For a merge over rows 2 to 4, inserting before row 2 moves it to rows 3 to 5, inserting
    // before row 3 stretches it to rows 2 to 5, and inserting before row 5 leaves it alone.
    for (Merge& merge : merges_) {
        if (merge.row >= before)
            ++merge.row;
        else if (before < merge.row + merge.rowSpan)
            ++merge.rowSpan;
    }
    if (announce) endInsertRows();
    return before;
}

bool CGridModel::RemoveRow(int row) {
    if (row < 0 || row >= RowCount()) return false;
    const bool announce = AnnounceStructureChange();
    if (announce) beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    if (row < fixedRows_) --fixedRows_;
    // For a merge over rows 2 to 4, removing row 1 moves it up to rows 1 to 3, while removing row
    // 2, 3 or 4 shortens it to rows 2 to 3.
    for (Merge& merge : merges_) {
        if (row < merge.row)
            --merge.row;
        else if (row < merge.row + merge.rowSpan)
            --merge.rowSpan;
    }
    // A merge that lost its last row, or shrank to a single cell, is no merge any more. One row
    // across several columns stays.
    std::erase_if(merges_,
                  [](const Merge& m) { return m.rowSpan < 1 || (m.rowSpan == 1 && m.colSpan == 1); });
    if (announce) endRemoveRows();
    return true;
}

// Size, cells, merges and combo table go, but the editing switch and the text background stay. The
// combo table can be emptied because no cell is left to refer to it.
void CGridModel::Clear() {
    const bool announce = AnnounceStructureChange();
    if (announce) beginResetModel();
    rows_.clear();
    rows_.shrink_to_fit();
    columns_ = 0;
    fixedRows_ = 0;
    fixedColumns_ = 0;
    merges_.clear();
    combos_.clear();
    if (announce) endResetModel();
}

bool CGridModel::SetFixedRowCount(int rows) {
    if (rows < 0 || rows > kMaxRows) return false;
    // Growing comes first, so a refusal leaves the old fixed count in place.
    if (rows > RowCount() && !SetRowCount(rows)) return false;
    // The new count must be stored before the merges are tested, because RegionOf reads it.
    fixedRows_ = rows;
    DropMergesCrossingRegions();
    return true;
}

bool CGridModel::SetFixedColumnCount(int columns) {
    if (columns < 0 || columns > kMaxColumns) return false;
    if (columns > columns_ && !SetColumnCount(columns)) return false;
    fixedColumns_ = columns;
    DropMergesCrossingRegions();
    return true;
}

// ---- Editing ----

void CGridModel::SetEditable(bool editable) {
    editable_ = editable;
}

bool CGridModel::IsCellEditable(int row, int col) const {
    const Cell* cell = CellAt(row, col);
    return cell != nullptr && editable_ && !IsFixed(row, col) && (cell->state & GridState::kReadOnly) == 0;
}

// Cells count from 1, so combo 1 is combos_[0] and 0 means plain. The pointer leads into the table
// and holds only until SetCombo adds an entry or Clear empties it.
const CGridCellCombo* CGridModel::ComboOf(const Cell& cell) const {
    if (cell.combo == 0 || cell.combo > combos_.size()) return nullptr;
    return &combos_[cell.combo - 1u];
}

bool CGridModel::SetCombo(int row, int col, const CGridCellCombo& combo) {
    Cell* cell = CellAt(row, col);
    if (cell == nullptr) return false;
    // Only the cell's number is reset; the table entry stays for other cells that share it.
    if (combo.options == nullptr) {
        cell->combo = 0;
        return true;
    }
    if (combo.style != CGridCellCombo::kFreeText && combo.style != CGridCellCombo::kListOnly) return false;
    // Cells that offer the same list in the same style share one entry of the table.
    auto found = std::find(combos_.begin(), combos_.end(), combo);
    if (found == combos_.end()) {
        // The number is stored in 16 bits with 0 taken for plain cells, which leaves 65535
        // entries, numbered 1 to 65535.
        if (combos_.size() >= 0xFFFF) return false;
        try {
            combos_.push_back(combo);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // push_back may have moved the table, so the iterator found before it cannot be used.
        found = combos_.end() - 1;
    }
    cell->combo = static_cast<std::uint16_t>(found - combos_.begin() + 1);
    return true;
}

// ---- Merges ----

int CGridModel::RegionOf(int row, int col) const {
    const bool inFixedRows = row < fixedRows_;
    const bool inFixedColumns = col < fixedColumns_;
    if (inFixedRows && inFixedColumns) return 0;
    if (inFixedRows) return 1;
    if (inFixedColumns) return 2;
    return 3;
}

// Comparing two opposite corners is enough, since each boundary is one straight line. With one
// fixed row, a merge over rows 0 and 1 has its corners in different regions.
bool CGridModel::CrossesRegions(const Merge& merge) const {
    const int region = RegionOf(merge.row, merge.col);
    return RegionOf(merge.row + merge.rowSpan - 1, merge.col + merge.colSpan - 1) != region;
}

bool CGridModel::Combine(const Merge& merge, bool fixedRegion) {
    if (merge.rowSpan < 1 || merge.colSpan < 1 || !IsValid(merge.row, merge.col)) return false;
    // Subtracting from the size instead of adding the span to the position keeps a huge span from
    // overflowing int.
    if (merge.rowSpan > RowCount() - merge.row || merge.colSpan > columns_ - merge.col) return false;
    // The fixed overlays and the body each draw their own cells, so a merge stays in one of them.
    if (CrossesRegions(merge)) return false;
    // The caller states which kind of region it means: a body range passed as fixed, or the
    // reverse, is refused.
    if ((RegionOf(merge.row, merge.col) != 3) != fixedRegion) return false;
    const bool single = merge.rowSpan == 1 && merge.colSpan == 1;
    if (!single) {
        // Room is made before the overlapped merges are erased, so running out of memory loses
        // none of them.
        try {
            if (merges_.size() == merges_.capacity())
                merges_.reserve(std::max<std::size_t>(16, 2 * merges_.capacity()));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // Two ranges overlap when each starts before the other ends, in rows and in columns. Against a
    // new merge over rows 2 and 3, one starting at row 3 goes (3 < 4) if their columns meet, and
    // one starting at row 4 stays.
    std::erase_if(merges_, [&](const Merge& m) {
        return m.row < merge.row + merge.rowSpan && merge.row < m.row + m.rowSpan &&
               m.col < merge.col + merge.colSpan && merge.col < m.col + m.colSpan;
    });
    if (!single) merges_.push_back(merge);
    return true;
}

// Runs after the size has shrunk. Cut to 5 rows, a merge at row 3 with span 4 keeps min(4, 2) = 2
// rows, and one at row 7 gets span -2 and is erased.
void CGridModel::ClipMerges() {
    for (Merge& merge : merges_) {
        merge.rowSpan = std::min(merge.rowSpan, RowCount() - merge.row);
        merge.colSpan = std::min(merge.colSpan, columns_ - merge.col);
    }
    std::erase_if(merges_, [](const Merge& m) {
        return m.rowSpan < 1 || m.colSpan < 1 || (m.rowSpan == 1 && m.colSpan == 1);
    });
}

void CGridModel::DropMergesCrossingRegions() {
    std::erase_if(merges_, [this](const Merge& m) { return CrossesRegions(m); });
}

// ---- Batches ----

void CGridModel::BeginBatch() {
    batch_ = true;
    batchDirty_ = false;
    resetOpen_ = false;
}

bool CGridModel::EndBatch() {
    if (!batch_) return false;
    // The batch flags are cleared before any signal goes out, so slots that run during it see a
    // model outside a batch.
    batch_ = false;
    if (resetOpen_) {
        resetOpen_ = false;
        endResetModel();
        // True tells the caller that the views went through a reset, which clears their selection
        // and current cell in Qt.
        return true;
    }
    // Only cell contents changed: one change notice over the whole grid keeps selection and scroll.
    if (batchDirty_ && RowCount() > 0 && columns_ > 0)
        emit dataChanged(index(0, 0), index(RowCount() - 1, columns_ - 1));
    return false;
}
