// The text data import dialog: the fields, method and output each format sets, the controls of each
// mode, a file read into sections that are then renamed and thinned, the save menu and its files, a
// file that cannot be read, the rows and clipboard text of the openers' modes, and the whole
// conversion typed from the keyboard.

#include "files/ui/data_import_dlg.h"

#include "files/record_file.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/grid_ctrl.h"
#include "tests/files/straight_project_fixture.h"
#include "tests/support/memory_clipboard.h"
#include "tests/support/message_recorder.h"
#include "tests/support/scripted_file_dialog.h"
#include "tests/support/temp_folder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;
namespace fs = std::filesystem;

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

std::vector<std::string> GridRow(const CDataImportDlg& dialog, int row) {
    std::vector<std::string> texts;
    for (int col = 0; col < dialog.ColumnGrid()->GetColumnCount(); ++col)
        texts.push_back(dialog.ColumnGrid()->GetItemText(row, col).toStdString());
    return texts;
}

// The records of a point file; none when it cannot be loaded.
std::vector<COORDINATE> ReadPoints(const fs::path& path) {
    CPointFile file;
    std::vector<COORDINATE> records;
    if (file.Load(path.string().c_str(), true) <= 0) return records;
    for (int i = 0; i < file.GetRecordCount(); ++i) {
        COORDINATE record{};
        if (file.GetRecord(&record, i) == 1) records.push_back(record);
    }
    return records;
}

std::vector<bool> MethodsEnabled(const CDataImportDlg& dialog) {
    auto* model = qobject_cast<QStandardItemModel*>(dialog.MethodCombo()->model());
    std::vector<bool> enabled;
    for (int i = 0; i < model->rowCount(); ++i) enabled.push_back(model->item(i)->isEnabled());
    return enabled;
}

// The point list's rows as texts, the row number first.
std::vector<std::vector<std::string>> ListRows(const CDataImportDlg& dialog) {
    const QTableWidget& list = *dialog.PointList();
    std::vector<std::vector<std::string>> rows(list.rowCount());
    for (int r = 0; r < list.rowCount(); ++r)
        for (int c = 0; c < list.columnCount(); ++c)
            rows[r].push_back(list.item(r, c) != nullptr ? list.item(r, c)->text().toStdString() : "");
    return rows;
}

std::vector<std::string> SectionNames(const CDataImportDlg& dialog) {
    std::vector<std::string> names;
    for (int i = 0; i < dialog.SectionList()->count(); ++i)
        names.push_back(dialog.SectionList()->item(i)->text().toStdString());
    return names;
}

// Choosing each format in turn: the column grid's fields and default columns, the chainage method
// (fixed for the offset formats) and the output form.
TEST(DataImportDlg, EachFormatSetsItsFieldsMethodAndOutput) {
    StraightProject p;
    CDataImportDlg dialog(0, &p.project);
    dialog.MethodCombo()->setCurrentIndex(2); // "反算计算桩号", kept by the coordinate formats
    struct Row {
        const char* name;
        std::vector<std::string> fields, columns;
        int method;
        bool methodEnabled;
        int output;
    };
    const Row rows[] = {
        {"南方Cass 坐标文件", {"", "点名", "坐标X", "坐标Y", "坐标Z", "属性"}, {"  对应列号", "1", "4", "3", "5", "2"}, 2, true, 0},
        {"xyz坐标文件", {"", "点名", "坐标X", "坐标Y", "坐标Z", "属性"}, {"  对应列号", "1", "2", "3", "4", "5"}, 2, true, 0},
        {"偏距+高程", {"", "点名", "桩号", "偏距", "点高程", "备注"}, {"  对应列号", "1", "2", "3", "4", "5"}, 1, false, 1},
        {"偏距+高差", {"", "点名", "桩号", "偏距", "与中桩高差", "中桩高程"}, {"  对应列号", "1", "2", "3", "4", "5"}, 1, false, 1},
        {"南方Cass 坐标文件", {"", "点名", "坐标X", "坐标Y", "坐标Z", "属性"}, {"  对应列号", "1", "4", "3", "5", "2"}, 1, true, 0},
    };
    const std::vector<int> order = {0, 1, 2, 3, 0};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        dialog.FormatCombo()->setCurrentIndex(order[i]);
        ASSERT_EQ(dialog.FormatCombo()->currentText().toStdString(), row.name);
        EXPECT_EQ(GridRow(dialog, 0), row.fields);
        EXPECT_EQ(GridRow(dialog, 1), row.columns);
        EXPECT_EQ(dialog.MethodCombo()->currentIndex(), row.method);
        EXPECT_EQ(dialog.MethodCombo()->isEnabled(), row.methodEnabled);
        EXPECT_EQ(dialog.OutputCombo()->currentIndex(), row.output);
        EXPECT_EQ(dialog.PointList()->horizontalHeaderItem(1)->text().toStdString(), row.fields[1]);
    }
    EXPECT_EQ(MethodsEnabled(dialog), (std::vector<bool>{true, true, true, true}));

    // Without a route the inverse methods cannot be chosen.
    CRouteProject empty;
    CDataImportDlg noRoute(0, &empty);
    EXPECT_EQ(MethodsEnabled(noRoute), (std::vector<bool>{true, true, false, false}));
}

