/*
 * Converts a table of points between three coordinate kinds on one ellipsoid, in either direction,
 * with a geodetic point as the step between. The constructor builds two alike sides of controls
 * and connects them; InitDialog must then fill the combos and settings and apply the kinds before
 * the tables have titles. A change of kind or method goes through ApplyKind and ApplyMethod, which
 * retitle a table and enable settings. Both arrow buttons run Convert with the sides swapped; it
 * reads the controls, not the members, which serve as starting values. Edits and conversions both
 * leave a blank row at a table's end.
 */
#include "tools/ui/gauss_dlg.h"

#include "model/geometry.h"
#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/ui/enter_as_tab.h"
#include "platform/ui/grid_ctrl.h"
#include "platform/ui/text_utilities_qt.h"
#include "tools/coordinate_conversion.h"
#include "tools/geodesy.h"
#include "tools/ui/coordinate_table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace {

using ondrava::CoordinateKind;

const QColor kTableBackground(255, 255, 224);
constexpr double kDegreesToRadians = ondrava::kPi / 180.0;
// In the order of the CoordinateKind values: KindOf compares the combo's index with them and
// ApplyKind picks its titles by them, so a reordering here must be made there too.
const char* const kKindNames[] = {"大地坐标", "高斯平面坐标", "空间直角坐标"};

// An index that is neither plane nor geocentric, such as the -1 of a combo without a selection,
// counts as geodetic, so the result can be used to index the titles.
CoordinateKind KindOf(const QComboBox* combo) {
    const int index = combo->currentIndex();
    return index == ondrava::kGaussPlaneCoordinates  ? ondrava::kGaussPlaneCoordinates
           : index == ondrava::kGeocentricCoordinates ? ondrava::kGeocentricCoordinates
                                                      : ondrava::kGeodeticCoordinates;
}

// Convert has the settings' texts checked by SettingsAreNumbers before they are parsed here.
double ReadNumber(const QString& text) {
    return ondrava::ParseDoubleC(QStringToAnsi(text));
}

double ReadNumber(const QLineEdit* edit) {
    return ReadNumber(edit->text());
}

// A packed d.mmss angle in radians.
double ReadAngle(const QLineEdit* edit) {
    // For example 114.3000 stands for 114 degrees 30 minutes, that is 114.5 degrees or about
    // 1.9984 radians.
    return ondrava::DmsToDegrees(ReadNumber(edit)) * kDegreesToRadians;
}

// Up to 15 significant digits without trailing zeros, so a Y constant of 500.0 appears as 500.
QString ShowNumber(double value) {
    return QString::fromStdString(ondrava::FormatShownC("%.15g", value));
}

QString Cell(const char* format, double value) {
    return QString::fromStdString(ondrava::FormatShownC(format, value));
}

// A data row with nothing typed in any cell after the row number.
bool RowEmpty(const CGridCtrl* grid, int row) {
    // Column 0 is skipped because Renumber fills it. A row holding just a point name therefore
    // counts as filled, and Convert takes it over.
    for (int c = 1; c < grid->GetColumnCount(); ++c)
        if (!grid->GetItemText(row, c).isEmpty()) return false;
    return true;
}

// Makes column 0 equal the row index again, row 0 being the titles. Needed after an insertion or
// deletion, which shifts the rows below or adds one without a number.
void Renumber(CGridCtrl* grid) {
    for (int r = 1; r < grid->GetRowCount(); ++r) grid->SetItemText(r, 0, QString::number(r));
}

} // namespace

