// The route section of the project file: WriteRouteData, ReadRouteData and WriteFileAt.
//
// A section is the route's header, then its lists in a fixed order, each a masked count and the
// records' stored images; records that own sub-lists are stored as byte ranges of their images in a
// fixed order, followed by their sub-lists. The program writes version 116. Older versions stored
// several kinds in other forms; the reader turns those whose form is known into today's records and
// refuses the rest (-10) rather than guess at them.

#include "files/route_section.h"

#include "files/byte_stream.h"
#include "files/project_file.h"
#include "model/cross_section.h"
#include "model/record_storage.h"
#include "model/route.h"
#include "model/scramble.h"
#include "platform/byte_order.h"
#include "platform/result_codes.h"

#include <bit>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>

using ondrava::ByteReader;
using ondrava::ByteWriter;
using ondrava::kDamaged;
using ondrava::kNoMemory;
using ondrava::kOlderForm;
using ondrava::RecordCountOf;
using ondrava::RecordImageAt;
using ondrava::RouteRecordSize;
using ondrava::ScrambleRecordImage;
using ondrava::SubListOf;

namespace {

constexpr int kCurrentVersion = ondrava::kCurrentFormatVersion;

// The largest record and the largest older stored form (a version-115 intersection point is 100
// bytes, an older structure 60).
constexpr std::size_t kLargestRecord = sizeof(JD_POINT);
// The stack piece a list's images are gathered in before they are written.
constexpr std::size_t kListPieceBytes = 16384;
static_assert(kListPieceBytes >= kLargestRecord);
// CopyImage relies on every record being 16 bytes or more (a break pile and a change point are 16).
constexpr bool EveryRecordHolds16Bytes() {
    for (int kind = 0; kind < ondrava::kRouteKindCount; ++kind) {
        const int size = RouteRecordSize(static_cast<RouteKind>(kind));
        if (size != 0 && size < 16) return false;
    }
    return true;
}
static_assert(EveryRecordHolds16Bytes());

// Copies a record image of `size` bytes (16 or more, as every record is) 16 bytes at a time, the
// last 16 overlapping: the compiler turns a copy of unknown size into a string move, which costs
// more to start than a whole record takes this way, and records are copied by the million.
inline void CopyImage(unsigned char* to, const unsigned char* from, std::size_t size) {
    std::size_t done = 0;
    for (; done + 16 <= size; done += 16)
        std::memcpy(to + done, from + done, 16);
    if (done < size) std::memcpy(to + size - 16, from + size - 16, 16);
}

// Inclusive byte ranges of an image.
struct Range {
    int first;
    int last;
};

// ---- Writing ----

// The version-116 image of a stored record held with `version`. An empty slot is written as a zeroed
// record, so that the records after it keep their numbers, which other records refer to.
void ImageFor116(unsigned char* image, const unsigned char* stored, RouteKind kind, int version) {
    const auto size = static_cast<std::size_t>(RouteRecordSize(kind));
    if (stored == nullptr) {
        std::memset(image, 0, size);
        ScrambleRecordImage(image, kind, kCurrentVersion);
        return;
    }
    std::memcpy(image, stored, size);
    if (version != kCurrentVersion) {
        ScrambleRecordImage(image, kind, version);
        ScrambleRecordImage(image, kind, kCurrentVersion);
    }
}

// Writes into the section; a write that cannot get memory spoils the whole section.
class SectionWriter {
public:
    explicit SectionWriter(ByteWriter& out) : out_(out) {}

