/*
 * Runs the left-column view for field record and cross-section files: a tree picks a page, and
 * toolbar commands open, create, save and close the files behind it. A choice in the tree passes
 * through OnSelChangedInputTree, which stores the page number in the document's m_nDataKind;
 * opening, saving and adding read it back from there. Two folders of the tree also hold one item
 * per measured section, and such an item carries the section's index instead of a page number.
 * Inserting, deleting and refreshing therefore have to keep the items and the document's section
 * lists in step. Opening a file or adding a section needs a current route.
 */
#include "views/left/record_view.h"

#include "document/command_ids.h"
#include "document/data_kind.h"
#include "document/field_record_files.h"
#include "document/ondrava_pc_doc.h"
#include "drawing/draw_mode.h"
#include "drawing/graph_generator.h"
#include "model/route.h"
#include "model/section_earthwork.h"
#include "model/tunnel_contour.h"
#include "platform/docview/file_dialog.h"
#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/ui/desktop_theme.h"
#include "platform/ui/text_utilities_qt.h"
#include "views/left/section_dialog.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using ondrava::FieldFile;

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// One row per page that has a file type of its own; GetFileFilter looks rows up by page.
struct PageFile {
    int page;
    const char* format; // the description with %s for the pattern, then the pattern again
    const char* pattern;
};

// The pages of a single measured section have no row here, so GetFileFilter returns an empty
// string for them. OnNewSectionFile cuts the extension out of the text between "*" and ")", so a
// format must keep its "(%s)" part.
constexpr PageFile kPageFiles[] = {
    {DK_REC_POINTS, "逐桩坐标文件(%s)|%s||", "*.pt"},
    {DK_REC_STATIONS, "逐桩坐标文件(%s)|%s||", "*.crd"},
    {DK_REC_INVERSE, "坐标反算文件(%s)|%s||", "*.ptd"},
    {DK_REC_SLOPES, "边坡反算文件(%s)|%s||", "*.pts"},
    {DK_REC_TUNNEL, "隧道超欠反算文件(%s)|%s||", "*.ptt"},
    {DK_SUBGRADE, "路基文件(%s)|%s||", "*.ld"},
    {DK_CROSS_SECTIONS, "土方横断文件(%s)|%s||", "*.sd"},
    {DK_TUNNEL_SECTIONS, "隧道超欠文件(%s)|%s||", "*.td"},
};

// True for the two section folders and for the pages of a single section below them.
bool IsSectionPage(int page) {
    return page == DK_CROSS_SECTIONS || page == DK_TUNNEL_SECTIONS || page == DK_SECTION_MEASURED ||
           page == DK_TUNNEL_MEASURED;
}

bool IsTunnelPage(int page) {
    return page == DK_TUNNEL_SECTIONS || page == DK_TUNNEL_MEASURED;
}

// The file functions take narrow paths, so the name is converted to the encoding Qt uses for local
// file names.
std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A GBK text into a zeroed record field of N bytes, at most 12 bytes of it.
template <std::size_t N> void PutField(char (&field)[N], const char* gbk) {
    // The copy stops at N - 1 bytes at the latest, so the last byte keeps the zero from memset and
    // the field is always terminated, even where strncpy adds no terminator itself.
    std::memset(field, 0, N);
    std::strncpy(field, gbk, std::min<std::size_t>(N - 1, CRoute::kNameBytes));
}

// Counterpart of PutField for Qt strings: the text is converted to the ANSI code page, and the
// limit of N - 1 keeps room for the terminator.
template <std::size_t N> void PutText(char (&field)[N], const QString& text) {
    std::memset(field, 0, N);
    CStringToAnsi(text, field, static_cast<int>(N - 1));
}

