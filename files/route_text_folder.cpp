// The route text folder: CRoute::WriteTextFolder and CRoute::ReadTextFolder.
//
// The six texts and their lines (every number in C notation):
//   0 route parameters  "<prefix>,<method>,<side mode>,<design line offset>"; method 1 elements, 0
//                       intersection points
//   1 control points    "0,<name>,,<X>,<Y>,<Z>,<text>"
//   2 broken chains     "<front>,<back>"
//   3 plan, elements    "<start station>,<end station>,<X>,<Y>,<azimuth d.mmss>,<start radius>,
//                       <end radius>,<0 azimuth entered, else 1>"
//     plan, points      first "<station>,<X>,<Y>"; last "<X>,<Y>"; others "<name>,<X>,<Y>,<spiral
//                       in>,<spiral out>,<A in>,<A out>,<radius>"; a point followed by a run of
//                       virtual points "<name>,<X>,<Y>,<virtual X>,<virtual Y>,<spiral in>,<spiral
//                       out>,<A in>,<A out>,<radius>,-1"
//   4 grade points      "<station>,<elevation>" first and last, "<station>,<elevation>,<radius>" the
//                       others
//   5 plates            "<0 left, 1 right>,<name>,<width>,<cross slope %>,<curb>,<0 main, 1 other>",
//                       each followed by its points "<0 superelevation, 1 widening>,<station>,
//                       <value>,<mode code>"; mode code 3 transition mode 1, 4 mode 2, 1 any other
// On reading, the first plan line of intersection points is the start "QD", a line of two fields the
// end "ZD"; a plate line has six fields and a point line four, and other lines of the plate text, as
// points before the first plate, are skipped.
// The format holds no thickness of a plate, no lateral offset of an element and no mark of a
// repeated-zone station. Where broken chains make a station come twice, the lists say which pass
// they mean by their order: continuous chainage never decreases along the elements, the grade
// points or one plate's points of a kind, so each station is read at its first pass at or after the
// one before it. An element whose end station comes twice even so ends where the next element's
// start point lies.
// A number beyond the range of its field (a double past 1.8e308, a float past 3.4e38, an integer
// past int) refuses the whole folder: kept as 0 or as an infinity it would be a wrong number.

#include "model/alignment.h"
#include "model/cross_section.h"
#include "model/geometry.h"
#include "model/route.h"
#include "platform/number_text.h"
#include "platform/result_codes.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

using ondrava::FormatC;
using ondrava::kLengthTolerance;
using ondrava::ParseDoubleC;
using ondrava::ParseDoubleInRangeC;
using ondrava::ParseIntInRangeC;

