#pragma once
// The progress bar of the update program and the calculator transfer: a bar split at the position
// into a done part and the rest, with the position as "50%" in its middle.

#include <QColor>
#include <QProgressBar>

class CMyProCtrl : public QProgressBar {
    Q_OBJECT
public:
    explicit CMyProCtrl(QWidget* parent = nullptr);

    // Set by the owner after construction; they start as the colours every owner chooses.
    QColor m_textColor{255, 0, 0};
    QColor m_doneColor{0, 50, 255};
    QColor m_restColor{192, 192, 192};

    // The x of the boundary between the done part and the rest in a bar `width` pixels wide:
    // (position - lower) * width / (upper - lower), truncated; 0 for an empty range.
    static int DoneWidth(int position, int lower, int upper, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
};
