/*
 * Lets the user edit the input of a compound-curve computation and puts its text result on the
 * clipboard. The state lives in m_values and the result members; ReadBoxes copies the boxes in,
 * ShowValues copies the members out, and ValueOf ties a control id to its double. The constructor
 * leaves the boxes empty, so InitDialog must run after the caller has filled in m_values.
 * OnCompute makes the full trip from boxes through ComputeOvateCurve and back, and sets
 * m_bComputed, without which OnCopy and OnFinish do nothing. The radios bypass ReadBoxes: a click
 * changes m_values at once and ApplyEnabling follows.
 */
#include "tools/ui/ovate_dialog.h"

#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "platform/text_utilities.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/enter_as_tab.h"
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

namespace {

using ondrava::OvateCurveStatus;

// Fifteen significant digits give a typed decimal back as it was typed: 0.1 stays 0.1, where
// seventeen digits would give 0.10000000000000001. ReadBoxes parses this text again, so digits
// past the fifteenth do not survive a show followed by a read.
QString ShowNumber(double value) {
    return QString::fromStdString(ondrava::FormatShownC("%.15g", value));
}

// Fixed at four decimals, which loses digits, but only for display: the parameter boxes are
// read-only and ReadBoxes does not parse them.
QString ShowParameter(double value) {
    return QString::fromStdString(ondrava::FormatShownC("%8.4f", value));
}

// The boxes the user types in. ReadBoxes and ShowValues dereference both Box(id) and ValueOf(id)
// unchecked, so an id added here needs a box made in the constructor and a case in ValueOf.
constexpr int kEditIds[] = {
    COvateDialog::kStartXId,      COvateDialog::kStartYId,  COvateDialog::kJd1XId,
    COvateDialog::kJd1YId,        COvateDialog::kJd2XId,    COvateDialog::kJd2YId,
    COvateDialog::kEndXId,        COvateDialog::kEndYId,    COvateDialog::kSpiral1Id,
    COvateDialog::kStartRadiusId, COvateDialog::kRadius1Id, COvateDialog::kSpiral2Id,
    COvateDialog::kRadius2Id,     COvateDialog::kSpiral3Id, COvateDialog::kEndRadiusId,
    COvateDialog::kArc1Id,        COvateDialog::kArc2Id,
};
// The read-only boxes, listed so that Enter is watched in them too. The three parameter ids have
// no case in ValueOf, so this list cannot be used in a loop like the one in ReadBoxes.
constexpr int kResultIds[] = {COvateDialog::kNjd1XId,       COvateDialog::kNjd1YId,
                              COvateDialog::kNjd2XId,       COvateDialog::kNjd2YId,
                              COvateDialog::kParameterA1Id, COvateDialog::kParameterA2Id,
                              COvateDialog::kParameterA3Id};

} // namespace