namespace {

enum TextIndex {
    kParameters = 0,
    kControlPoints = 1,
    kBreakChains = 2,
    kPlan = 3,
    kGradePoints = 4,
    kPlates = 5,
};

// Mode codes of the change points in the file against the stored transition modes.
constexpr int kFileModeOther = 1;
constexpr int kFileModeOne = 3;
constexpr int kFileModeTwo = 4;

// The passes of an element's end station weighed against the next element's start point: a station
// comes twice through a repeated zone, and more often only where zones overlap.
constexpr std::size_t kMaxPassesWeighed = 8;

// A spiral parameter read is a full spiral from the tangent (stored as 0) when A² is this close to
// R L.
constexpr double kFullSpiralTolerance = 0.1;

// ---- Writing ----

// A name or text as a field: ',' would start another field and CR or LF another line.
std::string FieldText(const char* field, std::size_t size) {
    std::string text(field, strnlen(field, size));
    for (char& c : text) {
        if (c == ',')
            c = ';';
        else if (c == '\r' || c == '\n')
            c = ' ';
    }
    return text;
}

template <std::size_t N> std::string FieldText(const char (&field)[N]) {
    return FieldText(field, N);
}

double Station(const CRoute& route, double chainage) {
    route.ToDisplayChainage(chainage);
    return chainage;
}

// An intersection point with a radius in [-1, 0) is passed over by the curve before it; the curve
// runs on to the point after it (the outgoing reference).
bool IsPassedOver(double radius) {
    return radius >= -1.0 && radius < 0.0;
}

// The spiral parameters and lengths of a normalised point as the curve uses them: a spiral without a
// parameter has no length.
struct Spirals {
    double inLength = 0, outLength = 0, inParameter = 0, outParameter = 0;
};

Spirals SpiralsOf(const JD_POINT& point) {
    const double r = std::fabs(point.Radius);
    Spirals s;
    s.inParameter = ondrava::ComputeSpiralParameter(std::fabs(point.SpiralInStartRadius), r,
                                                    std::fabs(point.SpiralInLength));
    s.outParameter = ondrava::ComputeSpiralParameter(r, std::fabs(point.SpiralOutEndRadius),
                                                     std::fabs(point.SpiralOutLength));
    if (s.inParameter != 0) s.inLength = std::fabs(point.SpiralInLength);
    if (s.outParameter != 0) s.outLength = std::fabs(point.SpiralOutLength);
    return s;
}

std::string WriteParameters(const CRoute& route, bool elements) {
    return FormatC("%s,%d,%d,%5.3f\n", FieldText(route.prefix).c_str(), elements ? 1 : 0,
                   static_cast<int>(route.sideMode), static_cast<double>(route.designLineOffset));
}

std::string WriteControlPoints(const CRoute& route) {
    std::string text;
    for (int i = 0, n = route.GetRecordCount(RK_CONTROL_POINTS); i < n; ++i) {
        COORDINATE point;
        if (!route.GetRecord(RK_CONTROL_POINTS, &point, i)) continue;
        text += FormatC("0,%s,,%7.5f,%7.5f,%7.5f,%s\n", FieldText(point.Name).c_str(), double{point.X},
                        double{point.Y}, double{point.Z}, FieldText(point.Text).c_str());
    }
    return text;
}

std::string WriteBreakChains(const CRoute& route) {
    std::string text;
    for (int i = 0, n = route.GetRecordCount(RK_BREAK_PILES); i < n; ++i) {
        BREAK_CHAIN chain;
        if (route.GetBreakChain(&chain, i))
            text += FormatC("%7.5f,%7.5f\n", double{chain.FrontMile}, double{chain.BackMile});
    }
    return text;
}

std::string WriteElements(const CRoute& route) {
    std::string text;
    for (int i = 0, n = route.GetRecordCount(RK_SECTIONS); i < n; ++i) {
        ROAD_ELEMENT e;
        if (!route.GetElement(&e, i)) continue;
        const double start = e.Mile, length = e.Length;
        text += FormatC("%7.3f,%7.4f,%7.5f,%7.5f,%7.6f,%7.5f,%7.5f,%d\n", Station(route, start),
                        Station(route, start + length), double{e.N}, double{e.E},
                        ondrava::DegreesToDms(e.Azimuth), double{e.StartRadius}, double{e.EndRadius},
                        e.AzimuthEntered == 1 ? 0 : 1);
    }
    return text;
}

std::string WriteIntersectionPoints(const CRoute& route) {
    const int count = route.GetRecordCount(RK_JDS);
    std::vector<JD_POINT> points;
    points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        JD_POINT point;
        if (route.GetJd(&point, i, true)) points.push_back(point);
    }
    std::string text;
    const int n = static_cast<int>(points.size());
    for (int i = 0; i < n; ++i) {
        const JD_POINT& p = points[i];
        if (i == 0) {
            text += FormatC("%7.5f,%7.5f,%7.5f\n", Station(route, p.Mile), double{p.N}, double{p.E});
            continue;
        }
        if (i == n - 1) {
            text += FormatC("%7.5f,%7.5f\n", double{p.N}, double{p.E});
            break;
        }
        // A real point takes the run of passed-over points after it into its own line, as its curve
        // does: the last of them is its outgoing reference. A virtual point left over (after the
        // first point, or with a radius below -1) keeps a line of its own with its radius.
        int last = i;
        if (!(p.Radius < 0.0)) {
            while (last + 1 < n - 1 && IsPassedOver(points[last + 1].Radius))
                ++last;
        }
        const Spirals s = SpiralsOf(p);
        const std::string name = FieldText(p.Name);
        if (last == i) {
            text += FormatC("%s,%7.5f,%7.5f,%7.5f,%7.5f,%7.5f,%7.5f,%7.5f\n", name.c_str(), double{p.N},
                            double{p.E}, s.inLength, s.outLength, s.inParameter, s.outParameter,
                            double{p.Radius});
        } else {
            const JD_POINT& reference = points[last];
            text += FormatC("%s,%7.5f,%7.5f,%7.5f,%7.5f,%7.5f,%7.5f,%7.5f,%7.5f,%7.5f,-1\n", name.c_str(),
                            double{p.N}, double{p.E}, double{reference.N}, double{reference.E}, s.inLength,
                            s.outLength, s.inParameter, s.outParameter, double{p.Radius});
            i = last;
        }
    }
    return text;
}

