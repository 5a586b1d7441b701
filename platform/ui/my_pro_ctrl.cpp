#include "platform/ui/my_pro_ctrl.h"

#include <QPainter>
#include <algorithm>

CMyProCtrl::CMyProCtrl(QWidget* parent) : QProgressBar(parent) {
    // A progress control starts at the lower end of its range, not "no progress" as QProgressBar does.
    setValue(minimum());
}

int CMyProCtrl::DoneWidth(int position, int lower, int upper, int width) {
    if (upper <= lower) return 0;
    double x = (static_cast<double>(position) - lower) * width / (static_cast<double>(upper) - lower);
    return static_cast<int>(std::clamp(x, 0.0, static_cast<double>(width)));
}

void CMyProCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect client = rect();
    // QProgressBar reports minimum() - 1 after reset(); the bar then shows its lower end.
    const int position = std::max(value(), minimum());
    const int boundary = DoneWidth(position, minimum(), maximum(), client.width());

    painter.fillRect(QRect(client.left(), client.top(), boundary, client.height()), m_doneColor);
    painter.fillRect(QRect(client.left() + boundary, client.top(), client.width() - boundary, client.height()),
                     m_restColor);

    const QString text = QString::asprintf("%d%%", position);
    const QFontMetrics metrics(font());
    const int x = client.left() + (client.width() - metrics.horizontalAdvance(text)) / 2;
    const int y = client.top() + (client.height() - metrics.height()) / 2 + metrics.ascent();
    painter.setPen(m_textColor);
    painter.drawText(x, y, text);
}
