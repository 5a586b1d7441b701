#include "app/hide_splitter_wnd.h"

#include <QApplication>

#include <numeric>

CHideSplitterWnd::CHideSplitterWnd(QWidget* parent) : QSplitter(Qt::Vertical, parent) {
    hidden_.fill(-1);
    // A row dragged to nothing would look hidden without being so; only HideRow hides a row.
    setChildrenCollapsible(false);
}

void CHideSplitterWnd::AddRow(QWidget* pane, int height) {
    addWidget(pane);
    initialHeights_.append(height);
    setSizes(initialHeights_);
}

int CHideSplitterWnd::GetRowCount() const {
    int rows = 0;
    for (int i = 0; i < count(); ++i)
        if (!widget(i)->isHidden()) ++rows;
    return rows;
}

QWidget* CHideSplitterWnd::GetPane(int row) const {
    if (row < 0) return nullptr;
    for (int i = 0; i < count(); ++i) {
        QWidget* pane = widget(i);
        if (pane->isHidden()) continue;
        if (row-- == 0) return pane;
    }
    return nullptr;
}

int CHideSplitterWnd::RowOfPane(const QWidget* pane) const {
    int row = 0;
    for (int i = 0; i < count(); ++i) {
        const QWidget* candidate = widget(i);
        if (candidate->isHidden()) continue;
        if (candidate == pane) return row;
        ++row;
    }
    return -1;
}

void CHideSplitterWnd::HideRow(int row) {
    if (row < 0 || row >= kHiddenRowSlots) return;
    if (hidden_[static_cast<std::size_t>(row)] != -1) return;
    QWidget* pane = GetPane(row);
    if (pane == nullptr || GetRowCount() < 2) return;
    hidden_[static_cast<std::size_t>(row)] = row;
    if (!HasHiddenRow()) keptHeights_ = sizes();
    // The pane that had the keyboard hands it on to the row that takes its place.
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && (focus == pane || pane->isAncestorOf(focus))) {
        QWidget* next = GetPane(row + 1) != nullptr ? GetPane(row + 1) : GetPane(row - 1);
        if (next != nullptr) next->setFocus(Qt::OtherFocusReason);
    }
    pane->hide();
}

void CHideSplitterWnd::ShowAllRows() {
    if (!HasHiddenRow()) return;
    hidden_.fill(-1);
    const QList<int> current = sizes();
    const int restored = GetMaxRowCount() - GetRowCount();
    for (int i = 0; i < count(); ++i)
        if (widget(i)->isHidden()) widget(i)->show();
    QList<int> heights = keptHeights_;
    if (heights.size() != count()) return;
    // The rows get their former heights; the last row takes what the column gained or lost since,
    // as the bottom row of a splitter always does.
    const int available = std::accumulate(current.begin(), current.end(), 0) - restored * handleWidth();
    const int wanted = std::accumulate(heights.begin(), heights.end(), 0);
    if (available > 0 && heights.back() + available - wanted > 0) heights.back() += available - wanted;
    setSizes(heights);
}

CFirstSpli::CFirstSpli(const PaneFactory& createPane, QWidget* parent) : CHideSplitterWnd(parent) {
    setObjectName(QStringLiteral("CFirstSpli"));
    for (int row = 0; row < kRows; ++row)
        AddRow(createPane(row, this), 100);
}

CSecondSpli::CSecondSpli(QWidget* grid, QWidget* drawing, QWidget* parent) : CHideSplitterWnd(parent) {
    setObjectName(QStringLiteral("CSecondSpli"));
    AddRow(grid, kGridHeight);
    AddRow(drawing, 0);
    // The grid keeps its height when the window grows; the drawing takes the rest.
    setStretchFactor(kGridRow, 0);
    setStretchFactor(kDrawingRow, 1);
}

CMySplitterWnd::CMySplitterWnd(CFirstSpli* left, CSecondSpli* right, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), left_(left), right_(right) {
    setObjectName(QStringLiteral("CMySplitterWnd"));
    setChildrenCollapsible(false);
    addWidget(left);
    addWidget(right);
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setSizes({kLeftColumnWidth, 100});
}