std::string WriteGradePoints(const CRoute& route) {
    std::string text;
    const int n = route.GetRecordCount(RK_PROFILE_DATAS);
    for (int i = 0; i < n; ++i) {
        GRADE_POINT point;
        if (!route.GetGradePoint(&point, i)) continue;
        const double station = Station(route, point.Mile);
        if (i == 0 || i == n - 1)
            text += FormatC("%7.3f,%7.5f\n", station, double{point.Elevation});
        else
            text += FormatC("%7.3f,%7.5f,%7.5f\n", station, double{point.Elevation}, double{point.Radius});
    }
    return text;
}

int FileModeCode(int transitionMode) {
    if (transitionMode == 1) return kFileModeOne;
    if (transitionMode == 2) return kFileModeTwo;
    return kFileModeOther;
}

void WritePlatePoints(const CRoute& route, std::string& text, RouteKind kind, int plate) {
    const int marker = kind == RK_SUPER_ELE_POINTS ? 0 : 1;
    for (int i = 0, n = route.GetRecordCount(kind); i < n; ++i) {
        PLATE_CHANGE_POINT point;
        if (!route.GetRecord(kind, &point, i) || point.nSection != plate) continue;
        text += FormatC("%d,%5.3f,%5.3f,%d\n", marker, Station(route, point.Mile),
                        static_cast<double>(point.value), FileModeCode(point.Gradient));
    }
}

std::string WritePlates(const CRoute& route) {
    std::string text;
    for (int i = 0, n = route.GetRecordCount(RK_TRANSECTS); i < n; ++i) {
        TRANSECT_PLATE plate;
        if (!route.GetTransect(&plate, i)) continue;
        text += FormatC("%d,%s,%5.3f,%5.3f,%5.3f,%d\n", plate.Direction == SS_LEFT ? 0 : 1,
                        FieldText(plate.Name).c_str(), static_cast<double>(plate.Wide),
                        static_cast<double>(plate.Slope), static_cast<double>(plate.Curb),
                        plate.Main != 0 ? 0 : 1);
        WritePlatePoints(route, text, RK_SUPER_ELE_POINTS, i);
        WritePlatePoints(route, text, RK_WIDE_PLUS_POINTS, i);
    }
    return text;
}

// ---- Reading ----

