// The route as a JSON document, written: CRoute::WriteJson. Its reader, with the same keys, is
// files/route_json_read.cpp.
//
// One writer per record kind. The writer walks the route through its typed accessors and stops at the
// first value RapidJSON refuses.

#include "files/route_json_keys.h"
#include "model/geometry.h"
#include "model/route.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>
#include <string>
#include <vector>

using ondrava::ComputeDistanceAzimuth;
using ondrava::DistanceAzimuth;
using ondrava::kLengthTolerance;
using ondrava::kPi;

namespace {

using namespace ondrava::route_json;

// ---- Writing ----

class JsonOut {
public:
    // writer_ keeps a reference to buffer_, so buffer_ is declared before it and is already built
    // when this initializer runs.
    JsonOut() : writer_(buffer_) { writer_.SetIndent(' ', 4); }

    // The flag only ever goes from true to false. After the first refusal the && chains skip the
    // writer altogether, so callers need no checks of their own and WriteJson asks once, at the
    // end.
    bool Ok() const { return ok_; }
    void BeginObject() { ok_ = ok_ && writer_.StartObject(); }
    void EndObject() { ok_ = ok_ && writer_.EndObject(); }
    // The key must go out before the array opens, since RapidJSON expects a key before each value
    // of an object. Array elements have none and use the BeginObject without a key.
    void BeginArray(const char* key) {
        Key(key);
        ok_ = ok_ && writer_.StartArray();
    }
    void EndArray() { ok_ = ok_ && writer_.EndArray(); }
    void BeginObject(const char* key) {
        Key(key);
        BeginObject();
    }
    // RapidJSON's writer refuses NaN and infinity under its default flags, so a single such value
    // in a record turns ok_ off and WriteJson returns an empty string.
    void Number(const char* key, double value) {
        Key(key);
        ok_ = ok_ && writer_.Double(value);
    }
    void Int(const char* key, int value) {
        Key(key);
        ok_ = ok_ && writer_.Int(value);
    }
    void Bool(const char* key, bool value) {
        Key(key);
        ok_ = ok_ && writer_.Bool(value);
    }
    // The length is passed along, so the text needs no terminating zero. That matters for views
    // into fixed fields, which may be filled to the last byte.
    void Text(const char* key, std::string_view utf8) {
        Key(key);
        ok_ = ok_ && writer_.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
    }
    // A record's name: GBK in the record, UTF-8 in the document.
    template <std::size_t N> void Name(const char* key, const char (&field)[N]) {
        // FieldText stops at the first zero byte or at the end of the array. The converted text
        // lives until the end of this statement, long enough for the writer to copy it into its
        // buffer.
        Text(key, ondrava::GbkToUtf8(FieldText(field)));
    }
    void GbkText(const char* key, std::string_view gbk) { Text(key, ondrava::GbkToUtf8(gbk)); }
    // The displayed station of a continuous chainage and whether it lies in a repeated zone.
    void Mile(const CRoute& route, double chainage) {
        // The chainage parameter is a copy, so turning it into the displayed station leaves the
        // record untouched. The conversion has to run before the number is written. "Dir" is what
        // lets the reader tell two places with the same displayed station apart.
        const bool repeated = route.ToDisplayChainage(chainage);
        Number("Mile", chainage);
        Text("Dir", repeated ? "B" : "F");
    }

    // The document with CR LF line ends; a line break inside a JSON string is always escaped.
    std::string Result() const {
        std::string text;
        const std::string_view written(buffer_.GetString(), buffer_.GetSize());
        // One sixteenth more leaves room for the added carriage returns: 1600 bytes reserve 1700.
        // It is only an estimate, and the string still grows when the lines are shorter than that.
        text.reserve(written.size() + written.size() / 16);
        for (const char c : written) {
            // The writer ends its lines with a bare LF, so "{", LF, "}" becomes "{", CR, LF, "}".
            // No string value is altered, because its own breaks are already written as backslash
            // sequences.
            if (c == '\n') text += '\r';
            text += c;
        }
        return text;
    }

private:
    // Returns nothing: a refused key turns ok_ off, and the value call that follows is then
    // skipped.
    void Key(const char* key) { ok_ = ok_ && writer_.Key(key); }

