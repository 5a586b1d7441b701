/*
 * Paints the same picture at 16, 32 and 48 pixels, with coordinates taken as fractions of the
 * size, and collects the three in one icon.
 */
#include "platform/ui/program_icon.h"

#include <QPainter>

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
        // The added half pixel keeps the line from getting too thin when small: about 1.6 pixels
        // at size 16, 3.9 at size 48.
        painter.setPen(QPen(QColor(255, 220, 0), size / 14.0 + 0.5, Qt::DashLine));
        painter.drawLine(QPointF(size * 0.5, size * 0.9), QPointF(size * 0.5, size * 0.12));
        // Painting must be finished before the icon takes the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace ondrava
