/*
 * Computes the parameters that carry points from a source to a target coordinate system, using the
 * checked rows of a table as common points. OnCompute reads both sides' settings, brings each pair
 * of points into one common space (the Gauss plane for four parameters, geocentric coordinates for
 * seven) and hands them to the matching fit. The fit writes the report, the residual columns and
 * the stored parameters. These belong together: a change to the points or settings clears them
 * through ClearResults. InitDialog has to fill the controls before a computation can read them.
 */
#include "tools/ui/coord_tran_dlg.h"

#include "model/geometry.h"
#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "platform/text_utilities.h"
#include "platform/ui/enter_as_tab.h"
#include "platform/ui/grid_ctrl.h"
#include "platform/ui/text_utilities_qt.h"
#include "tools/coordinate_conversion.h"
#include "tools/geodesy.h"
#include "tools/ui/coordinate_table.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

const QColor kTableBackground(255, 255, 224);
// Used both ways: multiplied to enter the computation in radians, divided by to show an angle
// again.
constexpr double kDegreesToRadians = ondrava::kPi / 180.0;
// Seconds of arc in a radian.
constexpr double kRho = 206264.80624709636;
const char* const kKindNames[] = {"高斯平面坐标", "大地坐标", "空间直角坐标"};
// The first index is 1 for geodetic coordinates and 0 for the two kinds that share X, Y, Z titles.
const char* const kSourceTitles[2][3] = {{"源坐标X", "源坐标Y", "源坐标Z"}, {"源纬度B", "源经度L", "源高H"}};
const char* const kTargetTitles[2][3] = {{"目标坐标X", "目标坐标Y", "目标坐标Z"}, {"目标纬度B", "目标经度L", "目标高H"}};
constexpr int kColumnWidths[CCoordTranDlg::kColumnCount] = {20, 80, 110, 110, 80, 110, 110, 80, 60, 60};

double ReadNumber(const QString& text) {
    return ondrava::ParseDoubleC(QStringToAnsi(text));
}

// Fifteen significant digits give back a decimal as it was typed: 0.1 shows as 0.1, where
// seventeen digits would show the binary rounding.
QString ShowNumber(double value) {
    return QString::fromStdString(ondrava::FormatShownC("%.15g", value));
}

void ShowGbkMessage(const char* utf8) {
    MessageBoxGB2312(ondrava::Utf8ToGbk(utf8).c_str(), MB_OK);
}

// A combo box with no selection has index -1, which falls to the default and counts as a Gauss
// plane.
ondrava::CoordinateKind ConversionKind(int kind) {
    switch (kind) {
    case CCoordTranDlg::kGeodetic:
        return ondrava::kGeodeticCoordinates;
    case CCoordTranDlg::kGeocentric:
        return ondrava::kGeocentricCoordinates;
    default:
        return ondrava::kGaussPlaneCoordinates;
    }
}

} // namespace

// One side's settings as "计算" reads them: ellipsoid, kind, central meridian (radians), Y constant
// (metres) and projection height, with method 0 and the point's own base latitude.
struct CCoordTranDlg::SideSettings {
    // Filled only when `ellipsoidValid` is true; OnCompute checks that flag on both sides before
    // it converts a point.
    ondrava::ELLIPSOID ellipsoid;
    bool ellipsoidValid = false;
    int kind = kGaussPlane;
    ondrava::ProjectionSettings projection;

    // The row's three cells from `column`; packed angles of geodetic input in radians.
    ondrava::RowFault Read(const CGridCtrl* grid, int row, int column, ondrava::RowCoordinates& out) const {
        return ondrava::ReadRowPoint(*grid, row, column, ConversionKind(kind), true, out);
    }

    // The point on this side's Gauss plane without the Y constant; z is the height.
    ondrava::RowFault ToPlane(const ondrava::RowCoordinates& in, ondrava::TransformPoint& out) const {
        // The constant has to go on two paths. Geodetic and geocentric input is projected with a
        // constant of 0, while plane input skips the conversion in Into and has it subtracted
        // here: with 500 km, a typed Y of 512345.678 becomes 12345.678. Whoever prints these
        // points must add the constant again.
        ondrava::ProjectionSettings plain = projection;
        plain.yConstant = 0.0;
        ondrava::RowCoordinates shifted = in;
        if (kind == kGaussPlane) shifted.c2 -= projection.yConstant;
        return Into(ondrava::kGaussPlaneCoordinates, plain, shifted, out);
    }