// One line cut at ','; a field that is not there reads as empty, and so as 0. A number beyond the
// range of its type reads as 0 and marks `outOfRange`.
class Fields {
public:
    Fields(std::string_view line, bool& outOfRange) : outOfRange_(outOfRange) {
        for (std::size_t start = 0;;) {
            const std::size_t comma = line.find(',', start);
            fields_.push_back(
                line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    int Count() const { return static_cast<int>(fields_.size()); }
    // An absent field is an empty text that still points somewhere: copies take it as a source.
    std::string_view Text(int i) const { return i < Count() ? fields_[i] : std::string_view(""); }
    double Number(int i) const { return InRange(ParseDoubleInRangeC(Text(i))); }
    int Integer(int i) const { return InRange(ParseIntInRangeC(Text(i))); }

private:
    template <typename T> T InRange(std::optional<T> value) const {
        if (!value) outOfRange_ = true;
        return value.value_or(T{});
    }

    std::vector<std::string_view> fields_;
    bool& outOfRange_;
};

// The lines of a text that hold anything but blanks. A line ends at CR, LF, CR LF or LF CR.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    auto take = [&](std::size_t end) {
        const std::string_view line = text.substr(start, end - start);
        if (line.find_first_not_of(" \t") != std::string_view::npos) lines.push_back(line);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        take(i);
        const char pair = c == '\r' ? '\n' : '\r';
        if (i + 1 < text.size() && text[i + 1] == pair) ++i;
        start = i + 1;
    }
    if (start < text.size()) take(text.size());
    return lines;
}

// The station of a field: its number brought to the decimals of `format`, as the route would read
// the text the writer made of it.
double StationOf(double number, const char* format) {
    return ParseDoubleC(FormatC(format, number));
}

// A list of stations read in order: each station is taken at its first pass at or after the
// chainage read before it.
class OrderedStations {
public:
    explicit OrderedStations(const CRoute& route) : route_(route) {
        // Past chain i (in the order the route walks them) a station s lies at chainage s + shift,
        // shift summing front minus back of the chains before; the stretch after chain i begins past
        // the farthest chain point so far.
        double shift = 0.0, farthest = -std::numeric_limits<double>::infinity();
        for (int i = 0, n = route.GetRecordCount(RK_BREAK_PILES); i < n; ++i) {
            BREAK_CHAIN chain;
            if (!route.GetBreakChain(&chain, i)) continue;
            stretches_.push_back({shift, farthest, chain.FrontMile});
            farthest = std::max(farthest, chain.FrontMile + shift);
            shift += chain.FrontMile - chain.BackMile;
        }
        stretches_.push_back({shift, farthest, std::numeric_limits<double>::infinity()});
    }

    // The chainages at or after `from` that show `station`, ascending, at most `limit`: one on a
    // plain stretch, one a pass where overlapping chains repeat stations, none inside a gap.
    std::vector<double> PassesFrom(double station, double from, std::size_t limit) const {
        std::vector<double> candidates;
        for (const Stretch& stretch : stretches_) {
            const double chainage = station + stretch.shift;
            // Loose bounds: the route's own conversion has the last word below.
            if (chainage > stretch.startsPast + kLengthTolerance - kSameStation &&
                station <= stretch.endStation + kSameStation && chainage >= from - kLengthTolerance &&
                std::isfinite(chainage))
                candidates.push_back(chainage);
        }
        std::sort(candidates.begin(), candidates.end());
        std::vector<double> passes;
        for (double chainage : candidates) {
            if (passes.size() == limit) break;
            if (!passes.empty() && chainage - passes.back() <= kSameStation) continue;
            double shown = chainage;
            route_.ToDisplayChainage(shown);
            if (std::fabs(shown - station) <= kSameStation) passes.push_back(chainage);
        }
        return passes;
    }

    // The chainage of `station` at or after `from`: its first pass there, or, where the list goes
    // back or the station lies in a gap, the route's own reading of the station as `format` writes
    // it (the first pass).
    double From(double station, const char* format, double from) const {
        const std::vector<double> passes = PassesFrom(station, from, 1);
        return passes.empty() ? FirstPass(station, format) : passes.front();
    }

    double FirstPass(double station, const char* format) const {
        return route_.ParseChainage(FormatC(format, station));
    }

private:
    struct Stretch {
        double shift;      // chainage minus station
        double startsPast; // the stretch holds chainages past this
        double endStation; // and stations up to this one (the next chain's front)
    };

    // Chainages closer than this show the same station: far below the tenth of a millimetre the
    // files are written to, far above the rounding of the sums.
    static constexpr double kSameStation = 1e-6;

    const CRoute& route_;
    std::vector<Stretch> stretches_;
};

// Minus the spiral parameter as an intersection point stores it, or 0 for a full spiral from the
// tangent.
double StoredSpiralParameter(double parameter, double radius, double length) {
    if (parameter == 0 || std::fabs(parameter * parameter - radius * length) < kFullSpiralTolerance) return 0;
    return -std::fabs(parameter);
}

int TransitionMode(int fileCode) {
    if (fileCode == kFileModeOne) return 1;
    if (fileCode == kFileModeTwo) return 2;
    return 0;
}

class TextFolderReader {
public:
    explicit TextFolderReader(CRoute& route) : route_(route) {}

    bool OutOfMemory() const { return outOfMemory_; }
    bool OutOfRange() const { return outOfRange_; }

