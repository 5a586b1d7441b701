#pragma once
// Plates, change points and grade points for the cross-section, profile and side-slope tests.

#include "model/route.h"

#include <cstdint>
#include <cstring>

namespace ondrava::test {

struct PlateSpec {
    std::int16_t direction = SS_RIGHT;
    float wide = 0;
    float slope = 0;
    float curb = 0;
    bool main = false;
    float thick = 0;
    const char* name = "";
};

// A plate without change points (every run index -1).
inline TRANSECT_PLATE MakePlate(const PlateSpec& spec) {
    TRANSECT_PLATE plate{};
    plate.Direction = spec.direction;
    plate.Main = spec.main ? 1 : 0;
    std::strncpy(plate.Name, spec.name, sizeof plate.Name);
    plate.Wide = spec.wide;
    plate.Slope = spec.slope;
    plate.Thick = spec.thick;
    plate.Curb = spec.curb;
    plate.FirstWidePlusPoint = plate.LastWidePlusPoint = -1;
    plate.FirstSuperElePoint = plate.LastSuperElePoint = -1;
    return plate;
}

inline int AddPlate(CRoute& route, const PlateSpec& spec) {
    return route.AddRecord(RK_TRANSECTS, MakePlate(spec));
}

inline PLATE_CHANGE_POINT ChangePoint(double mile, int plate, int gradient, float value) {
    PLATE_CHANGE_POINT point{};
    point.Mile = mile;
    point.nSection = static_cast<std::int16_t>(plate);
    point.Gradient = static_cast<std::int16_t>(gradient);
    point.value = value;
    return point;
}

inline void AddGradePoint(CRoute& route, double mile, double elevation, double radius = 0) {
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{mile, elevation, radius});
}

// The plates of the checks on both sides: a 3.75 m main plate at -2 % and a 0.75 m plate at -4 %
// behind a 0.2 m curb.
inline void AddRoadPlates(CRoute& route) {
    for (std::int16_t side : {std::int16_t{SS_LEFT}, std::int16_t{SS_RIGHT}}) {
        AddPlate(route, {.direction = side, .wide = 3.75f, .slope = -2, .main = true, .name = "lane"});
        AddPlate(route, {.direction = side, .wide = 0.75f, .slope = -4, .curb = 0.2f, .name = "verge"});
    }
}

} // namespace ondrava::test