    bool Ok() const { return ok_; }
    void Count(int count) { ok_ = ok_ && out_.WriteMaskedInt32(count, kCurrentVersion); }
    void Int(std::int32_t value) { ok_ = ok_ && out_.WriteMaskedInt32(value, kCurrentVersion); }
    void Float(float value) { ok_ = ok_ && out_.WriteMaskedFloat(value, kCurrentVersion); }
    void Text(const char* text, std::size_t length) { ok_ = ok_ && out_.WriteText(text, length, kCurrentVersion); }
    void Ranges(const unsigned char* image, std::initializer_list<Range> ranges) {
        for (const Range& range : ranges)
            ok_ = ok_ && out_.WriteBytes(image + range.first, static_cast<std::size_t>(range.last - range.first + 1));
    }
    // A list of records written whole; a missing list is an empty one. The images are gathered into
    // a piece of the stack and written a piece at a time, as one write a record costs more than the
    // copy.
    void List(const CRecordArray* list, RouteKind kind, int version) {
        const int count = list == nullptr ? 0 : RecordCountOf(*list);
        Count(count);
        const auto size = static_cast<std::size_t>(RouteRecordSize(kind));
        const bool pointers = list != nullptr && list->blockCount <= 0;
        unsigned char piece[kListPieceBytes];
        std::size_t held = 0;
        for (int i = 0; i < count && ok_; ++i) {
            const auto* stored = static_cast<const unsigned char*>(pointers ? list->items[i] : RecordImageAt(*list, kind, i));
            unsigned char* image = piece + held;
            // A record held at 116 is written as it is stored.
            if (stored != nullptr && version == kCurrentVersion) {
                CopyImage(image, stored, size);
            } else {
                ImageFor116(image, stored, kind, version);
            }
            held += size;
            if (held + size > sizeof piece) {
                ok_ = out_.WriteBytes(piece, held);
                held = 0;
            }
        }
        if (held > 0) ok_ = ok_ && out_.WriteBytes(piece, held);
    }
    ByteWriter& Out() { return out_; }

private:
    ByteWriter& out_;
    bool ok_ = true;
};

// A text field of `length` bytes as the writer stores it: the text up to its terminator, zeros after.
void CopyText(char* field, const char* text, std::size_t length) {
    std::memset(field, 0, length);
    std::memcpy(field, text, strnlen(text, length));
}

// The sub-lists of a composite record, reached by index so that no current bridge or tunnel moves.
const CRecordArray* AxesOf(const CRecordArray* models, int model) {
    if (models == nullptr || models->blockCount > 0) return nullptr;
    return SubListOf(RK_BRIDGE_MODELS, models->GetAt(model), RK_BRIDGE_AXES);
}

// ---- Conversion of a successful save ----

constexpr RouteKind kSubKinds13[] = {RK_BRIDGE_ITEMS, RK_BRIDGE_MODELS};
constexpr RouteKind kSubKinds15[] = {RK_BRIDGE_AXES};
constexpr RouteKind kSubKinds17[] = {RK_TUNNEL_SECTIONS, RK_TUNNEL_MILES, RK_TUNNEL_POINTS, RK_TUNNEL_OFFSETS};
constexpr RouteKind kSubKinds18[] = {RK_MODEL_ITEMS};
constexpr RouteKind kSubKinds6[] = {RK_SLOPE_FACTORS};

std::span<const RouteKind> SubKindsOf(RouteKind kind) {
    switch (kind) {
    case RK_SIDE_SLOPES:
        return kSubKinds6;
    case RK_BRIDGES:
        return kSubKinds13;
    case RK_BRIDGE_MODELS:
        return kSubKinds15;
    case RK_TUNNELS:
        return kSubKinds17;
    case RK_TUNNEL_MODELS:
        return kSubKinds18;
    default:
        return {};
    }
}

// Re-stores every record of the list and of its sub-lists, held with `from`, for `to`, in place.
void ConvertList(CRecordArray& list, RouteKind kind, int from, int to) {
    if (from == to) return;
    for (int i = 0, n = RecordCountOf(list); i < n; ++i) {
        unsigned char* image = RecordImageAt(list, kind, i);
        if (image == nullptr) continue;
        ScrambleRecordImage(image, kind, from);
        ScrambleRecordImage(image, kind, to);
        if (list.blockCount > 0) continue; // records in a block have no sub-lists
        for (RouteKind subKind : SubKindsOf(kind)) {
            CRecordArray* sub = SubListOf(kind, list.GetAt(i), subKind);
            if (sub != nullptr) ConvertList(*sub, subKind, from, to);
        }
    }
}

// The route's own lists; the templates only when the route holds them itself.
void ConvertRoute(CRoute& route) {
    const int from = route.Version();
    constexpr struct {
        RouteKind kind;
        int sub;
    } kOwnLists[] = {
        {RK_CONTROL_POINTS, -1}, {RK_JDS, -1},           {RK_SECTIONS, -1},         {RK_PROFILE_DATAS, -1},
        {RK_BREAK_PILES, -1},    {RK_TRANSECTS, -1},     {RK_SLOPE_DATAS, 1},       {RK_SLOPE_DATAS, 2},
        {RK_SIDE_SLOPES, -1},    {RK_WIDE_PLUS_POINTS, -1}, {RK_SUPER_ELE_POINTS, -1}, {RK_CONSTRUCTS, -1},
        {RK_BRIDGES, -1},        {RK_TUNNELS, -1},       {RK_TUNNEL_MODELS, -1},
    };
    for (const auto& own : kOwnLists) {
        if (own.kind == RK_SIDE_SLOPES && route.Owner() != nullptr) continue; // the project converts them
        CRecordArray* list = route.GetContainer(own.kind, own.sub);
        if (list != nullptr) ConvertList(*list, own.kind, from, kCurrentVersion);
    }
    route.SetVersion(kCurrentVersion);
}

// ---- Reading ----

// The stored image of 0 (or 0.0) for a version: zero bytes, masked.
void PutZeroImage(unsigned char* at, std::size_t count, int version) {
    std::memset(at, 0, count);
    ondrava::MaskBytes(at, count, version);
}

// A float as the scramblers store it for a version: big-endian, masked.
void PutMaskedFloat(unsigned char* at, float value, int version) {
    ondrava::PutBigEndianUInt32(at, std::bit_cast<std::uint32_t>(value));
    ondrava::MaskBytes(at, 4, version);
}

double GetMaskedDouble(const unsigned char* at, int version) {
    unsigned char bytes[8];
    std::memcpy(bytes, at, sizeof bytes);
    ondrava::MaskBytes(bytes, sizeof bytes, version);
    return ondrava::GetBigEndianDouble(bytes);
}

std::int32_t GetMaskedInt32(const unsigned char* at, int version) {
    unsigned char bytes[4];
    std::memcpy(bytes, at, sizeof bytes);
    ondrava::MaskBytes(bytes, sizeof bytes, version);
    return ondrava::GetBigEndianInt32(bytes);
}

// Reads a count: -4 when it is cut short or negative, or when that many items of at least
// `minBytes` each cannot be in the bytes left, so that no damaged count allocates anything.
int ReadCount(ByteReader& in, int version, std::size_t minBytes, int* count) {
    std::int32_t value;
    if (!in.ReadMaskedInt32(&value, version) || value < 0) return kDamaged;
    if (static_cast<std::uint64_t>(value) * minBytes > in.Remaining()) return kDamaged;
    *count = value;
    return 0;
}

// Appends `count` records of a kind to the list, taken from one slab, filled by read(image,
// storage). A record is in the list before its sub-lists are read, so that whatever fails is freed
// with the list; the list is cut after the last record stored.
template <typename Read> int ReadRecords(CRecordArray& list, RouteKind kind, int count, Read read) {
    if (count == 0) return 0;
    const int base = list.count;
    if (count > CRecordArray::kMaxSlots - base || list.SetSize(base + count) < 0) return kNoMemory;
    ondrava::RecordSlab slab(kind, count);
    for (int i = 0; i < count; ++i) {
        void* storage = slab.Take();
        if (storage == nullptr) {
            list.SetSize(base + i);
            return kNoMemory;
        }
        list.items[base + i] = storage;
        const int result = read(static_cast<unsigned char*>(storage), storage);
        if (result < 0) {
            list.SetSize(base + i + 1);
            return result;
        }
    }
    return 0;
}

class SectionReader {
public:
    SectionReader(CRoute& route, ByteReader& in) : route_(route), in_(in), v_(route.Version()) {}

