/*
 * Shows the folders and files of a calculator in a tree and a list and lets the user upload,
 * download and delete them. Refresh reads the directory into m_folderNames and m_fileRecords, and
 * FillTree rebuilds the tree. Selecting a folder makes ShowFolder list its files. Tree items and
 * list rows carry indexes into those two vectors, so vectors and widgets must change together.
 * Uploads and downloads run in a CCasioComDlg, while Delete talks to the link itself and then
 * lists again.
 */
#include "calclink/ui/casio_explor_dlg.h"

#include "calclink/calc_link.h"
#include "calclink/ui/casio_com_dlg.h"
#include "platform/docview/file_dialog.h"
#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/path_component.h"
#include "platform/text_codec.h"
#include "platform/ui/wait_cursor.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr const char* kRootName = "根目录";
constexpr const char* kNoPortMessage = "不能打开计算器端口。\n请断开再重新连接计算器。";
constexpr int kColumnWidth = 150;

QPushButton* MakeButton(const char* text, int id, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::number(id));
    // QDialog makes its push buttons auto-default, so without this Enter could press one of them.
    button->setAutoDefault(false);
    return button;
}

// Names stay in GBK for comparisons and calculator commands; this decodes them for display.
QString FromGbk(const std::string& gbk) { return QString::fromStdString(ondrava::GbkToUtf8(gbk)); }

// `recordIndex` is the position in m_fileRecords, not the row number; SelectedRecord reads it back
// from column 0.
void AddRow(QTreeWidget* list, const ondrava::CalcFileRecord& record, const char* sizeFormat, int recordIndex) {
    auto* row = new QTreeWidgetItem(list);
    row->setText(0, FromGbk(record.name));
    row->setText(1, QString::fromStdString(ondrava::FormatC(sizeFormat, static_cast<int>(record.size))));
    row->setData(0, Qt::UserRole, recordIndex);
}

} // namespace

CCasioExplorDlg::CCasioExplorDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(kDialogId));
    setWindowTitle(QStringLiteral("计算器文件管理"));

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QString::number(kTreeId));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QString::number(kListId));
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    folderStatic_ = new QLabel(this);
    folderStatic_->setObjectName(QString::number(kFolderStaticId));
    upload_ = MakeButton("文件上传", kUploadButtonId, this);
    download_ = MakeButton("文件下载", kDownloadButtonId, this);
    delete_ = MakeButton("文件删除", kDeleteButtonId, this);
    refresh_ = MakeButton("刷新目录", kRefreshButtonId, this);
    close_ = MakeButton("关 闭", kCloseButtonId, this);
    download_->setEnabled(false);
    delete_->setEnabled(false);

    auto* right = new QVBoxLayout;
    right->addWidget(folderStatic_);
    right->addWidget(list_);
    auto* panes = new QHBoxLayout;
    panes->addWidget(tree_, 1);
    panes->addLayout(right, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(upload_);
    buttons->addWidget(download_);
    buttons->addWidget(delete_);
    buttons->addWidget(refresh_);
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panes);
    layout->addLayout(buttons);
    resize(560, 360);

    connect(refresh_, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(upload_, &QPushButton::clicked, this, &CCasioExplorDlg::Upload);
    connect(download_, &QPushButton::clicked, this, &CCasioExplorDlg::Download);
    connect(delete_, &QPushButton::clicked, this, &CCasioExplorDlg::Delete);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &CCasioExplorDlg::ShowFolder);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &CCasioExplorDlg::UpdateButtons);
}

CCasioExplorDlg::~CCasioExplorDlg() { ondrava::CalcClose(); }

int CCasioExplorDlg::DoModal() {
    // Refresh rejects the dialog before any modal loop runs, so this return is what keeps it from
    // opening.
    if (!OnInitDialog()) return IDCANCEL;
    return ondrava::RunModalDialog(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CCasioExplorDlg::OnInitDialog() {
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("文件名"), QStringLiteral("文件大小")});
    list_->setColumnWidth(0, kColumnWidth);
    list_->setColumnWidth(1, kColumnWidth);
    return Refresh();
}

