/*
 * Edits a chain of line elements in a table and converts it into intersection points. Table and
 * ElementChain run in parallel, with row 0 for the titles and row r standing for element r - 1, so
 * AddRow and OnDelete must change both. A finished edit passes through OnEndEdit, which reads the
 * whole row, gives the radii their sign, stores the element in the chain and has WriteRows show
 * the computed cells of every row. OnCompute converts the chain and fills points_ and the second
 * table together. The entry mode only decides whether length or end chainage is typed.
 */
#include "tools/ui/plane_dlg.h"

#include "model/geometry.h"
#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "platform/ui/grid_ctrl.h"
#include "platform/ui/text_utilities_qt.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

const QColor kTableBackground(255, 255, 224);
const QColor kReadOnlyBackground(150, 150, 150);
constexpr int kRowHeight = 24;
// Column widths in column order. The grid helper in the constructor reads as many widths and
// titles as the table has columns, so all these arrays are sized by the same constants.
constexpr int kElementWidths[CPlaneDlg::kElementColumns] = {20, 90, 110, 80, 90, 90, 90, 110};
const char* const kElementTitles[CPlaneDlg::kElementColumns] = {
    "", "线元长度(m)", "结束桩号", "线型", "开始半径(m)", "结束半径(m)", "缓曲参数", "终点方位角"};
constexpr int kJdWidths[CPlaneDlg::kJdColumns] = {20, 120, 120, 80, 90, 80, 90, 90};
const char* const kJdTitles[CPlaneDlg::kJdColumns] = {"",       "坐标X",      "坐标Y",    "第一缓曲长",
                                                      "圆半径", "第二缓曲长", "起点半径", "终点半径"};
// The type combo's entries, in its order.
const char* const kStraight = "直线";
// The order carries meaning for OnEndEdit, which goes by index: 1 and 2 are arcs, 1 and 3 turn
// left and get negative radii. The combo shows the same order, so a new type must not shift these
// positions.
const char* const kTypeNames[] = {kStraight, "左转圆", "右转圆", "左转缓", "右转缓"};

QString Gbk(const std::string& gbk) {
    return AnsiToQString(gbk);
}

QString Number(const char* format, double value) {
    return QString::fromStdString(ondrava::FormatShownC(format, value));
}

// An infinite or NaN result becomes 0, so that one odd cell cannot spread through the chainages
// and azimuths of the rows after it.
double ReadNumber(const QString& text) {
    const double value = ondrava::ParseDoubleC(QStringToAnsi(text));
    return std::isfinite(value) ? value : 0.0;
}

// Borrows the standard library's own text for bad_alloc; nothing is thrown.
void ReportMemoryFailure() {
    ondrava::ShowMessage(std::bad_alloc().what(), MB_OK | MB_ICONERROR);
}

} // namespace

