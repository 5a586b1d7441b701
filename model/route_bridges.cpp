// Bridges: the bridge records with their items, foundation models and axis entries, and the plane
// positions of items, item offset points and foundation points.

#include "model/geometry.h"
#include "model/record_storage.h"
#include "model/route.h"

#include <cstdint>
#include <cstring>
#include <string_view>

using ondrava::DistanceAzimuthToDelta;
using ondrava::PlanePoint;

namespace {

// A foundation point is projected onto the whole route: a window without ends.
constexpr double kWholeRoute = ondrava::kNoValue;
// Elevations of foundation points follow the plates as a point beside the road would.
constexpr int kFoundationElevationMode = 2;
// A chainage this close before a bridge's start lies on the bridge.
constexpr double kChainageTolerance = 5e-4;

// The axis list of a model of a bridge, also of a bridge that is not the current one; null without
// one. Models held in a block have no axis lists.
CRecordArray* AxisList(const CRoute& route, int bridge, int model) {
    const CRecordArray* models = route.GetContainer(RK_BRIDGE_MODELS, bridge);
    if (models == nullptr || models->blockCount > 0) return nullptr;
    return ondrava::SubListOf(RK_BRIDGE_MODELS, models->GetAt(static_cast<std::uint16_t>(model)),
                              RK_BRIDGE_AXES);
}

bool NameIs(const char (&field)[16], const char* name) {
    return std::string_view(field, strnlen(field, sizeof field)) == std::string_view(name);
}

void Move(COORDINATE& point, double distance, double azimuth) {
    const PlanePoint delta = DistanceAzimuthToDelta(distance, azimuth);
    point.X = point.X + delta.x;
    point.Y = point.Y + delta.y;
}

// The point and the route azimuth (in Z) only.
void KeepPosition(COORDINATE& point) {
    const double x = point.X, y = point.Y, z = point.Z;
    point = COORDINATE{};
    point.X = x;
    point.Y = y;
    point.Z = z;
}

} // namespace

int CRoute::GetBridge(BRIDGE* out, int index) const {
    if (out == nullptr) return 0;
    *out = BRIDGE{};
    return GetRecord(RK_BRIDGES, out, index);
}

int CRoute::GetBridgeItem(BRIDGE_ITEM* out, int bridge, int index) const {
    if (out == nullptr) return 0;
    *out = BRIDGE_ITEM{};
    return GetRecord(RK_BRIDGE_ITEMS, out, index, bridge);
}

int CRoute::SetBridgeItem(BRIDGE_ITEM item, int bridge, int index, int version) {
    return SetRecord(RK_BRIDGE_ITEMS, item, index, bridge, version);
}

int CRoute::GetBridgeModel(BRIDGE_MODEL* out, int index) const {
    return GetRecord(RK_BRIDGE_MODELS, out, static_cast<std::uint16_t>(index), -1);
}

int CRoute::GetBridgeModelOfBridge(BRIDGE_MODEL* out, int bridge, int index) const {
    return GetRecord(RK_BRIDGE_MODELS, out, index, bridge);
}

int CRoute::SetBridgeModel(int bridge, int index, int version, BRIDGE_MODEL model) {
    return SetRecord(RK_BRIDGE_MODELS, model, index, bridge, version);
}

int CRoute::GetBridgeAxis(BRIDGE_AXIS* out, int bridge, int model, int index) const {
    const CRecordArray* axes = AxisList(*this, bridge, model);
    const unsigned char* image =
        axes == nullptr ? nullptr : ondrava::RecordImageAt(*axes, RK_BRIDGE_AXES, index);
    if (image == nullptr || out == nullptr) return 0;
    std::memcpy(out, image, sizeof *out);
    ScrambleRecord(reinterpret_cast<char*>(out), RK_BRIDGE_AXES, -1);
    return 1;
}

int CRoute::SetBridgeAxis(BRIDGE_AXIS axis, int bridge, int model, int index, int version) {
    const CRecordArray* axes = AxisList(*this, bridge, model);
    unsigned char* image = axes == nullptr ? nullptr : ondrava::RecordImageAt(*axes, RK_BRIDGE_AXES, index);
    if (image == nullptr) return 0;
    ScrambleRecord(reinterpret_cast<char*>(&axis), RK_BRIDGE_AXES, version);
    std::memcpy(image, &axis, sizeof axis);
    ++changeCount_;
    return 1;
}

