#pragma once
// Paints and edits the cells of CGridCtrl: the cell's text format (alignment, one line, ellipsis),
// the fixed cells' face colour, merged ranges drawn as one cell in which every covered cell shows its
// own text in its own row and column (the tables put a block's values on separate lines of one
// merged cell, and centre a caption by writing it in the middle cell), and the editors: a line edit for a plain cell, a combo box for a
// combo cell (with an edit field for free text, a plain drop-down list otherwise). The editor's text
// goes to the grid, which stores it and raises the end of the edit once the editor has closed; the
// keys that end an edit and move on are the grid's to decide.
//
// A merged range's face takes the first cell's background; a covered cell with a background of its
// own shows it in its own row and column, behind its text (a table marks a warning on the one
// line of a block that it concerns).

#include <QStyledItemDelegate>

class CGridCtrl;

class CGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `grid` receives the edited texts; null for a view that only paints (the fixed overlays).
    CGridDelegate(CGridCtrl* grid, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;
    // The cell's look as it is painted (the grid finds a check-box cell's box with it).
    void InitOption(QStyleOptionViewItem* option, const QModelIndex& index) const { initStyleOption(option, index); }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    CGridCtrl* grid_;
};
