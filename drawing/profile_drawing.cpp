#include "drawing/profile_drawing.h"

#include "drawing/drawing_look.h"
#include "model/profile.h"
#include "model/records.h"
#include "platform/number_text.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace ondrava {

namespace {

using namespace drawing_look;

constexpr int kCurveColour = 0xFF00FF;
constexpr int kLayerProfile = 28;
constexpr float kTextHeight = 4.0f;
constexpr float kCharWidth = 2.0f;
constexpr int kChainageTextBytes = 16;

// Labels stand upright on the grade point: the chainage beside it, the elevation above (below at a
// sag) and a tick up (down) from it.
constexpr double kLabelBeside = 4.0;
constexpr double kLabelAbove = 8.0;
constexpr double kTickLength = 30.0;

constexpr double kCurveStep = 5.0;
// A curve needing more vertices than this (a damaged radius or grade) is not drawn.
constexpr double kMostCurveVertices = 100000.0;
constexpr int kSamplesPerCancelCheck = 1024;
// A grade this steep (rise over run) is no road: the point gets neither curve nor labels.
constexpr double kSteepestGrade = 100.0;
// Past a broken chain's point by more than the 0.001 that still shows its front station: the text
// of the station counting resumes at.
constexpr double kPastChain = 0.0011;

class ProfileBuilder {
public:
    explicit ProfileBuilder(GraphBuild& build)
        : build_(build), route_(*build.Route()), out_(build.out), k_(build.Values().profileExaggeration) {}

    int Run() {
        const int count = route_.GetRecordCount(RK_PROFILE_DATAS);
        GRADE_POINT previous{};
        for (int i = 0; i < count; ++i) {
            if (build_.Cancelled()) return 1;
            GRADE_POINT point;
            if (!route_.GetGradePoint(&point, i)) break;
            if (i > 0) Line(previous.Mile, k_ * previous.Elevation, point.Mile, k_ * point.Elevation);
            if (i == 0) Labels(point.Mile, point.Elevation, true);
            if (i >= 2 && !IntermediatePoint(i - 1, previous)) return 1;
            if (i > 0 && i == count - 1) Labels(point.Mile, point.Elevation, true);
            previous = point;
        }
        DrawBrokenChains();
        return 0;
    }

private:
    // The grade line's elevation at a chainage, exaggerated.
    double GradeLineY(double chainage) const {
        double z = 0.0;
        route_.ComputeDesignElevation(chainage, kNoValue, &z, 0);
        return k_ * z;
    }

    std::string ChainageText(double chainage) const {
        return route_.FormatChainage(chainage, kChainageTextBytes, true);
    }

    // Damaged records (elevations or chainages that are not finite, or overflow when exaggerated)
    // draw nothing there.
    void Text(const std::string& text, double x, double y, double angle) {
        if (std::isfinite(x) && std::isfinite(y))
            out_.AddText(kBlack, kLayerLabels, 1, kTextHeight, kCharWidth, text, 0, x, y, angle);
    }

    void Line(double x1, double y1, double x2, double y2) {
        if (std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2))
            out_.AddLine(kBlack, 1, 0, kLayerProfile, 1, x1, y1, x2, y2);
    }

    // Chainage, elevation and tick of a grade point: above it (the ends and crests), or below it
    // (sags).
    void Labels(double c, double z, bool above) {
        const double y = k_ * z;
        const std::string elevation = FormatShownC("%5.3f", z);
        if (above) {
            Text(ChainageText(c), c + kLabelBeside, y, 90.0);
            Text(elevation, c, y + kLabelAbove, 90.0);
            Line(c, y + kTickLength, c, y);
        } else {
            Text(ChainageText(c), c, y, 270.0);
            Text(elevation, c - kLabelBeside, y - kLabelAbove, 270.0);
            Line(c, y - kTickLength, c, y);
        }
    }

    // False when cancelled.
    bool IntermediatePoint(int index, const GRADE_POINT& point) {
        VERTICAL_CURVE curve;
        if (!route_.GetVerticalCurve(&curve, index)) return true;
        if (!(std::fabs(curve.i1) < kSteepestGrade && std::fabs(curve.i2) < kSteepestGrade)) return true;
        if (!DrawCurve(point.Mile, curve)) return false;
        Labels(point.Mile, point.Elevation, curve.i2 < curve.i1);
        return true;
    }

    // From c - T1 to c + T2 every 5 units, the last sample exactly at c + T2, in 2 + int((T1 + T2) / 5)
    // vertices: slots the samples leave over repeat the last one. A long curve checks the cancel
    // token as it goes; false when cancelled.
    bool DrawCurve(double c, const VERTICAL_CURVE& curve) {
        const double from = c - curve.T1;
        const double to = c + curve.T2;
        const double span = curve.T1 + curve.T2;
        if (!std::isfinite(from) || !std::isfinite(to) || !(span >= 0.0)) return true;
        const double needed = 2.0 + std::floor(span / kCurveStep);
        if (!(needed <= kMostCurveVertices) || !build_.TakeSampledVertices(needed)) return true;
        const int slots = static_cast<int>(needed);
        vertices_.clear();
        vertices_.reserve(3 * static_cast<std::size_t>(slots));
        for (int j = 0; j < slots; ++j) {
            if (j % kSamplesPerCancelCheck == kSamplesPerCancelCheck - 1 && build_.Cancelled()) return false;
            double s = from + kCurveStep * j;
            const bool last = j == slots - 1 || !(s < to);
            if (last) s = to;
            const double y = GradeLineY(s);
            if (!std::isfinite(y)) return true;
            vertices_.insert(vertices_.end(), {s, y, 0.0});
            if (last) break;
        }
        const double x = vertices_[vertices_.size() - 3], y = vertices_[vertices_.size() - 2];
        while (vertices_.size() < 3 * static_cast<std::size_t>(slots))
            vertices_.insert(vertices_.end(), {x, y, 0.0});
        out_.AddPline(kCurveColour, 1, 0, kLayerProfile, 1, slots, vertices_.data(), 0);
        return true;
    }

    // Each chain on the route at its front chainage, as the station text reads back: the station
    // before it and, marked "=", the station after it.
    void DrawBrokenChains() {
        const double start = route_.GetStartChainage();
        const double end = route_.GetEndChainage();
        const int count = route_.GetRecordCount(RK_BREAK_PILES);
        for (int i = 0; i < count; ++i) {
            BREAK_CHAIN chain;
            if (!route_.GetBreakChain(&chain, i) || !std::isfinite(chain.FrontMile)) continue;
            const double d = route_.ParseChainage(FormatC("%5.3f", chain.FrontMile));
            if (!(start <= d && d <= end)) continue;
            const double y = GradeLineY(d);
            Text(ChainageText(d), d, y, 90.0);
            // The first byte is the text's flag column, never part of a character.
            std::string after = ChainageText(d + kPastChain);
            if (!after.empty()) after[0] = '=';
            Text(after, d + kLabelBeside, y, 90.0);
            Line(d, y + kTickLength, d, y);
        }
    }

    GraphBuild& build_;
    const CRoute& route_;
    CGraphData& out_;
    const double k_;
    std::vector<double> vertices_;
};

} // namespace

int DrawProfile(GraphBuild& build) {
    if (build.Route() == nullptr) return 0;
    try {
        return ProfileBuilder(build).Run();
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

} // namespace ondrava
