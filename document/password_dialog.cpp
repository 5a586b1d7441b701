/*
 * Asks for a project password in a masked dialog, either to set a new one or to test an entry
 * against a stored one. The constructor builds the new-password form; SetStoredPassword, called
 * before the dialog runs, turns it into the check form by hiding the repetition. Both edits use
 * the same validator, so text that would not survive the conversion to GBK is refused on entry and
 * Password() loses nothing. OnOK decides by mode whether the dialog may close.
 */
#include "document/password_dialog.h"

#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "platform/docview/modal_dialog.h"
#include "platform/ui/text_utilities_qt.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Accepts text of GBK characters only, at most `maxBytes` bytes of them; anything else cannot be
// typed or pasted.
class CGbkLimitValidator : public QValidator {
public:
    CGbkLimitValidator(int maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}

    State validate(QString& input, int&) const override {
        const std::string gbk = QStringToAnsi(input);
        // The limit counts bytes, not characters: five Chinese characters at two bytes each
        // already fill ten.
        if (static_cast<int>(gbk.size()) > maxBytes_) return Invalid;
        // A character GBK cannot hold comes back as something else ('?').
        const std::u16string back = ondrava::GbkToUtf16(gbk);
        if (back != std::u16string_view(reinterpret_cast<const char16_t*>(input.utf16()),
                                        static_cast<std::size_t>(input.size())))
            return Invalid;
        return Acceptable;
    }

private:
    int maxBytes_;
};

QLineEdit* MaskedEdit(int id, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setEchoMode(QLineEdit::Password);
    // QLineEdit does not take ownership of a validator; with the edit as its parent it is deleted
    // along with the edit.
    edit->setValidator(new CGbkLimitValidator(CPasswordDialog::kMaxPasswordBytes, edit));
    return edit;
}

} // namespace

CPasswordDialog::CPasswordDialog(QWidget* parent) : CModalDialog(parent) {
    setWindowTitle(QStringLiteral("设计文件密码"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("  密  码："), this), 0, 0);
    password_ = MaskedEdit(kIdPassword, this);
    grid->addWidget(password_, 0, 1);
    repeatLabel_ = new QLabel(QStringLiteral("重复新密码："), this);
    repeatLabel_->setObjectName(QString::number(kIdRepeatLabel));
    grid->addWidget(repeatLabel_, 1, 0);
    repeat_ = MaskedEdit(kIdRepeat, this);
    grid->addWidget(repeat_, 1, 1);

    // This call sets ok_ and cancel_, so it must come before the connects below.
    QDialogButtonBox* buttons = MakeOkCancelRow(ok_, cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(ok_, &QPushButton::clicked, this, &CPasswordDialog::OnOK);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void CPasswordDialog::SetStoredPassword(std::string_view stored) {
    // "(abc)" becomes "abc", and "()" becomes empty, which an empty entry then matches. Emptiness
    // is tested again before the second bracket because a stored "(" has nothing left by then.
    if (!stored.empty() && stored.front() == '(') stored.remove_prefix(1);
    if (!stored.empty() && stored.back() == ')') stored.remove_suffix(1);
    expected_.assign(stored);
    checkMode_ = true;
    repeatLabel_->hide();
    repeat_->hide();
    cancel_->setText(QStringLiteral("只读"));
}

void CPasswordDialog::InitDialog() {
    password_->setFocus();
}

std::string CPasswordDialog::Password() const {
    return QStringToAnsi(password_->text());
}

void CPasswordDialog::OnOK() {
    // Two empty edits are equal, so a new password may be empty.
    const bool same = checkMode_ ? Password() == expected_ : password_->text() == repeat_->text();
    if (same) {
        accept();
        return;
    }
    ondrava::ShowUtf8Message(checkMode_ ? "密码不对，请重新输入。" : "两次输入的密码不一致，请重新输入。", MB_OK);
    password_->selectAll();
    password_->setFocus();
}