    // The point as geocentric coordinates on this side's ellipsoid.
    ondrava::RowFault ToGeocentric(const ondrava::RowCoordinates& in, ondrava::TransformPoint& out) const {
        // The settings keep their Y constant here, because a typed plane Y still contains it.
        return Into(ondrava::kGeocentricCoordinates, projection, in, out);
    }

    // The point of this side's kind converted into `to` with `settings` (nothing to do when the
    // kinds agree).
    ondrava::RowFault Into(ondrava::CoordinateKind to, const ondrava::ProjectionSettings& settings,
                           const ondrava::RowCoordinates& in, ondrava::TransformPoint& out) const {
        // Starting from the input lets a point whose kind already agrees pass straight through,
        // without using the ellipsoid or the projection.
        ondrava::RowCoordinates r = in;
        if (ConversionKind(kind) != to) {
            ondrava::GeodeticPoint p;
            // Every change of kind goes through latitude and longitude, so two steps cover all
            // pairs. The second runs only if the first succeeded, and `out` is written only when
            // the whole conversion has.
            ondrava::ConversionResult result = ondrava::ToGeodetic(ellipsoid, ConversionKind(kind), settings, in, p);
            if (result == ondrava::ConversionResult::kConverted)
                result = ondrava::FromGeodetic(ellipsoid, to, settings, p, r);
            if (result != ondrava::ConversionResult::kConverted) return ondrava::FaultOf(result);
        }
        // The test also covers points that needed no conversion.
        if (!std::isfinite(r.c1) || !std::isfinite(r.c2) || !std::isfinite(r.c3)) return ondrava::RowFault::kNotConverted;
        out = {r.c1, r.c2, r.c3};
        return ondrava::RowFault::kNone;
    }

    // A geocentric point written in this side's kind (geodetic in radians).
    std::optional<ondrava::RowCoordinates> FromGeocentric(const ondrava::TransformPoint& in) const {
        ondrava::RowCoordinates r{in.x, in.y, in.z};
        if (kind == kGeocentric) return r;
        ondrava::GeodeticPoint p;
        // The order matters: the second call needs the geodetic point that the first one produces.
        // `r` is the input of the first and the output of the second. An empty return makes
        // ComputeSevenParameters leave the row's residuals blank.
        if (ondrava::ToGeodetic(ellipsoid, ondrava::kGeocentricCoordinates, projection, r, p) !=
                ondrava::ConversionResult::kConverted ||
            ondrava::FromGeodetic(ellipsoid, ConversionKind(kind), projection, p, r) !=
                ondrava::ConversionResult::kConverted)
            return std::nullopt;
        return r;
    }
};

