/*
 * Runs the control network tab: it creates, loads, edits, adjusts and closes the document's plane
 * network. Loading goes through CloseNetwork, Load and OnAdjust before the grid and the input tree
 * are filled; ShowSelectedItem then passes the chosen page and station to the document and the
 * other views. Edits in the grid arrive in OnPropertyChanged, which changes the network, marks it
 * modified and updates the views. Tree items carry station indexes, so adding and deleting
 * stations must keep them in step with the network's list. Names are held in GBK and converted at
 * the border to Qt.
 */
#include "views/left/plane_view.h"

#include "adjust/network_file.h"
#include "adjust/plane_network.h"
#include "adjust/ui/adjust_new_dialog.h"
#include "document/command_ids.h"
#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "platform/docview/file_dialog.h"
#include "platform/docview/shell_start.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "platform/ui/property_grid.h"
#include "platform/ui/text_utilities_qt.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Station and point names are compared and stored in GBK bytes, so typed text passes through here
// before it meets a stored name; FromGbk is the way back to the screen.
std::string Gbk(const QString& text) {
    return QStringToAnsi(text);
}

QString FromGbk(std::string_view gbk) {
    return AnsiToQString(gbk);
}

// A number as the property grid shows it.
QString Number(const char* format, double value) {
    return QString::fromStdString(ondrava::FormatC(format, value));
}

// Converting a double outside the range of int is undefined in C++, so the limits are tested
// first: 1e12 gives INT_MAX. Only NaN differs from itself, and it gives 0. Other values lose their
// fraction, 4999.7 becoming 4999.
int SaturatedInt(double value) {
    if (!(value == value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// Type 0 and any unknown number are shown as horizontal distance.
const char* ObservationTypeName(int type) {
    switch (type) {
    case 1: return "倾斜距离";
    case 2: return "高差";
    case 3: return "平距+高差";
    case 4: return "斜距+垂角";
    case 5: return "导线";
    default: return "水平距离";
    }
}

// Editable unless told otherwise, so the read-only rows are the ones that say so in
// BuildProperties.
CPropertyGridProperty* Prop(const char* name, const char* description, bool editable = true) {
    auto* property = new CPropertyGridProperty(U(name), QString(), U(description));
    if (!editable) property->AllowEdit(false);
    return property;
}

// Returns a copy, so a name taken before a rename or a deletion stays valid after the entry has
// changed.
std::string StationName(const NetStationEntry& entry) {
    return std::string(ondrava::FieldName(entry.station.Name));
}

// A name into a zeroed 16-byte field, 12 bytes of it significant.
void PutName(char (&field)[16], const std::string& gbk) {
    // Zeroing the whole field first leaves no bytes of a longer earlier name behind the new one.
    std::memset(field, 0, sizeof field);
    ondrava::CopyName(field, 13, gbk);
}

} // namespace

// Everything is built before the signals are connected. The tree's labels cannot be edited in
// place: a name changes through the property grid, where RenameStation checks it and carries it
// into the observations.
CPlaneView::CPlaneView(QWidget* parent) : CLeftView(kTab, parent) {
    CreateToolBar();
    RegisterCommands();
    BuildProperties();
    BuildResultTree();
    ResetInputTree();
    InputTree()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(InputTree(), &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_rebuilding) ShowSelectedItem();
    });
    connect(PropertyGrid(), &CPropertyGridCtrl::propertyChanged, this, &CPlaneView::OnPropertyChanged);
    // The toolbar follows the commands' states whenever the event loop falls idle, as the frame's do.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CPlaneView::UpdateToolBarStates);
}

CPlaneView::~CPlaneView() = default;

// ---- Creation and layout ----

void CPlaneView::CreateToolBar() {
    static const ToolBarButton kButtons[] = {
        {ondrava::kIdOpenFieldRecords, "打开控制测量数据文件", "document-open"},
        {ondrava::kIdNewSectionFile, "新建控制测量数据文件", "document-new"},
        {ondrava::kIdAdjustNetwork, "进行控制测量平差", "system-run"},
        {ondrava::kIdCloseFieldRecords, "关闭控制测量数据文件", "document-close"},
        {ondrava::kIdShowDataInput, "显示数据输入界面", "accessories-text-editor", true},
        {ondrava::kIdShowResults, "显示计算成果界面", "x-office-spreadsheet", true},
        {0, nullptr, nullptr},
        {ondrava::kIdAddStation, "增加测站", "list-add"},
        {ondrava::kIdDeleteStation, "删除测站", "list-remove"},
    };
    AddToolBarButtons(kButtons);
}

// Zero, the page of an empty view, also stands for a view without a document.
int CPlaneView::Page() const {
    const COndravaPcDoc* doc = GetDocument();
    return doc != nullptr ? doc->m_nDataKind : 0;
}

