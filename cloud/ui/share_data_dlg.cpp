/*
 * Lists the items of a cloud project by type and uploads, downloads or deletes them, singly or,
 * for downloads, a whole project. A button handler checks the selection, calls BeginBusy and
 * starts a cloud call; the answer comes back through the gate to OnCloudResult, which calls
 * EndBusy and updates the lists, saves a file or reports. m_types and m_projects run parallel to
 * the combo boxes, and the grid rows hold indexes into m_items, so each list must be refilled
 * together with its control. A project download is a chain: each saved item requests the next, and
 * project_.running keeps the controls disabled until the chain ends.
 */
#include "cloud/ui/share_data_dlg.h"

#include "cloud/cloud_data_files.h"
#include "cloud/item_data_file.h"
#include "platform/docview/file_dialog.h"
#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "platform/ui/grid_ctrl.h"
#include "platform/ui/queued_status_sink.h"
#include "platform/ui/text_utilities_qt.h"
#include "platform/whole_file.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

constexpr const char* kChooseFile = "请选择一个文件.";
constexpr const char* kCannotOpen = "不能打开文件";
constexpr const char* kCannotCreate = "不能建立文件";
constexpr const char* kBadData = "数据格式错误";
constexpr const char* kChangeFailed = "更新数据失败.";

// "<name>文件(*<extension>)", the filter of the file dialogs.
QString TypeFilter(const QString& name, const QString& extension) {
    // The two-argument arg() replaces both markers in one pass, so a "%2" inside a name from the
    // server stays as it is. A type "A" with ".txt" gives "A文件(*.txt)".
    return QStringLiteral("%1文件(*%2)").arg(name, extension);
}

// Makes the project's folder below `parent` (one level) unless it is there already.
bool MakeFolder(const std::filesystem::path& folder) {
    // An existing folder is no error for create_directory; the check after it turns down a path
    // that is there but is no folder. A missing parent is an error, as only the last level is
    // made.
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    return !error && std::filesystem::is_directory(folder, error);
}

} // namespace

CShareDataDlg::CShareDataDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("云端数据管理"));
    setObjectName(QString::number(kDialogId));

    auto makeButton = [this](const QString& text, int id) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::number(id));
        return button;
    };
    m_comboType = new QComboBox(this);
    m_comboType->setObjectName(QString::number(kTypeComboId));
    m_comboProject = new QComboBox(this);
    m_comboProject->setObjectName(QString::number(kProjectComboId));
    m_grid = new CGridCtrl(this);
    m_grid->setObjectName(QString::number(kGridId));
    upload_ = makeButton(QStringLiteral("上传"), kUploadButtonId);
    download_ = makeButton(QStringLiteral("下载"), kDownloadButtonId);
    refresh_ = makeButton(QStringLiteral("刷新"), kRefreshButtonId);
    delete_ = makeButton(QStringLiteral("删除"), kDeleteButtonId);
    downloadProject_ = makeButton(QStringLiteral("下载工程"), kDownloadProjectButtonId);
    status_ = new QLabel(QStringLiteral("下载信息"), this);
    status_->setObjectName(QString::number(kStatusStaticId));

    auto* combos = new QGridLayout;
    combos->addWidget(new QLabel(QStringLiteral("数据类型"), this), 0, 0);
    combos->addWidget(m_comboType, 0, 1);
    combos->addWidget(new QLabel(QStringLiteral("工程列表"), this), 1, 0);
    combos->addWidget(m_comboProject, 1, 1);
    combos->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {upload_, download_, refresh_, delete_, downloadProject_}) buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(combos);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    layout->addWidget(status_);
    resize(460, 420);

    connect(refresh_, &QPushButton::clicked, this, &CShareDataDlg::OnRefresh);
    connect(upload_, &QPushButton::clicked, this, &CShareDataDlg::OnUpload);
    connect(download_, &QPushButton::clicked, this, &CShareDataDlg::OnDownload);
    connect(delete_, &QPushButton::clicked, this, &CShareDataDlg::OnDelete);
    connect(downloadProject_, &QPushButton::clicked, this, &CShareDataDlg::OnDownloadProject);
    // `activated` fires on the user's choice alone, not on setCurrentIndex, so code that selects
    // an entry has to call the handler itself.
    connect(m_comboType, &QComboBox::activated, this, &CShareDataDlg::FillItemGrid);
    connect(m_comboProject, &QComboBox::activated, this, &CShareDataDlg::OnRefresh);

    context_ = new QObject(this);
    gate_ = ondrava::QueuedCallGate::Open(context_);
}