// Creates and connects the controls but puts no settings in them; that is left to InitDialog. Each
// control's object name is its numeric id, so it can be found by that number.
CCoordTranDlg::CCoordTranDlg(QWidget* parent) : CModalDialog(parent) {
    setWindowTitle(QStringLiteral("坐标转换参数计算"));
    setObjectName(QString::number(kDialogId));

    auto combo = [this](int id) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::number(id));
        return c;
    };
    auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        e->setMinimumWidth(80);
        return e;
    };
    auto button = [this](const char* text, int id) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false); // no default button: Enter is the filter's to give meaning
        return b;
    };
    sourceEllipsoid_ = combo(kSourceEllipsoidComboId);
    sourceKind_ = combo(kSourceKindComboId);
    sourceMeridian_ = edit(kSourceMeridianEditId);
    sourceYConstant_ = edit(kSourceYConstantEditId);
    sourceHeight_ = edit(kSourceHeightEditId);
    targetEllipsoid_ = combo(kTargetEllipsoidComboId);
    targetKind_ = combo(kTargetKindComboId);
    targetMeridian_ = edit(kTargetMeridianEditId);
    targetYConstant_ = edit(kTargetYConstantEditId);
    targetHeight_ = edit(kTargetHeightEditId);

    // The fields already exist as children of the dialog; adding them to the box's layout makes
    // the box their parent, which then owns them.
    auto sideBox = [this](const QString& title, QComboBox* ellipsoid, QComboBox* kind, QLineEdit* meridian,
                          QLineEdit* yConstant, QLineEdit* height, const char* ellipsoidLabel,
                          const char* kindLabel) {
        auto* box = new QGroupBox(title, this);
        auto* fields = new QGridLayout(box);
        fields->addWidget(new QLabel(QString::fromUtf8(ellipsoidLabel), box), 0, 0);
        fields->addWidget(ellipsoid, 0, 1);
        fields->addWidget(new QLabel(QString::fromUtf8(kindLabel), box), 0, 2);
        fields->addWidget(kind, 0, 3);
        fields->addWidget(new QLabel(QStringLiteral("中央子午线"), box), 1, 0);
        fields->addWidget(meridian, 1, 1);
        fields->addWidget(new QLabel(QStringLiteral("Y坐标常数(km)"), box), 1, 2);
        fields->addWidget(yConstant, 1, 3);
        fields->addWidget(new QLabel(QStringLiteral("投影面高程"), box), 2, 0);
        fields->addWidget(height, 2, 1);
        return box;
    };

    four_ = new QRadioButton(QStringLiteral("四参数计算"), this);
    four_->setObjectName(QString::number(kFourParametersButtonId));
    seven_ = new QRadioButton(QStringLiteral("七参数计算"), this);
    seven_->setObjectName(QString::number(kSevenParametersButtonId));
    // The group makes the two methods exclusive, so OnCompute needs to look at only one of the
    // buttons.
    auto* choice = new QButtonGroup(this);
    choice->addButton(four_);
    choice->addButton(seven_);
    add_ = button("增加", kAddButtonId);
    delete_ = button("删除", kDeleteButtonId);
    compute_ = button("计算", kComputeButtonId);
    close_ = button("关闭", 2);
    close_->setObjectName(QStringLiteral("2"));

    grid_ = new CGridCtrl(this);
    grid_->setObjectName(QString::number(kGridId));
    grid_->SetTextBkColor(kTableBackground);
    grid_->SetColumnCount(kColumnCount);
    // Row 0 is the heading, so the points start at row 1 and every loop over them does too. Column
    // 0 holds the running number.
    grid_->SetRowCount(1);
    grid_->SetFixedRowCount(1);
    grid_->SetFixedColumnCount(1);
    for (int c = 0; c < kColumnCount; ++c) grid_->SetColumnWidth(c, kColumnWidths[c]);
    grid_->SetItemText(0, kNameColumn, QStringLiteral("点名"));
    grid_->SetItemText(0, kHorizontalResidualColumn, QStringLiteral("水平残差"));
    grid_->SetItemText(0, kVerticalResidualColumn, QStringLiteral("垂直残差"));
    grid_->SetTabLeaves(true);

    report_ = new QPlainTextEdit(this);
    report_->setObjectName(QString::number(kReportEditId));
    report_->setReadOnly(true);
    report_->setLineWrapMode(QPlainTextEdit::NoWrap);
    report_->setMinimumHeight(150);

    auto* sides = new QHBoxLayout;
    sides->addWidget(sideBox(QStringLiteral("源坐标系"), sourceEllipsoid_, sourceKind_, sourceMeridian_,
                             sourceYConstant_, sourceHeight_, "源椭球", "源坐标"));
    sides->addWidget(sideBox(QStringLiteral("目标坐标系"), targetEllipsoid_, targetKind_, targetMeridian_,
                             targetYConstant_, targetHeight_, "目标椭球", "目标坐标"));
    auto* actions = new QHBoxLayout;
    actions->addWidget(four_);
    actions->addWidget(seven_);
    actions->addStretch();
    actions->addWidget(add_);
    actions->addWidget(delete_);
    actions->addWidget(compute_);
    actions->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sides);
    layout->addLayout(actions);
    layout->addWidget(grid_, 3);
    layout->addWidget(report_, 2);
    resize(1000, 680);

    // Enter on a button runs it; elsewhere it moves on as Tab does (the table keeps its own Enter).
    auto* enter = ondrava::CEnterAsTab::Install(this, {sourceEllipsoid_, sourceKind_, sourceMeridian_,
                                                       sourceYConstant_, sourceHeight_, targetEllipsoid_, targetKind_,
                                                       targetMeridian_, targetYConstant_, targetHeight_, four_,
                                                       seven_, close_});
    for (QPushButton* action : {add_, delete_, compute_}) enter->WatchAction(action, action);

    // `clicked` answers only the user; checking a button from InitDialog does not run these
    // handlers. `currentIndexChanged` below also fires when code changes the index, which is why
    // some methods block the signals of the kind boxes.
    connect(four_, &QRadioButton::clicked, this, &CCoordTranDlg::OnFourParameters);
    connect(seven_, &QRadioButton::clicked, this, &CCoordTranDlg::OnSevenParameters);
    connect(sourceKind_, &QComboBox::currentIndexChanged, this, &CCoordTranDlg::OnSourceKindChanged);
    connect(targetKind_, &QComboBox::currentIndexChanged, this, &CCoordTranDlg::OnTargetKindChanged);
    connect(add_, &QPushButton::clicked, this, &CCoordTranDlg::OnAdd);
    connect(delete_, &QPushButton::clicked, this, &CCoordTranDlg::OnDelete);
    connect(compute_, &QPushButton::clicked, this, &CCoordTranDlg::OnCompute);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // Results belong to the input they came from: any change of it clears them.
    connect(grid_, &CGridCtrl::endEdit, this, &CCoordTranDlg::OnGridEdited);
    connect(grid_, &CGridCtrl::checkToggled, this, [this] { ClearResults(); });
    for (QComboBox* ellipsoid : {sourceEllipsoid_, targetEllipsoid_})
        connect(ellipsoid, &QComboBox::currentIndexChanged, this, [this] { ClearResults(); });
    for (QLineEdit* setting : {sourceMeridian_, sourceYConstant_, sourceHeight_, targetMeridian_, targetYConstant_,
                               targetHeight_})
        connect(setting, &QLineEdit::textChanged, this, [this] { ClearResults(); });
}

