#include "files/project_file.h"

#include "files/byte_stream.h"
#include "files/record_file.h"
#include "files/route_section.h"
#include "model/control_point_set.h"
#include "model/cross_section.h"
#include "model/record_storage.h"
#include "model/route.h"
#include "model/route_project.h"
#include "model/scramble.h"
#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "platform/result_codes.h"
#include "platform/whole_file.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

using ondrava::AtomicFileWriter;
using ondrava::AtomicWriteStep;
using ondrava::ByteReader;
using ondrava::ByteWriter;
using ondrava::kCannotOpen;
using ondrava::kCommitFailed;
using ondrava::kDamaged;
using ondrava::kNoMemory;
using ondrava::kTooNew;
using ondrava::kTooOld;
using ondrava::RecordCountOf;
using ondrava::RecordImageAt;
using ondrava::ScrambleProjectRecord;

namespace {

constexpr int kCurrentVersion = ondrava::kCurrentFormatVersion;
constexpr int kOldestVersion = 94;
// The version has grown by about one a release; a word beyond this is no project file, not a newer one.
constexpr int kNewestPlausibleVersion = 999;

constexpr char kScratchRouteName[] = "~Manual";

// A save hands its image to the file in pieces of this size.
constexpr std::size_t kSavePieceBytes = std::size_t(8) << 20;

bool IsScratchRoute(const CRoute& route) {
    return std::strncmp(route.name, kScratchRouteName, sizeof route.name) == 0;
}

// ---- Writing ----

// A text field of `length` bytes as the file stores it: the text up to its terminator, zeros after.
void CopyText(char* field, const char* text, std::size_t length) {
    std::memset(field, 0, length);
    std::memcpy(field, text, strnlen(text, length));
}

// The version-116 image of a stored template or step held with `version`; an empty slot gives a
// zeroed record, so that the later templates keep the numbers the slope data use.
void TemplateImageFor116(unsigned char* image, const unsigned char* stored, RouteKind kind, int version) {
    const auto size = static_cast<std::size_t>(ondrava::RouteRecordSize(kind));
    if (stored == nullptr) {
        std::memset(image, 0, size);
    } else {
        std::memcpy(image, stored, size);
        ScrambleProjectRecord(image, kind, version);
    }
    ScrambleProjectRecord(image, kind, kCurrentVersion);
}

CRecordArray* FactorsOf(const CRecordArray& templates, int index) {
    if (templates.blockCount > 0) return nullptr; // templates in a block have no step lists
    return ondrava::SubListOf(RK_SIDE_SLOPES, templates.GetAt(index), RK_SLOPE_FACTORS);
}

bool WriteProject(CRouteProject& project, ByteWriter& out, const CControlPointSet* controlPoints) {
    bool ok = out.Seek(0) && out.WriteInt32(kCurrentVersion);
    char field[CRouteProject::kNameBytes];
    // The password stays plain text: the program reads it back to decide whether the project opens
    // read-only.
    CopyText(field, project.Password(), CRouteProject::kPasswordBytes);
    ok = ok && out.WriteBytes(field, CRouteProject::kPasswordBytes) && out.WriteFill(0, 4);
    CopyText(field, project.Name(), CRouteProject::kNameBytes);
    ok = ok && out.WriteText(field, CRouteProject::kNameBytes, kCurrentVersion);
    ok = ok && out.WriteMaskedDouble(project.tolerance, kCurrentVersion);

    const int points = controlPoints == nullptr ? 0 : controlPoints->GetPointCount();
    ok = ok && out.WriteMaskedInt32(points, kCurrentVersion);
    for (int i = 0; i < points && ok; ++i) {
        const COORDINATE* stored = controlPoints->GetPoint(i);
        COORDINATE point = stored != nullptr ? *stored : COORDINATE{};
        ScrambleProjectRecord(&point, RK_CONTROL_POINTS, kCurrentVersion);
        ok = out.WriteBytes(&point, sizeof point);
    }

    int routes = 0;
    for (int i = 0; i < project.GetRouteCount(); ++i) {
        const CRoute* route = project.GetRoute(i);
        if (route != nullptr && !IsScratchRoute(*route)) ++routes;
    }
    ok = ok && out.WriteMaskedInt32(routes, kCurrentVersion);
    for (int i = 0; i < project.GetRouteCount() && ok; ++i) {
        CRoute* route = project.GetRoute(i);
        if (route != nullptr && !IsScratchRoute(*route)) ok = ondrava::WriteRouteData(*route, &out) > 0;
    }

    const CRecordArray& templates = project.SideSlopes();
    const int version = project.FormatVersion();
    const int count = RecordCountOf(templates);
    ok = ok && out.WriteMaskedInt32(count, kCurrentVersion);
    for (int i = 0; i < count && ok; ++i) {
        unsigned char image[sizeof(SIDE_SLOPE)];
        TemplateImageFor116(image, RecordImageAt(templates, RK_SIDE_SLOPES, i), RK_SIDE_SLOPES, version);
        ok = out.WriteBytes(image, 12) && out.WriteBytes(image + 16, 4);
        const CRecordArray* factors = FactorsOf(templates, i);
        const int steps = factors == nullptr ? 0 : RecordCountOf(*factors);
        ok = ok && out.WriteMaskedInt32(steps, kCurrentVersion);
        for (int j = 0; j < steps && ok; ++j) {
            unsigned char step[sizeof(SLOPE_FACTOR)];
            TemplateImageFor116(step, RecordImageAt(*factors, RK_SLOPE_FACTORS, j), RK_SLOPE_FACTORS, version);
            ok = out.WriteBytes(step, sizeof step);
        }
    }
    return ok;
}

// What a successful save leaves in memory: every route but the scratch route, and the templates,
// re-stored at 116.
void ConvertProject(CRouteProject& project) {
    const int from = project.FormatVersion();
    CRecordArray& templates = project.SideSlopes();
    if (from != kCurrentVersion) {
        for (int i = 0; i < RecordCountOf(templates); ++i) {
            unsigned char* image = RecordImageAt(templates, RK_SIDE_SLOPES, i);
            if (image == nullptr) continue;
            ScrambleProjectRecord(image, RK_SIDE_SLOPES, from);
            ScrambleProjectRecord(image, RK_SIDE_SLOPES, kCurrentVersion);
            const CRecordArray* factors = FactorsOf(templates, i);
            for (int j = 0; factors != nullptr && j < RecordCountOf(*factors); ++j) {
                unsigned char* step = RecordImageAt(*factors, RK_SLOPE_FACTORS, j);
                if (step == nullptr) continue;
                ScrambleProjectRecord(step, RK_SLOPE_FACTORS, from);
                ScrambleProjectRecord(step, RK_SLOPE_FACTORS, kCurrentVersion);
            }
        }
    }
    project.SetFormatVersion(kCurrentVersion);
    for (int i = 0; i < project.GetRouteCount(); ++i) {
        CRoute* route = project.GetRoute(i);
        if (route != nullptr && !IsScratchRoute(*route)) ondrava::WriteRouteData(*route, nullptr);
    }
}

// ---- Reading ----

int ReadCount(ByteReader& in, int version, std::size_t minBytes, int* count) {
    std::int32_t value;
    if (!in.ReadMaskedInt32(&value, version) || value < 0) return kDamaged;
    if (static_cast<std::uint64_t>(value) * minBytes > in.Remaining()) return kDamaged;
    *count = value;
    return 0;
}

int ReadControlPoints(ByteReader& in, int version, CControlPointSet* controlPoints) {
    int count = 0;
    if (int r = ReadCount(in, version, sizeof(COORDINATE), &count); r < 0) return r;
    if (controlPoints == nullptr) return in.Skip(sizeof(COORDINATE) * static_cast<std::size_t>(count)) ? 0 : kDamaged;
    for (int i = controlPoints->GetPointCount() - 1; i >= 0; --i)
        controlPoints->RemovePoint(i, CControlPointSet::kPointList);
    // Points held in a block that may not be released cannot be replaced.
    if (controlPoints->GetPointCount() > 0) return kCannotOpen;
    if (!controlPoints->points.Reserve(count)) return kNoMemory;
    for (int i = 0; i < count; ++i) {
        COORDINATE point;
        if (!in.ReadBytes(&point, sizeof point)) return kDamaged;
        ScrambleProjectRecord(&point, RK_CONTROL_POINTS, version);
        if (controlPoints->AddPoint(point) < 0) return kNoMemory;
    }
    return 0;
}

// The smallest route section of a version: its header and one count for each list that every
// section has.
std::size_t SmallestRouteSection(int version) {
    std::size_t counts = 10; // elements to tunnels, one list each
    if (version == 100 || version == 101) --counts;  // no templates in the section
    if (version < 105) --counts;                     // one slope-data list for both sides
    if (version <= 100) counts += 2;                 // three tunnel-template lists
    return 12 + 2 + 12 + (version == kCurrentVersion ? 4 : 8) + 4 * counts;
}

int ReadRoutes(CRouteProject& project, ByteReader& in, int version, ondrava::ProjectReadFailure* failure) {
    // The scratch route is not saved with the project, so it outlives opening another one.
    for (int i = project.GetRouteCount() - 1; i >= 0; --i) {
        CRoute* route = project.GetRoute(i);
        if (route == nullptr) {
            project.Routes().RemoveAt(i);
        } else if (!IsScratchRoute(*route)) {
            project.RemoveRoute(i);
        }
    }
    int count = 0;
    if (int r = ReadCount(in, version, SmallestRouteSection(version), &count); r < 0) return r;
    if (!project.Routes().Reserve(count)) return kNoMemory;
    for (int i = 0; i < count; ++i) {
        auto* route = new (std::nothrow) CRoute(&project);
        if (route == nullptr) return kNoMemory;
        route->SetVersion(version);
        route->setting = 0;
        const std::size_t at = in.Position();
        const int result = at <= INT_MAX
                               ? ondrava::ReadRouteData(*route, &in, static_cast<int>(at), project.tolerance)
                               : kDamaged;
        if (result <= 0) {
            const int code = result < 0 ? result : kDamaged;
            if (failure != nullptr) {
                failure->inRoute = true;
                failure->routeName.assign(route->name, strnlen(route->name, sizeof route->name));
            }
            route->Clear(true);
            delete route;
            return code;
        }
        if (project.Routes().InsertAt(-1, route) < 0) {
            delete route;
            return kNoMemory;
        }
    }
    return 0;
}

// The step of a template in the form of the file's version: the image at 116, else the type word
// and five masked doubles that become masked floats.
int ReadSlopeFactor(ByteReader& in, int version, unsigned char* image) {
    if (version == kCurrentVersion) return in.ReadBytes(image, sizeof(SLOPE_FACTOR)) ? 0 : kDamaged;
    if (!in.ReadBytes(image, 4)) return kDamaged;
    for (int i = 0; i < 5; ++i) {
        double value;
        if (!in.ReadMaskedDouble(&value, version)) return kDamaged;
        unsigned char* word = image + 4 + 4 * i;
        ondrava::PutBigEndianUInt32(word, std::bit_cast<std::uint32_t>(ondrava::NarrowToFloat(value)));
        ondrava::MaskBytes(word, 4, version);
    }
    return 0;
}

// The shared templates after the routes (version 101 on); they replace the copies the route
// sections carried.
int ReadTemplates(CRouteProject& project, ByteReader& in, int version) {
    unsigned char stored[4];
    if (!in.ReadBytes(stored, sizeof stored)) return kDamaged;
    std::int32_t count = 0;
    // Four bytes 0xFF stand for an empty list.
    if (!(stored[0] == 0xFF && stored[1] == 0xFF && stored[2] == 0xFF && stored[3] == 0xFF)) {
        ByteReader word(stored);
        word.ReadMaskedInt32(&count, version);
    }
    const std::size_t factorBytes = version == kCurrentVersion ? sizeof(SLOPE_FACTOR) : 44;
    if (count < 0 || static_cast<std::uint64_t>(count) * 20 > in.Remaining()) return kDamaged;
    CRecordArray& templates = project.SideSlopes();
    project.ClearSideSlopes();
    if (count > 0 && templates.SetSize(count) < 0) return kNoMemory;
    for (int i = 0; i < count; ++i) {
        void* storage = ondrava::NewRecordStorage(RK_SIDE_SLOPES);
        if (storage == nullptr) {
            templates.SetSize(i);
            return kNoMemory;
        }
        templates.items[i] = storage;
        auto* image = static_cast<unsigned char*>(storage);
        int steps = 0;
        int result = in.ReadBytes(image, 12) && in.ReadBytes(image + 16, 4) ? 0 : kDamaged;
        if (result == 0) result = ReadCount(in, version, factorBytes, &steps);
        CRecordArray& factors = *ondrava::SubListOf(RK_SIDE_SLOPES, storage, RK_SLOPE_FACTORS);
        if (result == 0 && steps > 0 && factors.SetSize(steps) < 0) result = kNoMemory;
        for (int j = 0; j < steps && result == 0; ++j) {
            void* step = ondrava::NewRecordStorage(RK_SLOPE_FACTORS);
            if (step == nullptr) {
                factors.SetSize(j);
                result = kNoMemory;
                break;
            }
            factors.items[j] = step;
            result = ReadSlopeFactor(in, version, static_cast<unsigned char*>(step));
            if (result < 0) factors.SetSize(j + 1);
        }
        if (result < 0) {
            templates.SetSize(i + 1);
            return result;
        }
    }
    return 0;
}

// Versions before 101 had no template type of their own: a template whose first slope runs down
// (a fixed-height or free slope with a ratio of zero or more) is marked as a cut template.
void InferTemplateTypes(CRouteProject& project) {
    CRoute* first = project.GetRoute(0);
    if (first == nullptr) return;
    CRoute& route = *first;
    for (int i = 0; i < route.GetRecordCount(RK_SIDE_SLOPES); ++i) {
        SIDE_SLOPE slope;
        if (!route.GetSideSlope(&slope, i)) continue;
        for (int j = 0; j < route.GetRecordCount(RK_SLOPE_FACTORS, i); ++j) {
            SLOPE_FACTOR factor;
            if (!route.GetSlopeFactor(&factor, j, i)) continue;
            const float p1 = factor.p1, p2 = factor.p2;
            if ((factor.Type == SFT_FIXED_HEIGHT_SLOPE && p2 >= 0) || (factor.Type == SFT_FREE_SLOPE && p1 >= 0)) {
                slope.Type = 1;
                route.SetSideSlope(slope, i, -1);
                break;
            }
        }
    }
}

int ReadProject(CRouteProject& project, ByteReader& in, CControlPointSet* controlPoints,
                ondrava::ProjectReadFailure* failure) {
    std::int32_t version;
    if (!in.Seek(0) || !in.ReadInt32(&version)) return kDamaged;
    // Every version ever written is positive and small: a word of 0 or below, or one past any version
    // a later program could plausibly write (random bytes, another kind of file), is no project at
    // all, and the caller says that the file did not open.
    if (version <= 0 || version > kNewestPlausibleVersion) return kDamaged;
    if (version > kCurrentVersion) return kTooNew;
    if (version < kOldestVersion) return kTooOld;
    // The templates held are scrambled with the version of the project they came from; the file
    // brings its own (or none).
    project.ClearSideSlopes();
    project.SetFormatVersion(version);

    char* password = project.Password();
    if (!in.ReadBytes(password, CRouteProject::kPasswordBytes) || !in.Skip(4)) return kDamaged;
    password[CRouteProject::kPasswordBytes] = '\0';
    if (!in.ReadText(project.Name(), CRouteProject::kNameBytes, version)) return kDamaged;
    project.Name()[CRouteProject::kNameBytes] = '\0';
    double tolerance;
    if (!in.ReadMaskedDouble(&tolerance, version) || !std::isfinite(tolerance)) return kDamaged;
    project.tolerance = tolerance;

    if (int r = ReadControlPoints(in, version, controlPoints); r < 0) return r;
    if (int r = ReadRoutes(project, in, version, failure); r < 0) return r;
    if (version >= 101) {
        if (int r = ReadTemplates(project, in, version); r < 0) return r;
    } else {
        InferTemplateTypes(project);
    }
    return version;
}


} // namespace

