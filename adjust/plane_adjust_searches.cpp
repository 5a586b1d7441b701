// Closure searches of the plane engine: triangles closed by direction sets, azimuth routes between
// known azimuths, and traverses between known points. The route and traverse searches walk every
// simple path of the network, which grows exponentially with its density: each start is cut after
// kMaxSearchVisits station visits, keeping what it found.

#include "adjust/plane_adjust.h"

#include "model/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace {

constexpr double kDegree = ondrava::kPi / 180.0;

// The incoming azimuth at a station whose back-sight lies along `azimuth` (degrees).
double Reverse(double azimuth) {
    double reversed = azimuth + 180.0;
    if (reversed > 360.0) reversed -= 360.0;
    return reversed;
}

// The azimuth from a station to a target: the turn from the back-sight reading to the target's plus
// the incoming azimuth, brought into range.
double CarryAzimuth(double readingBack, double readingTarget, double incoming) {
    double beta = (readingTarget - readingBack) / kDegree + incoming + 180.0;
    if (beta > 720.0)
        beta -= 720.0;
    else if (beta > 360.0)
        beta -= 360.0;
    if (beta < 0.0) beta += 360.0;
    return beta;
}

} // namespace

// The walks of the route and traverse searches: the path (back-sight first, then the stations
// entered), the stations on it, the visits of the current start, and lookups made once for all
// starts: the sets of each station and the first distance of each line.
class CPlaneAdjust::SearchState {
public:
    explicit SearchState(const CPlaneAdjust& engine)
        : points_(engine.PointCount()), visited(static_cast<std::size_t>(points_), 0),
          setsOf(static_cast<std::size_t>(points_)) {
        for (int h = 0; h < engine.SetCount(); ++h)
            setsOf[engine.setStation_[h]].push_back(h);
        for (int i = 0; i < engine.DistanceCount(); ++i)
            distances.emplace(Key(engine.distFrom_[i], engine.distTo_[i]), engine.distValue_[i]);
    }
    void Start() {
        path.clear();
        std::fill(visited.begin(), visited.end(), 0);
        visits = 0;
    }
    // The first distance observed between p and q, either way; kNoCoordinate when none.
    double Distance(int p, int q) const {
        const auto found = distances.find(Key(p, q));
        return found == distances.end() ? kNoCoordinate : found->second;
    }

private:
    std::uint64_t Key(int p, int q) const {
        const auto low = static_cast<std::uint64_t>(std::min(p, q)), high = static_cast<std::uint64_t>(std::max(p, q));
        return low * static_cast<std::uint64_t>(points_) + high;
    }
    int points_;

public:
    std::vector<int> path;
    std::vector<char> visited;
    long visits = 0;
    std::vector<std::vector<int>> setsOf;
    std::unordered_map<std::uint64_t, double> distances; // emplace keeps the first
};

void CPlaneAdjust::ClearClosures() {
    triangles_.clear();
    azimuthRoutes_.clear();
    traverses_.clear();
    searchCut_ = false;
}

void CPlaneAdjust::FindTriangles() {
    // Cyclic orders already listed, each rotated to start at its smallest point.
    std::set<std::tuple<int, int, int>> listed;
    auto key = [](int p, int q, int r) {
        if (q < p && q <= r) return std::make_tuple(q, r, p);
        if (r < p && r < q) return std::make_tuple(r, p, q);
        return std::make_tuple(p, q, r);
    };
    try {
        for (int h = 0; h < SetCount(); ++h) {
            const int a = setStation_[h];
            for (int i = SetStart(h); i < SetStart(h + 1); ++i)
                for (int j = SetStart(h); j < SetStart(h + 1); ++j) {
                    if (i == j) continue;
                    const int b = dirTarget_[i], d = dirTarget_[j];
                    double e = (dirValue_[j] - dirValue_[i]) / kDegree;
                    if (e < 0.0) e += 360.0;
                    if (!(e < 180.0)) continue;
                    double f, g;
                    if (!LastSetAngleDegrees(d, a, b, &f) || !LastSetAngleDegrees(b, d, a, &g)) continue;
                    if (!listed.insert(key(a, d, b)).second) continue;
                    triangles_.push_back(NET_TRIANGLE{a, d, b, f + e + g});
                }
        }
    } catch (const std::bad_alloc&) {
        // The triangles found so far stay.
    }
}

void CPlaneAdjust::FindAzimuthRoutes() {
    const int n = PointCount();
    try {
        std::vector<char> azimuthStart(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < AzimuthCount(); ++i)
            azimuthStart[aziFrom_[i]] = 1;
        SearchState state(*this);
        for (int h = 0; h < SetCount(); ++h) {
            const int s = setStation_[h];
            if (!(s < known_ || azimuthStart[s])) continue;
            for (int i = SetStart(h); i < SetStart(h + 1); ++i) {
                double azimuth;
                if (!GetKnownAzimuth(s, dirTarget_[i], &azimuth)) continue;
                state.Start();
                TraceAzimuthRoutes(s, dirTarget_[i], Reverse(azimuth), state);
            }
        }
    } catch (const std::bad_alloc&) {
    }
}

void CPlaneAdjust::FindTraverses() {
    try {
        SearchState state(*this);
        for (int h = 0; h < SetCount(); ++h) {
            const int s = setStation_[h];
            if (s >= known_) continue;
            for (int i = SetStart(h); i < SetStart(h + 1); ++i) {
                double azimuth;
                if (!GetKnownAzimuth(s, dirTarget_[i], &azimuth)) continue;
                state.Start();
                TraceTraverses(s, dirTarget_[i], Reverse(azimuth), state);
            }
        }
    } catch (const std::bad_alloc&) {
    }
}

