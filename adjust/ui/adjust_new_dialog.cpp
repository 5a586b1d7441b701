/*
 * Builds the form that collects a path and an observation type, and hands them back through two
 * public members. The constructor only creates, lays out and wires the controls; InitDialog fills
 * them, starting from whatever path the caller left in m_strPath. Browsing writes the path member
 * and the edit together, while OK reads both values from the controls before accepting.
 */
#include "adjust/ui/adjust_new_dialog.h"

#include "platform/docview/file_dialog.h"
#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// In the order of the store's observation types.
const char* const kTypeNames[] = {"水平距离", "斜距、垂直角", "高差", "水平距离、高差", "斜距、垂直角、带高差", "导线"};

} // namespace

CAdjustNewDlg::CAdjustNewDlg(QWidget* parent) : CModalDialog(parent) {
    setWindowTitle(QStringLiteral("新建平差文件"));
    setObjectName(QString::number(kDialogId));

    path_ = new QLineEdit(this);
    path_->setObjectName(QString::number(kPathEditId));
    path_->setMinimumWidth(280);
    browse_ = new QPushButton(QStringLiteral("..."), this);
    browse_->setObjectName(QString::number(kBrowseButtonId));
    // Without this Qt would make the button an auto-default one in a dialog, and Enter in the path
    // field could open the file chooser instead of confirming.
    browse_->setAutoDefault(false);
    type_ = new QComboBox(this);
    type_->setObjectName(QString::number(kTypeComboId));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("平差文件名"), this), 0, 0);
    fields->addWidget(path_, 0, 1);
    fields->addWidget(browse_, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("数据类型"), this), 1, 0);
    fields->addWidget(type_, 1, 1);

    // Fills ok_ and cancel_, so it has to run before the connects below use them.
    QDialogButtonBox* buttons = MakeOkCancelRow(ok_, cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    connect(browse_, &QPushButton::clicked, this, &CAdjustNewDlg::OnBrowse);
    connect(ok_, &QPushButton::clicked, this, &CAdjustNewDlg::OnOK);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

CAdjustNewDlg::~CAdjustNewDlg() = default;

void CAdjustNewDlg::InitDialog() {
    // Clearing first keeps a second InitDialog from doubling the list. The list position is the
    // type number OnOK reads back, so 导线, the sixth name, gives 5.
    type_->clear();
    for (const char* name : kTypeNames) type_->addItem(QString::fromUtf8(name));
    type_->setCurrentIndex(0);
    path_->setText(m_strPath);
    path_->setFocus();
}

void CAdjustNewDlg::OnBrowse() {
    ondrava::FileDialogRequest request;
    request.save = true;
    request.filter = QStringLiteral("控制测量数据文件(*.con)");
    request.confirmOverwrite = true;
    const QString chosen = ondrava::AskFileName(request);
    if (chosen.isEmpty()) return;
    // Only a name with no ".con" anywhere gets one: "net.con.bak" is taken as chosen.
    m_strPath = chosen.contains(QStringLiteral(".con")) ? chosen : chosen + QStringLiteral(".con");
    path_->setText(m_strPath);
}

void CAdjustNewDlg::OnOK() {
    m_strPath = path_->text();
    if (m_strPath.isEmpty()) {
        ondrava::ShowUtf8Message("请输入文件名.", MB_OK);
        path_->setFocus();
        return;
    }
    m_nType = type_->currentIndex();
    accept();
}