void CPlaneView::RegisterCommands() {
    OnCommand(ondrava::kIdOpenFieldRecords, [this] { OnOpenFile(); });
    OnCommand(ondrava::kIdNewSectionFile, [this] { OnNewFile(); });
    OnCommand(ondrava::kIdAdjustNetwork, [this] { OnAdjust(); });
    OnCommand(ondrava::kIdCloseFieldRecords, [this] { OnCloseFile(); });
    OnCommand(ondrava::kIdAddStation, [this] { OnAddStation(); });
    OnCommand(ondrava::kIdDeleteStation, [this] { OnDeleteStation(); });
    // The base's handlers of the tree switch run the base's steps; this view adds its own.
    OnCommand(ondrava::kIdShowDataInput, [this] { OnShowDataInput(); });
    OnCommand(ondrava::kIdShowResults, [this] { OnShowResults(); });

    // Opening and creating are offered only while no file is held, so the current one has to be
    // closed first.
    OnUpdateCommand(ondrava::kIdOpenFieldRecords, [this](CCmdUI& ui) { ui.Enable(!HasFile()); });
    OnUpdateCommand(ondrava::kIdNewSectionFile, [this](CCmdUI& ui) { ui.Enable(!HasFile()); });
    OnUpdateCommand(ondrava::kIdAdjustNetwork, [this](CCmdUI& ui) { ui.Enable(HasFile()); });
    OnUpdateCommand(ondrava::kIdCloseFieldRecords, [this](CCmdUI& ui) { ui.Enable(HasFile()); });
    OnUpdateCommand(ondrava::kIdAddStation, [this](CCmdUI& ui) { ui.Enable(HasFile()); });
    // Deleting needs more than a file: the station page must be showing and a station must be
    // current. On the folder itself the current station is -1, so the button is off.
    OnUpdateCommand(ondrava::kIdDeleteStation, [this](CCmdUI& ui) {
        const COndravaPcDoc* doc = GetDocument();
        ui.Enable(HasFile() && doc != nullptr && doc->m_nDataKind == DK_NET_STATIONS &&
                  doc->m_planeNet.CurrentStation() >= 0);
    });
}

// The three groups and their rows are found later by name, not by position. The texts here must
// match those in the Show methods and in OnPropertyChanged, which use the result of FindProperty
// without a null test.
void CPlaneView::BuildProperties() {
    CPropertyGridCtrl* grid = PropertyGrid();
    auto* file = new CPropertyGridProperty(U(kFileGroup));
    file->AddSubItem(Prop("数据文件", "控制测量数据文件名。", false));
    file->AddSubItem(Prop("观测类型", "控制测量的数据类型。", false));
    file->AddSubItem(Prop("方向值中误差", "m÷√n，m仪器的测角精度，n测回数"));
    file->AddSubItem(Prop("方位角中误差", "方位角观测的先验中误差，单位:秒"));
    file->AddSubItem(Prop("边长固定误差", "测距仪的固定误差，单位:mm。"));
    file->AddSubItem(Prop("边长比例误差", "测距仪的比例误差，单位:n/1000000"));
    grid->AddProperty(file);

    auto* limits = new CPropertyGridProperty(U(kLimitGroup));
    auto* grade = Prop("控制网等级", "控制网等级。");
    for (const PlaneNetworkGrade& row : kPlaneNetworkGrades) grade->AddOption(U(row.name));
    // The grade is picked from the table's names and cannot be typed, so OnPropertyChanged can
    // find it again by comparing text.
    grade->AllowEdit(false);
    limits->AddSubItem(grade);
    limits->AddSubItem(Prop("三角形闭合", "三角形闭合差限差。"));
    limits->AddSubItem(Prop("方位角系数", "方位角闭合差限差的系数a(a√n)。"));
    limits->AddSubItem(Prop("导线全长", "导线全长相对闭合差限差n(1/L)"));
    limits->AddSubItem(Prop("高程系数", "高程闭合差的系数a(a√L)"));
    grid->AddProperty(limits);

    auto* station = new CPropertyGridProperty(U(kStationGroup));
    station->AddSubItem(Prop("测站名", "测站的点名。"));
    station->AddSubItem(Prop("仪器高", "测站的仪器高度。"));
    grid->AddProperty(station);
    // There is no station to edit until a file has been loaded.
    EnablePropertyGroup(kStationGroup, false);
}

