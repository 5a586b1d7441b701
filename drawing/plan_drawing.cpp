#include "drawing/plan_drawing.h"

#include "drawing/drawing_look.h"
#include "model/chainage.h"
#include "model/geometry.h"
#include "model/records.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace ondrava {

namespace {

using namespace drawing_look;

constexpr double kTolerance = 0.001;
constexpr double kDefaultStakeInterval = 20.0;
// Spirals this long or longer get no samples (only their start point).
constexpr double kLongestSampledSpiral = 100000.0;
// Damaged records: no route reaches 10,000 km of chainage or length, and coordinates, radii and
// widths at the 1e9 "not set" mark or beyond are no geometry. Such elements are skipped, and the
// stake and edge loops do not run over such chainages.
constexpr double kLargestChainage = 1e7;
constexpr double kNotSet = kNoValue;
// Varying edges sample one point a unit; a long one checks for cancellation this often.
constexpr int kSamplesPerCancelCheck = 1024;

constexpr int kStraightColour = 0xFFFF00;
constexpr int kArcColour = 0x0000FF;
constexpr int kSpiralColour = 0xFF00FF;
constexpr int kJdColour = 0x00FF00;
constexpr int kPalette[6] = {0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x000000};

// Layers of the drawing layer table.
constexpr int kLayerTangents = 0;
constexpr int kLayerAlignment = 1;
constexpr int kLayerMarkers = 2;
constexpr int kLayerEdges = 16;

constexpr double kLeft = 270.0;
constexpr double kRight = 90.0;

bool Usable(double value, double limit) {
    return std::isfinite(value) && std::fabs(value) < limit;
}

// An element that can be drawn, with the frame its points come from (the points ComputeElementPoint
// gives, without unscrambling or setting up the curve per point).
struct PlanElement {
    ROAD_ELEMENT record;
    CurveFrame frame;
    double start;
    double end;
    bool arc;      // equal radii, not a straight
    bool straight; // equal radii below the straight limit
};

bool Drawable(const ROAD_ELEMENT& e) {
    const double length = e.Length;
    return Usable(e.N, kNotSet) && Usable(e.E, kNotSet) && std::isfinite(e.Azimuth) &&
           Usable(e.Mile, kLargestChainage) && length > 0.0 && length < kLargestChainage &&
           Usable(e.StartRadius, kNotSet) && Usable(e.EndRadius, kNotSet) &&
           Usable(e.Mile + length, kLargestChainage);
}

PlanElement MakePlanElement(const ROAD_ELEMENT& e) {
    PlanElement element;
    element.record = e;
    element.frame = MakeCurveFrame(e.Length, e.StartRadius, e.EndRadius, kTolerance, e.N, e.E, e.Azimuth);
    element.start = e.Mile;
    element.end = e.Mile + e.Length;
    const double r1 = e.StartRadius, r2 = e.EndRadius;
    const bool equal = std::fabs(r1 - r2) < kTolerance;
    // Radii below the straight limit are a straight everywhere in the model; drawn as one too.
    element.straight = equal && std::fabs(r1) < kLengthTolerance;
    element.arc = equal && !element.straight;
    return element;
}

// The point `distance` along the element, moved |offset| to the side `angle` (90 right, 270 left) as
// the forward computation moves it; its azimuth in *azimuth.
Point ElementPoint(const PlanElement& element, double distance, double offset, double angle,
                   double* azimuth = nullptr) {
    const CurvePoint p = CurveFramePoint(element.frame, distance);
    Point point{p.y, p.x};
    if (std::fabs(offset) > kLengthTolerance) {
        if (offset < 0.0 && angle < 180.0) angle += 180.0;
        point = Along(point, p.angle + angle, std::fabs(offset));
    }
    if (azimuth != nullptr) *azimuth = p.angle;
    return point;
}

// Arc angles (radians) of the part of a circular element from distance d0 to d1, about its centre,
// drawn counter-clockwise: a right-hand arc from its end to its start, a left-hand one from its start.
void ArcAngles(const ROAD_ELEMENT& e, double d0, double d1, double* from, double* to) {
    const double a = e.Azimuth;
    const double r = e.StartRadius;
    const double k = 180.0 / (r * kPi); // degrees of turn a unit of length
    if (r > 0.0) {
        *from = (540.0 - a - d1 * k) * kDegree;
        *to = (540.0 - a - d0 * k) * kDegree;
    } else {
        *from = (360.0 - a - d0 * k) * kDegree;
        *to = (360.0 - a - d1 * k) * kDegree;
    }
}

Point ArcCentre(const ROAD_ELEMENT& e) {
    const double r = e.StartRadius;
    return Along({e.E, e.N}, e.Azimuth + (r > 0.0 ? 90.0 : -90.0), std::fabs(r));
}

class PlanBuilder {
public:
    explicit PlanBuilder(GraphBuild& build)
        : build_(build), route_(*build.Route()), out_(build.out), values_(build.Values()) {}

