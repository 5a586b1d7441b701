/*
 * Collects the points, radius and settings of a switchback curve, has
 * ondrava::ComputeSwitchbackCurve split it into two intersection points and hands the resulting
 * rows over on the clipboard. The public members carry the data: ShowMembers writes them to the
 * controls and ReadControls takes the inputs back. OnCompute reads, computes, stores and shows;
 * m_bComputed and m_resultText then tell OnConfirm whether there are rows to hand over and which.
 */
#include "tools/ui/round_calc_dlg.h"

#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "platform/text_utilities.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/enter_as_tab.h"
#include "platform/ui/text_utilities_qt.h"
#include "tools/switchback_curve.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

double ReadNumber(const QLineEdit* edit) {
    return ondrava::ParseDoubleC(QStringToAnsi(edit->text()));
}

// Fifteen significant digits hide the rounding noise of doubles: 0.1 + 0.2 shows as 0.3, not as
// 0.30000000000000004.
QString ShowNumber(double value) {
    return QString::fromStdString(ondrava::FormatShownC("%.15g", value));
}

QLineEdit* NewEdit(QWidget* parent, int id, bool readOnly = false) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setReadOnly(readOnly);
    return edit;
}

} // namespace

CRoundCalcDlg::CRoundCalcDlg(QWidget* parent) : CModalDialog(parent) {
    setWindowTitle(QStringLiteral("回头曲线分解计算"));
    setObjectName(QString::number(kDialogId));

    startX_ = NewEdit(this, kStartXEditId);
    startY_ = NewEdit(this, kStartYEditId);
    jdX_ = NewEdit(this, kJdXEditId);
    jdY_ = NewEdit(this, kJdYEditId);
    jdName_ = NewEdit(this, kJdNameEditId, true);
    endX_ = NewEdit(this, kEndXEditId);
    endY_ = NewEdit(this, kEndYEditId);
    radius_ = NewEdit(this, kRadiusEditId);
    multiple_ = new QSpinBox(this);
    multiple_->setObjectName(QString::number(kMultipleEditId));
    // The spin box clamps to this range: a caller's m_nMultiple of 12 is shown as 10, and the next
    // ReadControls stores that 10.
    multiple_->setRange(kMinMultiple, kMaxMultiple);
    jdAfterStart_ = new QCheckBox(QStringLiteral("交点在起点之后"), this);
    jdAfterStart_->setObjectName(QString::number(kJdAfterStartCheckId));
    jdBeforeEnd_ = new QCheckBox(QStringLiteral("交点在终点之前"), this);
    jdBeforeEnd_->setObjectName(QString::number(kJdBeforeEndCheckId));
    deflection_ = NewEdit(this, kDeflectionEditId, true);
    firstJdX_ = NewEdit(this, kFirstJdXEditId);
    firstJdY_ = NewEdit(this, kFirstJdYEditId);
    secondJdX_ = NewEdit(this, kSecondJdXEditId);
    secondJdY_ = NewEdit(this, kSecondJdYEditId);

    auto* fields = new QGridLayout;
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    fields->addWidget(label("X"), 0, 1);
    fields->addWidget(label("Y"), 0, 2);
    fields->addWidget(label("起点"), 1, 0);
    fields->addWidget(startX_, 1, 1);
    fields->addWidget(startY_, 1, 2);
    fields->addWidget(jdAfterStart_, 1, 3);
    fields->addWidget(label("交点1"), 2, 0);
    fields->addWidget(jdX_, 2, 1);
    fields->addWidget(jdY_, 2, 2);
    fields->addWidget(label("点名"), 3, 0);
    fields->addWidget(jdName_, 3, 1);
    fields->addWidget(label("终点"), 4, 0);
    fields->addWidget(endX_, 4, 1);
    fields->addWidget(endY_, 4, 2);
    fields->addWidget(jdBeforeEnd_, 4, 3);
    fields->addWidget(label("圆半径"), 5, 0);
    fields->addWidget(radius_, 5, 1);
    fields->addWidget(label("延长倍数"), 6, 0);
    fields->addWidget(multiple_, 6, 1);
    fields->addWidget(label("转角"), 7, 0);
    fields->addWidget(deflection_, 7, 1, 1, 2);
    fields->addWidget(label("分解后交点坐标"), 8, 0, 1, 3);
    fields->addWidget(label("交点1"), 9, 0);
    fields->addWidget(firstJdX_, 9, 1);
    fields->addWidget(firstJdY_, 9, 2);
    fields->addWidget(label("交点1-1"), 10, 0);
    fields->addWidget(secondJdX_, 10, 1);
    fields->addWidget(secondJdY_, 10, 2);

    compute_ = new QPushButton(QStringLiteral("计算"), this);
    compute_->setObjectName(QStringLiteral("1"));
    confirm_ = new QPushButton(QStringLiteral("确定"), this);
    confirm_->setObjectName(QString::number(kConfirmButtonId));
    confirm_->setEnabled(false);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(compute_);
    buttons->addWidget(confirm_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // The radius box, 计算 and 取消 are not in this list because WatchAction below gives Enter its own
    // effect there. 确定 is in it, so Enter on that button moves on and does not end the dialog.
    auto* enter = ondrava::CEnterAsTab::Install(this, {startX_, startY_, jdX_, jdY_, jdName_, endX_, endY_, multiple_,
                                                       jdAfterStart_, jdBeforeEnd_, deflection_, firstJdX_, firstJdY_,
                                                       secondJdX_, secondJdY_, confirm_});
    enter->WatchAction(compute_, compute_);
    enter->WatchAction(radius_, compute_);
    enter->WatchAction(cancel_, cancel_);

    connect(compute_, &QPushButton::clicked, this, &CRoundCalcDlg::OnCompute);
    connect(confirm_, &QPushButton::clicked, this, &CRoundCalcDlg::OnConfirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The signal is clicked because setChecked does not emit it: ShowMembers can set the checks,
    // even from within OnCompute, without starting another computation.
    for (QCheckBox* check : {jdAfterStart_, jdBeforeEnd_}) {
        connect(check, &QCheckBox::clicked, this, [this] {
            if (m_bComputed) OnCompute();
        });
    }
}

CRoundCalcDlg::~CRoundCalcDlg() = default;

void CRoundCalcDlg::InitDialog() {
    ShowMembers();
    confirm_->setEnabled(m_bComputed);
    startX_->setFocus();
}

QLineEdit* CRoundCalcDlg::Edit(int id) const {
    return findChild<QLineEdit*>(QString::number(id));
}

// Overwrites all the inputs, so text typed since the last ReadControls is lost; OnCompute
// therefore reads before it shows.
void CRoundCalcDlg::ShowMembers() {
    startX_->setText(ShowNumber(m_dStartX));
    startY_->setText(ShowNumber(m_dStartY));
    jdX_->setText(ShowNumber(m_dJdX));
    jdY_->setText(ShowNumber(m_dJdY));
    jdName_->setText(m_strJdName);
    endX_->setText(ShowNumber(m_dEndX));
    endY_->setText(ShowNumber(m_dEndY));
    radius_->setText(ShowNumber(m_dRadius));
    multiple_->setValue(m_nMultiple);
    jdAfterStart_->setChecked(m_bJdAfterStart);
    jdBeforeEnd_->setChecked(m_bJdBeforeEnd);
    deflection_->setText(m_strDeflection);
    firstJdX_->setText(ShowNumber(m_dFirstJdX));
    firstJdY_->setText(ShowNumber(m_dFirstJdY));
    secondJdX_->setText(ShowNumber(m_dSecondJdX));
    secondJdY_->setText(ShowNumber(m_dSecondJdY));
}

// The name, the deflection and the two resulting points are not read: they go only from the
// members to the boxes.
void CRoundCalcDlg::ReadControls() {
    m_dStartX = ReadNumber(startX_);
    m_dStartY = ReadNumber(startY_);
    m_dJdX = ReadNumber(jdX_);
    m_dJdY = ReadNumber(jdY_);
    m_dEndX = ReadNumber(endX_);
    m_dEndY = ReadNumber(endY_);
    m_dRadius = ReadNumber(radius_);
    m_nMultiple = multiple_->value();
    m_bJdAfterStart = jdAfterStart_->isChecked();
    m_bJdBeforeEnd = jdBeforeEnd_->isChecked();
}

// Ends in one of three ways: a message, no result, or a result. The result members change only in
// the last case, but the input members already hold what was typed in all three.
void CRoundCalcDlg::OnCompute() {
    ReadControls();
    ondrava::SwitchbackCurveInput input;
    input.start = {m_dStartX, m_dStartY};
    input.jd = {m_dJdX, m_dJdY};
    input.end = {m_dEndX, m_dEndY};
    // The name and the spirals come from the members alone: the name's box is read-only, and the
    // spirals have no box.
    input.jdName = QStringToAnsi(m_strJdName);
    input.radius = m_dRadius;
    input.spiralIn = m_dSpiralIn;
    input.spiralOut = m_dSpiralOut;
    input.multiple = m_nMultiple;
    input.jdAfterStart = m_bJdAfterStart;
    input.jdBeforeEnd = m_bJdBeforeEnd;
    const ondrava::SwitchbackCurveResult result = ondrava::ComputeSwitchbackCurve(input);
    if (!result.message.empty()) {
        ondrava::ShowUtf8Message(result.message);
        // The selected text lets a new radius be typed straight over the old one.
        radius_->setFocus();
        radius_->selectAll();
        return;
    }
    if (!result.computed) {
        // Numbers out of range: the rows of an earlier computation no longer belong to the boxes.
        m_bComputed = false;
        m_resultText.clear();
        confirm_->setEnabled(false);
        return;
    }
    // The radius is taken back from the result, so the box shows the value the computed points
    // belong to. All these members must be set before ShowMembers, which would otherwise show the
    // earlier ones.
    m_dRadius = result.radius;
    m_strDeflection = QString::fromStdString(ondrava::GbkToUtf8(result.deflectionText));
    m_dFirstJdX = result.firstJd.x;
    m_dFirstJdY = result.firstJd.y;
    m_dSecondJdX = result.secondJd.x;
    m_dSecondJdY = result.secondJd.y;
    ShowMembers();
    // Kept in GBK as delivered and converted for each clipboard call, since the QString is built
    // from UTF-8.
    m_resultText = result.text;
    ondrava::SetClipboardText(QString::fromStdString(ondrava::GbkToUtf8(m_resultText)));
    m_bComputed = true;
    confirm_->setEnabled(true);
}

void CRoundCalcDlg::OnConfirm() {
    // The button is disabled while there is no result, but the slot is public and can be called
    // directly, so the state is tested here too.
    if (!m_bComputed) return;
    ondrava::SetClipboardText(QString::fromStdString(ondrava::GbkToUtf8(m_resultText)));
    accept();
}