// The result pages hang under one root, while the report stands beside it as a top-level item.
// Each carries its page kind as data; choosing the report also writes a text file, see
// OnSelChangedResultTree.
void CPlaneView::BuildResultTree() {
    QTreeWidget* tree = ResultTree();
    QSignalBlocker block(tree);
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {U("计算成果")});
    SetItemData(root, DK_NET_RESULTS);
    struct Page {
        const char* text;
        int data;
    };
    static const Page kPages[] = {
        {"往返测边长成果", DK_NET_DISTANCE_PAIRS},   {"往返测高差成果", DK_NET_TRIG_HEIGHTS},
        {"三角形闭合差", DK_TRIANGLE_CLOSURE},       {"方位角闭合差", DK_AZIMUTH_CLOSURE},
        {"导线段闭合差", DK_TRAVERSE_CLOSURE},       {"高程路线闭合差", DK_LEVEL_LOOP_CLOSURE},
        {"控制点成果表", DK_NET_POINT_RESULTS},      {"方向平差成果表", DK_NET_DIRECTION_RESULTS},
        {"方位角平差成果表", DK_NET_AZIMUTH_RESULTS}, {"边长平差成果表", DK_NET_DISTANCE_RESULTS},
        {"高差平差成果表", DK_NET_HEIGHT_RESULTS},   {"点位误差", DK_NET_POINT_ERRORS},
    };
    for (const Page& page : kPages) {
        auto* item = new QTreeWidgetItem(root, {U(page.text)});
        SetItemData(item, page.data);
        SetItemImage(item, kImagePage, kImagePageSelected);
    }
    root->setExpanded(true);
    auto* report = new QTreeWidgetItem(tree, {U("平差报告")});
    SetItemData(report, DK_NET_REPORT);
    SetItemImage(report, kImagePage, kImagePageSelected);
}

// Leaves a single root for the state without a file. The flag and the blocker together keep the
// clearing from being handled as a choice of the user.
void CPlaneView::ResetInputTree() {
    m_rebuilding = true;
    QTreeWidget* tree = InputTree();
    {
        QSignalBlocker block(tree);
        tree->clear();
        auto* root = new QTreeWidgetItem(tree, {U("观测数据")});
        SetItemImage(root, kImagePage, kImagePageSelected);
    }
    m_rebuilding = false;
}

// Looks for the page kind in the item data, not for the label. Null when no top-level item carries
// that kind, which callers have to test.
QTreeWidgetItem* CPlaneView::StationFolder() const {
    QTreeWidget* tree = InputTree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (ItemData(tree->topLevelItem(i)) == DK_NET_STATIONS) return tree->topLevelItem(i);
    return nullptr;
}

// Fills the tree from the network and selects the first station, or the folder when there is none.
// Signals are off meanwhile, so the selection has no effect on the document until ShowSelectedItem
// is called.
void CPlaneView::BuildInputTree() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    m_rebuilding = true;
    QTreeWidget* tree = InputTree();
    {
        QSignalBlocker block(tree);
        tree->clear();
        auto* known = new QTreeWidgetItem(tree, {U("已知点")});
        SetItemData(known, DK_NET_KNOWN_POINTS);
        SetItemImage(known, kImageFolder, kImageFolder);
        auto* stations = new QTreeWidgetItem(tree, {U("观测数据")});
        SetItemData(stations, DK_NET_STATIONS);
        SetItemImage(stations, kImageFolder, kImageFolder);
        const auto& list = doc->m_planeNet.Stations();
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            // An unnamed entry gets no item, so position in the tree and index in the list can
            // differ. With the names A0, empty and A2 the two items carry 0 and 2; always go by
            // the item data.
            if (StationName(list[i]).empty()) continue;
            auto* item = new QTreeWidgetItem(stations, {FromGbk(StationName(list[i]))});
            SetItemData(item, i);
            SetItemImage(item, kImagePage, kImagePageSelected);
        }
        tree->setCurrentItem(stations->childCount() > 0 ? stations->child(0) : stations);
        stations->setExpanded(true);
    }
    m_rebuilding = false;
}

void CPlaneView::resizeEvent(QResizeEvent* event) {
    CLeftView::resizeEvent(event);
    const int w = width(), h = height();
    const int t = ToolBar()->sizeHint().height();
    ToolBar()->setGeometry(0, 0, w, t);
    // The grid takes what is left after the toolbar and 60 pixels, at most 300. With a toolbar of
    // 30, a height of 800 gives the full 300 and trees of 468; a height of 300 gives a grid of 210
    // and trees of 58. Below 90 the grid vanishes.
    const int grid = std::min(std::max(0, h - t - 60), 300);
    const QRect area(25, t + 2, std::max(0, w - 25), std::max(0, h - t - 2 - grid));
    InputTree()->setGeometry(area);
    ResultTree()->setGeometry(area);
    PropertyGrid()->setGeometry(25, h - grid, std::max(0, w - 25), grid);
}

// ---- Properties ----

CPropertyGridProperty* CPlaneView::FindProperty(const char* groupName, const char* name) const {
    CPropertyGridCtrl* grid = PropertyGrid();
    for (int g = 0; g < grid->GetPropertyCount(); ++g) {
        CPropertyGridProperty* group = grid->GetProperty(g);
        if (group->GetName() != U(groupName)) continue;
        for (int i = 0; i < group->GetSubItemsCount(); ++i)
            if (group->GetSubItem(i)->GetName() == U(name)) return group->GetSubItem(i);
    }
    return nullptr;
}

