// The field-record view on a real X display, as a new user tries it: the data-record tab clicked, a
// ".sd" of three sections imported on "实测横断面图", its second section chosen and a section added
// with the toolbar. Screenshots record_sections.png (section 2 chosen) and record_added.png.

#include "files/section_file.h"
#include "tests/app/display_fixture.h"
#include "views/left/record_view.h"
#include "views/left/section_dialog.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>
#include <cstring>

namespace {

using namespace ondrava::test;

class RecordViewDisplayTest : public DisplayTestBase {
protected:
    static void Press(COndravaRecordView* view, int id) {
        QWidget* button = view->ToolBar()->widgetForAction(view->ToolBarAction(id));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
};

TEST_F(RecordViewDisplayTest, ImportChooseAndAddASection) {
    COndravaPcApp app;
    ASSERT_TRUE(StartRoadDesign(app));

    CSectionFile file;
    file.SetKind(DFK_MEASURED_SECTIONS);
    for (int i = 0; i < 3; ++i) {
        MEASURED_SECTION section;
        section.chainage = 100.0 + 20.0 * i;
        std::strcpy(section.name, "Road01");
        std::snprintf(section.chainageText, sizeof section.chainageText, "K0+%07.3f", section.chainage);
        for (double offset : {-8.0, -3.0, 0.0, 4.0, 9.0}) {
            MEASURED_POINT point;
            std::snprintf(point.name, sizeof point.name, "P%d", static_cast<int>(offset));
            point.offset = offset;
            point.Z = 100.0 + 0.1 * offset * offset;
            section.points.push_back(point);
        }
        file.AddSection(section);
    }
    const std::string path = (folder.Path() / "field.sd").string();
    ASSERT_EQ(file.Write(path.c_str()), 1);

    // The tab "数据记录" is the fourth of the strip.
    QTest::mouseClick(work, Qt::LeftButton, Qt::NoModifier, QPoint(10, 38 + 80 * 3 + 30));
    QApplication::processEvents();
    auto* records = qobject_cast<COndravaRecordView*>(frame->VisibleLeftView());
    ASSERT_NE(records, nullptr);

    Choose(records->InputTree(), "实测横断面图");
    fileAnswers.push_back(QString::fromStdString(path));
    Press(records, ondrava::kIdOpenFieldRecords);
    ASSERT_EQ(records->SectionFolder()->childCount(), 3);
    records->SectionFolder()->setExpanded(true); // the user opens the folder
    QApplication::processEvents();
    QTreeWidgetItem* second = records->SectionFolder()->child(1);
    QTest::mouseClick(records->InputTree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      records->InputTree()->visualItemRect(second).center());
    QApplication::processEvents();
    EXPECT_EQ(doc->m_nDataKind, DK_SECTION_MEASURED);
    EXPECT_EQ(doc->m_nCurrentRecord, 1);
    Save(frame, "record_sections.png");

    runDialog = [](QDialog& dialog) {
        dynamic_cast<CSectionDlg&>(dialog).m_dChainage = 130.0;
        return int(QDialog::Accepted);
    };
    Press(records, ondrava::kIdAddSection);
    ASSERT_EQ(records->SectionFolder()->childCount(), 4);
    EXPECT_EQ(records->InputTree()->currentItem(), records->SectionFolder()->child(2));
    EXPECT_TRUE(records->ToolBarAction(ondrava::kIdSaveFieldRecords)->isEnabled());
    Save(frame, "record_added.png");

    // Closing the window asks for the added section.
    doc->SetModifiedFlag(false);
    messages.Answer(IDNO);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(messages.Texts().back(), "土方断面记录文件已修改，是否保存?");
}

} // namespace