TEST(DataImportDlg, EachModeShowsItsFormatsAndButtons) {
    struct Row {
        int mode;
        std::vector<std::string> formats;
        const char* saveText;
        bool sectionsShown;
        std::vector<std::string> fields;
    };
    const Row rows[] = {
        {0, {"南方Cass 坐标文件", "xyz坐标文件", "偏距+高程", "偏距+高差"}, "保存", true, {"", "点名", "坐标X", "坐标Y", "坐标Z", "属性"}},
        {1, {"南方Cass 坐标文件", "xyz坐标文件"}, "确定", false, {"", "点名", "坐标X", "坐标Y", "坐标Z", "属性"}},
        {2, {"自定义格式"}, "确定", false, {"", "名称", "X", "Y"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        CDataImportDlg dialog(row.mode, nullptr, {"名称", "X", "Y"});
        std::vector<std::string> formats;
        for (int i = 0; i < dialog.FormatCombo()->count(); ++i)
            formats.push_back(dialog.FormatCombo()->itemText(i).toStdString());
        EXPECT_EQ(formats, row.formats);
        EXPECT_EQ(dialog.SaveButton()->text().toStdString(), row.saveText);
        EXPECT_EQ(dialog.MethodCombo()->isVisibleTo(&dialog), row.sectionsShown);
        EXPECT_EQ(dialog.SectionList()->isVisibleTo(&dialog), row.sectionsShown);
        EXPECT_EQ(dialog.TunnelLayerCombo()->isVisibleTo(&dialog), row.sectionsShown);
        EXPECT_EQ(GridRow(dialog, 0), row.fields);
        EXPECT_FALSE(dialog.SaveButton()->isEnabled());
        EXPECT_FALSE(dialog.DeleteRowsButton()->isEnabled());
    }
}

// An offset file with a title line, a station header whose rows leave the chainage empty, and two
// chainages 0.0005 apart: read into two sections, shown by section, renamed and thinned.
TEST(DataImportDlg, ReadsSectionsAndEditsThem) {
    StraightProject p;
    TempFolder folder;
    const std::string file = folder.WriteFile("offsets.txt", "name,station,offset,elevation\n"
                                                             "~K0+100\n"
                                                             "P1,,-3.5,101.2,\n"
                                                             "P2,,3.5,101.3,\n"
                                                             "P3,K0+050,0,100.5,\n"
                                                             "P4,50.0005,2,100.6,\n");
    CDataImportDlg dialog(0, &p.project);
    dialog.FormatCombo()->setCurrentIndex(2); // "偏距+高程"
    dialog.PathEdit()->setText(QString::fromStdString(file));
    dialog.StartLineEdit()->setText("2");
    dialog.ReadButton()->click();

    EXPECT_EQ(SectionNames(dialog), (std::vector<std::string>{"50.000", "100.000"}));
    EXPECT_EQ(ListRows(dialog), (std::vector<std::vector<std::string>>{{"1", "P1", "", "-3.5", "101.2", ""},
                                                                       {"2", "P2", "", "3.5", "101.3", ""},
                                                                       {"3", "P3", "K0+050", "0", "100.5", ""},
                                                                       {"4", "P4", "50.0005", "2", "100.6", ""}}));
    EXPECT_TRUE(dialog.SaveButton()->isEnabled());

    dialog.SectionList()->setCurrentRow(1);
    EXPECT_EQ(dialog.SectionNameEdit()->text().toStdString(), "100.000");
    EXPECT_EQ(ListRows(dialog), (std::vector<std::vector<std::string>>{{"1", "P1", "", "-3.5", "101.2", ""},
                                                                       {"2", "P2", "", "3.5", "101.3", ""}}));
    dialog.PointList()->selectRow(0);
    dialog.DeleteRowsButton()->click();
    EXPECT_EQ(ListRows(dialog), (std::vector<std::vector<std::string>>{{"1", "P2", "", "3.5", "101.3", ""}}));
    ASSERT_EQ(dialog.Import().sections[1].points.size(), 1u);

    dialog.SectionNameEdit()->setText("K0+100 右幅加长名称");
    dialog.RenameSectionButton()->click();
    // Cut to 12 GBK bytes on a whole character.
    EXPECT_EQ(SectionNames(dialog), (std::vector<std::string>{"50.000", "K0+100 右幅"}));

    dialog.PointList()->selectRow(0);
    dialog.DeleteRowsButton()->click();
    EXPECT_FALSE(dialog.DeleteRowsButton()->isEnabled()) << "no rows left in the section";

    dialog.SectionList()->setCurrentRow(0);
    dialog.DeleteSectionButton()->click();
    EXPECT_EQ(SectionNames(dialog), std::vector<std::string>{"K0+100 右幅"});
    EXPECT_EQ(dialog.Import().sections[0].points.size(), 0u);
    EXPECT_EQ(ListRows(dialog).size(), 4u) << "the list shows every row read again";
}

// Enter in the section name renames the section; in the lists and the choices made for saving it
// does nothing: none reads the file again, which would bring back the points deleted and the old
// names.
TEST(DataImportDlg, EnterKeepsTheEdits) {
    StraightProject p;
    TempFolder folder;
    const std::string file = folder.WriteFile("offsets.txt", "P1,10,-3.5,101.2\nP2,10,3.5,101.3\nP3,20,0,101.0\n");
    CDataImportDlg dialog(0, &p.project);
    dialog.FormatCombo()->setCurrentIndex(2); // "偏距+高程"
    dialog.PathEdit()->setText(QString::fromStdString(file));
    dialog.ReadButton()->click();
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.SectionList()->setCurrentRow(0);
    dialog.PointList()->selectRow(0);
    dialog.DeleteRowsButton()->click();

    dialog.SectionNameEdit()->setText("K0+010 左");
    QTest::keyClick(dialog.SectionNameEdit(), Qt::Key_Return);
    for (QWidget* widget : std::initializer_list<QWidget*>{dialog.SectionList(), dialog.PointList(), dialog.OutputCombo(),
                                                           dialog.TunnelLayerCombo(), dialog.ThicknessEdit()}) {
        QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClick(widget, Qt::Key_Enter, Qt::KeypadModifier);
    }
    EXPECT_EQ(SectionNames(dialog), (std::vector<std::string>{"K0+010 左", "20.000"}));
    ASSERT_EQ(dialog.Import().sections.size(), 2u);
    EXPECT_EQ(dialog.Import().sections[0].points.size(), 1u) << "the deleted point stays deleted";
    EXPECT_EQ(ListRows(dialog), (std::vector<std::vector<std::string>>{{"1", "P2", "10", "3.5", "101.3", ""}}));
}

std::vector<bool> MenuEnabled(CDataImportDlg& dialog) {
    std::unique_ptr<QMenu> menu(dialog.BuildSaveMenu());
    EXPECT_EQ(menu->title().toStdString(), "保存格式");
    std::vector<bool> enabled;
    for (const QAction* action : menu->actions()) enabled.push_back(action->isEnabled());
    return enabled;
}

// The menu offers the inverse files without a chainage method and the section files with one; a
// point file gets ".pt" and reads back; a target that cannot be created is told, not reported saved.
TEST(DataImportDlg, SaveMenuAndPointFile) {
    StraightProject p;
    TempFolder folder;
    const std::string file = folder.WriteFile("points.dat", "P1,,5,100,101\nP2,,-5,200,102\n");
    CDataImportDlg dialog(0, &p.project);
    dialog.PathEdit()->setText(QString::fromStdString(file));
    dialog.ReadButton()->click();
    EXPECT_EQ(MenuEnabled(dialog), (std::vector<bool>{true, true, true, true, false, false}));

    {
        MessageRecorder messages;
        ScriptedFileDialog target(Q(folder.Path() / "out"));
        dialog.SaveAs(PointSaveKind::Points);
        ASSERT_EQ(target.requests.size(), 1u);
        EXPECT_TRUE(target.requests[0].save);
        EXPECT_EQ(target.requests[0].filter.toStdString(), "坐标数据文件(*.pt)");
        // The save dialog adds ".pt" itself, so its question before replacing a file is about
        // "out.pt", the file written, not "out".
        EXPECT_EQ(target.requests[0].defaultSuffix.toStdString(), "pt");
        const fs::path written = folder.Path() / "out.pt";
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"坐标文件生成成功. \n" + written.string()});
        const std::vector<COORDINATE> records = ReadPoints(written);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_STREQ(records[1].Name, "P2");
        EXPECT_DOUBLE_EQ(records[1].X, 200);
        EXPECT_DOUBLE_EQ(records[1].Y, -5);
        EXPECT_DOUBLE_EQ(records[1].Z, 102);
    }
    {
        MessageRecorder messages;
        ScriptedFileDialog target(Q(folder.Path() / "no such folder" / "out.ptd"));
        dialog.SaveAs(PointSaveKind::CoordinateInverse);
        EXPECT_EQ(target.requests.at(0).filter.toStdString(), "坐标反算文件(*.ptd)");
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].text, "不能建立数据文件");
        EXPECT_EQ(messages.Messages()[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONEXCLAMATION));
    }

    // Sections come with a chainage method, once the file is read with it: what was read without
    // one goes when the method changes, so no file is saved by a method other than the one shown.
    dialog.MethodCombo()->setCurrentIndex(2);
    EXPECT_EQ(dialog.PointList()->rowCount(), 0);
    EXPECT_FALSE(dialog.SaveButton()->isEnabled());
    dialog.ReadButton()->click();
    EXPECT_EQ(MenuEnabled(dialog), (std::vector<bool>{true, false, false, false, true, true}));
    EXPECT_EQ(SectionNames(dialog), (std::vector<std::string>{"100.000", "200.000"}));
}