CCoordTranDlg::~CCoordTranDlg() = default;

// Copies the dialog's stored settings into the controls. The kind boxes are silenced while they
// are cleared and refilled, since each step would otherwise run their change handlers on a
// half-filled box.
void CCoordTranDlg::InitDialog() {
    const QSignalBlocker blockSource(sourceKind_);
    const QSignalBlocker blockTarget(targetKind_);
    for (QComboBox* ellipsoid : {sourceEllipsoid_, targetEllipsoid_}) {
        ellipsoid->clear();
        for (const ondrava::ReferenceEllipsoid& e : ondrava::kReferenceEllipsoids)
            ellipsoid->addItem(QString::fromUtf8(e.name));
    }
    sourceEllipsoid_->setCurrentIndex(m_nSourceEllipsoid);
    targetEllipsoid_->setCurrentIndex(m_nTargetEllipsoid);
    for (QComboBox* kind : {sourceKind_, targetKind_}) {
        kind->clear();
        for (const char* name : kKindNames) kind->addItem(QString::fromUtf8(name));
    }
    sourceKind_->setCurrentIndex(m_nSourceKind);
    targetKind_->setCurrentIndex(m_nTargetKind);
    // The meridians are held in packed degrees, just as the field shows them; ReadSide turns them
    // into radians.
    sourceMeridian_->setText(ShowNumber(m_dSourceMeridian));
    sourceYConstant_->setText(ShowNumber(m_dSourceYConstant));
    sourceHeight_->setText(ShowNumber(m_dSourceHeight));
    targetMeridian_->setText(ShowNumber(m_dTargetMeridian));
    targetYConstant_->setText(ShowNumber(m_dTargetYConstant));
    targetHeight_->setText(ShowNumber(m_dTargetHeight));
    (m_bSevenParameters ? seven_ : four_)->setChecked(true);
    // The blocked signals did not update the column titles, so both sets are written here, after
    // the kinds have been selected.
    RetitleSource();
    RetitleTarget();
    // A row count of 1 means only the heading is left and there is nothing to delete.
    delete_->setEnabled(grid_->GetRowCount() > 1);
}

void CCoordTranDlg::RetitleSource() {
    const int geodetic = sourceKind_->currentIndex() == kGeodetic ? 1 : 0;
    for (int i = 0; i < 3; ++i) grid_->SetItemText(0, kSourceColumn + i, QString::fromUtf8(kSourceTitles[geodetic][i]));
}

void CCoordTranDlg::RetitleTarget() {
    const int geodetic = targetKind_->currentIndex() == kGeodetic ? 1 : 0;
    for (int i = 0; i < 3; ++i) grid_->SetItemText(0, kTargetColumn + i, QString::fromUtf8(kTargetTitles[geodetic][i]));
}

// Only the target's kind is set. The source may stay geodetic or geocentric, because ToPlane
// projects it when the points are read.
void CCoordTranDlg::OnFourParameters() {
    // The four parameters work in the plane: the target is a Gauss plane.
    const QSignalBlocker block(targetKind_);
    // With the signal blocked, OnTargetKindChanged does not run, so this method renews the titles
    // and clears the results itself.
    targetKind_->setCurrentIndex(kGaussPlane);
    RetitleSource();
    RetitleTarget();
    ClearResults();
}

// The target kind is left as it is: ToGeocentric accepts each kind, and FromGeocentric brings the
// computed points back to it.
void CCoordTranDlg::OnSevenParameters() {
    RetitleSource();
    ClearResults();
}

void CCoordTranDlg::OnSourceKindChanged() {
    RetitleSource();
    ClearResults();
}

