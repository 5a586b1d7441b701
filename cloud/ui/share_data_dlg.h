#pragma once
// "云端数据管理": the items of one cloud project, filtered by data type; uploads a local file as an
// item, downloads one item to a file, deletes an item, and downloads every item of a project into a
// folder.
//
// Every call runs on a cloud thread; its result comes back as a queued call through a gate that
// closes when the dialog closes. A download carries its own destination: its call decodes the data
// beside that path, and the dialog puts the file in place when the result comes (a result dropped
// because the dialog closed leaves the old file and no temporary). The dialog keeps under the
// number of each download's call whether it belongs to a project download. A project
// download is a sequence on this thread, one item requested after the one before is saved, over a
// copy of the item list taken at its start; the controls stay disabled until it ends.

#include "cloud/api_models.h"
#include "cloud/cloud_result.h"
#include "cloud/cloud_thread_procs.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CGridCtrl;
class QComboBox;
class QLabel;
class QPushButton;

namespace ondrava {
class ItemDataFile;
class QueuedCallGate;
}

class CShareDataDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 398;
    static constexpr int kTypeComboId = 1000;
    static constexpr int kProjectComboId = 1001;
    static constexpr int kGridId = 1137;
    static constexpr int kDownloadButtonId = 1138;
    static constexpr int kUploadButtonId = 1139;
    static constexpr int kRefreshButtonId = 1140;
    static constexpr int kDownloadProjectButtonId = 1141;
    static constexpr int kDeleteButtonId = 1143;
    static constexpr int kStatusStaticId = 1144;
    // Control ids are also the controls' object names.

    explicit CShareDataDlg(QWidget* parent = nullptr);
    ~CShareDataDlg() override;

    // OnInitDialog, then the dialog modally through the modal-dialog seam: IDCANCEL.
    int DoModal();

    void OnInitDialog();
    // `download` is the number of the download whose data a kCloudUserData result holds (0: none).
    void OnCloudResult(ondrava::CloudResult result, std::uint64_t download = 0);
    void OnRefresh();
    void FillItemGrid();
    void OnUpload();
    void OnDownload();
    void OnDelete();
    void OnDownloadProject();
    // Puts a downloaded item's file in place; false (after its message) when the data is damaged or
    // the file cannot be written. An item without data writes nothing.
    bool SaveDownloadedData(ondrava::ItemDataFile& file);

    void BeginBusy();
    void EndBusy();
    bool IsProjectDownloadRunning() const { return project_.running; }

    std::vector<ondrava::UserDataType> m_types;
    std::vector<ondrava::UserDataPorject> m_projects;
    std::vector<ondrava::UserDataOut> m_items;

    CGridCtrl* Grid() const { return m_grid; }
    QComboBox* TypeCombo() const { return m_comboType; }
    QComboBox* ProjectCombo() const { return m_comboProject; }
    QPushButton* UploadButton() const { return upload_; }
    QPushButton* DownloadButton() const { return download_; }
    QPushButton* RefreshButton() const { return refresh_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* DownloadProjectButton() const { return downloadProject_; }
    QLabel* StatusStatic() const { return status_; }

    void done(int result) override;

private:
    struct ProjectDownload {
        bool running = false;
        std::string folder;                     // UTF-8, the project's own folder
        std::vector<ondrava::UserDataOut> items; // as they were when it started
        std::size_t next = 0;                   // index of the next item to request
    };

    // Starts `proc` with a receiver that posts its result back to this dialog while it is open,
    // tagged with `download`. False when no call could be started.
    bool StartCall(ondrava::CloudThreadProc proc, ondrava::CloudThreadArgs args, std::uint64_t download = 0);
    // Requests an item's data into `utf8Path`; false when no call could be started.
    bool RequestItemData(std::int64_t itemId, std::string utf8Path, bool ofProject);
    void RequestNextProjectItem();
    void EndProjectDownload();
    // The item of the selected grid row, or null (after "请选择一个文件.").
    const ondrava::UserDataOut* SelectedItem();
    void SetStatus(const QString& text);
    void SetControlsEnabled(bool enabled);

    CGridCtrl* m_grid = nullptr;
    QComboBox* m_comboType = nullptr;
    QComboBox* m_comboProject = nullptr;
    QPushButton* upload_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* downloadProject_ = nullptr;
    QLabel* status_ = nullptr;

    struct Destination {
        bool ofProject = false;
    };
    std::map<std::uint64_t, Destination> destinations_; // by download number
    std::uint64_t lastDownload_ = 0;
    ProjectDownload project_;
    bool busyCursor_ = false;

    QObject* context_ = nullptr; // results are delivered to it; gone when the dialog closes
    std::shared_ptr<ondrava::QueuedCallGate> gate_;
};