// Shows the wait cursor while a file loads.
class WaitCursor {
public:
    // Qt stacks override cursors, so each set needs exactly one restore. Tying the pair to a scope
    // covers every early return, and the deleted copy operations prevent a second restore.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// The tree is built before its signal is connected, so filling it cannot reach the selection
// handler.
COndravaRecordView::COndravaRecordView(QWidget* parent) : CLeftView(kTab, parent) {
    CreateToolBar();
    RegisterCommands();
    BuildTree();
    connect(InputTree(), &QTreeWidget::currentItemChanged, this, [this] { OnSelChangedInputTree(); });
    // The toolbar follows the commands' states whenever the event loop falls idle, as the frame's do.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &COndravaRecordView::UpdateToolBarStates);
}

COndravaRecordView::~COndravaRecordView() = default;

// ---- Creation and layout ----

void COndravaRecordView::BuildTree() {
    // Page items carry their DK_ number as item data, which OnSelChangedInputTree later copies to
    // the document. The folders for cross sections and tunnel sections are remembered, because
    // section items are recognised by comparing their parent with these two pointers.
    QTreeWidget* tree = InputTree();
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {U("数据记录")});
    SetItemData(root, DK_RECORDS);
    SetItemImage(root, kImageFolder, kImageFolder);
    struct Page {
        const char* text;
        int data;
    };
    // The order here is the order shown in the tree, and the first entry becomes the marked one.
    static const Page kPages[] = {
        {"坐标记录表", DK_REC_POINTS},       {"逐桩坐标表", DK_REC_STATIONS},
        {"坐标反算表", DK_REC_INVERSE},      {"边坡反算表", DK_REC_SLOPES},
        {"隧道超欠反算表", DK_REC_TUNNEL},   {"路基设计图", DK_SUBGRADE},
        {"实测横断面图", DK_CROSS_SECTIONS}, {"隧道断面图", DK_TUNNEL_SECTIONS},
    };
    QTreeWidgetItem* first = nullptr;
    for (const Page& page : kPages) {
        auto* item = new QTreeWidgetItem(root, {U(page.text)});
        SetItemData(item, page.data);
        SetItemImage(item, kImagePage, kImagePageSelected);
        if (first == nullptr) first = item;
        if (page.data == DK_CROSS_SECTIONS) m_sectionFolder = item;
        if (page.data == DK_TUNNEL_SECTIONS) m_tunnelFolder = item;
    }
    root->setExpanded(true);
    {
        // No document yet: the first page is only marked.
        QSignalBlocker block(tree);
        tree->setCurrentItem(first);
    }
    tree->scrollToTop();
}

void COndravaRecordView::CreateToolBar() {
    static const ToolBarButton kButtons[] = {
        {ondrava::kIdOpenFieldRecords, "导入计算器中的数据记录文件", "document-open"},
        {0, nullptr, nullptr},
        {ondrava::kIdNewSectionFile, "新建断面文件", "document-new"},
        {ondrava::kIdSaveFieldRecords, "保存修改过的记录数据", "document-save"},
        {0, nullptr, nullptr},
        {ondrava::kIdCloseFieldRecords, "关闭数据记录文件", "document-close"},
        {0, nullptr, nullptr},
        {ondrava::kIdAddSection, "增加断面", "list-add"},
        {ondrava::kIdDeleteItem, "删除项目", "list-remove"},
        {0, nullptr, nullptr},
        {ondrava::kIdTunnelClosure, "隧道实测起点与终点闭合计算", "view-refresh", true},
    };
    AddToolBarButtons(kButtons);
}

// Returns 0 when there is no document, so the command states can be evaluated at any time.
int COndravaRecordView::Page() const {
    const COndravaPcDoc* doc = GetDocument();
    return doc != nullptr ? doc->m_nDataKind : 0;
}