    void Parameters(std::string_view text) {
        const std::vector<std::string_view> lines = Lines(text);
        if (lines.empty()) return;
        const Fields f(lines.front(), outOfRange_);
        route_.SetPrefix(f.Text(0));
        route_.alignmentMethod = f.Integer(1);
        route_.sideMode = f.Integer(2);
        route_.designLineOffset = Narrow(f.Number(3));
    }

    void ControlPoints(std::string_view text) {
        const std::vector<std::string_view> lines = Lines(text);
        MakeRoom(RK_CONTROL_POINTS, lines.size());
        for (std::string_view line : lines) {
            const Fields f(line, outOfRange_);
            COORDINATE point{};
            ondrava::CopyName(point.Name, sizeof point.Name, f.Text(1));
            point.X = f.Number(3);
            point.Y = f.Number(4);
            point.Z = f.Number(5);
            ondrava::CopyName(point.Text, sizeof point.Text, f.Text(6));
            Add(RK_CONTROL_POINTS, point);
        }
    }

    void BreakChains(std::string_view text) {
        const std::vector<std::string_view> lines = Lines(text);
        MakeRoom(RK_BREAK_PILES, lines.size());
        for (std::string_view line : lines) {
            const Fields f(line, outOfRange_);
            Add(RK_BREAK_PILES, BREAK_CHAIN{f.Number(0), f.Number(1)});
        }
        // Stations are read through the chains, which are walked in ascending order.
        route_.SortBreakChains();
    }

    void Elements(std::string_view text) {
        const OrderedStations stations(route_);
        double previousEnd = -std::numeric_limits<double>::infinity();
        const std::vector<std::string_view> lines = Lines(text);
        MakeRoom(RK_SECTIONS, lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Fields f(lines[i], outOfRange_);
            ROAD_ELEMENT element{};
            element.N = f.Number(2);
            element.E = f.Number(3);
            element.Azimuth = Finite(ondrava::DmsToDegrees(f.Number(4)));
            element.StartRadius = f.Number(5);
            element.EndRadius = f.Number(6);
            // 0 in the file marks an entered azimuth; a line without the field follows the tangent.
            element.AzimuthEntered = f.Count() > 7 && f.Integer(7) == 0 ? 1 : 0;

            double start = stations.From(StationOf(f.Number(0), "%7.4f"), "%7.4f", previousEnd);
            // A start station is written to the millimetre, an end station to a tenth of it: an
            // element that begins where the one before it ended takes that end, or every length
            // would be off by up to half a millimetre and the places walked along them drift.
            if (std::fabs(start - previousEnd) <= kLengthTolerance) start = previousEnd;
            element.Mile = start;
            const double endStation = StationOf(f.Number(1), "%7.4f");
            const std::vector<double> ends = stations.PassesFrom(endStation, start, kMaxPassesWeighed);
            double end = ends.empty() ? stations.FirstPass(endStation, "%7.4f") : ends.front();
            if (ends.size() > 1 && i + 1 < lines.size()) {
                // An end station that comes twice: the pass that ends the element at the next one's
                // start point.
                const Fields next(lines[i + 1], outOfRange_);
                end = NearestEnd(element, ends, next.Number(2), next.Number(3));
            }
            previousEnd = end;
            element.Length = Finite(end - start);
            Add(RK_SECTIONS, element);
        }
        route_.RecomputeElementStarts(kLengthTolerance, 0);
    }

    void IntersectionPoints(std::string_view text) {
        const std::vector<std::string_view> lines = Lines(text);
        if (lines.empty()) return;
        // A line gives at most a point and its virtual point.
        MakeRoom(RK_JDS, 2 * lines.size());
        const Fields first(lines.front(), outOfRange_);
        JD_POINT start{};
        ondrava::CopyName(start.Name, sizeof start.Name, "QD");
        start.Mile = Finite(route_.ParseChainage(FormatC("%7.5f", first.Number(0))));
        start.N = first.Number(1);
        start.E = first.Number(2);
        Add(RK_JDS, start);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const Fields f(lines[i], outOfRange_);
            if (f.Count() == 2) {
                JD_POINT end{};
                ondrava::CopyName(end.Name, sizeof end.Name, "ZD");
                end.N = f.Number(0);
                end.E = f.Number(1);
                Add(RK_JDS, end);
            } else if (f.Count() >= 11 && f.Integer(10) == -1) {
                AddPointWithVirtual(f);
            } else {
                Add(RK_JDS, CurvePoint(f, 3, 5, 7));
            }
        }
        if (route_.JdToElements(0.0, start.Mile, 0) == ondrava::kNoMemory) outOfMemory_ = true;
    }

