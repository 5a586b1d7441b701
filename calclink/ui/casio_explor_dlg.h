#pragma once
// "计算器文件管理": the folders and files of a calculator's storage memory over the packet link, with
// upload, download and delete of single files. The transfers run through the transfer dialog
// (casio_com_dlg.h) while this dialog is hidden.
//
// A name from the calculator becomes a local file name only when it is one plain path component
// once decoded; a name sent to the calculator has its ASCII letters put in the calculator's case
// before it is encoded, so that Chinese characters are never touched.
//
// The dialog closes the packet link when it is destroyed.

#include "calclink/calc_directory.h"

#include <QDialog>
#include <QString>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

class CCasioExplorDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 353;
    static constexpr int kTreeId = 1001;
    static constexpr int kListId = 1016;
    static constexpr int kFolderStaticId = 1035;
    static constexpr int kUploadButtonId = 1017;
    static constexpr int kDownloadButtonId = 1018;
    static constexpr int kDeleteButtonId = 1019;
    static constexpr int kRefreshButtonId = 1002;
    static constexpr int kCloseButtonId = 2;
    // Control ids are also the controls' object names.

    explicit CCasioExplorDlg(QWidget* parent = nullptr);
    ~CCasioExplorDlg() override;

    // OnInitDialog, then runs the dialog modally through the modal-dialog seam. IDCANCEL without
    // showing it when the first listing fails (its message was shown).
    int DoModal();
    // Makes the list's columns and lists the calculator; false when the listing failed and the
    // dialog closed.
    bool OnInitDialog();

    // Folder names as the calculator gave them (GBK); entry 0 is the root, "根目录".
    std::vector<std::string> m_folderNames;
    // The files listed, with their folder's index in m_folderNames (0 the root).
    std::vector<ondrava::CalcFileRecord> m_fileRecords;

    // Lists the calculator again. False when it could not be listed: the message was shown and the
    // dialog closed as cancelled.
    bool Refresh();
    // Tree selection changed: the selected folder's name and files.
    void ShowFolder();
    // List selection changed.
    void UpdateButtons();
    void Upload();
    void Download();
    void Delete();

    // The calculator name of an upload from its local path: the file name with ASCII letters upper
    // case before the first "." and lower case from it on, then in GBK ("design.Rod" -> "DESIGN.rod").
    static std::string UploadName(const QString& localPath);

    // The folder index of the selected tree item, -1 when none is selected.
    int SelectedFolder() const;
    // The index in m_fileRecords of the selected list row, -1 when none is selected.
    int SelectedRecord() const;

    QTreeWidget* Tree() const { return tree_; }
    QTreeWidget* List() const { return list_; }
    QLabel* FolderStatic() const { return folderStatic_; }
    QPushButton* UploadButton() const { return upload_; }
    QPushButton* DownloadButton() const { return download_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* RefreshButton() const { return refresh_; }
    QPushButton* CloseButton() const { return close_; }

private:
    // The calculator's name of folder `index` ("" for the root).
    std::string FolderOnCalculator(int index) const;
    void FillTree();

    QTreeWidget* tree_;
    QTreeWidget* list_;
    QLabel* folderStatic_;
    QPushButton* upload_;
    QPushButton* download_;
    QPushButton* delete_;
    QPushButton* refresh_;
    QPushButton* close_;
};
