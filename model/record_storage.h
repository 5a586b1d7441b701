#pragma once
// How a route container holds its records. Every slot points to storage whose first
// RouteRecordSize(kind) bytes are the record's scrambled image. Storage of a plain kind is that image
// and nothing more. The composite kinds (side-slope templates, bridges, bridge models, tunnels and
// tunnel templates) are nodes: the image, then the record's own sub-lists. The sub-lists always exist
// (empty when the record has none), and the list-pointer slots inside the image stay zero, so an image
// never holds an address and can be written to a file as it is.
//
// The nodes and helpers are the route store's own; other code reaches sub-lists through
// CRoute::GetContainer.

#include <cstddef>
#include <span>

#include "model/record_array.h"
#include "model/records.h"

namespace ondrava {

struct SideSlopeNode {
    unsigned char image[sizeof(SIDE_SLOPE)];
    CRecordArray factors; // kind 7
};

struct BridgeNode {
    unsigned char image[sizeof(BRIDGE)];
    CRecordArray items;  // kind 14
    CRecordArray models; // kind 15
};

struct BridgeModelNode {
    unsigned char image[sizeof(BRIDGE_MODEL)];
    CRecordArray axes; // kind 16
};

struct TunnelNode {
    unsigned char image[sizeof(TUNNEL)];
    CRecordArray sections; // kind 21
    CRecordArray miles;    // kind 22
    CRecordArray points;   // kind 19
    CRecordArray offsets;  // kind 23
};

struct TunnelModelNode {
    unsigned char image[sizeof(TUNNEL_MODEL)];
    CRecordArray items; // kind 20
};

bool IsCompositeKind(RouteKind kind) noexcept;

// The sub-list of kind `subKind` in the storage of a record of `ownerKind`; null when that kind of
// record has no such list.
CRecordArray* SubListOf(RouteKind ownerKind, void* storage, RouteKind subKind) noexcept;

// Zeroed storage for one record (a node with empty sub-lists for the composite kinds); null when
// memory runs out or the kind has no record.
void* NewRecordStorage(RouteKind kind) noexcept;
// Frees storage made by NewRecordStorage or taken from a RecordSlab, with all its sub-records.
void FreeRecordStorage(RouteKind kind, void* storage) noexcept;

// Storage for many records of one kind made at once, for a reader that knows how many it stores:
// one allocation in place of one a record. Each record taken from it is storage as NewRecordStorage
// gives, freed by FreeRecordStorage one by one at any time; the slab's memory goes when its last
// record is freed and the slab itself is gone. The slab counts its records without a lock, so two
// records of one slab must never be freed on two threads at once.
class RecordSlab {
public:
    // kForWholeImages: a reader that writes every byte of each image takes storage of a kind without
    // sub-lists unzeroed, as zeroing it first would only touch the memory twice.
    enum Fill { kZeroed, kForWholeImages };

    RecordSlab(RouteKind kind, int count, Fill fill = kZeroed) noexcept;
    ~RecordSlab();
    RecordSlab(const RecordSlab&) = delete;
    RecordSlab& operator=(const RecordSlab&) = delete;

    // Storage for the next record, zeroed unless the slab is kForWholeImages of a plain kind; past the
    // count, or when the slab could not be made, zeroed storage of its own. Null when memory runs out.
    void* Take() noexcept;

private:
    RouteKind kind_;
    bool startsNodes_;         // a kind with sub-lists, whose nodes are made in their storage
    std::size_t stride_ = 0;   // bytes from one record's storage to the next
    unsigned char* block_ = nullptr; // null when the slab could not be made
    unsigned char* next_ = nullptr;
    int left_ = 0;
};
// Frees every record of the list and the list's table. A list in block mode only lets go of its
// block, which belongs to whoever handed it over.
void FreeRecordList(CRecordArray& list, RouteKind kind) noexcept;
// Fills the empty list `target` with a copy of `source`: each record in storage of its own with the
// same image, sub-lists copied the same way, empty slots kept. A source in block mode gives a copy in
// pointer mode. false when memory runs out; `target` is empty again then.
bool CopyRecordList(CRecordArray& target, const CRecordArray& source, RouteKind kind) noexcept;

// Number of records in the list: the block count in block mode, else the slot count.
int RecordCountOf(const CRecordArray& list) noexcept;
// The stored image of record `index`, in either mode; null for an index outside the records, an
// empty slot, or a block-mode list without a block.
unsigned char* RecordImageAt(const CRecordArray& list, RouteKind kind, int index) noexcept;
// Zeroes the list-pointer slots of a composite record image.
void ClearListSlots(RouteKind kind, void* image) noexcept;

// Exchanges records i and j of a list of a kind without sub-lists, for the sorts: the slots in
// pointer mode, the stored images in block mode. Both must exist.
void SwapPlainRecords(CRecordArray& list, RouteKind kind, int i, int j) noexcept;
// Rearranges the first order.size() records of such a list so that slot k holds the record that was
// at order[k] (a permutation of 0 to order.size() - 1), one swap a record at most.
void ReorderPlainRecords(CRecordArray& list, RouteKind kind, std::span<const int> order);

} // namespace ondrava