// Switches the rows of the named group and leaves the other groups alone; an unknown name changes
// nothing.
void CPlaneView::EnablePropertyGroup(const char* groupName, bool enable) {
    CPropertyGridCtrl* grid = PropertyGrid();
    for (int g = 0; g < grid->GetPropertyCount(); ++g) {
        CPropertyGridProperty* group = grid->GetProperty(g);
        if (group->GetName() != U(groupName)) continue;
        for (int i = 0; i < group->GetSubItemsCount(); ++i) group->GetSubItem(i)->Enable(enable);
    }
}

// Copies the network's settings into the first group. The formats round for display only, the
// settings keep their full value: a direction error of 2.34567 shows as 2.346.
void CPlaneView::ShowFileProperties() {
    const COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    const PlaneNetworkSettings& s = doc->m_planeNet.Settings();
    FindProperty(kFileGroup, "数据文件")->SetValue(QString::fromStdString(m_szPath));
    FindProperty(kFileGroup, "观测类型")->SetValue(U(ObservationTypeName(s.observationType)));
    FindProperty(kFileGroup, "方向值中误差")->SetValue(Number("%5.3f", s.directionError));
    FindProperty(kFileGroup, "方位角中误差")->SetValue(Number("%3.1f", s.azimuthError));
    FindProperty(kFileGroup, "边长固定误差")->SetValue(Number("%3.1f", s.distanceConstant));
    FindProperty(kFileGroup, "边长比例误差")->SetValue(Number("%3.1f", s.distanceProportional));
}

void CPlaneView::ShowLimitProperties() {
    const COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    const PlaneNetworkSettings& s = doc->m_planeNet.Settings();
    // A grade outside the table leaves the shown one.
    if (s.grade >= 0 && s.grade < static_cast<int>(std::size(kPlaneNetworkGrades)))
        FindProperty(kLimitGroup, "控制网等级")->SetValue(U(kPlaneNetworkGrades[s.grade].name));
    FindProperty(kLimitGroup, "三角形闭合")->SetValue(Number("%3.1f", s.triangleLimit));
    FindProperty(kLimitGroup, "方位角系数")->SetValue(Number("%3.1f", s.azimuthCoefficient));
    // Shown as a whole number; SaturatedInt keeps a huge or invalid value from overflowing the
    // conversion.
    FindProperty(kLimitGroup, "导线全长")->SetValue(QString::number(SaturatedInt(s.traverseLimit)));
    FindProperty(kLimitGroup, "高程系数")->SetValue(Number("%3.1f", s.heightCoefficient));
}

void CPlaneView::ShowStationProperties(int station) {
    const COndravaPcDoc* doc = GetDocument();
    CPropertyGridProperty* name = FindProperty(kStationGroup, "测站名");
    CPropertyGridProperty* height = FindProperty(kStationGroup, "仪器高");
    const auto* list = doc != nullptr ? &doc->m_planeNet.Stations() : nullptr;
    // An index outside the list, such as the -1 of the folder and the known points, empties both
    // rows.
    if (list == nullptr || station < 0 || station >= static_cast<int>(list->size())) {
        name->SetValue(QString());
        height->SetValue(QString());
        return;
    }
    const NetStationEntry& entry = (*list)[station];
    name->SetValue(FromGbk(StationName(entry)));
    height->SetValue(Number("%5.3f", entry.station.InstrumentHeight));
}

void CPlaneView::ClearProperties() {
    CPropertyGridCtrl* grid = PropertyGrid();
    for (int g = 0; g < grid->GetPropertyCount(); ++g) {
        CPropertyGridProperty* group = grid->GetProperty(g);
        for (int i = 0; i < group->GetSubItemsCount(); ++i) group->GetSubItem(i)->SetValue(QString());
    }
}

// ---- Files ----

bool CPlaneView::CloseNetwork() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return true;
    CPlaneNetwork& net = doc->m_planeNet;
    if (net.Close() >= 0) return true;
    // The save failed (the store said so); the job is still held and marked.
    if (ondrava::ShowUtf8Message("数据已修改，是否保存?", MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
        if (net.Save(nullptr) < 0) return false;
    } else {
        net.SetModifiedFlags(0);
    }
    net.Close();
    return true;
}

// Brings view and document to the state without a file. The view's own parts are reset even when
// there is no document. The station and page kind are reset before the redraw and the update, so
// the other views read the empty state.
void CPlaneView::ForgetFile() {
    COndravaPcDoc* doc = GetDocument();
    m_szPath.clear();
    ResetInputTree();
    ClearProperties();
    EnablePropertyGroup(kStationGroup, false);
    if (doc == nullptr) return;
    doc->m_pointNames.clear();
    doc->m_planeNet.SetCurrentStation(-1);
    doc->m_nDataKind = 0;
    doc->RequestGraphRedraw(doc->m_nDataKind);
    doc->UpdateAllViews(nullptr);
}