void CCoordTranDlg::OnTargetKindChanged() {
    RetitleTarget();
    ClearResults();
}

// Keeps the GBK bytes in `reportText_` and shows their decoded form, so the two always change
// together. An empty string clears both.
void CCoordTranDlg::SetReport(std::string gbk) {
    reportText_ = std::move(gbk);
    report_->setPlainText(AnsiToQString(reportText_));
}

// The running numbers are plain cell text and do not follow when rows move up, so they are written
// again after a deletion.
void CCoordTranDlg::Renumber() {
    for (int r = 1; r < grid_->GetRowCount(); ++r) grid_->SetItemText(r, 0, QString::number(r));
}

void CCoordTranDlg::OnAdd() {
    const int row = grid_->InsertRow();
    // A negative row means that none was inserted; the results and the delete button are then left
    // alone.
    if (row < 0) return;
    grid_->SetItemText(row, 0, QString::number(row));
    // The check in the name cell decides whether the row takes part: OnCompute passes over rows
    // without it.
    grid_->SetCellCheck(row, kNameColumn);
    // The residuals are computed: typing passes them over.
    grid_->SetItemState(row, kHorizontalResidualColumn, GridState::kReadOnly);
    grid_->SetItemState(row, kVerticalResidualColumn, GridState::kReadOnly);
    grid_->SetFocusCell(row, kNameColumn);
    grid_->SetSelectedRange(row, kNameColumn, row, kNameColumn);
    grid_->EnsureVisible(row, kNameColumn);
    grid_->setFocus();
    delete_->setEnabled(true);
    ClearResults();
}

void CCoordTranDlg::OnDelete() {
    const CCellRange selected = grid_->GetSelectedCellRange();
    if (selected.IsValid()) {
        // Deleting from the bottom keeps the remaining indices valid. For rows 2 to 4, going
        // upwards in number would remove row 2, then the former row 4, then the former row 6.
        for (int r = selected.maxRow; r >= selected.minRow; --r) grid_->DeleteRow(r);
        Renumber();
    }
    delete_->setEnabled(grid_->GetRowCount() > 1);
    ClearResults();
}

// Takes a snapshot of one side's controls in the units of the computation, so the conversions
// never go back to the widgets.
CCoordTranDlg::SideSettings CCoordTranDlg::ReadSide(bool target) const {
    SideSettings side;
    const int index = (target ? targetEllipsoid_ : sourceEllipsoid_)->currentIndex();
    // An empty selection has index -1 and would read outside the ellipsoid table; the flag tells
    // the caller that no ellipsoid was set.
    side.ellipsoidValid = index >= 0 && index < ondrava::kReferenceEllipsoidCount;
    if (side.ellipsoidValid) {
        const ondrava::ReferenceEllipsoid& reference = ondrava::kReferenceEllipsoids[index];
        side.ellipsoid = ondrava::DescribeEllipsoid(reference.a, reference.f);
    }
    side.kind = (target ? targetKind_ : sourceKind_)->currentIndex();
    // The field holds packed degrees, minutes and seconds, so it is unpacked before it is scaled:
    // a meridian of 117 degrees becomes about 2.042 radians.
    side.projection.centralMeridian =
        ondrava::DmsToDegrees(ReadNumber((target ? targetMeridian_ : sourceMeridian_)->text())) * kDegreesToRadians;
    // The field is in kilometres and the coordinates are in metres: 500 becomes 500000.
    side.projection.yConstant = ReadNumber((target ? targetYConstant_ : sourceYConstant_)->text()) * 1000.0;
    side.projection.height = ReadNumber((target ? targetHeight_ : sourceHeight_)->text());
    side.projection.method = ondrava::kEllipsoidInflation1;
    return side;
}

// Resets everything a computation leaves behind: the report, both residual columns, the
// transformation and the height fit. The typed coordinates and the checks stay. A new kind of
// result has to be cleared here as well, or it would outlive the input it came from.
void CCoordTranDlg::ClearResults() {
    SetReport({});
    for (int r = 1; r < grid_->GetRowCount(); ++r) {
        grid_->SetItemText(r, kHorizontalResidualColumn, QString());
        grid_->SetItemText(r, kVerticalResidualColumn, QString());
    }
    params_ = {};
    heightFit_ = {};
}

void CCoordTranDlg::keyPressEvent(QKeyEvent* event) {
    // QDialog closes on Escape, so returning without passing the key on keeps the dialog and its
    // rows. The question is asked for no other key.
    if (event->key() == Qt::Key_Escape && !ondrava::MayDropTypedRows({grid_})) return;
    QDialog::keyPressEvent(event);
}

