/*
 * Owns a project's routes and side slope records and runs stake-out computations on the current
 * route. Placing a point by chainage and offset, or finding them from a coordinate, also stores
 * that point as chainage, unsigned offset and angle. The side slope, slope stake and tunnel break
 * computations read the stored point, so one of those two calls has to come first. The sides
 * follow the angle, with 90 on the right and 270 on the left. Without a current route each
 * computation returns its own failure value.
 */
#include "model/route_project.h"

#include "model/geometry.h"
#include "model/record_storage.h"
#include "model/route.h"
#include "model/side_slope.h"
#include "model/tunnel_contour.h"

#include <cmath>
#include <cstring>
#include <numbers>

using ondrava::kLengthTolerance;
using ondrava::kNoValue;

namespace {

bool IsLeft(double angle) {
    return angle > 180.0;
}

} // namespace

CRouteProject::~CRouteProject() {
    Clear();
}

void CRouteProject::Clear() {
    // Runs from the last slot down, because each removal shifts the later slots and would make an
    // upward loop skip routes.
    for (int i = routes_.count - 1; i >= 0; --i) {
        // An empty slot holds no route to free; it just goes.
        if (RemoveRoute(i) == 0) routes_.RemoveAt(i);
    }
    routes_.SetSize(0);
    ClearSideSlopes();
    formatVersion_ = ondrava::kCurrentFormatVersion;
    currentChainage = currentOffset = currentAngle = 0;
    currentRoute = -1;
    tolerance = kDefaultTolerance;
    std::memset(header, 0, sizeof header);
}

// ---- Routes ----

CRoute* CRouteProject::GetRoute(int index) const {
    return static_cast<CRoute*>(routes_.GetAt(index));
}

int CRouteProject::RemoveRoute(int index) {
    CRoute* route = GetRoute(index);
    if (route == nullptr) return 0;
    // The slot goes before the route is deleted, so the list never holds a dangling pointer.
    // Pointers obtained earlier from GetRoute for this index are invalid afterwards.
    routes_.RemoveAt(index);
    route->Clear(true);
    delete route;
    return 1;
}

int CRouteProject::FindRouteByName(const char* name) const {
    if (name == nullptr) return -1;
    for (int i = 0; i < routes_.count; ++i) {
        const CRoute* route = GetRoute(i);
        // The comparison is case-sensitive and stops at the size of the name field, so a field
        // filled without a terminator is not read past its end. The first match wins.
        if (route != nullptr && std::strncmp(route->name, name, sizeof route->name) == 0) return i;
    }
    return -1;
}

void CRouteProject::ClearSideSlopes() {
    ondrava::FreeRecordList(sideSlopes_, RK_SIDE_SLOPES);
}

// ---- Computations on the current route ----

int CRouteProject::ComputeCoordinate(COORDINATE* out, double angle, double chainage, double offset) {
    const CRoute* route = GetCurrentRoute();
    if (route == nullptr) {
        // -1 is the route's own "no elements": 0 would read as a point found on element 0.
        if (out != nullptr) *out = COORDINATE{};
        return -1;
    }
    // A negative offset means the opposite side: -5 at 90 becomes 5 at 270. An angle of 180 or
    // more already points left and is kept, so -5 at 270 is also 5 on the left.
    if (offset < 0 && angle < 180.0) angle += 180.0;
    // The point is stored before the route computes, so it changes even when the route then
    // reports a failure.
    currentChainage = chainage;
    currentOffset = std::fabs(offset);
    currentAngle = angle;
    return route->ComputeCoordinate(out, std::fabs(offset), angle, chainage, tolerance);
}

// Reduces the point to a square chainage and a signed offset for the route's own method, and
// leaves the stored current point alone. A result of 0 does not always mean that out is zero:
// before the start of the profile the route still writes an elevation.
int CRouteProject::ComputeDesignElevation(double* out, double angle, double chainage, double offset) const {
    const CRoute* route = GetCurrentRoute();
    if (route == nullptr) {
        if (out != nullptr) *out = 0;
        return 0;
    }
    if (offset < 0) {
        if (angle < 180.0) angle += 180.0;
        offset = -offset;
    }
    // Square means within the tolerance of 90 or 270. Points on the centre line need no
    // conversion, and an offset of kNoValue must reach the route unchanged, since there it asks
    // for the bare grade line.
    const bool skew = angle < 180.0 ? std::fabs(angle - 90.0) > kLengthTolerance : std::fabs(angle - 270.0) > kLengthTolerance;
    if (skew && offset > kLengthTolerance && offset < kNoValue) {
        // The elevation belongs to where the point lies, so it is taken at the point's own square
        // chainage and offset.
        COORDINATE placed;
        if (route->ComputeCoordinate(&placed, offset, angle, chainage, tolerance) < 0) {
            if (out != nullptr) *out = 0;
            return 0;
        }
        // The square chainage lies at most `offset` behind the given one when the point lies
        // behind it, and ahead of it otherwise; the window starts there so that a route that comes
        // back near itself does not offer an earlier foot.
        const double along = std::cos(angle * std::numbers::pi / 180.0) * offset;
        // On a straight, 10 at 120 degrees from chainage 100 gives along = -5, so the search
        // starts at 90 and finds the foot at 95 with offset 8.66. At 60 degrees the foot is at 105
        // and the search starts at 100.
        const double from = along < 0 ? chainage - offset : chainage;
        INVERSE_RESULT square;
        // If no foot is found, the given chainage, angle and offset are used as they stand.
        if (route->InverseComputePoint(&square, placed, from, kNoValue, tolerance) >= 0) {
            chainage = square.Mile;
            angle = square.Offset < 0 ? 270.0 : 90.0;
            offset = std::fabs(square.Offset);
        }
    }
    return route->ComputeDesignElevation(chainage, IsLeft(angle) ? -offset : offset, out, 0);
}

