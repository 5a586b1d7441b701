/*
 * Drives the levelling tab: the document's levelling job is loaded, shown in trees and a property
 * grid, adjusted and closed. Opening runs from the file dialog through CloseNetwork and Load to
 * filling the grid and tree, then the adjustment, and ends in ShowSelectedItem, which publishes
 * the chosen page and section to the other views. m_szPath decides whether a file counts as open,
 * so it is set only after a successful load and cleared on the way back to the empty state.
 * m_rebuilding keeps tree rebuilding from being taken for a user's choice.
 */
#include "views/left/level_view.h"

#include "adjust/level_network.h"
#include "document/command_ids.h"
#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "platform/docview/file_dialog.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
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

namespace {

// Files of later versions keep the closure coefficient in their settings block.
constexpr int kLastVersionWithoutCoefficient = 81;
// The tab strip at the left edge.
constexpr int kTabStripWidth = 25;
constexpr int kTreeGap = 2;
// The single-precision 0.001 widened, added to a typed coefficient.
constexpr double kCoefficientAddend = static_cast<double>(0.001f);

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString F(const char* format, double value) {
    return QString::fromStdString(ondrava::FormatShownC(format, value));
}

struct PropertyText {
    const char* name;
    const char* description;
};

// The order is fixed: FillNetworkProperties addresses these rows by position (0 path, 1 grade, 2
// instrument, 3 weighting, 4 coefficient), while BuildProperties and OnPropertyChanged find the
// last two by name. A row moved or renamed here must be changed there too.
constexpr PropertyText kNetworkProperties[] = {
    {"数据文件", "水准测量数据文件名。"},
    {"观测等级", "本次水准测量对应的观测等级。"},
    {"仪器类型", "本次水准测量使用的水准仪类型。"},
    {"定权方式", "平差计算时采用的定权方式。"},
    {"闭合差系数", "高程闭合差的系数，即n√L中的n。"},
};
// ShowSectionProperties writes these rows by position: 0 to 3 come from the section itself, 4 to 8
// from its computed totals. A new row in the middle would shift every value below it.
constexpr PropertyText kSectionProperties[] = {
    {"测段起点", "本测段的起始点名。"},
    {"测段终点", "本测段的终点点名。"},
    {"观测日期", "测段的施测日期。"},
    {"标尺常数", "第一站后视标尺的常数。"},
    {"测段高差", "本测段所测得的起、终点高差。"},
    {"测段长度", "本测段起点--终点施测的路线长度。"},
    {"前视距和", "本测段前视的总视距长度。"},
    {"后视距和", "本测段后视的总视距长度。"},
    {"总测站数", "本测段的测站总数。"},
};
// The position is the stored weighting value: 0 by section length, 1 by number of stations.
// OnPropertyChanged compares the chosen text with the second entry, so both spellings must stay
// equal.
const char* const kWeightings[] = {"测段长度", "测站数"};

// The stored number runs against the class in the name: 1 is third class, 2 second and 3 first.
// Zero and any unknown number fall to fourth class.
QString GradeName(int grade) {
    switch (grade) {
    case 1:
        return U("三等水准");
    case 2:
        return U("二等水准");
    case 3:
        return U("一等水准");
    default:
        return U("四等水准");
    }
}

// The packed date with dashes before its last four and last two characters (20240310: 2024-03-10);
// a number of fewer than five characters shows as it is.
QString DateText(int date) {
    // The second insertion counts from the text already lengthened by the first: 20240310 becomes
    // 2024-0310 with nine characters, and the next dash goes in at position 7.
    QString text = QString::fromStdString(ondrava::FormatC("%d", date));
    if (text.size() < 5) return text;
    text.insert(text.size() - 4, QLatin1Char('-'));
    text.insert(text.size() - 2, QLatin1Char('-'));
    return text;
}

// The closure coefficient a grade and weighting start with: n of n sqrt(L).
double DefaultCoefficient(int grade, int weighting) {
    // By stations the start value is 4 for grade 1 and 6 for the others; by length it is 12 and
    // 20. Any weighting other than 1 counts as by length, as it does in the property grid.
    if (weighting == 1) return grade == 1 ? 4.0 : 6.0;
    return grade == 1 ? 12.0 : 20.0;
}

// After a fill the group's values count as unchanged: only what changes afterwards is marked.
void TakeAsOriginal(CPropertyGridProperty* group) {
    for (int i = 0; i < group->GetSubItemsCount(); ++i)
        group->GetSubItem(i)->SetOriginalValue(group->GetSubItem(i)->GetValue());
}

} // namespace

