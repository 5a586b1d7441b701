#pragma once
// The text data import dialog "文本数据格式转换": reads a text, CSV or CASS ".dat" file of measured
// points, shows its columns, lets the user say which file column holds which value, and
//  - mode 0: groups the points into cross sections along the project's current route (when a
//    chainage method is chosen) and saves them as one of six record files, chosen from the "保存格式"
//    menu;
//  - mode 1: gives the rows of a coordinate file to the opener;
//  - mode 2: gives the rows of the opener's own columns ("自定义格式") to the opener.
// In modes 1 and 2 "确定" also puts the rows on the clipboard, a TAB after each field and CR LF
// after each row, and closes the dialog with OK.
//
// The reading, grouping and writing are files/text_point_import's; the dialog holds what was read
// and shows it. Files are asked for through the file-dialog seam, messages go through the sink.

#include "files/text_point_import.h"

#include <QDialog>

#include <string>
#include <vector>

class CGridCtrl;
class CRouteProject;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTableWidget;
class QWidget;

class CDataImportDlg : public QDialog {
    Q_OBJECT
public:
    // `project` (may be null) gives the current route, which reads stations and places sections, and
    // takes the current point of the inverse files. `customFields` (UTF-8) name the columns of mode 2.
    CDataImportDlg(int mode, CRouteProject* project, std::vector<std::string> customFields = {},
                   QWidget* parent = nullptr);

    int Mode() const { return m_mode; }
    // The rows given back on OK in modes 1 and 2: the assigned fields of each row, in field order (GBK).
    const std::vector<std::vector<std::string>>& Rows() const { return m_rows; }
    const ondrava::PointImport& Import() const { return m_import; }

    // The controls, for whoever drives the dialog without a user.
    QLineEdit* PathEdit() const { return m_path; }
    QComboBox* FormatCombo() const { return m_format; }
    QComboBox* OutputCombo() const { return m_output; }
    QComboBox* SeparatorCombo() const { return m_separator; }
    QComboBox* MethodCombo() const { return m_method; }
    QLineEdit* StartLineEdit() const { return m_startLine; }
    QLineEdit* IntervalEdit() const { return m_interval; }
    QLineEdit* ToleranceEdit() const { return m_tolerance; }
    CGridCtrl* ColumnGrid() const { return m_columns; }
    QListWidget* SectionList() const { return m_sections; }
    QLineEdit* SectionNameEdit() const { return m_sectionName; }
    QTableWidget* PointList() const { return m_points; }
    QComboBox* TunnelLayerCombo() const { return m_tunnelLayer; }
    QLineEdit* ThicknessEdit() const { return m_thickness; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* ReadButton() const { return m_read; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* DeleteRowsButton() const { return m_deleteRows; }
    QPushButton* RenameSectionButton() const { return m_renameSection; }
    QPushButton* DeleteSectionButton() const { return m_deleteSection; }

    void OnBrowse();
    void OnRead();                 // "导入"
    void OnSave();                 // "保存" (mode 0: the menu under the button) or "确定"
    void OnDeleteRows();           // "删除" under the point list
    void OnRenameSection();        // "修改"
    void OnDeleteSection();        // "删除" beside the section list
    void OnSectionSelected(int section);
    // The "保存格式" menu as it stands now: one action per file, in menu order, its data the file's
    // PointSaveKind; the caller owns it.
    QMenu* BuildSaveMenu();
    // Asks for the target of one file and writes it.
    void SaveAs(ondrava::PointSaveKind kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ondrava::PointFileFormat Format() const;
    ondrava::PointImportSettings Settings() const;
    // Field names and default columns of the chosen format into the column grid and the point list.
    void OnFormatChange();
    // Forgets the rows and sections read.
    void ClearRead();
    void ShowFields();
    void ShowSections();
    // The point list: every row read (section -1) or the points of one section.
    void ShowPoints(int section);
    void EnableChainageMethods();

    int m_mode;
    CRouteProject* m_project;
    std::vector<std::string> m_customFields;
    std::vector<std::string> m_fieldNames;

    ondrava::PointImport m_import;
    // What the rows and sections were read with: saving keeps to the sections it made.
    ondrava::PointImportSettings m_readSettings;
    int m_shownSection = -1;
    std::vector<std::vector<std::string>> m_rows;

    QLineEdit* m_path = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_output = nullptr;
    QComboBox* m_separator = nullptr;
    QComboBox* m_method = nullptr;
    QLineEdit* m_startLine = nullptr;
    QLineEdit* m_interval = nullptr;
    QLineEdit* m_tolerance = nullptr;
    CGridCtrl* m_columns = nullptr;
    QListWidget* m_sections = nullptr;
    QLineEdit* m_sectionName = nullptr;
    QPushButton* m_renameSection = nullptr;
    QPushButton* m_deleteSection = nullptr;
    QTableWidget* m_points = nullptr;
    QComboBox* m_tunnelLayer = nullptr;
    QLineEdit* m_thickness = nullptr;
    QPushButton* m_read = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_deleteRows = nullptr;
};