// Binds each command to its handler and to a function that computes its enabled state.
// UpdateToolBarStates evaluates the latter whenever the event loop is about to block, so they
// should stay cheap and free of side effects.
void COndravaRecordView::RegisterCommands() {
    OnCommand(ondrava::kIdOpenFieldRecords, [this] { OnOpenFile(); });
    OnCommand(ondrava::kIdNewSectionFile, [this] { OnNewSectionFile(); });
    OnCommand(ondrava::kIdSaveFieldRecords, [this] { OnSave(); });
    OnCommand(ondrava::kIdCloseFieldRecords, [this] { OnCloseFile(); });
    OnCommand(ondrava::kIdAddSection, [this] { OnAddSection(); });
    OnCommand(ondrava::kIdDeleteItem, [this] { OnDeleteSection(); });
    OnCommand(ondrava::kIdTunnelClosure, [this] { OnTunnelClosure(); });

    OnUpdateCommand(ondrava::kIdOpenFieldRecords,
                    [this](CCmdUI& ui) { ui.Enable(GetDocument() != nullptr); });
    // A new file can be started only on a section page and while this view remembers no open file.
    OnUpdateCommand(ondrava::kIdNewSectionFile,
                    [this](CCmdUI& ui) { ui.Enable(IsSectionPage(Page()) && m_szFilePath.empty()); });
    // Looks at every field file, not just the one of the current page, so unsaved data on another
    // page also enables the button.
    OnUpdateCommand(ondrava::kIdSaveFieldRecords, [this](CCmdUI& ui) {
        COndravaPcDoc* doc = GetDocument();
        bool modified = false;
        for (FieldFile file : ondrava::kAllFieldFiles)
            modified = modified || (doc != nullptr && ondrava::IsFieldFileModified(*doc, file));
        ui.Enable(modified);
    });
    OnUpdateCommand(ondrava::kIdCloseFieldRecords, [this](CCmdUI& ui) { ui.Enable(!m_szFilePath.empty()); });
    OnUpdateCommand(ondrava::kIdAddSection, [this](CCmdUI& ui) { ui.Enable(PageSectionFileIsOpen()); });
    OnUpdateCommand(ondrava::kIdDeleteItem, [this](CCmdUI& ui) {
        ui.Enable(Page() == DK_SECTION_MEASURED || Page() == DK_TUNNEL_MEASURED);
    });
    OnUpdateCommand(ondrava::kIdTunnelClosure, [this](CCmdUI& ui) {
        ui.Enable(Page() == DK_TUNNEL_SECTIONS || Page() == DK_TUNNEL_MEASURED);
        // The button shows as pressed while the document's closure flag is set; OnTunnelClosure
        // flips that flag.
        ui.SetCheck(GetDocument() != nullptr && GetDocument()->m_bTunnelClosure != 0);
    });
}

void COndravaRecordView::resizeEvent(QResizeEvent* event) {
    CLeftView::resizeEvent(event);
    const int h = ToolBar()->sizeHint().height();
    ToolBar()->setGeometry(0, 0, width(), h);
    // Leaves a 25-pixel strip at the left and a 2-pixel gap under the toolbar. The sizes are
    // clamped at 0, since a very small window would otherwise give negative ones. Both trees get
    // the same rectangle, so they lie on top of each other.
    const QRect area(25, h + 2, std::max(0, width() - 25), std::max(0, height() - h - 2));
    InputTree()->setGeometry(area);
    ResultTree()->setGeometry(area);
}

// ---- Updates ----

void COndravaRecordView::OnInitialUpdate() {
    CLeftView::OnInitialUpdate();
    FieldFile file;
    // Drops the remembered path when it belonged to the record file and the document no longer has
    // that file open. The order of the conditions matters: file has a value only after
    // FieldFileOfPage has returned true.
    if (COndravaPcDoc* doc = GetDocument(); doc != nullptr && ondrava::FieldFileOfPage(m_nFilePage, &file) &&
                                            file == FieldFile::kRecords && doc->m_recordFile.Path().empty()) {
        m_szFilePath.clear();
        m_nFilePage = 0;
    }
    // The project's page stays as the road-design tab chose it: a lost section selection is not
    // announced.
    m_quietRefresh = true;
    // With m_quietRefresh set, RefreshItems still moves a lost selection to the folder but does
    // not call the selection handler, which would overwrite the document's m_nDataKind.
    RefreshSectionItems();
    RefreshTunnelSectionItems();
    m_quietRefresh = false;
    UpdateToolBarStates();
}