CGaussDlg::CGaussDlg(QWidget* parent) : CModalDialog(parent) {
    setWindowTitle(QStringLiteral("高斯坐标转换"));
    setObjectName(QString::number(kDialogId));

    ellipsoid_ = new QComboBox(this);
    ellipsoid_->setObjectName(QString::number(kEllipsoidComboId));
    method_ = new QComboBox(this);
    method_->setObjectName(QString::number(kMethodComboId));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("椭球基准"), this));
    top->addWidget(ellipsoid_);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("椭球变换方法"), this));
    top->addWidget(method_);
    top->addStretch();

    // Qt's default Tab order is the order of creation, so the source side, the arrows, the target
    // side and the close button are created in the order they are to be visited.
    source_ = MakeSide(kSourceKindComboId, kSourceMeridianEditId, kSourceYConstantEditId, kSourceHeightEditId,
                       kSourceBaseLatitudeEditId, kSourceBaseLongitudeEditId, kSourceGridId);
    toTarget_ = new QPushButton(QStringLiteral("==》"), this);
    toTarget_->setObjectName(QString::number(kToTargetButtonId));
    toSource_ = new QPushButton(QStringLiteral("《=="), this);
    toSource_->setObjectName(QString::number(kToSourceButtonId));
    target_ = MakeSide(kTargetKindComboId, kTargetMeridianEditId, kTargetYConstantEditId, kTargetHeightEditId,
                       kTargetBaseLatitudeEditId, kTargetBaseLongitudeEditId, kTargetGridId);
    close_ = new QPushButton(QStringLiteral("关闭"), this);
    close_->setObjectName(QStringLiteral("2"));
    // No default button: Enter is the filter's to give meaning.
    for (QPushButton* button : {toTarget_, toSource_, close_}) button->setAutoDefault(false);

    // Reads the pointers of a finished side, so MakeSide must have run for it. The controls were
    // created as children of the dialog; the box's layout moves them under the box.
    auto sideBox = [this](const Side& side, const QString& title) {
        auto* box = new QGroupBox(title, this);
        auto* fields = new QGridLayout;
        const struct {
            const char* label;
            QWidget* field;
        } rows[] = {{"坐标类型", side.kind},          {"中央子午线", side.meridian},
                    {"Y坐标常数(km)", side.yConstant}, {"投影面高程", side.height},
                    {"基准纬度", side.baseLatitude},    {"基准经度", side.baseLongitude}};
        int i = 0;
        for (const auto& row : rows) {
            // Two label and field pairs to a grid row: the fourth entry, i = 3, gets row 1 with
            // its label in column 2 and its field in column 3.
            fields->addWidget(new QLabel(QString::fromUtf8(row.label), box), i / 2, (i % 2) * 2);
            fields->addWidget(row.field, i / 2, (i % 2) * 2 + 1);
            ++i;
        }
        auto* layout = new QVBoxLayout(box);
        layout->addLayout(fields);
        layout->addWidget(side.grid, 1);
        return box;
    };
    auto* middle = new QHBoxLayout;
    middle->addWidget(sideBox(source_, QStringLiteral("源坐标")), 1);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(toTarget_);
    arrows->addWidget(toSource_);
    arrows->addStretch();
    middle->addLayout(arrows);
    middle->addWidget(sideBox(target_, QStringLiteral("目标坐标")), 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(1240, 600);

    // Enter in a convert button converts; Enter elsewhere moves on as Tab does (the tables keep
    // their own Enter).
    auto* enter = ondrava::CEnterAsTab::Install(this, {ellipsoid_, method_, close_});
    for (const Side* side : {&source_, &target_})
        for (QWidget* w : std::initializer_list<QWidget*>{side->kind, side->meridian, side->yConstant, side->height,
                                                         side->baseLatitude, side->baseLongitude})
            enter->Watch(w);
    enter->WatchAction(toTarget_, toTarget_);
    enter->WatchAction(toSource_, toSource_);

    // The combos are still empty here, so filling them later would set off these slots; InitDialog
    // blocks the signals for that reason.
    connect(method_, &QComboBox::currentIndexChanged, this, &CGaussDlg::OnMethodChanged);
    connect(source_.kind, &QComboBox::currentIndexChanged, this, &CGaussDlg::OnSourceKindChanged);
    connect(target_.kind, &QComboBox::currentIndexChanged, this, &CGaussDlg::OnTargetKindChanged);
    connect(toTarget_, &QPushButton::clicked, this, &CGaussDlg::OnToTarget);
    connect(toSource_, &QPushButton::clicked, this, &CGaussDlg::OnToSource);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    for (CGridCtrl* grid : {source_.grid, target_.grid})
        connect(grid, &CGridCtrl::endEdit, this, [this, grid](int row, int col) { OnGridEdited(grid, row, col); });
}