CShareDataDlg::~CShareDataDlg() {
    gate_->Close();
    // Override cursors form a stack for the whole application: one left behind by a dialog
    // destroyed while busy would keep the wait cursor everywhere.
    if (busyCursor_) QApplication::restoreOverrideCursor();
}

int CShareDataDlg::DoModal() {
    OnInitDialog();
    ondrava::RunModalDialog(*this);
    return IDCANCEL;
}

void CShareDataDlg::done(int result) {
    // Results still on their way go nowhere once the window is closed; a project download ends.
    gate_->Close();
    // The reset clears `running` and drops the remaining items, so a reopened dialog does not find
    // its controls held by an old download.
    project_ = ProjectDownload();
    destinations_.clear();
    if (busyCursor_) {
        QApplication::restoreOverrideCursor();
        busyCursor_ = false;
    }
    QDialog::done(result);
}

void CShareDataDlg::SetControlsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{downloadProject_, refresh_, upload_, download_, delete_,
                                                            m_comboType, m_comboProject, m_grid}) {
        control->setEnabled(enabled);
    }
}

void CShareDataDlg::BeginBusy() {
    // The flag lets nested calls push one cursor at most, which a single restore takes off again.
    // OnInitDialog is such a case: its OnRefresh may call this while the dialog is still busy.
    if (!busyCursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busyCursor_ = true;
    }
    SetControlsEnabled(false);
}

void CShareDataDlg::EndBusy() {
    // A project download keeps the controls until its last item.
    if (project_.running) return;
    if (busyCursor_) {
        QApplication::restoreOverrideCursor();
        busyCursor_ = false;
    }
    SetControlsEnabled(true);
}

void CShareDataDlg::SetStatus(const QString& text) { status_->setText(text); }

bool CShareDataDlg::StartCall(ondrava::CloudThreadProc proc, ondrava::CloudThreadArgs args, std::uint64_t download) {
    // The receiver keeps its own reference to the gate, so an answer that comes after gate_ was
    // replaced meets the closed gate and not the reopened dialog. `download` travels along to
    // match the answer with its entry in destinations_; `this` is used in the posted call alone.
    std::shared_ptr<ondrava::QueuedCallGate> gate = gate_;
    args.receiver = [gate, this, download](ondrava::CloudResult result) {
        gate->Post([this, download, result = std::move(result)]() mutable {
            OnCloudResult(std::move(result), download);
        });
    };
    return ondrava::StartCloudThread(proc, std::move(args));
}