void COndravaRecordView::OnUpdate(CView*, long) {
    UpdateToolBarStates();
}

// ---- Trees ----

void COndravaRecordView::RefreshItems(QTreeWidgetItem* folder, const QStringList& texts) {
    // Replaces all children of a folder by one item per text, numbered from 0 to match the section
    // list. Deleting the current item would make the tree pick another one and signal it, so
    // signals are blocked and m_rebuilding is set until the new items stand.
    QTreeWidget* tree = InputTree();
    bool lostSelection = false;
    {
        m_rebuilding = true;
        QSignalBlocker block(tree);
        QTreeWidgetItem* current = tree->currentItem();
        // Must be found out before the children are deleted, because current may be one of them
        // and is not valid afterwards.
        lostSelection = current != nullptr && current->parent() == folder;
        qDeleteAll(folder->takeChildren());
        for (int i = 0; i < texts.size(); ++i) {
            auto* item = new QTreeWidgetItem(folder, {texts[i]});
            SetItemData(item, i);
            SetItemImage(item, kImagePage, kImagePageSelected);
        }
        if (lostSelection) tree->setCurrentItem(folder);
        m_rebuilding = false;
    }
    // Runs after the block has ended: with m_rebuilding still set the handler would return at
    // once. It then reports the folder as the new choice.
    if (lostSelection && !m_quietRefresh) OnSelChangedInputTree();
}

void COndravaRecordView::RefreshSectionItems() {
    QStringList texts;
    if (COndravaPcDoc* doc = GetDocument())
        for (const MEASURED_SECTION& section : doc->m_sectionFile.Sections())
            texts << AnsiFieldToQString(section.chainageText).trimmed();
    // With no document the list is empty, which simply clears the folder.
    RefreshItems(m_sectionFolder, texts);
}

void COndravaRecordView::RefreshTunnelSectionItems() {
    QStringList texts;
    if (COndravaPcDoc* doc = GetDocument())
        for (const TUNNEL_MEASURED_SECTION& section : doc->m_tunnelSectionFile.Sections())
            texts << AnsiFieldToQString(section.chainageText).trimmed();
    RefreshItems(m_tunnelFolder, texts);
}

// Makes the section current and moves the drawing to it. Sections lie side by side at a fixed
// distance, so index 0 is at x = 0 and index 3 at 3 * kSectionSpacing. The caller must have
// checked that there is a document.
void COndravaRecordView::LocateSection(int index) {
    COndravaPcDoc* doc = GetDocument();
    doc->m_nCurrentRecord = index;
    doc->m_nLocateMode = 3;
    doc->m_locateBox[0] = kSectionSpacing * index;
    doc->m_locateBox[1] = 0.0;
    doc->LocateInGraphicsView();
}

// Turns the tree's current item into the document's page, then brings the right column, the
// drawing and the other views after it.
void COndravaRecordView::OnSelChangedInputTree() {
    COndravaPcDoc* doc = GetDocument();
    QTreeWidgetItem* item = InputTree()->currentItem();
    if (m_rebuilding || doc == nullptr || item == nullptr) return;
    const int data = ItemData(item);
    // Below a section folder, data is an index into the section list; for any other item it is the
    // page number itself.
    if (item->parent() != nullptr && item->parent() == m_sectionFolder) {
        const CRoute* route = doc->m_project.GetCurrentRoute();
        // The earthwork figures are computed afresh on each selection, before the section is
        // drawn. Without a section at this index or without a route the step is skipped, but the
        // page still changes.
        if (MEASURED_SECTION* section = doc->m_sectionFile.GetSection(data);
            section != nullptr && route != nullptr)
            ondrava::ComputeSectionEarthwork(section, route);
        doc->m_nDataKind = DK_SECTION_MEASURED;
        LocateSection(data);
    } else if (item->parent() != nullptr && item->parent() == m_tunnelFolder) {
        doc->m_nDataKind = DK_TUNNEL_MEASURED;
        LocateSection(data);
    } else {
        doc->m_nDataKind = data;
    }
    // These calls work from the new page number, so m_nDataKind has to be set before them.
    ShowRightColumnFor(doc->m_nDataKind);
    doc->RequestGraphRedraw(doc->m_nDataKind);
    doc->UpdateAllViews(this, 1);
    UpdateToolBarStates();
}

