#pragma once
// The property grid: named properties with text values, gathered in groups, shown as a two-column
// tree (name, value) with an optional header and a description area for the current property.
//
// A property offers its options as a drop-down list. While editing is allowed the user may also type
// any text; with editing off only the list's entries are taken (and a property without options cannot
// be changed by the user at all). A disabled property is greyed and cannot be edited. A value that
// differs from the property's original value is shown bold while the grid marks modified properties.
//
// The grid signals propertyChanged once for every value the user commits that differs from the value
// before; SetValue from the program never signals.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class CPropertyGridCtrl;

class CPropertyGridProperty {
public:
    // A group: a caption with sub-items and no value of its own.
    explicit CPropertyGridProperty(const QString& groupName);
    // A property with its value (which is also its original value) and the text the description area
    // shows while it is current.
    CPropertyGridProperty(const QString& name, const QString& value, const QString& description = {});
    // Frees the sub-items.
    ~CPropertyGridProperty();
    CPropertyGridProperty(const CPropertyGridProperty&) = delete;
    CPropertyGridProperty& operator=(const CPropertyGridProperty&) = delete;

    bool IsGroup() const { return group_; }
    const QString& GetName() const { return name_; }
    void SetName(const QString& name);
    const QString& GetDescription() const { return description_; }
    void SetDescription(const QString& description);

    const QString& GetValue() const { return value_; }
    // Shows the value; never signals a change.
    void SetValue(const QString& value);
    const QString& GetOriginalValue() const { return originalValue_; }
    // The value counts as unchanged from now on.
    void SetOriginalValue(const QString& value);
    // Back to the original value (no signal).
    void ResetOriginalValue();
    // The value differs from the original value.
    bool IsModified() const { return !group_ && value_ != originalValue_; }

    // The drop-down entries, in order.
    void AddOption(const QString& option);
    void RemoveAllOptions();
    int GetOptionCount() const { return static_cast<int>(options_.size()); }
    QString GetOption(int index) const;
    bool HasOption(const QString& text) const;

    // Free editing of the value (on by default); off, only the options can be chosen.
    void AllowEdit(bool allow = true);
    bool IsAllowEdit() const { return allowEdit_; }
    // A disabled property is greyed and takes no edit.
    void Enable(bool enable = true);
    bool IsEnabled() const { return enabled_; }

    // Whatever the caller keeps with the property.
    void SetData(std::intptr_t data) { data_ = data; }
    std::intptr_t GetData() const { return data_; }

    // Takes ownership of `item`, which becomes the last sub-item. False (nothing taken) for a null
    // item, one that already has a parent or a grid, or this item or one above it.
    bool AddSubItem(CPropertyGridProperty* item);
    int GetSubItemsCount() const { return static_cast<int>(subItems_.size()); }
    // Null outside 0 .. count - 1.
    CPropertyGridProperty* GetSubItem(int index) const;
    // The group it belongs to; null for a top-level property.
    CPropertyGridProperty* GetParent() const { return parent_; }
    // The grid that shows it; null before it is added.
    CPropertyGridCtrl* GetGrid() const { return grid_; }

    // Whether the user can change the value now: enabled, not a group, and options or free editing.
    bool IsEditable() const;
    // Whether `text` would be taken as a value: an option, or any text while editing is allowed.
    bool Accepts(const QString& text) const;

private:
    friend class CPropertyGridCtrl;
    void Refresh();

    bool group_ = false;
    QString name_;
    QString value_;
    QString originalValue_;
    QString description_;
    std::vector<QString> options_;
    bool allowEdit_ = true;
    bool enabled_ = true;
    std::intptr_t data_ = 0;
    std::vector<std::unique_ptr<CPropertyGridProperty>> subItems_;
    CPropertyGridProperty* parent_ = nullptr;
    CPropertyGridCtrl* grid_ = nullptr;
    QTreeWidgetItem* item_ = nullptr;
};

class CPropertyGridCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyGridCtrl(QWidget* parent = nullptr);
    ~CPropertyGridCtrl() override;

    // Takes ownership of a top-level property or group and shows it, groups expanded. Returns its
    // index, or -1 (nothing taken) for a null property or one that already belongs somewhere.
    int AddProperty(CPropertyGridProperty* property);
    int GetPropertyCount() const { return static_cast<int>(properties_.size()); }
    // Null outside 0 .. count - 1.
    CPropertyGridProperty* GetProperty(int index) const;
    // Frees every property.
    void RemoveAll();
    // The top-level property with that name, else the first sub-item with it (depth first, in order);
    // null when none has it.
    CPropertyGridProperty* FindItemByName(const QString& name) const;

    // The column header with its captions ("Property" and "Value" by default).
    void EnableHeaderCtrl(bool enable = true, const QString& nameCaption = QStringLiteral("Property"),
                          const QString& valueCaption = QStringLiteral("Value"));
    bool IsHeaderCtrl() const { return headerOn_; }
    // The description area under the properties.
    void EnableDescriptionArea(bool enable = true);
    bool IsDescriptionArea() const { return descriptionOn_; }
    // The flat look with shaded group captions.
    void SetVSDotNetLook(bool set = true);
    bool IsVSDotNetLook() const { return dotNetLook_; }
    // Values that differ from their original value are shown bold.
    void MarkModifiedProperties(bool mark = true);
    bool IsMarkModifiedProperties() const { return markModified_; }

    CPropertyGridProperty* GetCurSel() const;
    void SetCurSel(CPropertyGridProperty* property);
    // What the description area shows: the current property's name and description.
    QString DescriptionName() const;
    QString DescriptionText() const;

    // Takes `text` as the user's new value of `property` (the editors end here): refused (false, value
    // kept) when the property is not editable or the text is not acceptable. When the accepted text
    // differs from the value it becomes the value and propertyChanged is emitted once.
    bool CommitValue(CPropertyGridProperty* property, const QString& text);

    // The tree that shows the properties (column 0 names, column 1 values).
    QTreeWidget* Tree() const { return tree_; }

signals:
    void propertyChanged(CPropertyGridProperty* property);

private:
    friend class CPropertyGridProperty;
    class Delegate;

    void Attach(CPropertyGridProperty* property, QTreeWidgetItem* parentItem);
    void Detach(CPropertyGridProperty* property);
    void ShowProperty(CPropertyGridProperty* property);
    void UpdateDescription();
    CPropertyGridProperty* PropertyOf(const QTreeWidgetItem* item) const;

    QTreeWidget* tree_ = nullptr;
    QLabel* description_ = nullptr;
    std::vector<std::unique_ptr<CPropertyGridProperty>> properties_;
    bool headerOn_ = true;
    bool descriptionOn_ = false;
    bool dotNetLook_ = false;
    bool markModified_ = false;
};
