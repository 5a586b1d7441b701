// A route's header and its containers: making, clearing and copying a route, adding records and
// reading and writing them by kind, scrambled with the route's version.

#include "model/route.h"

#include "model/geometry.h"
#include "model/record_storage.h"
#include "model/route_project.h"
#include "model/scramble.h"
#include "platform/text_codec.h"

#include <cmath>
#include <cstring>
#include <string_view>

using ondrava::kLengthTolerance;
using ondrava::RecordCountOf;
using ondrava::RecordImageAt;

namespace {

// JD_POINT, with 116 bytes, is the largest record image; ROAD_ELEMENT comes next with 104.
// SetPlainRecord sizes its stack buffer by this, so a larger record kind must raise it.
constexpr std::size_t kLargestRecordSize = sizeof(JD_POINT);

// The copy of a route holds its owner's templates itself, scrambled with its own version.
void RescrambleTemplates(CRecordArray& templates, int from, int to) {
    // With equal versions the copied images can already be read as they are.
    if (from == to) return;
    for (int i = 0; i < RecordCountOf(templates); ++i) {
        unsigned char* image = RecordImageAt(templates, RK_SIDE_SLOPES, i);
        if (image == nullptr) continue;
        // Scrambling undoes itself when repeated with the same version: the first pass makes the
        // image plain, the second scrambles it for the new version. Swapping in a wrong `from`
        // would garble the record.
        ondrava::ScrambleRecordImage(image, RK_SIDE_SLOPES, from);
        ondrava::ScrambleRecordImage(image, RK_SIDE_SLOPES, to);
        // The steps are separate images beside the template's own, so each needs the same two
        // passes.
        CRecordArray* factors = ondrava::SubListOf(RK_SIDE_SLOPES, templates.GetAt(i), RK_SLOPE_FACTORS);
        if (factors == nullptr) continue;
        for (int j = 0; j < RecordCountOf(*factors); ++j) {
            unsigned char* factor = RecordImageAt(*factors, RK_SLOPE_FACTORS, j);
            if (factor == nullptr) continue;
            ondrava::ScrambleRecordImage(factor, RK_SLOPE_FACTORS, from);
            ondrava::ScrambleRecordImage(factor, RK_SLOPE_FACTORS, to);
        }
    }
}

} // namespace

// Clearing, copying and the test for remaining records all walk this table, so a new container
// must be entered here and the count raised. Slope data appears twice, once per side. Kinds that
// live in sub-lists are absent because they are reached through the kind of their owner record.
const CRoute::OwnList CRoute::kOwnLists[15] = {
    {&CRoute::controlPoints_, RK_CONTROL_POINTS},
    {&CRoute::jds_, RK_JDS},
    {&CRoute::elements_, RK_SECTIONS},
    {&CRoute::gradePoints_, RK_PROFILE_DATAS},
    {&CRoute::breakChains_, RK_BREAK_PILES},
    {&CRoute::widePlusPoints_, RK_WIDE_PLUS_POINTS},
    {&CRoute::superElePoints_, RK_SUPER_ELE_POINTS},
    {&CRoute::plates_, RK_TRANSECTS},
    {&CRoute::leftSlopeData_, RK_SLOPE_DATAS},
    {&CRoute::rightSlopeData_, RK_SLOPE_DATAS},
    {&CRoute::sideSlopes_, RK_SIDE_SLOPES},
    {&CRoute::constructs_, RK_CONSTRUCTS},
    {&CRoute::bridges_, RK_BRIDGES},
    {&CRoute::tunnels_, RK_TUNNELS},
    {&CRoute::tunnelModels_, RK_TUNNEL_MODELS},
};

CRoute::CRoute(CRouteProject* owner) : owner_(owner) {}