// The grid and the trees are filled before the signals are connected, so building them cannot
// reach the handlers. The input tree starts as a bare root without an icon, which the image
// numbers of -1 ask for.
CLevelView::CLevelView(QWidget* parent) : CLeftView(kTab, parent) {
    CreateToolBar();
    BuildProperties();
    ResetInputTree(-1, -1);
    BuildResultTree();

    OnCommand(ondrava::kIdOpenFieldRecords, [this] { OnOpenFile(); });
    OnCommand(ondrava::kIdCloseFieldRecords, [this] { OnCloseFile(); });
    // Closing needs an open file, but opening needs only a document: OpenFile closes the job held
    // before it loads the next one.
    OnUpdateCommand(ondrava::kIdCloseFieldRecords, [this](CCmdUI& ui) { ui.Enable(!m_szPath.empty()); });
    OnUpdateCommand(ondrava::kIdOpenFieldRecords,
                    [this](CCmdUI& ui) { ui.Enable(GetDocument() != nullptr); });

    connect(InputTree(), &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_rebuilding) ShowSelectedItem();
    });
    connect(PropertyGrid(), &CPropertyGridCtrl::propertyChanged, this, &CLevelView::OnPropertyChanged);
    // The toolbar follows the commands' states whenever the event loop falls idle.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CLevelView::UpdateToolBarStates);
}

CLevelView::~CLevelView() = default;

// Null while the view has no document. FillInputTree and FillNetworkProperties use the result
// without a test, so call them only where the network is known to exist, as OpenFile does.
CLevelNetwork* CLevelView::Network() const {
    COndravaPcDoc* doc = GetDocument();
    return doc != nullptr ? &doc->m_levelNet : nullptr;
}

// ---- Creation and layout ----

void CLevelView::CreateToolBar() {
    static const ToolBarButton kButtons[] = {
        {ondrava::kIdOpenFieldRecords, "导入计算器中的数据记录文件", "document-open"},
        {ondrava::kIdNewSectionFile, "新建文件", "document-new"},
        {ondrava::kIdAdjustNetwork, "进行控制测量平差", "system-run"},
        {ondrava::kIdCloseFieldRecords, "关闭数据记录文件", "document-close"},
        {ondrava::kIdShowDataInput, "显示数据输入界面", "accessories-text-editor", true},
        {ondrava::kIdShowResults, "显示计算成果界面", "x-office-spreadsheet", true},
        {0, nullptr, nullptr},
        {ondrava::kIdAddStation, "增加测站", "list-add"},
        {ondrava::kIdDeleteStation, "删除测站", "list-remove"},
    };
    AddToolBarButtons(kButtons);
}

void CLevelView::BuildProperties() {
    // Builds one caption with its rows in table order and appends it to the grid. The order of the
    // two calls below makes the network group 0 and the section group 1, the numbers by which they
    // are filled later.
    auto group = [this](const char* name, std::span<const PropertyText> items) {
        auto* caption = new CPropertyGridProperty(U(name));
        for (const PropertyText& item : items) {
            auto* property = new CPropertyGridProperty(U(item.name), QString(), U(item.description));
            property->AllowEdit(false); // read-only unless made otherwise below
            caption->AddSubItem(property);
        }
        PropertyGrid()->AddProperty(caption);
    };
    group("水准测量属性", kNetworkProperties);
    group("测段属性", kSectionProperties);
    CPropertyGridProperty* weighting = FindProperty(U("定权方式"));
    for (const char* option : kWeightings)
        weighting->AddOption(U(option));
    // The coefficient is typed freely, whereas the weighting is picked from its options and stays
    // closed to typing.
    FindProperty(U("闭合差系数"))->AllowEdit(true);
    // Nothing to change without a file.
    weighting->Enable(false);
    FindProperty(U("闭合差系数"))->Enable(false);
}

void CLevelView::BuildResultTree() {
    QTreeWidget* tree = ResultTree();
    auto* root = new QTreeWidgetItem(tree, {U("计算成果")});
    SetItemData(root, 0);
    struct Page {
        const char* text;
        int data;
    };
    static const Page kPages[] = {
        {"往返测高差成果", DK_LEVEL_PAIRS},
        {"高程路线闭合差", DK_LEVEL_CLOSURE},
        {"控制点成果表", DK_LEVEL_HEIGHTS},
        {"高差平差成果表", DK_LEVEL_HEIGHT_RESULTS},
    };
    for (const Page& page : kPages) {
        auto* item = new QTreeWidgetItem(root, {U(page.text)});
        SetItemData(item, page.data);
        SetItemImage(item, kImagePage, kImagePageSelected);
    }
    root->setExpanded(true);
}

