// The property panes of the road-design view: route and project, bridge and pier template, tunnel,
// tunnel template. Each pane is filled from the model and, after the user changed a value, written
// back by the same operation.

#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "platform/ui/property_grid.h"
#include "platform/ui/text_utilities_qt.h"
#include "views/left/work_view.h"
#include "views/left/work_view_text.h"

#include <QComboBox>
#include <QTreeWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

using ondrava::work_view::PutName;
using ondrava::work_view::U;

// Decimal numbers go out to the panes here and come back through Number, so both have to keep to
// the same notation.
QString F(const char* format, double value) {
    return QString::fromStdString(ondrava::FormatShownC(format, value));
}

double Number(const QString& text) {
    return ondrava::ParseDoubleC(text.toStdString());
}

// A number for a float field: one beyond the float's range is stored as its largest.
float ToFloat(double value) {
    // Converting a double outside the float range is undefined in C++, so the value is limited
    // first: 1e40 becomes FLT_MAX. A NaN passes through unchanged, and the caller has to deal with
    // it.
    return static_cast<float>(std::clamp(value, -double{FLT_MAX}, double{FLT_MAX}));
}

// A chainage typed into a pane: its first 24 bytes, as the station field holds them.
std::string StationText(const QString& text) {
    return ondrava::CutGbk(QStringToAnsi(text), 24);
}

// Builds one sub-item from UTF-8 texts. With `fixed` the user can choose an option but not type,
// which the write code relies on when it compares the value with the option texts.
CPropertyGridProperty* Prop(const char* name, const char* value, const char* description,
                            std::initializer_list<const char*> options = {}, bool fixed = false) {
    auto* property = new CPropertyGridProperty(U(name), U(value), U(description));
    for (const char* option : options)
        property->AddOption(U(option));
    if (fixed) property->AllowEdit(false);
    return property;
}

// The position in each of these three lists is the number that the route or the document stores,
// so reordering a list changes the meaning of stored values. The same texts are repeated as
// options where the properties are created and must match them exactly.
const char* const kSideModes[] = {"平面设计线", "中分带两侧", "弯道内侧", "弯道外侧", "道路左侧", "道路右侧"};
const char* const kPlanLines[] = {"显示设计线", "显示板块线", "显示道路边线"};
const char* const kSuperelevationViews[] = {"横断面", "主板块", "全部板块"};

// The properties whose write changes the route or the project: refused while the project is not
// editable. The drawing settings ("桩号间距", "桩号标注", "平面图形", "图形纵横比", "超高图") stay open.
const char* const kRouteChanging[] = {"线路前缀",   "线路名",     "项目名称",  "计算精度(mm)", "曲线形式",
                                      "起算点桩号", "起算点位置", "起算坐标X", "起算坐标Y",    "输入方式",
                                      "计算方式",   "高程设计线", "设计线偏移"};

bool ChangesRoute(const QString& name) {
    // Properties are recognised by their displayed names, so a name changed in the pane has to be
    // changed in the list as well, or its property would stay open in a read-only project.
    for (const char* each : kRouteChanging)
        if (name == U(each)) return true;
    return false;
}

// Returns -1 for a text that is not in the list; the callers raise that to 0, the first entry.
int IndexOf(const QString& value, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (value == U(names[i])) return i;
    return -1;
}

// Stations read as stations ("K0+303.358"); the panes read both that and a plain number back.
QString Station(const CRoute& route, double mile) {
    return AnsiToQString(route.FormatChainage(mile, 24, true));
}

// The station of the end of an object that starts at `mile` and is `length` long.
QString EndStation(const CRoute& route, double mile, double length) {
    // An object starting at 1000 with a length of 250 shows the station of 1250. The end is worked
    // out for display and is not stored in the record.
    return Station(route, mile + length);
}

// A pane's object does not exist: its values are emptied.
void ClearValues(CPropertyGridProperty* group) {
    for (int i = 0; i < group->GetSubItemsCount(); ++i)
        group->GetSubItem(i)->SetValue(QString());
}

// After a fill the pane's values count as unchanged: only what the user changes afterwards is marked.
void TakeAsOriginal(CPropertyGridCtrl* pane) {
    for (int g = 0; g < pane->GetPropertyCount(); ++g) {
        CPropertyGridProperty* group = pane->GetProperty(g);
        // Walks exactly two levels, groups and their sub-items, which is how the panes here are
        // built. A deeper property would not be reached.
        for (int i = 0; i < group->GetSubItemsCount(); ++i)
            group->GetSubItem(i)->SetOriginalValue(group->GetSubItem(i)->GetValue());
    }
}

} // namespace