bool CPlaneView::LoadNetworkFile(const QString& path) {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return false;
    // Asked before loading, so a refusal leaves the old job and everything shown of it in place.
    if (!CloseNetwork()) return false;
    // The store takes the path in the system's file name encoding, whereas m_szPath keeps it in
    // UTF-8 for display and for the report's name.
    const std::string local = QFile::encodeName(path).toStdString();
    if (doc->m_planeNet.Load(local.c_str()) < 0) {
        // The store is empty now; so is the view.
        ForgetFile();
        return false;
    }
    m_szPath = path.toStdString();
    // The adjustment runs before the tree is filled. The tree's selection is made silently, so
    // callers follow a successful load with ShowSelectedItem.
    OnAdjust();
    ShowFileProperties();
    ShowLimitProperties();
    BuildInputTree();
    EnablePropertyGroup(kStationGroup, true);
    return true;
}

// Creates a job by saving an empty network with the chosen type and grade limits, then loads that
// file like any other. An existing file is replaced only after a question whose default button is
// No, and it is asked before the current job is closed.
void CPlaneView::OnNewFile() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    CAdjustNewDlg dialog(this);
    if (dialog.DoModal() != IDOK) return;
    const QString path = dialog.m_strPath;
    if (QFile::exists(path)) {
        const std::string question = ondrava::FormatC("%s 已存在。\n要替换它吗？", path.toStdString().c_str());
        if (ondrava::ShowUtf8Message(question, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) return;
    }
    if (!CloseNetwork()) return;
    CPlaneNetwork& net = doc->m_planeNet;
    net.Settings().observationType = dialog.m_nType;
    // A new job shows its grade: its closure limits are that grade's, not the empty store's zeros,
    // which would flag the first loop typed.
    TakeGradeLimits(net.Settings(), net.Settings().grade);
    const std::string local = QFile::encodeName(path).toStdString();
    if (net.Save(local.c_str()) < 0) {
        // The store has said why; nothing of the new job stays.
        net.SetModifiedFlags(0);
        net.Close();
        ForgetFile();
        return;
    }
    if (!LoadNetworkFile(path)) return;
    ShowSelectedItem();
    CLeftView::OnShowDataInput();
    EnablePropertyGroup(kStationGroup, true);
}

void CPlaneView::OnOpenFile() {
    if (GetDocument() == nullptr) return;
    ondrava::FileDialogRequest request;
    request.filter = QStringLiteral("控制测量数据文件(*.con)");
    const QString path = ondrava::AskFileName(request);
    // A cancelled dialog or a failed load still goes on to the lines below, which show whatever
    // state the view is now in.
    if (!path.isEmpty()) LoadNetworkFile(path);
    ShowSelectedItem();
    CLeftView::OnShowDataInput();
    EnablePropertyGroup(kStationGroup, true);
}

void CPlaneView::OnCloseFile() {
    if (GetDocument() == nullptr) return;
    if (!CloseNetwork()) return;
    ForgetFile();
}

// Only the path is cleared here. The window is going away, so the redraws of ForgetFile are not
// needed.
bool CPlaneView::CanCloseFrame() {
    if (!HasFile()) return true;
    if (!CloseNetwork()) return false;
    m_szPath.clear();
    return true;
}

// Prepares the network, then adjusts plane and heights, each with its own engine. The point names
// are taken from the plane engine afterwards, replacing the whole list, and the drawing and the
// views are refreshed last so that they read the new results.
void CPlaneView::OnAdjust() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    CPlaneNetwork& net = doc->m_planeNet;
    net.PrepareAdjustment();
    net.PlaneEngine().Adjust();
    net.HeightEngine().Adjust();
    doc->m_pointNames.clear();
    for (const std::string& name : net.PlaneEngine().PointNames()) doc->m_pointNames.append(FromGbk(name));
    doc->RequestGraphRedraw(doc->m_nDataKind);
    doc->UpdateAllViews(this, 1);
}

// Only a lower-case .con at the end is replaced: net.con gives net.txt, while net.CON gives
// net.CON.txt and a name without extension just gains .txt. The report thus lies beside the
// network file.
std::string CPlaneView::ReportPath(const std::string& networkPath) {
    static constexpr std::string_view kExtension = ".con";
    std::string path = networkPath;
    if (path.size() >= kExtension.size() && path.compare(path.size() - kExtension.size(), kExtension.size(), kExtension) == 0)
        path.resize(path.size() - kExtension.size());
    return path + ".txt";
}

// ---- Trees ----

void CPlaneView::ShowSelectedItem() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    CPlaneNetwork& net = doc->m_planeNet;
    if (!HasFile()) {
        doc->m_nDataKind = -1;
        net.SetCurrentStation(-1);
    } else if (QTreeWidgetItem* item = InputTree()->currentItem()) {
        if (item->parent() != nullptr) {
            doc->m_nDataKind = DK_NET_STATIONS;
            net.SetCurrentStation(ItemData(item));
            // Has to follow the choice of the item, whose label it reads.
            RebuildPointNames();
        } else {
            doc->m_nDataKind = ItemData(item);
            net.SetCurrentStation(-1);
        }
        ShowStationProperties(net.CurrentStation());
    }
    doc->RequestGraphRedraw(doc->m_nDataKind);
    doc->UpdateAllViews(this, 1);
    if (Host() != nullptr) Host()->RestoreRightRows();
}

