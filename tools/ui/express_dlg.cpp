#include "tools/ui/express_dlg.h"

#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "platform/text_utilities.h"
#include "platform/ui/enter_as_tab.h"
#include "platform/ui/text_utilities_qt.h"
#include "tools/expression.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstddef>
#include <string>

namespace {

// The caret position in `text` after the character that holds byte `bytePosition` of its GBK form;
// the end of the text when no character does.
int CaretAfterByte(const QString& text, std::size_t bytePosition) {
    std::size_t bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype width = pair ? 2 : 1;
        bytes += QStringToAnsi(text.mid(i, width)).size();
        i += width;
        if (bytes > bytePosition) return static_cast<int>(i);
    }
    return static_cast<int>(text.size());
}

} // namespace

CExpressDlg::CExpressDlg(QWidget* parent) : CModalDialog(parent) {
    setWindowTitle(QStringLiteral("计算器"));
    setObjectName(QString::number(kDialogId));

    expression_ = new QLineEdit(this);
    expression_->setObjectName(QString::number(kExpressionEditId));
    expression_->setMaxLength(kMaxExpressionLength);
    expression_->setMinimumWidth(320);
    result_ = new QLineEdit(this);
    result_->setObjectName(QString::number(kResultEditId));
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("表达式"), this), 0, 0);
    fields->addWidget(expression_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("结果"), this), 1, 0);
    fields->addWidget(result_, 1, 1);

    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setObjectName(QStringLiteral("1"));
    ok_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // The expression ends the input step: Enter there computes.
    auto* enter = new ondrava::CEnterAsTab(this);
    enter->WatchAction(expression_, ok_);
    connect(ok_, &QPushButton::clicked, this, &CExpressDlg::OnOK);
    // A result stands beside the expression it came from only: a change of the expression clears it.
    connect(expression_, &QLineEdit::textChanged, this, &CExpressDlg::ClearResult);
}

void CExpressDlg::ClearResult() {
    m_strResult.clear();
    result_->clear();
}

CExpressDlg::~CExpressDlg() = default;

void CExpressDlg::InitDialog() {
    // The result shown with the expression it came from (setting the expression clears it first).
    const QString result = m_strResult;
    expression_->setText(m_strExpression);
    m_strResult = result;
    result_->setText(m_strResult);
    expression_->setFocus();
}

void CExpressDlg::OnOK() {
    // The edit holds at most kMaxExpressionLength characters, pasted or set text included.
    m_strExpression = expression_->text();
    const std::string gbk = QStringToAnsi(m_strExpression);
    double value = 0.0;
    std::size_t position = 0;
    const int code = ondrava::EvaluateExpression(gbk, &value, &position);
    if (code == 0) {
        m_strResult = QString::fromStdString(ondrava::FormatC("%f", value));
        result_->setText(m_strResult);
    } else {
        // No result of an earlier expression may pass for this one's.
        ClearResult();
        MessageBoxGB2312(ondrava::Utf8ToGbk(ondrava::ExpressionMessage(code)).c_str(), MB_OK);
        expression_->setCursorPosition(CaretAfterByte(m_strExpression, position));
    }
    expression_->setFocus();
}