    rapidjson::StringBuffer buffer_;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer_;
    bool ok_ = true;
};

// The spiral parameter A of one side of an intersection point: L the spiral length, R the circle's
// radius, Rs the radius where the spiral meets the tangent side (0: the tangent itself).
double SpiralParameter(double length, double radius, double spiralRadius) {
    // The sign of a radius tells the turn, not the size, so the formula works on magnitudes.
    const double l = std::fabs(length), r = std::fabs(radius), rs = std::fabs(spiralRadius);
    // Without a length there is no spiral, and with equal radii at both ends the curvature does
    // not change. Leaving here also keeps the division below from meeting a zero difference.
    if (l <= kLengthTolerance || std::fabs(rs - r) <= kLengthTolerance) return 0.0;
    double k;
    if (r < kLengthTolerance) {
        // Here the circle side has no radius, so the other end alone sets the curvature.
        k = rs;
    } else if (rs < kLengthTolerance) {
        // A full spiral from the tangent, A² = L R: a length of 50 and a radius of 200 give A =
        // 100.
        k = r;
    } else {
        // A spiral between two curved ends. With R = 200, Rs = 600 and L = 48, k is 200 * 600 /
        // 400 = 300 and A is the root of 14400, which is 120.
        k = r * rs / std::fabs(rs - r);
    }
    return std::sqrt(l * k);
}

// The name is still GBK, so callers write it with GbkText. An index the route does not accept
// gives an empty name, which the reader's Unmatched turns back into -1.
std::string TemplateName(const CRoute& route, int index) {
    SIDE_SLOPE slope{};
    return route.GetSideSlope(&slope, index) ? std::string(FieldText(slope.Name)) : std::string();
}

// The same index to name step as TemplateName, for the three template references of a tunnel
// change point.
std::string TunnelModelName(const CRoute& route, int index) {
    TUNNEL_MODEL model{};
    return route.GetTunnelModel(&model, index) ? std::string(FieldText(model.Name)) : std::string();
}

// The stations of a break go out as stored, through Number and not through Mile, so they carry no
// "Dir" and the reader takes them back without conversion.
void WriteBreakChains(JsonOut& out, const CRoute& route) {
    out.BeginObject("BreakChain");
    out.BeginArray("BreakPiles");
    for (int i = 0, n = route.GetRecordCount(RK_BREAK_PILES); i < n; ++i) {
        BREAK_CHAIN chain{};
        route.GetBreakChain(&chain, i);
        out.BeginObject();
        // A label for people, such as "1234.500" for 1234.5. The reader takes only the two numbers
        // below, which keep their full precision.
        out.Text("Name", ondrava::FormatC("%5.3f", chain.FrontMile));
        out.Number("FrontMile", chain.FrontMile);
        out.Number("BackMile", chain.BackMile);
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
}

// Intersection points are one of the two forms of the alignment; WriteJson writes either these or
// the elements, not both.
void WriteJds(JsonOut& out, const CRoute& route) {
    out.BeginObject("JDLine");
    out.BeginArray("Jds");
    for (int i = 0, n = route.GetRecordCount(RK_JDS); i < n; ++i) {
        JD_POINT jd{};
        route.GetJd(&jd, i, true);
        out.BeginObject();
        out.Name("Name", jd.Name);
        out.Number("N", jd.N);
        out.Number("E", jd.E);
        out.Number("Mile", jd.Mile);
        out.Number("Radius", jd.Radius);
        out.Number("SpiralIn", jd.SpiralInLength);
        out.Number("SpiralOut", jd.SpiralOutLength);
        // The document carries the parameter A and not the radius at the far end of the spiral. On
        // reading, StoredParameter decides from A, length and radius what goes back into the
        // field.
        out.Number("ParameterIn", SpiralParameter(jd.SpiralInLength, jd.Radius, jd.SpiralInStartRadius));
        out.Number("ParameterOut", SpiralParameter(jd.SpiralOutLength, jd.Radius, jd.SpiralOutEndRadius));
        // A negative radius marks a virtual point. The reader drops the sign of "Radius", so this
        // flag is what brings the mark back, as a radius of -1 with no spirals.
        out.Bool("VirtualTag", jd.Radius < 0.0);
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
}

// In the document -1 stands for no radius, and the turn is left to "Direction": 0 gives -1, and
// both 300 and -300 give 300. SignedRadius in the reader is the inverse.
double RadiusOut(double radius) {
    return radius == 0.0 ? -1.0 : std::fabs(radius);
}

// Only the first element's position and chainage are written. Later ones follow from lengths and
// radii, and ReadJson has them recomputed after reading.
void WriteElements(JsonOut& out, const CRoute& route) {
    out.BeginObject("SectionLine");
    ROAD_ELEMENT first{};
    route.GetElement(&first, 0);
    out.BeginObject("Start");
    out.Number("N", first.N);
    out.Number("E", first.E);
    out.Number("Mile", first.Mile);
    // Azimuths are degrees in the records and radians in the document: 90 goes out as about
    // 1.5708.
    out.Number("StartAzi", first.Azimuth * kRadiansPerDegree);
    out.EndObject();
    out.BeginArray("Sections");
    for (int i = 0, n = route.GetRecordCount(RK_SECTIONS); i < n; ++i) {
        ROAD_ELEMENT element{};
        route.GetElement(&element, i);
        const double start = element.StartRadius, end = element.EndRadius;
        // Two zero radii make a line, two equal nonzero ones an arc, anything else a spiral: (0,
        // 0) is "L", (300, 300) is "A", (0, 300) is "S". The reader does not look at "Type"; the
        // radii alone carry the shape.
        const char* type = start == 0.0 && end == 0.0 ? "L" : start == end ? "A" : "S";
        out.BeginObject();
        out.Text("Type", type);
        // One turn serves both ends, because a spiral from a tangent has a zero radius at one of
        // them: (0, -300) gives "L". A straight line gets "R", where the turn has no effect.
        out.Text("Direction", start < 0.0 || end < 0.0 ? "L" : "R");
        // The azimuth below is written for each element, but for those after the first the reader
        // takes it only when this flag is true.
        out.Bool("UserDefinedAzi", element.AzimuthEntered == 1);
        out.Number("Offset", element.LateralOffset);
        out.Number("StartAzi", element.Azimuth * kRadiansPerDegree);
        out.Number("RadiusIN", RadiusOut(start));
        out.Number("RadiusOut", RadiusOut(end));
        out.Number("Length", element.Length);
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
}

void WriteProfile(JsonOut& out, const CRoute& route) {
    out.BeginObject("RoadProfile");
    out.BeginArray("ProfileDatas");
    for (int i = 0, n = route.GetRecordCount(RK_PROFILE_DATAS); i < n; ++i) {
        GRADE_POINT point{};
        route.GetGradePoint(&point, i);
        out.BeginObject();
        out.Mile(route, point.Mile);
        out.Number("H", point.Elevation);
        out.Number("Radius", point.Radius);
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
}

// Superelevation and widening points share one record type and differ in the array's key and in
// the key and unit of the value, so a new RouteKind needs its own case in both places.
void WriteChangePoints(JsonOut& out, const CRoute& route, RouteKind kind) {
    const bool widening = kind == RK_WIDE_PLUS_POINTS;
    out.BeginArray(widening ? "WidePlusPoints" : "SuperElePoints");
    for (int i = 0, n = route.GetRecordCount(kind); i < n; ++i) {
        PLATE_CHANGE_POINT point{};
        route.GetRecord(kind, &point, i);
        TRANSECT_PLATE plate{};
        // The plate's name and side are written next to its index, so that the reader can still
        // find the plate when "nSection" cannot be used.
        route.GetTransect(&plate, point.nSection);
        out.BeginObject();
        out.Name("Name", plate.Name);
        out.Text("Direction", plate.Direction == SS_RIGHT ? "R" : "L");
        out.Mile(route, point.Mile);
        out.Int("nSection", point.nSection);
        if (widening) {
            out.Number("Wide", point.value);
        } else {
            // Cross slopes are percent in the records and plain ratios in the document: 2 goes out
            // as 0.02. A widening is a length and is written unscaled.
            out.Number("Slope", point.value / 100.0);
        }
        // The document counts transitions from 1 in another order of codes: stored 1 becomes 2, 2
        // becomes 3, and anything else 1. ChangePoints in the reader holds the inverse, and the
        // two must change together.
        out.Int("Gradient", point.Gradient == 1 ? 2 : point.Gradient == 2 ? 3 : 1);
        out.EndObject();
    }
    out.EndArray();
}

// The plates go out in index order, one entry per record, because "nSection" of the change points
// is a position in this array.
void WriteTransects(JsonOut& out, const CRoute& route) {
    out.BeginObject("RoadTransect");
    out.BeginArray("Transects");
    for (int i = 0, n = route.GetRecordCount(RK_TRANSECTS); i < n; ++i) {
        TRANSECT_PLATE plate{};
        route.GetTransect(&plate, i);
        out.BeginObject();
        out.Name("Name", plate.Name);
        out.Number("Wide", plate.Wide);
        out.Number("Slope", plate.Slope / 100.0);
        out.Number("Thick", plate.Thick);
        out.Number("Curb", plate.Curb);
        out.Text("Direction", plate.Direction == SS_LEFT ? "L" : "R");
        out.Bool("Main", plate.Main == 1);
        out.EndObject();
    }
    out.EndArray();
    WriteChangePoints(out, route, RK_SUPER_ELE_POINTS);
    WriteChangePoints(out, route, RK_WIDE_PLUS_POINTS);
    out.EndObject();
}

// One template's steps as segments of a line that starts at (0, 0) beside the road, x outward and y
// up; a fill template runs down.
void WriteSegments(JsonOut& out, const CRoute& route, int index, int type) {
    // The record's type 0 is a fill, as in the "Type" text of WriteSideSlopes.
    const double d = type != 0 ? 1.0 : -1.0;
    double x = 0.0, y = 0.0;
    // Each segment starts where the last one ended: x and y are captured by reference and moved
    // only after the segment is written. The end points in the calls below are worked out first,
    // from the old position.
    auto segment = [&](const char* name, int segmentType, double ex, double ey) {
        out.BeginObject();
        out.Text("Name", name);
        out.Int("Type", segmentType);
        out.Number("Sx", x);
        out.Number("Sy", y);
        out.Number("Ex", ex);
        out.Number("Ey", ey);
        out.EndObject();
        x = ex;
        y = ey;
    };
    out.BeginArray("Factors");
    for (int i = 0, n = route.GetRecordCount(RK_SLOPE_FACTORS, index); i < n; ++i) {
        SLOPE_FACTOR step{};
        route.GetSlopeFactor(&step, i, index);
        const double f1 = step.p1, f2 = step.p2, f3 = step.p3, f4 = step.p4, f5 = step.p5;
        switch (step.Type) {
        case SFT_PLATFORM:
            // f1 is the width and f2 the cross slope in percent. A width of 2 at 3 percent rises
            // 0.06 in a cut and falls 0.06 in a fill.
            segment(kPlatformName, kSegmentPlatform, x + f1, y + d * f1 * f2 / 100.0);
            break;
        case SFT_RECT_DITCH:
            // A ditch is dug downward in cut and fill alike, so d is left out. With 0.6, 0.4 and
            // 0.6 the line runs (0, 0), (0, -0.6), (0.4, -0.6), (0.4, 0). The three segment types
            // in this order are what the reader needs to join them into one step.
            segment(kRectDitchName, kSegmentDitchIn, x, y - f1);
            segment(kRectDitchName, kSegmentDitchBottom, x + f2, y);
            segment(kRectDitchName, kSegmentDitchOut, x, y + f3);
            break;
        case SFT_TRAPEZOID_DITCH:
            // f1 and f2 are the depth and width of the inner wall, f3 the bottom width, f4 and f5
            // the height and width of the outer wall.
            segment(kTrapezoidDitchName, kSegmentDitchIn, x + f2, y - f1);
            segment(kTrapezoidDitchName, kSegmentDitchBottom, x + f3, y);
            segment(kTrapezoidDitchName, kSegmentDitchOut, x + f5, y + f4);
            break;
        case SFT_FIXED_HEIGHT_SLOPE:
            // f1 is the height and f2 the horizontal run per unit of height: 8 at 1.5 goes 12
            // outward and 8 up or down. The absolute value keeps the line running away from the
            // road.
            segment(kFixedHeightName, kSegmentSlope, x + std::fabs(f1 * f2), y + d * f1);
            break;
        case SFT_FREE_SLOPE:
            // A free slope has a ratio but no height of its own, so a ratio of 1.5 is drawn as 30
            // outward over the fixed height of 20. The reader gets the ratio back by dividing the
            // two.
            segment(kFreeSlopeName, kSegmentSlope, x + std::fabs(f1) * kFreeSlopeHeight,
                    y + d * kFreeSlopeHeight);
            break;
        default:
            break; // a step the computations skip has no shape to exchange
        }
    }
    out.EndArray();
}

void WriteSideSlopes(JsonOut& out, const CRoute& route, bool withSlopeData) {
    out.BeginObject("RoadSideSlope");
    out.BeginArray("SideSlopes");
    for (int i = 0, n = route.GetRecordCount(RK_SIDE_SLOPES); i < n; ++i) {
        SIDE_SLOPE slope{};
        route.GetSideSlope(&slope, i);
        out.BeginObject();
        out.BeginObject("Slope");
        out.BeginObject("Info");
        out.Name("Name", slope.Name);
        out.Text("Type", slope.Type == 0 ? "Fill" : "Cut");
        out.EndObject();
        // The template's type goes along because it sets whether the steps run up or down.
        WriteSegments(out, route, i, slope.Type);
        out.EndObject();
        out.EndObject();
    }
    out.EndArray();
    if (withSlopeData) {
        out.BeginArray("SlopeDatas");
        // The records are kept in one list per side, but the document has a single array, left
        // rows first. "Direction" is what sorts them again on reading.
        for (const int side : {1, 2}) {
            for (int i = 0, n = route.GetRecordCount(RK_SLOPE_DATAS, side); i < n; ++i) {
                SLOPE_DATA data{};
                route.GetSlopeData(&data, i, side);
                out.BeginObject();
                out.Int("Gradient", data.Gradient);
                out.Mile(route, data.Mile);
                out.Text("Direction", side == 2 ? "R" : "L");
                // References are exchanged as names, not indexes, since the reader skips templates
                // whose name the route already has and positions may shift.
                out.GbkText("Tian", TemplateName(route, data.FillTemplate));
                out.GbkText("Wa", TemplateName(route, data.CutTemplate));
                out.EndObject();
            }
        }
        out.EndArray();
    }
    out.EndObject();
}

void WriteConstructs(JsonOut& out, const CRoute& route) {
    out.BeginObject("RoadConstruct");
    out.BeginArray("Constructs");
    for (int i = 0, n = route.GetRecordCount(RK_CONSTRUCTS); i < n; ++i) {
        // The record as stored: the exchange carries what was typed, not what the computations read.
        CONSTRUCT construct{};
        route.GetRecord(RK_CONSTRUCTS, &construct, i);
        out.BeginObject();
        out.Mile(route, construct.Mile);
        out.Number("Angle", construct.Angle * kRadiansPerDegree);
        out.Number("FrontWidth", construct.FrontWidth);
        out.Number("BackWidth", construct.BackWidth);
        out.Number("LeftLength", construct.LeftLength);
        out.Number("RightLength", construct.RightLength);
        out.Number("CenterHeight", construct.CenterHeight);
        out.Number("Slope", construct.Slope / 100.0);
        out.Int("Type", construct.Type);
        // A square structure is "V" and every other value "S", the same two-way split the reader
        // makes.
        out.Text("MakeType", construct.MakeType == CM_SQUARE ? "V" : "S");
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
}

// Each bridge holds its models, and each model its axes; the items follow and name the model they
// use. The reader relies on that nesting, not on the order of the keys.
void WriteBridges(JsonOut& out, const CRoute& route) {
    out.BeginObject("RoadBridge");
    out.BeginArray("Bridges");
    for (int b = 0, n = route.GetRecordCount(RK_BRIDGES); b < n; ++b) {
        BRIDGE bridge{};
        route.GetBridge(&bridge, b);
        out.BeginObject();
        out.BeginObject("Info");
        out.Mile(route, bridge.Mile);
        out.Name("Name", bridge.Name);
        out.Int("Type", bridge.Type);
        out.Number("Length", bridge.Length);
        out.Number("leftWidth", bridge.leftWidth);
        out.Number("rightWidth", bridge.rightWidth);
        out.Number("Offset", bridge.Offset);
        out.EndObject();
        out.BeginArray("Models");
        const int modelCount = route.GetRecordCount(RK_BRIDGE_MODELS, b);
        for (int m = 0; m < modelCount; ++m) {
            BRIDGE_MODEL model{};
            route.GetBridgeModelOfBridge(&model, b, m);
            out.BeginObject();
            out.BeginObject("Info");
            out.Name("Name", model.Name);
            out.Int("Type", model.Type);
            out.EndObject();
            out.BeginArray("Axis");
            // No count is asked for here: the loop ends when GetBridgeAxis refuses the next index.
            for (int a = 0;; ++a) {
                BRIDGE_AXIS axis{};
                if (!route.GetBridgeAxis(&axis, b, m, a)) break;
                out.BeginObject();
                out.Name("Name", axis.Name);
                out.Int("Type", axis.Type);
                out.Number("dx", axis.dx);
                out.Number("dy", axis.dy);
                out.Number("diameter", axis.diameter);
                out.Number("z", axis.z);
                out.EndObject();
            }
            out.EndArray();
            out.EndObject();
        }
        out.EndArray();
        out.BeginArray("Items");
        for (int i = 0, items = route.GetRecordCount(RK_BRIDGE_ITEMS, b); i < items; ++i) {
            BRIDGE_ITEM item{};
            route.GetBridgeItem(&item, b, i);
            BRIDGE_MODEL model{};
            route.GetBridgeModelOfBridge(&model, b, item.Model);
            out.BeginObject();
            out.Mile(route, item.Mile);
            out.Name("Name", item.Name);
            // Under an item "Axis" is the name of the model it stands on, whereas inside "Models"
            // the same key holds an array. The reader finds the model by this name within the same
            // bridge.
            out.Name("Axis", model.Name);
            out.Number("Angle", item.Angle * kRadiansPerDegree);
            out.Number("Distance", item.Distance);
            out.Number("Z", item.Z);
            out.Int("Type", item.Type);
            out.EndObject();
        }
        out.EndArray();
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
}

void WriteTunnels(JsonOut& out, const CRoute& route) {
    out.BeginObject("RoadTunnel");
    out.BeginArray("Models");
    for (int m = 0, n = route.GetRecordCount(RK_TUNNEL_MODELS); m < n; ++m) {
        TUNNEL_MODEL model{};
        route.GetTunnelModel(&model, m);
        out.BeginObject();
        out.BeginObject("Info");
        out.Name("Name", model.Name);
        out.Int("Type", model.Type);
        out.Number("Distance", model.Distance);
        out.Number("Height", model.Height);
        out.EndObject();
        out.BeginArray("Items");
        for (int i = 0, items = route.GetRecordCount(RK_MODEL_ITEMS, m); i < items; ++i) {
            MODEL_ITEM item{};
            route.GetRecord(RK_MODEL_ITEMS, &item, i, m);
            out.BeginObject();
            out.Number("dx", item.dx);
            out.Number("dy", item.dy);
            out.Number("radius", item.radius);
            // Written as stored, without the change to radians that other angles get. The reader
            // takes it unscaled too, so both sides have to stay alike.
            out.Number("angle", item.angle);
            out.EndObject();
        }
        out.EndArray();
        out.EndObject();
    }
    out.EndArray();
    out.BeginArray("Tunnels");
    for (int t = 0, n = route.GetRecordCount(RK_TUNNELS); t < n; ++t) {
        TUNNEL tunnel{};
        route.GetTunnel(&tunnel, t);
        out.BeginObject();
        out.BeginObject("Info");
        out.Name("Name", tunnel.Name);
        out.Mile(route, tunnel.Mile);
        out.Number("Length", tunnel.Length);
        out.EndObject();
        out.BeginArray("Miles");
        for (int i = 0, count = route.GetRecordCount(RK_TUNNEL_MILES, t); i < count; ++i) {
            TUNNEL_MILE mile{};
            route.GetTunnelMile(&mile, i, t);
            out.BeginObject();
            out.Mile(route, mile.Mile);
            out.Int("Gradient", mile.Gradient);
            out.Number("upHeight", mile.upHeight);
            out.Number("downHeight", mile.downHeight);
            out.GbkText("nWaTemplate", TunnelModelName(route, mile.nWaTemplate));
            out.GbkText("nOneTemplate", TunnelModelName(route, mile.nOneTemplate));
            out.GbkText("nTwoTemplate", TunnelModelName(route, mile.nTwoTemplate));
            out.EndObject();
        }
        out.EndArray();
        out.BeginArray("Offsets");
        for (int i = 0, count = route.GetRecordCount(RK_TUNNEL_OFFSETS, t); i < count; ++i) {
            TUNNEL_OFFSET offset{};
            route.GetTunnelOffset(&offset, i, t);
            out.BeginObject();
            out.Mile(route, offset.Mile);
            // Stored values other than 1 are folded to 0, so the document holds just these two.
            out.Int("Gradient", offset.Gradient == 1 ? 1 : 0);
            out.Number("Offset", offset.Offset);
            out.EndObject();
        }
        out.EndArray();
        out.BeginArray("Points");
        for (int i = 0, count = route.GetRecordCount(RK_TUNNEL_POINTS, t); i < count; ++i) {
            TUNNEL_POINT point{};
            route.GetRecord(RK_TUNNEL_POINTS, &point, i, t);
            out.BeginObject();
            // The key is in lower case here, unlike "Name" elsewhere. Member lookup is case
            // sensitive, so writer and reader must keep the same spelling.
            out.Name("name", point.Name);
            out.Number("x", point.x);
            out.Number("y", point.y);
            out.EndObject();
        }
        out.EndArray();
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
}

} // namespace

// Returns the whole document, or an empty string when a value was refused or memory ran out; a
// partly written text is not handed out. The flags choose which groups are included, while breaks,
// alignment and profile are written regardless.
std::string CRoute::WriteJson(int mode, bool elements, bool transects, bool sideSlopes, bool structures,
                              bool bridges, bool tunnels) const {
    const bool road2 = mode == kRoad2Mode;
    try {
        JsonOut out;
        out.BeginObject();
        out.Int("Version", road2 ? kRoad2Version : ondrava::kCurrentFormatVersion);
        WriteBreakChains(out, *this);
        // Intersection points are written only when the route is defined by them and the caller
        // did not ask for elements. The reader looks at "JDLine" first, so exactly one of the two
        // forms goes into a document.
        if (alignmentMethod == 0 && !elements) {
            WriteJds(out, *this);
        } else {
            WriteElements(out, *this);
        }
        WriteProfile(out, *this);
        if (transects) WriteTransects(out, *this);
        // The road2 form keeps the slope templates but leaves out the rows that assign them to
        // stations, and below it also leaves out bridges and tunnels, whatever the flags say.
        if (sideSlopes) WriteSideSlopes(out, *this, !road2);
        if (structures) WriteConstructs(out, *this);
        if (bridges && !road2) WriteBridges(out, *this);
        if (tunnels && !road2) WriteTunnels(out, *this);
        out.EndObject();
        return out.Ok() ? out.Result() : std::string();
    } catch (const std::bad_alloc&) {
        return {};
    }
}
