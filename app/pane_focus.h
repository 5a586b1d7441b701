#pragma once
// The keyboard's way round the main window: F6 and Shift+F6 move the focus from pane to pane (the
// shown tree of the left column, the data grid, the left column's property grid, the drawing),
// Ctrl+PgDn and Ctrl+PgUp switch the left column to the next or the previous tab, and a frame drawn
// round the pane that holds the focus shows where the keys go. Panes that are hidden are passed over.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class CMainFrame;

// The frame round the focused pane: drawn over it, letting every mouse event through.
class CPaneFocusMarker : public QWidget {
    Q_OBJECT
public:
    explicit CPaneFocusMarker(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CPaneFocus : public QObject {
    Q_OBJECT
public:
    // One pane: the area the marker frames and the widget that takes the focus in it.
    struct Pane {
        QWidget* area = nullptr;
        QWidget* target = nullptr;
    };

    // Adds the shortcuts to `frame` and follows the application's focus.
    explicit CPaneFocus(CMainFrame* frame);
    ~CPaneFocus() override;

    // The panes that show now, in F6 order.
    QList<Pane> Panes() const;
    // The index in Panes() of the pane that holds the focus; -1 for none.
    int FocusedPane() const;
    // Moves the focus `step` panes on (1 F6, -1 Shift+F6), round the panes that show; with the focus
    // in no pane, F6 goes to the first and Shift+F6 to the last.
    void CyclePane(int step);
    // Switches the left column `step` tabs on (1 Ctrl+PgDn, -1 Ctrl+PgUp), round the four tabs, and
    // gives the focus to the new tab's tree.
    void StepTab(int step);
    CPaneFocusMarker* Marker() const { return marker_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowFocus();
    void PlaceMarker();

    CMainFrame* frame_;
    CPaneFocusMarker* marker_;
    QPointer<QWidget> framed_;
    QList<QPointer<QWidget>> watched_;
};