// Section items hold an index as their data, which must not be taken for a page number, so their
// page is derived from the parent folder.
int COndravaRecordView::InputPageOfItem(QTreeWidgetItem* item) const {
    if (item != nullptr && item->parent() != nullptr) {
        if (item->parent() == m_sectionFolder) return DK_SECTION_MEASURED;
        if (item->parent() == m_tunnelFolder) return DK_TUNNEL_MEASURED;
    }
    return CLeftView::InputPageOfItem(item);
}

void COndravaRecordView::InsertSectionItem(QTreeWidgetItem* folder, int index, const QString& text) {
    // After the item of the section before it (or the first of a later one); first for index 0.
    int at = 0;
    // Example: the items carry 0, 1, 2 and the new section has index 1. The search finds the first
    // item with data >= 0, at k = 0, so the new item goes to position 1. If no item matches, it
    // goes to the end.
    if (index > 0) {
        at = folder->childCount();
        for (int k = 0; k < folder->childCount(); ++k) {
            if (ItemData(folder->child(k)) >= index - 1) {
                at = k + 1;
                break;
            }
        }
    }
    auto* item = new QTreeWidgetItem({text});
    SetItemData(item, index);
    SetItemImage(item, kImagePage, kImagePageSelected);
    folder->insertChild(at, item);
    // The sections behind the new one have moved up by one in the store, so in the example the old
    // 1 and 2 become 2 and 3. This must happen before setCurrentItem, whose signal leads to the
    // selection handler and its use of the indices.
    for (int k = at + 1; k < folder->childCount(); ++k)
        SetItemData(folder->child(k), ItemData(folder->child(k)) + 1);
    folder->setExpanded(true);
    InputTree()->setCurrentItem(item);
}

// ---- Files ----

QString COndravaRecordView::GetFileFilter(int page) {
    // Puts the pattern in both places of the format: the page DK_CROSS_SECTIONS gives
    // "土方横断文件(*.sd)|*.sd||". A page without a row gives an empty string.
    for (const PageFile& file : kPageFiles) {
        if (file.page != page) continue;
        return U(file.format).replace(QStringLiteral("%s"), U(file.pattern));
    }
    return QString();
}

// Keeps the part before the first "|", for example "土方横断文件(*.sd)". For an empty filter indexOf
// gives -1, and left(-1) returns the whole, still empty, string.
QString COndravaRecordView::GetDialogFilter(int page) {
    const QString filter = GetFileFilter(page);
    return filter.left(filter.indexOf(QLatin1Char('|')));
}

// Loads a file for the current page and makes it the view's open file. Any result other than
// kReplaced or kJoined leaves the remembered path, page and tree as they were.
void COndravaRecordView::OpenRecordFile(const QString& path) {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || doc->m_project.GetCurrentRoute() == nullptr) return;
    WaitCursor wait;
    // Read once at the start: refreshing the section items below can move the selection to a
    // folder, and the handler then changes m_nDataKind.
    const int page = doc->m_nDataKind;
    const std::string local = LocalPath(path);
    const ondrava::RecordOpenResult result = ondrava::OpenFieldRecordFile(*doc, page, local);
    if (result != ondrava::RecordOpenResult::kReplaced && result != ondrava::RecordOpenResult::kJoined)
        return;
    m_szFilePath = local;
    RefreshSectionItems();
    RefreshTunnelSectionItems();
    m_nFilePage = page;
    doc->RequestGraphRedraw(doc->m_nDataKind);
    doc->UpdateAllViews(this, 1);
    UpdateToolBarStates();
}

