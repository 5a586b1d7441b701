#pragma once
// The cell store behind CGridCtrl: rows of compact cells, the fixed row and column counts and the
// merged ranges, as a Qt table model that the grid's four views (body and the fixed overlays) share.
//
// Only CGridCtrl changes the store. Outside a batch every change is announced to the views with the
// narrow model signals; inside a batch (the grid's redraw switched off) nothing is announced and the
// batch ends with one model reset, so that filling 100,000 rows costs no per-row view work.

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Text formats of a cell, with the values of the DrawText flags the pages are written with.
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_TOP = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;

// Cell state bits. A state write replaces the stored bits: writing 8 makes a cell read-only, writing
// 128 (modified, not read-only) makes it editable again. Focused and selected are not stored: they
// report, and on a write with the bit set move, the grid's focus cell and selection.
struct GridState {
    static constexpr unsigned kFocused = 0x01;
    static constexpr unsigned kSelected = 0x02;
    static constexpr unsigned kReadOnly = 0x08;
    static constexpr unsigned kModified = 0x80;
};

// A cell position; -1 for none.
struct CCellID {
    int row = -1;
    int col = -1;
    bool IsValid() const { return row >= 0 && col >= 0; }
    friend bool operator==(const CCellID&, const CCellID&) = default;
};

// A rectangle of cells, bounds included; all -1 for none.
struct CCellRange {
    int minRow = -1;
    int minCol = -1;
    int maxRow = -1;
    int maxCol = -1;
    bool IsValid() const { return minRow >= 0 && minCol >= 0 && maxRow >= minRow && maxCol >= minCol; }
    int GetMinRow() const { return minRow; }
    int GetMinCol() const { return minCol; }
    int GetMaxRow() const { return maxRow; }
    int GetMaxCol() const { return maxCol; }
    bool InRange(int row, int col) const {
        return IsValid() && row >= minRow && row <= maxRow && col >= minCol && col <= maxCol;
    }
    friend bool operator==(const CCellRange&, const CCellRange&) = default;
};

// What makes a cell a combo cell: the option list it offers and its drop-down style. The list is
// shared, not copied: it belongs to whoever made the cell a combo (the data grid view keeps its
// option lists for as long as it lives) and is read each time the cell's editor opens, so a refilled
// list shows at once. It must outlive the cells that use it.
struct CGridCellCombo {
    static constexpr int kFreeText = 2; // a drop-down with an edit field: any text
    static constexpr int kListOnly = 3; // a drop-down list: an entry of the list, or nothing

    const QStringList* options = nullptr;
    int style = kListOnly;

    // Whether the cell may take the text: anything with free text; an entry (exact text) or the empty
    // text with the list only.
    bool Accepts(const QString& text) const;
    friend bool operator==(const CGridCellCombo&, const CGridCellCombo&) = default;
};

// The cell fields of one item, as the page fillers write them in one call.
struct GV_ITEM {
    static constexpr unsigned kText = 0x1;
    static constexpr unsigned kFormat = 0x2;

    unsigned mask = 0; // which of text and format to write
    int row = 0;
    int col = 0;
    unsigned format = 0;
    QString text;
};

class CGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Left-aligned, vertically centred, one line, ellipsis at the end.
    static constexpr unsigned kDefaultFormat =
        DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    // Bounds that keep a grid's pixel length and its memory within reason; larger sizes are refused.
    static constexpr int kMaxRows = 10'000'000;
    static constexpr int kMaxColumns = 10'000;
    // Role that tells the delegate a cell is fixed.
    static constexpr int kFixedRole = Qt::UserRole + 1;

    // What Cell::check holds: no box, or a box and whether it is checked.
    static constexpr std::uint8_t kNoCheckBox = 0;
    static constexpr std::uint8_t kUnchecked = 1;
    static constexpr std::uint8_t kChecked = 2;

    struct Cell {
        QString text;
        std::int64_t data = 0;
        std::uint32_t format = kDefaultFormat;
        std::uint32_t state = 0; // stored bits: everything but focused and selected
        QRgb background = 0;     // alpha 0: no colour of its own
        std::uint16_t combo = 0; // 0 plain; else 1 + index into the combo table
        std::uint8_t check = kNoCheckBox;
    };

    // A merged range: the top-left cell shows its text across the whole range.
    struct Merge {
        int row = 0;
        int col = 0;
        int rowSpan = 1;
        int colSpan = 1;
        bool Contains(int r, int c) const {
            return r >= row && r < row + rowSpan && c >= col && c < col + colSpan;
        }
        friend bool operator==(const Merge&, const Merge&) = default;
    };

    explicit CGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The views' headers only hold space for the fixed cells: they have no texts.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int RowCount() const { return static_cast<int>(rows_.size()); }
    int ColumnCount() const { return columns_; }
    bool IsValid(int row, int col) const {
        return row >= 0 && col >= 0 && row < RowCount() && col < columns_;
    }
    const Cell* CellAt(int row, int col) const;
    Cell* CellAt(int row, int col);
    // Announces a change of one cell's look or text (nothing inside a batch).
    void CellChanged(int row, int col);

    // Sizes. Each returns false and changes nothing when memory runs out or a bound is passed.
    bool SetRowCount(int rows);
    bool SetColumnCount(int columns);
    // Inserts an empty row before `before` (-1 or the row count: appends); the new row's index or -1.
    int InsertRow(int before);
    bool RemoveRow(int row);
    void Clear();

    int FixedRowCount() const { return fixedRows_; }
    int FixedColumnCount() const { return fixedColumns_; }
    // The grid grows to hold the fixed rows or columns; merges that would cross the new boundary go.
    bool SetFixedRowCount(int rows);
    bool SetFixedColumnCount(int columns);
    bool IsFixed(int row, int col) const { return row < fixedRows_ || col < fixedColumns_; }

    // Grid-wide editing switch, and whether one cell takes edits: valid, not fixed, not read-only.
    void SetEditable(bool editable);
    bool IsEditable() const { return editable_; }
    bool IsCellEditable(int row, int col) const;

    // The background of every body cell without a colour of its own; alpha 0: none (the view's).
    void SetTextBackground(QRgb colour) { textBackground_ = colour; }
    QRgb TextBackground() const { return textBackground_; }

    // The combo settings of a cell, or null for a plain cell.
    const CGridCellCombo* ComboOf(const Cell& cell) const;
    // Makes a cell a combo cell (null options: a plain cell again); false without memory.
    bool SetCombo(int row, int col, const CGridCellCombo& combo);

    const std::vector<Merge>& Merges() const { return merges_; }
    // Merges a range that lies within one region (fixed corner, fixed rows, fixed columns or body);
    // merges it overlaps go first; a 1 x 1 range only removes them. False for a range outside the
    // grid, across regions, or without memory.
    bool Combine(const Merge& merge, bool fixedRegion);

    // Between BeginBatch and EndBatch changes are not announced. The first change of the row or
    // column structure opens a model reset; EndBatch closes it and returns true. A batch that only
    // changed cells ends with one change notice over the whole grid instead.
    void BeginBatch();
    bool EndBatch();
    bool InBatch() const { return batch_; }

private:
    using Row = std::vector<Cell>;

    // Outside a batch: true, the caller announces the change itself. Inside: opens the batch's reset.
    bool AnnounceStructureChange();
    // 0 fixed corner, 1 fixed rows, 2 fixed columns, 3 body.
    int RegionOf(int row, int col) const;
    bool CrossesRegions(const Merge& merge) const;
    void DropMergesCrossingRegions();
    void ClipMerges();

    std::vector<Row> rows_;
    int columns_ = 0;
    int fixedRows_ = 0;
    int fixedColumns_ = 0;
    bool editable_ = true;
    bool batch_ = false;
    bool batchDirty_ = false;
    bool resetOpen_ = false;
    QRgb textBackground_ = 0;
    std::vector<CGridCellCombo> combos_;
    std::vector<Merge> merges_;
};