// The displayed names serve as keys: filling, writing back and enabling look these properties up
// by text. A renamed property would no longer be found there, and the lookups pass over a missing
// one silently.
void CWorkView::CreateRouteProperties() {
    auto* project = new CPropertyGridProperty(U("项目"));
    project->AddSubItem(Prop("线路前缀", "", "输入线路桩号前缀，仅支持2个以内的英文字母。"));
    project->AddSubItem(Prop("线路名", "", "输入线路的名称，最长12个字符或6个汉字。"));
    project->AddSubItem(Prop("项目名称", "", "输入项目的名称，最长24个字符或12个汉字。"));
    PropertyGrid()->AddProperty(project);

    auto* plan = new CPropertyGridProperty(U("平面线形"));
    plan->AddSubItem(
        Prop("计算精度(mm)", "0.1", "输入曲线计算的精度，程序将以不超过此精度计算曲线坐标，单位mm。"));
    plan->AddSubItem(
        Prop("曲线形式", "交点法", "输入线路的平面线形形式：交点法、线元法。", {"交点法", "线元法"}, true));
    plan->AddSubItem(Prop("起算点桩号", "", "输入起算点的桩号"));
    plan->AddSubItem(Prop("起算点位置", "1", "用第几个交点的桩号进行推算其它交点的桩号。"));
    plan->AddSubItem(Prop("起算坐标X", "", "输入线元法起算点的X坐标(m)"));
    plan->AddSubItem(Prop("起算坐标Y", "", "输入线元法起算点的Y坐标(m)"));
    CPropertyGridProperty* inputMode =
        Prop("输入方式", "长度", "线元长度的确定方法。", {"线元长度", "终点桩号"}, true);
    // Starts disabled; ApplyRoutePropertyStates opens it for an editable route that uses the
    // element method.
    inputMode->Enable(false);
    plan->AddSubItem(inputMode);
    plan->AddSubItem(Prop("桩号间距", "", "逐桩坐标表中的桩号间距"));
    plan->AddSubItem(
        Prop("桩号标注", "", "在平面图中按指定的间距标注桩号。", {"显示标注", "不显示标注"}, true));
    plan->AddSubItem(
        Prop("平面图形", "", "平面图绘制的内容。", {"显示设计线", "显示板块线", "显示道路边线"}, true));
    PropertyGrid()->AddProperty(plan);

    auto* profile = new CPropertyGridProperty(U("纵断面"));
    profile->AddSubItem(Prop("计算方式", "传统算法", "输入竖曲线的计算方式：传统算法、精确算法。",
                             {"传统算法", "精确算法"}, true));
    profile->AddSubItem(Prop("高程设计线", "道路中线", "输入高程设计线的位置。",
                             {"平面设计线", "中分带两侧", "弯道内侧", "弯道外侧", "道路左侧", "道路右侧"},
                             true));
    profile->AddSubItem(Prop("设计线偏移", "", "输入高程设计线距选择位置的偏移值。"));
    profile->AddSubItem(Prop("图形纵横比", "", "纵断面图中的纵、横坐标比例"));
    profile->AddSubItem(
        Prop("超高图", "主板块", "纵断面图中显示的板块", {"横断面", "主板块", "全部板块"}, true));
    PropertyGrid()->AddProperty(profile);
}

// Unlike the route pane, these panes are read and written by position. A sub-item inserted in the
// middle shifts every later index used in the update methods, so both places have to change
// together.
void CWorkView::CreatePaneProperties() {
    auto* bridge = new CPropertyGridProperty(U("桥梁"));
    bridge->AddSubItem(Prop("桥梁名称", "", "输入桥梁的名称，12个字符或6个汉字以内。"));
    bridge->AddSubItem(Prop("计算类型", "", "输入桥梁轴线计算的方式。", {"弯桥弯做", "弯桥直做"}, true));
    bridge->AddSubItem(Prop("开始桩号", "", "输入桥梁的开始桩号。"));
    bridge->AddSubItem(Prop("长度(m)", "", "输入桥梁的长度。"));
    CPropertyGridProperty* bridgeEnd = Prop("结束桩号", "", "桥梁结束的桩号。");
    // The end follows from start and length, so it is closed to input. It is sub-item 4, which the
    // bridge update leaves out when it enables the others.
    bridgeEnd->Enable(false);
    bridge->AddSubItem(bridgeEnd);
    bridge->AddSubItem(Prop("左侧宽度m", "", "输入桥梁在路线左侧的宽度。"));
    bridge->AddSubItem(Prop("右侧宽度m", "", "输入桥梁在路线右侧的宽度。"));
    bridge->AddSubItem(Prop("轴线偏移m", "", "输入桥梁轴线与路线设计线的距离,左-右+。"));
    m_bridgePane->AddProperty(bridge);

    auto* pier = new CPropertyGridProperty(U("墩台模板"));
    pier->AddSubItem(Prop("模板名称", "", "输入墩台模板的名称，12个字符或6个汉字以内。"));
    pier->AddSubItem(Prop("坐标类型", "", "桩的坐标计算方式", {"墩台相对坐标", "路线绝对坐标"}));
    // The pier-template group has to be added second, because the bridge update fetches it as
    // group 1 of this pane.
    m_bridgePane->AddProperty(pier);

    auto* tunnel = new CPropertyGridProperty(U("隧道"));
    tunnel->AddSubItem(Prop("隧道名称", "", "输入隧道的名称，12个字符或6个汉字以内。"));
    tunnel->AddSubItem(Prop("开始桩号", "", "输入隧道的开始桩号。"));
    tunnel->AddSubItem(Prop("长度(m)", "", "输入隧道的长度。"));
    CPropertyGridProperty* tunnelEnd = Prop("结束桩号", "", "隧道结束的桩号。");
    // Closed for the same reason as the bridge's end; here it is sub-item 3.
    tunnelEnd->Enable(false);
    tunnel->AddSubItem(tunnelEnd);
    m_tunnelPane->AddProperty(tunnel);

    auto* model = new CPropertyGridProperty(U("隧道断面模板"));
    model->AddSubItem(Prop("模板名称", "", "隧道断面模板的名称，12个字符或6个汉字以内。"));
    model->AddSubItem(Prop("拱高", "", "隧道中心点处，开挖线拱顶与高程设计线的高差(m)。"));
    model->AddSubItem(Prop("隧中偏移m", "", "隧道中心线至平面设计线的偏移，仅在手工选择隧道断面时有效。"));
    m_tunnelTemplatePane->AddProperty(model);
}

