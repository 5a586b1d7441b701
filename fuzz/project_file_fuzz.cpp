// Any bytes read as a project file, into a project that already holds a scratch route and control
// points: no crash and no leak; whatever reads writes an image that reads again and writes the same
// bytes; and the conversion a successful save makes leaves the model writing those bytes still.

#include "files/byte_stream.h"
#include "files/project_file.h"
#include "model/control_point_set.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/message_sink.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

std::vector<unsigned char> Write(CRouteProject& project, const CControlPointSet& points) {
    ondrava::ByteWriter out;
    if (ondrava::WriteProjectFile(project, &out, &points) != 1) std::abort();
    return out.TakeBytes();
}

int Read(CRouteProject& project, CControlPointSet& points, std::span<const unsigned char> bytes) {
    ondrava::ByteReader in(bytes);
    return ondrava::ReadProjectFile(project, &in, &points);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = [] {
        ondrava::InstallMessageHandler([](const ondrava::MessageRequest&) { return IDOK; });
        return true;
    }();
    (void)silenced;

    CRouteProject project;
    CControlPointSet points;
    auto* scratch = new CRoute("~Manual", &project);
    project.Routes().InsertAt(-1, scratch);
    COORDINATE held{};
    std::memcpy(held.Name, "HELD", 4);
    points.AddPoint(held);

    const int version = Read(project, points, std::span<const unsigned char>(data, size));
    if (version < 1) return 0;
    if (version < 94 || version > 116 || project.FormatVersion() != version) std::abort();
    // The scratch route stays first, whatever the file holds.
    if (project.GetRoute(0) != scratch) std::abort();

    const std::vector<unsigned char> first = Write(project, points);
    CRouteProject again;
    CControlPointSet againPoints;
    if (Read(again, againPoints, first) != 116) std::abort();
    if (Write(again, againPoints) != first) std::abort();

    // What a save does after its commit: every record re-stored at 116 writes the same image.
    ondrava::WriteProjectFile(project, nullptr, &points);
    if (project.FormatVersion() != 116 || Write(project, points) != first) std::abort();
    return 0;
}
