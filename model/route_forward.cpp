// The forward computation: the point at a chainage, offset and angle.

#include "model/alignment.h"

#include "model/geometry.h"
#include "model/route.h"

#include <cmath>
#include <cstring>

using ondrava::kLengthTolerance;
using ondrava::PlanePoint;

int CRoute::ComputeCoordinate(COORDINATE* out, double offset, double angle, double chainage,
                              double tolerance) const {
    if (out == nullptr) return -1;
    ondrava::CElementTable& table = ElementTable();
    // FindElementByChainage on the table at hand, which spares a call on every point.
    const int j = table.Count() > 0 && !table.Complete() ? -3 : table.Find(chainage);
    *out = COORDINATE{};
    if (j < 0) return j;
    const ROAD_ELEMENT& element = table.Element(j);
    const double start = table.Start(j);
    if (j == 0 && chainage < start) {
        // Back along the start tangent as the element's frame has it (its azimuth reduced).
        const double azimuth = table.Frame(0, tolerance).azimuth0;
        const PlanePoint back = ondrava::DistanceAzimuthToDelta(chainage - start, azimuth);
        out->X = element.N + back.x;
        out->Y = element.E + back.y;
        out->Z = azimuth;
    } else {
        // What ComputeElementPoint gives, from the element's frame kept in the table.
        const double distance = chainage - start;
        const ondrava::CurvePoint point = ondrava::CurveFramePoint(table.Frame(j, tolerance), distance);
        out->X = point.x;
        out->Y = point.y;
        out->Z = point.angle;
        if (std::fabs(distance) < kLengthTolerance) std::memcpy(out->Text, element.Text, sizeof out->Text);
    }

    // The name of the element start the chainage falls on (also the next element's, when the search
    // gave the element that ends there), or "ZD" exactly at the route's end.
    const int count = table.Count();
    if (std::fabs(chainage - start) < kLengthTolerance) {
        std::memcpy(out->Name, element.Name, sizeof out->Name);
    } else if (j + 1 < count && std::fabs(chainage - table.Start(j + 1)) < kLengthTolerance) {
        std::memcpy(out->Name, table.Element(j + 1).Name, sizeof out->Name);
    } else if (chainage == table.End(count - 1)) {
        std::memcpy(out->Name, "ZD", 3);
    }
    out->Name[sizeof out->Name - 1] = '\0';

    if (std::fabs(offset) > kLengthTolerance) {
        if (angle < 0.0) {
            angle += 360.0;
        } else if (angle > 360.0) {
            angle -= 360.0;
        }
        if (offset < 0.0 && angle < 180.0) angle += 180.0;
        const PlanePoint aside = ondrava::DistanceAzimuthToDelta(std::fabs(offset), out->Z + angle);
        out->X = out->X + aside.x;
        out->Y = out->Y + aside.y;
    }
    return j;
}