// Points that fall in no section are told before a file of the sections is asked for: with none in
// any section nothing is asked for nor written; with some the user may go on, and then the file holds
// the others.
TEST(DataImportDlg, PointsInNoSectionAreToldBeforeSaving) {
    StraightProject p;
    TempFolder folder;
    // "反算计算桩号" with 20 m stakes and a tolerance of 1 m: 130 lies halfway between two stakes.
    const std::string outside = folder.WriteFile("outside.dat", "P1,,0,130,100\nP2,,0,1500,100\n");
    const std::string some = folder.WriteFile("some.dat", "P1,,0,130,100\nP2,,1,120.2,100\n");
    CDataImportDlg dialog(0, &p.project);
    dialog.MethodCombo()->setCurrentIndex(2);
    dialog.PathEdit()->setText(QString::fromStdString(outside));
    dialog.ReadButton()->click();
    ASSERT_EQ(dialog.Import().sections.size(), 0u);
    ASSERT_TRUE(dialog.SaveButton()->isEnabled()) << "the rows read are listed";
    for (const PointSaveKind kind : {PointSaveKind::Points, PointSaveKind::Sections}) {
        MessageRecorder messages;
        ScriptedFileDialog target(Q(folder.Path() / "empty.sd"));
        dialog.SaveAs(kind);
        EXPECT_TRUE(target.requests.empty());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"有2个点不在任何断面内,没有写入文件."});
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);

    dialog.PathEdit()->setText(QString::fromStdString(some));
    dialog.ReadButton()->click();
    {
        // "No": nothing is asked for.
        MessageRecorder messages;
        messages.Answer(IDNO);
        ScriptedFileDialog target(Q(folder.Path() / "some.sd"));
        dialog.SaveAs(PointSaveKind::Sections);
        EXPECT_TRUE(target.requests.empty());
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].text, "有1个点不在任何断面内\n是否继续保存?");
        EXPECT_EQ(messages.Messages()[0].type & MB_TYPEMASK, static_cast<unsigned>(MB_YESNO));
    }
    MessageRecorder messages;
    messages.Answer(IDYES);
    ScriptedFileDialog target(Q(folder.Path() / "some"));
    dialog.SaveAs(PointSaveKind::Points);
    const fs::path written = folder.Path() / "some.pt";
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"有1个点不在任何断面内\n是否继续保存?",
                                                          "坐标文件生成成功. \n" + written.string()}));
    const std::vector<COORDINATE> records = ReadPoints(written);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].Name, "P2");
}

