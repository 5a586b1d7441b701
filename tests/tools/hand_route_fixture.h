#pragma once
// The hand route in a project, for the road data query: JD0 (0, 0) at chainage 0, JD1 (1000, 0)
// with R 500 and spirals of 100, JD2 (1866.0254, 500); T = 184.1811, curve 361.7994, so the first
// tangent runs due north from chainage 0 to 815.8189 (there X is the chainage and Y the offset) and
// the route ends at 1993.4371. Plates, grade line, side slopes and a tunnel are added on request.

#include "model/route.h"
#include "model/route_project.h"
#include "tests/model/alignment_fixture.h"
#include "tests/model/section_fixture.h"
#include "tests/model/structure_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace ondrava::test {

struct HandRouteProject {
    CRouteProject project;
    CRoute* route;

    HandRouteProject() {
        route = new CRoute("hand", &project);
        project.Routes().InsertAt(-1, route);
        project.currentRoute = 0;
        route->AddRecord(RK_JDS, Jd(0, 0));
        route->AddRecord(RK_JDS, Jd(1000, 0, 500, 100, 100));
        route->AddRecord(RK_JDS, Jd(1866.0254, 500));
        EXPECT_EQ(route->JdToElements(project.tolerance, 0, -1), 1);
    }

    // A 5 m plate on the left and a 3 m plate on the right, both at -2 %.
    void AddPlates() {
        AddPlate(*route, {.direction = SS_LEFT, .wide = 5, .slope = -2, .main = true, .name = "L"});
        AddPlate(*route, {.direction = SS_RIGHT, .wide = 3, .slope = -2, .main = true, .name = "R"});
    }

    // A grade line rising 1 %: 100 at chainage 0, 120 at 2000.
    void AddGradeLine() {
        AddGradePoint(*route, 0, 100);
        AddGradePoint(*route, 2000, 120);
    }

    // A cut template with `cut` and, when `fill` has steps, a fill template with them, assigned to
    // the right side from chainage 0; without fill steps the cut template serves below the edge too.
    void AddRightSlopes(std::initializer_list<SLOPE_FACTOR> cut, std::initializer_list<SLOPE_FACTOR> fill = {}) {
        auto add = [this](const char* name, int type, std::initializer_list<SLOPE_FACTOR> steps) {
            SIDE_SLOPE slope{};
            std::strncpy(slope.Name, name, sizeof slope.Name - 1);
            slope.Type = type;
            const int index = route->AddRecord(RK_SIDE_SLOPES, slope);
            for (const SLOPE_FACTOR& step : steps)
                route->AddRecord(RK_SLOPE_FACTORS, step, index);
            return index;
        };
        const int cutIndex = add("cut", 1, cut);
        const int fillIndex = fill.size() == 0 ? cutIndex : add("fill", 0, fill);
        route->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{0.0, 0, fillIndex, cutIndex}, SS_RIGHT);
    }

    // A tunnel from 200 to 400 whose excavation line is the semicircle of radius 5 about the
    // design elevation line.
    void AddSemicircleTunnel() {
        const int model = AddTemplate(*route, "semi", 5, kSemicircle);
        AddTunnel(*route, 200, 200);
        route->AddRecord(RK_TUNNEL_MILES, ChangePointAt(200, 0, model), 0);
    }
};

inline SLOPE_FACTOR Step(int type, float p1, float p2 = 0, float p3 = 0, float p4 = 0, float p5 = 0) {
    SLOPE_FACTOR step{};
    step.Type = type;
    step.p1 = p1;
    step.p2 = p2;
    step.p3 = p3;
    step.p4 = p4;
    step.p5 = p5;
    return step;
}

} // namespace ondrava::test