// Takes any left view, so that another view can share the layout. With a height of 1000 and a
// toolbar of 30, the grid gets the lowest 460 pixels and the trees start at 32 and are 508 high.
// Both trees receive the same rectangle, and the max calls keep a very small window from giving
// negative sizes.
void CLevelView::LayOutNetworkView(CLeftView& view) {
    const int width = view.width();
    const int height = view.height();
    const int toolBarHeight = view.ToolBar()->sizeHint().height();
    view.ToolBar()->setGeometry(0, 0, width, toolBarHeight);
    const int gridHeight = static_cast<int>(height * kPropertyGridShare);
    const int right = std::max(0, width - kTabStripWidth);
    view.PropertyGrid()->setGeometry(kTabStripWidth, height - gridHeight, right, gridHeight);
    const int treeTop = toolBarHeight + kTreeGap;
    const QRect trees(kTabStripWidth, treeTop, right, std::max(0, height - gridHeight - treeTop));
    view.InputTree()->setGeometry(trees);
    view.ResultTree()->setGeometry(trees);
}

void CLevelView::resizeEvent(QResizeEvent* event) {
    // The base runs first, so the geometry set afterwards is the one that stays.
    CLeftView::resizeEvent(event);
    LayOutNetworkView(*this);
}

CPropertyGridProperty* CLevelView::FindProperty(const QString& name) const {
    return PropertyGrid()->FindItemByName(name);
}

// ---- Trees ----

void CLevelView::ResetInputTree(int image, int selectedImage) {
    // Clearing the tree changes its current item. The blocker stops the signal and m_rebuilding
    // makes the handler ignore it, so no page is chosen from a half-built tree.
    QSignalBlocker block(InputTree());
    m_rebuilding = true;
    InputTree()->clear();
    auto* root = new QTreeWidgetItem(InputTree(), {U("观测数据")});
    SetItemData(root, 0);
    if (image >= 0) SetItemImage(root, image, selectedImage);
    m_rebuilding = false;
}

// Item data has two meanings here: on a top-level item it is a page kind, on a child the index of
// its section. Whoever reads it must first ask whether the item has a parent, as ShowSelectedItem
// does. The selection is set while signals are off, so the caller has to call ShowSelectedItem
// itself.
void CLevelView::FillInputTree() {
    const CLevelNetwork* net = Network();
    QTreeWidget* tree = InputTree();
    QSignalBlocker block(tree);
    m_rebuilding = true;
    tree->clear();
    auto* known = new QTreeWidgetItem(tree, {U("已知点")});
    SetItemData(known, DK_LEVEL_KNOWN_POINTS);
    SetItemImage(known, kImageFolder, kImageFolder);
    auto* data = new QTreeWidgetItem(tree, {U("观测数据")});
    SetItemData(data, 0);
    SetItemImage(data, kImageFolder, kImageFolder);
    QTreeWidgetItem* first = nullptr;
    const auto& sections = net->Sections();
    for (int i = 0; i < static_cast<int>(sections.size()); ++i) {
        const LEVEL_SECTION& section = sections[i].section;
        auto* item = new QTreeWidgetItem(
            data, {AnsiFieldToQString(section.StartName) + U(" -- ") + AnsiFieldToQString(section.EndName)});
        SetItemData(item, i);
        SetItemImage(item, kImagePage, kImagePageSelected);
        if (first == nullptr) first = item;
    }
    // Still null when the job has no sections; OpenFile handles that case after the fill.
    tree->setCurrentItem(first);
    data->setExpanded(true);
    m_rebuilding = false;
}

// Without a file the page is -1. Every child item leads to the field book, whichever section it
// stands for, and a top-level item leads to the page kind it carries.
int CLevelView::InputPageOfItem(QTreeWidgetItem* item) const {
    if (m_szPath.empty()) return -1;
    if (item != nullptr && item->parent() != nullptr) return DK_LEVEL_BOOK;
    return ItemData(item);
}