CGaussDlg::~CGaussDlg() = default;

// The returned struct holds plain pointers; the widgets belong to their Qt parent, so copying a
// Side copies no control and frees none.
CGaussDlg::Side CGaussDlg::MakeSide(int kindId, int meridianId, int yConstantId, int heightId, int baseLatitudeId,
                                    int baseLongitudeId, int gridId) {
    Side side;
    side.kind = new QComboBox(this);
    side.kind->setObjectName(QString::number(kindId));
    auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        e->setMinimumWidth(90);
        return e;
    };
    side.meridian = edit(meridianId);
    side.yConstant = edit(yConstantId);
    side.height = edit(heightId);
    side.baseLatitude = edit(baseLatitudeId);
    side.baseLongitude = edit(baseLongitudeId);
    side.grid = new CGridCtrl(this);
    side.grid->setObjectName(QString::number(gridId));
    side.grid->SetTextBkColor(kTableBackground);
    side.grid->SetColumnCount(5);
    // The title row and one empty row: the state that OnGridEdited and Convert keep up. The titles
    // and the column count for the kind come from ApplyKind.
    side.grid->SetRowCount(2);
    side.grid->SetFixedRowCount(1);
    side.grid->SetFixedColumnCount(1);
    side.grid->SetItemText(1, 0, QStringLiteral("1"));
    side.grid->SetTabLeaves(true);
    return side;
}

void CGaussDlg::InitDialog() {
    // Clearing, filling and selecting would each emit currentIndexChanged and run the slots on
    // half-filled combos. The blockers hold until the function returns, which is why the Apply
    // functions are called directly at its end. The ellipsoid combo has no slot and needs no
    // blocker.
    const QSignalBlocker blockMethod(method_);
    const QSignalBlocker blockSource(source_.kind);
    const QSignalBlocker blockTarget(target_.kind);
    // Emptied before filling, so that a second run does not list the entries twice.
    ellipsoid_->clear();
    for (const ondrava::ReferenceEllipsoid& e : ondrava::kReferenceEllipsoids)
        ellipsoid_->addItem(QString::fromUtf8(e.name));
    ellipsoid_->setCurrentIndex(m_nEllipsoid);
    method_->clear();
    for (const char* name : ondrava::kEllipsoidChangeMethodNames) method_->addItem(QString::fromUtf8(name));
    method_->setCurrentIndex(m_nMethod);
    for (QComboBox* kind : {source_.kind, target_.kind}) {
        kind->clear();
        for (const char* name : kKindNames) kind->addItem(QString::fromUtf8(name));
    }
    source_.kind->setCurrentIndex(m_nSourceKind);
    target_.kind->setCurrentIndex(m_nTargetKind);
    source_.meridian->setText(ShowNumber(m_dSourceMeridian));
    source_.yConstant->setText(ShowNumber(m_dSourceYConstant));
    source_.height->setText(ShowNumber(m_dSourceHeight));
    source_.baseLatitude->setText(ShowNumber(m_dSourceBaseLatitude));
    source_.baseLongitude->setText(ShowNumber(m_dSourceBaseLongitude));
    target_.meridian->setText(ShowNumber(m_dTargetMeridian));
    target_.yConstant->setText(ShowNumber(m_dTargetYConstant));
    target_.height->setText(ShowNumber(m_dTargetHeight));
    target_.baseLatitude->setText(ShowNumber(m_dTargetBaseLatitude));
    target_.baseLongitude->setText(ShowNumber(m_dTargetBaseLongitude));
    // After the combos and their indexes are set, since both Apply functions read the current
    // selection.
    ApplyKind(source_);
    ApplyKind(target_);
    ApplyMethod();
}

void CGaussDlg::OnMethodChanged() {
    ApplyMethod();
}

void CGaussDlg::OnSourceKindChanged() {
    ApplyKind(source_);
    // The base longitude depends on the kind as well as on the method, and ApplyKind leaves it
    // alone, so ApplyMethod has to follow.
    ApplyMethod();
}

void CGaussDlg::OnTargetKindChanged() {
    ApplyKind(target_);
    ApplyMethod();
}

