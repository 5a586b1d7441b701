/*
 * Runs a dialog that solves a transition curve for its parameter, its length or one of its end
 * radii, whichever the mode selects. The public members carry the values between the widgets and
 * ComputeTransitionCurve: InitDialog shows them, and OnCompute reads the widgets back into them,
 * computes, stores the result and shows it again. A change of mode computes nothing; it only sets
 * which fields can be edited and where typing starts.
 */
#include "tools/ui/curve_calc_dlg.h"

#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/enter_as_tab.h"
#include "platform/ui/text_utilities_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

using ondrava::TransitionCurveMode;

double ReadNumber(const QLineEdit* edit) {
    return ondrava::ParseDoubleC(QStringToAnsi(edit->text()));
}

// Fifteen significant digits keep a typed decimal such as 0.1 from coming back as
// 0.10000000000000001. Since OnCompute reads the fields again, a shown result re-enters the next
// computation rounded to these digits.
QString ShowNumber(double value) {
    return QString::fromStdString(ondrava::FormatShownC("%.15g", value));
}

QLineEdit* NumberEdit(QWidget* parent, int id) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

} // namespace

CCurveCalcDlg::CCurveCalcDlg(QWidget* parent) : CModalDialog(parent) {
    setWindowTitle(QStringLiteral("缓和曲线推算"));
    setObjectName(QString::number(kDialogId));

    mode_ = new QComboBox(this);
    mode_->setObjectName(QString::number(kModeComboId));
    // The item index is the mode: it selects the row of kTable in OnModeChanged and is cast to
    // TransitionCurveMode in OnCompute, so the order of all three must agree.
    mode_->addItems({QStringLiteral("1.计算曲线参数"), QStringLiteral("2.计算缓曲长度"), QStringLiteral("3.计算开始半径"),
                     QStringLiteral("4.计算结束半径")});
    length_ = NumberEdit(this, kLengthEditId);
    startRadius_ = NumberEdit(this, kStartRadiusEditId);
    endRadius_ = NumberEdit(this, kEndRadiusEditId);
    parameter_ = NumberEdit(this, kParameterEditId);
    startLarger_ = new QCheckBox(QStringLiteral("开始半径 > 结束半径"), this);
    startLarger_->setObjectName(QString::number(kStartLargerCheckId));
    startSmaller_ = new QCheckBox(QStringLiteral("开始半径 < 结束半径"), this);
    startSmaller_->setObjectName(QString::number(kStartSmallerCheckId));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("计算方式"), this), 0, 0);
    fields->addWidget(mode_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("缓曲长度 L"), this), 1, 0);
    fields->addWidget(length_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("开始半径 R1"), this), 2, 0);
    fields->addWidget(startRadius_, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("结束半径 R2"), this), 3, 0);
    fields->addWidget(endRadius_, 3, 1);
    fields->addWidget(new QLabel(QStringLiteral("曲线参数 A"), this), 4, 0);
    fields->addWidget(parameter_, 4, 1);
    fields->addWidget(startLarger_, 5, 0, 1, 2);
    fields->addWidget(startSmaller_, 6, 0, 1, 2);

    compute_ = new QPushButton(QStringLiteral("计算"), this);
    compute_->setObjectName(QStringLiteral("1"));
    close_ = new QPushButton(QStringLiteral("关闭"), this);
    close_->setObjectName(QStringLiteral("2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(compute_);
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    auto* enter = ondrava::CEnterAsTab::Install(
        this, {mode_, length_, startRadius_, endRadius_, parameter_, startLarger_, startSmaller_});
    enter->WatchAction(compute_, compute_);
    enter->WatchAction(close_, close_);

    connect(compute_, &QPushButton::clicked, this, &CCurveCalcDlg::OnCompute);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    // Connected after the items were added, because adding the first item moves the index from -1
    // to 0 and would already call the handler.
    connect(mode_, &QComboBox::currentIndexChanged, this, &CCurveCalcDlg::OnModeChanged);
    // Each check turns the other over, so that exactly one of them stays checked.
    connect(startLarger_, &QCheckBox::clicked, this, [this] { startSmaller_->setChecked(!startLarger_->isChecked()); });
    // The clicked signal comes from the user's action and not from setChecked, so the two handlers
    // do not set each other off, nor does ShowMembers.
    connect(startSmaller_, &QCheckBox::clicked, this, [this] { startLarger_->setChecked(!startSmaller_->isChecked()); });
}

CCurveCalcDlg::~CCurveCalcDlg() = default;

void CCurveCalcDlg::InitDialog() {
    // The texts go in first, since setText would drop the selection that OnModeChanged makes.
    ShowMembers();
    mode_->setCurrentIndex(m_nMode);
    // Called directly because setCurrentIndex emits nothing when the index stays the same, as with
    // mode 0 on a fresh combo. For another mode the handler runs twice with the same outcome.
    OnModeChanged(mode_->currentIndex());
}

void CCurveCalcDlg::ShowMembers() {
    length_->setText(ShowNumber(m_dLength));
    startRadius_->setText(ShowNumber(m_dStartRadius));
    endRadius_->setText(ShowNumber(m_dEndRadius));
    parameter_->setText(ShowNumber(m_dParameter));
    startSmaller_->setChecked(m_bStartSmaller);
    startLarger_->setChecked(!m_bStartSmaller);
}

// Disabled fields are read too, so the quantity being solved for goes into the computation with
// whatever its field last showed.
void CCurveCalcDlg::ReadControls() {
    m_nMode = mode_->currentIndex();
    m_dLength = ReadNumber(length_);
    m_dStartRadius = ReadNumber(startRadius_);
    m_dEndRadius = ReadNumber(endRadius_);
    m_dParameter = ReadNumber(parameter_);
    m_bStartSmaller = startSmaller_->isChecked();
}

// Each row belongs to the combo item of the same index; the disabled number field is the one to be
// solved. The checks matter only when a radius is sought, because length, parameter and one radius
// fit two curves. With A = 100, L = 50 and R1 = 100 the curvature changes by L/A² = 0.005 from
// 0.01, so R2 is about 66.67 if the start radius is the larger, or 200 if it is the smaller.
void CCurveCalcDlg::OnModeChanged(int mode) {
    struct Enabling {
        bool length, startRadius, endRadius, parameter, checks;
        QLineEdit* CCurveCalcDlg::*focus;
    };
    static constexpr Enabling kTable[] = {
        {true, true, true, false, false, &CCurveCalcDlg::length_},
        {false, true, true, true, false, &CCurveCalcDlg::parameter_},
        {true, false, true, true, true, &CCurveCalcDlg::length_},
        {true, true, false, true, true, &CCurveCalcDlg::length_},
    };
    // A combo without a selection reports -1, which must not index the table.
    if (mode < 0 || mode >= static_cast<int>(std::size(kTable))) return;
    const Enabling& row = kTable[mode];
    m_nMode = mode;
    length_->setEnabled(row.length);
    startRadius_->setEnabled(row.startRadius);
    endRadius_->setEnabled(row.endRadius);
    parameter_->setEnabled(row.parameter);
    startLarger_->setEnabled(row.checks);
    startSmaller_->setEnabled(row.checks);
    QLineEdit* first = this->*row.focus;
    first->selectAll();
    // Focus comes after the enabling above, since a disabled widget cannot take it.
    first->setFocus();
}

void CCurveCalcDlg::OnCompute() {
    ReadControls();
    const ondrava::TransitionCurveResult result = ondrava::ComputeTransitionCurve(
        {static_cast<TransitionCurveMode>(m_nMode), m_dLength, m_dStartRadius, m_dEndRadius, m_dParameter,
         m_bStartSmaller});
    // Equal radii leave the fields and the clipboard as they were. The focus may be on a button,
    // in which case the cast gives null and nothing is selected.
    if (result.equalRadii) {
        if (auto* edit = qobject_cast<QLineEdit*>(focusWidget())) edit->selectAll();
        return;
    }
    m_dLength = result.length;
    m_dStartRadius = result.startRadius;
    m_dEndRadius = result.endRadius;
    m_dParameter = result.parameter;
    // The result text is GBK and needs converting, while the message below is passed on as UTF-8.
    // Clipboard and fields are updated before the message appears, so the new values are already
    // there while it is open.
    ondrava::SetClipboardText(QString::fromStdString(ondrava::GbkToUtf8(result.text)));
    ShowMembers();
    if (!result.message.empty()) ondrava::ShowUtf8Message(result.message);
}