void CPlaneView::OnSelChangedResultTree() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    doc->m_nSelectedItem = -1;
    CLeftView::OnSelChangedResultTree();
    // The drawing of the page just chosen.
    doc->RequestGraphRedraw(doc->m_nDataKind);
    // The page kind is read after the base call, which handles the new choice. Everything from
    // here on concerns the report alone and needs an open file.
    if (doc->m_nDataKind != DK_NET_REPORT || !HasFile()) return;
    const std::string report = ReportPath(m_szPath);
    const std::string local = QFile::encodeName(QString::fromStdString(report)).toStdString();
    // The report is written anew each time its item is chosen, so it reflects the network as it is
    // now.
    if (doc->m_planeNet.WriteClosureReport(local.c_str()) < 0) {
        ondrava::ShowUtf8Message("不能建立文件.", MB_OK);
        return;
    }
    ondrava::ShellRequest request;
    request.kind = ondrava::ShellRequest::OpenFile;
    request.target = QString::fromStdString(report);
    // Without a desktop program for text files nothing would appear: the user is told where the
    // report is, so that it can be opened by hand.
    if (!ondrava::ShellStart(request))
        ondrava::ShowUtf8Message(ondrava::FormatC("不能打开平差报告。报告已写入:\n%s", report.c_str()), MB_OK);
}

void CPlaneView::OnShowDataInput() {
    ShowSelectedItem();
    CLeftView::OnShowDataInput();
    EnablePropertyGroup(kStationGroup, true);
}

void CPlaneView::OnShowResults() {
    COndravaPcDoc* doc = GetDocument();
    if (doc != nullptr) doc->m_nSelectedItem = -1;
    ShowResultTree();
    // Calls the base's version on purpose: this view's override would write the report and start a
    // program if the report were the current item. Merely switching to the results must not do
    // that.
    CLeftView::OnSelChangedResultTree();
    EnablePropertyGroup(kStationGroup, false);
}

void CPlaneView::OnTabActivated() {
    ShowSelectedItem();
    CLeftView::OnShowDataInput();
    EnablePropertyGroup(kStationGroup, true);
}

// Copies station names from the network into the labels, so a rename made elsewhere appears in the
// tree. The index is checked against the list because items and stations may briefly disagree.
// Items are neither added nor removed here.
void CPlaneView::OnUpdate(CView*, long) {
    if (const COndravaPcDoc* doc = GetDocument(); doc != nullptr && HasFile()) {
        if (QTreeWidgetItem* folder = StationFolder()) {
            const auto& list = doc->m_planeNet.Stations();
            for (int i = 0; i < folder->childCount(); ++i) {
                QTreeWidgetItem* item = folder->child(i);
                const int index = ItemData(item);
                if (index >= 0 && index < static_cast<int>(list.size()))
                    item->setText(0, FromGbk(StationName(list[index])));
            }
        }
    }
    UpdateToolBarStates();
}

// Builds the document's list of names: known points first, then stations, each name once. The
// station chosen in the tree is left out of the second part, though its name still appears if a
// known point bears it.
void CPlaneView::RebuildPointNames() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    const CPlaneNetwork& net = doc->m_planeNet;
    QStringList names;
    auto add = [&names](const QString& name) {
        if (!names.contains(name)) names.append(name);
    };
    for (int i = 0; i < net.GetRecordCount(); ++i) {
        COORDINATE point;
        if (net.GetRecord(&point, i)) add(FromGbk(ondrava::FieldName(point.Name)));
    }
    const QTreeWidgetItem* current = InputTree()->currentItem();
    // Empty when the current item is not a station, in which case only unnamed stations are
    // skipped below.
    const QString chosen = current != nullptr && current->parent() != nullptr ? current->text(0) : QString();
    for (const NetStationEntry& entry : net.Stations()) {
        const QString name = FromGbk(StationName(entry));
        if (name != chosen) add(name);
    }
    doc->m_pointNames = names;
}

// ---- Stations ----

std::string CPlaneView::NewStationName(const CPlaneNetwork& network) {
    // Counting starts at the size of the list: three stations give A3, or A4 if A3 is taken. The
    // search ends because a finite list cannot hold every number.
    const auto& list = network.Stations();
    if (list.empty()) return "A0";
    for (std::size_t n = list.size();; ++n) {
        const std::string name = "A" + std::to_string(n);
        if (std::none_of(list.begin(), list.end(), [&](const NetStationEntry& e) { return StationName(e) == name; }))
            return name;
    }
}