// Sets the base longitude on both sides. With translation chosen, a geodetic source and a
// geocentric target, the source's field is enabled and the target's disabled.
void CGaussDlg::ApplyMethod() {
    // Only the translation of the ellipsoid moves along the normal of a base point with a longitude;
    // geocentric coordinates use no projection surface.
    const bool translation = method_->currentIndex() == ondrava::kEllipsoidTranslation;
    for (const Side* side : {&source_, &target_})
        side->baseLongitude->setEnabled(translation && KindOf(side->kind) != ondrava::kGeocentricCoordinates);
}

// The Side is const but the widgets it points to are changed. Values already in the table are not
// converted, they merely stand under other titles.
void CGaussDlg::ApplyKind(const Side& side) {
    const CoordinateKind kind = KindOf(side.kind);
    CGridCtrl* grid = side.grid;
    static const char* const kTitles[][3] = {{"纬度B", "经度L", "大地高H"}, {"X", "Y", nullptr}, {"X", "Y", "Z"}};
    // The row number and the name, then two coordinates for the plane or three for the other
    // kinds.
    const int columns = kind == ondrava::kGaussPlaneCoordinates ? 4 : 5;
    grid->SetColumnCount(columns);
    grid->SetItemText(0, 1, QStringLiteral("点名"));
    grid->SetColumnWidth(0, 30);
    grid->SetColumnWidth(1, 90);
    for (int c = 2; c < columns; ++c) {
        // Coordinates start at column 2, hence c - 2. A plane table stops at column 3, title index
        // 1, so its nullptr entry is not reached.
        grid->SetItemText(0, c, QString::fromUtf8(kTitles[kind][c - 2]));
        grid->SetColumnWidth(c, 120);
    }
    const bool plane = kind == ondrava::kGaussPlaneCoordinates;
    const bool geocentric = kind == ondrava::kGeocentricCoordinates;
    // The central meridian and the Y constant belong to the plane projection; the height and base
    // latitude also serve geodetic coordinates.
    side.meridian->setEnabled(plane);
    side.yConstant->setEnabled(plane);
    side.height->setEnabled(!geocentric);
    side.baseLatitude->setEnabled(!geocentric);
}

void CGaussDlg::OnToTarget() {
    Convert(source_, target_);
}

void CGaussDlg::OnToSource() {
    Convert(target_, source_);
}

