#pragma once
// Routes, tunnel templates and contours for the structure, bridge and tunnel tests.

#include "model/route.h"
#include "model/tunnel_contour.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace ondrava::test {

// One straight line element from (0, 0) toward north (azimuth 0), chainage 0 to `length`.
inline void AddStraightRoute(CRoute& route, double length = 1000) {
    ROAD_ELEMENT element{};
    std::memcpy(element.Name, "QD", 3);
    element.Length = length;
    route.AddRecord(RK_SECTIONS, element);
}

// One arc from (0, 0) starting toward north, turning right for a positive radius; its centre is at
// (0, radius).
inline void AddArcRoute(CRoute& route, double radius, double length) {
    ROAD_ELEMENT element{};
    std::memcpy(element.Name, "QD", 3);
    element.Length = length;
    element.StartRadius = element.EndRadius = radius;
    route.AddRecord(RK_SECTIONS, element);
}

inline MODEL_ITEM Item(double dx, double dy, double radius, double angle = 0) {
    MODEL_ITEM item;
    item.dx = dx;
    item.dy = dy;
    item.radius = radius;
    item.angle = angle;
    return item;
}

// The semicircle of radius 5 about the origin: crown at 5, a quarter arc down each side.
inline const std::initializer_list<MODEL_ITEM> kSemicircle = {Item(-5, -5, -5), Item(-5, 5, 5)};
// The same typed by radius and central angle.
inline const std::initializer_list<MODEL_ITEM> kSemicircleByAngle = {Item(1e9, 1e9, -5, 90),
                                                                     Item(1e9, 1e9, 5, 90)};
// The semicircle standing on 3 m vertical walls.
inline const std::initializer_list<MODEL_ITEM> kHorseshoe = {Item(-5, -5, -5), Item(-3, 0, -1e9),
                                                             Item(-5, 5, 5), Item(-3, 0, 1e9)};

inline TUNNEL_CONTOUR Contour(double archHeight, std::initializer_list<MODEL_ITEM> items) {
    TUNNEL_CONTOUR contour;
    contour.archHeight = static_cast<float>(archHeight);
    contour.items.assign(items.begin(), items.end());
    return contour;
}

// Adds a tunnel template with its items; returns its index.
inline int AddTemplate(CRoute& route, const char* name, double height,
                       std::initializer_list<MODEL_ITEM> items, int type = TL_EXCAVATION,
                       double distance = 0) {
    TUNNEL_MODEL model{};
    std::strncpy(model.Name, name, sizeof model.Name);
    model.Type = type;
    model.Height = height;
    model.Distance = distance;
    const int index = route.AddRecord(RK_TUNNEL_MODELS, model);
    for (const MODEL_ITEM& item : items)
        route.AddRecord(RK_MODEL_ITEMS, item, index);
    return index;
}

inline int AddTunnel(CRoute& route, double mile, double length, int slopePlate = -1) {
    TUNNEL tunnel{};
    std::strncpy(tunnel.Name, "T1", sizeof tunnel.Name);
    tunnel.Mile = mile;
    tunnel.Length = length;
    tunnel.SlopePlate = slopePlate;
    return route.AddRecord(RK_TUNNELS, tunnel);
}

// A change point with the same template for all three layers.
inline TUNNEL_MILE ChangePointAt(double mile, int gradient, int model, float up = 0, float down = 0) {
    TUNNEL_MILE point{};
    point.Mile = mile;
    point.Gradient = gradient;
    point.nWaTemplate = point.nOneTemplate = point.nTwoTemplate = model;
    point.upHeight = up;
    point.downHeight = down;
    return point;
}

inline std::string NameOf(const char* field, std::size_t size) {
    return std::string(field, strnlen(field, size));
}

} // namespace ondrava::test
