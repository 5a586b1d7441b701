// Any entity list the CAD program could hand over goes through every page's import into an ownerless
// route without a crash, and no record it stores holds a value that is not finite: intersection
// points, line elements, the items of both template sides, the ground points of a measured section;
// then the reversals the order question makes, and the rebuilds of the plan.
//
// Input: a header byte (bit 0 the element import goes on after an element already on the route), the
// base point, base elevation and ratio of the ground line as numbers, then entities: a type byte (0
// line, 1 arc, 2 polyline, anything else a type of that value the import does not know); a line or
// arc its start and end point (x, y), an arc then its radius and centre (x, y); a polyline a count byte of
// coordinates (odd counts too), the coordinates, a count byte of bulges and the bulges. A number is one byte:
// below 0xF0 a small whole number (byte - 0x78, so that points meet), else the next 8 bytes as a raw double
// (NaN, infinities and huge values among them).

#include "fuzz/fuzz_reader.h"
#include "model/records.h"
#include "model/route.h"
#include "views/cad_import_conversions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace ondrava;

constexpr int kMostEntities = 64;

void Check(bool condition) {
    if (!condition) std::abort();
}

double TakeNumber(fuzz::Reader& in) {
    std::uint8_t code = 0;
    if (!in.Take(&code, 1)) return 0.0;
    if (code < 0xF0) return static_cast<double>(static_cast<int>(code) - 0x78);
    double raw = 0.0;
    in.Take(&raw, sizeof raw);
    return raw;
}

std::vector<AcadEntity> TakeEntities(fuzz::Reader& in) {
    std::vector<AcadEntity> entities;
    while (!in.AtEnd() && static_cast<int>(entities.size()) < kMostEntities) {
        std::uint8_t type = 0;
        in.Take(&type, 1);
        AcadEntity e;
        if (type == 0 || type == 1) {
            e.type = type == 0 ? AcadEntity::kLine : AcadEntity::kArc;
            e.start.x = TakeNumber(in);
            e.start.y = TakeNumber(in);
            e.end.x = TakeNumber(in);
            e.end.y = TakeNumber(in);
            if (type == 1) {
                e.radius = TakeNumber(in);
                e.centre.x = TakeNumber(in);
                e.centre.y = TakeNumber(in);
            }
        } else if (type == 2) {
            e.type = AcadEntity::kPolyline;
            std::uint8_t n = 0;
            in.Take(&n, 1);
            for (int i = 0; i < n % 32; ++i)
                e.coordinates.push_back(TakeNumber(in));
            in.Take(&n, 1);
            for (int i = 0; i < n % 16; ++i)
                e.bulges.push_back(TakeNumber(in));
        } else {
            e.type = type;
            e.start.x = TakeNumber(in);
        }
        entities.push_back(std::move(e));
    }
    return entities;
}

void CheckRecords(const CRoute& route) {
    for (int i = 0; i < route.GetRecordCount(RK_JDS); ++i) {
        JD_POINT jd{};
        Check(route.GetRecord(RK_JDS, &jd, i) == 1);
        Check(std::isfinite(jd.N) && std::isfinite(jd.E) && jd.Radius == 0.0);
    }
    for (int i = 0; i < route.GetRecordCount(RK_SECTIONS); ++i) {
        ROAD_ELEMENT e{};
        Check(route.GetElement(&e, i) == 1);
        Check(std::isfinite(e.N) && std::isfinite(e.E) && std::isfinite(e.Length) && e.Length >= 0.0 &&
              std::isfinite(e.Azimuth) && e.Azimuth >= 0.0 && e.Azimuth < 360.0 &&
              std::isfinite(e.StartRadius) && std::isfinite(e.EndRadius));
    }
    for (int i = 0; i < route.GetRecordCount(RK_MODEL_ITEMS, 0); ++i) {
        MODEL_ITEM item{};
        Check(route.GetRecord(RK_MODEL_ITEMS, &item, i, 0) == 1);
        Check(std::isfinite(item.dx) && std::isfinite(item.dy) && std::isfinite(item.radius) &&
              item.radius != 0.0 && item.angle == 0.0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Reader in(data, size);
    std::uint8_t header = 0;
    in.Take(&header, 1);
    const AcadPoint base{TakeNumber(in), TakeNumber(in), 0.0};
    const double baseElevation = TakeNumber(in);
    const double ratio = TakeNumber(in);
    const std::vector<AcadEntity> entities = TakeEntities(in);

    CRoute route(nullptr);
    const int jds = AddCadJdPoints(route, entities);
    Check(jds == route.GetRecordCount(RK_JDS));
    Check(jds <= 2 * CountCadSegments(entities));

    if (header & 1) {
        ROAD_ELEMENT first{};
        first.Length = 10.0;
        first.AzimuthEntered = 1;
        route.AddRecord(RK_SECTIONS, first);
    }
    const int before = route.GetRecordCount(RK_SECTIONS);
    const int elements = AddCadRoadElements(route, entities, 0.001);
    Check(route.GetRecordCount(RK_SECTIONS) == before + elements);
    Check(elements <= static_cast<int>(entities.size()));

    route.AddRecord(RK_TUNNEL_MODELS, TUNNEL_MODEL{});
    const int left = AddCadModelItems(route, 0, 1, entities);
    const int right = AddCadModelItems(route, 0, 2, entities);
    Check(left == right && left <= CountCadSegments(entities));
    CheckRecords(route);

    // The order question's No, then the other side's replacement.
    ReverseLastJds(route, jds);
    route.OrderModelItemsBySide(0);
    ReverseLastSideModelItems(route, 0, 1, left);
    ReverseLastSideModelItems(route, 0, 2, right);
    CheckRecords(route);
    Check(DeleteSideModelItems(route, 0, 2) == right);
    Check(route.GetRecordCount(RK_MODEL_ITEMS, 0) == left);

    const std::vector<CadGroundPoint> ground = CadGroundPoints(entities, base, baseElevation, ratio);
    for (std::size_t i = 0; i < ground.size(); ++i) {
        Check(std::isfinite(ground[i].offset) && std::isfinite(ground[i].elevation));
        if (i > 0) Check(ground[i - 1].offset <= ground[i].offset);
    }

    // The plan rebuilt from what came in: no crash, whatever the numbers.
    route.RecomputeElementStarts(0.001, 0);
    static_cast<void>(route.JdToElements(0.001, 0.0, -1));
    return 0;
}