// Turns the tree's current item into the document's page kind and the network's current section,
// then shows the section's properties and updates the views. A section item sets its index; a
// top-level item sets -1, which empties the section group. With a file open but no current item,
// kind and section stay as the caller left them.
void CLevelView::ShowSelectedItem() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    CLevelNetwork& net = doc->m_levelNet;
    QTreeWidgetItem* item = InputTree()->currentItem();
    if (m_szPath.empty()) {
        doc->m_nDataKind = -1;
        net.SetCurrentSection(-1);
    } else if (item != nullptr) {
        if (item->parent() != nullptr) {
            doc->m_nDataKind = DK_LEVEL_BOOK;
            net.SetCurrentSection(ItemData(item));
        } else {
            doc->m_nDataKind = ItemData(item);
            net.SetCurrentSection(-1);
        }
        ShowSectionProperties(net.CurrentSection());
    }
    ShowRightColumnFor(doc->m_nDataKind);
    doc->UpdateAllViews(this, 0);
}

void CLevelView::OnShowDataInput() {
    CLeftView::OnShowDataInput();
    ShowSelectedItem();
}

void CLevelView::OnTabActivated() {
    OnShowDataInput();
}

// ---- Properties ----

void CLevelView::ShowSectionProperties(int section) {
    const CLevelNetwork* net = Network();
    auto set = [this](int index, const QString& text) {
        PropertyGrid()->GetProperty(1)->GetSubItem(index)->SetValue(text);
    };
    // The tests run from left to right, so the network is touched only when it exists. An index of
    // -1 is the usual way to ask for an empty group.
    const bool valid = net != nullptr && section >= 0 && section < static_cast<int>(net->Sections().size());
    if (valid) {
        // Only the low 16 bits of the staff field choose the constant: zero there shows 4687,
        // anything else 4787, whatever the upper bits hold.
        const LEVEL_SECTION& s = net->Sections()[section].section;
        set(0, AnsiFieldToQString(s.StartName));
        set(1, AnsiFieldToQString(s.EndName));
        set(2, DateText(s.Date));
        set(3, (s.FirstBackStaff & 0xFFFFu) == 0 ? U("4687") : U("4787"));
    } else {
        for (int i = 0; i < 4; ++i)
            set(i, QString());
    }
    // The totals can fail for a valid section. Its names, date and staff then stay visible while
    // rows 4 to 8 are emptied. The length is the sum of both distances: 30.5 fore and 29.5 back
    // show as 60.000.
    LEVEL_SECTION_TOTALS totals;
    if (valid && net->GetSectionTotals(&totals, section) != 0) {
        set(4, F("%8.4f", totals.MeanDifference));
        set(5, F("%8.3f", static_cast<double>(totals.ForeDistance + totals.BackDistance)));
        set(6, F("%8.2f", totals.ForeDistance));
        set(7, F("%8.2f", totals.BackDistance));
        set(8, QString::number(totals.StationCount));
    } else {
        for (int i = 4; i < 9; ++i)
            set(i, QString());
    }
    TakeAsOriginal(PropertyGrid()->GetProperty(1));
}

void CLevelView::FillNetworkProperties() {
    const CLevelNetwork* net = Network();
    const LevelNetworkSettings& settings = net->Settings();
    CPropertyGridProperty* group = PropertyGrid()->GetProperty(0);
    group->GetSubItem(0)->SetValue(QString::fromStdString(m_szPath));
    group->GetSubItem(1)->SetValue(GradeName(settings.grade));
    group->GetSubItem(2)->SetValue(settings.instrumentType == 1 ? U("DS05水准仪") : U("DS3水准仪"));
    // Any stored value other than 1 is shown as weighting by length, which also keeps the index
    // inside the two entries.
    group->GetSubItem(3)->SetValue(U(kWeightings[settings.weighting == 1 ? 1 : 0]));
    group->GetSubItem(3)->Enable(true);
    group->GetSubItem(4)->SetValue(F("%5.1f", settings.closureCoefficient));
    // A file of version 81 or lower shows the coefficient but does not let it be changed; from 82
    // on it is open to editing.
    group->GetSubItem(4)->Enable(net->Version() > kLastVersionWithoutCoefficient);
    TakeAsOriginal(group);
}

