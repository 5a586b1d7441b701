// Deleting a route's records, with what depends on them: change points of a plate, template numbers
// named in slope data and tunnel records, the parts of a bridge and the references to a bridge model.

#include "model/route.h"

#include "model/record_storage.h"
#include "model/route_project.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/text_utilities.h"

#include <cstring>
#include <string>

using ondrava::RecordImageAt;

namespace {

// Calls visit for the route and, when it has an owner, for every other route of the owner: the
// routes whose slope data may name the route's side-slope templates.
template <typename Visit> void ForEachRouteSharingTemplates(CRoute& route, Visit visit) {
    visit(route);
    CRouteProject* owner = route.Owner();
    if (owner == nullptr) return;
    for (int i = 0; i < owner->GetRouteCount(); ++i) {
        CRoute* other = owner->GetRoute(i);
        if (other != nullptr && other != &route) visit(*other);
    }
}

bool SlopeDataNamesTemplate(const CRoute& route, int index) {
    for (int side : {1, 2}) {
        for (int i = 0, n = route.GetRecordCount(RK_SLOPE_DATAS, side); i < n; ++i) {
            SLOPE_DATA data;
            if (route.GetRecord(RK_SLOPE_DATAS, &data, i, side) &&
                (data.FillTemplate == index || data.CutTemplate == index))
                return true;
        }
    }
    return false;
}

void LowerSlopeDataTemplates(CRoute& route, int deleted) {
    for (int side : {1, 2}) {
        for (int i = 0, n = route.GetRecordCount(RK_SLOPE_DATAS, side); i < n; ++i) {
            SLOPE_DATA data;
            if (!route.GetRecord(RK_SLOPE_DATAS, &data, i, side)) continue;
            if (data.FillTemplate <= deleted && data.CutTemplate <= deleted) continue;
            if (data.FillTemplate > deleted) data.FillTemplate = data.FillTemplate - 1;
            if (data.CutTemplate > deleted) data.CutTemplate = data.CutTemplate - 1;
            route.SetRecord(RK_SLOPE_DATAS, data, i, side, -1);
        }
    }
}

// A later template number moves down by one when template `deleted` goes.
std::int32_t LowerTemplateNumber(std::int32_t number, int deleted) {
    return number > deleted ? number - 1 : number;
}

} // namespace

int CRoute::DeleteRecord(RouteKind kind, int index, int sub) {
    CRecordArray* list = GetContainer(kind, sub);
    if (list == nullptr) return -2;
    if (RecordImageAt(*list, kind, index) == nullptr) return -3;
    if (list->blockCount > 0 && ondrava::IsCompositeKind(kind)) {
        // Records held in a block have no sub-lists to query or free.
        if (kind == RK_BRIDGE_MODELS) ondrava::ShowUtf8Message("不能查询桩台模板", MB_OK);
        return -1;
    }
    switch (kind) {
    case RK_SIDE_SLOPES:
        return DeleteSideSlope(*list, index);
    case RK_BRIDGES:
        return DeleteBridge(*list, index);
    case RK_BRIDGE_MODELS:
        return DeleteBridgeModel(*list, index, sub);
    case RK_TUNNEL_MODELS:
        return DeleteTunnelModel(*list, index);
    default:
        break;
    }
    if (list->blockCount > 0) return RemoveFromBlock(*list, kind, index);
    void* storage = list->items[index];
    list->RemoveAt(index);
    if (kind == RK_TRANSECTS) DeletePlateChangePoints(index);
    ondrava::FreeRecordStorage(kind, storage); // a tunnel goes with its four lists
    ++changeCount_;
    return index;
}

int CRoute::RemoveFromBlock(CRecordArray& list, RouteKind kind, int index) {
    const auto size = static_cast<std::size_t>(ondrava::RouteRecordSize(kind));
    auto* block = static_cast<unsigned char*>(list.items[0]);
    const auto after = static_cast<std::size_t>(list.blockCount - index - 1);
    std::memmove(block + index * size, block + (index + 1) * size, after * size);
    --list.blockCount;
    // The block itself stays with whoever handed it over.
    if (list.blockCount == 0) list.SetSize(0);
    ++changeCount_;
    return list.blockCount;
}

void CRoute::DeletePlateChangePoints(int plate) {
    for (RouteKind kind : {RK_WIDE_PLUS_POINTS, RK_SUPER_ELE_POINTS}) {
        for (int i = GetRecordCount(kind) - 1; i >= 0; --i) {
            PLATE_CHANGE_POINT point;
            if (!GetRecord(kind, &point, i)) continue;
            if (point.nSection == plate) {
                DeleteRecord(kind, i);
            } else if (point.nSection > plate) {
                point.nSection = static_cast<std::int16_t>(point.nSection - 1);
                SetRecord(kind, point, i);
            }
        }
    }
}

int CRoute::DeleteSideSlope(CRecordArray& list, int index) {
    bool named = false;
    ForEachRouteSharingTemplates(
        *this, [&](CRoute& route) { named = named || SlopeDataNamesTemplate(route, index); });
    if (named) return -1;
    ForEachRouteSharingTemplates(*this, [&](CRoute& route) { LowerSlopeDataTemplates(route, index); });
    void* storage = list.items[index];
    list.RemoveAt(index);
    ondrava::FreeRecordStorage(RK_SIDE_SLOPES, storage);
    ++changeCount_;
    return index;
}