CRoute::CRoute(const char* routeName, CRouteProject* owner) : owner_(owner) {
    if (routeName == nullptr) return;
    // Never read past the 12 bytes that can be kept: the name need not be terminated there.
    std::string_view given(routeName, strnlen(routeName, kNameBytes));
    // At most 12 of the 13 zero-filled bytes are written, so the name stays terminated. Eleven
    // single-byte characters followed by a two-byte one keep 11 bytes.
    std::memcpy(name, given.data(), ondrava::GbkFitLength(given, kNameBytes));
}

CRoute::~CRoute() {
    Clear(true);
}

// Wiping all three bytes first leaves no rest of a longer prefix and keeps the terminator. The
// argument must not view the prefix itself, which is gone before the copy.
void CRoute::SetPrefix(std::string_view gbk) {
    std::memset(prefix, 0, sizeof prefix);
    std::memcpy(prefix, gbk.data(), ondrava::GbkFitLength(gbk, sizeof prefix - 1));
}

// ---- Header ----

int CRoute::SetCurrentBridge(int index) {
    // With 3 bridges an index of 5 becomes 2; without bridges 0 becomes -1, which means none.
    // Negative indexes pass through unchanged.
    const int count = GetRecordCount(RK_BRIDGES);
    if (index >= count) index = count - 1;
    currentBridge_ = index;
    return index;
}

int CRoute::Clear(bool freeRecords) {
    // Freeing must come before the HoldsRecords test, or the version of a route being emptied
    // would not be reset.
    if (freeRecords) FreeAllRecords();
    // Images that stay are scrambled with the version they have.
    if (!HoldsRecords()) version_ = ondrava::kCurrentFormatVersion;
    alignmentMethod = 0;
    sideMode = 0;
    designLineOffset = 0;
    flags = 0;
    // The literal supplies exactly three bytes, K and two zeros, so the whole field is
    // overwritten.
    std::memcpy(prefix, "K\0", sizeof prefix);
    std::memset(text, 0, sizeof text);
    currentBridge_ = -1;
    currentTunnel_ = -1;
    // From here on TemplateList answers with the route's own list instead of the owner's.
    owner_ = nullptr;
    // The count goes on rising and is not reset, so a table derived earlier cannot mistake the
    // cleared route for the state it was built from.
    ++changeCount_;
    return 1;
}

void CRoute::FreeAllRecords() {
    // Everything goes, whatever a single deletion would refuse, so nothing is left behind.
    for (const OwnList& own : kOwnLists)
        ondrava::FreeRecordList(this->*own.list, own.kind);
}

// Only the route's own lists count. Templates of the owner are scrambled with the owner's version
// and do not tie down this route's.
bool CRoute::HoldsRecords() const {
    for (const OwnList& own : kOwnLists)
        if (RecordCountOf(this->*own.list) > 0) return true;
    return false;
}

int CRoute::CopyFrom(const CRoute& source) {
    // Clearing first would destroy the source when a route is copied onto itself.
    if (&source == this) return 1;
    Clear(true);
    // The images are copied still scrambled, so the source's version has to come with them.
    version_ = source.version_;
    alignmentMethod = source.alignmentMethod;
    sideMode = source.sideMode;
    designLineOffset = source.designLineOffset;
    setting = source.setting;
    std::memcpy(name, source.name, sizeof name);
    std::memcpy(prefix, source.prefix, sizeof prefix);
    std::memcpy(text, source.text, sizeof text);
    flags = source.flags;
    currentBridge_ = source.currentBridge_;
    currentTunnel_ = source.currentTunnel_;
    for (const OwnList& own : kOwnLists) {
        // A source with an owner reads its templates from the owner's list, so the copy must take
        // them there and not from the source's own list.
        const bool sharedTemplates = own.kind == RK_SIDE_SLOPES && source.owner_ != nullptr;
        const CRecordArray& from = sharedTemplates ? source.owner_->SideSlopes() : source.*own.list;
        if (!ondrava::CopyRecordList(this->*own.list, from, own.kind)) {
            // Drops the lists copied so far. Clear leaves name and setting alone, so these keep
            // the source's values after a failure.
            Clear(true);
            return -5;
        }
    }
    // Only templates taken from an owner can carry another version. The copy has no owner, so
    // ResolveVersion will read them with version_.
    if (source.owner_ != nullptr) RescrambleTemplates(sideSlopes_, source.owner_->FormatVersion(), version_);
    ++changeCount_;
    return 1;
}

