// The property grid: what the user may commit (fixed lists, free editing, disabled properties), the
// change signal, the bold mark of changed values, the description area and finding by name. Edits go
// through the grid's own editors where that shows the path a user takes.

#include "platform/ui/property_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A grid like the route pane's: a group with a free text, a fixed list and a list that also takes
// typed text.
struct Grid {
    Grid() {
        grid.EnableHeaderCtrl(false);
        grid.EnableDescriptionArea(true);
        grid.MarkModifiedProperties(true);
        auto* group = new CPropertyGridProperty(QStringLiteral("平面线形"));
        name =
            new CPropertyGridProperty(QStringLiteral("线路名"), QString(), QStringLiteral("输入线路的名称"));
        method = new CPropertyGridProperty(QStringLiteral("曲线形式"), QStringLiteral("交点法"),
                                           QStringLiteral("平面线形形式"));
        method->AddOption(QStringLiteral("交点法"));
        method->AddOption(QStringLiteral("线元法"));
        method->AllowEdit(false);
        ratio = new CPropertyGridProperty(QStringLiteral("图形纵横比"), QStringLiteral("10"));
        ratio->AddOption(QStringLiteral("10"));
        ratio->AddOption(QStringLiteral("20"));
        EXPECT_TRUE(group->AddSubItem(name));
        EXPECT_TRUE(group->AddSubItem(method));
        EXPECT_TRUE(group->AddSubItem(ratio));
        EXPECT_EQ(grid.AddProperty(group), 0);
        grid.resize(300, 400);
    }

    QTreeWidgetItem* ItemOf(const CPropertyGridProperty* property) const {
        QTreeWidgetItem* group = grid.Tree()->topLevelItem(0);
        for (int i = 0; i < group->childCount(); ++i) {
            if (group->child(i)->text(0) == property->GetName()) return group->child(i);
        }
        return nullptr;
    }

    // Clicks the value of `property` as a user would; returns the editor that opens (null: none).
    QWidget* OpenEditor(CPropertyGridProperty* property) {
        QTreeWidget* tree = grid.Tree();
        tree->setCurrentItem(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QRect row = tree->visualItemRect(ItemOf(property));
        const QPoint value(tree->header()->sectionViewportPosition(1) + 5, row.center().y());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, value);
        QApplication::processEvents();
        for (QWidget* editor : tree->viewport()->findChildren<QWidget*>()) {
            if (editor->isVisible() && (qobject_cast<QComboBox*>(editor) || qobject_cast<QLineEdit*>(editor)))
                return editor;
        }
        return nullptr;
    }

    CPropertyGridCtrl grid;
    CPropertyGridProperty* name;
    CPropertyGridProperty* method;
    CPropertyGridProperty* ratio;
};

TEST(PropertyGrid, CommitsOnlyWhatThePropertyTakes) {
    struct Case {
        const char* what;
        bool fixedList; // the property "曲线形式" (options only), else "图形纵横比" (options or typing)
        bool enabled;
        const char* text;
        bool accepted;
        const char* valueAfter;
    };
    const Case cases[] = {
        {"fixed list, an entry", true, true, "线元法", true, "线元法"},
        {"fixed list, other text", true, true, "螺旋线", false, "交点法"},
        {"fixed list, empty", true, true, "", false, "交点法"},
        {"free list, an entry", false, true, "20", true, "20"},
        {"free list, typed text", false, true, "15", true, "15"},
        {"disabled, an entry", true, false, "线元法", false, "交点法"},
        {"disabled, typed text", false, false, "15", false, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grid g;
        CPropertyGridProperty* property = c.fixedList ? g.method : g.ratio;
        property->Enable(c.enabled);
        QSignalSpy changed(&g.grid, &CPropertyGridCtrl::propertyChanged);
        EXPECT_EQ(g.grid.CommitValue(property, QString::fromUtf8(c.text)), c.accepted);
        EXPECT_EQ(property->GetValue(), QString::fromUtf8(c.valueAfter));
        EXPECT_EQ(g.ItemOf(property)->text(1), QString::fromUtf8(c.valueAfter));
        EXPECT_EQ(changed.count(), c.accepted ? 1 : 0);
    }
}

TEST(PropertyGrid, OneSignalPerChangeAndNoneForTheProgram) {
    Grid g;
    QSignalSpy changed(&g.grid, &CPropertyGridCtrl::propertyChanged);
    g.name->SetValue(QStringLiteral("Road01"));
    g.method->SetValue(QStringLiteral("线元法"));
    EXPECT_EQ(changed.count(), 0);

    EXPECT_TRUE(g.grid.CommitValue(g.name, QStringLiteral("Road02")));
    EXPECT_TRUE(g.grid.CommitValue(g.name, QStringLiteral("Road02"))); // same text: no change
    EXPECT_TRUE(g.grid.CommitValue(g.method, QStringLiteral("交点法")));
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].value<CPropertyGridProperty*>(), g.name);
    EXPECT_EQ(changed[1][0].value<CPropertyGridProperty*>(), g.method);
    // A group has no value to commit.
    EXPECT_FALSE(g.grid.CommitValue(g.grid.GetProperty(0), QStringLiteral("x")));
    EXPECT_EQ(changed.count(), 2);
}