int CRoute::DeleteBridge(CRecordArray& list, int index) {
    void* bridge = list.items[index];
    // Every refusal is checked before anything goes: a bridge goes whole or not at all. Items and
    // models in the node's own slots can always go (an empty slot has nothing to free), and once the
    // items are gone no item uses a model.
    if (ondrava::SubListOf(RK_BRIDGES, bridge, RK_BRIDGE_MODELS)->blockCount > 0) {
        ondrava::ShowUtf8Message("不能删除桩台模板", MB_OK);
        return -1;
    }
    const int previous = currentBridge_;
    list.RemoveAt(index);
    ondrava::FreeRecordStorage(RK_BRIDGES, bridge);
    ++changeCount_;
    // The current bridge stays the same bridge; when it was the one deleted, the clamp picks another.
    SetCurrentBridge(previous > index ? previous - 1 : previous);
    return index;
}

int CRoute::DeleteBridgeModel(CRecordArray& list, int index, int sub) {
    const int bridge = sub < 0 ? currentBridge_ : sub;
    const int itemCount = GetRecordCount(RK_BRIDGE_ITEMS, bridge);
    for (int i = 0; i < itemCount; ++i) {
        BRIDGE_ITEM item;
        if (!GetRecord(RK_BRIDGE_ITEMS, &item, i, bridge) || item.Model != index) continue;
        BRIDGE owner{};
        GetRecord(RK_BRIDGES, &owner, bridge);
        const std::string ownerName(owner.Name, strnlen(owner.Name, sizeof owner.Name));
        const std::string format = Utf8ToAnsi("模板号 %d 存在引用\n桥梁:<%s>");
        MessageBoxGB2312(ondrava::FormatC(format.c_str(), index, ownerName.c_str()).c_str(), MB_OK);
        return -1;
    }
    for (int i = 0; i < itemCount; ++i) {
        BRIDGE_ITEM item;
        if (!GetRecord(RK_BRIDGE_ITEMS, &item, i, bridge) || item.Model <= index) continue;
        item.Model = static_cast<std::uint16_t>(item.Model - 1);
        SetRecord(RK_BRIDGE_ITEMS, item, i, bridge);
    }
    void* model = list.items[index];
    list.RemoveAt(index);
    ondrava::FreeRecordStorage(RK_BRIDGE_MODELS, model);
    ++changeCount_;
    return index;
}

int CRoute::DeleteTunnelModel(CRecordArray& list, int index) {
    auto names = [index](std::int32_t a, std::int32_t b, std::int32_t c) {
        return a == index || b == index || c == index;
    };
    const int tunnelCount = GetRecordCount(RK_TUNNELS);
    for (int t = 0; t < tunnelCount; ++t) {
        for (int i = 0, n = GetRecordCount(RK_TUNNEL_MILES, t); i < n; ++i) {
            TUNNEL_MILE mile;
            if (GetRecord(RK_TUNNEL_MILES, &mile, i, t) &&
                names(mile.nWaTemplate, mile.nOneTemplate, mile.nTwoTemplate))
                return -1;
        }
        for (int i = 0, n = GetRecordCount(RK_TUNNEL_SECTIONS, t); i < n; ++i) {
            TUNNEL_SECTION section;
            if (GetRecord(RK_TUNNEL_SECTIONS, &section, i, t) &&
                names(section.nWaTemplate, section.nOneTemplate, section.nTwoTemplate))
                return -1;
        }
    }
    for (int t = 0; t < tunnelCount; ++t) {
        for (int i = 0, n = GetRecordCount(RK_TUNNEL_MILES, t); i < n; ++i) {
            TUNNEL_MILE mile;
            if (!GetRecord(RK_TUNNEL_MILES, &mile, i, t)) continue;
            mile.nWaTemplate = LowerTemplateNumber(mile.nWaTemplate, index);
            mile.nOneTemplate = LowerTemplateNumber(mile.nOneTemplate, index);
            mile.nTwoTemplate = LowerTemplateNumber(mile.nTwoTemplate, index);
            SetRecord(RK_TUNNEL_MILES, mile, i, t);
        }
        for (int i = 0, n = GetRecordCount(RK_TUNNEL_SECTIONS, t); i < n; ++i) {
            TUNNEL_SECTION section;
            if (!GetRecord(RK_TUNNEL_SECTIONS, &section, i, t)) continue;
            section.nWaTemplate = LowerTemplateNumber(section.nWaTemplate, index);
            section.nOneTemplate = LowerTemplateNumber(section.nOneTemplate, index);
            section.nTwoTemplate = LowerTemplateNumber(section.nTwoTemplate, index);
            SetRecord(RK_TUNNEL_SECTIONS, section, i, t);
        }
    }
    void* model = list.items[index];
    list.RemoveAt(index);
    ondrava::FreeRecordStorage(RK_TUNNEL_MODELS, model);
    ++changeCount_;
    return index;
}