CPropertyGridCtrl* CWorkView::PaneWidget(Pane pane) const {
    switch (pane) {
    case Pane::Bridge:
        return m_bridgePane;
    case Pane::Tunnel:
        return m_tunnelPane;
    case Pane::TunnelTemplate:
        return m_tunnelTemplatePane;
    case Pane::Route:
        break;
    }
    // The route pane is the property grid inherited from the base view; the other three are this
    // class's own.
    return PropertyGrid();
}

// Shows one pane and hides the other three. The panes keep their contents while hidden, so nothing
// is filled here.
void CWorkView::ShowPane(Pane pane) {
    m_visiblePane = pane;
    for (Pane each : {Pane::Route, Pane::Bridge, Pane::Tunnel, Pane::TunnelTemplate})
        PaneWidget(each)->setVisible(each == pane);
}

CPropertyGridProperty* CWorkView::FindProperty(const QString& name) const {
    return PropertyGrid()->FindItemByName(name);
}

// ---- Route pane ----

void CWorkView::ApplyRoutePropertyStates() {
    COndravaPcDoc* doc = Doc();
    if (doc == nullptr) return;
    const CRoute* route = CurrentRoute();
    const bool editable = Editable();
    // First the general rule for everything that changes the route or project. The narrower
    // conditions below then override it for single properties, so this loop has to come first.
    for (const char* name : kRouteChanging)
        if (CPropertyGridProperty* property = FindProperty(U(name))) property->Enable(editable);
    if (route == nullptr) return;
    const bool elements = route->alignmentMethod != 0;
    // The method can be switched just while the route holds no records of either kind, since
    // existing data was entered for the current method.
    const bool empty = route->GetRecordCount(RK_JDS) == 0 && route->GetRecordCount(RK_SECTIONS) == 0;
    if (CPropertyGridProperty* method = FindProperty(U("曲线形式"))) method->Enable(editable && empty);
    for (const char* name : {"起算坐标X", "起算坐标Y", "输入方式"})
        if (CPropertyGridProperty* property = FindProperty(U(name))) property->Enable(editable && elements);
    // The start coordinates apply to the element method alone. For the other method the fields are
    // blanked, replacing what the fill has just put there.
    if (CPropertyGridProperty* x = FindProperty(U("起算坐标X")))
        x->SetValue(elements ? F("%8.4f", doc->m_startElement.X) : QString());
    if (CPropertyGridProperty* y = FindProperty(U("起算坐标Y")))
        y->SetValue(elements ? F("%8.4f", doc->m_startElement.Y) : QString());
}

