/*
 * Asks ondrava::QueryRoute about one point of the project's current route and shows the answer in
 * text boxes. UpdateData moves values between boxes and members: a save reads the mode and the
 * inputs, a load writes everything back in each box's format. OnOK saves, queries, replaces the
 * result members and loads; Step puts a new chainage in the box and then runs OnOK. InitDialog has
 * to run before the dialog is used, since the constructor checks neither radio button and leaves
 * all inputs enabled.
 */
#include "tools/ui/query_route_dlg.h"

#include "model/route.h"
#include "model/route_project.h"
#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "platform/text_utilities.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/enter_as_tab.h"
#include "platform/ui/text_utilities_qt.h"
#include "tools/route_query.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include <string>

namespace {

constexpr int kChainageTextBytes = 24;

double ReadNumber(const QLineEdit* edit) {
    return ondrava::ParseDoubleC(QStringToAnsi(edit->text()));
}

QString Shown(const char* format, double value) {
    return QString::fromStdString(ondrava::FormatShownC(format, value));
}

// The message box takes GBK. The converted string is a temporary that lives until the call
// returns, so its pointer stays valid throughout.
void ShowGbkMessage(const std::string& utf8) {
    MessageBoxGB2312(ondrava::Utf8ToGbk(utf8).c_str(), MB_OK);
}

} // namespace