void CGaussDlg::Convert(const Side& from, const Side& to) {
    // Both sides are checked before the output table is touched, so a refused setting leaves the
    // earlier results standing.
    for (const Side* side : {&from, &to})
        if (!ondrava::SettingsAreNumbers(
                {side->meridian, side->yConstant, side->height, side->baseLatitude, side->baseLongitude}))
            return;
    // The index is -1 when nothing is selected, and it must not reach the array below.
    const int index = ellipsoid_->currentIndex();
    if (index < 0 || index >= ondrava::kReferenceEllipsoidCount) return;
    const ondrava::ReferenceEllipsoid& reference = ondrava::kReferenceEllipsoids[index];
    const ondrava::ELLIPSOID ellipsoid = ondrava::DescribeEllipsoid(reference.a, reference.f);
    const int method = method_->currentIndex();
    // Fills every field whatever the side's kind, disabled ones included. The Y constant goes from
    // km to metres: 500 becomes 500000.
    auto settings = [method](const Side& side) {
        ondrava::ProjectionSettings s;
        s.centralMeridian = ReadAngle(side.meridian);
        s.yConstant = ReadNumber(side.yConstant) * 1000.0;
        s.height = ReadNumber(side.height);
        s.baseLatitude = ReadAngle(side.baseLatitude);
        s.baseLongitude = ReadAngle(side.baseLongitude);
        s.method = method;
        return s;
    };
    const ondrava::ProjectionSettings fromSettings = settings(from);
    const ondrava::ProjectionSettings toSettings = settings(to);
    const CoordinateKind fromKind = KindOf(from.kind);
    const CoordinateKind toKind = KindOf(to.kind);

    CGridCtrl* out = to.grid;
    ondrava::CRowFaults faults(*from.grid, 1);
    // Drawing stays off while rows are added; no return may come between here and the call that
    // turns it on again.
    out->SetRedraw(false);
    // Leaves the title row alone; the converted rows are then added one by one.
    out->SetRowCount(1);
    for (int r = 1; r < from.grid->GetRowCount(); ++r) {
        // Blank rows are dropped, the closing one included, so r and row can differ: source rows 1
        // and 3 become target rows 1 and 2. Faults are therefore recorded under r, the row in the
        // source table.
        if (RowEmpty(from.grid, r)) continue;
        const int row = out->InsertRow();
        out->SetItemText(row, 1, from.grid->GetItemText(r, 1));
        ondrava::RowCoordinates in;
        // The last flag is false for a plane table, which has no third coordinate column. The
        // steps that follow run just while there is no fault, so the first fault found is the one
        // reported.
        ondrava::RowFault fault =
            ondrava::ReadRowPoint(*from.grid, r, 2, fromKind, fromKind != ondrava::kGaussPlaneCoordinates, in);
        ondrava::GeodeticPoint point;
        ondrava::RowCoordinates result;
        if (fault == ondrava::RowFault::kNone)
            fault = ondrava::FaultOf(ondrava::ToGeodetic(ellipsoid, fromKind, fromSettings, in, point));
        if (fault == ondrava::RowFault::kNone)
            fault = ondrava::FaultOf(ondrava::FromGeodetic(ellipsoid, toKind, toSettings, point, result));
        if (fault != ondrava::RowFault::kNone) {
            // The row is marked and named below; its name stays, with empty cells.
            faults.Add(r, fault);
            continue;
        }
        if (toKind == ondrava::kGeodeticCoordinates) {
            // The result is in radians: it is turned into degrees and then packed, so 30.5 degrees
            // is shown as 30.300000000.
            out->SetItemText(row, 2, Cell("%12.9f", ondrava::DegreesToDms(result.c1 / kDegreesToRadians)));
            out->SetItemText(row, 3, Cell("%12.9f", ondrava::DegreesToDms(result.c2 / kDegreesToRadians)));
            // A plane point brings no height.
            if (fromKind != ondrava::kGaussPlaneCoordinates) out->SetItemText(row, 4, Cell("%5.5f", result.c3));
        } else {
            out->SetItemText(row, 2, Cell("%5.5f", result.c1));
            out->SetItemText(row, 3, Cell("%5.5f", result.c2));
            if (toKind == ondrava::kGeocentricCoordinates) out->SetItemText(row, 4, Cell("%5.5f", result.c3));
        }
    }
    // The blank row for further typing; it is numbered together with the new rows, which have had
    // no number until now.
    out->InsertRow();
    Renumber(out);
    out->SetRedraw(true);
    // Comes last, when the output table is complete and drawn again.
    faults.Show();
}

void CGaussDlg::keyPressEvent(QKeyEvent* event) {
    // A refusal swallows the key and the dialog stays open; otherwise QDialog treats Escape as a
    // reject.
    if (event->key() == Qt::Key_Escape && !ondrava::MayDropTypedRows({source_.grid, target_.grid})) return;
    QDialog::keyPressEvent(event);
}

// A refused number returns at once, so the row keeps its mark and no row is added or removed.
void CGaussDlg::OnGridEdited(CGridCtrl* grid, int row, int col) {
    // The number cells take numbers only, as the data grid's do.
    if (col >= 2 && ondrava::RefuseNonNumber(*grid, row, col)) return;
    // A row marked by the last conversion is being put right.
    ondrava::UnmarkRow(*grid, row);
    const int last = grid->GetRowCount() - 1;
    // With the titles and one row, last is 1; typing into row 1 adds row 2 as the new blank one.
    if (row == last && !RowEmpty(grid, row)) {
        grid->InsertRow();
        Renumber(grid);
    } else if (row < last && RowEmpty(grid, row)) {
        // The last row is exempt, as it is the blank one to keep. Deleting moves the rows below up
        // by one, so row no longer means the edited row afterwards and the numbers must be set
        // anew.
        grid->DeleteRow(row);
        Renumber(grid);
    }
}