TEST(DataImportDlg, AFileThatCannotBeReadIsTold) {
    TempFolder folder;
    const std::string missing = (folder.Path() / "missing.dat").string();
    MessageRecorder messages;
    CDataImportDlg dialog(0, nullptr);
    dialog.PathEdit()->setText(QString::fromStdString(missing));
    dialog.ReadButton()->click();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"不能打开指定文件.\n" + missing});
    EXPECT_EQ(dialog.PointList()->rowCount(), 0);
    EXPECT_FALSE(dialog.SaveButton()->isEnabled());
}

// The openers' modes: "确定" gives the rows in field order and puts them on the clipboard, a TAB
// after each field and CR LF after each row.
TEST(DataImportDlg, OpenersGetTheRowsAndTheClipboardText) {
    struct Row {
        const char* name;
        int mode;
        std::vector<std::string> fields;
        std::string file;
        std::vector<std::vector<std::string>> rows;
        std::string clipboard;
    };
    const Row rows[] = {
        {"own columns", 2, {"A", "B"}, "a,b\n", {{"a", "b"}}, "a\tb\t\r\n"},
        {"CASS coordinates", 1, {}, "P1,code,300.5,400.25,12\nP2,,1,2,3\n",
         {{"P1", "400.25", "300.5", "12", "code"}, {"P2", "2", "1", "3", ""}},
         "P1\t400.25\t300.5\t12\tcode\t\r\nP2\t2\t1\t3\t\t\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        ScopedMemoryClipboard clipboard;
        CDataImportDlg dialog(row.mode, nullptr, row.fields);
        dialog.PathEdit()->setText(QString::fromStdString(folder.WriteFile("rows.txt", row.file)));
        dialog.ReadButton()->click();
        dialog.SaveButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Rows(), row.rows);
        EXPECT_EQ(GetClipboardText().value_or("(none)").toStdString(), row.clipboard);
    }
}

} // namespace