    void GradePoints(std::string_view text) {
        const OrderedStations stations(route_);
        double previous = -std::numeric_limits<double>::infinity();
        const std::vector<std::string_view> lines = Lines(text);
        MakeRoom(RK_PROFILE_DATAS, lines.size());
        for (std::string_view line : lines) {
            const Fields f(line, outOfRange_);
            previous = stations.From(StationOf(f.Number(0), " %4.3f"), " %4.3f", previous);
            Add(RK_PROFILE_DATAS, GRADE_POINT{Finite(previous), f.Number(1), f.Number(2)});
        }
    }

    void Plates(std::string_view text) {
        const OrderedStations stations(route_);
        int plate = -1;
        // The chainage of the plate's last superelevation and widening point.
        double previous[2] = {};
        // A line is a plate or a point of one of the two kinds.
        const std::vector<std::string_view> lines = Lines(text);
        for (RouteKind kind : {RK_TRANSECTS, RK_SUPER_ELE_POINTS, RK_WIDE_PLUS_POINTS})
            MakeRoom(kind, lines.size());
        for (std::string_view line : lines) {
            const Fields f(line, outOfRange_);
            if (f.Count() == 6) {
                TRANSECT_PLATE p{};
                p.Direction = f.Integer(0) == 0 ? SS_LEFT : SS_RIGHT;
                ondrava::CopyName(p.Name, sizeof p.Name, f.Text(1));
                p.Wide = Narrow(f.Number(2));
                p.Slope = Narrow(f.Number(3));
                p.Curb = Narrow(f.Number(4));
                p.Main = f.Integer(5) == 0 ? 1 : 0;
                p.FirstWidePlusPoint = p.LastWidePlusPoint = p.FirstSuperElePoint = p.LastSuperElePoint = -1;
                const int index = Add(RK_TRANSECTS, p);
                // A plate that cannot be referred to takes no points.
                plate = index <= std::numeric_limits<std::int16_t>::max() ? index : -1;
                previous[0] = previous[1] = -std::numeric_limits<double>::infinity();
            } else if (f.Count() == 4 && plate >= 0) {
                const int marker = f.Integer(0);
                if (marker != 0 && marker != 1) continue;
                PLATE_CHANGE_POINT point{};
                previous[marker] =
                    stations.From(StationOf(f.Number(1), " %4.3f"), " %4.3f", previous[marker]);
                point.Mile = Finite(previous[marker]);
                point.nSection = static_cast<std::int16_t>(plate);
                point.Gradient = static_cast<std::int16_t>(TransitionMode(f.Integer(3)));
                point.value = Narrow(f.Number(2));
                Add(marker == 0 ? RK_SUPER_ELE_POINTS : RK_WIDE_PLUS_POINTS, point);
            }
        }
        route_.SortWidePlusPoints();
        route_.SortSuperElePoints();
    }

private:
    double Finite(double value) {
        if (!std::isfinite(value)) outOfRange_ = true;
        return value;
    }

    // A float field; a number past the float range marks the folder.
    float Narrow(double value) {
        const std::optional<float> narrowed = ondrava::FloatInRange(value);
        if (!narrowed) outOfRange_ = true;
        return narrowed.value_or(0.0f);
    }

    // Of the chainages that an element's end station shows, the one that puts the element's end
    // nearest (x, y).
    static double NearestEnd(ROAD_ELEMENT element, const std::vector<double>& ends, double x, double y) {
        double best = ends.front(), bestDistance = std::numeric_limits<double>::infinity();
        const double start = element.Mile;
        for (double end : ends) {
            element.Length = end - start;
            COORDINATE at{};
            ondrava::ComputeElementPoint(&at, element, element.Length, kLengthTolerance);
            const double distance = std::hypot(at.X - x, at.Y - y);
            if (distance < bestDistance) {
                best = end;
                bestDistance = distance;
            }
        }
        return best;
    }