namespace ondrava {

void* ScrambleProjectRecord(void* record, int kind, int version) noexcept {
    if (kind == RK_SIDE_SLOPES || kind == RK_SLOPE_FACTORS || kind == RK_CONTROL_POINTS)
        ScrambleRecordImage(record, static_cast<RouteKind>(kind), version);
    return record;
}

int LoadProjectFile(const std::string& path, CRouteProject& project, CControlPointSet* controlPoints,
                    WholeFileBytes* bytesRead, ProjectReadFailure* failure) {
    WholeFileBytes own;
    WholeFileBytes& bytes = bytesRead != nullptr ? *bytesRead : own;
    bytes.clear();
    switch (ReadWholeFile(path, &bytes, INT_MAX)) {
    case WholeFileResult::kRead: break;
    case WholeFileResult::kTooLarge: return kDamaged;
    case WholeFileResult::kNoMemory: return kNoMemory;
    case WholeFileResult::kCannotRead: return kCannotOpen;
    }
    ByteReader in(bytes);
    return ReadProjectFile(project, &in, controlPoints, failure);
}

int SaveProjectFile(const std::string& path, CRouteProject& project, const CControlPointSet* controlPoints) {
    if (path.empty()) return kCannotOpen;
    // The image goes to the file a piece at a time through one buffer: building a large project's
    // whole image first would touch as much fresh memory as the file is large.
    AtomicFileWriter file;
    if (file.Open(path).failedStep == AtomicWriteStep::kCreate) return kCannotOpen;
    ByteWriter out([&file](std::span<const unsigned char> piece) { return file.Write(piece).Succeeded(); },
                   kSavePieceBytes);
    if (WriteProjectFile(project, &out, controlPoints) < 0 || !out.Finish()) return kCommitFailed;
    if (!file.Commit().Replaced()) return kCommitFailed;
    WriteProjectFile(project, nullptr, controlPoints);
    return 1;
}

int WriteProjectFile(CRouteProject& project, ByteWriter* out, const CControlPointSet* controlPoints) {
    if (out == nullptr) {
        ConvertProject(project);
        return 1;
    }
    try {
        return WriteProject(project, *out, controlPoints) ? 1 : kNoMemory;
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
}

int ReadProjectFile(CRouteProject& project, ByteReader* in, CControlPointSet* controlPoints,
                    ProjectReadFailure* failure) {
    if (in == nullptr) return kCannotOpen;
    try {
        return ReadProject(project, *in, controlPoints, failure);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
}

} // namespace ondrava