// ---- Containers ----

CRecordArray& CRoute::TemplateList() {
    return owner_ != nullptr ? owner_->SideSlopes() : sideSlopes_;
}

CRecordArray* CRoute::GetContainer(RouteKind kind, int sub) {
    // A sub-list is found through its owner record, which must be stored as a node.
    auto subList = [](CRecordArray& owners, RouteKind ownerKind, int owner, RouteKind subKind) {
        // In block mode the slots are bare images without the lists that a node holds beside them.
        return owners.blockCount > 0 ? nullptr : ondrava::SubListOf(ownerKind, owners.GetAt(owner), subKind);
    };
    switch (kind) {
    case RK_JDS:
        return &jds_;
    case RK_SECTIONS:
        return &elements_;
    case RK_PROFILE_DATAS:
        return &gradePoints_;
    case RK_BREAK_PILES:
        return &breakChains_;
    case RK_TRANSECTS:
        return &plates_;
    case RK_SLOPE_DATAS:
        return sub == 2 ? &rightSlopeData_ : &leftSlopeData_;
    case RK_SIDE_SLOPES:
        return &TemplateList();
    case RK_SLOPE_FACTORS:
        return subList(TemplateList(), RK_SIDE_SLOPES, sub, kind);
    case RK_WIDE_PLUS_POINTS:
        return &widePlusPoints_;
    case RK_SUPER_ELE_POINTS:
        return &superElePoints_;
    case RK_CONTROL_POINTS:
        return &controlPoints_;
    case RK_CONSTRUCTS:
        return &constructs_;
    case RK_BRIDGES:
        return &bridges_;
    case RK_BRIDGE_ITEMS:
    case RK_BRIDGE_MODELS:
        return subList(bridges_, RK_BRIDGES, sub < 0 ? currentBridge_ : sub, kind);
    // Two steps: the current bridge gives its models, the model gives its entries. Entries of
    // another bridge need SetCurrentBridge first. The cast turns a sub of -1 into 65535.
    case RK_BRIDGE_AXES: {
        CRecordArray* models = subList(bridges_, RK_BRIDGES, currentBridge_, RK_BRIDGE_MODELS);
        return models == nullptr ? nullptr
                                 : subList(*models, RK_BRIDGE_MODELS, static_cast<std::uint16_t>(sub), kind);
    }
    case RK_TUNNELS:
        return &tunnels_;
    case RK_TUNNEL_MODELS:
        return &tunnelModels_;
    case RK_MODEL_ITEMS:
        return subList(tunnelModels_, RK_TUNNEL_MODELS, sub, kind);
    case RK_TUNNEL_POINTS:
    case RK_TUNNEL_SECTIONS:
    case RK_TUNNEL_MILES:
    case RK_TUNNEL_OFFSETS:
        return subList(tunnels_, RK_TUNNELS, sub < 0 ? currentTunnel_ : sub, kind);
    }
    return nullptr;
}

const CRecordArray* CRoute::GetContainer(RouteKind kind, int sub) const {
    // The lookup itself changes nothing, and the result becomes const again, so both overloads
    // share one switch.
    return const_cast<CRoute*>(this)->GetContainer(kind, sub);
}

// A missing container counts as empty, so loops over the count need no check of their own.
int CRoute::GetRecordCount(RouteKind kind, int sub) const {
    const CRecordArray* list = GetContainer(kind, sub);
    return list == nullptr ? 0 : RecordCountOf(*list);
}