// One method for both directions, so that each value's units and texts are kept together. A write
// handles the one changed property, found by its name, and usually puts the stored form back into
// the pane.
int CWorkView::UpdateRouteProperties(bool write, CPropertyGridProperty* changed) {
    COndravaPcDoc* doc = Doc();
    if (doc == nullptr) return 0;
    CRouteProject& project = doc->m_project;
    CRoute* route = project.GetCurrentRoute();
    // A name that the pane does not have is passed over.
    auto set = [this](const char* name, const QString& value) {
        if (CPropertyGridProperty* property = FindProperty(U(name))) property->SetValue(value);
    };

    // Without a route its own values are blank, while those of the project and the document are
    // still shown. Tolerance is kept in metres and shown in millimetres, so 0.0001 appears as 0.1,
    // and the start index counts from 0 but is shown from 1.
    if (!write) {
        set("线路前缀", route ? AnsiFieldToQString(route->prefix, 2) : QString());
        set("线路名", route ? AnsiFieldToQString(route->name, CRoute::kNameBytes) : QString());
        set("项目名称", AnsiFieldToQString(project.Name(), CRouteProject::kNameBytes));
        set("计算精度(mm)", F("%7.3f", project.tolerance * 1000.0));
        set("曲线形式", route ? U(route->alignmentMethod == 0 ? "交点法" : "线元法") : QString());
        set("起算点桩号", route ? Station(*route, doc->m_dStartChainage) : QString());
        set("起算点位置", QString::number(doc->m_nStartIndex + 1));
        set("起算坐标X", F("%8.4f", doc->m_startElement.X));
        set("起算坐标Y", F("%8.4f", doc->m_startElement.Y));
        set("输入方式", U(doc->m_bElementPageOption ? "线元长度" : "终点桩号"));
        set("桩号间距", F("%5.3f", doc->m_fStationInterval));
        set("桩号标注", U(doc->m_bShowChainageLabels ? "显示标注" : "不显示标注"));
        set("平面图形", U(kPlanLines[doc->m_nPlanLines <= 2 ? doc->m_nPlanLines : 0]));
        set("计算方式", route ? U((route->flags & 0xF) != 0 ? "精确算法" : "传统算法") : QString());
        set("高程设计线", route && route->sideMode >= 0 && route->sideMode <= 5
                              ? U(kSideModes[route->sideMode])
                              : QString());
        set("设计线偏移", route ? F("%8.3f", route->designLineOffset) : QString());
        set("图形纵横比", QString::number(doc->m_nAspectRatio));
        set("超高图",
            U(kSuperelevationViews[doc->m_nSuperelevationView <= 2 ? doc->m_nSuperelevationView : 0]));
        // Runs after the values are set, because it may blank the start coordinates again.
        ApplyRoutePropertyStates();
        // Has to come last, so that the blanked fields count as unchanged too.
        TakeAsOriginal(PropertyGrid());
        return 0;
    }

    if (changed == nullptr || route == nullptr) return route == nullptr ? 1 : 0;
    const QString name = changed->GetName();
    const QString value = changed->GetValue();
    // A project opened without its password keeps its route and project values: the property shows
    // the stored value again.
    if (!Editable() && ChangesRoute(name)) {
        // Filling the whole pane again puts the stored value back. The result 0 keeps the document
        // unmarked.
        UpdateRouteProperties(false);
        return 0;
    }

    if (name == U("线路前缀")) {
        // Only ASCII letters change case (before the conversion, so that no trail byte of a GBK
        // character is touched); the prefix is at most 2 bytes on a whole character.
        QString upper = value;
        for (QChar& c : upper)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
        route->SetPrefix(QStringToAnsi(upper));
        // Shows what the route kept, which may be shorter than what was typed.
        changed->SetValue(AnsiFieldToQString(route->prefix, 2));
        return 1;
    }
    if (name == U("线路名")) {
        if (value.isEmpty()) {
            // A route must have a name: an emptied field gets the stored one back, and nothing is
            // changed.
            changed->SetValue(AnsiFieldToQString(route->name, CRoute::kNameBytes));
            return 0;
        }
        char gbk[CRoute::kNameBytes + 1];
        CStringToAnsi(value, gbk, CRoute::kNameBytes);
        changed->SetValue(AnsiFieldToQString(gbk, CRoute::kNameBytes));
        if (project.FindRouteByName(gbk) >= 0) {
            ondrava::ShowUtf8Message("路线名已存在， 请重新输入。", MB_OK);
            return 0;
        }
        // The whole field is zeroed first, so that no tail of a longer old name remains. This also
        // supplies the terminator, as the copy takes just the characters.
        std::memset(route->name, 0, sizeof route->name);
        std::memcpy(route->name, gbk, std::strlen(gbk));
        // Combo entries carry the route's index as their data, so the entry is looked up by index
        // and not by its old text.
        const int entry = m_routeCombo->findData(project.currentRoute);
        if (entry >= 0) {
            m_routeCombo->setItemText(entry, AnsiFieldToQString(route->name, CRoute::kNameBytes));
            m_routeCombo->setCurrentIndex(entry);
        }
        return 1;
    }
    if (name == U("项目名称")) {
        const QString trimmed = value.trimmed();
        // A name of blanks alone is ignored, and the field shows the stored name again.
        if (!trimmed.isEmpty()) {
            std::memset(project.Name(), 0, CRouteProject::kNameBytes + 1);
            CStringToAnsi(trimmed, project.Name(), CRoute::kNameBytes);
        }
        changed->SetValue(AnsiFieldToQString(project.Name(), CRouteProject::kNameBytes));
        return 1;
    }
    if (name == U("计算精度(mm)")) {
        // A negative tolerance would stop no spiral series: its magnitude is meant.
        project.tolerance = std::fabs(Number(value)) / 1000.0;
        // The spirals' elements are laid out to the new tolerance.
        if (route->alignmentMethod == 0 && route->JdToElements(project.tolerance, 0.0, -1) != 1)
            ondrava::ShowUtf8Message("不能由交点计算线元.", MB_OK);
        // Typing -0.5 stores 0.0005 m and shows 0.5 here, the magnitude in millimetres.
        changed->SetValue(F("%7.3f", project.tolerance * 1000.0));
        return 1;
    }
    if (name == U("曲线形式")) {
        route->alignmentMethod = value == U("线元法") ? 1 : 0;
        // The plan page of the tree follows the method.
        for (int i = 0;
             InputTree()->topLevelItemCount() > 0 && i < InputTree()->topLevelItem(0)->childCount(); ++i) {
            // The page is found by its label among the children of the first top-level item. Its
            // data is the page that it opens, so changing that number is enough to redirect it.
            QTreeWidgetItem* item = InputTree()->topLevelItem(0)->child(i);
            if (item->text(0) == U("平面设计线"))
                SetItemData(item, route->alignmentMethod == 0 ? DK_JD_LINE : DK_ELEMENT_LINE);
        }
        return 0;
    }
    if (name == U("起算点位置")) {
        // The user counts from 1, the document from 0: 3 is stored as 2. Zero and negative entries
        // are raised to the first position and shown as 1.
        doc->m_nStartIndex = std::max(0, ondrava::ParseIntC(value.toStdString()) - 1);
        changed->SetValue(QString::number(doc->m_nStartIndex + 1));
        // Whether the document counts as modified is decided by the result of applying the start
        // chainage.
        return doc->ApplyStartChainage();
    }
    if (name == U("起算点桩号")) {
        doc->m_dStartChainage = route->ParseChainage(StationText(value));
        // The parsed station is placed in the document first, because ApplyStartChainage takes no
        // arguments and works from the document's values.
        return doc->ApplyStartChainage();
    }
    if (name == U("起算坐标X") || name == U("起算坐标Y")) {
        (name == U("起算坐标X") ? doc->m_startElement.X : doc->m_startElement.Y) = Number(value);
        // Both coordinates share this branch; the one that was not edited keeps its value. The
        // result is not used here, since a changed coordinate marks the document in either case.
        doc->ApplyStartChainage();
        doc->m_nLocateMode = 0;
        doc->RequestGraphRedraw(doc->m_nDataKind);
        doc->UpdateAllViews(this, 1);
        return 1;
    }
    if (name == U("输入方式")) {
        doc->m_bElementPageOption = value == U("线元长度") ? 1 : 0;
        return 0;
    }
    if (name == U("桩号间距")) {
        float interval = ToFloat(std::fabs(Number(value)));
        // Written as a negated comparison so that NaN is caught as well. An entry of 0 gives the
        // default of 20, while -25 becomes 25 through the magnitude taken above.
        if (!(interval >= 0.001f)) interval = 20.0f;
        doc->m_fStationInterval = interval;
        changed->SetValue(F("%5.3f", interval));
        return 0;
    }
    if (name == U("桩号标注")) {
        doc->m_bShowChainageLabels = value == U("显示标注") ? 1 : 0;
        // A drawing setting returns 0: OnPropertyChanged still asks for a redraw, but the document
        // is not marked modified.
        return 0;
    }
    if (name == U("平面图形")) {
        // The numbers are positions in kPlanLines; a text that matches neither of the first two
        // choices falls back to the design line.
        doc->m_nPlanLines = value == U("显示道路边线") ? 2 : value == U("显示板块线") ? 1 : 0;
        return 0;
    }
    if (name == U("计算方式")) {
        // The method takes the low four bits of the flags and leaves the others alone: 0x13
        // becomes 0x10 for the traditional method and 0x1F for the exact one. On filling, one set
        // bit among the four is enough to show the exact method.
        if (value == U("传统算法"))
            route->flags &= ~0xF;
        else
            route->flags |= 0xF;
        return 1;
    }
    if (name == U("高程设计线")) {
        // The list position is stored, so 弯道内侧 becomes 2. An unknown text becomes 0.
        route->sideMode = std::max(0, IndexOf(value, kSideModes, 6));
        return 1;
    }
    if (name == U("设计线偏移")) {
        route->designLineOffset = ToFloat(Number(value));
        return 1;
    }
    if (name == U("图形纵横比")) {
        const int ratio = ondrava::ParseIntC(value.toStdString());
        // The magnitude is taken in unsigned arithmetic, because negating the smallest int would
        // overflow. The field has 8 bits and keeps the low ones: -10 is stored as 10, but 300 as
        // 44.
        doc->m_nAspectRatio = static_cast<std::uint8_t>(ratio < 0 ? -static_cast<unsigned>(ratio) : ratio);
        // Shows the number that was stored, which makes a reduction to 8 bits visible to the user.
        changed->SetValue(QString::number(doc->m_nAspectRatio));
        return 0;
    }
    if (name == U("超高图")) {
        doc->m_nSuperelevationView =
            static_cast<std::uint8_t>(std::max(0, IndexOf(value, kSuperelevationViews, 3)));
        return 0;
    }
    return 1;
}

