#pragma once
// The road data query at one point of the project's current route: forward (chainage, offset and
// angle to the point) or inverse (a plane point to its chainage and offset), then the tangent
// azimuth, the design elevations of the centre line and of the point, both edge stakes, the tunnel
// contour in force and, for an inverse point with a measured elevation, its distance from the side
// slope or its over- and under-break against the tunnel contour.
//
// The query holds the offset as a distance and the angle to the tangent (degrees) as the side, 90 on
// the right and 270 on the left, as the project's current point does; QueryShownOffset and
// QueryShownAngle turn them back into the signed offset and the packed d.mmss angle of the boxes.
// Texts are GBK, numbers as the boxes show them. Messages are UTF-8 and come in the order they are
// to be shown.

#include <array>
#include <string>
#include <vector>

class CRouteProject;

namespace ondrava {

struct RouteQueryInput {
    bool inverse = false;
    double chainage = 0; // continuous chainage (forward)
    double offset = 0;   // metres, left negative (forward)
    double angleDms = 90; // packed d.mmss, 0 to 180 (forward)
    double x = 0, y = 0; // the plane point (inverse)
    double z = 0;        // its measured elevation (inverse)
};

// The break texts, in the order of their boxes.
enum RouteQueryBreak {
    kBreakInward = 0, // 向内(超)
    kBreakOutward,    // 向外(欠)
    kBreakUp,         // 向上
    kBreakDown,       // 向下
    kBreakLeft,       // 向左
    kBreakRight,      // 向右
    kBreakCount
};

// The break texts before anything is measured.
inline constexpr const char* kNoBreakText = "   ------";

struct RouteQueryResult {
    // 1 done; 0 nothing done (no current route, a number that is not finite); -1 the inverse found
    // no chainage (its message is in `messages`). Only a result of 1 carries values.
    int code = 0;
    double chainage = 0;
    double offset = 0; // a distance, >= 0
    double angle = 90; // degrees: 90 right, 270 left, or the skew angle as given
    double x = 0, y = 0;
    bool pointPlaced = false; // x and y hold the forward point (forward mode)
    // The station text of `chainage` (no prefix) when the query moved the chainage (inverse, or a
    // skew point brought onto its square section); empty when the box keeps its text.
    std::string chainageText;
    std::string azimuth;         // 方位角, d°mm′ss.s″
    std::string designElevation; // 设计高, centre line
    std::string pointElevation;  // 点高
    std::string leftX, leftY, leftWidth, leftElevation;
    std::string rightX, rightY, rightWidth, rightElevation;
    std::array<std::string, kBreakCount> breaks{};
    std::vector<std::string> messages;
};

// Runs the query on the project's current route and sets the project's current point to the one
// queried. A forward point at a skew angle is brought onto its square section when the inverse
// finds it within chainage ± |cos angle| × (offset + side width); otherwise chainage, offset and
// angle stay as given.
RouteQueryResult QueryRoute(CRouteProject& project, const RouteQueryInput& input);

// The offset as the box shows it: negative for angles above 180.
double QueryShownOffset(double offset, double angle);
// The angle as the box shows it (packed d.mmss): angles above 180 less 180.
double QueryShownAngle(double angle);

} // namespace ondrava
