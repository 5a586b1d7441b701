#pragma once
// The field-record view: the fourth view of the left column (tab "数据记录"). It opens, creates,
// joins, saves and closes the record files the calculator produced in the field (the document's
// record file, measured cross-section file and tunnel measured-section file). Its tree lists the
// kinds of record file; the branches "实测横断面图" and "隧道断面图" list the sections of the open
// section file. Choosing an item sets the document's page, so that the grid shows the records and the
// drawing the matching figure; the view reaches both only through the document.
//
// The file work that needs no tree (reading, joining, the route questions, saving and the questions
// before data goes) is in document/field_record_files.h.

#include "views/left/left_view.h"

#include <QString>

#include <string>

class QAction;
class QTreeWidgetItem;

class COndravaRecordView : public CLeftView {
    Q_OBJECT
public:
    static constexpr int kTab = 3;
    // Sections are drawn one above the other, this far apart (north).
    static constexpr double kSectionSpacing = 40.0;

    explicit COndravaRecordView(QWidget* parent = nullptr);
    ~COndravaRecordView() override;

    // Loads or joins the file at `path` for the current page (nothing without a document and a
    // current route, or on a page that loads no file).
    void OpenRecordFile(const QString& path);
    // The filter of the file dialogs for a page, "<description>(<pattern>)|<pattern>||"; empty for a
    // page without a file type.
    static QString GetFileFilter(int page);
    // The same as the file dialog takes it: "<description>(<pattern>)".
    static QString GetDialogFilter(int page);
    // Rebuild the items below "实测横断面图" and "隧道断面图" from the document's section files.
    void RefreshSectionItems();
    void RefreshTunnelSectionItems();

    // ---- Commands ----

    void OnSelChangedInputTree();
    // A section item opens its section's page (-1055, -1054), as choosing it does.
    int InputPageOfItem(QTreeWidgetItem* item) const override;
    void OnOpenFile();       // kIdOpenFieldRecords
    void OnNewSectionFile(); // kIdNewSectionFile
    void OnSave();           // kIdSaveFieldRecords
    void OnCloseFile();      // kIdCloseFieldRecords
    void OnAddSection();     // kIdAddSection
    void OnDeleteSection();  // kIdDeleteItem
    void OnTunnelClosure();  // kIdTunnelClosure

    // The path of the open file (UTF-8; empty: none) and the page that loaded it (0: none).
    const std::string& FilePath() const { return m_szFilePath; }
    int FilePage() const { return m_nFilePage; }
    QTreeWidgetItem* SectionFolder() const { return m_sectionFolder; }
    QTreeWidgetItem* TunnelFolder() const { return m_tunnelFolder; }

    // A new or opened project has dropped the record file: the view lets go of it too.
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, long hint) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildTree();
    void CreateToolBar();
    void RegisterCommands();
    int Page() const;
    // True on a section page whose own file (".sd" or ".td") is open: sections can be added.
    bool PageSectionFileIsOpen() const;
    // Replaces the children of `folder` by one item per text, the index as data. A selected section
    // that goes leaves the folder selected.
    void RefreshItems(QTreeWidgetItem* folder, const QStringList& texts);
    // A new section's item below `folder` at index `index`; the later ones count one up.
    void InsertSectionItem(QTreeWidgetItem* folder, int index, const QString& text);
    // Centres the drawing on section `index` of the stacked sections.
    void LocateSection(int index);

    std::string m_szFilePath;
    int m_nFilePage = 0;
    QTreeWidgetItem* m_sectionFolder = nullptr;
    QTreeWidgetItem* m_tunnelFolder = nullptr;
    bool m_rebuilding = false;
    bool m_quietRefresh = false;
};