// ---- Bridge pane ----

void CWorkView::UpdateBridgeProperties(bool write) {
    // Handles two groups that are open in turn: the bridge's own values while no pier template is
    // chosen, otherwise the template's. After a write it runs on into the fill, so that the pane
    // shows the values in their stored form.
    COndravaPcDoc* doc = Doc();
    CRoute* route = CurrentRoute();
    CPropertyGridProperty* group = m_bridgePane->GetProperty(0);
    CPropertyGridProperty* pier = m_bridgePane->GetProperty(1);
    if (doc == nullptr || group == nullptr || pier == nullptr) return;
    auto sub = [group](int i) { return group->GetSubItem(i); };

    // A write goes to the bridge of the selected item: the route's current bridge also follows the
    // result tree, whose choice the pane does not show.
    QTreeWidgetItem* own = ObjectItemOf(InputTree()->currentItem(), DK_BRIDGE_GROUP);
    // The current bridge has to be set before it is read below. With a selection that belongs to
    // no bridge it becomes -1, so the write does not fall on a bridge chosen earlier.
    if (write && route != nullptr) route->SetCurrentBridge(own != nullptr ? ItemData(own) : -1);
    const int current = route != nullptr ? route->CurrentBridge() : -1;
    BRIDGE bridge{};
    const bool hasBridge = route != nullptr && current >= 0 && route->GetBridge(&bridge, current) == 1;
    BRIDGE_MODEL model{};
    // A pier template counts as chosen when the document's current record names one of this
    // bridge. Without a bridge the question is not asked, as the record index may then belong to
    // another kind of object.
    const bool hasModel = hasBridge && doc->m_nCurrentRecord >= 0 &&
                          route->GetBridgeModelOfBridge(&model, current, doc->m_nCurrentRecord) == 1;
    const bool editable = Editable();

    if (write && route != nullptr && editable && InputTree()->currentItem() != nullptr) {
        // The bridge's own values are open only while no pier template is chosen.
        if (hasBridge && !hasModel) {
            // The record was read in full above and only the fields shown in the pane are
            // replaced, so its other fields survive the write. A blank name keeps the old one.
            const QString typed = sub(0)->GetValue().trimmed();
            if (!typed.isEmpty() && typed != AnsiFieldToQString(bridge.Name, sizeof bridge.Name)) {
                PutName(bridge.Name, typed);
                // The bridge's own item, also while one of its pages is selected.
                if (own != nullptr) own->setText(0, AnsiFieldToQString(bridge.Name, sizeof bridge.Name));
            }
            bridge.Type = sub(1)->GetValue() == U("弯桥直做") ? 1 : 0;
            bridge.Mile = route->ParseChainage(StationText(sub(2)->GetValue()));
            // Length is stored as a magnitude, so -30 becomes 30. The offset below keeps its sign,
            // which tells the side: left is negative, right positive.
            bridge.Length = std::fabs(Number(sub(3)->GetValue()));
            bridge.leftWidth = Number(sub(5)->GetValue());
            bridge.rightWidth = Number(sub(6)->GetValue());
            bridge.Offset = Number(sub(7)->GetValue());
            if (current < route->GetRecordCount(RK_BRIDGES)) route->SetRecord(RK_BRIDGES, bridge, current);
            // The result tree lists the bridges by name and has to follow a renaming.
            RefreshBridgeResultItems();
        }
        // Cannot run together with the block above, which requires that no template is chosen.
        if (hasModel) {
            const QString typed = pier->GetSubItem(0)->GetValue().trimmed();
            if (!typed.isEmpty()) {
                PutName(model.Name, typed);
                // While a template is chosen the selected item is taken to be the template's own,
                // so its label is changed directly.
                if (QTreeWidgetItem* item = InputTree()->currentItem())
                    item->setText(0, AnsiFieldToQString(model.Name, sizeof model.Name));
            }
            model.Type = pier->GetSubItem(1)->GetValue() == U("路线绝对坐标") ? 1 : 0;
            route->SetBridgeModel(current, doc->m_nCurrentRecord, route->Version(), model);
        }
    }

    // Fill (also after a write, so the pane shows what was stored).
    const bool bridgeOpen = hasBridge && !hasModel && editable;
    // Sub-item 4 is the derived end station and stays closed even when the rest of the group is
    // open.
    for (int i = 0; i < group->GetSubItemsCount(); ++i)
        sub(i)->Enable(bridgeOpen && i != 4);
    if (hasBridge) {
        sub(0)->SetValue(AnsiFieldToQString(bridge.Name, sizeof bridge.Name));
        sub(1)->SetValue(U(bridge.Type == 1 ? "弯桥直做" : "弯桥弯做"));
        sub(2)->SetValue(Station(*route, bridge.Mile));
        sub(3)->SetValue(F("%8.3f", bridge.Length));
        sub(4)->SetValue(EndStation(*route, bridge.Mile, bridge.Length));
        sub(5)->SetValue(F("%8.3f", bridge.leftWidth));
        sub(6)->SetValue(F("%8.3f", bridge.rightWidth));
        sub(7)->SetValue(F("%8.4f", bridge.Offset));
    } else {
        ClearValues(group);
    }
    // The reverse condition of the bridge group, so at most one of the two groups accepts input at
    // a time.
    for (int i = 0; i < pier->GetSubItemsCount(); ++i)
        pier->GetSubItem(i)->Enable(hasModel && editable);
    if (hasModel) {
        pier->GetSubItem(0)->SetValue(AnsiFieldToQString(model.Name, sizeof model.Name));
        pier->GetSubItem(1)->SetValue(U(model.Type == 1 ? "路线绝对坐标" : "墩台相对坐标"));
    } else {
        ClearValues(pier);
    }
    // After a write the original values stay as they were, so that a value changed by the user
    // remains marked as changed.
    if (!write) TakeAsOriginal(m_bridgePane);
}