int CRoute::FindBridgeModelByName(BRIDGE_MODEL* out, int bridge, const char* name) const {
    if (out == nullptr || name == nullptr) return 0;
    for (int i = 0, n = GetRecordCount(RK_BRIDGE_MODELS, bridge); i < n; ++i) {
        BRIDGE_MODEL model;
        if (GetBridgeModelOfBridge(&model, bridge, i) && NameIs(model.Name, name)) {
            *out = model;
            return 1;
        }
    }
    return 0;
}

int CRoute::FindBridgeByChainage(double chainage) const {
    const double at = chainage + kChainageTolerance;
    for (int i = 0, n = GetRecordCount(RK_BRIDGES); i < n; ++i) {
        BRIDGE bridge;
        if (GetBridge(&bridge, i) && bridge.Mile <= at && at <= bridge.Mile + bridge.Length) return i;
    }
    return -1;
}

int CRoute::ComputeBridgeItemPoint(COORDINATE* out, int bridge, int item, double tolerance) const {
    if (out == nullptr) return 0;
    *out = COORDINATE{};
    if (bridge < 0) bridge = currentBridge_;
    BRIDGE owner;
    BRIDGE_ITEM pier;
    if (!GetBridge(&owner, bridge) || !GetBridgeItem(&pier, bridge, item)) return 0;
    COORDINATE point;
    if (owner.Type == 1) {
        // A straight bridge on a curve: its items lie on the tangent at its middle.
        const double middle = owner.Mile + owner.Length / 2.0;
        if (ComputeCoordinate(&point, 0.0, 90.0, middle, tolerance) < 0) return 0;
        Move(point, pier.Mile - middle, point.Z);
    } else if (ComputeCoordinate(&point, 0.0, 90.0, pier.Mile, tolerance) < 0) {
        return 0;
    }
    Move(point, owner.Offset, point.Z + 90.0);
    KeepPosition(point);
    *out = point;
    return 1;
}

int CRoute::ComputeBridgeItemOffsetPoint(COORDINATE* out, int bridge, int item, double tolerance) const {
    if (out == nullptr) return 0;
    if (bridge < 0) bridge = currentBridge_;
    BRIDGE_ITEM pier;
    COORDINATE point;
    if (!GetBridgeItem(&pier, bridge, item) || !ComputeBridgeItemPoint(&point, bridge, item, tolerance)) {
        *out = COORDINATE{};
        return 0;
    }
    const double turn = pier.Type == 1 ? 90.0 : pier.Angle;
    Move(point, pier.Distance, point.Z + turn);
    *out = point;
    return 1;
}

int CRoute::ComputeCurrentBridgeItemOffsetPoint(double tolerance, COORDINATE* out, int item) const {
    return ComputeBridgeItemOffsetPoint(out, currentBridge_, item, tolerance);
}

int CRoute::ComputeBridgeAxisCoordinate(COORDINATE* out, int bridge, int item, int entry,
                                        double tolerance) const {
    if (out == nullptr) return 0;
    *out = COORDINATE{};
    if (bridge < 0) bridge = currentBridge_;
    BRIDGE_ITEM pier;
    BRIDGE_MODEL model;
    BRIDGE_AXIS axis;
    if (!GetBridgeItem(&pier, bridge, item) || !GetBridgeModelOfBridge(&model, bridge, pier.Model) ||
        !GetBridgeAxis(&axis, bridge, pier.Model, entry))
        return 0;
    COORDINATE point{};
    if (model.Type == 1) {
        point.X = axis.dx;
        point.Y = axis.dy;
    } else {
        if (!ComputeBridgeItemOffsetPoint(&point, bridge, item, tolerance)) return 0;
        // dx runs along the item's line, which the item's Angle gives even when the item itself is
        // set out square to the route.
        const ondrava::DistanceAzimuth local = ondrava::ComputeDistanceAzimuth(axis.dx, axis.dy);
        Move(point, local.distance, pier.Angle + point.Z - 90.0 + local.azimuth);
    }
    INVERSE_RESULT foot{};
    if (InverseComputePoint(&foot, point, -kWholeRoute, kWholeRoute, tolerance) < 0) return 0;
    double elevation = 0.0;
    ComputeDesignElevation(foot.Mile, foot.Offset, &elevation, kFoundationElevationMode);
    out->X = point.X;
    out->Y = point.Y;
    out->Z = elevation;
    return 1;
}