void CPlaneView::OnAddStation() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || !HasFile()) return;
    CPlaneNetwork& net = doc->m_planeNet;
    NET_STATION station{};
    const std::string name = NewStationName(net);
    PutName(station.Name, name);
    // The plane engine is reset before the list changes, so its earlier results do not outlast the
    // network they were computed from.
    net.PlaneEngine().Reset();
    const int index = net.AddStation(station);
    if (index < 0) return;
    // Sets the lowest bit and keeps the others, so other marks of change are not lost.
    net.SetModifiedFlags(net.ModifiedFlags() | 1);
    QTreeWidgetItem* folder = StationFolder();
    if (folder == nullptr) return;
    auto* item = new QTreeWidgetItem(folder, {FromGbk(name)});
    // The index must be on the item before it becomes current: setCurrentItem triggers
    // ShowSelectedItem, which reads the data to choose the station.
    SetItemData(item, index);
    SetItemImage(item, kImagePage, kImagePageSelected);
    folder->setExpanded(true);
    InputTree()->setCurrentItem(item);
    RebuildPointNames();
}

// Refuses while any observation still targets the station's name, listing the stations that hold
// such observations, because they would point at nothing afterwards. Otherwise it asks, with No as
// default, then takes the station out of both list and tree.
void CPlaneView::OnDeleteStation() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || !HasFile() || doc->m_nDataKind != DK_NET_STATIONS) return;
    QTreeWidgetItem* item = InputTree()->currentItem();
    if (item == nullptr || item->parent() == nullptr) return;
    CPlaneNetwork& net = doc->m_planeNet;
    const int index = ItemData(item);
    if (index < 0 || index >= static_cast<int>(net.Stations().size())) return;
    // The name is copied because it is needed for the comparison and the question, independent of
    // the list.
    const std::string name = StationName(net.Stations()[index]);

    std::string users;
    for (int s = 0; s < static_cast<int>(net.Stations().size()); ++s) {
        for (int o = 0; o < net.GetObservationCount(s); ++o) {
            NET_OBSERVATION obs;
            if (net.GetObservation(&obs, s, o) && ondrava::FieldName(obs.Target) == name)
                users += ondrava::GbkToUtf8(StationName(net.Stations()[s])) + "\n";
        }
    }
    if (!users.empty()) {
        ondrava::ShowUtf8Message("不能删除测站。下列测站存在点的引用。\n" + users, MB_OK);
    } else {
        const std::string question = ondrava::FormatC("是否真的删除测站<%s>?", ondrava::GbkToUtf8(name).c_str());
        if (ondrava::ShowUtf8Message(question, MB_YESNO | MB_DEFBUTTON2) == IDYES) {
            QTreeWidgetItem* folder = item->parent();
            const int position = folder->indexOfChild(item);
            // The item below is chosen next, then the one above, and the folder when the last
            // station goes.
            QTreeWidgetItem* next = folder->child(position + 1);
            if (next == nullptr) next = position > 0 ? folder->child(position - 1) : folder;
            // The later items keep pointing at their stations.
            for (int i = position + 1; i < folder->childCount(); ++i)
                SetItemData(folder->child(i), ItemData(folder->child(i)) - 1);
            // Everything after the removed entry moves up by one. With station 2 deleted, the
            // items that carried 3 and 4 have just been set to 2 and 3, which matches the
            // shortened list.
            net.DeleteStation(index);
            {
                // Moving the selection and deleting the item must not reach the handler halfway.
                // ShowSelectedItem is called once afterwards, when tree and list agree again.
                m_rebuilding = true;
                QSignalBlocker block(InputTree());
                InputTree()->setCurrentItem(next);
                delete item;
                m_rebuilding = false;
            }
            ShowSelectedItem();
        }
    }
    doc->m_pointNames.clear();
    for (const std::string& point : net.PlaneEngine().PointNames()) doc->m_pointNames.append(FromGbk(point));
}

// ---- Property changes ----

