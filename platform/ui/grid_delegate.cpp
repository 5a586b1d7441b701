/*
 * Turns the cells of a CGridModel into style options, paints them and runs their editors.
 * initStyleOption is the common source of a cell's look: plain cells reach it through the base
 * class, and paint calls it again for each visible cell of a merged range. An edit passes from
 * createEditor through setEditorData to setModelData, which hands the text to the grid instead of
 * writing to the model. Key presses in an editor are offered to the grid first. Without a grid,
 * painting still works but no editor opens.
 */
#include "platform/ui/grid_delegate.h"

#include "platform/ui/grid_ctrl.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPainter>
#include <QTableView>

CGridDelegate::CGridDelegate(CGridCtrl* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

QWidget* CGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    if (grid_ == nullptr) return nullptr;
    const CGridCellCombo* combo = grid_->GetCellCombo(index.row(), index.column());
    if (combo == nullptr) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->setFrame(false);
    // The entries are copied into the box, so a list refilled while the editor is open shows at
    // the next opening.
    box->addItems(*combo->options);
    if (combo->style == CGridCellCombo::kFreeText) {
        box->setEditable(true);
        // Without NoInsert, Enter on an unknown text would add it to the entries of this box.
        box->setInsertPolicy(QComboBox::NoInsert);
        // No completion: the typed text is the text, not the entry it starts.
        box->setCompleter(nullptr);
    }
    // createEditor is const, but a filter object and the sender of the signals below must not be.
    // The view knows the combo as its editor, not the line edit inside it, so that field needs a
    // filter of its own.
    auto* self = const_cast<CGridDelegate*>(this);
    // The keys typed into the edit field reach the grid as those typed into a plain cell do.
    if (box->lineEdit() != nullptr) box->lineEdit()->installEventFilter(self);
    // Choosing an entry ends the edit at once.
    connect(box, &QComboBox::activated, self, [self, box](int) {
        // The text must be committed before the editor closes, since the view reads it from the
        // box. The activated signal comes from the user's choice only, so setCurrentIndex in
        // setEditorData does not end the edit.
        emit self->commitData(box);
        emit self->closeEditor(box);
    });
    return box;
}

void CGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* box = qobject_cast<QComboBox*>(editor);
    if (box == nullptr) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString text = index.data(Qt::EditRole).toString();
    // A text that is not in the list gives index -1: the box opens with nothing chosen, and
    // setModelData then leaves the cell alone. "steel" does not match an entry "Steel".
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (box->isEditable()) {
        // As in a plain cell, the first key typed replaces the text.
        box->setEditText(text);
        // The selection comes last, because setting the text would drop it.
        box->lineEdit()->selectAll();
    }
}

void CGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    if (grid_ == nullptr) return;
    QString text;
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // With free text the edit field decides, not the current index, which may still point at
        // an entry chosen earlier.
        if (box->isEditable()) {
            text = box->currentText();
        } else {
            // Nothing chosen from the list: the cell keeps its text.
            if (box->currentIndex() < 0) return;
            text = box->itemText(box->currentIndex());
        }
    } else {
        // The user property is how Qt marks the value an editor edits, so this works for whatever
        // widget the base class created.
        const QMetaProperty property = editor->metaObject()->userProperty();
        if (!property.isValid()) return;
        text = property.read(editor).toString();
    }
    grid_->CommitEditorText(index.row(), index.column(), text);
}

bool CGridDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(object);
    // The edit field of a combo cell stands for its combo.
    auto* box = widget != nullptr ? qobject_cast<QComboBox*>(widget->parentWidget()) : nullptr;
    QWidget* editor = box != nullptr ? box : widget;
    // The type test stands before the cast to QKeyEvent, so only key presses are cast. When the
    // grid takes the key, true keeps it from the editor.
    if (grid_ != nullptr && editor != nullptr && event->type() == QEvent::KeyPress &&
        grid_->EditorKeyPressed(editor, static_cast<QKeyEvent*>(event)))
        return true;
    // Any other event of the edit field is the combo's.
    if (box != nullptr) return false;
    // The base class takes the object it is given for the editor, so only real editors may get
    // here.
    return QStyledItemDelegate::eventFilter(object, event);
}

void CGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto* model = qobject_cast<const CGridModel*>(index.model());
    if (model == nullptr) return;
    const CGridModel::Cell* cell = model->CellAt(index.row(), index.column());
    if (cell == nullptr) return;
    // The model returns no background for a fixed cell without its own colour, so the palette's
    // button colour fills in here.
    if (model->IsFixed(index.row(), index.column()) && qAlpha(cell->background) == 0)
        option->backgroundBrush = option->palette.button();
    option->textElideMode = (cell->format & DT_END_ELLIPSIS) ? Qt::ElideRight : Qt::ElideNone;
    option->features &= ~QStyleOptionViewItem::WrapText;
    if (cell->format & DT_SINGLELINE) {
        option->text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        option->text.remove(QLatin1Char('\r'));
    }
}

void CGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* view = qobject_cast<const QTableView*>(option.widget);
    // Without a table view both spans are 1 and the plain path returns, so view is not null from
    // there on.
    const int rowSpan = view != nullptr ? view->rowSpan(index.row(), index.column()) : 1;
    const int columnSpan = view != nullptr ? view->columnSpan(index.row(), index.column()) : 1;
    if (rowSpan <= 1 && columnSpan <= 1) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The range's face: the first cell's background and selection over the whole rectangle.
    QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    QStyleOptionViewItem face = option;
    initStyleOption(&face, index);
    face.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &face, painter, option.widget);
    // Then each covered cell where its own row and column lie (hidden ones have no size): its own
    // background, unless the range is selected, and its text.
    const auto* model = qobject_cast<const CGridModel*>(index.model());
    const bool selected = (face.state & QStyle::State_Selected) != 0;
    int y = option.rect.top();
    for (int r = index.row(); r < index.row() + rowSpan; ++r) {
        // A hidden row adds no height: rows of 20, hidden and 20 pixels start at 0, 20 and 20, so
        // the third lies right under the first.
        const int height = view->isRowHidden(r) ? 0 : view->rowHeight(r);
        int x = option.rect.left();
        for (int c = index.column(); c < index.column() + columnSpan; ++c) {
            const int width = view->isColumnHidden(c) ? 0 : view->columnWidth(c);
            const QModelIndex cell = index.model()->index(r, c);
            if (width > 0 && height > 0 && cell.isValid()) {
                const CGridModel::Cell* own = model != nullptr ? model->CellAt(r, c) : nullptr;
                // The first cell is skipped because the face already shows its background. The
                // intersection keeps the fill inside the merged rectangle.
                if (!selected && cell != index && own != nullptr && qAlpha(own->background) != 0)
                    painter->fillRect(QRect(x, y, width, height).intersected(option.rect),
                                      QColor::fromRgba(own->background));
                QStyleOptionViewItem text = option;
                initStyleOption(&text, cell);
                if (!text.text.isEmpty()) {
                    // With the rectangle narrowed to one cell, the style works out the text area,
                    // and so alignment and ellipsis, for that cell alone.
                    text.rect = QRect(x, y, width, height);
                    text.backgroundBrush = QBrush();
                    text.state &= ~QStyle::State_HasFocus;
                    text.state |= face.state & QStyle::State_Selected;
                    // Only the text: the face is drawn already.
                    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &text, option.widget);
                    // Clip, pen and font would otherwise carry over to the next cell painted.
                    painter->save();
                    painter->setClipRect(option.rect);
                    painter->setPen(text.palette.color(QPalette::Normal, (text.state & QStyle::State_Selected)
                                                                             ? QPalette::HighlightedText
                                                                             : QPalette::Text));
                    painter->setFont(text.font);
                    const QString shown = text.fontMetrics.elidedText(text.text, text.textElideMode, textRect.width());
                    painter->drawText(textRect, static_cast<int>(text.displayAlignment), shown);
                    painter->restore();
                }
            }
            x += width;
        }
        y += height;
    }
}
