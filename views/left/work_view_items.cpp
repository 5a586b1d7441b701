// The road-design view's commands on the route list and on the route's objects: adding and deleting
// routes, side-slope templates, bridges and their pier templates, tunnel templates and tunnels, and
// renaming a side-slope template by editing its label.

#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "drawing/draw_mode.h"
#include "drawing/graph_generator.h"
#include "files/ui/route_emport_dlg.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/ui/text_utilities_qt.h"
#include "views/left/work_view.h"
#include "views/left/work_view_text.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <cstring>
#include <new>
#include <vector>

using ondrava::work_view::Ask;
using ondrava::work_view::InRange;
using ondrava::work_view::PutName;
using ondrava::work_view::ShowText;
using ondrava::work_view::U;

// ---- Routes ----

void CWorkView::OnAddRoute() {
    COndravaPcDoc* doc = Doc();
    if (doc == nullptr) return;
    // Data that the new route needs is the project's: the constructor takes a pointer to it, and
    // the name has to be free in its route list.
    CRouteProject& project = doc->m_project;
    // The number after the routes in the combo, or the next one no route carries yet: a name that
    // is already taken would make the older route current and leave two routes with one name.
    int number = m_routeCombo->count() + 1;
    QString name;
    for (;; ++number) {
        // Numbers up to 9 are padded to two digits: with three routes in the combo the first
        // candidate is Road04, with nine it is Road10. A taken name moves on to the next number.
        name = number <= 9 ? QStringLiteral("Road0%1").arg(number) : QStringLiteral("Road%1").arg(number);
        if (project.FindRouteByName(name.toLatin1().constData()) < 0) break;
    }
    auto* route = new (std::nothrow) CRoute(name.left(CRoute::kNameBytes).toLatin1().constData(), &project);
    if (route == nullptr) return;
    const int index = project.Routes().InsertAt(-1, route);
    if (index < 0) {
        // A negative index means the list did not take the route, so it still belongs to this
        // method and has to be freed here.
        delete route;
        return;
    }
    // The first route of an empty list: the delete command that made it refreshes itself.
    if (index == 0) return;
    // The new route must be current before the refresh, because the trees and the route pane are
    // built for the project's current route.
    project.currentRoute = index;
    OnInitialUpdate();
    doc->SetModifiedFlag();
    doc->m_nLocateMode = 0;
    if (ondrava::CGraphGenerator* generator = doc->GraphGenerator())
        generator->BuildDrawing(ondrava::DM_CLEAR_DETAIL);
    doc->UpdateAllViews(this, 1);
}

