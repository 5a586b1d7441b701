/*
 * Lays out the icon beside two lines of text, with a single button below that closes the box as
 * accepted; everything happens in the constructor, and Qt's parent ownership frees the widgets.
 */
#include "app/about_dlg.h"

#include "platform/ui/program_icon.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(QStringLiteral("关于 OndravaPc"));
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(ondrava::ProgramIcon().pixmap(32, 32));
    auto* version = new QLabel(QStringLiteral("Ondrava V2.3"), this);
    auto* purpose = new QLabel(QStringLiteral("道路测设与设计计算程序"), this);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(version);
    texts->addWidget(purpose);
    auto* row = new QHBoxLayout;
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // The box takes the size its contents ask for and the user can't resize it, so longer text
    // widens it by itself.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