// ---- Tunnel pane ----

void CWorkView::UpdateTunnelProperties(bool write) {
    // Same course as for bridges: choose the object, write it if asked, then fill the pane from
    // the record.
    COndravaPcDoc* doc = Doc();
    CRoute* route = CurrentRoute();
    CPropertyGridProperty* group = m_tunnelPane->GetProperty(0);
    if (doc == nullptr || group == nullptr) return;
    // A write goes to the tunnel of the selected item, as for bridges.
    QTreeWidgetItem* own = ObjectItemOf(InputTree()->currentItem(), DK_TUNNEL_GROUP);
    // The item's index is limited to the last record: with three tunnels an index of 5 becomes 2,
    // and without tunnels the result is -1.
    if (write && route != nullptr)
        route->SetCurrentTunnel(
            own != nullptr ? std::min(ItemData(own), route->GetRecordCount(RK_TUNNELS) - 1) : -1);
    const int current = route != nullptr ? route->CurrentTunnel() : -1;
    TUNNEL tunnel{};
    const bool hasTunnel = route != nullptr && current >= 0 && route->GetTunnel(&tunnel, current) == 1;
    const bool editable = Editable();

    // The record read above is the basis of the write, so fields that the pane does not show keep
    // their values.
    if (write && hasTunnel && editable) {
        const QString typed = group->GetSubItem(0)->GetValue().trimmed();
        if (!typed.isEmpty()) {
            PutName(tunnel.Name, typed.left(CRoute::kNameBytes));
            // The label of the tunnel's own item is changed, also when one of the pages below it
            // is the selected item.
            if (own != nullptr) own->setText(0, AnsiFieldToQString(tunnel.Name, sizeof tunnel.Name));
        }
        tunnel.Mile = route->ParseChainage(StationText(group->GetSubItem(1)->GetValue()));
        tunnel.Length = std::fabs(Number(group->GetSubItem(2)->GetValue()));
        route->SetTunnel(tunnel, current, route->Version());
    }

    // Sub-item 3 is the derived end station, which is filled in but not open to input.
    for (int i = 0; i < group->GetSubItemsCount(); ++i)
        group->GetSubItem(i)->Enable(hasTunnel && editable && i != 3);
    if (hasTunnel) {
        group->GetSubItem(0)->SetValue(AnsiFieldToQString(tunnel.Name, sizeof tunnel.Name));
        group->GetSubItem(1)->SetValue(Station(*route, tunnel.Mile));
        group->GetSubItem(2)->SetValue(F("%8.3f", tunnel.Length));
        // Worked out from the start and length in the record, so after a write it already follows
        // the new values.
        group->GetSubItem(3)->SetValue(EndStation(*route, tunnel.Mile, tunnel.Length));
    } else {
        ClearValues(group);
    }
    if (!write) TakeAsOriginal(m_tunnelPane);
}