// The chain is made in the initialiser list because the start chainage box already asks it for its
// value. The first element row comes last, as AddRow needs the grids, the type list and the chain.
CPlaneDlg::CPlaneDlg(const ondrava::ElementChainStart& start, QWidget* parent)
    : CModalDialog(parent), chain_(std::make_unique<ondrava::ElementChain>(start)) {
    setWindowTitle(QStringLiteral("插入线元"));
    setObjectName(QString::number(kDialogId));
    // The type cells are given a pointer to this list, so it is a member that lives as long as the
    // dialog and is filled before the first row is added.
    for (const char* name : kTypeNames)
        types_.append(QString::fromUtf8(name));

    auto box = [this](int id, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::number(id));
        e->setReadOnly(true);
        return e;
    };
    // With a route the chainage is written in the route's own notation; without one there is
    // nothing to format it by and the plain number is shown.
    startChainage_ =
        box(kStartChainageEditId, start.route != nullptr
                                      ? Gbk(start.route->FormatChainage(chain_->StartChainage(), 32, true))
                                      : Number("%7.4f", chain_->StartChainage()));
    startX_ = box(kStartXEditId, Number("%7.4f", start.x));
    startY_ = box(kStartYEditId, Number("%7.4f", start.y));
    startAzimuth_ = box(kStartAzimuthEditId, Gbk(ondrava::FormatDms(start.azimuth)));

    auto button = [this](int id, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        return b;
    };
    add_ = button(kAddButtonId, "增加");
    insert_ = button(kInsertButtonId, "插入");
    delete_ = button(kDeleteButtonId, "删除");
    compute_ = button(kComputeButtonId, "计算");
    ok_ = button(kOkButtonId, "确定");
    cancel_ = button(2, "取消");

    byLength_ = new QRadioButton(QStringLiteral("线元长度"), this);
    byLength_->setObjectName(QString::number(kLengthModeId));
    byStation_ = new QRadioButton(QStringLiteral("结束桩号"), this);
    byStation_->setObjectName(QString::number(kStationModeId));
    byLength_->setChecked(true);
    // The button ids are the EntryMode values themselves, so idClicked hands OnEntryMode something
    // it can store in mode_ directly.
    auto* modes = new QButtonGroup(this);
    modes->addButton(byLength_, kByLength);
    modes->addButton(byStation_, kByStation);

    auto grid = [this](int id, int columns, const int* widths, const char* const* titles) {
        auto* g = new CGridCtrl(this);
        g->setObjectName(QString::number(id));
        g->SetTextBkColor(kTableBackground);
        g->SetColumnCount(columns);
        // One fixed row for the titles and one fixed column for the row numbers; data starts at
        // row 1.
        g->SetRowCount(1);
        g->SetFixedRowCount(1);
        g->SetFixedColumnCount(1);
        g->SetRowHeight(0, kRowHeight);
        for (int c = 0; c < columns; ++c) {
            g->SetColumnWidth(c, widths[c]);
            g->SetItemText(0, c, QString::fromUtf8(titles[c]));
        }
        return g;
    };
    elements_ = grid(kElementGridId, kElementColumns, kElementWidths, kElementTitles);
    jds_ = grid(kJdGridId, kJdColumns, kJdWidths, kJdTitles);
    jds_->SetEditable(false);

    auto* startBox = new QGroupBox(QStringLiteral("起点"), this);
    auto* fields = new QGridLayout(startBox);
    fields->addWidget(new QLabel(QStringLiteral("起点桩号"), this), 0, 0);
    fields->addWidget(startChainage_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("起点方位角"), this), 0, 2);
    fields->addWidget(startAzimuth_, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("起点坐标X"), this), 1, 0);
    fields->addWidget(startX_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("起点坐标Y"), this), 1, 2);
    fields->addWidget(startY_, 1, 3);

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(byLength_);
    modeRow->addWidget(byStation_);
    modeRow->addStretch(1);
    for (QPushButton* b : {add_, insert_, delete_, compute_})
        modeRow->addWidget(b);

    auto* endRow = new QHBoxLayout;
    endRow->addStretch(1);
    endRow->addWidget(ok_);
    endRow->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(startBox);
    layout->addLayout(modeRow);
    layout->addWidget(elements_, 3);
    layout->addWidget(jds_, 2);
    layout->addLayout(endRow);
    resize(820, 600);

    connect(add_, &QPushButton::clicked, this, &CPlaneDlg::OnAdd);
    connect(insert_, &QPushButton::clicked, this, &CPlaneDlg::OnInsert);
    connect(delete_, &QPushButton::clicked, this, &CPlaneDlg::OnDelete);
    connect(compute_, &QPushButton::clicked, this, &CPlaneDlg::OnCompute);
    // Only closes the dialog. The caller takes the points from Points(), and they are filled by
    // OnCompute alone.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(modes, &QButtonGroup::idClicked, this, &CPlaneDlg::OnEntryMode);
    connect(elements_, &CGridCtrl::endEdit, this, &CPlaneDlg::OnEndEdit);

    AddRow(-1);
}

CPlaneDlg::~CPlaneDlg() = default;

// Keeps the read-only state and the grey background together, so a cell's look always matches what
// it accepts. An invalid QColor carries no colour of its own.
void CPlaneDlg::SetCellEditable(CGridCtrl* grid, int row, int col, bool editable) {
    grid->SetItemState(row, col, editable ? 0u : GridState::kReadOnly);
    grid->SetItemBkColour(row, col, editable ? QColor() : kReadOnlyBackground);
}

// The selected row is the one holding the focus cell. The title row, no focus and a row past the
// end all give -1.
int CPlaneDlg::SelectedRow() const {
    const int row = elements_->GetFocusCell().row;
    return row >= elements_->GetFixedRowCount() && row < elements_->GetRowCount() ? row : -1;
}

// Rows outside the data are ignored, so a caller may pass on the -1 of SelectedRow unchecked. The
// focus goes to the cell that the current mode lets the user type in.
void CPlaneDlg::FocusRow(int row) {
    if (row < 1 || row >= elements_->GetRowCount()) return;
    elements_->SetFocusCell(row, TypedColumn());
    elements_->SetSelectedRange(row, TypedColumn(), row, TypedColumn());
    elements_->EnsureVisible(row, TypedColumn());
    elements_->setFocus();
}