void COndravaRecordView::OnOpenFile() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    // Changes in all field files are dealt with before the dialog appears; a false result cancels
    // the opening and leaves everything as it is.
    const std::vector<FieldFile> all(std::begin(ondrava::kAllFieldFiles), std::end(ondrava::kAllFieldFiles));
    if (!ondrava::SaveModifiedFieldFiles(*doc, all)) return;
    ondrava::FileDialogRequest request;
    request.filter = GetDialogFilter(doc->m_nDataKind);
    const QString path = ondrava::AskFileName(request);
    if (!path.isEmpty()) OpenRecordFile(path);
}

void COndravaRecordView::OnNewSectionFile() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    const int page = doc->m_nDataKind;
    if (page != DK_CROSS_SECTIONS && page != DK_TUNNEL_SECTIONS) return;
    const QString filter = GetFileFilter(page);
    // The extension of the filter: after its first "*" up to its ")".
    const qsizetype star = filter.indexOf(QLatin1Char('*'));
    // For "土方横断文件(*.sd)|*.sd||" the star is at 7 and the bracket at 11, so 11 - 7 - 1 = 3
    // characters are taken: ".sd". The dialog's suffix below is the same without the dot, "sd".
    const QString extension = filter.mid(star + 1, filter.indexOf(QLatin1Char(')'), star) - star - 1);
    ondrava::FileDialogRequest request;
    request.save = true;
    request.filter = GetDialogFilter(page);
    // The dialog adds the extension itself, so that it asks before an existing file of that name is
    // emptied.
    request.defaultSuffix = extension.mid(1);
    QString path = ondrava::AskFileName(request);
    if (path.isEmpty()) return;
    // Covers a path that comes back without the suffix, or with a different one; case does not
    // matter.
    if (!path.endsWith(extension, Qt::CaseInsensitive)) path += extension;

    // Writes a file that has a kind but no data, then opens it through OpenRecordFile like any
    // existing one. The kind must match the page, and the file must be closed before it is read
    // again. If saving or closing fails, nothing is opened.
    CPointFile empty;
    empty.SetKind(page == DK_CROSS_SECTIONS ? DFK_MEASURED_SECTIONS : DFK_TUNNEL_SECTIONS);
    if (empty.Save(LocalPath(path).c_str(), ondrava::kCurrentFormatVersion) < 0 || empty.CloseFile() != 1) {
        ondrava::ShowUtf8Message("不能保存文件.", MB_OK);
        return;
    }
    OpenRecordFile(path);
}

void COndravaRecordView::OnSave() {
    COndravaPcDoc* doc = GetDocument();
    FieldFile file;
    // Only the file that belongs to the current page is saved; a page without a file ends here.
    if (doc == nullptr || !ondrava::FieldFileOfPage(doc->m_nDataKind, &file)) return;
    if (ondrava::IsFieldFileModified(*doc, file)) ondrava::SaveFieldFile(*doc, file);
    UpdateToolBarStates();
}

// Closes the file by the page it was opened on, m_nFilePage, not by the page now shown, since the
// user may have moved on in the tree.
void COndravaRecordView::OnCloseFile() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    FieldFile file;
    if (ondrava::FieldFileOfPage(m_nFilePage, &file)) {
        // A save that fails keeps the file open with its data.
        if (!ondrava::SaveModifiedFieldFiles(*doc, {file})) return;
        // The section stores are emptied as well as closed, and their tree items are rebuilt at
        // once, so that no item is left pointing at a section that is gone.
        switch (file) {
        case FieldFile::kRecords:
            doc->m_recordFile.Close();
            break;
        case FieldFile::kSections:
            doc->m_sectionFile.ClearSections();
            doc->m_sectionFile.Close();
            RefreshSectionItems();
            break;
        case FieldFile::kTunnelSections:
            doc->m_tunnelSectionFile.ClearSections();
            doc->m_tunnelSectionFile.Close();
            RefreshTunnelSectionItems();
            break;
        }
    }
    m_szFilePath.clear();
    ondrava::FreeFieldRecordItems(*doc);
    if (QTreeWidgetItem* selected = InputTree()->currentItem())
        SetItemImage(selected, kImagePage, kImagePageSelected);
    // Page 0 stands for no file, as in OnInitialUpdate. The detail drawing is cleared next,
    // because it may still show data of the closed file.
    m_nFilePage = 0;
    if (ondrava::CGraphGenerator* generator = doc->GraphGenerator())
        generator->BuildDrawing(ondrava::DM_CLEAR_DETAIL);
    doc->m_nLocateMode = 1;
    doc->LocateInGraphicsView();
    doc->UpdateAllViews(this, 1);
    UpdateToolBarStates();
}