    int Run() {
        if (!ReadElements()) return 1;
        if (!DrawElements()) return 1;
        if (!DrawJds()) return 1;
        ReadSpan();
        if (values_.planSwitch2 != 0 && !DrawStakes()) return 1;
        if (values_.planSwitch1 != 0 && !DrawEdges()) return 1;
        return 0;
    }

private:
    bool ReadElements() {
        const int count = route_.GetRecordCount(RK_SECTIONS);
        for (int i = 0; i < count; ++i) {
            if (build_.Cancelled()) return false;
            ROAD_ELEMENT e;
            if (!route_.GetElement(&e, i) || !Drawable(e)) {
                indices_.push_back(-1);
                continue;
            }
            indices_.push_back(static_cast<int>(elements_.size()));
            elements_.push_back(MakePlanElement(e));
        }
        return true;
    }

    bool DrawElements() {
        for (std::size_t i = 0; i < indices_.size(); ++i) {
            if (build_.Cancelled()) return false;
            if (indices_[i] < 0) continue;
            const PlanElement& element = elements_[static_cast<std::size_t>(indices_[i])];
            const ROAD_ELEMENT& e = element.record;
            const Point start{e.E, e.N};
            const double a = e.Azimuth;
            if (route_.alignmentMethod != 0)
                out_.AddText(kBlack, kLayerLabels, 1, 16, 10, std::string(FieldText(e.Name, sizeof e.Name)),
                             1, start.x + 2, start.y - 8, 0);
            out_.AddCircle(kBlack, 1, 0, kLayerMarkers, 1, 0, start.x, start.y, 1.0);
            if (values_.planSwitch2 != 0 && i > 0) {
                const Point tick = Along(start, a + 90.0, 2.0);
                out_.AddLine(kBlack, 1, 0, kLayerLabels, 1, start.x, start.y, tick.x, tick.y);
                const Point at = Along(tick, a + 180.0, 1.0);
                out_.AddText(kBlack, kLayerLabels, 1, 2, 1,
                             ElementStartLabel(route_.FormatChainage(e.Mile, 24, true)), 0, at.x, at.y,
                             360.0 - a);
            }
            DrawGeometry(element);
        }
        return true;
    }

    void DrawGeometry(const PlanElement& element) {
        const ROAD_ELEMENT& e = element.record;
        const Point start{e.E, e.N};
        const double a = e.Azimuth;
        const double length = e.Length;
        if (element.straight) {
            const Point end = Along(start, a, length);
            out_.AddLine(kStraightColour, 1, 0, kLayerAlignment, 1, start.x, start.y, end.x, end.y);
        } else if (element.arc) {
            const Point centre = ArcCentre(e);
            double from, to;
            ArcAngles(e, 0.0, length, &from, &to);
            out_.AddArc(kArcColour, 1, 0, kLayerAlignment, 0, 0, centre.x, centre.y, std::fabs(e.StartRadius),
                        from, to);
        } else {
            std::vector<double> vertices{start.x, start.y, 0.0};
            if (length < kLongestSampledSpiral) {
                const int slots = static_cast<int>(length) + 2;
                vertices.reserve(3 * static_cast<std::size_t>(slots));
                for (int d = 0; static_cast<int>(vertices.size() / 3) < slots; ++d) {
                    const double distance = std::min(d + 1.0, length);
                    const Point p = ElementPoint(element, distance, 0.0, kRight);
                    vertices.insert(vertices.end(), {p.x, p.y, 0.0});
                    if (distance >= length) break;
                }
            }
            out_.AddPline(kSpiralColour, 1, 0, kLayerAlignment, 1, static_cast<int>(vertices.size() / 3),
                          vertices.data(), 0);
        }
    }

