#pragma once
// A project whose current route "R1" runs due north from (0, 0), chainage 0 to 1000, on a grade of
// 100 at 0 rising to 110 at 1000: every chainage, offset and design elevation reads off by hand.

#include "model/route.h"
#include "model/route_project.h"
#include "tests/model/section_fixture.h"
#include "tests/model/structure_fixture.h"

namespace ondrava::test {

struct StraightProject {
    CRouteProject project;
    CRoute* route;

    StraightProject() {
        route = new CRoute("R1", &project);
        project.Routes().InsertAt(-1, route);
        AddStraightRoute(*route, 1000);
        AddGradePoint(*route, 0, 100);
        AddGradePoint(*route, 1000, 110);
        project.currentRoute = 0;
    }
};

} // namespace ondrava::test