// ---- Tunnel-template pane ----

void CWorkView::UpdateTunnelTemplateProperties(bool write) {
    COndravaPcDoc* doc = Doc();
    CRoute* route = CurrentRoute();
    CPropertyGridProperty* group = m_tunnelTemplatePane->GetProperty(0);
    if (doc == nullptr || group == nullptr) return;
    // The template is addressed by the document's current record, without going through the tree
    // as the bridge and tunnel panes do. A value of -1 means none is chosen, and the pane is
    // emptied and closed.
    const int current = doc->m_nCurrentRecord;
    TUNNEL_MODEL model{};
    const bool hasModel = route != nullptr && current >= 0 && route->GetTunnelModel(&model, current) == 1;
    const bool editable = Editable();

    if (write && hasModel && editable) {
        const QString typed = group->GetSubItem(0)->GetValue().trimmed();
        if (!typed.isEmpty()) {
            PutName(model.Name, typed.left(CRoute::kNameBytes));
            // The selected item is taken to be the template's own, in step with the current
            // record.
            if (QTreeWidgetItem* item = InputTree()->currentItem())
                item->setText(0, AnsiFieldToQString(model.Name, sizeof model.Name));
        }
        // Both numbers are stored with the sign that was typed, unlike the lengths of bridges and
        // tunnels.
        model.Height = Number(group->GetSubItem(1)->GetValue());
        model.Distance = Number(group->GetSubItem(2)->GetValue());
        route->SetTunnelModel(model, current, route->Version());
    }

    // No value here is derived, so all sub-items open and close together.
    for (int i = 0; i < group->GetSubItemsCount(); ++i)
        group->GetSubItem(i)->Enable(hasModel && editable);
    if (hasModel) {
        group->GetSubItem(0)->SetValue(AnsiFieldToQString(model.Name, sizeof model.Name));
        group->GetSubItem(1)->SetValue(F("%7.3lf", model.Height));
        group->GetSubItem(2)->SetValue(F("%7.3lf", model.Distance));
    } else {
        ClearValues(group);
    }
    if (!write) TakeAsOriginal(m_tunnelTemplatePane);
}