// The grid row is made first and the chain element second; if the chain cannot grow, the grid row
// is taken out again so that row r still means element r - 1. A row added as row 3 becomes element
// 2.
bool CPlaneDlg::AddRow(int row) {
    const int added = elements_->InsertRow(row);
    if (added < 0) {
        ReportMemoryFailure();
        return false;
    }
    if (chain_->Insert(added - 1) < 0) {
        elements_->DeleteRow(added);
        ReportMemoryFailure();
        return false;
    }
    for (int c = 0; c < kElementColumns; ++c)
        elements_->SetItemData(added, c, -1);
    // The rows below have moved down by one, so their numbers are rewritten from the new row
    // onward.
    for (int r = added; r < elements_->GetRowCount(); ++r)
        elements_->SetItemText(r, 0, QString::number(r));
    ShowEntryMode(added);
    elements_->SetItemText(added, kTypeColumn, QString::fromUtf8(kStraight));
    elements_->SetCellCombo(added, kTypeColumn, CGridCellCombo{&types_, CGridCellCombo::kListOnly});
    // A straight has no radii; the type decides which radius cells take a value.
    for (int c : {kStartRadiusColumn, kEndRadiusColumn, kSpiralParameterColumn, kAzimuthColumn})
        SetCellEditable(elements_, added, c, false);
    // All rows are written, because an element put in the middle can change where the later ones
    // end.
    WriteRows();
    FocusRow(added);
    return true;
}

// Exactly one of the two cells is open at a time; the other shows what the chain works out from
// it.
void CPlaneDlg::ShowEntryMode(int row) {
    SetCellEditable(elements_, row, kLengthColumn, mode_ == kByLength);
    SetCellEditable(elements_, row, kStationColumn, mode_ == kByStation);
}

// Writes the chain's figures over the cells, the typed length or station included. Type and radii
// are not touched, since those cells are where OnEndEdit reads them from.
void CPlaneDlg::WriteRows() {
    for (int r = 1; r < elements_->GetRowCount(); ++r) {
        const int i = r - 1;
        elements_->SetItemText(r, kLengthColumn, Number("%7.3f", chain_->Length(i)));
        const double a = chain_->SpiralParameter(i);
        // A parameter below 0.001 is left blank: 0 gives an empty cell, while 85.5 gives 85.500.
        elements_->SetItemText(r, kSpiralParameterColumn, a < 0.001 ? QString() : Number("%7.3f", a));
        elements_->SetItemText(r, kAzimuthColumn, Gbk(ondrava::FormatDms(chain_->EndAzimuth(i))));
        elements_->SetItemText(r, kStationColumn,
                               Gbk(chain_->ChainageText(chain_->EndChainage(i), 24, false)));
    }
}

// The table and points_ are emptied together, so Points() does not return points the table no
// longer shows.
void CPlaneDlg::ClearJds() {
    points_.clear();
    jds_->SetRowCount(1);
}

void CPlaneDlg::OnAdd() {
    AddRow(-1);
}

// The new element takes the place of the selected row, which moves down. With no row selected
// nothing happens.
void CPlaneDlg::OnInsert() {
    const int row = SelectedRow();
    if (row >= 1) AddRow(row);
}

void CPlaneDlg::OnDelete() {
    const int row = SelectedRow();
    if (row < 1) return;
    elements_->DeleteRow(row);
    for (int r = row; r < elements_->GetRowCount(); ++r)
        elements_->SetItemText(r, 0, QString::number(r));
    // The chain has to lose the element before AddRow or WriteRows runs, since both pair rows with
    // elements by index.
    chain_->Delete(row - 1);
    // Only the title row is left, so a fresh straight is added and the user still has a row to
    // type in.
    if (elements_->GetRowCount() <= 1) {
        AddRow(-1);
        return;
    }
    WriteRows();
    // The focus stays on the row that moved up, or on the new last one: deleting row 3 of 3 leaves
    // a row count of 3 with the titles, and min(3, 2) gives row 2.
    FocusRow(std::min(row, elements_->GetRowCount() - 1));
}

// No value changes here, as the chain holds both length and end chainage. mode_ must be set before
// the loop and FocusRow, which both depend on it.
void CPlaneDlg::OnEntryMode(int mode) {
    if (mode == mode_) return;
    mode_ = mode;
    for (int r = 1; r < elements_->GetRowCount(); ++r)
        ShowEntryMode(r);
    FocusRow(SelectedRow());
}