TEST(PropertyGrid, EditorsFollowThePropertyAndCommitOnce) {
    Grid g;
    g.grid.show();
    QSignalSpy changed(&g.grid, &CPropertyGridCtrl::propertyChanged);

    // The fixed list opens a drop-down that cannot be typed into; picking an entry commits it.
    auto* list = qobject_cast<QComboBox*>(g.OpenEditor(g.method));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isEditable());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), QStringLiteral("线元法"));
    list->setCurrentIndex(1);
    emit list->activated(1);
    QApplication::processEvents();
    EXPECT_EQ(g.method->GetValue(), QStringLiteral("线元法"));
    EXPECT_EQ(changed.count(), 1);

    // A free text is typed into a line edit and taken with Enter.
    auto* line = qobject_cast<QLineEdit*>(g.OpenEditor(g.name));
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("Road07"));
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(g.name->GetValue(), QStringLiteral("Road07"));
    EXPECT_EQ(changed.count(), 2);

    // The list that takes typing offers an editable drop-down.
    auto* free = qobject_cast<QComboBox*>(g.OpenEditor(g.ratio));
    ASSERT_NE(free, nullptr);
    EXPECT_TRUE(free->isEditable());
    QTest::keyClick(free, Qt::Key_Escape);
    QApplication::processEvents();

    // A disabled property gets no editor at all.
    g.name->Enable(false);
    EXPECT_EQ(g.OpenEditor(g.name), nullptr);
    EXPECT_EQ(changed.count(), 2);
}

TEST(PropertyGrid, ChangedValuesAreBoldAndDisabledOnesGrey) {
    Grid g;
    QTreeWidgetItem* ratio = g.ItemOf(g.ratio);
    EXPECT_FALSE(ratio->font(1).bold());
    EXPECT_TRUE(g.grid.CommitValue(g.ratio, QStringLiteral("20")));
    EXPECT_TRUE(g.ratio->IsModified());
    EXPECT_TRUE(ratio->font(1).bold());
    // Back at the original value it is plain again; so is everything when marking is off.
    g.ratio->SetValue(QStringLiteral("10"));
    EXPECT_FALSE(ratio->font(1).bold());
    g.ratio->SetValue(QStringLiteral("30"));
    g.grid.MarkModifiedProperties(false);
    EXPECT_FALSE(ratio->font(1).bold());

    const QColor enabled = ratio->foreground(1).color();
    g.ratio->Enable(false);
    EXPECT_FALSE(g.ratio->IsEditable());
    EXPECT_NE(ratio->foreground(1).color(), enabled);
    EXPECT_EQ(ratio->foreground(1).color(), g.grid.palette().color(QPalette::Disabled, QPalette::Text));
}

TEST(PropertyGrid, DescriptionHeaderAndFindByName) {
    Grid g;
    EXPECT_TRUE(g.grid.Tree()->isHeaderHidden());
    g.grid.SetCurSel(g.method);
    EXPECT_EQ(g.grid.GetCurSel(), g.method);
    EXPECT_EQ(g.grid.DescriptionName(), QStringLiteral("曲线形式"));
    EXPECT_EQ(g.grid.DescriptionText(), QStringLiteral("平面线形形式"));
    g.grid.EnableDescriptionArea(false);
    EXPECT_TRUE(g.grid.DescriptionText().isEmpty());
    g.grid.EnableHeaderCtrl(true, QStringLiteral("Property"), QStringLiteral("Value"));
    EXPECT_FALSE(g.grid.Tree()->isHeaderHidden());
    EXPECT_EQ(g.grid.Tree()->headerItem()->text(1), QStringLiteral("Value"));

    // A top-level property of the name wins over an earlier sub-item of it.
    auto* clash = new CPropertyGridProperty(QStringLiteral("曲线形式"), QString());
    EXPECT_EQ(g.grid.AddProperty(clash), 1);
    EXPECT_EQ(g.grid.FindItemByName(QStringLiteral("曲线形式")), clash);
    EXPECT_EQ(g.grid.FindItemByName(QStringLiteral("图形纵横比")), g.ratio);
    EXPECT_EQ(g.grid.FindItemByName(QStringLiteral("平面线形")), g.grid.GetProperty(0));
    EXPECT_EQ(g.grid.FindItemByName(QStringLiteral("无此项")), nullptr);
    EXPECT_EQ(g.ratio->GetParent(), g.grid.GetProperty(0));
    EXPECT_EQ(g.grid.GetProperty(0)->GetSubItem(1), g.method);

    // A property belongs to one place only.
    EXPECT_EQ(g.grid.AddProperty(g.method), -1);
    EXPECT_FALSE(g.grid.GetProperty(0)->AddSubItem(g.method));
    // Nor can a group be put below itself, directly or further down.
    CPropertyGridProperty outer(QStringLiteral("外"));
    auto* inner = new CPropertyGridProperty(QStringLiteral("内"));
    EXPECT_TRUE(outer.AddSubItem(inner));
    EXPECT_FALSE(outer.AddSubItem(&outer));
    EXPECT_FALSE(inner->AddSubItem(&outer));
    EXPECT_EQ(outer.GetParent(), nullptr);
    EXPECT_EQ(inner->GetSubItemsCount(), 0);

    // A sub-item added after the group is shown appears under it.
    auto* late = new CPropertyGridProperty(QStringLiteral("设计线偏移"), QStringLiteral("0.5"));
    EXPECT_TRUE(g.grid.GetProperty(0)->AddSubItem(late));
    EXPECT_EQ(g.grid.Tree()->topLevelItem(0)->child(3)->text(1), QStringLiteral("0.5"));

    g.grid.RemoveAll();
    EXPECT_EQ(g.grid.GetPropertyCount(), 0);
    EXPECT_EQ(g.grid.Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(g.grid.GetCurSel(), nullptr);
}

} // namespace