COvateDialog::COvateDialog(std::function<void()> showTransitionTool, QWidget* parent)
    : CModalDialog(parent), showTransitionTool_(std::move(showTransitionTool)) {
    setWindowTitle(QStringLiteral("普通曲线分解"));
    setObjectName(QString::number(kDialogId));

    // The object name is the only link between a control and its id: no pointer is kept, and Box,
    // Button and Radio search by this name. Each id must therefore be unique among controls of one
    // class.
    auto box = [this](int id, bool readOnly = false) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(id));
        edit->setMinimumWidth(150);
        edit->setReadOnly(readOnly);
        return edit;
    };
    auto button = [this](int id, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        // No default button: Enter is the filter's to give meaning.
        b->setAutoDefault(false);
        return b;
    };
    auto radio = [this](int id, const char* text) {
        auto* r = new QRadioButton(QString::fromUtf8(text), this);
        r->setObjectName(QString::number(id));
        return r;
    };
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };

    // Single or double intersection point, and the points.
    QRadioButton* single = radio(kSingleJdRadioId, "单交点");
    QRadioButton* twin = radio(kDoubleJdRadioId, "双交点");
    // The group makes the two radios exclude each other; the arc radios get a group of their own,
    // so that the two choices stay independent.
    auto* jdGroup = new QButtonGroup(this);
    jdGroup->addButton(single);
    jdGroup->addButton(twin);
    auto* points = new QGroupBox(QStringLiteral("交点坐标"), this);
    auto* pointGrid = new QGridLayout(points);
    pointGrid->addWidget(single, 0, 0);
    pointGrid->addWidget(twin, 0, 1);
    pointGrid->addWidget(label("X"), 1, 1);
    pointGrid->addWidget(label("Y"), 1, 2);
    const struct {
        const char* name;
        int x, y;
    } pointRows[] = {{"起点", kStartXId, kStartYId},
                     {"交点1", kJd1XId, kJd1YId},
                     {"交点2", kJd2XId, kJd2YId},
                     {"终点", kEndXId, kEndYId}};
    int row = 2;
    for (const auto& p : pointRows) {
        pointGrid->addWidget(label(p.name), row, 0);
        pointGrid->addWidget(box(p.x), row, 1);
        pointGrid->addWidget(box(p.y), row, 2);
        ++row;
    }

    // The curve: radii, spirals and their parameters.
    auto* curve = new QGroupBox(QStringLiteral("曲线要素"), this);
    auto* curveGrid = new QGridLayout(curve);
    QPushButton* startTool = button(kStartRadiusToolId, "...");
    QPushButton* endTool = button(kEndRadiusToolId, "...");
    for (QPushButton* tool : {startTool, endTool})
        tool->setMaximumWidth(32);
    curveGrid->addWidget(label("开始半径"), 0, 0);
    curveGrid->addWidget(box(kStartRadiusId), 0, 1);
    curveGrid->addWidget(startTool, 0, 2);
    // Rows with a null parameter are the arcs, which have no spiral parameter. The others get a
    // second, read-only box in columns 3 and 4, leaving column 2 to the "..." buttons.
    const struct {
        const char* name;
        int id;
        const char* parameter;
        int parameterId;
    } curveRows[] = {{"第一缓曲长", kSpiral1Id, "参数A1", kParameterA1Id},
                     {"圆1半径", kRadius1Id, nullptr, 0},
                     {"第二缓曲长", kSpiral2Id, "参数A2", kParameterA2Id},
                     {"圆2半径", kRadius2Id, nullptr, 0},
                     {"第三缓曲长", kSpiral3Id, "参数A3", kParameterA3Id}};
    // Row 0 holds the start radius, so the five entries fill rows 1 to 5 and the loop leaves row
    // at 6 for the end radius.
    row = 1;
    for (const auto& c : curveRows) {
        curveGrid->addWidget(label(c.name), row, 0);
        curveGrid->addWidget(box(c.id), row, 1);
        if (c.parameter != nullptr) {
            curveGrid->addWidget(label(c.parameter), row, 3);
            curveGrid->addWidget(box(c.parameterId, true), row, 4);
        }
        ++row;
    }
    curveGrid->addWidget(label("结束半径"), row, 0);
    curveGrid->addWidget(box(kEndRadiusId), row, 1);
    curveGrid->addWidget(endTool, row, 2);

    // Which arc is given.
    QRadioButton* arc1 = radio(kArc1GivenRadioId, "圆1长度");
    QRadioButton* arc2 = radio(kArc2GivenRadioId, "圆2长度");
    auto* arcGroup = new QButtonGroup(this);
    arcGroup->addButton(arc1);
    arcGroup->addButton(arc2);
    auto* arcs = new QGroupBox(QStringLiteral("圆曲线长度"), this);
    auto* arcGrid = new QGridLayout(arcs);
    arcGrid->addWidget(arc1, 0, 0);
    arcGrid->addWidget(box(kArc1Id), 0, 1);
    arcGrid->addWidget(arc2, 1, 0);
    arcGrid->addWidget(box(kArc2Id), 1, 1);

    // The results.
    auto* normalised = new QGroupBox(QStringLiteral("归化交点坐标"), this);
    auto* resultGrid = new QGridLayout(normalised);
    resultGrid->addWidget(label("X"), 0, 1);
    resultGrid->addWidget(label("Y"), 0, 2);
    resultGrid->addWidget(label("交点1"), 1, 0);
    resultGrid->addWidget(box(kNjd1XId, true), 1, 1);
    resultGrid->addWidget(box(kNjd1YId, true), 1, 2);
    resultGrid->addWidget(label("交点2"), 2, 0);
    resultGrid->addWidget(box(kNjd2XId, true), 2, 1);
    resultGrid->addWidget(box(kNjd2YId, true), 2, 2);

    QPushButton* compute = button(kComputeId, "计算");
    QPushButton* copy = button(kCopyId, "复制");
    QPushButton* finish = button(kFinishId, "确定");
    QPushButton* cancel = button(kCancelId, "取消");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {compute, copy, finish, cancel})
        buttons->addWidget(b);

    auto* left = new QVBoxLayout;
    left->addWidget(points);
    left->addWidget(normalised);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(curve);
    right->addWidget(arcs);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // Enter computes in 计算 and the arc boxes, cancels in 取消, copies in 复制; elsewhere it moves
    // on as Tab does.
    auto* enter = ondrava::CEnterAsTab::Install(this, {single, twin, arc1, arc2, startTool, endTool, finish});
    // Box finds only controls that already exist, so the filter is set up after all the boxes have
    // been made.
    for (int id : kEditIds)
        enter->Watch(Box(id));
    for (int id : kResultIds)
        enter->Watch(Box(id));
    enter->WatchAction(compute, compute);
    enter->WatchAction(Box(kArc1Id), compute);
    enter->WatchAction(Box(kArc2Id), compute);
    enter->WatchAction(cancel, cancel);
    enter->WatchAction(copy, copy);

    connect(compute, &QPushButton::clicked, this, &COvateDialog::OnCompute);
    connect(copy, &QPushButton::clicked, this, &COvateDialog::OnCopy);
    connect(finish, &QPushButton::clicked, this, &COvateDialog::OnFinish);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The radios are connected by clicked, which setChecked does not emit. ApplyEnabling calls
    // setChecked, and with toggled it would run back into SetSingleJd or SetArc1Given.
    connect(single, &QRadioButton::clicked, this, [this] { SetSingleJd(true); });
    connect(twin, &QRadioButton::clicked, this, [this] { SetSingleJd(false); });
    connect(arc1, &QRadioButton::clicked, this, [this] { SetArc1Given(true); });
    connect(arc2, &QRadioButton::clicked, this, [this] { SetArc1Given(false); });
    for (QPushButton* tool : {startTool, endTool})
        connect(tool, &QPushButton::clicked, this, [this] {
            // Calling an empty std::function throws std::bad_function_call, and the constructor's
            // default argument is an empty one.
            if (showTransitionTool_) showTransitionTool_();
        });
}