// ---- Sections ----

// A section added while the page's own file is not open (another kind of file is) could be neither
// shown with its points nor saved.
bool COndravaRecordView::PageSectionFileIsOpen() const {
    const COndravaPcDoc* doc = GetDocument();
    const int page = Page();
    if (doc == nullptr || !IsSectionPage(page)) return false;
    return IsTunnelPage(page) ? !doc->m_tunnelSectionFile.Path().empty() : !doc->m_sectionFile.Path().empty();
}

// Asks for a chainage, builds a section of the page's kind, stores it and adds its tree item. Each
// check returns before the document is touched, so a cancelled or refused addition leaves no
// trace.
void COndravaRecordView::OnAddSection() {
    COndravaPcDoc* doc = GetDocument();
    QTreeWidgetItem* item = InputTree()->currentItem();
    if (doc == nullptr || item == nullptr) return;
    const int page = doc->m_nDataKind;
    if (!PageSectionFileIsOpen()) return;
    const bool tunnel = IsTunnelPage(page);
    // On a folder page the current item is the folder; on the page of a single section it is that
    // section's parent. The next line makes sure that the tree and the document's page agree.
    QTreeWidgetItem* folder = page == DK_CROSS_SECTIONS || page == DK_TUNNEL_SECTIONS ? item : item->parent();
    if (folder == nullptr || folder != (tunnel ? m_tunnelFolder : m_sectionFolder)) return;
    const CRoute* route = doc->m_project.GetCurrentRoute();
    if (route == nullptr) return;

    CSectionDlg dialog(doc, this);
    if (tunnel) {
        // A new tunnel section starts with the layer and thickness of the first one.
        if (const TUNNEL_MEASURED_SECTION* first = doc->m_tunnelSectionFile.GetSection(0)) {
            dialog.m_nLayer = first->layer;
            dialog.m_dThickness = first->layerThickness;
        }
    } else {
        // A cross section has no layer, so the dialog's layer input is switched off.
        dialog.m_bDisableLayer = true;
    }
    if (dialog.DoModal() != IDOK) return;

    const double chainage = dialog.m_dChainage;
    const std::string text = route->FormatChainage(chainage, 20, true);
    int index = -1;
    if (tunnel) {
        // The dialog refuses a tunnel section without a layer: its contour would be empty.
        if (dialog.m_nLayer < TL_EXCAVATION || dialog.m_nLayer > TL_SECONDARY_LINING) return;
        TUNNEL_MEASURED_SECTION section;
        // The chainage is kept both as a number and as formatted text; the text is what the tree
        // shows after a refresh.
        section.chainage = chainage;
        PutField(section.chainageText, text.c_str());
        PutField(section.name, route->name);
        section.layer = static_cast<std::uint8_t>(dialog.m_nLayer);
        section.layerThickness = dialog.m_dThickness;
        section.designLineOffset = route->GetTunnelOffsetAtChainage(chainage);
        TUNNEL_CONTOUR contour;
        // The design contour at this chainage and for the chosen layer supplies the section's
        // items, template names and arch height. It has to be built before the over- and
        // under-break is computed from the section.
        route->BuildTunnelContour(chainage, &contour, dialog.m_nLayer);
        section.items = contour.items;
        const QString undefined = U("未定义");
        // An empty template name is replaced by "未定义", so the field is never blank.
        PutText(section.startTemplate, contour.name1[0] != 0 ? AnsiFieldToQString(contour.name1) : undefined);
        PutText(section.endTemplate, contour.name2[0] != 0 ? AnsiFieldToQString(contour.name2) : undefined);
        section.crownHeight = contour.archHeight;
        section.archHeight = contour.archHeight;
        // Its design area shows at once, before any point is measured.
        CTunnelSectionFile::ComputeOverUnderBreak(&section, doc->m_bTunnelClosure != 0);
        // AddSection returns the place the section received, which need not be the end; the tree
        // item is inserted by that index. A negative value means it was not added. The local
        // section has been moved from and must not be used afterwards.
        index = doc->m_tunnelSectionFile.AddSection(std::move(section));
        if (index < 0) return;
        // Sets bit 0 and keeps the other bits; without it the new section would not be marked as a
        // change to save.
        doc->m_tunnelSectionFile.SetModifiedFlags(doc->m_tunnelSectionFile.ModifiedFlags() | 1);
    } else {
        MEASURED_SECTION section;
        section.chainage = chainage;
        PutField(section.chainageText, text.c_str());
        PutField(section.name, route->name);
        index = doc->m_sectionFile.AddSection(std::move(section));
        if (index < 0) return;
        doc->m_sectionFile.SetModifiedFlags(doc->m_sectionFile.ModifiedFlags() | 1);
    }
    InsertSectionItem(folder, index, AnsiFieldToQString(text.c_str(), text.size()).trimmed());
}