void CShareDataDlg::OnInitDialog() {
    // Opened again after closing: calls of the earlier run still report to the closed gate.
    if (!gate_->IsOpen()) gate_ = ondrava::QueuedCallGate::Open(context_);
    BeginBusy();
    // The single & is deliberate in effect: unlike && it evaluates both sides, so the project list
    // is asked for even when the call for the types could not start.
    const bool started = StartCall(ondrava::DataTypesThreadProc, {}) &
                         StartCall(ondrava::DataProjectsThreadProc, {});
    if (!started) EndBusy();

    m_grid->SetTextBkColor(QColor(255, 255, 224));
    m_grid->SetColumnCount(4);
    // Row 0 is the fixed header, so items begin at row 1, and column 0 holds the running number.
    m_grid->SetRowCount(1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    const int widths[] = {30, 120, 100, 140};
    for (int col = 0; col < 4; ++col) m_grid->SetColumnWidth(col, widths[col]);
    m_grid->SetItemText(0, 1, QStringLiteral("文件名"));
    m_grid->SetItemText(0, 2, QStringLiteral("数据长度"));
    m_grid->SetItemText(0, 3, QStringLiteral("更新日期"));
    SetStatus(QString());
}

void CShareDataDlg::OnCloudResult(ondrava::CloudResult result, std::uint64_t download) {
    // The destination belongs to this call alone, whatever its outcome.
    Destination destination;
    bool hasDestination = false;
    if (const auto found = destinations_.find(download); found != destinations_.end()) {
        destination = std::move(found->second);
        hasDestination = true;
        destinations_.erase(found);
    }
    // Any answer but the data itself ends the whole project download. This has to come before
    // EndBusy, which returns early while project_.running is set.
    if (hasDestination && destination.ofProject && result.code != ondrava::kCloudUserData) EndProjectDownload();
    // The controls are all enabled here first; FillItemGrid, called further down for lists, then
    // disables the buttons that have nothing to act on. The other way round its choice would be
    // overwritten.
    EndBusy();

    switch (result.code) {
    case ondrava::kCloudFailed:
        ondrava::ShowUtf8Message(ondrava::GbkToUtf8(result.Text()), MB_OK);
        break;
    case ondrava::kCloudDataTypes:
        m_types.clear();
        // Entries are removed from the last to the first so that the indexes still to be visited
        // do not shift.
        for (int i = m_comboType->count() - 1; i >= 0; --i) m_comboType->removeItem(i);
        for (const ondrava::UserDataType& type : result.DataTypes()) {
            m_comboType->addItem(AnsiToQString(type.dataType));
            m_types.push_back(type);
        }
        if (m_comboType->count() > 0) m_comboType->setCurrentIndex(0);
        // The items may have come first (both lists are asked for at once): show them by type now.
        FillItemGrid();
        break;
    case ondrava::kCloudDataProjects:
        m_projects.clear();
        for (int i = m_comboProject->count() - 1; i >= 0; --i) m_comboProject->removeItem(i);
        for (const ondrava::UserDataPorject& project : result.Projects()) {
            m_comboProject->addItem(AnsiToQString(project.projectName));
            m_projects.push_back(project);
        }
        if (m_comboProject->count() > 0) m_comboProject->setCurrentIndex(0);
        // Selecting entry 0 above does not emit `activated`, so the items of that project are
        // requested here.
        OnRefresh();
        break;
    case ondrava::kCloudUserDatas:
        // The rows still hold indexes into the old list at this point; FillItemGrid has to follow
        // directly to bring them in step.
        m_items = std::move(result.UserDatas());
        FillItemGrid();
        break;
    case ondrava::kCloudUserData:
        // A file nobody takes any more is removed as the result goes.
        if (!hasDestination) break;
        if (!destination.ofProject) {
            // A failed save of a single item needs no further step, as SaveDownloadedData has told
            // the user and the controls are free already.
            SaveDownloadedData(result.DataFile());
        } else if (!project_.running) {
            break;
        } else if (SaveDownloadedData(result.DataFile())) {
            // The next item is requested after the previous one has been saved, so one item of a
            // project is under way at a time and the first failure stops the rest.
            RequestNextProjectItem();
        } else {
            EndProjectDownload();
        }
        break;
    case ondrava::kCloudUserDataChanged:
        // The sign of the number tells the outcomes apart: 0 is a failure, a negative number a
        // deletion, a positive one an upload.
        if (result.Number() == 0) {
            ondrava::ShowUtf8Message(kChangeFailed, MB_OK);
        } else if (result.Number() < 0) {
            // The list is requested before the message is shown, so it can already be on its way
            // while the user reads.
            OnRefresh();
            ondrava::ShowUtf8Message("删除数据成功.", MB_OK);
        } else {
            OnRefresh();
            ondrava::ShowUtf8Message("更新数据成功.", MB_OK);
        }
        break;
    default:
        break;
    }
}

void CShareDataDlg::OnRefresh() {
    SetStatus(QString());
    const int project = m_comboProject->currentIndex();
    // An empty combo box has the current index -1; the comparison with m_projects guards the
    // access below as well. Nothing is requested then and the controls stay as they are.
    if (m_comboProject->count() == 0 || project < 0 || project >= static_cast<int>(m_projects.size())) return;
    BeginBusy();
    if (!StartCall(ondrava::UserDatasThreadProc, {{}, {}, m_projects[project].id, {}})) EndBusy();
}

// Shows the items of the selected type, reusing the rows already there. With five items of which
// two match, rows 1 and 2 are written, `row` ends at 3 and rows are deleted until three are left,
// the header included. With no type selected every item is skipped and the header alone remains.
void CShareDataDlg::FillItemGrid() {
    const int typeIndex = m_comboType->currentIndex();
    const bool typeSelected = typeIndex >= 0 && typeIndex < static_cast<int>(m_types.size());
    int row = 1;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const ondrava::UserDataOut& item = m_items[i];
        if (!typeSelected || item.typeId != m_types[typeIndex].typeId) continue;
        if (row >= m_grid->GetRowCount()) m_grid->InsertRow();
        m_grid->SetItemText(row, 0, QString::number(row));
        // The index into m_items is stored because the row number does not give it: rows of other
        // types are left out. SelectedItem reads it back.
        m_grid->SetItemData(row, 0, static_cast<std::int64_t>(i));
        m_grid->SetItemText(row, 1, AnsiToQString(item.name));
        m_grid->SetItemText(row, 2, QString::number(item.length));
        m_grid->SetItemText(row, 3, AnsiToQString(item.updateTime));
        for (int col = 1; col < 4; ++col) m_grid->SetItemState(row, col, GridState::kReadOnly);
        ++row;
    }
    while (m_grid->GetRowCount() > row) m_grid->DeleteRow(m_grid->GetRowCount() - 1);
    m_grid->viewport()->update();

    // A project download keeps every control disabled until it ends.
    if (project_.running) return;
    // The project button depends on all items, of whatever type, while download and delete need a
    // row of the type on show.
    downloadProject_->setEnabled(!m_items.empty());
    download_->setEnabled(row > 1);
    delete_->setEnabled(row > 1);
}