void CCoordTranDlg::OnGridEdited(int row, int col) {
    // Only the six coordinate columns must hold numbers; a point name may be any text.
    const bool numberCell = col >= kSourceColumn && col < kHorizontalResidualColumn;
    // A refused entry ends here, before the row is unmarked and the results are cleared.
    if (numberCell && ondrava::RefuseNonNumber(*grid_, row, col)) return;
    // A row marked by the last computation is being put right.
    ondrava::UnmarkRow(*grid_, row);
    ClearResults();
}

// Checks the settings, gathers the common points and starts the chosen fit. The points are
// gathered completely before anything is computed, so one run can name every faulty row instead of
// stopping at the first.
void CCoordTranDlg::OnCompute() {
    if (!ondrava::SettingsAreNumbers({sourceMeridian_, sourceYConstant_, sourceHeight_, targetMeridian_,
                                      targetYConstant_, targetHeight_}))
        return;
    const SideSettings source = ReadSide(false);
    const SideSettings target = ReadSide(true);
    if (!source.ellipsoidValid || !target.ellipsoidValid) return;
    // A computation that is refused must not leave the last one's parameters and residuals on screen
    // as if they belonged to the points now checked.
    ClearResults();
    // Every checked point takes part: one that cannot is named, and nothing is computed, since a
    // point silently left out would change the parameters.
    const bool four = four_->isChecked();
    ondrava::CRowFaults faults(*grid_, kNameColumn);
    CommonPoints points;
    for (int r = 1; r < grid_->GetRowCount(); ++r) {
        if (!grid_->GetCheck(r, kNameColumn)) continue;
        ondrava::RowCoordinates s;
        ondrava::RowCoordinates t;
        ondrava::TransformPoint from;
        ondrava::TransformPoint to;
        // Each step runs only if the one before it succeeded, so a row is listed with its first
        // fault and no conversion works on cells that could not be read.
        ondrava::RowFault fault = source.Read(grid_, r, kSourceColumn, s);
        if (fault == ondrava::RowFault::kNone) fault = target.Read(grid_, r, kTargetColumn, t);
        if (fault == ondrava::RowFault::kNone) fault = four ? source.ToPlane(s, from) : source.ToGeocentric(s, from);
        if (fault == ondrava::RowFault::kNone) fault = four ? target.ToPlane(t, to) : target.ToGeocentric(t, to);
        if (fault != ondrava::RowFault::kNone) {
            faults.Add(r, fault);
            continue;
        }
        // The four lists grow together, so one index means the same point in all of them. Row
        // numbers enter in ascending order, which the result loops of both fits rely on.
        points.rows.push_back(r);
        points.from.push_back(from);
        points.to.push_back(to);
        // The target is also kept in its own kind, because the seven-parameter residuals are taken
        // there and not in geocentric coordinates.
        points.typed.push_back(t);
    }
    if (!faults.Empty()) {
        faults.Show();
        return;
    }
    if (four)
        ComputeFourParameters(points, source, target);
    else
        ComputeSevenParameters(points, target);
}

namespace {

// The report's lines in UTF-8 as they are built; GBK once done.
struct ReportWriter {
    std::string text;
    // Formats the arguments and appends them. A call with a string alone picks the plain overload
    // below, which copies the text as it is, so a percent sign there is not read as a format.
    template <typename... Args> void Add(const char* format, Args... args) {
        text += ondrava::FormatShownC(format, args...);
    }
    void Add(const char* literal) { text += literal; }
};

QString Residual(double value) {
    return QString::fromStdString(ondrava::FormatShownC("%7.3f", value));
}

} // namespace