int CRouteProject::ComputeChainageOffset(double* chainage, double* offset, COORDINATE point, double from,
                                         double to) {
    const CRoute* route = GetCurrentRoute();
    if (route == nullptr) return -1;
    INVERSE_RESULT found;
    const int result = route->InverseComputePoint(&found, point, from, to, tolerance);
    // On failure neither the outputs nor the stored point are touched, unlike in
    // ComputeCoordinate.
    if (result < 0) return result;
    // Tiny offsets become exactly zero, so noise of either sign gives a centre line point stored
    // with angle 90.
    const double signedOffset = std::fabs(found.Offset) < kLengthTolerance ? 0.0 : found.Offset;
    currentChainage = found.Mile;
    currentOffset = std::fabs(signedOffset);
    currentAngle = signedOffset < 0 ? 270.0 : 90.0;
    if (chainage != nullptr) *chainage = found.Mile;
    if (offset != nullptr) *offset = signedOffset;
    return result;
}

std::string CRouteProject::FormatChainage(double chainage) const {
    const CRoute* route = GetCurrentRoute();
    return route == nullptr ? std::string() : route->FormatChainage(chainage, 24, false);
}

int CRouteProject::GetSideWidth(float* width, double angle, double chainage) const {
    const CRoute* route = GetCurrentRoute();
    if (route == nullptr) return 0;
    return route->GetSideWidth(width, -1, angle, true, chainage);
}

int CRouteProject::GetSideSlopeAtPoint(double elevation, SideSlopeTemplate* out) const {
    const CRoute* route = GetCurrentRoute();
    if (route == nullptr) return 0;
    const bool left = IsLeft(currentAngle);
    float width = 0;
    route->GetSideWidth(&width, -1, currentAngle, true, currentChainage);
    double edge = 0;
    route->ComputeDesignElevation(currentChainage, left ? -width : width, &edge, 0);
    // Height is relative to the road edge: elevation 105.0 over an edge at 102.5 gives 2.5, and a
    // point below the edge gives a negative height.
    const auto height = static_cast<float>(elevation - edge);
    return route->GetSideSlopeAtChainage(currentChainage, left ? -1.0f : 1.0f, out, height);
}

int CRouteProject::ComputeSlopeStake(SLOPE_STAKE_RESULT* out, double elevation) const {
    const CRoute* route = GetCurrentRoute();
    if (route == nullptr || out == nullptr) return 0;
    const double chainage = currentChainage;
    // Tunnels and bridges have no side slopes.
    if (route->FindTunnelByChainage(chainage) >= 0 || route->FindBridgeByChainage(chainage) >= 0) return 0;

    double angle = currentAngle;
    const double offset = currentOffset;
    if (offset < 0 && angle < 180.0) angle += 180.0;
    // A point on the centre line belongs to the side that has plates.
    if (std::fabs(offset) < kLengthTolerance && route->GetSideTransectIndex(angle, 0) < 0)
        angle = angle >= 180.0 ? angle - 180.0 : angle + 180.0;
    if (offset < 0) angle = 270.0;
    const bool left = IsLeft(angle);

    float width = 0;
    route->GetSideWidth(&width, -1, angle, true, chainage);
    double edge = 0;
    ComputeDesignElevation(&edge, angle, chainage, width);
    // The edge elevation is taken at the full side width, so this height and the located template
    // share the edge as their origin.
    const auto height = static_cast<float>(elevation - edge);

    SideSlopeTemplate slope;
    route->GetSideSlopeAtChainage(chainage, left ? -1.0f : 1.0f, &slope, height);
    const auto pointOffset = static_cast<float>(left ? -std::fabs(offset) : std::fabs(offset));
    if (!LocatePointOnSideSlope(height, pointOffset, out, width, slope.factors)) return 0;
    out->chainage = chainage;
    // The locator measures the template from the edge; as an elevation it stands on the edge's.
    out->templateHeight = static_cast<float>(out->templateHeight + edge);
    return 1;
}

// Returns 1 whenever there is a route and an output, whatever the route finds. The kNoValue
// presets mark coordinates the route did not fill, so callers have to check for them.
int CRouteProject::ComputeTunnelPointBreak(double elevation, COORDINATE* out, const TUNNEL_CONTOUR* contour) const {
    const CRoute* route = GetCurrentRoute();
    if (route == nullptr || out == nullptr) return 0;
    out->X = out->Y = out->Z = kNoValue;
    const double offset = currentAngle >= 180.0 ? -currentOffset : currentOffset;
    route->ComputeTunnelPointBreak(out, contour, offset, elevation, currentChainage);
    return 1;
}

int CRouteProject::ComputeBridgeItemOffsetPoint(COORDINATE* out, int item) const {
    const CRoute* route = GetCurrentRoute();
    return route == nullptr ? 0 : route->ComputeCurrentBridgeItemOffsetPoint(tolerance, out, item);
}

int CRouteProject::ComputeBridgeAxisPointCoordinate(COORDINATE* out, int item, int point) const {
    const CRoute* route = GetCurrentRoute();
    return route == nullptr ? 0 : route->ComputeBridgeAxisCoordinate(out, -1, item, point, tolerance);
}

int CRouteProject::IsInTunnel(double chainage) const {
    const CRoute* route = GetCurrentRoute();
    // Index 0 is a valid tunnel, hence the comparison with zero rather than a truth test.
    return route != nullptr && route->FindTunnelByChainage(chainage) >= 0 ? 1 : 0;
}