unsigned char* CRoute::StoredImage(RouteKind kind, int index, int sub) const {
    const CRecordArray* list = GetContainer(kind, sub);
    return list == nullptr ? nullptr : RecordImageAt(*list, kind, index);
}

int CRoute::AddPlainRecord(RouteKind kind, const void* plain, std::size_t size, int sub, int index) {
    CRecordArray* list = GetContainer(kind, sub);
    if (list == nullptr) return -2;
    // Past the count the array would leave empty slots; a block is not the route's to grow.
    if (plain == nullptr || size != static_cast<std::size_t>(ondrava::RouteRecordSize(kind)) ||
        list->blockCount > 0 || index > list->count)
        return -1;
    // The record is finished completely before it enters the list, so a failure up to that point
    // leaves the container as it was.
    void* storage = ondrava::NewRecordStorage(kind);
    if (storage == nullptr) return -5;
    std::memcpy(storage, plain, size);
    // Must come before scrambling, while the slots can still be found as plain zeros; pointer
    // values from the caller never reach the image.
    ondrava::ClearListSlots(kind, storage);
    ScrambleRecord(static_cast<char*>(storage), kind, -1);
    // With 3 records, index 3 appends, 1 inserts before record 1, and any negative index is passed
    // as -1 to append.
    const int at = list->InsertAt(index < 0 ? -1 : index, storage);
    if (at < 0) {
        // Until InsertAt succeeds the storage belongs to this method and must be released here.
        ondrava::FreeRecordStorage(kind, storage);
        return -5;
    }
    ++changeCount_;
    return at;
}

bool CRoute::ReserveRecords(RouteKind kind, int more, int sub) {
    CRecordArray* list = GetContainer(kind, sub);
    return list == nullptr || list->blockCount > 0 || list->Reserve(more);
}

// ---- Records by kind ----

int CRoute::GetPlainRecord(RouteKind kind, void* out, std::size_t size, int index, int sub) const {
    const unsigned char* image = StoredImage(kind, index, sub);
    if (image == nullptr || out == nullptr ||
        size != static_cast<std::size_t>(ondrava::RouteRecordSize(kind)))
        return 0;
    // Only the copy is unscrambled; the stored image stays as it is, and every refusal returns
    // before `out` is touched.
    std::memcpy(out, image, size);
    ScrambleRecord(static_cast<char*>(out), kind, -1);
    return 1;
}

int CRoute::SetPlainRecord(RouteKind kind, const void* plain, std::size_t size, int index, int sub,
                           int version) {
    unsigned char* image = StoredImage(kind, index, sub);
    if (image == nullptr || plain == nullptr ||
        size != static_cast<std::size_t>(ondrava::RouteRecordSize(kind)))
        return 0;
    // Working in a buffer keeps the caller's record plain. Writing back only the image's bytes
    // leaves the sub-lists that follow it in a node untouched.
    unsigned char buffer[kLargestRecordSize];
    std::memcpy(buffer, plain, size);
    ondrava::ClearListSlots(kind, buffer);
    // An explicit version must match the one GetPlainRecord will resolve later, or the record
    // reads back garbled.
    ScrambleRecord(reinterpret_cast<char*>(buffer), kind, version);
    std::memcpy(image, buffer, size);
    ++changeCount_;
    return 1;
}

// ---- Scrambling ----

int CRoute::ResolveVersion(RouteKind kind, int version) const {
    // An explicit version, 0 included, wins over both the owner's and the route's.
    if (version >= 0) return version;
    // The owner's templates are scrambled with the owner's version.
    if ((kind == RK_SIDE_SLOPES || kind == RK_SLOPE_FACTORS) && owner_ != nullptr)
        return owner_->FormatVersion();
    return version_;
}

char* CRoute::ScrambleRecord(char* record, RouteKind kind, int version) const {
    return static_cast<char*>(ondrava::ScrambleRecordImage(record, kind, ResolveVersion(kind, version)));
}
