/*
 * Runs the dialog that proposes superelevation change points for one curve. The constructor builds
 * and connects the controls but leaves the combos empty; InitDialog fills them from m_pRoute,
 * which therefore has to be set first. Choosing a curve or a plate refreshes the fields that
 * depend on it. OnCompute gathers the fields into a settings record, passes it to
 * ComputeSuperelevation and shows the returned rows. The grid is the only store of those rows:
 * TableRows reads them back from its cells, while OnOK copies the combo choices into public
 * members.
 */
#include "tools/ui/slope_auto_dlg.h"

#include "model/records.h"
#include "model/route.h"
#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "platform/text_utilities.h"
#include "platform/ui/enter_as_tab.h"
#include "platform/ui/grid_ctrl.h"
#include "platform/ui/text_utilities_qt.h"
#include "tools/superelevation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <string>

namespace {

const QColor kTableBackground(255, 255, 224);
// Column 0 is the grid's fixed column and holds the running row number, so the data starts at
// column 1.
constexpr int kChainageColumn = 1;
constexpr int kLeftColumn = 2;
constexpr int kRightColumn = 3;
// The JD chainage shown beside the curve.
constexpr int kJdChainageLength = 24;

double ReadNumber(const QLineEdit* edit) {
    return ondrava::ParseDoubleC(QStringToAnsi(edit->text()));
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// A plate the carriageway does not start with: a median or a green strip.
bool IsStrip(const QString& name) {
    // The whole name must match; a longer name that merely contains one of these words counts as a
    // carriageway plate.
    return name == QStringLiteral("绿化带") || name == QStringLiteral("中分带");
}

// The literals here are UTF-8 while the message box takes GBK, hence the conversion. The result is
// the id of the pressed button, which OnCompute compares with IDYES.
int Ask(const char* utf8, unsigned type) {
    return MessageBoxGB2312(ondrava::Utf8ToGbk(utf8).c_str(), type);
}

} // namespace

// Every control gets this dialog as its parent, which deletes it, so the destructor has nothing to
// do. Nothing here reads m_pRoute, because the caller can only set it once the object exists.
CSlopeAutoDlg::CSlopeAutoDlg(QWidget* parent) : CModalDialog(parent) {
    setWindowTitle(QStringLiteral("自动超高计算"));
    setObjectName(QString::number(kDialogId));

    auto combo = [this](int id) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::number(id));
        return c;
    };
    auto edit = [this](int id, bool readOnly = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        e->setReadOnly(readOnly);
        e->setMinimumWidth(90);
        return e;
    };
    jd_ = combo(kJdComboId);
    leftPlate_ = combo(kLeftPlateComboId);
    rightPlate_ = combo(kRightPlateComboId);
    method_ = combo(kMethodComboId);
    transition_ = combo(kTransitionComboId);
    // The entries of these two arrive only in InitDialog, so their width has to follow the
    // contents.
    for (QComboBox* c : {method_, transition_}) c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    turn_ = edit(kTurnEditId, true);
    spiralIn_ = edit(kSpiralInEditId, true);
    spiralOut_ = edit(kSpiralOutEditId, true);
    jdChainage_ = edit(kJdChainageEditId, true);
    runoffIn_ = edit(kRunoffInEditId);
    runoffOut_ = edit(kRunoffOutEditId);
    superelevation_ = edit(kSuperelevationEditId);
    leftCrossfall_ = edit(kLeftCrossfallEditId);
    rightCrossfall_ = edit(kRightCrossfallEditId);
    leftCheck_ = new QCheckBox(QStringLiteral("左板块"), this);
    leftCheck_->setObjectName(QString::number(kLeftCheckId));
    rightCheck_ = new QCheckBox(QStringLiteral("右板块"), this);
    rightCheck_->setObjectName(QString::number(kRightCheckId));

    table_ = new CGridCtrl(this);
    table_->setObjectName(QString::number(kTableId));
    table_->SetTextBkColor(kTableBackground);
    table_->SetColumnCount(4);
    // Just the title row until something is computed. TableRows relies on row 0 being the title
    // and returns an empty list in this state.
    table_->SetRowCount(1);
    table_->SetFixedRowCount(1);
    table_->SetFixedColumnCount(1);
    const int widths[] = {36, 120, 80, 80};
    for (int col = 0; col < 4; ++col) table_->SetColumnWidth(col, widths[col]);
    table_->SetItemText(0, kChainageColumn, QStringLiteral("变化点桩号"));
    table_->SetItemText(0, kLeftColumn, QStringLiteral("左"));
    table_->SetItemText(0, kRightColumn, QStringLiteral("右"));

    compute_ = new QPushButton(QStringLiteral("计算"), this);
    compute_->setObjectName(QString::number(kComputeButtonId));
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setObjectName(QStringLiteral("1"));
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("2"));
    // No default button: Enter is the filter's to give meaning.
    for (QPushButton* button : {compute_, ok_, cancel_}) button->setAutoDefault(false);

    auto* fields = new QGridLayout;
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    fields->addWidget(label("交点"), 0, 0);
    fields->addWidget(jd_, 0, 1);
    fields->addWidget(label("转向半径"), 0, 2);
    fields->addWidget(turn_, 0, 3);
    fields->addWidget(label("交点桩号"), 0, 4);
    fields->addWidget(jdChainage_, 0, 5);
    fields->addWidget(label("第一缓和曲线长"), 1, 0);
    fields->addWidget(spiralIn_, 1, 1);
    fields->addWidget(label("第二缓和曲线长"), 1, 2);
    fields->addWidget(spiralOut_, 1, 3);
    fields->addWidget(label("前超高渐变长"), 2, 0);
    fields->addWidget(runoffIn_, 2, 1);
    fields->addWidget(label("后超高渐变长"), 2, 2);
    fields->addWidget(runoffOut_, 2, 3);
    fields->addWidget(label("超高横坡(%)"), 2, 4);
    fields->addWidget(superelevation_, 2, 5);
    fields->addWidget(leftCheck_, 3, 0);
    fields->addWidget(leftPlate_, 3, 1);
    fields->addWidget(label("横坡(%)"), 3, 2);
    fields->addWidget(leftCrossfall_, 3, 3);
    fields->addWidget(rightCheck_, 4, 0);
    fields->addWidget(rightPlate_, 4, 1);
    fields->addWidget(label("横坡(%)"), 4, 2);
    fields->addWidget(rightCrossfall_, 4, 3);
    fields->addWidget(label("计算方法"), 5, 0);
    fields->addWidget(method_, 5, 1);
    fields->addWidget(label("渐变方式"), 5, 2);
    fields->addWidget(transition_, 5, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(compute_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    resize(640, 520);

    // Enter moves on as Tab does; in a button it presses the button.
    ondrava::CEnterAsTab* enter = ondrava::CEnterAsTab::Install(
        this, {jd_, runoffIn_, runoffOut_, superelevation_, leftCheck_, leftPlate_, leftCrossfall_, rightCheck_,
               rightPlate_, rightCrossfall_, method_, transition_});
    // The buttons are watched apart from the fields above because Enter has to press them instead
    // of moving the focus on.
    for (QPushButton* button : {compute_, ok_, cancel_}) enter->WatchAction(button, button);

    // The combos report currentIndexChanged for changes made by code as well, which is why
    // InitDialog blocks them. The check boxes use clicked, which setChecked does not emit, so code
    // that ticks or clears a box must refresh the column title itself.
    connect(compute_, &QPushButton::clicked, this, &CSlopeAutoDlg::OnCompute);
    connect(ok_, &QPushButton::clicked, this, &CSlopeAutoDlg::OnOK);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(jd_, &QComboBox::currentIndexChanged, this, &CSlopeAutoDlg::OnJdChanged);
    connect(leftPlate_, &QComboBox::currentIndexChanged, this, &CSlopeAutoDlg::OnLeftPlateChanged);
    connect(rightPlate_, &QComboBox::currentIndexChanged, this, &CSlopeAutoDlg::OnRightPlateChanged);
    connect(leftCheck_, &QCheckBox::clicked, this, &CSlopeAutoDlg::OnLeftCheck);
    connect(rightCheck_, &QCheckBox::clicked, this, &CSlopeAutoDlg::OnRightCheck);
}

CSlopeAutoDlg::~CSlopeAutoDlg() = default;

// Fills the combos with their signals blocked, then calls the change handlers by hand. Unblocked,
// the first addItem on an empty combo would already select it and run a handler on half-filled
// controls. The blockers last to the end of the function, so each handler runs once here.
void CSlopeAutoDlg::InitDialog() {
    const QSignalBlocker blockJd(jd_);
    const QSignalBlocker blockLeft(leftPlate_);
    const QSignalBlocker blockRight(rightPlate_);
    method_->clear();
    method_->addItems({QStringLiteral("先外侧再一起旋转"), QStringLiteral("内外侧同时旋转")});
    method_->setCurrentIndex(0);
    transition_->clear();
    transition_->addItems({QStringLiteral("线性过渡"), QStringLiteral("三次抛物线过渡")});
    transition_->setCurrentIndex(0);
    // Starting values only: with a route, the plate handlers replace the crossfalls and
    // OnJdChanged the two runoff lengths.
    for (QLineEdit* e : {runoffIn_, runoffOut_, superelevation_, leftCrossfall_, rightCrossfall_})
        e->setText(QStringLiteral("0"));
    leftCheck_->setChecked(true);
    rightCheck_->setChecked(true);
    jd_->clear();
    leftPlate_->clear();
    rightPlate_->clear();
    // Without a route the three route combos stay empty and the fields keep their zeros; OnCompute
    // then returns at once.
    if (m_pRoute == nullptr) return;

    // The start and end points have no curve.
    const int offered = ondrava::SuperelevationJdCount(*m_pRoute);
    // Combo entry n stands for intersection point n + 1, since point 0 is skipped. OnJdChanged and
    // OnCompute add the 1 back, so an entry must be added for each index, even when its name is
    // blank.
    for (int index = 1; index <= offered; ++index) {
        JD_POINT point{};
        m_pRoute->GetJd(&point, index, false);
        jd_->addItem(AnsiFieldToQString(point.Name));
    }
    FillPlates(SS_LEFT, leftPlate_, leftCheck_);
    FillPlates(SS_RIGHT, rightPlate_, rightCheck_);
    // The handlers read both the combo choice and the check box, so they have to come after
    // FillPlates has settled the two.
    OnLeftPlateChanged();
    OnRightPlateChanged();
    if (jd_->count() > 0) jd_->setCurrentIndex(0);
    // Runs last because it ends by moving the focus to the superelevation field, the first value
    // the user has to supply.
    OnJdChanged();
}

// Fills one side's combo and selects its carriageway: the first plate flagged Main, otherwise a
// choice by name. Needs a route, an empty combo and blocked signals, all of which InitDialog
// provides. One entry is added per plate so that the combo index remains the plate's ordinal.
void CSlopeAutoDlg::FillPlates(int side, QComboBox* combo, QCheckBox* check) {
    const int count = m_pRoute->GetSideTransectCount(side);
    int main = -1;
    for (int n = 0; n < count; ++n) {
        TRANSECT_PLATE plate{};
        m_pRoute->GetSideTransect(&plate, side, n);
        combo->addItem(AnsiFieldToQString(plate.Name));
        if (plate.Main != 0 && main < 0) main = n;
    }
    // A side without plates is switched off entirely. Its combo index stays -1, which OnOK passes
    // on to the caller.
    if (count == 0) {
        check->setChecked(false);
        check->setEnabled(false);
        combo->setEnabled(false);
        return;
    }
    check->setEnabled(true);
    combo->setEnabled(true);
    // Without a main plate the carriageway is the first plate beyond a median or a green strip.
    if (main < 0) main = count > 1 && IsStrip(combo->itemText(0)) ? 1 : 0;
    // For example, 中分带 followed by another plate, neither flagged Main, selects index 1; a lone
    // 中分带 selects index 0, as there is nothing beyond it.
    combo->setCurrentIndex(main);
}

// Shows the data of the chosen curve. An empty combo has index -1 and so asks for point 0. When no
// curve can be read, the four read-only fields are cleared but the runoff lengths keep their text.
void CSlopeAutoDlg::OnJdChanged() {
    ondrava::SuperelevationCurve curve;
    if (m_pRoute == nullptr || ondrava::ReadSuperelevationCurve(*m_pRoute, jd_->currentIndex() + 1, &curve) == 0) {
        for (QLineEdit* e : {turn_, spiralIn_, spiralOut_, jdChainage_}) e->clear();
        return;
    }
    // The sign of the deflection gives the direction: negative is a left turn, so a deflection of
    // -0.3 with radius 250 shows 左转R=250.000.
    turn_->setText(Text(ondrava::FormatC(curve.deflection < 0.0 ? "左转R=%7.3f" : "右转R=%7.3f", curve.radius)));
    const QString in = Text(ondrava::FormatC("%7.3f", curve.spiralIn));
    const QString out = Text(ondrava::FormatC("%7.3f", curve.spiralOut));
    spiralIn_->setText(in);
    // The runoff lengths are overwritten with the spiral lengths on every change of curve, so
    // values typed for the previous curve are lost.
    runoffIn_->setText(in);
    spiralOut_->setText(out);
    runoffOut_->setText(out);
    jdChainage_->setText(AnsiToQString(m_pRoute->FormatChainage(curve.chainage, kJdChainageLength, true)));
    FocusEdit(superelevation_);
}

// Copies the plate's normal crossfall into the editable field. If no plate is selected or it
// cannot be read, the field keeps its text, but the column title is renewed either way.
void CSlopeAutoDlg::OnLeftPlateChanged() {
    if (m_pRoute != nullptr && leftPlate_->currentIndex() >= 0) {
        TRANSECT_PLATE plate{};
        if (m_pRoute->GetSideTransect(&plate, SS_LEFT, leftPlate_->currentIndex())) {
            const double slope = plate.Slope;
            // The sign is written separately from the magnitude so that a rising slope gets an
            // explicit plus: -1.5 gives "-1.50", 2 gives "+2.00" and 0 gives "+0.00".
            leftCrossfall_->setText(Text(ondrava::FormatC(slope < 0.0 ? "-%4.2f" : "+%4.2f", std::fabs(slope))));
        }
    }
    RetitleColumn(kLeftColumn, QStringLiteral("左"), leftPlate_, leftCheck_);
}

void CSlopeAutoDlg::OnRightPlateChanged() {
    if (m_pRoute != nullptr && rightPlate_->currentIndex() >= 0) {
        TRANSECT_PLATE plate{};
        if (m_pRoute->GetSideTransect(&plate, SS_RIGHT, rightPlate_->currentIndex()))
            rightCrossfall_->setText(Text(ondrava::FormatShownC("%7.2f", double{plate.Slope})));
    }
    RetitleColumn(kRightColumn, QStringLiteral("右"), rightPlate_, rightCheck_);
}

// Clearing the box disables the plate combo and drops the plate name from the title. The crossfall
// field stays enabled and OnCompute still reads it; the side is excluded through
// settings.leftSide.
void CSlopeAutoDlg::OnLeftCheck() {
    leftPlate_->setEnabled(leftCheck_->isChecked());
    RetitleColumn(kLeftColumn, QStringLiteral("左"), leftPlate_, leftCheck_);
}

void CSlopeAutoDlg::OnRightCheck() {
    rightPlate_->setEnabled(rightCheck_->isChecked());
    RetitleColumn(kRightColumn, QStringLiteral("右"), rightPlate_, rightCheck_);
}

// Depends on the check box as well as the combo, so it has to be called after a change to either.
// An unchecked side keeps the dash, as in "左-".
void CSlopeAutoDlg::RetitleColumn(int col, const QString& side, const QComboBox* combo, const QCheckBox* check) {
    const QString name = check->isChecked() ? combo->currentText() : QString();
    table_->SetItemText(0, col, side + QStringLiteral("-") + name);
    table_->viewport()->update();
}

// Selecting the whole text lets the next keystroke replace the old value.
void CSlopeAutoDlg::FocusEdit(QLineEdit* edit) {
    edit->setFocus();
    edit->selectAll();
}

// Reads the fields afresh on each press. Every early return leaves the table as it was, so rows
// from a previous run stay until a new run succeeds. The transition law is not among the settings:
// it does not affect these rows and is only handed on by OnOK.
void CSlopeAutoDlg::OnCompute() {
    // Without a curve there is nothing to compute.
    ondrava::SuperelevationCurve curve;
    if (m_pRoute == nullptr || ondrava::ReadSuperelevationCurve(*m_pRoute, jd_->currentIndex() + 1, &curve) == 0)
        return;
    ondrava::SuperelevationSettings settings;
    settings.runoffIn = ReadNumber(runoffIn_);
    settings.runoffOut = ReadNumber(runoffOut_);
    settings.superelevation = ReadNumber(superelevation_);
    settings.leftCrossfall = ReadNumber(leftCrossfall_);
    settings.rightCrossfall = ReadNumber(rightCrossfall_);
    // Index 1 is the second entry InitDialog adds, 内外侧同时旋转; the order of the entries there and
    // this test must agree.
    settings.rotation = method_->currentIndex() == 1 ? ondrava::SuperelevationRotation::BothTogether
                                                     : ondrava::SuperelevationRotation::OuterFirst;
    settings.leftSide = leftCheck_->isChecked();
    settings.rightSide = rightCheck_->isChecked();

    // Only the magnitude counts, as the direction comes from the curve. An entry of -6 is computed
    // as 6 and written back as 6.000, so the field shows the value used.
    if (settings.superelevation < 0.0) {
        settings.superelevation = -settings.superelevation;
        superelevation_->setText(Text(ondrava::FormatC("%4.3f", settings.superelevation)));
    }
    // Zero is allowed but has to be confirmed. The second button, No, is the default, so a stray
    // Enter returns to the field.
    if (settings.superelevation == 0.0 &&
        Ask("超高横坡设置为 0 吗?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        FocusEdit(superelevation_);
        return;
    }

    std::vector<ondrava::SuperelevationRow> rows;
    const int code = ondrava::ComputeSuperelevation(*m_pRoute, curve, settings, &rows);
    // The computation refuses a raised crossfall on the inside of the curve; the focus goes to the
    // field of whichever side is the inner one.
    if (code == ondrava::kInnerCrossfallRaised) {
        Ask("内侧横坡不能为+坡.", MB_OK);
        FocusEdit(ondrava::InnerSideIsLeft(curve) ? leftCrossfall_ : rightCrossfall_);
        return;
    }
    if (code == ondrava::kOuterFirstImpossible) {
        Ask("横坡设置不能先旋转外侧，请选择内外侧同时旋转。", MB_OK);
        FocusEdit(superelevation_);
        return;
    }
    // Rows that could not be shown are no rows.
    table_->SetRedraw(false);
    // One more than the results, for the title row: six change points need seven rows. Result n
    // goes to grid row n + 1, and an empty result leaves the title alone.
    table_->SetRowCount(1 + static_cast<int>(rows.size()));
    for (int n = 0; n < static_cast<int>(rows.size()); ++n) {
        const ondrava::SuperelevationRow& row = rows[static_cast<std::size_t>(n)];
        table_->SetItemText(n + 1, 0, QString::number(n + 1));
        table_->SetItemText(n + 1, kChainageColumn, AnsiToQString(row.station));
        table_->SetItemText(n + 1, kLeftColumn, Text(row.left));
        table_->SetItemText(n + 1, kRightColumn, Text(row.right));
    }
    // Pairs with SetRedraw(false) above; a return added between the two would leave the grid not
    // repainting.
    table_->SetRedraw(true);
    FocusEdit(superelevation_);
}

// Computes nothing: the table is handed over as it stands, even if fields were edited after the
// last computation. The plate indices are stored whether or not their side is checked.
void CSlopeAutoDlg::OnOK() {
    m_nLeftPlate = leftPlate_->currentIndex();
    m_nRightPlate = rightPlate_->currentIndex();
    m_nTransition = transition_->currentIndex();
    accept();
}

// Starts at row 1 to skip the titles and returns the texts exactly as shown, without the row
// numbers.
std::vector<std::array<QString, 3>> CSlopeAutoDlg::TableRows() const {
    std::vector<std::array<QString, 3>> rows;
    for (int row = 1; row < table_->GetRowCount(); ++row)
        rows.push_back({table_->GetItemText(row, kChainageColumn), table_->GetItemText(row, kLeftColumn),
                        table_->GetItemText(row, kRightColumn)});
    return rows;
}