bool CCasioExplorDlg::Refresh() {
    const int selected = SelectedFolder();
    // The folder is remembered by name, and before the vector is reset, because a new listing may
    // number it differently: "B" at 2 after "A" moves to 1 once "A" is gone.
    const std::string selectedName = selected > 0 ? m_folderNames[selected] : std::string();
    m_folderNames.assign(1, ondrava::Utf8ToGbk(kRootName));
    m_fileRecords.clear();

    bool listed = false;
    ondrava::CalcDirectory directory;
    {
        // The inner block ends the wait cursor before the failure message appears. The directory
        // is asked for only when the connection returned 1.
        ondrava::WaitCursor wait;
        listed = ondrava::CalcConnect() == 1 && ondrava::CalcListDirectory(&directory);
    }
    if (!listed) {
        FillTree();
        ondrava::ShowUtf8Message(kNoPortMessage, MB_OK);
        QDialog::reject();
        return false;
    }
    // The listing's own entry 0 is skipped because the root already stands there, so positions
    // still match the `folder` numbers of the records. A successful listing must hold at least
    // that one entry.
    m_folderNames.insert(m_folderNames.end(), directory.folders.begin() + 1, directory.folders.end());
    m_fileRecords = std::move(directory.files);
    FillTree();

    // The folder shown before stays shown, with what the calculator holds now.
    if (selected == 0) {
        // Selecting an item runs ShowFolder through the signal, so both vectors and the tree have
        // to be complete by now.
        tree_->topLevelItem(0)->setSelected(true);
    } else if (selected > 0) {
        for (std::size_t i = 1; i < m_folderNames.size(); ++i) {
            if (m_folderNames[i] != selectedName) continue;
            // FillTree adds the folders under the root from index 1, so folder 3 is child 2. If
            // the name is no longer listed, nothing is selected.
            tree_->topLevelItem(0)->child(static_cast<int>(i) - 1)->setSelected(true);
            break;
        }
    }
    return true;
}

void CCasioExplorDlg::FillTree() {
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_);
    root->setText(0, QString::fromUtf8(kRootName));
    root->setData(0, Qt::UserRole, 0);
    for (std::size_t i = 1; i < m_folderNames.size(); ++i) {
        auto* item = new QTreeWidgetItem(root);
        item->setText(0, FromGbk(m_folderNames[i]));
        item->setData(0, Qt::UserRole, static_cast<int>(i));
    }
    root->setExpanded(true);
}

int CCasioExplorDlg::SelectedFolder() const {
    const QList<QTreeWidgetItem*> items = tree_->selectedItems();
    if (items.isEmpty()) return -1;
    const int index = items.front()->data(0, Qt::UserRole).toInt();
    // An index outside the vector falls back to the root, whereas SelectedRecord answers -1 in
    // that case, as delete and download act on its result.
    return index >= 0 && static_cast<std::size_t>(index) < m_folderNames.size() ? index : 0;
}

int CCasioExplorDlg::SelectedRecord() const {
    const QList<QTreeWidgetItem*> items = list_->selectedItems();
    if (items.isEmpty()) return -1;
    const int index = items.front()->data(0, Qt::UserRole).toInt();
    return index >= 0 && static_cast<std::size_t>(index) < m_fileRecords.size() ? index : -1;
}

std::string CCasioExplorDlg::FolderOnCalculator(int index) const {
    // The root gives an empty string, which the transfer dialog takes for the root; the display
    // name in entry 0 must not be sent as a folder.
    return index > 0 && static_cast<std::size_t>(index) < m_folderNames.size() ? m_folderNames[index] : std::string();
}

void CCasioExplorDlg::ShowFolder() {
    list_->clear();
    delete_->setEnabled(false);
    const int folder = SelectedFolder();
    if (folder < 0) {
        folderStatic_->clear();
        return;
    }
    folderStatic_->setText(QStringLiteral("\\") + tree_->selectedItems().front()->text(0));
    for (std::size_t i = 0; i < m_fileRecords.size(); ++i) {
        // The record index is stored because the filter skips records: with folders 0, 1, 1, 0 and
        // folder 1 shown, rows 0 and 1 hold 1 and 2.
        if (m_fileRecords[i].folder == folder) AddRow(list_, m_fileRecords[i], "%10d", static_cast<int>(i));
    }
}

void CCasioExplorDlg::UpdateButtons() {
    const bool selected = SelectedRecord() >= 0;
    // Download is enabled by the first selection and not disabled again; without a selected row it
    // answers with a message. Delete follows the selection.
    if (selected) download_->setEnabled(true);
    delete_->setEnabled(selected);
}

