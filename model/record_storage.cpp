#include "model/record_storage.h"

#include "platform/huge_pages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <new>
#include <type_traits>
#include <vector>

namespace ondrava {

// A slot points to the node, and the image is read from the node's first bytes.
static_assert(std::is_standard_layout_v<SideSlopeNode> && offsetof(SideSlopeNode, image) == 0);
static_assert(std::is_standard_layout_v<BridgeNode> && offsetof(BridgeNode, image) == 0);
static_assert(std::is_standard_layout_v<BridgeModelNode> && offsetof(BridgeModelNode, image) == 0);
static_assert(std::is_standard_layout_v<TunnelNode> && offsetof(TunnelNode, image) == 0);
static_assert(std::is_standard_layout_v<TunnelModelNode> && offsetof(TunnelModelNode, image) == 0);

namespace {

struct SubListEntry {
    RouteKind kind;
    CRecordArray* list;
};

// The sub-lists of a node in a fixed order; returns how many.
int SubListsOf(RouteKind kind, void* storage, SubListEntry (&lists)[4]) noexcept {
    switch (kind) {
    case RK_SIDE_SLOPES: {
        auto* node = static_cast<SideSlopeNode*>(storage);
        lists[0] = {RK_SLOPE_FACTORS, &node->factors};
        return 1;
    }
    case RK_BRIDGES: {
        auto* node = static_cast<BridgeNode*>(storage);
        lists[0] = {RK_BRIDGE_ITEMS, &node->items};
        lists[1] = {RK_BRIDGE_MODELS, &node->models};
        return 2;
    }
    case RK_BRIDGE_MODELS: {
        auto* node = static_cast<BridgeModelNode*>(storage);
        lists[0] = {RK_BRIDGE_AXES, &node->axes};
        return 1;
    }
    case RK_TUNNELS: {
        auto* node = static_cast<TunnelNode*>(storage);
        lists[0] = {RK_TUNNEL_SECTIONS, &node->sections};
        lists[1] = {RK_TUNNEL_MILES, &node->miles};
        lists[2] = {RK_TUNNEL_POINTS, &node->points};
        lists[3] = {RK_TUNNEL_OFFSETS, &node->offsets};
        return 4;
    }
    case RK_TUNNEL_MODELS: {
        auto* node = static_cast<TunnelModelNode*>(storage);
        lists[0] = {RK_MODEL_ITEMS, &node->items};
        return 1;
    }
    default:
        return 0;
    }
}

// Byte range of the list-pointer slots inside a composite image.
struct SlotBytes {
    int offset;
    int length;
};

SlotBytes ListSlotsOf(RouteKind kind) noexcept {
    switch (kind) {
    case RK_SIDE_SLOPES:
        return {offsetof(SIDE_SLOPE, FactorsSlot), 4};
    case RK_BRIDGES:
        return {offsetof(BRIDGE, ItemsSlot), 8};
    case RK_BRIDGE_MODELS:
        return {offsetof(BRIDGE_MODEL, AxesSlot), 4};
    case RK_TUNNELS:
        return {offsetof(TUNNEL, SectionsSlot), 16};
    case RK_TUNNEL_MODELS:
        return {offsetof(TUNNEL_MODEL, ItemsSlot), 4};
    default:
        return {0, 0};
    }
}

} // namespace

bool IsCompositeKind(RouteKind kind) noexcept {
    return kind == RK_SIDE_SLOPES || kind == RK_BRIDGES || kind == RK_BRIDGE_MODELS || kind == RK_TUNNELS ||
           kind == RK_TUNNEL_MODELS;
}

CRecordArray* SubListOf(RouteKind ownerKind, void* storage, RouteKind subKind) noexcept {
    if (storage == nullptr) return nullptr;
    SubListEntry lists[4];
    int n = SubListsOf(ownerKind, storage, lists);
    for (int i = 0; i < n; ++i)
        if (lists[i].kind == subKind) return lists[i].list;
    return nullptr;
}

namespace {

// Every record's storage is preceded by a word naming the slab that holds it, or null for storage
// of its own; the word keeps the storage aligned for the nodes.
constexpr std::size_t kPrefixBytes = sizeof(void*);

// A slab begins with the number of its records not yet freed, plus one while the slab object lives,
// and the end of its records, so that a list's run of records from one slab is let go of at once.
struct SlabHead {
    std::size_t live;
    const unsigned char* end;
};
static_assert(sizeof(SlabHead) % kPrefixBytes == 0);
static_assert(alignof(SideSlopeNode) <= kPrefixBytes && alignof(BridgeNode) <= kPrefixBytes &&
              alignof(BridgeModelNode) <= kPrefixBytes && alignof(TunnelNode) <= kPrefixBytes &&
              alignof(TunnelModelNode) <= kPrefixBytes);

std::size_t StorageBytes(RouteKind kind) noexcept {
    switch (kind) {
    case RK_SIDE_SLOPES:
        return sizeof(SideSlopeNode);
    case RK_BRIDGES:
        return sizeof(BridgeNode);
    case RK_BRIDGE_MODELS:
        return sizeof(BridgeModelNode);
    case RK_TUNNELS:
        return sizeof(TunnelNode);
    case RK_TUNNEL_MODELS:
        return sizeof(TunnelModelNode);
    default: {
        const int size = RouteRecordSize(kind);
        return size > 0 ? static_cast<std::size_t>(size) : 0;
    }
    }
}

// Room for one record in a slab: its prefix and its storage, rounded to keep the next one aligned.
std::size_t SlabStride(RouteKind kind) noexcept {
    return kPrefixBytes + (StorageBytes(kind) + kPrefixBytes - 1) / kPrefixBytes * kPrefixBytes;
}

// Makes the empty record in zeroed storage: the nodes' sub-lists, a plain image as it is.
void* StartRecord(RouteKind kind, void* at) noexcept {
    switch (kind) {
    case RK_SIDE_SLOPES:
        return new (at) SideSlopeNode{};
    case RK_BRIDGES:
        return new (at) BridgeNode{};
    case RK_BRIDGE_MODELS:
        return new (at) BridgeModelNode{};
    case RK_TUNNELS:
        return new (at) TunnelNode{};
    case RK_TUNNEL_MODELS:
        return new (at) TunnelModelNode{};
    default:
        return at;
    }
}

void EndRecord(RouteKind kind, void* storage) noexcept {
    switch (kind) {
    case RK_SIDE_SLOPES:
        static_cast<SideSlopeNode*>(storage)->~SideSlopeNode();
        break;
    case RK_BRIDGES:
        static_cast<BridgeNode*>(storage)->~BridgeNode();
        break;
    case RK_BRIDGE_MODELS:
        static_cast<BridgeModelNode*>(storage)->~BridgeModelNode();
        break;
    case RK_TUNNELS:
        static_cast<TunnelNode*>(storage)->~TunnelNode();
        break;
    case RK_TUNNEL_MODELS:
        static_cast<TunnelModelNode*>(storage)->~TunnelModelNode();
        break;
    default:
        break;
    }
}

SlabHead*& SlabOf(void* storage) noexcept {
    return *reinterpret_cast<SlabHead**>(static_cast<unsigned char*>(storage) - kPrefixBytes);
}

void LetGoOfSlab(SlabHead* slab, std::size_t records = 1) noexcept {
    slab->live -= records;
    if (slab->live == 0) std::free(slab);
}

// Frees the records of a list of a kind without sub-lists. A loaded list holds its records in slab
// order, so each run of records inside one slab is counted and let go of at once, and only the first
// record of a run has its prefix read: the records' own memory is not walked. The slab of a run stays
// allocated until the run is let go of (its records are still counted), so no address inside it can
// belong to anything else.
void FreePlainRecords(const CRecordArray& list) noexcept {
    SlabHead* run = nullptr;
    std::uintptr_t runStart = 0, runEnd = 0;
    std::size_t inRun = 0;
    for (int i = 0; i < list.count; ++i) {
        void* storage = list.items[i];
        if (storage == nullptr) continue;
        const auto address = reinterpret_cast<std::uintptr_t>(storage);
        if (run != nullptr && address >= runStart && address < runEnd) {
            ++inRun;
            continue;
        }
        if (run != nullptr) LetGoOfSlab(run, inRun);
        run = SlabOf(storage);
        if (run == nullptr) {
            std::free(static_cast<unsigned char*>(storage) - kPrefixBytes);
            continue;
        }
        runStart = reinterpret_cast<std::uintptr_t>(run);
        runEnd = reinterpret_cast<std::uintptr_t>(run->end);
        inRun = 1;
    }
    if (run != nullptr) LetGoOfSlab(run, inRun);
}

} // namespace

void* NewRecordStorage(RouteKind kind) noexcept {
    const std::size_t bytes = StorageBytes(kind);
    if (bytes == 0) return nullptr;
    void* block = std::calloc(1, kPrefixBytes + bytes);
    if (block == nullptr) return nullptr;
    return StartRecord(kind, static_cast<unsigned char*>(block) + kPrefixBytes);
}

void FreeRecordStorage(RouteKind kind, void* storage) noexcept {
    if (storage == nullptr) return;
    SubListEntry lists[4];
    int n = SubListsOf(kind, storage, lists);
    for (int i = 0; i < n; ++i)
        FreeRecordList(*lists[i].list, lists[i].kind);
    EndRecord(kind, storage);
    if (SlabHead* slab = SlabOf(storage)) {
        LetGoOfSlab(slab);
    } else {
        std::free(static_cast<unsigned char*>(storage) - kPrefixBytes);
    }
}

RecordSlab::RecordSlab(RouteKind kind, int count, Fill fill) noexcept
    : kind_(kind), startsNodes_(IsCompositeKind(kind)), stride_(SlabStride(kind)) {
    if (count <= 0 || StorageBytes(kind) == 0) return;
    const std::size_t bytes = sizeof(SlabHead) + stride_ * static_cast<std::size_t>(count);
    const bool zeroed = fill == kZeroed || startsNodes_;
    block_ = static_cast<unsigned char*>(zeroed ? std::calloc(1, bytes) : std::malloc(bytes));
    if (block_ == nullptr) return;
    PreferHugePages(block_, bytes);
    reinterpret_cast<SlabHead*>(block_)->live = 1;
    reinterpret_cast<SlabHead*>(block_)->end = block_ + bytes;
    next_ = block_ + sizeof(SlabHead);
    left_ = count;
}

RecordSlab::~RecordSlab() {
    if (block_ != nullptr) LetGoOfSlab(reinterpret_cast<SlabHead*>(block_));
}

void* RecordSlab::Take() noexcept {
    if (left_ == 0) return NewRecordStorage(kind_);
    auto* slab = reinterpret_cast<SlabHead*>(block_);
    unsigned char* storage = next_ + kPrefixBytes;
    next_ += stride_;
    --left_;
    ++slab->live;
    SlabOf(storage) = slab;
    return startsNodes_ ? StartRecord(kind_, storage) : storage;
}

void FreeRecordList(CRecordArray& list, RouteKind kind) noexcept {
    if (list.blockCount <= 0 && !IsCompositeKind(kind)) {
        FreePlainRecords(list);
    } else if (list.blockCount <= 0) {
        for (int i = list.count - 1; i >= 0; --i)
            FreeRecordStorage(kind, list.items[i]);
    }
    list.SetSize(0);
    list.blockCount = 0;
}

bool CopyRecordList(CRecordArray& target, const CRecordArray& source, RouteKind kind) noexcept {
    const int count = RecordCountOf(source);
    if (count <= 0) return true;
    if (target.SetSize(count) < 0) return false;
    const int size = RouteRecordSize(kind);
    const bool fromNodes = source.blockCount <= 0;
    for (int i = 0; i < count; ++i) {
        const unsigned char* image = RecordImageAt(source, kind, i);
        if (image == nullptr) continue; // an empty slot stays empty
        void* storage = NewRecordStorage(kind);
        if (storage == nullptr) {
            FreeRecordList(target, kind);
            return false;
        }
        std::memcpy(storage, image, size);
        target.items[i] = storage;
        if (!fromNodes) continue; // records of a block have no sub-lists
        SubListEntry from[4], to[4];
        int n = SubListsOf(kind, source.items[i], from);
        SubListsOf(kind, storage, to);
        for (int j = 0; j < n; ++j) {
            if (!CopyRecordList(*to[j].list, *from[j].list, from[j].kind)) {
                FreeRecordList(target, kind);
                return false;
            }
        }
    }
    return true;
}

int RecordCountOf(const CRecordArray& list) noexcept {
    return list.blockCount > 0 ? list.blockCount : list.count;
}

unsigned char* RecordImageAt(const CRecordArray& list, RouteKind kind, int index) noexcept {
    if (index < 0) return nullptr;
    if (list.blockCount > 0) {
        if (index >= list.blockCount || list.count < 1 || list.items == nullptr || list.items[0] == nullptr)
            return nullptr;
        return static_cast<unsigned char*>(list.items[0]) +
               static_cast<long long>(index) * RouteRecordSize(kind);
    }
    return static_cast<unsigned char*>(list.GetAt(index));
}

void ClearListSlots(RouteKind kind, void* image) noexcept {
    SlotBytes slots = ListSlotsOf(kind);
    if (slots.length > 0) std::memset(static_cast<unsigned char*>(image) + slots.offset, 0, slots.length);
}

void SwapPlainRecords(CRecordArray& list, RouteKind kind, int i, int j) noexcept {
    if (i == j) return;
    if (list.blockCount == 0) {
        std::swap(list.items[i], list.items[j]);
        return;
    }
    unsigned char* a = RecordImageAt(list, kind, i);
    unsigned char* b = RecordImageAt(list, kind, j);
    unsigned char held[sizeof(JD_POINT)];
    const auto size = static_cast<std::size_t>(RouteRecordSize(kind));
    if (a == nullptr || b == nullptr || size > sizeof held) return;
    std::memcpy(held, a, size);
    std::memcpy(a, b, size);
    std::memcpy(b, held, size);
}

void ReorderPlainRecords(CRecordArray& list, RouteKind kind, std::span<const int> order) {
    std::vector<bool> done(order.size(), false);
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (done[start]) continue;
        // Walk the cycle: each swap brings slot `at` its record and carries the start's record on.
        auto at = start;
        done[at] = true;
        while (static_cast<std::size_t>(order[at]) != start) {
            const auto from = static_cast<std::size_t>(order[at]);
            SwapPlainRecords(list, kind, static_cast<int>(at), static_cast<int>(from));
            at = from;
            done[at] = true;
        }
    }
}

} // namespace ondrava
