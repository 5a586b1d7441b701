#include "drawing/graph_request.h"

#include "model/control_point_set.h"

#include <algorithm>
#include <new>

namespace {

GraphRequest WithoutLiveData(GraphRequest values) {
    values.recordFile = nullptr;
    values.planeNetwork = nullptr;
    values.currentRoute = nullptr;
    values.controlPoints = nullptr;
    return values;
}

// A set whose records lie in a block held elsewhere is not drawn.
bool CopyControlPoints(const CControlPointSet* set, std::vector<COORDINATE>& out) {
    if (set == nullptr || set->points.blockCount > 0) return true;
    try {
        const int count = set->GetPointCount();
        out.reserve(static_cast<std::size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            if (const COORDINATE* point = set->GetPoint(i)) out.push_back(*point);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

namespace ondrava {

std::unique_ptr<GraphSnapshot> FreezeGraphRequest(const GraphRequest& request, int mode,
                                                  std::uint64_t generation) {
    if (request.currentRoute == nullptr) return nullptr;
    std::unique_ptr<GraphSnapshot> snapshot(new (std::nothrow) GraphSnapshot);
    if (!snapshot) return nullptr;
    snapshot->values = WithoutLiveData(request);
    snapshot->mode = mode;
    snapshot->generation = generation;
    snapshot->routeCopy.reset(new (std::nothrow) CRoute(nullptr));
    if (!snapshot->routeCopy || snapshot->routeCopy->CopyFrom(*request.currentRoute) != 1) return nullptr;
    snapshot->route = snapshot->routeCopy.get();
    if (mode == DM_CONTROL_POINTS && !CopyControlPoints(request.controlPoints, snapshot->controlPoints))
        return nullptr;
    return snapshot;
}

GraphSnapshot LiveGraphRequest(const GraphRequest& request, int mode) {
    GraphSnapshot snapshot;
    snapshot.values = WithoutLiveData(request);
    snapshot.mode = mode;
    snapshot.route = request.currentRoute;
    return snapshot;
}

} // namespace ondrava
