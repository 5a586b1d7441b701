/*
 * Turns a route's design data into lines, polylines and texts in build.out: road cross sections,
 * side slopes and the superelevation diagram. The public Draw functions wrap internal helpers in
 * Guarded, which maps memory exhaustion to -1. A caller computes the centre-line design elevation
 * once and hands it down, so edge marks, plates and labels of one section agree. Each side's
 * plates run from the centre outwards and leave the section edge in *x and *y, where the slope
 * templates start. Whole sections and the diagram clear build.out first; the other builders
 * append.
 */
#include "drawing/cross_section_drawing.h"

#include "drawing/drawing_look.h"
#include "model/chainage.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace ondrava {

namespace {

using namespace drawing_look;

// Compared exactly, as a mark and not as a number: a reference elevation equal to it means none
// was given, and an edge width left at it means that edge gets no mark.
constexpr double kNotSet = kNoValue;
// Shared by chainages, offsets in a section and slope percentages, so changing it moves all three
// kinds of comparison.
constexpr double kTolerance = 0.001;
constexpr double kRight = 90.0;
constexpr double kLeft = 270.0;

// Layers of the drawing layer table.
constexpr int kLayerTangents = 0;
constexpr int kLayerSubgrade = 7;
constexpr int kLayerPavement = 8;
constexpr int kLayerLaneMarks = 9;
constexpr int kLayerSlopes = 10;
constexpr int kLayerDesignLine = 15;
constexpr int kLayerSectionMarks = 22;
constexpr int kLayerDiagram = 29;

// GBK texts.
constexpr char kStandardSection[] = "\xB1\xEA\xD7\xBC\xBA\xE1\xB6\xCF\xC3\xE6"; // 标准横断面
constexpr char kLeftWord[] = "\xD7\xF3";                                        // 左
constexpr char kRightWord[] = "\xD3\xD2";                                       // 右

// A transition between two superelevation points is sampled every 5 units of chainage.
constexpr double kTransitionStep = 5.0;
// A sampled polyline needing more vertices than this (a damaged chainage) is not drawn.
constexpr double kMostSampledVertices = 100000.0;
// A band's frame reaches 10 above and 10 below its zero line, so a spacing of 25 leaves a gap of 5
// between neighbours.
constexpr double kBandSpacing = 25.0;

// Catches only std::bad_alloc; other exceptions pass through. What was appended before the failure
// is not taken back, so build.out may hold part of a drawing after -1.
template <typename Draw> int Guarded(Draw draw) {
    try {
        return draw();
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// `vertices` holds x, y, z triples, hence the division by 3: a list of 12 numbers is 4 vertices.
void AddPolyline(CGraphData& out, int colour, int penWidth, int layer, const std::vector<double>& vertices) {
    out.AddPline(colour, penWidth, 0, layer, 1, static_cast<int>(vertices.size() / 3), vertices.data(), 0);
}

// Whether the line element at the station (within 0.001 of its ends; the first such in order) turns,
// and whether to the left. None found counts as a straight.
struct CurveAtStation {
    // The flags count only when `curve` is set. A radius of 0 is not negative, so an element
    // running from 0 to 500 gives anyLeft false and bothRight true.
    bool curve = false;
    bool anyLeft = false;  // either radius negative
    bool bothRight = true; // both radii non-negative
};

// Both ends are widened, so at a joint two neighbours hold the station: an element from 100 with
// length 50 accepts 99.999 to 150.001. Callers must therefore settle which one wins.
bool Holds(const ROAD_ELEMENT& e, double station) {
    return e.Mile - kTolerance <= station && station <= e.Mile + e.Length + kTolerance;
}

// `found < 0` in both loop conditions does more than save time: it stops the next GetElement from
// overwriting `e`, which is read after the loops and must still be the matching element.
CurveAtStation CurveAt(const CRoute& route, double station) {
    CurveAtStation result;
    const int count = route.GetRecordCount(RK_SECTIONS);
    ROAD_ELEMENT e;
    int found = -1;
    const int near = route.FindElementByChainage(station);
    if (near >= 0) {
        // Its neighbours may reach the station within the tolerance; the earlier one comes first.
        for (int i = std::max(near - 1, 0); i <= std::min(near + 1, count - 1) && found < 0; ++i)
            if (route.GetElement(&e, i) && Holds(e, station)) found = i;
    } else {
        // Without an index to start from, all elements are tried in order, which still catches a
        // station just outside the route's ends but within the tolerance.
        for (int i = 0; i < count && found < 0; ++i)
            if (route.GetElement(&e, i) && Holds(e, station)) found = i;
    }
    // Only an element with both radii exactly 0 is a straight; one zero radius with a non-zero one
    // still turns.
    if (found < 0 || (e.StartRadius == 0 && e.EndRadius == 0)) return result;
    result.curve = true;
    result.anyLeft = e.StartRadius < 0 || e.EndRadius < 0;
    result.bothRight = e.StartRadius >= 0 && e.EndRadius >= 0;
    return result;
}

// The centre-line design elevation at a chainage, which every part of a section is drawn from.
double CentreElevation(const CRoute& route, double chainage) {
    // Starts at 0 so that the result is defined even if the call writes nothing.
    double z = 0;
    route.ComputeDesignElevation(chainage, 0, &z, 0);
    return z;
}

// A triangle standing on its tip at (x, y), 0.8 wide and 0.4 high, closed by repeating the first
// vertex. The label is centred by shifting it 0.1 a byte, half the 0.2 character width: "12.345"
// moves 0.6 to the left.
void DrawLaneMark(CGraphData& out, double x, double y, const std::string* label) {
    const double vertices[] = {x, y, 0, x + 0.4, y + 0.4, 0, x - 0.4, y + 0.4, 0, x, y, 0};
    out.AddPline(kBlack, 1, 0, kLayerLaneMarks, 1, 4, vertices, 0);
    if (label != nullptr)
        out.AddText(kBlack, kLayerLabels, 1, 0.4f, 0.2f, *label, 0,
                    x - 0.1 * static_cast<double>(label->size()), y + 0.5, 0);
}

// `centre` is the centre-line design elevation at the station.
int Lanes(GraphBuild& build, double station, double x0, double yRef, double centre) {
    const CRoute* route = build.Route();
    if (route == nullptr) return 0;
    // Without a station `centre` is ignored and the marks carry no text.
    const bool atStation = station != -kNoChainage;
    const double z = atStation ? centre : 0.0;
    // Since y is z + dy below, a given yRef moves the marks to that height while the label still
    // shows the design elevation z.
    const double dy = yRef == kNotSet ? 0.0 : yRef - z;

    const double w = route->designLineOffset;
    // The modes below fill in only the edges they want marked; an edge left unset is skipped at
    // the end.
    double wl = kNotSet, wr = kNotSet;
    switch (route->sideMode) {
    // The widths come from the route at this station, each side for itself, and the design line
    // offset is added to both.
    case 1: {
        float left = 0, right = 0;
        route->GetSideWidth(&right, -1, kRight, true, station);
        route->GetSideWidth(&left, -1, kLeft, true, station);
        wr = right + w;
        wl = left + w;
        break;
    }
    // On a straight both edges are marked. On a curve mode 2 marks the inner edge and mode 3 the
    // outer one: with both radii -300, a left curve, mode 2 sets wl and mode 3 sets wr.
    case 2:
    case 3: {
        const CurveAtStation curve = CurveAt(*route, station);
        if (!curve.curve) {
            wl = wr = w;
        } else if (route->sideMode == 2) {
            (curve.anyLeft ? wl : wr) = w;
        } else {
            (curve.bothRight ? wl : wr) = w;
        }
        break;
    }
    case 4:
        wl = w;
        break;
    case 5:
        wr = w;
        break;
    default:
        wl = wr = w;
        break;
    }

    const std::string label = FormatC("%4.3f", z);
    const std::string* shown = atStation ? &label : nullptr;
    const double y = z + dy;
    if (wl < kNotSet) DrawLaneMark(build.out, x0 - wl, y, shown);
    // When both widths are practically 0 the two marks would fall on each other at x0, so only the
    // left one is drawn. If only the right edge is wanted, wl is still the large unset value and
    // the mark appears even at width 0.
    if (wr < kNotSet && (wr > kTolerance || wl > kTolerance)) DrawLaneMark(build.out, x0 + wr, y, shown);
    return 0;
}

// The slope arrow of the plate ending at `point`, which starts at `previous`.
void DrawSlopeArrow(CGraphData& out, bool left, const COORDINATE& previous, const COORDINATE& point,
                    double x0, double y0) {
    // The slope is kept at the plate's outer point and is positive when the plate rises outwards.
    // The shaft is 2 long, centred 0.1 above the plate's middle, so each end is off by s/100: at 2
    // percent the outer end lies 0.02 higher and the inner end 0.02 lower.
    const double s = point.Z;
    const double m = (point.Y + previous.Y) / 2 + x0;
    const double v = (point.X + previous.X) / 2 + y0 + 0.1;
    const double t = s / 100;
    if (left)
        out.AddLine(kBlack, 1, 0, kLayerLabels, 1, m - 1, v + t, m + 1, v - t);
    else
        out.AddLine(kBlack, 1, 0, kLayerLabels, 1, m - 1, v - t, m + 1, v + t);
    // The head sits at the shaft's lower end.
    if (s > 0) {
        if (left)
            out.AddLine(kBlack, 1, 0, kLayerLabels, 1, m + 1, v - t, m + 0.7, v + 0.1 - t);
        else
            out.AddLine(kBlack, 1, 0, kLayerLabels, 1, m - 1, v - t, m - 0.7, v + 0.1 - t);
    } else if (s < 0) {
        if (left)
            out.AddLine(kBlack, 1, 0, kLayerLabels, 1, m - 1, v + t, m - 0.7, v + 0.1 + t);
        else
            out.AddLine(kBlack, 1, 0, kLayerLabels, 1, m + 1, v + t, m + 0.7, v + 0.1 + t);
    }
    // The sign is written apart from the absolute value, so that a rise shows its plus: 2 gives
    // "+2.00%", -2.5 gives "-2.50%" and 0 has no sign.
    const char* sign = s > 0 ? "+" : s < 0 ? "-" : "";
    out.AddText(kBlack, kLayerLabels, 1, 0.4f, 0.2f, FormatC("%s%4.2f%%", sign, std::fabs(s)), 0, m - 0.5,
                v + 0.1, 0);
    const std::string name(FieldText(point.Name, sizeof point.Name));
    if (!name.empty()) out.AddText(kBlack, kLayerLabels, 1, 0.4f, 0.2f, name, 0, m - 0.5, v - 0.65, 0);
}

// `z` is the centre-line design elevation at the chainage.
int SectionPlates(GraphBuild& build, int side, int withLabel, const std::vector<COORDINATE>& top,
                  const std::vector<COORDINATE>& bottom, double chainage, double z, double* x, double* y) {
    // *x and *y are both input and output: the origin on entry, the outer edge of the top surface
    // on return. Points in `top` and `bottom` are relative to that origin, with Y across and X up.
    const CRoute* route = build.Route();
    if (route == nullptr || x == nullptr || y == nullptr) return 0;
    CGraphData& out = build.out;
    const double x0 = *x;
    const double y0 = *y == kNotSet ? z : *y;
    const bool left = side == SS_LEFT;

    // The centre line and title belong to the left side alone, so drawing both sides gives them
    // once.
    if (left) {
        out.AddLine(kBlack, 1, 3, kLayerDesignLine, 1, x0, y0 + 2, x0, y0 - 2);
        if (withLabel != 0) {
            // With no station the fixed title replaces the chainage. Its size counts bytes, two
            // for each GBK character, so the shift of 0.15 a byte centres both kinds of text: the
            // title's 10 bytes give 1.5.
            const std::string text = chainage > -kNoChainage ? route->FormatChainage(chainage, 20, true)
                                                             : std::string(kStandardSection);
            out.AddText(kBlack, kLayerLabels, 1, 0.6f, 0.3f, text, 0,
                        x0 - static_cast<double>(text.size()) * 0.15, y0 - 3, 0);
        }
    }

    std::vector<double> vertices;
    vertices.reserve(top.size() * 3);
    for (const COORDINATE& p : top)
        vertices.insert(vertices.end(), {x0 + p.Y, y0 + p.X, 0.0});
    AddPolyline(out, kRed, 2, kLayerPavement, vertices);
    // A slope belongs to the stretch that ends at its point, so the first point has none. Vertical
    // steps, where the offset barely changes, get no arrow.
    for (std::size_t i = 1; i < top.size(); ++i) {
        const double s = top[i].Z;
        if (s != 0 && std::fabs(top[i].Y - top[i - 1].Y) > kTolerance)
            DrawSlopeArrow(out, left, top[i - 1], top[i], x0, y0);
    }

    vertices.clear();
    for (const COORDINATE& p : bottom)
        vertices.insert(vertices.end(), {x0 + p.Y, y0 + p.X, 0.0});
    AddPolyline(out, kCyan, 1, kLayerSubgrade, vertices);

    *x = x0;
    *y = y0;
    // Without top points the caller gets the origin back, with an unset *y already replaced by the
    // design elevation.
    if (top.empty()) return 0;
    const COORDINATE& edge = top.back();
    *x = x0 + edge.Y;
    *y = y0 + edge.X;
    // The elevation text uses z and not y0, so a section placed at another height still shows real
    // elevations: an edge 0.075 below a centre at 100 reads 99.925. An edge on the centre line has
    // no width to mark.
    if (std::fabs(edge.Y) > kTolerance) {
        out.AddLine(kBlack, 1, 0, kLayerSectionMarks, 1, *x, *y, *x, *y + 2);
        out.AddText(kBlack, kLayerSectionMarks, 1, 0.4f, 0.2f, FormatC("%6.3f", edge.X + z), 0, *x - 0.05,
                    *y + 0.4, 90);
        out.AddText(kBlack, kLayerSectionMarks, 1, 0.4f, 0.2f, FormatC("%6.3f", std::fabs(edge.Y)), 0,
                    *x + 0.45, *y + 0.4, 90);
    }
    return 0;
}

int SectionSide(GraphBuild& build, int side, int withLabel, double chainage, double z, double* x, double* y) {
    const CRoute* route = build.Route();
    if (route == nullptr) return 0;
    // Each plate of a side adds two points to the top line and three to the bottom one, after the
    // centre point of each. Room for half the route's plates (a road's sides mostly mirror each
    // other) spares the lines their reallocations as they grow; a wider side still grows as it must.
    const std::size_t plates =
        static_cast<std::size_t>(std::max(route->GetRecordCount(RK_TRANSECTS), 0) + 1) / 2;
    std::vector<COORDINATE> top;
    std::vector<COORDINATE> bottom;
    top.reserve(1 + 2 * plates);
    bottom.reserve(1 + 3 * plates);
    // The bottom line is passed before the top one here, but after it in SectionPlates. Both have
    // the same type, so the compiler would not notice a swap.
    route->BuildSectionPoints(chainage, side, &bottom, &top, true);
    return SectionPlates(build, side, withLabel, top, bottom, chainage, z, x, y);
}

// The height comes before the offset in the parameters. The pen (x, y) starts there and each step
// moves it to its own end, so the order of the factors shapes the slope. An unknown type draws
// nothing and leaves the pen in place.
int SlopeFactors(GraphBuild& build, int templateIndex, int side, double y0, double x0) {
    const CRoute* route = build.Route();
    if (route == nullptr || templateIndex < 0) return 0;
    CGraphData& out = build.out;
    // Outward is negative x on the left, so all widths are multiplied by d.
    const double d = side == SS_LEFT ? -1.0 : 1.0;
    double x = x0, y = y0;
    auto line = [&](int colour, double ax, double ay, double bx, double by) {
        out.AddLine(colour, 1, 0, kLayerSlopes, 1, ax, ay, bx, by);
    };
    SLOPE_FACTOR f;
    for (int i = 0; route->GetSlopeFactor(&f, i, templateIndex); ++i) {
        const double f1 = f.p1, f2 = f.p2, f3 = f.p3, f4 = f.p4, f5 = f.p5;
        switch (f.Type) {
        case 0: { // platform: width, cross slope in percent
            // A width of 2 at 3 percent ends 2 further out and 0.06 higher.
            const double nx = x + d * f1, ny = y + f1 * f2 / 100;
            line(kRed, x, y, nx, ny);
            x = nx, y = ny;
            break;
        }
        case 1: { // rectangular ditch: depth, bottom width, back height
            // Down, across and up again: depth 0.6, width 0.4 and back height 0.6 end 0.4 further
            // out at the starting height.
            line(kCyan, x, y, x, y - f1);
            line(kCyan, x, y - f1, x + d * f2, y - f1);
            const double nx = x + d * f2, ny = y - f1 + f3;
            line(kCyan, x + d * f2, y - f1, nx, ny);
            x = nx, y = ny;
            break;
        }
        case 2: { // trapezoidal ditch: depth, inner width, bottom width, back height, back width
            line(kCyan, x, y, x + d * f2, y - f1);
            line(kCyan, x + d * f2, y - f1, x + d * (f2 + f3), y - f1);
            // The outer wall has its own height and width, so the ditch may end above or below its
            // start: 0.6, 0.6, 0.4, 0.6, 0.6 end 1.6 further out at the same height.
            const double nx = x + d * (f2 + f3 + f5), ny = y - f1 + f4;
            line(kCyan, x + d * (f2 + f3), y - f1, nx, ny);
            x = nx, y = ny;
            break;
        }
        case 3: { // fixed height: height, ratio 1:m, its sign up or down
            // Only the sign of f2 chooses the direction; its size gives the run. Height 4 with
            // -1.5 goes 6 outwards and 4 down.
            const double nx = x + std::fabs(f2) * d * f1, ny = f2 >= 0 ? y + f1 : y - f1;
            line(kMagenta, x, y, nx, ny);
            x = nx, y = ny;
            break;
        }
        case 4: // free slope: a stroke of height 10, and the template ends
            // Here the ratio is the first parameter: 1.5 draws a stroke 15 outwards and 10 up.
            // Later factors of the template are not read.
            line(kGreen, x, y, x + std::fabs(f1) * d * 10, f1 < 0 ? y - 10 : y + 10);
            return 0;
        default:
            break;
        }
    }
    return 0;
}

// Room for `more` entities, doubling where the list is already large: a list that gathers many
// sections must not be reallocated to its exact size at each of them.
template <class List>
void MakeRoom(List& list, std::size_t more) {
    // Reserving only the needed size would copy the list again at each section. With 100 entities
    // filling a capacity of 100 and 48 more to come, it grows to 200 and not 148.
    const std::size_t need = list.size() + more;
    if (list.capacity() < need) list.reserve(std::max(need, 2 * list.capacity()));
}

// A road's section with its side slopes is a few dozen lines and texts and a few polylines, drawn
// into a fresh list: room for a usual one at once, where the lists would otherwise reallocate their
// way up from one entity at every section.
void ReserveForSection(CGraphData& out) {
    // Estimates, not limits: a larger section just makes the lists grow.
    constexpr std::size_t kLines = 48, kTexts = 24, kPlines = 8;
    MakeRoom(out.lines, kLines);
    MakeRoom(out.texts, kTexts);
    MakeRoom(out.plines, kPlines);
}

int SlopeTemplate(GraphBuild& build, double station) {
    const CRoute* route = build.Route();
    if (route == nullptr) return 0;
    // Requests mark a missing station with the positive value, while Lanes and SectionPlates test
    // for the negative one. This must come before the station's first use.
    if (station == kNoChainage) station = -kNoChainage;
    ReserveForSection(build.out);
    const double z = CentreElevation(*route, station);
    Lanes(build, station, 0, kNotSet, z);
    for (int side : {int{SS_LEFT}, int{SS_RIGHT}}) {
        // Reset for each side, because SectionSide moves them from the centre line to that side's
        // edge.
        double x = 0, y = kNotSet;
        SectionSide(build, side, side == SS_LEFT ? 1 : 0, station, z, &x, &y);
        SLOPE_DATA from, to;
        if (!route->FindSlopeDataAtChainage(&from, &to, side, station)) continue;
        // Both templates start at the same edge, as SlopeFactors works on copies of y and x. A
        // negative template number draws nothing.
        SlopeFactors(build, from.FillTemplate, side, y, x);
        SlopeFactors(build, from.CutTemplate, side, y, x);
    }
    return 0;
}

// The superelevation diagram.
class DiagramBuilder {
public:
    // Dereferences the route, so the caller must have checked that there is one.
    explicit DiagramBuilder(GraphBuild& build) : build_(build), route_(*build.Route()), out_(build.out) {}

    int Run(int mainOnly) {
        xs_ = route_.GetStartChainage();
        xe_ = route_.GetEndChainage();
        // Written as a negated condition so that a chainage that is not a number also leads to the
        // fallback.
        if (!(xs_ > -kNoChainage && xe_ < kNoChainage)) SpanOfSuperelevation();
        // Taken once the span is settled. DrawPlate may lower xs_ later, but pass_ stays.
        pass_ = xs_;
        TRANSECT_PLATE plate;
        for (int index = 0; route_.GetTransect(&plate, index); ++index) {
            if (build_.Cancelled()) return 1;
            if (mainOnly == 1 && plate.Main == 0) continue;
            DrawPlate(plate);
        }
        return 0;
    }

private:
    // Chainage, cross slope in percent, and the kind of transition that leads from this point to
    // the next; 1 is the cubic one.
    struct Point {
        double c;
        double s;
        int mode;
    };

    // A route without line elements spans its superelevation points (0 without any), not the 2e9 of
    // its missing chainages.
    void SpanOfSuperelevation() {
        // Points may come in any order: 500, 200 and 900 give a span from 200 to 900. Points that
        // cannot be read or have no finite chainage are skipped.
        xs_ = xe_ = 0;
        bool any = false;
        PLATE_CHANGE_POINT p;
        const int count = route_.GetRecordCount(RK_SUPER_ELE_POINTS);
        for (int i = 0; i < count; ++i) {
            if (!route_.GetSuperElePoint(&p, i) || !std::isfinite(p.Mile)) continue;
            xs_ = any ? std::min(xs_, p.Mile) : p.Mile;
            xe_ = any ? std::max(xe_, p.Mile) : p.Mile;
            any = true;
        }
    }

    void DrawPlate(const TRANSECT_PLATE& plate) {
        const int first = plate.FirstSuperElePoint;
        // A plate without points gets last equal to first, so the loop below runs exactly once,
        // with the plate's own slope at pass_.
        const int last = first < 0 ? first : plate.LastSuperElePoint;
        PLATE_CHANGE_POINT end;
        const bool haveEnd = first >= 0 && route_.GetSuperElePoint(&end, last);
        Point previous{};
        bool started = false;
        // The line is flat up to the first point and after the last. With 2 percent at 100 and -2
        // at 150 on a route from 0 to 300, it runs level at 2 to 100, changes until 150 and stays
        // at -2 to 300.
        for (int j = first; j <= last; ++j) {
            Point point{pass_, plate.Slope, 0};
            if (first >= 0) {
                PLATE_CHANGE_POINT p;
                if (!route_.GetSuperElePoint(&p, j)) break;
                point = {p.Mile, p.value, p.Gradient};
            }
            const double lastChainage = haveEnd ? end.Mile : point.c;
            // The band is opened by the first point that can be read, so a plate without one takes
            // no space in the diagram.
            if (!started) {
                started = true;
                y_ -= kBandSpacing;
                // Points beyond the route widen the span before the frame is drawn. The wider span
                // stays for later plates, while frames already drawn keep their width.
                xs_ = std::min(xs_, point.c);
                xe_ = std::max(xe_, lastChainage);
                // Mode 0 makes the lead-in to the first point a straight line.
                previous = {xs_, point.s, 0};
                DrawFrame(plate);
            }
            DrawSlopeLine(previous, point);
            DrawPointMarks(point);
            previous = point;
        }
        if (started)
            out_.AddLine(kGreen, 1, 0, kLayerTangents, 1, previous.c, y_ + previous.s, xe_, y_ + previous.s);
    }

    // Relies on y_, xs_ and xe_ being updated for this plate already. One unit of height is one
    // percent, so the box covers slopes from -10 to +10.
    void DrawFrame(const TRANSECT_PLATE& plate) {
        const double y = y_;
        out_.AddLine(kBlack, 1, 0, kLayerDiagram, 1, xs_, y - 10, xs_, y + 10);
        out_.AddLine(kBlack, 1, 0, kLayerDiagram, 1, xe_, y - 10, xe_, y + 10);
        out_.AddLine(kBlack, 1, 0, kLayerDiagram, 1, xs_, y - 10, xe_, y - 10);
        out_.AddLine(kRed, 1, 0, kLayerDiagram, 1, xs_, y, xe_, y);
        out_.AddLine(kBlack, 1, 0, kLayerDiagram, 1, xs_, y + 10, xe_, y + 10);
        const std::string name = std::string(plate.Direction == SS_LEFT ? kLeftWord : kRightWord) + "-" +
                                 std::string(FieldText(plate.Name, sizeof plate.Name));
        out_.AddText(kBlack, kLayerLabels, 1, 2.4f, 1.2f, name, 0, xs_ - 5, y - 6, 90);
        out_.AddText(kBlack, kLayerLabels, 1, 1.2f, 0.6f, "-10", 0, xs_ - 2, y - 9.5, 0);
        out_.AddText(kBlack, kLayerLabels, 1, 1.2f, 0.6f, "  0", 0, xs_ - 2, y, 0);
        out_.AddText(kBlack, kLayerLabels, 1, 1.2f, 0.6f, "+10", 0, xs_ - 2, y + 9, 0);
    }

    void DrawSlopeLine(const Point& from, const Point& to) {
        const double y = y_;
        // The starting point's mode governs the stretch. Equal slopes need no curve, and the
        // negated comparison sends a slope that is not a number the same way.
        if (from.mode != 1 || !(std::fabs(to.s - from.s) > kTolerance)) {
            out_.AddLine(kGreen, 1, 0, kLayerDiagram, 1, from.c, y + from.s, to.c, y + to.s);
            return;
        }
        // The cubic transition 3u² - 2u³, sampled every 5 units.
        const double span = to.c - from.c;
        // The number of vertices is checked, and claimed from the build's allowance, before any is
        // made. The 2 covers both ends, so a span of 20 claims 6 and uses 5. A refused stretch is
        // left out and the plate goes on from its end point.
        if (!std::isfinite(span) || span / kTransitionStep > kMostSampledVertices ||
            !build_.TakeSampledVertices(span / kTransitionStep + 2.0))
            return;
        std::vector<double> vertices{from.c, y + from.s, 0.0};
        // The end is excluded here and added exactly below, so it never appears twice. Over a span
        // of 20 from 2 to -2 percent, d = 5 gives u = 0.25, a factor of 0.15625 and a slope of
        // 1.375.
        for (double d = kTransitionStep; d < span; d += kTransitionStep) {
            const double u = d / span;
            vertices.insert(vertices.end(),
                            {from.c + d, y + from.s + (3 * u * u - 2 * u * u * u) * (to.s - from.s), 0.0});
        }
        vertices.insert(vertices.end(), {to.c, y + to.s, 0.0});
        AddPolyline(out_, kGreen, 1, kLayerDiagram, vertices);
    }

    // Mark and texts go to the side of the zero line where the slope lies, with 0 counted as up.
    // Only the plus needs writing, as a negative number brings its own sign.
    void DrawPointMarks(const Point& point) {
        const double y = y_, c = point.c, s = point.s;
        const bool up = s >= 0;
        out_.AddLine(kBlack, 1, 0, kLayerDiagram, 1, c, y, c, up ? y + 10 : y - 10);
        out_.AddText(kBlack, kLayerLabels, 1, 2.0f, 1.0f, up ? FormatC("+%3.1f%%", s) : FormatC("%3.1f%%", s),
                     0, c, up ? y + 2.5 : y - 8, 90);
        out_.AddText(kBlack, kLayerLabels, 1, 2.0f, 1.0f,
                     SuperelevationChainageLabel(route_.FormatChainage(c, 24, true)), 0, c + 2,
                     up ? y + 1.5 : y - 9, 90);
    }

    GraphBuild& build_;
    const CRoute& route_;
    CGraphData& out_;
    double xs_ = 0;
    double xe_ = 0;
    double pass_ = 0; // the chainage of a plate without superelevation points
    // Lowered by one spacing before each band, so the first lies at 0, the second at -25.
    double y_ = kBandSpacing;
};

} // namespace

std::string SuperelevationChainageLabel(const std::string& chainageText) {
    if (chainageText.size() < 3) return std::string();
    // "K12+345.000" gives "+345.000". A plus among the first two bytes is passed over, so "K+12"
    // gives an empty label.
    const std::size_t plus = chainageText.find('+', 2);
    return plus == std::string::npos ? std::string() : chainageText.substr(plus);
}

int DrawLanes(GraphBuild& build, double station, double x0, double yRef) {
    return Guarded([&] {
        const CRoute* route = build.Route();
        return route == nullptr ? 0 : Lanes(build, station, x0, yRef, CentreElevation(*route, station));
    });
}

int DrawSectionPlates(GraphBuild& build, int side, int withLabel, const std::vector<COORDINATE>& top,
                      const std::vector<COORDINATE>& bottom, double chainage, double* x, double* y) {
    return Guarded([&] {
        const CRoute* route = build.Route();
        if (route == nullptr) return 0;
        return SectionPlates(build, side, withLabel, top, bottom, chainage, CentreElevation(*route, chainage),
                             x, y);
    });
}

int DrawSectionSide(GraphBuild& build, int side, int withLabel, double chainage, double* x, double* y) {
    return Guarded([&] {
        const CRoute* route = build.Route();
        return route == nullptr
                   ? 0
                   : SectionSide(build, side, withLabel, chainage, CentreElevation(*route, chainage), x, y);
    });
}

int DrawCrossSection(GraphBuild& build, double station) {
    return Guarded([&] {
        // Cleared before the route is looked at, so a build without one ends up with an empty
        // drawing and not the previous one.
        build.out.Clear();
        const CRoute* route = build.Route();
        if (route == nullptr) return 0;
        const double z = CentreElevation(*route, station);
        Lanes(build, station, 0, kNotSet, z);
        double x = 0, y = kNotSet;
        SectionSide(build, SS_LEFT, 1, station, z, &x, &y);
        // The left side has moved these to its edge; the right side must start at the centre line
        // again.
        x = 0, y = kNotSet;
        SectionSide(build, SS_RIGHT, 0, station, z, &x, &y);
        return 0;
    });
}

int DrawSlopeTemplate(GraphBuild& build, double station) {
    // Does not clear build.out, so several sections can be gathered in one drawing.
    return Guarded([&] { return SlopeTemplate(build, station); });
}

int DrawSlopeFactors(GraphBuild& build, int templateIndex, int side, double y0, double x0) {
    return Guarded([&] { return SlopeFactors(build, templateIndex, side, y0, x0); });
}

int DrawSuperelevationDiagram(GraphBuild& build, int mainOnly) {
    return Guarded([&] {
        build.out.Clear();
        // Must stay ahead of DiagramBuilder, whose constructor takes a reference to the route.
        if (build.Route() == nullptr) return 0;
        return DiagramBuilder(build).Run(mainOnly);
    });
}

} // namespace ondrava