void CShareDataDlg::OnUpload() {
    SetStatus(QString());
    if (m_projects.empty() || m_types.empty()) return;
    const int projectIndex = m_comboProject->currentIndex();
    const int typeIndex = m_comboType->currentIndex();
    if (projectIndex < 0 || projectIndex >= static_cast<int>(m_projects.size()) || typeIndex < 0 ||
        typeIndex >= static_cast<int>(m_types.size())) {
        return;
    }
    // Copies, so that the upload keeps the project and type chosen here even if an answer replaces
    // the lists before the file dialog and the question are done.
    const ondrava::UserDataPorject project = m_projects[projectIndex];
    const ondrava::UserDataType type = m_types[typeIndex];

    ondrava::FileDialogRequest request;
    request.filter = TypeFilter(AnsiToQString(type.dataType), AnsiToQString(type.dataSuffix));
    const QString path = ondrava::AskFileName(request);
    if (path.isEmpty()) return;

    const std::string name = QStringToAnsi(QFileInfo(path).fileName());
    for (const ondrava::UserDataOut& item : m_items) {
        // The same name under another type is a different item and raises no question.
        if (item.name != name || item.typeId != type.typeId) continue;
        if (ondrava::ShowUtf8Message("文件已存在，是否覆盖原来的数据?", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        // The loop must end after the question: a list that arrives while it is open replaces
        // m_items, and the iteration could not go on.
        break;
    }

    // The item's length is a 32-bit number: a larger file cannot be described to the server.
    std::vector<unsigned char> bytes;
    switch (ondrava::ReadWholeFile(path.toStdString(), &bytes,
                                   static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))) {
    case ondrava::WholeFileResult::kRead:
        break;
    case ondrava::WholeFileResult::kTooLarge:
        ondrava::ShowUtf8Message(kChangeFailed, MB_OK);
        return;
    case ondrava::WholeFileResult::kCannotRead:
    case ondrava::WholeFileResult::kNoMemory:
        ondrava::ShowUtf8Message(kCannotOpen, MB_OK);
        return;
    }
    // An empty file is passed over without a message, and nothing is sent.
    if (bytes.empty()) return;

    ondrava::UserDataOut item;
    item.typeId = type.typeId;
    item.projectId = project.id;
    item.projectName = project.projectName;
    item.name = name;
    // The cast loses nothing, since the read above was limited to the largest 32-bit value,
    // 2147483647. The length counts the raw bytes, not the longer Base64 text.
    item.length = static_cast<std::int32_t>(bytes.size());
    item.data = ondrava::EncodeBase64(bytes);
    BeginBusy();
    // If the thread does not start no answer will come to end the busy state, so it is ended here.
    if (!StartCall(ondrava::UploadUserDataThreadProc, {{}, std::move(item), 0, {}})) EndBusy();
}

// Returns the chosen item, or null after telling the user to choose one. The pointer goes into
// m_items and is good until that list is replaced, so callers copy what they need before they open
// a dialog or message.
const ondrava::UserDataOut* CShareDataDlg::SelectedItem() {
    const CCellRange selection = m_grid->GetSelectedCellRange();
    // Of several selected rows the topmost counts; without a selection the row of the focus cell
    // is taken.
    int row = selection.IsValid() ? selection.GetMinRow() : m_grid->GetFocusCell().row;
    // The header row and a row outside the grid are both turned down here, before item data is
    // read from them.
    if (row < m_grid->GetFixedRowCount() || row >= m_grid->GetRowCount()) {
        ondrava::ShowUtf8Message(kChooseFile, MB_OK);
        return nullptr;
    }
    const std::int64_t index = m_grid->GetItemData(row, 0);
    if (index < 0 || index >= static_cast<std::int64_t>(m_items.size())) {
        ondrava::ShowUtf8Message(kChooseFile, MB_OK);
        return nullptr;
    }
    return &m_items[static_cast<std::size_t>(index)];
}

void CShareDataDlg::OnDownload() {
    SetStatus(QString());
    const ondrava::UserDataOut* selected = SelectedItem();
    if (!selected) return;
    // A copy, because the file dialog below may outlast the list the pointer goes into.
    const ondrava::UserDataOut item = *selected;
    if (item.length == 0) {
        ondrava::ShowUtf8Message("数据长度为0", MB_OK);
        return;
    }

    // An item of a type the dialog does not know takes its extension from its name, as for ".*".
    QString filterName;
    QString extension = QStringLiteral(".*");
    for (const ondrava::UserDataType& type : m_types) {
        if (type.typeId != item.typeId) continue;
        filterName = AnsiToQString(type.dataType);
        extension = AnsiToQString(type.dataSuffix);
        break;
    }
    const QString itemName = AnsiToQString(item.name);
    if (extension == QStringLiteral(".*")) {
        const qsizetype dot = itemName.lastIndexOf(QLatin1Char('.'));
        // The last dot counts: "a.tar.gz" gives ".gz". A name without a dot gives an empty
        // extension, and the filter then becomes "(*)", which takes any file.
        extension = dot < 0 ? QString() : itemName.mid(dot);
    }

    ondrava::FileDialogRequest request;
    request.save = true;
    request.filter = TypeFilter(filterName, extension);
    request.initialPath = itemName;
    // The suffix is passed without its dot, "gz" for ".gz", while the filter above keeps it.
    request.defaultSuffix = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    request.confirmOverwrite = true;
    const QString path = ondrava::AskFileName(request);
    if (path.isEmpty()) return;

    BeginBusy();
    // The path stays in the status line until the item is saved; SaveDownloadedData then appends
    // its "....OK" to it.
    SetStatus(path);
    if (!RequestItemData(item.id, path.toStdString(), false)) EndBusy();
}

// Starts the download of one item under a new number and notes whether it belongs to a project.
// False means that no call was started and no entry is left behind; ending the busy state is then
// up to the caller.
bool CShareDataDlg::RequestItemData(std::int64_t itemId, std::string utf8Path, bool ofProject) {
    const std::uint64_t download = ++lastDownload_;
    // Entered before the call starts, so that its answer finds the entry; OnCloudResult drops a
    // file whose number has none.
    destinations_[download] = Destination{ofProject};
    if (StartCall(ondrava::UserDataThreadProc, {{}, {}, itemId, std::move(utf8Path)}, download)) return true;
    destinations_.erase(download);
    return false;
}

// Commits the received file and reports a failure to the user. The return value says whether a
// project download may go on.
bool CShareDataDlg::SaveDownloadedData(ondrava::ItemDataFile& file) {
    switch (file.Commit()) {
    case ondrava::DownloadSave::kSaved:
        SetStatus(status_->text() + QStringLiteral("....OK"));
        return true;
    // An item without data counts as done: it gets no "....OK", but a project download goes on to
    // its next item.
    case ondrava::DownloadSave::kNoData:
        return true;
    case ondrava::DownloadSave::kBadData:
        ondrava::ShowUtf8Message(kBadData, MB_OK);
        return false;
    case ondrava::DownloadSave::kCannotWrite:
        break;
    }
    ondrava::ShowUtf8Message(kCannotCreate, MB_OK);
    return false;
}

void CShareDataDlg::OnDelete() {
    SetStatus(QString());
    const ondrava::UserDataOut* selected = SelectedItem();
    if (!selected) return;
    // The question runs its own event loop: a list that arrives meanwhile replaces m_items.
    const std::int64_t itemId = selected->id;
    const int typeIndex = m_comboType->currentIndex();
    // Without a valid type selection the question is asked with an empty type name; the deletion
    // itself needs the id alone.
    const std::string dataType =
        typeIndex >= 0 && typeIndex < static_cast<int>(m_types.size()) ? m_types[typeIndex].dataType : std::string();
    const std::string question = "是否删除" + ondrava::GbkToUtf8(dataType) + "<" +
                                 ondrava::GbkToUtf8(selected->name) + ">?";
    if (ondrava::ShowUtf8Message(question, MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
    BeginBusy();
    if (!StartCall(ondrava::DeleteUserDataThreadProc, {{}, {}, itemId, {}})) EndBusy();
}

void CShareDataDlg::OnDownloadProject() {
    SetStatus(QString());
    const int projectIndex = m_comboProject->currentIndex();
    // A choice that cannot be downloaded also disables the button, until a later EndBusy or
    // FillItemGrid enables it again.
    if (m_projects.empty() || m_items.empty() || projectIndex < 0 ||
        projectIndex >= static_cast<int>(m_projects.size())) {
        downloadProject_->setEnabled(false);
        return;
    }
    const std::string projectName = m_projects[projectIndex].projectName;
    // The download works on its own copy, so a list that replaces m_items meanwhile changes
    // neither the order nor the number of its items.
    std::vector<ondrava::UserDataOut> items = m_items;

    const QString chosen = ondrava::AskFolderName(QStringLiteral("请选择同步工程的存放路径"));
    if (chosen.isEmpty()) return;
    // The project's name comes from the server: it may only name a folder directly below the chosen one.
    const std::optional<std::string> component = ondrava::CloudNameAsPathComponent(projectName);
    const std::filesystem::path folder =
        std::filesystem::path(chosen.toStdString()) / std::filesystem::path(component.value_or(std::string()));
    // `component` is tested first: for a refused name the path above is merely the chosen folder,
    // which MakeFolder would accept, and the items would land directly in it.
    if (!component || !MakeFolder(folder)) {
        ondrava::ShowUtf8Message(kCannotCreate, MB_OK);
        return;
    }

    // `running` is set before the first request, since it is what keeps EndBusy from freeing the
    // controls after each item.
    project_.running = true;
    project_.folder = folder.string();
    project_.items = std::move(items);
    project_.next = 0;
    BeginBusy();
    RequestNextProjectItem();
}

// Requests the next item of the project, or ends the download after the last one. It is called
// once to begin and then by OnCloudResult after each saved item, so the chain goes on through the
// answers and not through a loop.
void CShareDataDlg::RequestNextProjectItem() {
    if (project_.next >= project_.items.size()) {
        EndProjectDownload();
        return;
    }
    // The position moves on before the request, so the next call takes the following item; `index`
    // keeps the present one for the status text.
    const std::size_t index = project_.next++;
    // A reference into project_.items, which EndProjectDownload empties: it must not be used after
    // that call.
    const ondrava::UserDataOut& item = project_.items[index];
    const std::optional<std::string> component = ondrava::CloudNameAsPathComponent(item.name);
    if (!component) {
        // The download is ended before the message, so the controls are free and no `running` flag
        // is left while the message waits. Items saved before this one stay on disk.
        EndProjectDownload();
        ondrava::ShowUtf8Message(kCannotCreate, MB_OK);
        return;
    }
    const std::string path = (std::filesystem::path(project_.folder) / *component).string();
    // Each arg() fills the lowest marker left, so the path goes in last: a "%1" inside it is then
    // not replaced. The first of five items shows as "1-5:" and its path.
    SetStatus(QStringLiteral("%1-%2:%3")
                  .arg(index + 1)
                  .arg(project_.items.size())
                  .arg(QString::fromStdString(path)));
    if (!RequestItemData(item.id, path, true)) EndProjectDownload();
}

// Ends a project download on success and on failure alike. Resetting project_ clears `running`,
// without which EndBusy would return at once and leave the controls disabled; a second EndBusy
// after this one does no harm, as busyCursor_ is false by then.
void CShareDataDlg::EndProjectDownload() {
    project_ = ProjectDownload();
    EndBusy();
}
