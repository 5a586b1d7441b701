#pragma once
// Projects for the project-file tests: a byte builder for hand-made files of any version, routes that
// fill every list, and a plain dump of everything a project's accessors give.

#include "files/byte_stream.h"
#include "files/project_file.h"
#include "model/control_point_set.h"
#include "model/route.h"
#include "model/route_project.h"
#include "tests/model/record_bytes.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ondrava::test {

// Builds a file the way the format describes it, field by field: numbers big-endian and, from
// version 62, every stored byte XORed with k = (5v + 123) mod 256; texts XORed and reversed.
class FileBytes {
public:
    explicit FileBytes(int version) : mask_(version >= 62 ? static_cast<unsigned char>((5 * version + 123) % 256) : 0) {}

    unsigned char Mask() const { return mask_; }
    const Bytes& Get() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

    FileBytes& Raw(const Bytes& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    FileBytes& RawByte(unsigned char byte, int count = 1) {
        bytes_.insert(bytes_.end(), count, byte);
        return *this;
    }
    FileBytes& Int(std::int32_t value) { return Number(static_cast<std::uint32_t>(value), 4); }
    FileBytes& Float(float value) { return Number(std::bit_cast<std::uint32_t>(value), 4); }
    FileBytes& Double(double value) { return Number(std::bit_cast<std::uint64_t>(value), 8); }
    // A 16-bit field of a record: stored as its own unit.
    FileBytes& Short(std::int16_t value) { return Number(static_cast<std::uint16_t>(value), 2); }
    // A text field of `length` bytes: the text, zero-padded, masked and reversed.
    FileBytes& Text(std::string_view text, std::size_t length) {
        Bytes field(length, 0);
        std::memcpy(field.data(), text.data(), std::min(text.size(), length));
        for (auto it = field.rbegin(); it != field.rend(); ++it)
            bytes_.push_back(static_cast<unsigned char>(*it ^ mask_));
        return *this;
    }
    // Plain bytes of a field that is never scrambled (a terminator, padding).
    FileBytes& Plain(int count) { return RawByte(0, count); }

    // The project's head: version, password, reserved word, name, tolerance.
    FileBytes& ProjectHead(int version, std::string_view name = "", std::string_view password = "",
                           double tolerance = static_cast<double>(0.001f)) {
        RawByte(0, 3).RawByte(static_cast<unsigned char>(version));
        Bytes field(12, 0);
        std::memcpy(field.data(), password.data(), std::min<std::size_t>(password.size(), 12));
        Raw(field).RawByte(0, 4);
        return Text(name, 24).Double(tolerance);
    }
    // A route header; `oldOffset` writes the design-line offset as a double (before 116).
    FileBytes& RouteHead(std::string_view name, std::string_view prefix, int method, bool oldOffset,
                         float offset = 0) {
        Text(name, 12).Text(prefix, 2).Int(method).Int(0).Int(0);
        return oldOffset ? Double(offset) : Float(offset);
    }

private:
    FileBytes& Number(std::uint64_t value, int size) {
        for (int i = size - 1; i >= 0; --i)
            bytes_.push_back(static_cast<unsigned char>(((value >> (8 * i)) & 0xFF) ^ mask_));
        return *this;
    }

    unsigned char mask_;
    Bytes bytes_;
};

// ---- Dumps ----

inline void Append(std::string& dump, const void* data, std::size_t size) {
    dump.append(static_cast<const char*>(data), size);
}

// Every list of a route, and every sub-list by index, as its plain records, with the header.
inline std::string DumpRoute(const CRoute& route) {
    std::string dump;
    Append(dump, route.name, sizeof route.name);
    Append(dump, route.prefix, sizeof route.prefix);
    for (std::int32_t field : {route.alignmentMethod, route.flags, route.sideMode, route.CurrentBridge(),
                               route.CurrentTunnel()})
        Append(dump, &field, sizeof field);
    const float offset = route.designLineOffset;
    Append(dump, &offset, sizeof offset);
    unsigned char plain[sizeof(JD_POINT)];
    auto list = [&](RouteKind kind, int sub) {
        const int count = route.GetRecordCount(kind, sub);
        dump += "|" + std::to_string(kind) + ":" + std::to_string(count) + ":";
        for (int i = 0; i < count; ++i) {
            const auto size = static_cast<std::size_t>(RouteRecordSize(kind));
            std::memset(plain, 0, sizeof plain);
            dump += route.GetPlainRecord(kind, plain, size, i, sub) ? "+" : "-";
            Append(dump, plain, size);
        }
    };
    for (RouteKind kind : {RK_JDS, RK_SECTIONS, RK_PROFILE_DATAS, RK_BREAK_PILES, RK_TRANSECTS, RK_WIDE_PLUS_POINTS,
                           RK_SUPER_ELE_POINTS, RK_CONSTRUCTS, RK_BRIDGES, RK_TUNNELS, RK_TUNNEL_MODELS, RK_SIDE_SLOPES})
        list(kind, -1);
    list(RK_SLOPE_DATAS, 1);
    list(RK_SLOPE_DATAS, 2);
    for (int t = 0; t < route.GetRecordCount(RK_SIDE_SLOPES); ++t)
        list(RK_SLOPE_FACTORS, t);
    for (int b = 0; b < route.GetRecordCount(RK_BRIDGES); ++b) {
        list(RK_BRIDGE_ITEMS, b);
        list(RK_BRIDGE_MODELS, b);
        for (int m = 0; m < route.GetRecordCount(RK_BRIDGE_MODELS, b); ++m) {
            BRIDGE_AXIS axis;
            for (int a = 0; route.GetBridgeAxis(&axis, b, m, a); ++a)
                Append(dump, &axis, sizeof axis);
        }
    }
    for (int m = 0; m < route.GetRecordCount(RK_TUNNEL_MODELS); ++m)
        list(RK_MODEL_ITEMS, m);
    for (int t = 0; t < route.GetRecordCount(RK_TUNNELS); ++t)
        for (RouteKind kind : {RK_TUNNEL_SECTIONS, RK_TUNNEL_MILES, RK_TUNNEL_POINTS, RK_TUNNEL_OFFSETS})
            list(kind, t);
    return dump;
}

inline std::string DumpProject(const CRouteProject& project, const CControlPointSet& points) {
    std::string dump(project.header, sizeof project.header);
    const double tolerance = project.tolerance;
    Append(dump, &tolerance, sizeof tolerance);
    for (int i = 0; i < points.GetPointCount(); ++i)
        Append(dump, points.GetPoint(i), sizeof(COORDINATE));
    for (int i = 0; i < project.GetRouteCount(); ++i)
        dump += "#" + DumpRoute(*project.GetRoute(i));
    return dump;
}

// ---- Building projects ----

inline CRoute* AddRoute(CRouteProject& project, const char* name, int method = 1) {
    auto* route = new CRoute(name, &project);
    route->alignmentMethod = method;
    project.Routes().InsertAt(-1, route);
    return route;
}

inline COORDINATE Point(const char* name, double x, double y, double z, const char* text = "") {
    COORDINATE point{};
    std::strncpy(point.Name, name, 12);
    std::strncpy(point.Text, text, 12);
    point.X = x;
    point.Y = y;
    point.Z = z;
    return point;
}

// The image Write gives, and the result.
inline int Write(CRouteProject& project, const CControlPointSet* points, Bytes* image) {
    ByteWriter out;
    const int result = ondrava::WriteProjectFile(project, &out, points);
    *image = out.TakeBytes();
    return result;
}

inline int Read(CRouteProject& project, CControlPointSet* points, const Bytes& image,
                ProjectReadFailure* failure = nullptr) {
    ByteReader in(image);
    return ondrava::ReadProjectFile(project, &in, points, failure);
}

} // namespace ondrava::test