// Removes the selected section from the document and the tree after a confirmation. Folders and
// ordinary pages are turned away by the check of the parent.
void COndravaRecordView::OnDeleteSection() {
    COndravaPcDoc* doc = GetDocument();
    QTreeWidgetItem* item = InputTree()->currentItem();
    if (doc == nullptr || item == nullptr) return;
    QTreeWidgetItem* folder = item->parent();
    if (folder == nullptr || (folder != m_sectionFolder && folder != m_tunnelFolder)) return;
    const QString question = U("您是否真的要删除断面<%1>?").arg(item->text(0));
    // The second button, No, is the default, so pressing Enter by accident deletes nothing.
    if (MessageBoxCString(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;

    // The index is taken before the loop lowers it. Example: with items 0, 1, 2 and item 1
    // deleted, index stays 1 while items 1 and 2 become 0 and 1. The item behind then already
    // matches its section once the store has dropped entry 1.
    const int index = ItemData(item);
    for (int k = folder->indexOfChild(item); k < folder->childCount(); ++k)
        SetItemData(folder->child(k), ItemData(folder->child(k)) - 1);
    if (folder == m_tunnelFolder) {
        auto& sections = doc->m_tunnelSectionFile.Sections();
        // An index outside the list erases nothing.
        if (index >= 0 && index < static_cast<int>(sections.size())) sections.erase(sections.begin() + index);
        doc->m_tunnelSectionFile.SetModifiedFlags(doc->m_tunnelSectionFile.ModifiedFlags() | 1);
    } else {
        auto& sections = doc->m_sectionFile.Sections();
        if (index >= 0 && index < static_cast<int>(sections.size())) sections.erase(sections.begin() + index);
        doc->m_sectionFile.SetModifiedFlags(doc->m_sectionFile.ModifiedFlags() | 1);
    }
    // The selection moves on to a neighbour, whose page follows.
    delete item;
}

// Flips the closure flag between 0 and 1 and recomputes every tunnel section with the new value.
// The results are stored in the sections, so this has to precede the redraw.
void COndravaRecordView::OnTunnelClosure() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    doc->m_bTunnelClosure = doc->m_bTunnelClosure != 0 ? 0 : 1;
    for (TUNNEL_MEASURED_SECTION& section : doc->m_tunnelSectionFile.Sections())
        CTunnelSectionFile::ComputeOverUnderBreak(&section, doc->m_bTunnelClosure != 0);
    doc->RequestGraphRedraw(doc->m_nDataKind);
    doc->UpdateAllViews(nullptr, 1);
    UpdateToolBarStates();
}
