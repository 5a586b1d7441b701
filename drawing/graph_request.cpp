#include "drawing/graph_request.h"

#include <new>

namespace {

GraphRequest WithoutLiveData(GraphRequest values) {
    values.recordFile = nullptr;
    values.planeNetwork = nullptr;
    values.currentRoute = nullptr;
    values.controlPoints = nullptr;
    return values;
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
