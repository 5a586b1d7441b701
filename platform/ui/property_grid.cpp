/*
 * Shows a hierarchy of named properties in a two-column tree and edits their values in place. A
 * property and its tree item point at each other once attached: the property holds the item, and
 * the item holds the property as a raw pointer under kPropertyRole. Setters on a property pass
 * through Refresh to ShowProperty, which copies its state into the item. A user's edit goes from
 * the delegate to CommitValue, which checks it, stores it and emits propertyChanged. The grid owns
 * the top-level properties and each property its sub-items, while the tree owns the items, so both
 * sides have to be taken down together.
 */
#include "platform/ui/property_grid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Where a tree item keeps the property it shows.
constexpr int kPropertyRole = Qt::UserRole + 1;
constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;

} // namespace

// ---- CPropertyGridProperty ----

CPropertyGridProperty::CPropertyGridProperty(const QString& groupName) : group_(true), name_(groupName) {}

// Value and original value start equal, so ResetOriginalValue returns to this value until
// SetOriginalValue sets another.
CPropertyGridProperty::CPropertyGridProperty(const QString& name, const QString& value,
                                             const QString& description)
    : name_(name), value_(value), originalValue_(value), description_(description) {}

CPropertyGridProperty::~CPropertyGridProperty() = default;

void CPropertyGridProperty::SetName(const QString& name) {
    name_ = name;
    Refresh();
}

void CPropertyGridProperty::SetDescription(const QString& description) {
    description_ = description;
    Refresh();
}

// Sets the value from the program: the text is not checked against the options and propertyChanged
// is not emitted, unlike in CommitValue. A group takes no value.
void CPropertyGridProperty::SetValue(const QString& value) {
    if (group_) return;
    value_ = value;
    Refresh();
}

// The current value stays; the row is redrawn because its modified mark may come or go.
void CPropertyGridProperty::SetOriginalValue(const QString& value) {
    originalValue_ = value;
    Refresh();
}

// Copies the original value over the current one, not the other way round, and emits no signal.
void CPropertyGridProperty::ResetOriginalValue() {
    value_ = originalValue_;
    Refresh();
}

// No redraw is needed, as options show only in the drop-down. An editor that is already open keeps
// the list it was filled with.
void CPropertyGridProperty::AddOption(const QString& option) {
    options_.push_back(option);
}

void CPropertyGridProperty::RemoveAllOptions() {
    options_.clear();
}

QString CPropertyGridProperty::GetOption(int index) const {
    if (index < 0 || index >= GetOptionCount()) return {};
    return options_[static_cast<std::size_t>(index)];
}

// The whole text must match, including case.
bool CPropertyGridProperty::HasOption(const QString& text) const {
    return std::find(options_.begin(), options_.end(), text) != options_.end();
}

void CPropertyGridProperty::AllowEdit(bool allow) {
    allowEdit_ = allow;
}

// Applies to this property alone; its sub-items keep their own state.
void CPropertyGridProperty::Enable(bool enable) {
    enabled_ = enable;
    Refresh();
}

// Takes ownership only when it returns true; after false the item is still the caller's. An item
// that already has a parent or a grid is refused, as two owners would both delete it.
bool CPropertyGridProperty::AddSubItem(CPropertyGridProperty* item) {
    if (item == nullptr || item->parent_ != nullptr || item->grid_ != nullptr) return false;
    // An item that holds this one would end up owning itself.
    for (const CPropertyGridProperty* above = this; above != nullptr; above = above->parent_)
        if (above == item) return false;
    item->parent_ = this;
    subItems_.emplace_back(item);
    // When this property is already in a tree, the new branch appears at once. Otherwise Attach
    // picks it up later, together with its parent.
    if (grid_ != nullptr && item_ != nullptr) grid_->Attach(item, item_);
    return true;
}

CPropertyGridProperty* CPropertyGridProperty::GetSubItem(int index) const {
    if (index < 0 || index >= GetSubItemsCount()) return nullptr;
    return subItems_[static_cast<std::size_t>(index)].get();
}

// A property with options but no free editing can still be changed by choosing from the list; with
// neither it is read-only.
bool CPropertyGridProperty::IsEditable() const {
    return !group_ && enabled_ && (allowEdit_ || !options_.empty());
}