// Only the weighting and the coefficient lead to a change; any other property returns before the
// file is written. The settings are updated first, because writing them and the new adjustment
// both follow from them.
void CLevelView::OnPropertyChanged(CPropertyGridProperty* property) {
    CLevelNetwork* net = Network();
    COndravaPcDoc* doc = GetDocument();
    // Only the job of an open file is ever changed.
    if (property == nullptr || net == nullptr || m_szPath.empty()) return;
    LevelNetworkSettings& settings = net->Settings();
    const bool keepsCoefficient = net->Version() > kLastVersionWithoutCoefficient;
    CPropertyGridProperty* coefficient = FindProperty(U("闭合差系数"));
    if (property->GetName() == U("定权方式")) {
        settings.weighting = property->GetValue() == U("测站数") ? 1 : 0;
        if (keepsCoefficient) {
            // A new weighting replaces a coefficient typed earlier by the start value: grade 1
            // switched to stations gets 4.0.
            settings.closureCoefficient = DefaultCoefficient(settings.grade, settings.weighting);
            coefficient->SetValue(F("%5.1f", settings.closureCoefficient));
        }
    } else if (property->GetName() == U("闭合差系数")) {
        if (keepsCoefficient) {
            // A minus sign is dropped and the small addend is applied: -12 typed is kept as about
            // 12.001 and shown with one decimal as 12.0.
            settings.closureCoefficient =
                std::fabs(ondrava::ParseDoubleC(property->GetValue().toStdString())) + kCoefficientAddend;
            coefficient->SetValue(F("%5.1f", settings.closureCoefficient));
        }
    } else {
        return;
    }
    net->WriteSettingsToFile();
    net->PrepareAdjustment();
    net->Engine().Adjust();
    doc->UpdateAllViews(nullptr, 0);
}

// ---- Files ----

bool CLevelView::CloseNetwork() {
    CLevelNetwork* net = Network();
    if (net == nullptr || net->Close() >= 0) return true;
    // The store has said why its save failed.
    if (ondrava::ShowUtf8Message("数据已修改，是否保存?", MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
        return net->Close() >= 0;
    // With the flags cleared, the second Close has no changes left to save, so the answer No
    // discards them.
    net->SetModifiedFlags(0);
    net->Close();
    return true;
}

void CLevelView::ShowNoFile() {
    // The path goes first, because the handlers and command states called later read it to learn
    // that no file is open.
    m_szPath.clear();
    ResetInputTree(kImagePage, kImagePageSelected);
    for (int g = 0; g < PropertyGrid()->GetPropertyCount(); ++g) {
        CPropertyGridProperty* group = PropertyGrid()->GetProperty(g);
        for (int i = 0; i < group->GetSubItemsCount(); ++i)
            group->GetSubItem(i)->SetValue(QString());
        TakeAsOriginal(group);
    }
    FindProperty(U("定权方式"))->Enable(false);
    FindProperty(U("闭合差系数"))->Enable(false);
    if (COndravaPcDoc* doc = GetDocument()) {
        doc->m_nDataKind = 0;
        doc->UpdateAllViews(nullptr, 0);
    }
    UpdateToolBarStates();
}

bool CLevelView::OnCloseFile() {
    if (!CloseNetwork()) return false;
    ShowNoFile();
    return true;
}

void CLevelView::OnOpenFile() {
    if (GetDocument() == nullptr) return;
    ondrava::FileDialogRequest request;
    request.filter = U("水准数据文件(*.lev)");
    const QString path = ondrava::AskFileName(request);
    if (path.isEmpty()) return;
    OpenFile(QFile::encodeName(path).toStdString());
}

bool CLevelView::OpenFile(const std::string& path) {
    CLevelNetwork* net = Network();
    // When the old job is kept, nothing has been touched yet: path, tree and properties still
    // belong to it.
    if (net == nullptr || !CloseNetwork()) return false;
    if (net->Load(path.c_str()) < 0) {
        // The store has shown why; what the view showed belonged to the file just closed.
        ShowNoFile();
        return false;
    }
    // The path must be set before ShowSelectedItem below, which would otherwise choose the page
    // for no file.
    m_szPath = path;
    FillNetworkProperties();
    FillInputTree();
    net->PrepareAdjustment();
    net->Engine().Adjust();
    if (InputTree()->currentItem() == nullptr) {
        // No section to show: nothing of the file before stays on the page.
        GetDocument()->m_nDataKind = -1;
        net->SetCurrentSection(-1);
        ShowSectionProperties(-1);
    }
    ShowSelectedItem();
    UpdateToolBarStates();
    return true;
}

bool CLevelView::CanCloseFrame() {
    // Without a file the window may close at once; otherwise the answer is that of OnCloseFile,
    // which also empties the view.
    return m_szPath.empty() || OnCloseFile();
}