std::string CCasioExplorDlg::UploadName(const QString& localPath) {
    QString name = QFileInfo(localPath).fileName();
    // The case is set on the characters, before encoding: a GBK trail byte may look like a letter.
    bool extension = false;
    for (QChar& c : name) {
        // The flag is set before the case tests and never reset, so later dots change nothing:
        // "My.File.TXT" becomes "MY.file.txt". A name without a dot becomes all upper case.
        if (c == QLatin1Char('.')) extension = true;
        const char16_t u = c.unicode();
        if (!extension && u >= u'a' && u <= u'z') c = QChar(u - u'a' + u'A');
        if (extension && u >= u'A' && u <= u'Z') c = QChar(u - u'A' + u'a');
    }
    return ondrava::Utf8ToGbk(name.toStdString());
}

void CCasioExplorDlg::Upload() {
    const int folder = SelectedFolder();
    if (folder < 0) return;
    ondrava::FileDialogRequest request;
    const QString path = ondrava::AskFileName(request);
    if (path.isEmpty()) return;

    // This one GBK name serves as the target name, in the title and in the duplicate check below,
    // so all three agree.
    const std::string name = UploadName(path);
    CCasioComDlg transfer(this);
    transfer.m_mode = CCasioComDlg::kSend;
    transfer.m_driveModel = CCasioComDlg::kPacketLink;
    transfer.m_firstText = path.toStdString();
    transfer.m_secondText = name;
    transfer.m_folder = FolderOnCalculator(folder);
    transfer.m_title = QStringLiteral("上传文件<%1>至计算器").arg(FromGbk(name));
    hide();
    const int result = transfer.DoModal();
    show();
    if (result != IDOK) return;

    for (const ondrava::CalcFileRecord& record : m_fileRecords) {
        // A file sent under a name already listed in this folder has its record and row, so no
        // second one is added.
        if (record.folder == folder && record.name == name) return;
    }
    // Appending leaves the indexes held by existing rows valid: with 5 records the new one gets
    // index 5. The size comes from the local file, without another listing.
    m_fileRecords.push_back({folder, name, static_cast<std::uint32_t>(QFileInfo(path).size())});
    AddRow(list_, m_fileRecords.back(), "%12d", static_cast<int>(m_fileRecords.size()) - 1);
}

void CCasioExplorDlg::Download() {
    const int index = SelectedRecord();
    if (index < 0) {
        ondrava::ShowUtf8Message("请选择文件", MB_OK);
        return;
    }
    const QString chosen = ondrava::AskFolderName(QStringLiteral("请选择文件存放位置"));
    if (chosen.isEmpty()) return;

    const ondrava::CalcFileRecord record = m_fileRecords[index];
    // The calculator's name becomes a file of the chosen folder only as one plain component.
    const std::string localName = ondrava::GbkToUtf8(record.name);
    // The test is on the decoded name, the form joined to the path below. A GBK trail byte can
    // equal a backslash, and a name like "a/b" would point into a subfolder.
    if (!ondrava::IsSinglePathComponent(localName)) {
        ondrava::ShowUtf8Message("不能建立目标文件。", MB_OK);
        return;
    }
    CCasioComDlg transfer(this);
    transfer.m_mode = CCasioComDlg::kReceive;
    transfer.m_driveModel = CCasioComDlg::kPacketLink;
    transfer.m_folder = FolderOnCalculator(record.folder);
    // For a receive the two texts swap roles: the calculator's name, still in GBK, comes first and
    // the local path second.
    transfer.m_firstText = record.name;
    transfer.m_secondText = chosen.toStdString() + "/" + localName;
    transfer.m_title = QStringLiteral("下载文件<%1>至电脑").arg(QString::fromStdString(localName));
    hide();
    // The result is not needed, since a download leaves the calculator's files and this list as
    // they were.
    transfer.DoModal();
    show();
}

void CCasioExplorDlg::Delete() {
    const int index = SelectedRecord();
    // The transfer dialog closes the packet link when destroyed, so the link is connected here
    // before the command is sent.
    if (index < 0 || ondrava::CalcConnect() != 1) return;
    // This reference is valid only until Refresh, which clears m_fileRecords.
    const ondrava::CalcFileRecord& record = m_fileRecords[index];
    ondrava::CalcDeleteFile(FolderOnCalculator(record.folder), record.name, ondrava::kCalcStorageMemory);
    ondrava::CalcBytes answer;
    // A NAK asks to confirm.
    if (ondrava::CalcRead(&answer) == ondrava::CalcReadStatus::kPacket && answer[0] == ondrava::kCalcNak) {
        ondrava::CalcSendAckYes();
        // The reply to the confirmation is taken off the link before Refresh sends its own
        // request. Its content is not examined; the new listing shows whether the file is gone.
        ondrava::CalcRead(&answer);
    }
    Refresh();
}