// Looks at the text only, not at whether the property is enabled; CommitValue asks IsEditable for
// that.
bool CPropertyGridProperty::Accepts(const QString& text) const {
    if (group_) return false;
    return allowEdit_ || HasOption(text);
}

// Does nothing while the property is in no grid, so it can be filled in before it is added.
void CPropertyGridProperty::Refresh() {
    if (grid_ != nullptr) grid_->ShowProperty(this);
}

// ---- The value editors ----

// Edits the value column: a drop-down of the options (typing allowed only with free editing), or a
// line edit. The typed or chosen text goes to CommitValue; the delegate never writes the item itself.
class CPropertyGridCtrl::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(CPropertyGridCtrl* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        // Qt's editable flag covers a whole item, names included, so the name column is turned
        // down here. Returning null means that no editor opens.
        if (index.column() != kValueColumn) return nullptr;
        CPropertyGridProperty* property = PropertyAt(index);
        if (property == nullptr || !property->IsEditable()) return nullptr;
        if (property->GetOptionCount() > 0) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(property->IsAllowEdit());
            for (int i = 0; i < property->GetOptionCount(); ++i)
                combo->addItem(property->GetOption(i));
            // A pick from the list is the whole edit.
            auto* self = const_cast<Delegate*>(this);
            // The activated signal comes from a user's choice and not from setCurrentIndex, so
            // filling the editor in setEditorData commits nothing. The commitData signal makes the
            // view call setModelData.
            QObject::connect(combo, &QComboBox::activated, self, [self, combo] {
                emit self->commitData(combo);
                emit self->closeEditor(combo);
            });
            return combo;
        }
        return new QLineEdit(parent);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        CPropertyGridProperty* property = PropertyAt(index);
        if (property == nullptr) return;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const int found = combo->findText(property->GetValue());
            if (found >= 0) combo->setCurrentIndex(found);
            // With free editing the value may be missing from the list, so the text is set even
            // when no entry was found.
            if (combo->isEditable()) combo->setEditText(property->GetValue());
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(property->GetValue());
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        CPropertyGridProperty* property = PropertyAt(index);
        if (property == nullptr) return;
        QString text;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            text = combo->currentText();
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            text = line->text();
        } else {
            return;
        }
        // The result can be ignored: for a refused text CommitValue shows the stored value again.
        grid_->CommitValue(property, text);
    }

private:
    // The pointer is stored in the name column only, so an index in the value column has to step
    // sideways to it.
    CPropertyGridProperty* PropertyAt(const QModelIndex& index) const {
        return static_cast<CPropertyGridProperty*>(
            index.sibling(index.row(), kNameColumn).data(kPropertyRole).value<void*>());
    }

    CPropertyGridCtrl* grid_;
};

// ---- CPropertyGridCtrl ----

CPropertyGridCtrl::CPropertyGridCtrl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    tree_ = new QTreeWidget(this);
    tree_->setColumnCount(2);
    tree_->setRootIsDecorated(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on a value starts its editor at once.
    tree_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // A view does not own its delegate; the grid, passed as the parent, deletes it.
    tree_->setItemDelegate(new Delegate(this));
    // Names are short and must be read whole; the value takes the rest of the width.
    tree_->header()->setSectionResizeMode(kNameColumn, QHeaderView::ResizeToContents);
    tree_->header()->setSectionResizeMode(kValueColumn, QHeaderView::Stretch);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(tree_, 1);

    description_ = new QLabel(this);
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description_->setFrameShape(QFrame::StyledPanel);
    description_->setMinimumHeight(3 * fontMetrics().height());
    description_->setVisible(false);
    layout->addWidget(description_);

    EnableHeaderCtrl(true);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { UpdateDescription(); });
}

CPropertyGridCtrl::~CPropertyGridCtrl() {
    // The properties go first; the tree's items are the widget's to free. The tree, gone later, must
    // not report its current item to a description that would look at freed properties.
    disconnect(tree_, nullptr, this, nullptr);
    properties_.clear();
}