    bool DrawJds() {
        const int count = route_.GetRecordCount(RK_JDS);
        bool havePrevious = false;
        Point previous{};
        for (int i = 0; i < count; ++i) {
            if (build_.Cancelled()) return false;
            JD_POINT jd;
            if (!route_.GetJd(&jd, i, true) || !Usable(jd.N, kNotSet) || !Usable(jd.E, kNotSet)) continue;
            const Point at{jd.E, jd.N};
            out_.AddCircle(kJdColour, 1, 0, kLayerMarkers, 1, 0, at.x, at.y, 1.0);
            out_.AddText(kBlack, kLayerAlignment, 3, 16, 8, std::string(FieldText(jd.Name, sizeof jd.Name)),
                         1, at.x + 2, at.y - 8, 0);
            if (havePrevious)
                out_.AddLine(kBlack, 1, 0, kLayerTangents, 1, previous.x, previous.y, at.x, at.y);
            previous = at;
            havePrevious = true;
        }
        return true;
    }

    // The chainages the stakes and edges run between; no span when the route's are damaged.
    void ReadSpan() {
        start_ = route_.GetStartChainage();
        end_ = route_.GetEndChainage();
        if (start_ == -kNoChainage) start_ = 0.0;
        if (end_ == kNoChainage) end_ = 0.0;
        haveSpan_ = Usable(start_, kLargestChainage) && Usable(end_, kLargestChainage);
    }

    bool DrawStakes() {
        if (!haveSpan_) return true;
        const double setting = values_.planSetting3;
        const double interval = std::fabs(setting) < 0.001 ? kDefaultStakeInterval : setting;
        double s = start_;
        for (bool first = true;; first = false) {
            if (build_.Cancelled()) return false;
            DrawStake(s, first);
            const double next = route_.StepChainage(s, interval, false, true);
            // A step that does not move forward would never end the walk.
            if (!std::isfinite(next) || next <= s || next < start_ || next >= end_) break;
            s = next;
        }
        return true;
    }

    void DrawStake(double s, bool first) {
        COORDINATE p;
        if (route_.ComputeCoordinate(&p, 0.0, 90.0, s, kTolerance) < 0) return;
        const double a = p.Z;
        const Point at{p.Y, p.X};
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(a)) return;
        const Point tick = Along(at, a + 90.0, 2.0);
        out_.AddLine(kBlack, 1, 0, kLayerTangents, 1, at.x, at.y, tick.x, tick.y);
        const std::string text = route_.FormatChainage(s, 20, true);
        const Point label = Along(tick, a + 180.0, 1.0);
        out_.AddText(kBlack, kLayerLabels, 1, 2, 1, first ? text : StakeLabel(text), 0, label.x, label.y,
                     360.0 - a);
    }

    // Widening points strictly inside the route (more than 0.001 after its start, before its end),
    // ascending without near duplicates, then the end.
    std::vector<double> BreakChainages() const {
        std::vector<double> points;
        const int count = route_.GetRecordCount(RK_WIDE_PLUS_POINTS);
        for (int i = 0; i < count; ++i) {
            PLATE_CHANGE_POINT point;
            if (!route_.GetWidePlusPoint(&point, i)) continue;
            const double m = point.Mile;
            if (std::isfinite(m) && m > start_ + kTolerance && m < end_) points.push_back(m);
        }
        std::sort(points.begin(), points.end());
        std::vector<double> breaks;
        for (double m : points)
            if (breaks.empty() || m - breaks.back() > kTolerance) breaks.push_back(m);
        if (breaks.empty() ? end_ > start_ : end_ > breaks.back()) breaks.push_back(end_);
        return breaks;
    }

    // The offset of edge `plate` of a side (-1: the side's outer edge) at a chainage: the widths of
    // the plates up to it, added in float as the model adds a side's width.
    double EdgeWidth(double angle, int plate, double chainage) const {
        float width = 0.0f;
        if (plate < 0) {
            route_.GetSideWidth(&width, -1, angle, true, chainage);
            return width;
        }
        float sum = 0.0f;
        for (int n = 0; n <= plate; ++n) {
            route_.GetSideWidth(&width, n, angle, true, chainage);
            sum += width;
        }
        return sum;
    }

    bool DrawEdges() {
        if (!haveSpan_) return true;
        const std::vector<double> breaks = BreakChainages();
        for (double angle : {kLeft, kRight}) {
            int plates = 0;
            while (route_.GetSideTransectIndex(angle, plates) >= 0)
                ++plates;
            if (plates == 0) continue;
            if (values_.planSwitch1 == 1) {
                for (int n = 0; n < plates; ++n)
                    if (!DrawEdge(breaks, angle, n, kPalette[n % 6])) return false;
            } else if (!DrawEdge(breaks, angle, -1, kBlack)) {
                return false;
            }
        }
        return true;
    }