    int Read(double tolerance);

private:
    bool Bytes(unsigned char* at, std::size_t count) { return in_.ReadBytes(at, count); }
    int Count(std::size_t minBytes, int* count) { return ReadCount(in_, v_, minBytes, count); }

    // A list of one kind stored as `storedBytes` per record, turned into the image by convert.
    template <typename Convert>
    int List(CRecordArray& list, RouteKind kind, std::size_t storedBytes, Convert convert) {
        int count = 0;
        if (int r = Count(storedBytes, &count); r < 0) return r;
        return ReadRecords(list, kind, count, [&](unsigned char* image, void*) {
            unsigned char stored[kLargestRecord];
            if (!Bytes(stored, storedBytes)) return kDamaged;
            convert(image, stored);
            return 0;
        });
    }
    // A list of a kind without sub-lists stored as the records' images: the count has already made
    // sure that every image is there, so they are copied straight from the file's bytes into storage
    // that is not zeroed first.
    int WholeList(CRecordArray& list, RouteKind kind) {
        const auto size = static_cast<std::size_t>(RouteRecordSize(kind));
        int count = 0;
        if (int r = Count(size, &count); r < 0) return r;
        if (count == 0) return 0;
        const int base = list.count;
        if (count > CRecordArray::kMaxSlots - base || list.SetSize(base + count) < 0) return kNoMemory;
        ondrava::RecordSlab slab(kind, count, ondrava::RecordSlab::kForWholeImages);
        const unsigned char* from = in_.Bytes().data() + in_.Position();
        for (int i = 0; i < count; ++i, from += size) {
            void* storage = slab.Take();
            if (storage == nullptr) {
                list.SetSize(base + i);
                return kNoMemory;
            }
            CopyImage(static_cast<unsigned char*>(storage), from, size);
            list.items[base + i] = storage;
        }
        return in_.Skip(size * static_cast<std::size_t>(count)) ? 0 : kDamaged;
    }
    CRecordArray& Own(RouteKind kind, int sub = -1) { return *route_.GetContainer(kind, sub); }

    int Header();
    int Alignment(double tolerance);
    int Plates();
    int SideSlopes();
    int SlopeFactor(unsigned char* image);
    int SlopeData();
    int ChangePoints(RouteKind kind);
    int Structures();
    int Bridges();
    int TunnelModels();
    int TunnelModelList(CRecordArray& list);
    int Tunnels();