// Returns the index among the top-level properties, or -1 when the property is refused. It belongs
// to the grid only after success; after -1 the caller still owns it.
int CPropertyGridCtrl::AddProperty(CPropertyGridProperty* property) {
    if (property == nullptr || property->parent_ != nullptr || property->grid_ != nullptr) return -1;
    properties_.emplace_back(property);
    Attach(property, nullptr);
    return GetPropertyCount() - 1;
}

CPropertyGridProperty* CPropertyGridCtrl::GetProperty(int index) const {
    if (index < 0 || index >= GetPropertyCount()) return nullptr;
    return properties_[static_cast<std::size_t>(index)].get();
}

// The order matters. Detach cuts the links first, so that a commit arriving while the tree empties
// is turned away by CommitValue. The properties are freed only after the items that point at them
// are gone.
void CPropertyGridCtrl::RemoveAll() {
    for (auto& property : properties_)
        Detach(property.get());
    tree_->clear();
    properties_.clear();
    UpdateDescription();
}

namespace {

// Searches depth first: a sub-item's whole branch comes before its next sibling.
CPropertyGridProperty* FindSubItem(const CPropertyGridProperty* property, const QString& name) {
    for (int i = 0; i < property->GetSubItemsCount(); ++i) {
        CPropertyGridProperty* sub = property->GetSubItem(i);
        if (sub->GetName() == name) return sub;
        if (CPropertyGridProperty* found = FindSubItem(sub, name)) return found;
    }
    return nullptr;
}

} // namespace

// All top-level names are tried before any sub-item, so a top-level property wins over one of the
// same name nested in an earlier group. Among nested duplicates the first in tree order is
// returned.
CPropertyGridProperty* CPropertyGridCtrl::FindItemByName(const QString& name) const {
    for (const auto& property : properties_) {
        if (property->GetName() == name) return property.get();
    }
    for (const auto& property : properties_) {
        if (CPropertyGridProperty* found = FindSubItem(property.get(), name)) return found;
    }
    return nullptr;
}

void CPropertyGridCtrl::EnableHeaderCtrl(bool enable, const QString& nameCaption,
                                         const QString& valueCaption) {
    headerOn_ = enable;
    // Captions are replaced on every call, even when hiding the header, so a call that leaves them
    // out brings the default ones back.
    tree_->setHeaderLabels({nameCaption, valueCaption});
    tree_->setHeaderHidden(!enable);
}

void CPropertyGridCtrl::EnableDescriptionArea(bool enable) {
    descriptionOn_ = enable;
    description_->setVisible(enable);
    UpdateDescription();
}

namespace {

// Calls show for the property itself and then for everything below it.
void ShowTree(CPropertyGridProperty* property, const std::function<void(CPropertyGridProperty*)>& show) {
    show(property);
    for (int i = 0; i < property->GetSubItemsCount(); ++i)
        ShowTree(property->GetSubItem(i), show);
}

} // namespace

// Only group rows change their look, but groups can be nested at any depth, so every branch is
// walked.
void CPropertyGridCtrl::SetVSDotNetLook(bool set) {
    dotNetLook_ = set;
    for (auto& property : properties_)
        ShowTree(property.get(), [this](CPropertyGridProperty* p) { ShowProperty(p); });
}

void CPropertyGridCtrl::MarkModifiedProperties(bool mark) {
    markModified_ = mark;
    for (auto& property : properties_)
        ShowTree(property.get(), [this](CPropertyGridProperty* p) { ShowProperty(p); });
}

CPropertyGridProperty* CPropertyGridCtrl::GetCurSel() const {
    return PropertyOf(tree_->currentItem());
}

// Null clears the selection. A property that is not in this grid leaves it as it was.
void CPropertyGridCtrl::SetCurSel(CPropertyGridProperty* property) {
    if (property == nullptr) {
        tree_->setCurrentItem(nullptr);
    } else if (property->grid_ == this && property->item_ != nullptr) {
        tree_->setCurrentItem(property->item_);
    }
    UpdateDescription();
}

// Empty while the description area is off, even when a property is selected.
QString CPropertyGridCtrl::DescriptionName() const {
    if (!descriptionOn_) return {};
    const CPropertyGridProperty* current = GetCurSel();
    return current != nullptr ? current->GetName() : QString();
}

QString CPropertyGridCtrl::DescriptionText() const {
    if (!descriptionOn_) return {};
    const CPropertyGridProperty* current = GetCurSel();
    return current != nullptr ? current->GetDescription() : QString();
}