    bool DrawEdge(const std::vector<double>& breaks, double angle, int plate, int colour) {
        double from = start_;
        for (double to : breaks) {
            if (build_.Cancelled()) return false;
            const double w0 = EdgeWidth(angle, plate, from);
            const double w1 = EdgeWidth(angle, plate, to);
            if (to - from >= kTolerance && Usable(w0, kNotSet) && Usable(w1, kNotSet)) {
                if (std::fabs(w1 - w0) > kTolerance) {
                    if (!DrawVaryingEdge(angle, plate, colour, from, to)) return false;
                } else if (w0 > kTolerance) {
                    if (!DrawConstantEdge(angle, w0, colour, from, to)) return false;
                }
            }
            from = to;
        }
        return true;
    }

    // A point every unit at the width there, the last one exactly at the segment's end.
    bool DrawVaryingEdge(double angle, int plate, int colour, double from, double to) {
        std::vector<double> vertices;
        const double span = to - from;
        for (long long j = 0;; ++j) {
            if (j % kSamplesPerCancelCheck == 0 && build_.Cancelled()) return false;
            const double c = j < span ? from + static_cast<double>(j) : to;
            const double w = EdgeWidth(angle, plate, c);
            COORDINATE p;
            if (Usable(w, kNotSet) && route_.ComputeCoordinate(&p, w, angle, c, kTolerance) >= 0 &&
                std::isfinite(p.X) && std::isfinite(p.Y))
                vertices.insert(vertices.end(), {p.Y, p.X, 0.0});
            if (!(j < span)) break;
        }
        out_.AddPline(colour, 1, 0, kLayerEdges, 1, static_cast<int>(vertices.size() / 3), vertices.data(),
                      0);
        return true;
    }

    // The edge at a constant width follows the elements of the segment.
    bool DrawConstantEdge(double angle, double w, int colour, double from, double to) {
        for (const PlanElement& element : elements_) {
            if (build_.Cancelled()) return false;
            const double partStart = std::max(element.start, from);
            const double partEnd = std::min(element.end, to);
            if (!(partEnd - partStart >= kTolerance)) continue;
            const double d0 = partStart - element.start;
            const double d1 = partEnd - element.start;
            const ROAD_ELEMENT& e = element.record;
            if (element.straight) {
                const Point p0 = ElementPoint(element, d0, w, angle);
                const Point p1 = ElementPoint(element, d1, w, angle);
                out_.AddLine(colour, 1, 0, kLayerEdges, 1, p0.x, p0.y, p1.x, p1.y);
            } else if (element.arc) {
                // Concentric: the left edge has the signed radius R + w, the right edge R - w.
                const double r = e.StartRadius + (angle > 180.0 ? w : -w);
                if (std::fabs(r) < kTolerance) continue;
                const Point centre = ArcCentre(e);
                double a0, a1;
                ArcAngles(e, d0, d1, &a0, &a1);
                out_.AddArc(colour, 1, 0, kLayerEdges, 0, 0, centre.x, centre.y, std::fabs(r), a0, a1);
            } else {
                std::vector<double> vertices;
                for (double d = d0;; d += 1.0) {
                    const double at = std::min(d, d1);
                    const Point p = ElementPoint(element, at, w, angle);
                    vertices.insert(vertices.end(), {p.x, p.y, 0.0});
                    if (at >= d1) break;
                }
                out_.AddPline(colour, 1, 0, kLayerEdges, 1, static_cast<int>(vertices.size() / 3),
                              vertices.data(), 0);
            }
        }
        return true;
    }

    GraphBuild& build_;
    const CRoute& route_;
    CGraphData& out_;
    const GraphRequest& values_;
    std::vector<PlanElement> elements_;
    std::vector<int> indices_; // per element record: its index in elements_, -1 when not drawn
    double start_ = 0.0;
    double end_ = 0.0;
    bool haveSpan_ = false;
};

} // namespace

std::string ElementStartLabel(const std::string& chainageText) {
    const std::size_t plus = chainageText.find('+');
    return plus == std::string::npos ? std::string() : chainageText.substr(plus);
}

std::string StakeLabel(const std::string& chainageText) {
    const std::size_t plus = chainageText.find('+');
    if (plus == std::string::npos) return chainageText;
    const std::string rest = chainageText.substr(plus);
    if (rest == "+000.000") {
        std::size_t word = plus;
        while (word > 0 && chainageText[word - 1] != ' ')
            --word;
        return chainageText.substr(word, plus - word);
    }
    if (rest.size() == 8 && rest.compare(4, 4, ".000") == 0) return rest.substr(0, 4);
    return rest;
}

int BuildPlanDrawing(GraphBuild& build) {
    if (build.Route() == nullptr) return 0;
    try {
        return PlanBuilder(build).Run();
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

} // namespace ondrava
