// A route built from any bytes, as a damaged project file would give it, goes through the alignment,
// the forward computation and every inverse method without a crash, a hang or undefined behaviour.
// Two answers are also held to what they must be whatever the input: the inverse by extents equals
// the plain walk over every element, and the forward computation from the element table equals the
// point worked out from the stored record.
//
// Layout: a mode byte (bit 0 element method, bit 1 walking inverse, bit 2 an empty element slot), the
// counts of intersection points and elements (each byte modulo 9), their raw images (zero-filled when
// the bytes run out), the step (8 bytes), the reference chainage (8), the reference point and the
// anchor (a signed byte each); then queries of 64 bytes each: chainage, offset, angle, tolerance,
// point X and Y, window from and to.

#include "model/alignment.h"
#include "model/route.h"
#include "platform/message_sink.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Left() const { return size_ - at_; }

    // Fills `out` from the next bytes; what is missing stays zero.
    void Take(void* out, std::size_t n) {
        std::memset(out, 0, n);
        const std::size_t k = n < Left() ? n : Left();
        if (k > 0) std::memcpy(out, data_ + at_, k);
        at_ += k;
    }
    std::uint8_t Byte() {
        std::uint8_t b;
        Take(&b, 1);
        return b;
    }
    double Double() {
        double d;
        Take(&d, sizeof d);
        return d;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

bool Same(const INVERSE_RESULT& a, const INVERSE_RESULT& b) {
    return a.Index == b.Index && std::memcmp(&a.Mile, &b.Mile, sizeof a.Mile) == 0 &&
           std::memcmp(&a.Offset, &b.Offset, sizeof a.Offset) == 0 &&
           std::memcmp(&a.Angle, &b.Angle, sizeof a.Angle) == 0 && std::memcmp(&a.Miss, &b.Miss, sizeof a.Miss) == 0;
}

void CheckInverse(CRoute& route, const COORDINATE& point, double from, double to, double tolerance) {
    for (const int flags : {0, 0x10}) {
        route.flags = flags;
        INVERSE_RESULT pruned, plain;
        const int a = route.InverseComputePoint(&pruned, point, from, to, tolerance, ondrava::ElementSearch::Pruned);
        const int b =
            route.InverseComputePoint(&plain, point, from, to, tolerance, ondrava::ElementSearch::Exhaustive);
        if (a != b || !Same(pruned, plain)) std::abort();
    }
}

void CheckForward(const CRoute& route, double chainage, double offset, double angle, double tolerance) {
    COORDINATE out;
    const int j = route.ComputeCoordinate(&out, offset, angle, chainage, tolerance);
    if (j < 0) return;
    ROAD_ELEMENT element;
    if (!route.GetElement(&element, j)) std::abort();
    if (j == 0 && chainage < element.Mile) return; // along the start tangent, not on the element
    COORDINATE centre, fromRecord;
    route.ComputeCoordinate(&centre, 0, 0, chainage, tolerance);
    ondrava::ComputeElementPoint(&fromRecord, element, chainage - element.Mile, tolerance);
    if (std::memcmp(&centre.X, &fromRecord.X, 3 * sizeof(double)) != 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = [] {
        ondrava::InstallMessageHandler([](const ondrava::MessageRequest&) { return IDOK; });
        return true;
    }();
    (void)silenced;

    Bytes in(data, size);
    const std::uint8_t mode = in.Byte();
    const int jds = in.Byte() % 9, elements = in.Byte() % 9;
    CRoute route(nullptr);
    route.alignmentMethod = mode & 1;
    for (int i = 0; i < jds; ++i) {
        JD_POINT point;
        in.Take(&point, sizeof point);
        route.AddRecord(RK_JDS, point);
    }
    for (int i = 0; i < elements; ++i) {
        ROAD_ELEMENT element;
        in.Take(&element, sizeof element);
        route.AddRecord(RK_SECTIONS, element);
    }
    const double step = in.Double(), refChainage = in.Double();
    const int refJd = static_cast<std::int8_t>(in.Byte()), anchor = static_cast<std::int8_t>(in.Byte());

    static_cast<void>(route.JdToElements(step, refChainage, refJd));
    route.RecomputeElementStarts(step, anchor);
    JD_CURVE curve;
    for (int i = -1; i <= jds; ++i)
        route.ComputeJdCurve(step, &curve, i);
    if (mode & 4) route.GetContainer(RK_SECTIONS)->InsertAt(-1, nullptr);

    for (int query = 0; query < 4 && in.Left() > 0; ++query) {
        const double chainage = in.Double(), offset = in.Double(), angle = in.Double(), tolerance = in.Double();
        COORDINATE point{};
        point.X = in.Double();
        point.Y = in.Double();
        const double from = in.Double(), to = in.Double();

        CheckForward(route, chainage, offset, angle, tolerance);
        CheckInverse(route, point, from, to, tolerance);
        route.flags = (mode & 2) ? 0x10 : 0;
        double c = 0, o = 0;
        route.ComputeChainageOffset(&c, &o, point, from, to);
        route.ComputeChainageOffsetIterative(point.X, point.Y, &c, &o);
        route.FindElementByChainage(chainage);
    }
    return 0;
}