CQueryRouteDlg::CQueryRouteDlg(CRouteProject& project, QWidget* parent)
    : CModalDialog(parent), project_(project) {
    setWindowTitle(QStringLiteral(" 数据查询"));
    setObjectName(QString::number(kDialogId));

    auto edit = [this](int id, bool readOnly = false) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::number(id));
        box->setReadOnly(readOnly);
        box->setMinimumWidth(110);
        return box;
    };
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };

    forward_ = new QRadioButton(QStringLiteral("道路正算"), this);
    forward_->setObjectName(QString::number(kForwardRadioId));
    inverse_ = new QRadioButton(QStringLiteral("道路反算"), this);
    inverse_->setObjectName(QString::number(kInverseRadioId));
    // The group makes the two buttons exclusive: checking one in UpdateData clears the other, and
    // inverse_ alone tells the mode.
    auto* modes = new QButtonGroup(this);
    modes->addButton(forward_);
    modes->addButton(inverse_);
    auto* modeBox = new QHBoxLayout;
    modeBox->addWidget(forward_);
    modeBox->addWidget(inverse_);
    modeBox->addStretch();

    chainage_ = edit(kChainageEditId);
    // Qt counts characters here, not bytes: 24 Chinese characters fit into the box but take 48
    // bytes in GBK. OnOK and Step therefore cut the text again by bytes before parsing it.
    chainage_->setMaxLength(kChainageTextBytes);
    offset_ = edit(kOffsetEditId);
    angle_ = edit(kAngleEditId);
    x_ = edit(kXEditId);
    y_ = edit(kYEditId);
    z_ = edit(kZEditId);
    azimuth_ = edit(kAzimuthEditId, true);
    designElevation_ = edit(kDesignElevationEditId, true);
    pointElevation_ = edit(kPointElevationEditId, true);

    auto* inputs = new QGroupBox(QStringLiteral("输入"), this);
    auto* in = new QGridLayout(inputs);
    in->addWidget(label("桩号:"), 0, 0);
    in->addWidget(chainage_, 0, 1);
    in->addWidget(label("偏距:"), 1, 0);
    in->addWidget(offset_, 1, 1);
    in->addWidget(label("左- 右+"), 1, 2);
    in->addWidget(label("角度:"), 2, 0);
    in->addWidget(angle_, 2, 1);
    in->addWidget(label("0  -- 180"), 2, 2);
    in->addWidget(label("坐标X"), 0, 3);
    in->addWidget(x_, 0, 4);
    in->addWidget(label("坐标Y"), 1, 3);
    in->addWidget(y_, 1, 4);
    in->addWidget(label("坐标Z"), 2, 3);
    in->addWidget(z_, 2, 4);
    in->addWidget(label("方位角"), 3, 0);
    in->addWidget(azimuth_, 3, 1);
    in->addWidget(label("设计高"), 3, 3);
    in->addWidget(designElevation_, 3, 4);
    in->addWidget(label("点  高"), 4, 3);
    in->addWidget(pointElevation_, 4, 4);

    // These id lists, the titles below and the pointer arrays in UpdateData share one order;
    // changing it in one place alone puts values under the wrong title.
    const int leftIds[4] = {kLeftXEditId, kLeftYEditId, kLeftWidthEditId, kLeftElevationEditId};
    const int rightIds[4] = {kRightXEditId, kRightYEditId, kRightWidthEditId, kRightElevationEditId};
    auto* stakes = new QGroupBox(QStringLiteral("边桩"), this);
    auto* st = new QGridLayout(stakes);
    const char* const stakeTitles[4] = {"X", "Y", "宽度", "高程"};
    for (int i = 0; i < 4; ++i) {
        st->addWidget(label(stakeTitles[i]), 0, i + 1, Qt::AlignCenter);
        left_[i] = edit(leftIds[i], true);
        right_[i] = edit(rightIds[i], true);
        st->addWidget(left_[i], 1, i + 1);
        st->addWidget(right_[i], 2, i + 1);
    }
    st->addWidget(label("左边桩"), 1, 0);
    st->addWidget(label("右边桩"), 2, 0);

    auto* breaks = new QGroupBox(QStringLiteral("超欠挖"), this);
    auto* br = new QGridLayout(breaks);
    const char* const breakTitles[6] = {"向内(超)", "向外(欠)", "向上", "向下", "向左", "向右"};
    // Two pairs of title and box share a row. For i = 3 the row is 3 / 2 = 1 and the title column
    // (3 % 2) * 2 = 2, so 向下 stands in column 2 and its box in column 3.
    for (int i = 0; i < 6; ++i) {
        breaks_[i] = edit(kBreakEditIds[i], true);
        br->addWidget(label(breakTitles[i]), i / 2, (i % 2) * 2);
        br->addWidget(breaks_[i], i / 2, (i % 2) * 2 + 1);
    }

    compute_ = new QPushButton(QStringLiteral("计算"), this);
    compute_->setObjectName(QStringLiteral("1"));
    compute_->setDefault(true);
    copy_ = new QPushButton(QStringLiteral("复制"), this);
    copy_->setObjectName(QString::number(kCopyButtonId));
    previous_ = new QPushButton(QStringLiteral("上一个"), this);
    previous_->setObjectName(QString::number(kPreviousButtonId));
    next_ = new QPushButton(QStringLiteral("下一个"), this);
    next_->setObjectName(QString::number(kNextButtonId));
    close_ = new QPushButton(QStringLiteral("关闭"), this);
    close_->setObjectName(QStringLiteral("2"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {compute_, copy_, previous_, next_}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(modeBox);
    layout->addWidget(inputs);
    layout->addWidget(stakes);
    layout->addWidget(breaks);
    layout->addLayout(buttons);

    // The boxes typed in one after the other; Enter elsewhere reaches 计算.
    ondrava::CEnterAsTab::Install(this, {chainage_, offset_, x_, y_});
    connect(compute_, &QPushButton::clicked, this, &CQueryRouteDlg::OnOK);
    connect(copy_, &QPushButton::clicked, this, &CQueryRouteDlg::OnCopy);
    connect(previous_, &QPushButton::clicked, this, &CQueryRouteDlg::OnPrevious);
    connect(next_, &QPushButton::clicked, this, &CQueryRouteDlg::OnNext);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // A click emits clicked but setChecked does not, so UpdateData(false) can check a radio button
    // without starting SetMode again.
    connect(forward_, &QRadioButton::clicked, this, &CQueryRouteDlg::OnForward);
    connect(inverse_, &QRadioButton::clicked, this, &CQueryRouteDlg::OnInverse);
}

CQueryRouteDlg::~CQueryRouteDlg() = default;

// The focus comes last because Qt ignores setFocus on a disabled box, and EnableInputs decides
// which boxes are enabled.
void CQueryRouteDlg::InitDialog() {
    UpdateData(false);
    EnableInputs();
    FocusFirstInput();
}

// The group boxes' layouts become the parents of most edits, so this relies on findChild searching
// all levels. An id that belongs to no line edit, such as a button's, gives nullptr.
QLineEdit* CQueryRouteDlg::Edit(int id) const {
    return findChild<QLineEdit*>(QString::number(id));
}

// Each '*' becomes one space, so the text keeps its length. The box is written only if it holds a
// mark, because setText also moves the cursor and drops the selection.
void CQueryRouteDlg::BlankChainageMarks() {
    QString text = chainage_->text();
    if (text.contains(QLatin1Char('*'))) chainage_->setText(text.replace(QLatin1Char('*'), QLatin1Char(' ')));
}

// Members filled by a query can be more precise than the boxes: an X of 1234.56789 is shown as
// 1234.5679, and the next save brings back the rounded value.
void CQueryRouteDlg::UpdateData(bool save) {
    BlankChainageMarks();
    if (save) {
        m_bInverse = inverse_->isChecked();
        m_strChainage = chainage_->text();
        m_dOffset = ReadNumber(offset_);
        m_dAngle = ReadNumber(angle_);
        m_dX = ReadNumber(x_);
        m_dY = ReadNumber(y_);
        m_dZ = ReadNumber(z_);
        return;
    }
    (m_bInverse ? inverse_ : forward_)->setChecked(true);
    // The member can bring marks of its own from FormatChainage or a query's chainageText;
    // BlankChainageMarks cleans only the box.
    m_strChainage.replace(QLatin1Char('*'), QLatin1Char(' '));
    chainage_->setText(m_strChainage);
    offset_->setText(Shown("%8.3f", m_dOffset));
    // Five decimals of a packed d.mmss angle reach a tenth of a second: 45.30155 is 45 degrees, 30
    // minutes, 15.5 seconds.
    angle_->setText(Shown("%8.5f", m_dAngle));
    x_->setText(Shown("%8.4f", m_dX));
    y_->setText(Shown("%8.4f", m_dY));
    z_->setText(Shown("%.15g", m_dZ));
    azimuth_->setText(m_strAzimuth);
    designElevation_->setText(m_strDesignElevation);
    pointElevation_->setText(m_strPointElevation);
    const QString* left[4] = {&m_strLeftX, &m_strLeftY, &m_strLeftWidth, &m_strLeftElevation};
    const QString* right[4] = {&m_strRightX, &m_strRightY, &m_strRightWidth, &m_strRightElevation};
    for (int i = 0; i < 4; ++i) {
        left_[i]->setText(*left[i]);
        right_[i]->setText(*right[i]);
    }
    for (int i = 0; i < 6; ++i)
        breaks_[i]->setText(m_strBreaks[i]);
}

void CQueryRouteDlg::EnableInputs() {
    for (QLineEdit* box : {chainage_, offset_, angle_}) box->setEnabled(!m_bInverse);
    for (QLineEdit* box : {x_, y_, z_}) box->setEnabled(m_bInverse);
}

void CQueryRouteDlg::FocusFirstInput() {
    QLineEdit* first = m_bInverse ? x_ : chainage_;
    first->setFocus();
    first->selectAll();
}

// The save comes first to keep what was typed. It also reads the mode from the radio buttons, so
// m_bInverse must be set after it; that way the slots also work when called directly, and the load
// then checks the right button.
void CQueryRouteDlg::SetMode(bool inverse) {
    UpdateData(true);
    m_bInverse = inverse;
    EnableInputs();
    UpdateData(false);
    FocusFirstInput();
}

void CQueryRouteDlg::OnForward() {
    SetMode(false);
}

void CQueryRouteDlg::OnInverse() {
    SetMode(true);
}

void CQueryRouteDlg::OnOK() {
    UpdateData(true);
    // Fetched for each query and not stored, so the dialog follows a change of the current route.
    // Without a route the inputs are saved but the earlier results stay in the boxes.
    const CRoute* route = project_.GetCurrentRoute();
    if (route == nullptr) return;
    const std::string text = ondrava::CutGbk(QStringToAnsi(m_strChainage), kChainageTextBytes);

    ondrava::RouteQueryInput input;
    input.inverse = m_bInverse;
    input.chainage = route->ParseChainage(text);
    input.offset = m_dOffset;
    input.angleDms = m_dAngle;
    input.x = m_dX;
    input.y = m_dY;
    input.z = m_dZ;
    const ondrava::RouteQueryResult r = ondrava::QueryRoute(project_, input);
    for (const std::string& message : r.messages)
        ShowGbkMessage(message);

    // Every result of an earlier query goes, also when this one finds nothing.
    m_strAzimuth = AnsiToQString(r.azimuth);
    m_strDesignElevation = AnsiToQString(r.designElevation);
    m_strPointElevation = AnsiToQString(r.pointElevation);
    m_strLeftX = AnsiToQString(r.leftX);
    m_strLeftY = AnsiToQString(r.leftY);
    m_strLeftWidth = AnsiToQString(r.leftWidth);
    m_strLeftElevation = AnsiToQString(r.leftElevation);
    m_strRightX = AnsiToQString(r.rightX);
    m_strRightY = AnsiToQString(r.rightY);
    m_strRightWidth = AnsiToQString(r.rightWidth);
    m_strRightElevation = AnsiToQString(r.rightElevation);
    for (int i = 0; i < 6; ++i)
        m_strBreaks[i] = AnsiToQString(r.breaks[i]);
    // The inputs are replaced only with code 1; otherwise what was typed stays. X and Y change
    // only if the query placed a point, and Z is not changed here at all.
    if (r.code == 1) {
        if (!r.chainageText.empty()) m_strChainage = AnsiToQString(r.chainageText);
        if (r.pointPlaced) {
            m_dX = r.x;
            m_dY = r.y;
        }
        m_dOffset = ondrava::QueryShownOffset(r.offset, r.angle);
        m_dAngle = ondrava::QueryShownAngle(r.angle);
    }
    UpdateData(false);
    FocusFirstInput();
}

// Reads the boxes and not the members, so text typed since the last query is copied too. An empty
// box still gives a field, which keeps the line at nine fields and eight tabs.
void CQueryRouteDlg::OnCopy() {
    QStringList fields;
    for (const QLineEdit* box : {chainage_, offset_, angle_, x_, y_, z_, azimuth_, designElevation_, pointElevation_})
        fields << box->text();
    if (ondrava::SetClipboardText(fields.join(QLatin1Char('\t')))) ShowGbkMessage("已复制到剪切板");
}

void CQueryRouteDlg::OnPrevious() {
    Step(-kStepLength);
}

void CQueryRouteDlg::OnNext() {
    Step(kStepLength);
}

void CQueryRouteDlg::Step(double step) {
    UpdateData(true);
    const CRoute* route = project_.GetCurrentRoute();
    if (route == nullptr) return;
    const double chainage = route->ParseChainage(ondrava::CutGbk(QStringToAnsi(m_strChainage), kChainageTextBytes));
    const double next = route->GetNextStakeChainage(true, true, step, chainage);
    m_strChainage = AnsiToQString(route->FormatChainage(next, kChainageTextBytes, false));
    // The new chainage must be in the box before OnOK, which starts by reading the boxes and would
    // otherwise put the old one back into the member.
    UpdateData(false);
    OnOK();
}