// Asks first, with No as the default button, then removes the current route from the project and
// from the combo and makes the first remaining route current.
void CWorkView::OnDeleteRoute() {
    COndravaPcDoc* doc = Doc();
    if (doc == nullptr) return;
    const QString question = U("您是否真的要删除路线<%1>?").arg(m_routeCombo->currentText());
    if (ShowText(question.toUtf8().constData(), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    CRouteProject& project = doc->m_project;
    const int current = project.currentRoute;
    if (project.GetRoute(current) != nullptr) {
        // The generator lets go of the route before it is freed.
        if (ondrava::CGraphGenerator* generator = doc->GraphGenerator()) generator->SetCurrentRoute(nullptr);
        project.RemoveRoute(current);
        project.currentRoute = -1;
        // Removing the current entry makes a combo choose another one and signal it. The signal is
        // held back because the project has no current route at this point; the refresh below sets
        // the selection.
        QSignalBlocker block(m_routeCombo);
        m_routeCombo->removeItem(m_routeCombo->currentIndex());
    }
    // When the last route is gone a new one takes its place. OnAddRoute returns early for index 0,
    // so making it current, marking the document and refreshing the views is left to the lines
    // below.
    if (project.GetRouteCount() == 0) OnAddRoute();
    doc->SetModifiedFlag();
    if (project.GetRouteCount() > 0) project.currentRoute = 0;
    doc->m_nLocateMode = 0;
    OnInitialUpdate();
    doc->UpdateAllViews(this, 1);
}

void CWorkView::OnDataExchange() {
    COndravaPcDoc* doc = Doc();
    if (doc == nullptr) return;
    CRouteProject& project = doc->m_project;
    // The dialog gets the read-only state and a callback that marks the document modified. Nothing
    // after the dialog marks it, so a change made inside has to be reported through that callback.
    CRouteEmportDlg dialog(&project, doc->m_bEditable == 0, [doc] { doc->SetModifiedFlag(); }, this);
    if (ondrava::RunModalDialog(dialog) != QDialog::Accepted) return;
    // Only an import closes the dialog with OK: its route is the project's current one.
    if (const CRoute* route = project.GetCurrentRoute())
        m_routeCombo->addItem(AnsiFieldToQString(route->name, sizeof route->name), project.currentRoute);
    // The entry has to be in the combo before this call, which sets the combo's selection for the
    // current route and gives up when the combo holds no routes.
    RebuildTrees();
    doc->UpdateAllViews(nullptr, 0);
}

// ---- Objects of the route ----

void CWorkView::OnAddItem() {
    // Works out the group that the selection stands for, then the tree item that will hold the new
    // object. Each branch finds a free name, adds a record to the route and hangs an item with the
    // record's index under the holder.
    COndravaPcDoc* doc = Doc();
    CRoute* route = CurrentRoute();
    QTreeWidgetItem* selected = InputTree()->currentItem();
    if (route == nullptr || selected == nullptr) return;
    int group = GetItemGroup(selected);
    // An id from DK_INPUT_ROOT upwards is not a group that can take an object, so the parent's
    // group is tried once before the command gives up.
    if (group >= DK_INPUT_ROOT) group = GetParentGroup(selected);
    if (group >= DK_INPUT_ROOT) return;
    // The group item that holds the new object: the selection itself when it is that group.
    QTreeWidgetItem* target = ItemData(selected) == group ? selected : selected->parent();
    // A selected side-slope template lies directly in its fill or cut folder. That folder has to
    // be the holder, because its id decides the type of the new template below.
    if (group == DK_SLOPE_TEMPLATE) target = selected->parent();
    if (target == nullptr) return;
    const int targetData = ItemData(target);

    // The name with the lowest number from 0 that `taken` does not find.
    auto freeName = [](const QString& pattern, auto taken) {
        // Gaps are filled first: with numbers 0 and 2 in use the result is 1. The candidate is
        // converted to the bytes of a name field before the test, since the records are compared
        // in that form.
        for (int n = 0;; ++n) {
            QString name = pattern.arg(n);
            char gbk[CRoute::kNameBytes + 1];
            CStringToAnsi(name, gbk, CRoute::kNameBytes);
            if (!taken(gbk)) return name;
        }
    };

    QTreeWidgetItem* added = nullptr;
    if (targetData == DK_SLOPE_FILL || targetData == DK_SLOPE_CUT) {
        const bool cut = targetData == DK_SLOPE_CUT;
        const QString name = freeName(U(cut ? "挖%1" : "填%1"), [route](const char* gbk) {
            // Fill and cut templates lie in one record list, so the search runs over both kinds.
            for (int i = 0; i < route->GetRecordCount(RK_SIDE_SLOPES); ++i) {
                SIDE_SLOPE slope{};
                if (route->GetSideSlope(&slope, i) == 1 &&
                    std::strncmp(slope.Name, gbk, sizeof slope.Name) == 0)
                    return true;
            }
            return false;
        });
        SIDE_SLOPE slope{};
        PutName(slope.Name, name);
        slope.Type = cut ? 1 : 0;
        const int index = route->AddRecord(RK_SIDE_SLOPES, slope);
        if (index < 0) return;
        // The label is read back from the record's field, not taken from the generated text, so
        // the tree shows the name as it was stored. The record's index becomes the item's data, by
        // which later commands address the template.
        added = AddTreeItem(target, AnsiFieldToQString(slope.Name, sizeof slope.Name), index, false);
        added->setFlags(added->flags() | Qt::ItemIsEditable);
        SelectInputItem(added);
    } else if (group == DK_BRIDGE_GROUP) {
        // The selection may be a bridge or something below it, in which case the holder found
        // above is not the bridge group. Climb until the group itself is reached.
        target = ItemData(selected) == DK_BRIDGE_GROUP ? selected : selected->parent();
        while (target != nullptr && ItemData(target) != DK_BRIDGE_GROUP)
            target = target->parent();
        if (target == nullptr) return;
        const QString name = freeName(U("桥梁%1"), [route](const char* gbk) {
            for (int i = 0; i < route->GetRecordCount(RK_BRIDGES); ++i) {
                BRIDGE bridge{};
                if (route->GetBridge(&bridge, i) == 1 &&
                    std::strncmp(bridge.Name, gbk, sizeof bridge.Name) == 0)
                    return true;
            }
            return false;
        });
        BRIDGE bridge{};
        PutName(bridge.Name, name);
        const int index = route->AddRecord(RK_BRIDGES, bridge);
        if (index < 0) return;
        added = AddBridgeItem(target, AnsiFieldToQString(bridge.Name, sizeof bridge.Name), index);
        added->setExpanded(true);
        RefreshBridgeResultItems();
    } else if (group == DK_PIER_TEMPLATES) {
        // Pier templates belong to a bridge: the name search and the new record both take the
        // index of the route's current bridge.
        const int bridge = route->CurrentBridge();
        const QString name = freeName(U("墩台模板%1"), [route, bridge](const char* gbk) {
            BRIDGE_MODEL found{};
            return route->FindBridgeModelByName(&found, bridge, gbk) == 1;
        });
        BRIDGE_MODEL model{};
        PutName(model.Name, name);
        const int index = route->AddRecord(RK_BRIDGE_MODELS, model, bridge);
        if (index < 0) return;
        added = AddTreeItem(target, AnsiFieldToQString(model.Name, sizeof model.Name), index, false);
    } else if (InRange(group, DK_TUNNEL_LINING, DK_TUNNEL_EXCAVATION)) {
        // The stored type runs against the order of the group ids: DK_TUNNEL_EXCAVATION gives 0
        // and the lower ids give larger values. The three ids must stay adjacent for this
        // subtraction to hold.
        const int type = DK_TUNNEL_EXCAVATION - group; // 0, 1, 2
        const char* pattern = type == 0 ? "W%1" : type == 1 ? "C%1" : "E%1";
        const QString name = freeName(U(pattern), [route, type](const char* gbk) {
            return route->FindTunnelModelByName(gbk, type) >= 0;
        });
        TUNNEL_MODEL model{};
        PutName(model.Name, name);
        model.Type = type;
        const int index = route->AddRecord(RK_TUNNEL_MODELS, model);
        if (index < 0) return;
        added = AddTreeItem(target, AnsiFieldToQString(model.Name, sizeof model.Name), index, false);
        target->setExpanded(true);
        SelectInputItem(added);
    } else if (group == DK_TUNNEL_GROUP) {
        // A tunnel is refused until the route has at least one section template, and the document
        // stays unmarked.
        if (route->GetRecordCount(RK_TUNNEL_MODELS) <= 0) {
            ShowText("请先定义隧道断面模板.", MB_OK);
            return;
        }
        const QString name = freeName(U("隧道%1"), [route](const char* gbk) {
            for (int i = 0; i < route->GetRecordCount(RK_TUNNELS); ++i) {
                TUNNEL tunnel{};
                if (route->GetTunnel(&tunnel, i) == 1 &&
                    std::strncmp(tunnel.Name, gbk, sizeof tunnel.Name) == 0)
                    return true;
            }
            return false;
        });
        TUNNEL tunnel{};
        PutName(tunnel.Name, name);
        const int index = route->AddRecord(RK_TUNNELS, tunnel);
        if (index < 0) return;
        // A later rebuild names the first child "模板设置".
        added =
            AddTunnelItem(target, AnsiFieldToQString(tunnel.Name, sizeof tunnel.Name), index, U("桩号选择"));
        SelectInputItem(added);
        added->setExpanded(true);
    } else {
        return;
    }
    // Reached after a record was added; the refused and failed cases have returned before it, so
    // they leave the document unmodified.
    doc->SetModifiedFlag();
    doc->UpdateAllViews(this, 0);
}

// Item data are record indices, and deleting a record moves the later ones down. Must run while
// the item is still in the tree, because its parents lead to the other items to correct.
void CWorkView::RenumberAfterDelete(QTreeWidgetItem* item, int group, int index) {
    // Templates of both slope groups, and of all three tunnel-template groups, share one container.
    std::vector<QTreeWidgetItem*> holders;
    QTreeWidgetItem* parent = item->parent();
    if (group == DK_SLOPE_TEMPLATE || InRange(group, DK_TUNNEL_LINING, DK_TUNNEL_EXCAVATION)) {
        // The folders beside the item's own one are found through the grandparent. Correcting just
        // the own folder would leave stale indices in its neighbours.
        QTreeWidgetItem* top = parent != nullptr ? parent->parent() : nullptr;
        for (int i = 0; top != nullptr && i < top->childCount(); ++i)
            holders.push_back(top->child(i));
    } else if (parent != nullptr) {
        holders.push_back(parent);
    }
    for (QTreeWidgetItem* holder : holders)
        for (int i = 0; i < holder->childCount(); ++i) {
            QTreeWidgetItem* child = holder->child(i);
            // If one folder holds records 0 and 2, another 1 and 3, and record 1 is deleted, then
            // 2 becomes 1 and 3 becomes 2. The deleted item itself is passed over.
            if (child != item && ItemData(child) > index) SetItemData(child, ItemData(child) - 1);
        }
}

// The record goes first, because the route may refuse; the tree follows once it has agreed. The
// item's data is the index of the record to delete.
void CWorkView::OnDeleteItem() {
    COndravaPcDoc* doc = Doc();
    CRoute* route = CurrentRoute();
    QTreeWidgetItem* item = InputTree()->currentItem();
    if (route == nullptr || item == nullptr) return;
    const int group = GetParentGroup(item);
    if (group > DK_INPUT_ROOT) return;
    if (Ask("您是否真的要删除该项目?") != IDYES) return;
    const int index = ItemData(item);
    // A negative value means that the route refused or failed.
    int result = -1;
    switch (group) {
    case DK_PIER_TEMPLATES:
        // A template that a pier uses is refused with the route's own message.
        result = route->DeleteRecord(RK_BRIDGE_MODELS, index);
        break;
    case DK_BRIDGE_GROUP:
        result = route->DeleteRecord(RK_BRIDGES, index);
        break;
    case DK_SLOPE_TEMPLATE:
        result = route->DeleteRecord(RK_SIDE_SLOPES, index);
        if (result < 0) ShowText("不能删除模板。\n数据库中有本模板的引用。", MB_OK);
        break;
    case DK_TUNNEL_LINING:
    case DK_TUNNEL_PRIMARY:
    case DK_TUNNEL_EXCAVATION:
        result = route->DeleteRecord(RK_TUNNEL_MODELS, index);
        if (result < 0) ShowText("不能删除模板。\n数据库中有本模板的引用。", MB_OK);
        break;
    case DK_TUNNEL_GROUP:
        result = route->DeleteRecord(RK_TUNNELS, index);
        if (result < 0) ShowText("不能删除隧道。", MB_OK);
        break;
    default:
        return;
    }
    // A refused deletion keeps the item, and the document is unchanged.
    if (result < 0) return;
    // The remaining indices must be right before a neighbour is selected below, since selecting it
    // passes its index on to the document.
    RenumberAfterDelete(item, group, index);
    doc->m_nCurrentRecord = -1;
    // The result tree lists bridges and tunnels by index: after a deletion its items would name one
    // object and open another.
    if (group == DK_BRIDGE_GROUP) RefreshBridgeResultItems();
    if (group == DK_TUNNEL_GROUP) RefreshTunnelResultItems();

    QTreeWidgetItem* parent = item->parent();
    QTreeWidgetItem* next = nullptr;
    if (parent != nullptr) {
        const int at = parent->indexOfChild(item);
        // The following sibling is preferred, then the preceding one, then the parent. With three
        // children, deleting the middle one selects the third, deleting the third selects the
        // second, and an only child gives way to its parent.
        next = at + 1 < parent->childCount() ? parent->child(at + 1)
               : at > 0                      ? parent->child(at - 1)
                                             : parent;
    }
    if (next != nullptr) SelectInputItem(next);
    {
        // The selection has already moved on, so the item can be freed without being the current
        // one. Signals are blocked so that its removal does not run the selection handling again.
        QSignalBlocker block(InputTree());
        delete item;
    }
    doc->SetModifiedFlag();
}

bool CWorkView::CanEditLabel(QTreeWidgetItem* item) const {
    return item != nullptr && Editable() && GetParentGroup(item) == DK_SLOPE_TEMPLATE;
}

void CWorkView::OnRenameItem() {
    QTreeWidgetItem* item = InputTree()->currentItem();
    if (!CanEditLabel(item)) return;
    // Qt opens no editor for an item without this flag, so it is set before the edit starts.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    InputTree()->editItem(item, 0);
}

void CWorkView::OnEndLabelEdit(QTreeWidgetItem* item, const QString& text) {
    COndravaPcDoc* doc = Doc();
    CRoute* route = CurrentRoute();
    // The conditions are tested again when the edit ends. An empty text leaves the old name in
    // place.
    if (route == nullptr || item == nullptr || !CanEditLabel(item) || text.isEmpty()) return;
    // The new name goes to the document's current record, not to the index kept in the item, so
    // the edited item has to be the one whose page is open.
    const int current = doc->m_nCurrentRecord;
    SIDE_SLOPE slope{};
    if (current < 0 || route->GetSideSlope(&slope, current) != 1) return;
    char gbk[CRoute::kNameBytes + 1];
    // Names are compared as the record holds them: two texts that differ only beyond kNameBytes
    // count as the same name.
    CStringToAnsi(text, gbk, CRoute::kNameBytes);
    for (int i = 0; i < route->GetRecordCount(RK_SIDE_SLOPES); ++i) {
        SIDE_SLOPE other{};
        // The template's own record is skipped, so confirming the unchanged name is not reported
        // as a duplicate.
        if (i == current || route->GetSideSlope(&other, i) != 1) continue;
        if (std::strncmp(other.Name, gbk, sizeof other.Name) == 0) {
            ShowText("边坡模板已经存在，请重新输入。", MB_OK);
            // At this point the record still carries the old name, which goes back into the label.
            item->setText(0, AnsiFieldToQString(slope.Name, sizeof slope.Name));
            return;
        }
    }
    PutName(slope.Name, text);
    // The label changes after the route has accepted the record; on failure the tree keeps the old
    // name, in step with the route.
    if (route->SetSideSlope(slope, current, -1) != 1) return;
    item->setText(0, AnsiFieldToQString(slope.Name, sizeof slope.Name));
    doc->SetModifiedFlag();
}