namespace {

// A station of a search walk, with where it stands in its set.
struct Frame {
    int pos;
    int back;
    double incoming;
    double x = 0.0, y = 0.0, length = 0.0; // traverses only
    int set = -1;
    int backIndex = -1;
    int next = 0;
    bool wasVisited = false;
};

} // namespace

// Depth-first over the stations, as the recursive walk "trace from pos with this back-sight" would
// go: at each station every other direction in set order, into a station not already on the path.
// The search of one start ends at the first route entered.
void CPlaneAdjust::TraceAzimuthRoutes(int start, int backSight, double incoming, SearchState& state) {
    std::vector<Frame> stack;
    state.path.assign(1, backSight);
    auto enter = [&](int pos, int back, double alpha) {
        if (++state.visits > kMaxSearchVisits) {
            searchCut_ = true;
            return false;
        }
        Frame frame{pos, back, alpha};
        for (int h : state.setsOf[pos]) {
            double reading;
            if (SetReading(h, back, &reading, &frame.backIndex)) {
                frame.set = h;
                break;
            }
        }
        if (frame.set < 0) return true; // no set sees the back-sight here: a dead end
        frame.next = SetStart(frame.set);
        frame.wasVisited = state.visited[pos] != 0;
        state.visited[pos] = 1;
        state.path.push_back(pos);
        stack.push_back(frame);
        return true;
    };
    if (!enter(start, backSight, incoming)) return;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= SetStart(frame.set + 1)) {
            state.visited[frame.pos] = frame.wasVisited ? 1 : 0;
            state.path.pop_back();
            stack.pop_back();
            continue;
        }
        const int k = frame.next++;
        if (k == frame.backIndex) continue;
        const int target = dirTarget_[k];
        const double beta = CarryAzimuth(dirValue_[frame.backIndex], dirValue_[k], frame.incoming);
        double known;
        if (GetKnownAzimuth(frame.pos, target, &known)) {
            NET_AZIMUTH_ROUTE route;
            route.points = state.path;
            route.points.push_back(target);
            route.closure = ondrava::WrapDegrees(beta - known);
            EnterAzimuthRoute(std::move(route));
            return;
        }
        if (!frame.wasVisited && !enter(target, frame.pos, beta)) return;
    }
}

void CPlaneAdjust::TraceTraverses(int start, int backSight, double incoming, SearchState& state) {
    std::vector<Frame> stack;
    state.path.assign(1, backSight);
    auto enter = [&](int pos, int back, double alpha, double x, double y, double length) {
        if (++state.visits > kMaxSearchVisits) {
            searchCut_ = true;
            return false;
        }
        Frame frame{pos, back, alpha, x, y, length};
        for (int h : state.setsOf[pos]) {
            double reading;
            if (SetReading(h, back, &reading, &frame.backIndex)) {
                frame.set = h;
                break;
            }
        }
        if (frame.set < 0) return true;
        frame.next = SetStart(frame.set);
        frame.wasVisited = state.visited[pos] != 0;
        state.visited[pos] = 1;
        state.path.push_back(pos);
        stack.push_back(frame);
        return true;
    };
    if (!enter(start, backSight, incoming, xy_[2 * start], xy_[2 * start + 1], 0.0)) return;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= SetStart(frame.set + 1)) {
            state.visited[frame.pos] = frame.wasVisited ? 1 : 0;
            state.path.pop_back();
            stack.pop_back();
            continue;
        }
        const int k = frame.next++;
        if (k == frame.backIndex) continue;
        const int target = dirTarget_[k];
        const double distance = state.Distance(frame.pos, target);
        if (!(distance > 0.0 && distance < kMissingAbove)) continue;
        const double beta = CarryAzimuth(dirValue_[frame.backIndex], dirValue_[k], frame.incoming);
        const double x = frame.x + std::cos(beta * kDegree) * distance;
        const double y = frame.y + std::sin(beta * kDegree) * distance;
        if (target < known_) {
            NET_TRAVERSE traverse;
            traverse.points = state.path;
            traverse.points.push_back(target);
            traverse.length = frame.length + distance;
            traverse.fx = xy_[2 * target] - x;
            traverse.fy = xy_[2 * target + 1] - y;
            EnterTraverse(std::move(traverse));
            continue;
        }
        if (!frame.wasVisited && !enter(target, frame.pos, beta, x, y, frame.length + distance)) return;
    }
}

void CPlaneAdjust::EnterAzimuthRoute(NET_AZIMUTH_ROUTE route) {
    const std::size_t count = route.points.size();
    const int second = route.points[1], secondLast = route.points[count - 2];
    for (NET_AZIMUTH_ROUTE& listed : azimuthRoutes_) {
        const std::size_t listedCount = listed.points.size();
        if (listedCount <= 2) continue;
        const int ls = listed.points[1], ll = listed.points[listedCount - 2];
        if (!((ls == second && ll == secondLast) || (ls == secondLast && ll == second))) continue;
        if (count < listedCount) listed = std::move(route);
        return;
    }
    azimuthRoutes_.push_back(std::move(route));
}

void CPlaneAdjust::EnterTraverse(NET_TRAVERSE traverse) {
    const std::size_t count = traverse.points.size();
    const int second = traverse.points[1], end = traverse.points.back();
    for (NET_TRAVERSE& listed : traverses_) {
        const int ls = listed.points[1], le = listed.points.back();
        if (!((ls == second && le == end) || (ls == end && le == second))) continue;
        if (count < listed.points.size()) listed = std::move(traverse);
        return;
    }
    traverses_.push_back(std::move(traverse));
}