// The one way for an edit to reach a property. True means that the property now holds the text,
// which includes the case where it held it before.
bool CPropertyGridCtrl::CommitValue(CPropertyGridProperty* property, const QString& text) {
    if (property == nullptr || property->grid_ != this) return false;
    if (!property->IsEditable() || !property->Accepts(text)) {
        // Puts the stored value back in the row after a refused text.
        ShowProperty(property);
        return false;
    }
    // An unchanged text ends here, so listeners hear only of real changes.
    if (text == property->value_) return true;
    property->value_ = text;
    ShowProperty(property);
    // Emitted after the value and the row are up to date, so a listener that reads the property
    // gets the new text.
    emit propertyChanged(property);
    return true;
}

// Creates the items for a whole branch, parents before children. Each item is constructed inside
// the tree because spanning and expanding have no effect on an item outside one.
void CPropertyGridCtrl::Attach(CPropertyGridProperty* property, QTreeWidgetItem* parentItem) {
    auto* item = parentItem != nullptr ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(tree_);
    item->setData(kNameColumn, kPropertyRole, QVariant::fromValue(static_cast<void*>(property)));
    // Every item is marked editable, groups too; the delegate decides for each property when an
    // editor is asked for.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    property->grid_ = this;
    property->item_ = item;
    ShowProperty(property);
    for (auto& sub : property->subItems_)
        Attach(sub.get(), item);
    if (property->IsGroup()) item->setExpanded(true);
}

// Clears the links of a whole branch but removes no items; the caller empties the tree.
void CPropertyGridCtrl::Detach(CPropertyGridProperty* property) {
    property->grid_ = nullptr;
    property->item_ = nullptr;
    for (auto& sub : property->subItems_)
        Detach(sub.get());
}

// Rewrites the entire row from the property's state, so it can be called after any change and
// however often.
void CPropertyGridCtrl::ShowProperty(CPropertyGridProperty* property) {
    QTreeWidgetItem* item = property->item_;
    if (item == nullptr) return;
    const QPalette& pal = palette();
    item->setText(kNameColumn, property->GetName());
    if (property->IsGroup()) {
        item->setFirstColumnSpanned(true);
        QFont font = tree_->font();
        font.setBold(true);
        item->setFont(kNameColumn, font);
        if (dotNetLook_) {
            item->setBackground(kNameColumn, pal.brush(QPalette::Midlight));
        } else {
            // An empty brush restores the tree's own background, which is needed when the look is
            // switched off after a band was set.
            item->setBackground(kNameColumn, QBrush());
        }
    } else {
        item->setText(kValueColumn, property->GetValue());
        QFont font = tree_->font();
        // Set in both directions, so the bold goes away once the value is back to the original or
        // marking is turned off.
        font.setBold(markModified_ && property->IsModified());
        item->setFont(kValueColumn, font);
    }
    const QBrush text =
        property->IsEnabled() ? pal.brush(QPalette::Text) : pal.brush(QPalette::Disabled, QPalette::Text);
    item->setForeground(kNameColumn, text);
    item->setForeground(kValueColumn, text);
    // The description repeats the name, so it must follow when the current property changes.
    if (tree_->currentItem() == item) UpdateDescription();
}

void CPropertyGridCtrl::UpdateDescription() {
    const CPropertyGridProperty* current = GetCurSel();
    if (current == nullptr) {
        description_->clear();
        return;
    }
    // Escaping makes a name such as "a<b" appear as typed instead of being read as markup. Both
    // texts go into one arg call, so a "%2" inside the name is not taken for the second
    // placeholder.
    description_->setText(
        QStringLiteral("<b>%1</b><br>%2")
            .arg(current->GetName().toHtmlEscaped(), current->GetDescription().toHtmlEscaped()));
}

CPropertyGridProperty* CPropertyGridCtrl::PropertyOf(const QTreeWidgetItem* item) const {
    if (item == nullptr) return nullptr;
    // The cast must name the same type that Attach stored, as a void pointer carries no type to
    // check.
    return static_cast<CPropertyGridProperty*>(item->data(kNameColumn, kPropertyRole).value<void*>());
}