COvateDialog::~COvateDialog() = default;

// The search goes through nested children as well, which it must: the layouts make the group boxes
// the parents of the edits.
QLineEdit* COvateDialog::Box(int id) const {
    return findChild<QLineEdit*>(QString::number(id));
}

QPushButton* COvateDialog::Button(int id) const {
    return findChild<QPushButton*>(QString::number(id));
}

QRadioButton* COvateDialog::Radio(int id) const {
    return findChild<QRadioButton*>(QString::number(id));
}

// Values the caller stored after construction reach the boxes here, which is why the constructor
// does not show them.
void COvateDialog::InitDialog() {
    ShowValues();
    FocusBox(kStartXId);
}

// One table for both directions: the pointer leads into the members themselves, so ReadBoxes
// writes through it and ShowValues reads through it. The spiral parameters are not covered and
// give null, like an unknown id.
double* COvateDialog::ValueOf(int id) {
    ondrava::OvateCurveInput& v = m_values;
    switch (id) {
    case kStartXId:
        return &v.start.x;
    case kStartYId:
        return &v.start.y;
    case kJd1XId:
        return &v.jd1.x;
    case kJd1YId:
        return &v.jd1.y;
    case kJd2XId:
        return &v.jd2.x;
    case kJd2YId:
        return &v.jd2.y;
    case kEndXId:
        return &v.end.x;
    case kEndYId:
        return &v.end.y;
    case kSpiral1Id:
        return &v.spiral1;
    case kStartRadiusId:
        return &v.startRadius;
    case kRadius1Id:
        return &v.radius1;
    case kSpiral2Id:
        return &v.spiral2;
    case kRadius2Id:
        return &v.radius2;
    case kSpiral3Id:
        return &v.spiral3;
    case kEndRadiusId:
        return &v.endRadius;
    case kArc1Id:
        return &v.arc1;
    case kArc2Id:
        return &v.arc2;
    case kNjd1XId:
        return &m_njd1.x;
    case kNjd1YId:
        return &m_njd1.y;
    case kNjd2XId:
        return &m_njd2.x;
    case kNjd2YId:
        return &m_njd2.y;
    default:
        return nullptr;
    }
}

// Disabled boxes are read as well, so the second intersection point and the arc not given keep
// their numbers through a computation's input. The two mode flags are not read here, since the
// radio handlers have already stored them.
void COvateDialog::ReadBoxes() {
    for (int id : kEditIds)
        *ValueOf(id) = ondrava::ParseDoubleC(QStringToAnsi(Box(id)->text()));
}