// The column does not matter: type, radii and the typed length or station are read again from the
// row whichever cell was edited.
void CPlaneDlg::OnEndEdit(int row, int col) {
    (void)col;
    if (row < 1 || row >= elements_->GetRowCount()) return;
    const int i = row - 1;

    double length = 0.0;
    bool stationRefused = false;
    if (mode_ == kByLength) {
        length = ReadNumber(elements_->GetItemText(row, kLengthColumn));
    } else {
        const std::string station = QStringToAnsi(elements_->GetItemText(row, kStationColumn));
        // A negative length is the chain's sign that it refuses the station. The element then gets
        // length 0, and the refusal is remembered for the end of the method.
        length = chain_->LengthToStation(i, station);
        stationRefused = length < 0.0;
        if (stationRefused) length = 0.0;
    }

    const QString type = elements_->GetItemText(row, kTypeColumn);
    // The turn comes from the type, not from a typed sign: -500 in a right-hand arc becomes 500,
    // and 500 in a left-hand arc is stored as -500.
    double startRadius = std::fabs(ReadNumber(elements_->GetItemText(row, kStartRadiusColumn)));
    double endRadius = std::fabs(ReadNumber(elements_->GetItemText(row, kEndRadiusColumn)));
    if (type.isEmpty() || type == QString::fromUtf8(kStraight)) {
        // The radius texts are wiped as well as the values, or they would return when the row is
        // changed to an arc or a spiral.
        elements_->SetItemText(row, kStartRadiusColumn, QString());
        elements_->SetItemText(row, kEndRadiusColumn, QString());
        SetCellEditable(elements_, row, kStartRadiusColumn, false);
        SetCellEditable(elements_, row, kEndRadiusColumn, false);
        startRadius = endRadius = 0.0;
    } else if (type == QString::fromUtf8(kTypeNames[1]) || type == QString::fromUtf8(kTypeNames[2])) {
        SetCellEditable(elements_, row, kStartRadiusColumn, true);
        // An arc has one radius, so the end cell copies the start cell and is locked.
        elements_->SetItemText(row, kEndRadiusColumn, elements_->GetItemText(row, kStartRadiusColumn));
        SetCellEditable(elements_, row, kEndRadiusColumn, false);
        endRadius = startRadius;
    } else {
        SetCellEditable(elements_, row, kStartRadiusColumn, true);
        SetCellEditable(elements_, row, kEndRadiusColumn, true);
    }
    if (type == QString::fromUtf8(kTypeNames[1]) || type == QString::fromUtf8(kTypeNames[3])) {
        startRadius = -startRadius;
        endRadius = -endRadius;
    }
    chain_->Set(i, length, startRadius, endRadius);
    // Rewrites every row, since a new length or radius carries on down the chain. It also
    // overwrites the station cell, so the mark for a refused station can only be set afterwards.
    WriteRows();
    // A station before the previous end stays refused in sight.
    if (stationRefused) elements_->SetItemText(row, kStationColumn, QStringLiteral("0"));
}

// The old points go first, so a refused conversion leaves none behind.
void CPlaneDlg::OnCompute() {
    ClearJds();
    const ondrava::ElementConversion result = chain_->Convert();
    if (result.errorRow > 0) {
        ondrava::ShowUtf8Message(ondrava::GbkToUtf8(result.message));
        // errorRow is used as a table row as it stands, counted from 1; 0 means no error. FocusRow
        // selects a single cell, so the selection of the whole row has to follow it.
        FocusRow(result.errorRow);
        elements_->SetSelectedRange(result.errorRow, 1, result.errorRow, kElementColumns - 1);
        return;
    }
    points_ = result.points;
    // Values within 0.001 of zero leave the cell blank, so a missing spiral or radius does not
    // show as 0. The test is on the magnitude, so a radius of -250 is shown.
    auto show = [this](int row, int col, const char* format, double value) {
        if (std::fabs(value) > 0.001) jds_->SetItemText(row, col, Number(format, value));
    };
    for (std::size_t k = 0; k < points_.size(); ++k) {
        const int row = jds_->InsertRow();
        // If the table cannot take all the points, the points already shown are dropped along with
        // points_, so no partial list remains.
        if (row < 0) {
            ReportMemoryFailure();
            ClearJds();
            return;
        }
        const JD_POINT& jd = points_[k];
        jds_->SetItemText(row, 0, QString::number(row));
        show(row, 1, "%7.4f", jd.N);
        show(row, 2, "%7.4f", jd.E);
        show(row, 3, "%7.3f", jd.SpiralInLength);
        show(row, 4, "%7.4f", jd.Radius);
        show(row, 5, "%7.3f", jd.SpiralOutLength);
        show(row, 6, "%7.4f", jd.SpiralInStartRadius);
        show(row, 7, "%7.4f", jd.SpiralOutEndRadius);
    }
}