void CPlaneView::OnPropertyChanged(CPropertyGridProperty* property) {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || property == nullptr || !HasFile() || property->GetParent() == nullptr) return;
    CPlaneNetwork& net = doc->m_planeNet;
    PlaneNetworkSettings& s = net.Settings();
    const QString group = property->GetParent()->GetName();
    const QString name = property->GetName();
    const QString text = property->GetValue();
    // Parsed once for all numeric rows; for the grade and the station name the result is simply
    // not used.
    const double number = ondrava::ParseDoubleC(text.trimmed().toStdString());

    if (group == U(kFileGroup)) {
        if (name == U("方向值中误差")) s.directionError = number;
        else if (name == U("方位角中误差")) s.azimuthError = number;
        else if (name == U("边长固定误差")) s.distanceConstant = number;
        else if (name == U("边长比例误差")) s.distanceProportional = number;
        OnAdjust();
    } else if (group == U(kLimitGroup)) {
        if (name == U("三角形闭合")) s.triangleLimit = number;
        else if (name == U("方位角系数")) s.azimuthCoefficient = number;
        else if (name == U("导线全长")) s.traverseLimit = number;
        else if (name == U("高程系数")) s.heightCoefficient = number;
        else if (name == U("控制网等级")) {
            for (int g = 0; g < static_cast<int>(std::size(kPlaneNetworkGrades)); ++g) {
                if (text != U(kPlaneNetworkGrades[g].name)) continue;
                // Choosing a grade overwrites the limits typed before with those of the table, so
                // the group is shown again at once.
                TakeGradeLimits(s, g);
                ShowLimitProperties();
                break;
            }
        }
    } else if (group == U(kStationGroup)) {
        const int station = net.CurrentStation();
        // No station is current on the folder or the known points, and an edit there has nothing
        // to go to.
        if (station < 0 || station >= static_cast<int>(net.Stations().size())) return;
        if (name == U("仪器高")) {
            net.Stations()[station].station.InstrumentHeight = number;
        } else if (name == U("测站名")) {
            RenameStation(property);
            return;
        }
    } else {
        return;
    }
    net.SetModifiedFlags(1);
    doc->UpdateAllViews(nullptr);
}

// Renames the current station together with all that refers to it: the known point it stands on
// and the observations targeting it. OnPropertyChanged has already checked that the station index
// is valid, which this method relies on.
void CPlaneView::RenameStation(CPropertyGridProperty* property) {
    COndravaPcDoc* doc = GetDocument();
    CPlaneNetwork& net = doc->m_planeNet;
    const int station = net.CurrentStation();
    const std::string oldName = StationName(net.Stations()[station]);
    const std::string typed = Gbk(property->GetValue());
    // Twelve bytes are what PutName keeps, room for six Chinese characters in GBK. A shortened
    // name is put back into the grid, so the user sees what will be stored.
    const std::string newName = ondrava::CutGbk(typed, 12);
    if (newName != typed) property->SetValue(FromGbk(newName));

    // Puts the old name back into the grid, after a message if a format is given. An empty name is
    // refused without one.
    auto refuse = [&](const char* format) {
        if (format != nullptr) ondrava::ShowUtf8Message(ondrava::FormatC(format, ondrava::GbkToUtf8(newName).c_str()), MB_OK);
        property->SetValue(FromGbk(oldName));
    };
    if (newName == oldName) return;
    if (newName.empty()) return refuse(nullptr);
    // Every check comes before any change: a refused name leaves the job as it was.
    for (int i = 0; i < static_cast<int>(net.Stations().size()); ++i)
        if (i != station && StationName(net.Stations()[i]) == newName) return refuse("测站名<%s>已存在.");
    // A station on a known point renames the point too, which another point's name forbids; a
    // station elsewhere may take a known point's name (it then stands on that point).
    int knownSlot = -1, namedSlot = -1;
    // Notes the first known point with the old name and the first with the new one. If A1 stands
    // on a known point and B2 is another, renaming A1 to B2 is refused; if A1 is on no known
    // point, it may become B2.
    for (int i = 0; i < net.GetRecordCount(); ++i) {
        COORDINATE point;
        if (!net.GetRecord(&point, i)) continue;
        const std::string_view pointName = ondrava::FieldName(point.Name);
        if (pointName == oldName && knownSlot < 0) knownSlot = i;
        if (pointName == newName && namedSlot < 0) namedSlot = i;
    }
    if (knownSlot >= 0 && namedSlot >= 0) return refuse("点名<%s>已存在。");
    // The name is tested in the form in which it will be stored, in a zeroed field of the same
    // size.
    char field[16] = {};
    ondrava::CopyName(field, 13, newName);
    if (ondrava::NameEndsNetworkFile(field, CPlaneNetwork::kFileVersion)) return refuse("点名<%s>不能保存到文件，请修改。");

    if (knownSlot >= 0) {
        COORDINATE point;
        net.GetRecord(&point, knownSlot);
        ondrava::CopyName(point.Name, sizeof point.Name, newName);
        net.SetKnownPoint(point, knownSlot);
    }
    for (int s = 0; s < static_cast<int>(net.Stations().size()); ++s) {
        for (int o = 0; o < net.GetObservationCount(s); ++o) {
            // The observation is read into a local, so the new target takes effect only through
            // SetObservation. Every station is searched, since any of them may have sighted the
            // renamed one.
            NET_OBSERVATION obs;
            if (net.GetObservation(&obs, s, o) && ondrava::FieldName(obs.Target) == oldName) {
                PutName(obs.Target, newName);
                net.SetObservation(obs, s, o);
            }
        }
    }
    PutName(net.Stations()[station].station.Name, newName);
    // The label is changed here directly, so the tree is right even before the views are updated.
    if (QTreeWidgetItem* item = InputTree()->currentItem()) item->setText(0, FromGbk(newName));
    net.SetModifiedFlags(1);
    doc->UpdateAllViews(nullptr);
}
