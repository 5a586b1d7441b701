#pragma once
// What the CAD import makes of the entities the user picked in the CAD program: their segments, and
// from them the records of the page the import runs on: intersection points, line elements, the items
// of a tunnel contour template, or the ground points of a measured cross section. Plain functions on
// a route; the command (views/cad_import.cpp) asks the questions and rebuilds what depends on them.
//
// Frames: a CAD point (x east, y north) becomes the program's X (north) = y and Y (east) = x. Arcs of
// the CAD program run counter-clockwise from their start to their end point; a polyline segment
// carries the bulge of its first vertex (tan of a quarter of its central angle, positive counter-
// clockwise). A CAD turn counter-clockwise is a turn to the left in the program, whose radii are
// negative to the left: an element's radii are minus the CAD radius.
//
// What the CAD program hands over is taken as hostile: entities of other types give nothing, a
// polyline's odd last coordinate is no vertex, a missing bulge is 0, a segment with a non-finite value
// is left out, an arc or bulge whose radius is below 0.001 is a straight, and a record that would hold
// a non-finite value is not stored. An arc turns counter-clockwise about its centre from its start to
// its end, by less than a full circle; an arc whose centre is not finite or lies off the circle
// through its ends by more than kLengthTolerance gives no segment, since its turn cannot be told.

#include "drawing/acad_link.h"
#include "model/geometry.h"

#include <string>
#include <vector>

class CRoute;

namespace ondrava {

// Two imported points closer than this in both coordinates are the same point.
inline constexpr double kCadSamePoint = kLengthTolerance;
// An element whose start lies further than this from the end before it does not join it.
inline constexpr double kCadJoinDistance = 0.01;

// The CAD point in the program's frame.
PlanePoint FromCad(double cadX, double cadY);

// One piece of a picked entity, in the program's frame.
struct CadSegment {
    PlanePoint start;
    PlanePoint end;
    bool arc = false;    // of an arc entity (counter-clockwise in the CAD drawing)
    double radius = 0.0; // the arc's radius (its magnitude)
    double bulge = 0.0;  // of a polyline segment
    PlanePoint centre;   // of an arc
};

// A line one segment, an arc one with its radius and centre, a polyline one per pair of consecutive vertices
// with the bulge of the pair's first vertex; other types none.
std::vector<CadSegment> EntitySegments(const AcadEntity& entity);
// The segments of every entity, in order.
int CountCadSegments(const std::vector<AcadEntity>& entities);

// A segment as a curve of the program: its length along the curve, its radius in the CAD sense
// (positive counter-clockwise, 0 a straight) and its start azimuth.
struct CadCurve {
    double length = 0.0;
    double radius = 0.0;
    double azimuth = 0.0;
};
// A straight: the chord. A curve of central angle t: length |R| t, start azimuth the chord's plus
// t / 2 towards the outside (chord azimuth + length × 90 / (R π) degrees); an arc's t is its turn
// about its centre, and from a bulge b the half angle h = 2 atan b gives R = chord / (2 sin h) with
// the sign of b.
CadCurve SegmentCurve(const CadSegment& segment);

// ---- Intersection points ----

// Each segment's start point becomes a point when it is the first or lies apart from the end of the
// segment before (kCadSamePoint), each end point always; named "0", "1", ... in order and appended to
// the route's points. The number appended.
int AddCadJdPoints(CRoute& route, const std::vector<AcadEntity>& entities);
// Puts the last `count` points in reverse order; the points before them keep theirs.
void ReverseLastJds(CRoute& route, int count);

// ---- Line elements ----

// One element per entity, appended, start azimuth entered: a line a straight, an arc or a two-vertex
// polyline a circular arc (a straight without bulge), a polyline of more vertices one spiral from its
// first to its last vertex, its length that of its segments. Radii are minus the CAD radius. An
// element whose end lies nearer to the end before it than its start does runs the other way (a
// straight turned by 180 degrees, an arc walked back). When the import's first element is the
// route's only one, a line or an arc, and the next entity's nearer end lies nearer to its start than
// to its end, it runs the other way. A spiral starts at the end radius of the element this import
// made before it (0 after a straight), with the azimuth at the end of the element before it when it
// starts within kCadJoinDistance of that end (else along its first chord), and ends straight, unless
// a curve follows: then it ends at the
// curve's radius, where that does not turn against its start radius, and the route's first element
// takes its start azimuth back from the curve's by the spiral's turn. `tolerance` is the series
// tolerance of spiral points. The number appended.
int AddCadRoadElements(CRoute& route, const std::vector<AcadEntity>& entities, double tolerance);

// ---- Tunnel contour template items ----

// Side sign of a template side: -1 for the left (side 1), +1 otherwise.
int CadSideSign(int side);
// Deletes every item of template `model` on `side` (radius × side sign positive). The number deleted.
int DeleteSideModelItems(CRoute& route, int model, int side);
// Each segment becomes an item of template `model`: dx, dy the differences of the program's X and Y
// (an arc's negated on the right side, since it runs counter-clockwise), radius the curve's magnitude
// or 1e9 for a straight, negated on the left side; central angle 0. The number appended.
int AddCadModelItems(CRoute& route, int model, int side, const std::vector<AcadEntity>& entities);
// Walks the last `count` items of the side the other way: in reverse order, dx and dy negated, the
// radius kept; the side's items before them and the other side's stay as they are.
void ReverseLastSideModelItems(CRoute& route, int model, int side, int count);

// ---- Ground points of a measured cross section ----

struct CadGroundPoint {
    double offset = 0.0;
    double elevation = 0.0;
};
// The vertical ratio typed: a number above 0, else (empty, 0 or less, no number) 1.
double CadVerticalRatio(const std::string& answer);
// The base elevation typed, read as atof reads it; `fallback` for an empty (or blank) answer.
double CadBaseElevation(const std::string& answer, double fallback);
// Each line's start and end point and each polyline vertex (CAD x, y) gives offset x - x0 and
// elevation H0 + (y - y0) / ratio from the base point (x0, y0) on the centre line at elevation H0;
// sorted by offset, a point equal to an earlier one within kCadSamePoint in both values dropped.
std::vector<CadGroundPoint> CadGroundPoints(const std::vector<AcadEntity>& entities, const AcadPoint& base,
                                            double baseElevation, double ratio);

} // namespace ondrava
