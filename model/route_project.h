#pragma once
// The road part of an open project: its routes and the current one, the project header (name and
// password text), the project tolerance, the side-slope templates that all its routes share with the
// format version they are scrambled with, and a remembered current point.
//
// The wrappers run a computation on the current route with the project tolerance. ComputeCoordinate
// and ComputeChainageOffset remember the point they worked on, so that the queries after them (side
// slope, slope stake, tunnel over- and under-break) refer to the same point. Without a current route
// (an index out of range or an empty slot) every wrapper answers as it says and leaves the current
// point alone.
//
// The project file is read and written by files/project_file.h.

#include "model/geometry.h"
#include "model/record_array.h"
#include "model/records.h"

#include <string>

class CRoute;
class CControlPointSet;
struct SideSlopeTemplate;  // model/side_slope.h
struct SLOPE_STAKE_RESULT; // model/side_slope.h
struct TUNNEL_CONTOUR;     // model/tunnel_contour.h

class CRouteProject {
public:
    // The header: the project name (24 bytes of GBK text and a terminating zero) at its start, the
    // password text (12 bytes and a zero) 25 bytes in.
    static constexpr int kHeaderBytes = 51;
    static constexpr int kNameBytes = 24;
    static constexpr int kPasswordOffset = 25;
    static constexpr int kPasswordBytes = 12;
    // The project tolerance after Clear: the length tolerance of the model (model/geometry.h).
    static constexpr double kDefaultTolerance = ondrava::kLengthTolerance;

    // In the state Clear leaves.
    CRouteProject() = default;
    // Clear, then frees the tables of the template and route lists.
    ~CRouteProject();
    CRouteProject(const CRouteProject&) = delete;
    CRouteProject& operator=(const CRouteProject&) = delete;

    // Frees every route and template; current route -1, tolerance 0.001, version 116, the header and
    // the current point zeroed.
    void Clear();

    // ---- Routes (model/route_project.cpp) ----

    // Each slot holds a CRoute made with new, whose owner is this project; the project frees it.
    CRecordArray& Routes() { return routes_; }
    int GetRouteCount() const { return routes_.count; }
    // Null for a bad index or an empty slot.
    CRoute* GetRoute(int index) const;
    // The route at currentRoute, or null.
    CRoute* GetCurrentRoute() const { return GetRoute(currentRoute); }
    // Takes route index out of the list, clears and frees it; the current route index stays as it
    // is (whoever removes a route sets it). 1, or 0 for a bad index or an empty slot.
    int RemoveRoute(int index);
    // Index of the first route whose name equals `name` exactly; -1 when none (or for null).
    int FindRouteByName(const char* name) const;

    // ---- Shared side-slope templates (model/route_project.cpp) ----

    // Side-slope templates (kind 6, each with its kind 7 steps) of every route owned by the project,
    // held as the route store holds them and scrambled with FormatVersion().
    CRecordArray& SideSlopes() { return sideSlopes_; }
    const CRecordArray& SideSlopes() const { return sideSlopes_; }
    void ClearSideSlopes();

    int FormatVersion() const { return formatVersion_; }
    // Changes only the number: whoever re-scrambles the templates for another version sets it.
    void SetFormatVersion(int version) { formatVersion_ = version; }

    // ---- Header and settings (model/route_project.cpp) ----

    char* Name() { return header; }
    const char* Name() const { return header; }
    char* Password() { return header + kPasswordOffset; }
    const char* Password() const { return header + kPasswordOffset; }

    int currentRoute = -1;
    char header[kHeaderBytes] = {};
    double tolerance = kDefaultTolerance;
    // The last point worked on: chainage, offset as a distance (>= 0), angle to the tangent (90 on
    // the right, 270 on the left).
    double currentChainage = 0;
    double currentOffset = 0;
    double currentAngle = 0;

    // ---- Computations on the current route (model/route_project.cpp) ----

    // The point at a chainage, `offset` along tangent + angle (a negative offset with an angle below
    // 180 goes to the other side). The current point becomes (chainage, |offset|, angle as turned).
    // The route's result (the element used, negative on failure); -1 with `out` zeroed without a
    // current route.
    int ComputeCoordinate(COORDINATE* out, double angle, double chainage, double offset);
    // Design elevation at the point at `offset` along tangent + angle. A skew angle (not square to
    // the road) places the point and takes the elevation at its own square chainage and offset. The
    // route's result; 0 with *out = 0 without a current route or when the point cannot be placed.
    int ComputeDesignElevation(double* out, double angle, double chainage, double offset) const;
    // Chainage and offset of a plane point within the chainage window [from, to]; an offset below
    // 0.001 in magnitude is 0. The current point becomes (chainage, |offset|, 270 for a negative
    // offset, else 90). The route's result (negative: not found, outputs unchanged); -1 without a
    // current route.
    int ComputeChainageOffset(double* chainage, double* offset, COORDINATE point, double from, double to);
    // The station text of the current route (at most 24 bytes, no prefix); empty without one.
    std::string FormatChainage(double chainage) const;
    // Width of all plates of the side of `angle`, widened at the chainage. The route's result; 0
    // (width unchanged) without a current route.
    int GetSideWidth(float* width, double angle, double chainage) const;

    // At the current point. The side-slope template in force for a point at `elevation`: cut above
    // the section edge, fill at or below it. 1, or 0 without a current route or slope data.
    int GetSideSlopeAtPoint(double elevation, SideSlopeTemplate* out) const;
    // Where a point at `elevation` at the current point meets the side slope; the template height
    // is given as an elevation. 1 found; 0 inside a tunnel, on a bridge, not found, or without a
    // current route.
    int ComputeSlopeStake(SLOPE_STAKE_RESULT* out, double elevation) const;
    // The over- and under-break of a point at `elevation` at the current point against `contour`
    // (left at angles of 180 or more); values of 1e9 where none is found. 1, or 0 without a current
    // route.
    int ComputeTunnelPointBreak(double elevation, COORDINATE* out, const TUNNEL_CONTOUR* contour) const;

    // Item offset point and foundation point `point` of item `item` of the current bridge. The
    // route's result; 0 without a current route.
    int ComputeBridgeItemOffsetPoint(COORDINATE* out, int item) const;
    int ComputeBridgeAxisPointCoordinate(COORDINATE* out, int item, int point) const;
    // 1 when a tunnel of the current route holds the chainage, else 0.
    int IsInTunnel(double chainage) const;

private:
    CRecordArray routes_;
    int formatVersion_ = ondrava::kCurrentFormatVersion;
    CRecordArray sideSlopes_;
};
