#include "app/about_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrava {

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 128, 64));
        painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size / 6.0, size / 6.0);
        // A road running into the distance: two kerbs and a broken centre line.
        painter.setPen(QPen(Qt::white, size / 12.0 + 0.5));
        painter.drawLine(QPointF(size * 0.15, size * 0.9), QPointF(size * 0.42, size * 0.12));
        painter.drawLine(QPointF(size * 0.85, size * 0.9), QPointF(size * 0.58, size * 0.12));
        painter.setPen(QPen(QColor(255, 220, 0), size / 14.0 + 0.5, Qt::DashLine));
        painter.drawLine(QPointF(size * 0.5, size * 0.9), QPointF(size * 0.5, size * 0.12));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace ondrava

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
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