// The conversion typed as a surveyor does: the file name typed and read with Enter, the column of X
// and Y swapped in the grid, Tab to "保存", the menu opened with Space and its first entry taken
// with Down and Enter.
TEST(DataImportDlg, KeyboardConversionToAPointFile) {
    StraightProject p;
    TempFolder folder;
    const std::string file = folder.WriteFile("survey.txt", "P1 5 100 101\nP2 -5 200 102\n");
    CDataImportDlg dialog(0, &p.project, {}, nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);

    dialog.FormatCombo()->setFocus();
    QTest::keyClick(dialog.FormatCombo(), Qt::Key_Down); // "xyz坐标文件"
    dialog.SeparatorCombo()->setFocus();
    QTest::keyClick(dialog.SeparatorCombo(), Qt::Key_End); // "空格"
    // The file's second column is the east (Y), the third the north (X).
    CGridCtrl& grid = *dialog.ColumnGrid();
    grid.setFocus();
    grid.SetFocusCell(1, 2);
    QTest::keyClicks(&grid, "3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(GridRow(dialog, 1), (std::vector<std::string>{"  对应列号", "1", "3", "2", "4", "5"}));

    dialog.PathEdit()->setFocus();
    QTest::keyClicks(dialog.PathEdit(), QString::fromStdString(file));
    QTest::keyClick(dialog.PathEdit(), Qt::Key_Return); // the default button reads
    ASSERT_EQ(dialog.PointList()->rowCount(), 2);
    EXPECT_EQ(dialog.PointList()->item(1, 2)->text().toStdString(), "200");
    if (const char* shots = std::getenv("ONDRAVA_SCREENSHOTS"))
        dialog.grab().save(QString::fromUtf8(shots) + "/data_import_keyboard.png");

    QWidget* focused = dialog.PathEdit();
    for (int tabs = 0; tabs < 30 && focused != dialog.SaveButton(); ++tabs) {
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
    }
    ASSERT_EQ(focused, dialog.SaveButton()) << "Tab reaches the save button";

    MessageRecorder messages;
    ScriptedFileDialog target(Q(folder.Path() / "survey"));
    QTimer::singleShot(0, [] {
        QWidget* menu = QApplication::activePopupWidget();
        if (menu == nullptr) return;
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::keyClick(focused, Qt::Key_Space);
    const fs::path written = folder.Path() / "survey.pt";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"坐标文件生成成功. \n" + written.string()});
    const std::vector<COORDINATE> records = ReadPoints(written);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_DOUBLE_EQ(records[0].X, 100);
    EXPECT_DOUBLE_EQ(records[0].Y, 5);
}