    // Room for up to `count` records before a loop appends them one at a time. Without it the
    // appends still take their records one by one, so a refusal is left to them to report.
    void MakeRoom(RouteKind kind, std::size_t count) {
        route_.ReserveRecords(kind, static_cast<int>(std::min<std::size_t>(count, INT_MAX)));
    }

    template <RouteRecord Record> int Add(RouteKind kind, const Record& record) {
        const int index = route_.AddRecord(kind, record);
        if (index == ondrava::kNoMemory) outOfMemory_ = true;
        return index;
    }

    // An intersection point: name, X and Y in fields 0 to 2, the spiral lengths in `lengths` and the
    // next field, their parameters in `parameters` and the next, the radius in `radiusField`.
    static JD_POINT CurvePoint(const Fields& f, int lengths, int parameters, int radiusField) {
        JD_POINT point{};
        ondrava::CopyName(point.Name, sizeof point.Name, f.Text(0));
        point.N = f.Number(1);
        point.E = f.Number(2);
        const double inLength = f.Number(lengths), outLength = f.Number(lengths + 1),
                     radius = f.Number(radiusField);
        point.Radius = radius;
        point.SpiralInLength = inLength;
        point.SpiralOutLength = outLength;
        point.SpiralInStartRadius = StoredSpiralParameter(f.Number(parameters), radius, inLength);
        point.SpiralOutEndRadius = StoredSpiralParameter(f.Number(parameters + 1), radius, outLength);
        return point;
    }

    // A point and the run of virtual points after it, given as the last of them: a virtual point
    // named after the point with '_' (when there is room).
    void AddPointWithVirtual(const Fields& f) {
        const JD_POINT point = CurvePoint(f, 5, 7, 9);
        Add(RK_JDS, point);
        JD_POINT virtualPoint{};
        std::string name(point.Name, strnlen(point.Name, sizeof point.Name));
        if (name.size() < static_cast<std::size_t>(CRoute::kNameBytes)) name += '_';
        ondrava::CopyName(virtualPoint.Name, sizeof virtualPoint.Name, name);
        virtualPoint.N = f.Number(3);
        virtualPoint.E = f.Number(4);
        virtualPoint.Radius = -1;
        Add(RK_JDS, virtualPoint);
    }

    CRoute& route_;
    bool outOfMemory_ = false;
    bool outOfRange_ = false;
};

} // namespace

CRoute::TextFolder CRoute::WriteTextFolder(bool elements, bool plates) const {
    const bool asElements = elements || alignmentMethod != 0;
    TextFolder texts;
    texts[kParameters] = WriteParameters(*this, asElements);
    texts[kControlPoints] = WriteControlPoints(*this);
    texts[kBreakChains] = WriteBreakChains(*this);
    texts[kPlan] = asElements ? WriteElements(*this) : WriteIntersectionPoints(*this);
    texts[kGradePoints] = WriteGradePoints(*this);
    if (plates) texts[kPlates] = WritePlates(*this);
    return texts;
}

int CRoute::ReadTextFolder(const TextFolder& texts, bool plates) {
    const bool any = texts[kParameters] || texts[kControlPoints] || texts[kBreakChains] || texts[kPlan] ||
                     texts[kGradePoints] || (plates && texts[kPlates]);
    if (!any) return 0;
    TextFolderReader reader(*this);
    if (texts[kParameters]) reader.Parameters(*texts[kParameters]);
    if (texts[kControlPoints]) reader.ControlPoints(*texts[kControlPoints]);
    if (texts[kBreakChains]) reader.BreakChains(*texts[kBreakChains]);
    if (texts[kPlan]) {
        if (alignmentMethod != 0)
            reader.Elements(*texts[kPlan]);
        else
            reader.IntersectionPoints(*texts[kPlan]);
    }
    if (texts[kGradePoints]) reader.GradePoints(*texts[kGradePoints]);
    if (plates && texts[kPlates]) reader.Plates(*texts[kPlates]);
    if (reader.OutOfMemory()) return ondrava::kNoMemory;
    return reader.OutOfRange() ? ondrava::kDamaged : 1;
}