// Fits a plane shift, rotation and scale, and separately a height correction, then applies both to
// each source point to get its residuals. The points arrive without their Y constants, so every Y
// that is printed gets its side's constant back.
void CCoordTranDlg::ComputeFourParameters(const CommonPoints& points, const SideSettings& source,
                                          const SideSettings& target) {
    const std::vector<int>& rows = points.rows;
    const std::vector<ondrava::TransformPoint>& from = points.from;
    const std::vector<ondrava::TransformPoint>& to = points.to;
    // Each point gives two equations for the four unknowns, so two points are the least that can
    // determine them. With exactly two there is no surplus to reveal an error in the points.
    if (rows.size() < 2) {
        ShowGbkMessage("四参数计算点不能少于 2 个.");
        return;
    }
    const int n = static_cast<int>(rows.size());
    ondrava::TRANSFORM_PARAMS params;
    // The outcome is read from `params.model`. Fitting into a local keeps `params_` in the empty
    // state that ClearResults gave it when the points are refused.
    ondrava::FitFourParameters(params, n, from.data(), to.data());
    if (params.model != ondrava::kTransformFourParameters) {
        ShowGbkMessage("公共点分布不良，不能计算转换参数。");
        return;
    }
    params_ = params;
    ondrava::FitHeight(heightFit_, n, from.data(), to.data());

    ReportWriter report;
    // The rotation is held in radians and shown in seconds: 0.00001 becomes about 2.063.
    report.Add("平移X:%13.5f\r\n平移Y:%13.5f\r\n旋转(秒):%13.9f\r\n比例K:%13.9f\r\n", params_.Tx, params_.Ty,
               params_.Rx * kRho, params_.scale);
    // The model serves as an index into the name table, so a value outside it falls back to the
    // first name.
    const int model = heightFit_.model >= 0 && heightFit_.model < ondrava::kHeightFitModelCount ? heightFit_.model : 0;
    // The base point was found from source points without their constant; adding the source's
    // constant gives the Y as the user typed it.
    report.Add("\r\n高程类型:%s\r\n  固定差:%7.4f\r\n  基点x:%7.2f\r\n  基点y:%7.2f\r\n  a1:%12.8f\r\n  "
               "a2:%12.8f\r\n  a3:%12.8f\r\n  a4:%12.8f\r\n  a5:%12.8f\r\n",
               ondrava::kHeightFitModelNames[model], heightFit_.dh, heightFit_.baseX,
               heightFit_.baseY + source.projection.yConstant, heightFit_.a1, heightFit_.a2, heightFit_.a3,
               heightFit_.a4, heightFit_.a5);
    report.Add("\r\n-----------------------------\r\n");

    std::size_t next = 0;
    for (int r = 1; r < grid_->GetRowCount(); ++r) {
        // Walks the table and the list of used rows side by side, which works because both ascend.
        // With rows 1 and 3 used, row 2 does not match and is blanked while `next` waits at row 3.
        // The size test comes first so that the list is not read past its end.
        if (next >= rows.size() || rows[next] != r) {
            grid_->SetItemText(r, kHorizontalResidualColumn, QString());
            grid_->SetItemText(r, kVerticalResidualColumn, QString());
            continue;
        }
        const ondrava::TransformPoint& s = from[next];
        const ondrava::TransformPoint& t = to[next];
        ++next;
        double x = 0.0;
        double y = 0.0;
        ondrava::ApplyFourParameters(params_.Tx, params_.Ty, params_.Rx, params_.scale, s.x, s.y, x, y);
        // The height correction is evaluated at the source position, the same plane coordinates it
        // was fitted with, not at the transformed ones.
        const double h = ondrava::ApplyHeightFit(heightFit_, s.x, s.y, s.z);
        // Residuals are computed minus given, so a positive value means the transformed point lies
        // beyond the target. Neither side of the difference contains the Y constant.
        const double dx = x - t.x;
        const double dy = y - t.y;
        const double dz = h - t.z;
        const double m = std::sqrt(dx * dx + dy * dy);
        grid_->SetItemText(r, kHorizontalResidualColumn, Residual(m));
        grid_->SetItemText(r, kVerticalResidualColumn, Residual(dz));
        const std::string name = grid_->GetItemText(r, kNameColumn).toStdString();
        // The name is UTF-8 like the rest of the report; the whole text is turned into GBK once,
        // after the loop.
        report.Add("%s: x=%8.4f, y=%8.4f, z=%8.4f", name.c_str(), x, y + target.projection.yConstant, h);
        report.Add("   dx=%8.3f, dy=%8.3f, dz=%8.3f   m=%8.3f\r\n", dx, dy, dz, m);
    }
    SetReport(ondrava::Utf8ToGbk(report.text));
    grid_->viewport()->update();
}