// Overwrites the text of every box from the members. Anything typed since the last ReadBoxes is
// lost, so call it only after reading the boxes or when the members are meant to win.
void COvateDialog::ShowValues() {
    for (int id : kEditIds)
        Box(id)->setText(ShowNumber(*ValueOf(id)));
    for (int id : {kNjd1XId, kNjd1YId, kNjd2XId, kNjd2YId})
        Box(id)->setText(ShowNumber(*ValueOf(id)));
    Box(kParameterA1Id)->setText(ShowParameter(m_dA1));
    Box(kParameterA2Id)->setText(ShowParameter(m_dA2));
    Box(kParameterA3Id)->setText(ShowParameter(m_dA3));
    // A number longer than its box shows from its start, sign and leading digits.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setCursorPosition(0);
    ApplyEnabling();
}

// Sets radios and enabling from the two flags and leaves the box texts alone. With singleJd true,
// for example, the 单交点 radio is checked and both boxes of the second point are disabled but still
// show their numbers.
void COvateDialog::ApplyEnabling() {
    Radio(kSingleJdRadioId)->setChecked(m_values.singleJd);
    Radio(kDoubleJdRadioId)->setChecked(!m_values.singleJd);
    Radio(kArc1GivenRadioId)->setChecked(m_values.arc1Given);
    Radio(kArc2GivenRadioId)->setChecked(!m_values.arc1Given);
    Box(kArc1Id)->setEnabled(m_values.arc1Given);
    Box(kArc2Id)->setEnabled(!m_values.arc1Given);
    Box(kJd2XId)->setEnabled(!m_values.singleJd);
    Box(kJd2YId)->setEnabled(!m_values.singleJd);
}

// Selecting the whole text lets the next typed digit replace the old value. The id must belong to
// a box, as the lookup is not checked.
void COvateDialog::FocusBox(int id) {
    QLineEdit* edit = Box(id);
    edit->setFocus();
    edit->selectAll();
}

// ShowValues is deliberately not part of a mode change: m_values may be older than the boxes, and
// showing it would undo what has just been typed.
void COvateDialog::SetSingleJd(bool single) {
    m_values.singleJd = single;
    ApplyEnabling();
    FocusBox(kStartXId);
}

// Enabling has to come before focusing, because Qt does not give the focus to a disabled widget.
// Choosing arc 2 enables its box first and then moves into it.
void COvateDialog::SetArc1Given(bool given) {
    m_values.arc1Given = given;
    ApplyEnabling();
    FocusBox(given ? kArc1Id : kArc2Id);
}

void COvateDialog::OnCompute() {
    ReadBoxes();
    const ondrava::OvateCurveResult result = ondrava::ComputeOvateCurve(m_values);
    // The computation returns the whole input as well, including the arc length it solved, so the
    // box of the arc not given is refreshed by ShowValues.
    m_values = result.values;
    // A computation that fails leaves no result behind: neither the rows nor the points of another
    // computation go to the route.
    m_njd1 = result.njd1;
    // The result members are taken over whatever the status is, so a failure replaces the previous
    // result too.
    m_njd2 = result.njd2;
    m_dA1 = result.a1;
    m_dA2 = result.a2;
    m_dA3 = result.a3;
    m_resultText = result.text;
    m_bComputed = result.status == OvateCurveStatus::kDone;
    // The boxes are refreshed before the message is raised, so the user reads it with this
    // computation's values on display.
    ShowValues();
    if (!m_bComputed) {
        MessageBoxGB2312(ondrava::Utf8ToGbk(ondrava::OvateCurveMessage(result.status)).c_str(), MB_OK);
        // Focus moves after the message, to the radius that was zero and with its text selected
        // for retyping. Other failures leave the focus where it is.
        if (result.status == OvateCurveStatus::kZeroRadius1) FocusBox(kRadius1Id);
        if (result.status == OvateCurveStatus::kZeroRadius2) FocusBox(kRadius2Id);
        return;
    }
    // Depends on m_bComputed having been set above, since OnCopy returns early without it.
    OnCopy();
}

void COvateDialog::OnCopy() {
    if (!m_bComputed) return;
    // No clipboard: nothing is copied, and nothing is said.
    ondrava::SetClipboardText(AnsiToQString(m_resultText));
}

// The boxes are not read here: the text copied is the m_resultText of the last computation.
void COvateDialog::OnFinish() {
    if (!m_bComputed) return;
    OnCopy();
    accept();
}
