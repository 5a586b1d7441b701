#include "model/route_project.h"

#include "model/record_storage.h"
#include "model/route.h"

CRouteProject::~CRouteProject() {
    for (int i = routes_.count - 1; i >= 0; --i)
        RemoveRoute(i);
    ClearSideSlopes();
}

CRoute* CRouteProject::GetRoute(int index) const {
    return static_cast<CRoute*>(routes_.GetAt(index));
}

int CRouteProject::RemoveRoute(int index) {
    CRoute* route = GetRoute(index);
    if (route == nullptr) return 0;
    routes_.RemoveAt(index);
    route->Clear(true);
    delete route;
    return 1;
}

void CRouteProject::ClearSideSlopes() {
    ondrava::FreeRecordList(sideSlopes_, RK_SIDE_SLOPES);
}