// Fits shifts, rotations and scale between geocentric points, then moves each source point and
// converts it back to the target's kind. The residuals are therefore in the terms the user typed:
// metres, or seconds of arc for latitude and longitude.
void CCoordTranDlg::ComputeSevenParameters(const CommonPoints& points, const SideSettings& target) {
    const std::vector<int>& rows = points.rows;
    const std::vector<ondrava::TransformPoint>& from = points.from;
    const std::vector<ondrava::TransformPoint>& to = points.to;
    const std::vector<ondrava::RowCoordinates>& typed = points.typed; // the target as typed
    // Three equations per point: two points give six, too few for seven unknowns, while three give
    // nine.
    if (rows.size() < 3) {
        ShowGbkMessage("七参数计算点不能少于 3 个.");
        return;
    }
    ondrava::SevenParameterSolution solution{};
    ondrava::TRANSFORM_PARAMS params;
    // Both solutions must succeed before anything is stored or shown. `solution` serves only the
    // first block of the report; `params` fills the second block and also moves the points.
    if (!ondrava::SolveSevenParameters(from, to, solution) ||
        !ondrava::FitSevenParameters(params, static_cast<int>(rows.size()), from.data(), to.data())) {
        ShowGbkMessage("公共点分布不良，不能计算转换参数。");
        return;
    }
    params_ = params;

    auto dms = [](double radians) { return ondrava::DegreesToDms(radians / kDegreesToRadians); };
    ReportWriter report;
    // The last element is the deviation of the scale from one, so 0.000005 is shown as 1.000005.
    // The second block prints its scale as stored. Rotations are packed degrees here and seconds
    // there.
    report.Add("平移X:%12.5f\r\n平移Y:%12.5f\r\n平移Z:%12.5f\r\n旋转X:%12.8f\r\n旋转Y:%12.8f\r\n旋转Z:%12.8f\r\n"
               "比例K: %12.8f\r\n\r\n",
               solution[0], solution[1], solution[2], dms(solution[3]), dms(solution[4]), dms(solution[5]),
               1.0 + solution[6]);
    report.Add("平移X:%13.5f\r\n平移Y:%13.5f\r\n平移Z:%13.5f\r\n旋转X(秒):%8.5f\r\n旋转Y(秒):%8.5f\r\n"
               "旋转Z(秒):%8.5f\r\n比例K:%13.9f\r\n\r\n",
               params_.Tx, params_.Ty, params_.Tz, params_.Rx * kRho, params_.Ry * kRho, params_.Rz * kRho,
               params_.scale);
    report.Add("\r\n-----------------------------\r\n");

    const bool geodeticTarget = target.kind == kGeodetic;
    std::size_t next = 0;
    for (int r = 1; r < grid_->GetRowCount(); ++r) {
        const bool used = next < rows.size() && rows[next] == r;
        // Stays empty for a row that took no part and for one whose moved point cannot be written
        // in the target's kind; both get blank residuals.
        std::optional<ondrava::RowCoordinates> computed;
        if (used) {
            ondrava::TransformPoint moved;
            const ondrava::TransformPoint& s = from[next];
            ondrava::ApplySevenParameters(params_, s.x, s.y, s.z, moved.x, moved.y, moved.z);
            computed = target.FromGeocentric(moved);
        }
        if (!computed) {
            grid_->SetItemText(r, kHorizontalResidualColumn, QString());
            grid_->SetItemText(r, kVerticalResidualColumn, QString());
            // A used row has to be counted even when its conversion failed; otherwise `next` would
            // stay on it and no later row would match.
            if (used) ++next;
            continue;
        }
        // Compared with the typed target, not with `to`. For a plane target both values contain
        // the Y constant, so it cancels in the difference.
        const ondrava::RowCoordinates& t = typed[next];
        ++next;
        double dx = computed->c1 - t.c1;
        double dy = computed->c2 - t.c2;
        const double dz = computed->c3 - t.c3;
        if (geodeticTarget) {
            // Seconds of arc; the longitudes compared across the 0/360 seam.
            dx *= kRho;
            // A computed longitude of 359.9999 against a typed 0.0001 differs by 359.9998 degrees;
            // the remainder makes that -0.0002 degrees, or -0.72 seconds.
            dy = std::remainder(dy, 2.0 * ondrava::kPi) * kRho;
        }
        // For a geodetic target this is in seconds of arc, combined from latitude and longitude,
        // while the height residual beside it stays in metres.
        const double m = std::sqrt(dx * dx + dy * dy);
        grid_->SetItemText(r, kHorizontalResidualColumn, Residual(m));
        grid_->SetItemText(r, kVerticalResidualColumn, Residual(dz));
        const std::string name = grid_->GetItemText(r, kNameColumn).toStdString();
        if (geodeticTarget)
            report.Add("%s: x=%10.9f, y=%10.9f, z=%8.4f", name.c_str(), dms(computed->c1), dms(computed->c2),
                       computed->c3);
        else
            report.Add("%s: x=%8.4f, y=%8.4f, z=%8.4f", name.c_str(), computed->c1, computed->c2, computed->c3);
        report.Add("   dx=%8.3f, dy=%8.3f, dz=%8.3f   m=%8.3f\r\n", dx, dy, dz, m);
    }
    SetReport(ondrava::Utf8ToGbk(report.text));
    grid_->viewport()->update();
}