    CRoute& route_;
    ByteReader& in_;
    const int v_;
};

int SectionReader::Read(double tolerance) {
    int result = Header();
    if (result >= 0) result = Alignment(tolerance);
    if (result >= 0) result = WholeList(Own(RK_PROFILE_DATAS), RK_PROFILE_DATAS);
    if (result >= 0) result = WholeList(Own(RK_BREAK_PILES), RK_BREAK_PILES);
    if (result >= 0) result = Plates();
    if (result >= 0 && v_ != 100 && v_ != 101) result = SideSlopes();
    if (result >= 0) result = SlopeData();
    if (result >= 0) result = ChangePoints(RK_WIDE_PLUS_POINTS);
    if (result >= 0) result = ChangePoints(RK_SUPER_ELE_POINTS);
    if (result >= 0) result = Structures();
    if (result >= 0) result = Bridges();
    if (result >= 0) result = TunnelModels();
    if (result >= 0) result = Tunnels();
    return result;
}

int SectionReader::Header() {
    std::memset(route_.name, 0, sizeof route_.name);
    std::memset(route_.prefix, 0, sizeof route_.prefix);
    std::int32_t method, flags, sideMode;
    if (!in_.ReadText(route_.name, CRoute::kNameBytes, v_) || !in_.ReadText(route_.prefix, 2, v_) ||
        !in_.ReadMaskedInt32(&method, v_) || !in_.ReadMaskedInt32(&flags, v_) ||
        !in_.ReadMaskedInt32(&sideMode, v_))
        return kDamaged;
    route_.alignmentMethod = method;
    route_.flags = flags;
    route_.sideMode = sideMode;
    if (v_ == kCurrentVersion) {
        float offset;
        if (!in_.ReadMaskedFloat(&offset, v_)) return kDamaged;
        route_.designLineOffset = offset;
    } else {
        // Older files hold the design-line offset as a double.
        double offset;
        if (!in_.ReadMaskedDouble(&offset, v_)) return kDamaged;
        route_.designLineOffset = ondrava::NarrowToFloat(offset);
    }
    return 0;
}

int SectionReader::Alignment(double tolerance) {
    const int v = v_;
    if (route_.alignmentMethod == 0) {
        // Before 116 a point is its first 100 bytes; the last two doubles are never taken from the
        // file.
        const std::size_t stored = v == kCurrentVersion ? sizeof(JD_POINT) : 100;
        const int result = List(Own(RK_JDS), RK_JDS, stored, [stored, v](unsigned char* image, const unsigned char* from) {
            std::memcpy(image, from, stored);
            PutZeroImage(image + 100, 16, v);
        });
        if (result < 0) return result;
    }
    int result;
    if (v == kCurrentVersion) {
        result = WholeList(Own(RK_SECTIONS), RK_SECTIONS);
    } else if (v >= 109) {
        // 96 bytes: no lateral offset yet.
        result = List(Own(RK_SECTIONS), RK_SECTIONS, 96, [v](unsigned char* image, const unsigned char* from) {
            std::memcpy(image, from, 80);
            PutZeroImage(image + 80, 8, v);
            std::memcpy(image + 88, from + 80, 16);
        });
    } else {
        // 92 bytes: neither the user-azimuth flag nor the lateral offset.
        result = List(Own(RK_SECTIONS), RK_SECTIONS, 92, [v](unsigned char* image, const unsigned char* from) {
            std::memcpy(image, from, 52);
            PutZeroImage(image + 52, 4, v);
            std::memcpy(image + 56, from + 52, 24);
            PutZeroImage(image + 80, 8, v);
            std::memcpy(image + 88, from + 76, 16);
        });
    }
    if (result < 0) return result;
    // The elements of an intersection-point route are always those its points give.
    if (route_.alignmentMethod == 0 && route_.JdToElements(tolerance, 0.0, -1) == kNoMemory) return kNoMemory;
    return 0;
}

int SectionReader::Plates() {
    if (v_ > 109) return WholeList(Own(RK_TRANSECTS), RK_TRANSECTS);
    // Up to 109 each plate's curb belonged to the plate before it in the file: every plate takes its
    // predecessor's value, the first one 0, and the last one's value has no plate left.
    unsigned char previousCurb[4];
    PutZeroImage(previousCurb, sizeof previousCurb, v_);
    return List(Own(RK_TRANSECTS), RK_TRANSECTS, sizeof(TRANSECT_PLATE),
                [&previousCurb](unsigned char* image, const unsigned char* from) {
                    std::memcpy(image, from, sizeof(TRANSECT_PLATE));
                    std::memcpy(image + 28, previousCurb, 4);
                    std::memcpy(previousCurb, from + 28, 4);
                });
}

// One step of a template: the image, or before 116 the type word and five masked doubles that
// become masked floats.
int SectionReader::SlopeFactor(unsigned char* image) {
    if (v_ == kCurrentVersion) return Bytes(image, sizeof(SLOPE_FACTOR)) ? 0 : kDamaged;
    unsigned char stored[44];
    if (!Bytes(stored, sizeof stored)) return kDamaged;
    std::memcpy(image, stored, 4);
    for (int i = 0; i < 5; ++i)
        PutMaskedFloat(image + 4 + 4 * i, ondrava::NarrowToFloat(GetMaskedDouble(stored + 4 + 8 * i, v_)), v_);
    return 0;
}

int SectionReader::SideSlopes() {
    // The templates are the project's when the route has one: each section carries a copy, and the
    // copy read last stands until the project's own list replaces it.
    CRecordArray& list = Own(RK_SIDE_SLOPES);
    ondrava::FreeRecordList(list, RK_SIDE_SLOPES);
    const bool typed = v_ >= 100;
    const std::size_t factorBytes = v_ == kCurrentVersion ? sizeof(SLOPE_FACTOR) : 44;
    int count = 0;
    if (int r = Count(12 + (typed ? 4 : 0) + 4, &count); r < 0) return r;
    return ReadRecords(list, RK_SIDE_SLOPES, count, [&](unsigned char* image, void* storage) {
        if (!Bytes(image, 12)) return kDamaged;
        if (typed) {
            if (!Bytes(image + 16, 4)) return kDamaged;
        } else {
            PutZeroImage(image + 16, 4, v_);
        }
        int factors = 0;
        if (int r = Count(factorBytes, &factors); r < 0) return r;
        CRecordArray& steps = *SubListOf(RK_SIDE_SLOPES, storage, RK_SLOPE_FACTORS);
        return ReadRecords(steps, RK_SLOPE_FACTORS, factors,
                           [&](unsigned char* step, void*) { return SlopeFactor(step); });
    });
}

int SectionReader::SlopeData() {
    CRecordArray& left = Own(RK_SLOPE_DATAS, 1);
    CRecordArray& right = Own(RK_SLOPE_DATAS, 2);
    int result = 0;
    if (v_ >= 105) {
        result = WholeList(left, RK_SLOPE_DATAS);
        if (result >= 0) result = WholeList(right, RK_SLOPE_DATAS);
    } else {
        // One list for both sides: chainage, the transition word (from 100) and the fill and cut
        // templates of the left and then of the right side.
        const bool withGradient = v_ >= 100;
        const std::size_t stored = withGradient ? 28 : 24;
        int count = 0;
        result = Count(stored, &count);
        // The right side's table is made as large as the left one's at once, so that appending to it
        // never copies it again.
        if (result >= 0 && count > 0) {
            if (right.SetSize(count) < 0) return kNoMemory;
            right.count = 0;
        }
        if (result >= 0) {
            ondrava::RecordSlab rightSlab(RK_SLOPE_DATAS, count);
            result = ReadRecords(left, RK_SLOPE_DATAS, count, [&](unsigned char* image, void*) {
                unsigned char from[28];
                if (!Bytes(from, stored)) return kDamaged;
                auto* other = static_cast<unsigned char*>(rightSlab.Take());
                if (other == nullptr || right.InsertAt(-1, other) < 0) {
                    ondrava::FreeRecordStorage(RK_SLOPE_DATAS, other);
                    return kNoMemory;
                }
                const unsigned char* templates = from + (withGradient ? 12 : 8);
                for (unsigned char* side : {image, other}) {
                    std::memcpy(side, from, 8);
                    if (withGradient) {
                        std::memcpy(side + 8, from + 8, 4);
                    } else {
                        PutZeroImage(side + 8, 4, v_);
                    }
                }
                std::memcpy(image + 12, templates, 8);
                std::memcpy(other + 12, templates + 8, 8);
                return 0;
            });
        }
    }
    route_.SortSlopeData(1);
    route_.SortSlopeData(2);
    return result;
}

int SectionReader::ChangePoints(RouteKind kind) {
    int result;
    if (v_ == kCurrentVersion) {
        result = WholeList(Own(kind), kind);
    } else {
        // 24 bytes: chainage, plate and law as 32-bit words, the value as a double.
        const int v = v_;
        result = List(Own(kind), kind, 24, [kind, v](unsigned char* image, const unsigned char* from) {
            PLATE_CHANGE_POINT point{};
            point.Mile = GetMaskedDouble(from, v);
            point.nSection = static_cast<std::int16_t>(GetMaskedInt32(from + 8, v));
            point.Gradient = static_cast<std::int16_t>(GetMaskedInt32(from + 12, v));
            point.value = ondrava::NarrowToFloat(GetMaskedDouble(from + 16, v));
            std::memcpy(image, &point, sizeof point);
            ScrambleRecordImage(image, kind, v);
        });
    }
    if (kind == RK_WIDE_PLUS_POINTS) {
        route_.SortWidePlusPoints();
    } else {
        route_.SortSuperElePoints();
    }
    return result;
}

int SectionReader::Structures() {
    if (v_ == kCurrentVersion) return WholeList(Own(RK_CONSTRUCTS), RK_CONSTRUCTS);
    // 60 bytes: the type word, chainage and skew as today, then five doubles: left length, right
    // length, the whole width (today half of it goes to each side), centre height and slope.
    const int v = v_;
    return List(Own(RK_CONSTRUCTS), RK_CONSTRUCTS, 60, [v](unsigned char* image, const unsigned char* from) {
        std::memcpy(image, from, 20);
        auto value = [&](int i) { return GetMaskedDouble(from + 20 + 8 * i, v); };
        PutMaskedFloat(image + 20, ondrava::NarrowToFloat(value(0)), v);
        PutMaskedFloat(image + 24, ondrava::NarrowToFloat(value(1)), v);
        const float half = ondrava::NarrowToFloat(value(2) / 2);
        PutMaskedFloat(image + 28, half, v);
        PutMaskedFloat(image + 32, half, v);
        PutMaskedFloat(image + 36, ondrava::NarrowToFloat(value(3)), v);
        PutMaskedFloat(image + 40, ondrava::NarrowToFloat(value(4)), v);
    });
}

int SectionReader::Bridges() {
    int count = 0;
    if (int r = Count(0, &count); r < 0) return r;
    // The forms of the items, models and axes before 110 are not known well enough to convert.
    if (count > 0 && v_ < 110) return kOlderForm;
    // Models carry two doubles that are no longer used up to 111.
    const std::size_t modelExtra = v_ <= 111 ? 16 : 0;
    if (static_cast<std::uint64_t>(count) * (56 + 8) > in_.Remaining()) return kDamaged;
    const int result = ReadRecords(Own(RK_BRIDGES), RK_BRIDGES, count, [&](unsigned char* image, void* storage) {
        if (!Bytes(image, 12) || !Bytes(image + 16, 44)) return kDamaged;
        int r = WholeList(*SubListOf(RK_BRIDGES, storage, RK_BRIDGE_ITEMS), RK_BRIDGE_ITEMS);
        if (r < 0) return r;
        int models = 0;
        if (r = Count(16 + modelExtra + 4, &models); r < 0) return r;
        CRecordArray& modelList = *SubListOf(RK_BRIDGES, storage, RK_BRIDGE_MODELS);
        return ReadRecords(modelList, RK_BRIDGE_MODELS, models, [&](unsigned char* model, void* modelStorage) {
            if (!Bytes(model, 12) || !Bytes(model + 16, 4) || !in_.Skip(modelExtra)) return kDamaged;
            return WholeList(*SubListOf(RK_BRIDGE_MODELS, modelStorage, RK_BRIDGE_AXES), RK_BRIDGE_AXES);
        });
    });
    route_.SetCurrentBridge(route_.GetRecordCount(RK_BRIDGES) - 1);
    return result;
}

int SectionReader::TunnelModelList(CRecordArray& list) {
    const bool withDistance = v_ >= 102;
    int count = 0;
    if (int r = Count(withDistance ? 36 : 28, &count); r < 0) return r;
    return ReadRecords(list, RK_TUNNEL_MODELS, count, [&](unsigned char* image, void* storage) {
        // Name, arch height, design-line offset (from 102), type.
        if (!Bytes(image, 12) || !Bytes(image + 28, 8)) return kDamaged;
        if (withDistance) {
            if (!Bytes(image + 20, 8)) return kDamaged;
        } else {
            PutZeroImage(image + 20, 8, v_);
        }
        if (!Bytes(image + 16, 4)) return kDamaged;
        return WholeList(*SubListOf(RK_TUNNEL_MODELS, storage, RK_MODEL_ITEMS), RK_MODEL_ITEMS);
    });
}

int SectionReader::TunnelModels() {
    CRecordArray& list = Own(RK_TUNNEL_MODELS);
    if (v_ > 100) return TunnelModelList(list);
    // Up to 100 there is one list per layer. Their form before 100 is not known well enough to
    // convert; empty lists are read as their counts.
    for (int layer = 0; layer < 3; ++layer) {
        if (v_ == 100) {
            if (int r = TunnelModelList(list); r < 0) return r;
            continue;
        }
        int count = 0;
        if (int r = Count(0, &count); r < 0) return r;
        if (count > 0) return kOlderForm;
    }
    return 0;
}

int SectionReader::Tunnels() {
    const bool withWords = v_ > 100;
    const bool withOffsets = v_ == kCurrentVersion;
    int count = 0;
    if (int r = Count((withWords ? 40 : 32) + (withOffsets ? 16 : 12), &count); r < 0) return r;
    CRecordArray& tunnels = Own(RK_TUNNELS);
    const int result = ReadRecords(tunnels, RK_TUNNELS, count, [&](unsigned char* image, void* storage) {
        // Name, chainage, length, the word at 40, then (from 101) the two words at 32.
        if (!Bytes(image, 12) || !Bytes(image + 16, 16) || !Bytes(image + 40, 4)) return kDamaged;
        if (withWords) {
            if (!Bytes(image + 32, 8)) return kDamaged;
        } else {
            PutZeroImage(image + 32, 8, v_);
        }
        auto list = [storage](RouteKind kind) -> CRecordArray& { return *SubListOf(RK_TUNNELS, storage, kind); };
        // Section designs before 110 and template change points before 116 (with the centre-line
        // offsets made from them) are in forms not known well enough to convert.
        int sections = 0;
        if (int r = Count(0, &sections); r < 0) return r;
        if (sections > 0 && v_ < 110) return kOlderForm;
        if (static_cast<std::uint64_t>(sections) * sizeof(TUNNEL_SECTION) > in_.Remaining()) return kDamaged;
        if (int r = ReadRecords(list(RK_TUNNEL_SECTIONS), RK_TUNNEL_SECTIONS, sections,
                                [&](unsigned char* record, void*) {
                                    return Bytes(record, sizeof(TUNNEL_SECTION)) ? 0 : kDamaged;
                                });
            r < 0)
            return r;
        int miles = 0;
        if (int r = Count(0, &miles); r < 0) return r;
        if (miles > 0 && v_ < kCurrentVersion) return kOlderForm;
        if (static_cast<std::uint64_t>(miles) * sizeof(TUNNEL_MILE) > in_.Remaining()) return kDamaged;
        if (int r = ReadRecords(list(RK_TUNNEL_MILES), RK_TUNNEL_MILES, miles,
                                [&](unsigned char* record, void*) {
                                    return Bytes(record, sizeof(TUNNEL_MILE)) ? 0 : kDamaged;
                                });
            r < 0)
            return r;
        if (int r = WholeList(list(RK_TUNNEL_POINTS), RK_TUNNEL_POINTS); r < 0) return r;
        if (withOffsets)
            if (int r = WholeList(list(RK_TUNNEL_OFFSETS), RK_TUNNEL_OFFSETS); r < 0) return r;
        return 0;
    });
    // Every tunnel that was stored, also one cut short, has its lists in order.
    for (int t = 0; t < RecordCountOf(tunnels); ++t) {
        route_.SortTunnelSections(t);
        route_.SortTunnelMiles(t);
        route_.SortTunnelOffsets(t);
    }
    route_.SetCurrentTunnel(RecordCountOf(tunnels) > 0 ? 0 : -1);
    return result;
}

} // namespace