// ---- Dispatch ----

void CWorkView::OnPropertyChanged(CPropertyGridProperty* property) {
    // Finds the pane that a change belongs to, lets its update method write the value, then has
    // the drawing and the views follow.
    COndravaPcDoc* doc = Doc();
    if (doc == nullptr) return;
    const int kind = doc->m_nDataKind;
    // The pane that shows the property writes it. The page decides only for a property of no pane:
    // a tunnel-template folder shows the route pane, and a result page keeps whichever pane the input
    // tree chose last.
    Pane pane = Pane::Route;
    // The range tests depend on the numeric order of the page ids, so a new id placed inside a
    // range is treated as a page of that pane.
    if (kind >= DK_PIER_TEMPLATES && kind <= DK_BRIDGE_GROUP)
        pane = Pane::Bridge;
    else if ((kind >= DK_TUNNEL_OFFSET && kind <= DK_TUNNEL_POINTS) || kind == DK_TUNNEL_GROUP ||
             kind == DK_SECTION_QUERY)
        pane = Pane::Tunnel;
    else if (kind >= DK_TUNNEL_TEMPLATE_FOLDER && kind <= DK_TUNNEL_EXCAVATION)
        pane = Pane::TunnelTemplate;
    // The property's own grid, when it has one, overrides the choice made from the page.
    if (property != nullptr && property->GetGrid() != nullptr)
        for (Pane each : {Pane::Route, Pane::Bridge, Pane::Tunnel, Pane::TunnelTemplate})
            if (PaneWidget(each) == property->GetGrid()) pane = each;

    if (pane == Pane::Bridge) {
        UpdateBridgeProperties(true);
        // The update methods write nothing in a read-only document, so it must not be marked
        // modified either.
        if (Editable()) doc->SetModifiedFlag();
    } else if (pane == Pane::Tunnel) {
        UpdateTunnelProperties(true);
        if (Editable()) doc->SetModifiedFlag();
    } else if (pane == Pane::TunnelTemplate) {
        UpdateTunnelTemplateProperties(true);
        if (Editable()) doc->SetModifiedFlag();
    } else {
        // The route pane also holds settings that do not belong to the project's data, so its
        // result decides about the mark instead of the editable state alone.
        const int result = UpdateRouteProperties(true, property);
        doc->StartGraphWorker();
        if (result != 0) doc->SetModifiedFlag();
    }
    // Done for a change in each of the panes, also for one that did not mark the document: drawing
    // settings have to show in the drawing too.
    doc->RequestGraphRedraw(doc->m_nDataKind);
    doc->UpdateAllViews(nullptr, 1);
}