namespace ondrava {

int WriteFileAt(ByteWriter* out, const void* data, int len, int offset) {
    if (out == nullptr) return 0;
    if (len < 0 || (offset >= 0 && !out->Seek(static_cast<std::size_t>(offset)))) return -1;
    return out->WriteBytes(data, static_cast<std::size_t>(len)) ? len : kNoMemory;
}

int WriteRouteData(CRoute& route, ByteWriter* out) {
    if (out == nullptr) {
        ConvertRoute(route);
        return 1;
    }
    try {
        SectionWriter w(*out);
        const int v = route.Version();
        char field[CRoute::kNameBytes];
        CopyText(field, route.name, CRoute::kNameBytes);
        w.Text(field, CRoute::kNameBytes);
        CopyText(field, route.prefix, 2);
        w.Text(field, 2);
        w.Int(route.alignmentMethod);
        w.Int(route.flags);
        w.Int(route.sideMode);
        w.Float(route.designLineOffset);

        if (route.alignmentMethod == 0) {
            const CRecordArray& jds = *route.GetContainer(RK_JDS);
            const int count = RecordCountOf(jds);
            unsigned char stored[4];
            ondrava::PutBigEndianInt32(stored, count);
            ondrava::MaskBytes(stored, sizeof stored, kCurrentVersion);
            bool ok = ondrava::WriteFileAt(out, stored, 4, -1) == 4;
            unsigned char image[sizeof(JD_POINT)];
            for (int i = 0; i < count && ok; ++i) {
                ImageFor116(image, RecordImageAt(jds, RK_JDS, i), RK_JDS, v);
                ok = ondrava::WriteFileAt(out, image, sizeof image, -1) == static_cast<int>(sizeof image);
            }
            if (!ok) return kNoMemory;
        }
        w.List(route.GetContainer(RK_SECTIONS), RK_SECTIONS, v);
        w.List(route.GetContainer(RK_PROFILE_DATAS), RK_PROFILE_DATAS, v);
        w.List(route.GetContainer(RK_BREAK_PILES), RK_BREAK_PILES, v);
        // The plates hold the runs of their change points, which the sorts set.
        route.SortWidePlusPoints();
        route.SortSuperElePoints();
        w.List(route.GetContainer(RK_TRANSECTS), RK_TRANSECTS, v);

        route.SortSlopeData(1);
        route.SortSlopeData(2);
        // The templates are written from their plain records, whoever holds them and with whatever
        // version.
        const int templates = route.GetRecordCount(RK_SIDE_SLOPES);
        w.Count(templates);
        for (int i = 0; i < templates && w.Ok(); ++i) {
            SIDE_SLOPE slope{};
            route.GetSideSlope(&slope, i);
            ScrambleRecordImage(&slope, RK_SIDE_SLOPES, kCurrentVersion);
            w.Ranges(reinterpret_cast<const unsigned char*>(&slope), {{0, 11}, {16, 19}});
            const int steps = route.GetRecordCount(RK_SLOPE_FACTORS, i);
            w.Count(steps);
            for (int j = 0; j < steps && w.Ok(); ++j) {
                SLOPE_FACTOR factor{};
                route.GetSlopeFactor(&factor, j, i);
                ScrambleRecordImage(&factor, RK_SLOPE_FACTORS, kCurrentVersion);
                w.Ranges(reinterpret_cast<const unsigned char*>(&factor), {{0, 23}});
            }
        }
        w.List(route.GetContainer(RK_SLOPE_DATAS, 1), RK_SLOPE_DATAS, v);
        w.List(route.GetContainer(RK_SLOPE_DATAS, 2), RK_SLOPE_DATAS, v);
        w.List(route.GetContainer(RK_WIDE_PLUS_POINTS), RK_WIDE_PLUS_POINTS, v);
        w.List(route.GetContainer(RK_SUPER_ELE_POINTS), RK_SUPER_ELE_POINTS, v);
        w.List(route.GetContainer(RK_CONSTRUCTS), RK_CONSTRUCTS, v);

        unsigned char image[kLargestRecord];
        const CRecordArray& bridgeList = *route.GetContainer(RK_BRIDGES);
        const int bridges = RecordCountOf(bridgeList);
        w.Count(bridges);
        for (int b = 0; b < bridges && w.Ok(); ++b) {
            ImageFor116(image, RecordImageAt(bridgeList, RK_BRIDGES, b), RK_BRIDGES, v);
            w.Ranges(image, {{0, 11}, {16, 59}});
            w.List(route.GetContainer(RK_BRIDGE_ITEMS, b), RK_BRIDGE_ITEMS, v);
            const CRecordArray* models = route.GetContainer(RK_BRIDGE_MODELS, b);
            const int modelCount = models == nullptr ? 0 : RecordCountOf(*models);
            w.Count(modelCount);
            for (int m = 0; m < modelCount && w.Ok(); ++m) {
                ImageFor116(image, RecordImageAt(*models, RK_BRIDGE_MODELS, m), RK_BRIDGE_MODELS, v);
                w.Ranges(image, {{0, 11}, {16, 19}});
                w.List(AxesOf(models, m), RK_BRIDGE_AXES, v);
            }
        }

        const CRecordArray& modelList = *route.GetContainer(RK_TUNNEL_MODELS);
        const int tunnelModels = RecordCountOf(modelList);
        w.Count(tunnelModels);
        for (int m = 0; m < tunnelModels && w.Ok(); ++m) {
            route.OrderModelItemsBySide(m);
            ImageFor116(image, RecordImageAt(modelList, RK_TUNNEL_MODELS, m), RK_TUNNEL_MODELS, v);
            w.Ranges(image, {{0, 11}, {28, 35}, {20, 27}, {16, 19}});
            w.List(route.GetContainer(RK_MODEL_ITEMS, m), RK_MODEL_ITEMS, v);
        }

        const CRecordArray& tunnelList = *route.GetContainer(RK_TUNNELS);
        const int tunnels = RecordCountOf(tunnelList);
        w.Count(tunnels);
        for (int t = 0; t < tunnels && w.Ok(); ++t) {
            route.SortTunnelSections(t);
            route.SortTunnelMiles(t);
            route.SortTunnelOffsets(t);
            ImageFor116(image, RecordImageAt(tunnelList, RK_TUNNELS, t), RK_TUNNELS, v);
            w.Ranges(image, {{0, 11}, {16, 23}, {24, 31}, {40, 43}, {32, 39}});
            w.List(route.GetContainer(RK_TUNNEL_SECTIONS, t), RK_TUNNEL_SECTIONS, v);
            w.List(route.GetContainer(RK_TUNNEL_MILES, t), RK_TUNNEL_MILES, v);
            w.List(route.GetContainer(RK_TUNNEL_POINTS, t), RK_TUNNEL_POINTS, v);
            w.List(route.GetContainer(RK_TUNNEL_OFFSETS, t), RK_TUNNEL_OFFSETS, v);
        }
        return w.Ok() ? 1 : kNoMemory;
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
}

int ReadRouteData(CRoute& route, ByteReader* in, int offset, double tolerance) {
    if (in == nullptr || offset < 0 || !in->Seek(static_cast<std::size_t>(offset))) return kDamaged;
    try {
        const int result = SectionReader(route, *in).Read(tolerance);
        if (result < 0) return result;
        return in->Position() <= INT_MAX ? static_cast<int>(in->Position()) : kDamaged;
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
}

} // namespace ondrava
