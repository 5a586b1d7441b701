#pragma once
// One road route: its header and one container of records for each RouteKind.
//
// Records are held scrambled (model/scramble.h) with the route's format version, and handed out only
// as plain copies: a Get copies the stored image out and unscrambles the copy, a Set scrambles a plain
// copy and writes it over the stored image. A Set never appends; AddRecord adds. Side-slope templates
// (kinds 6 and 7) of a route with an owner live in the owner's list, scrambled with the owner's format
// version.
//
// Containers and their sub argument:
//   0 to 4, 9 to 13, 17, 18   the route's own list; sub is ignored
//   5 slope data              sub 2 the right side, any other sub the left side (callers pass 1)
//   6 side-slope templates    the owner's list when the route has an owner, else the route's own
//   7 slope factors           the steps of template sub
//   14, 15 items, models      of bridge sub; sub < 0 the current bridge
//   16 axis entries           of model sub (taken as an unsigned 16-bit number) of the current bridge
//   19, 21, 22, 23            points, sections, chainage changes, offsets of tunnel sub; sub < 0 the
//                             current tunnel
//   20 template items         of tunnel template sub
// Kind 8, negative kinds and kinds above 23 have no container. A sub-list exists while its owner
// record does; it is empty when the owner has no sub-records.
//
// Slot i of a container points to the stored image of record i (for the kinds with sub-lists, the
// image starts a node that also holds the lists). Code that writes or reads stored images as they are
// takes RouteRecordSize(kind) bytes from there.
//
// Return codes: 1 (or an index, or a count) success; 0 nothing done (accessors: no container, a bad
// index or an empty slot); -1 refused; -2 no container; -3 bad index; -5 no memory.
//
// Every add, set, delete and clear raises ChangeCount(), so that tables derived from the records
// know when to rebuild.
//
// A container may be put into block mode by whoever hands a block of images over (model/record_array.h);
// the accessors, counts and DeleteRecord honour it. The route itself never does.

#include "model/record_array.h"
#include "model/records.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

class CRouteProject;

template <typename Record>
concept RouteRecord = std::is_class_v<Record> && std::is_trivially_copyable_v<Record>;

class CRoute {
public:
    static constexpr int kNameBytes = 12;

    // Empty name. `owner` is the project that holds the route, or null for a route of its own.
    explicit CRoute(CRouteProject* owner);
    // A name longer than 12 bytes is cut to 12 on a whole GBK character; null is an empty name.
    CRoute(const char* name, CRouteProject* owner);
    // Clear(true), then frees the container tables.
    ~CRoute();
    CRoute(const CRoute&) = delete;
    CRoute& operator=(const CRoute&) = delete;

    // ---- Header ----

    // Format version of the stored images (116 for a new route). SetVersion changes only the number:
    // whoever re-scrambles every record for another version sets it, so that the two always agree.
    int Version() const { return version_; }
    void SetVersion(int version) { version_ = version; }

    CRouteProject* Owner() const { return owner_; }
    void SetOwner(CRouteProject* owner) { owner_ = owner; }

    std::int32_t alignmentMethod = 0; // 0 intersection points; other: line elements entered directly
    std::int32_t sideMode = 0;        // elevation design line, 0 to 5
    float designLineOffset = 0;       // of the elevation design line from the centre line
    std::int32_t setting = -1;        // kept by Clear
    char name[13] = {};               // GBK, at most 12 bytes; "~Manual" marks a scratch route
    char prefix[3] = "K";             // chainage prefix, at most 2 bytes
    char text[13] = {};
    std::int32_t flags = 0; // bits 0-3: circular vertical curves; bits 4-7: walking inverse computation

    int CurrentBridge() const { return currentBridge_; }
    // Makes a bridge current, lowered to the bridge count - 1 when at or past the count; returns it.
    int SetCurrentBridge(int index);
    int CurrentTunnel() const { return currentTunnel_; }
    void SetCurrentTunnel(int index) { currentTunnel_ = index; }

    // Resets the header as the constructors do, keeping the name and the setting; with freeRecords it
    // frees every record of the route first (not the owner's templates). Last the owner becomes null.
    // Without freeRecords the version is kept while records remain, since they are scrambled with it.
    // Returns 1.
    int Clear(bool freeRecords);

    // Makes this route a deep copy of `source`: header, current bridge and tunnel, every container and
    // sub-list with its stored images unchanged. The copy has no owner; when `source` has one, the
    // owner's side-slope templates become the copy's own, re-scrambled for the copy's version, so that
    // kinds 6 and 7 read the same. 1, or -5 when memory runs out (this route is then cleared).
    int CopyFrom(const CRoute& source);

    std::uint64_t ChangeCount() const { return changeCount_; }

    // ---- Containers ----

    CRecordArray* GetContainer(RouteKind kind, int sub = -1);
    const CRecordArray* GetContainer(RouteKind kind, int sub = -1) const;
    // The block count of the container when in block mode, else its count; 0 without a container.
    int GetRecordCount(RouteKind kind, int sub = -1) const;

    // Adds a copy of a plain record, scrambled with the route's version (the owner's for kinds 6 and
    // 7): appended for index < 0 or index = count, else inserted before record index. Records of
    // kinds 6, 13, 15, 17 and 18 start with empty sub-lists. Returns the new record's index; -1 when
    // refused (the size is not the kind's, index past the count, or the container is in block
    // mode), -2 without a container, -5 without memory.
    int AddPlainRecord(RouteKind kind, const void* plain, std::size_t size, int sub = -1, int index = -1);
    template <RouteRecord Record>
    int AddRecord(RouteKind kind, const Record& plain, int sub = -1, int index = -1) {
        return AddPlainRecord(kind, &plain, sizeof plain, sub, index);
    }

    // Deletes one record with what depends on it:
    //   4 plate: its widening and superelevation points go, later plates' points are renumbered;
    //   6 side-slope template: refused (-1, silently) while slope data of this route or of any route
    //     of the owner names it; else later template numbers are lowered;
    //   13 bridge: goes whole with items, models and axis entries, or nothing changes (-1 with
    //     "不能删除桩台模板" for models held in a block); the same bridge stays current;
    //   15 bridge model: refused (-1 with "模板号 %d 存在引用\n桥梁:<%s>") while an item uses it; else
    //     goes with its axis entries and later model numbers of the items are lowered;
    //   17 tunnel: goes with its four lists;
    //   18 tunnel template: refused (-1, silently) while a section design or chainage change of any
    //     tunnel names it; else goes with its items and later template numbers are lowered.
    // Returns index; in block mode the new block count. -1 for a composite kind (6, 13, 15, 17, 18) in
    // block mode, -2 without a container, -3 for a bad index or an empty slot.
    int DeleteRecord(RouteKind kind, int index, int sub = -1);

    // ---- Records by kind ----

    // Copies record index, unscrambled, into `out` (RouteRecordSize(kind) bytes). 1, or 0 with `out`
    // unchanged (no container, bad index, empty slot, size not the kind's).
    int GetPlainRecord(RouteKind kind, void* out, std::size_t size, int index, int sub = -1) const;
    template <RouteRecord Record> int GetRecord(RouteKind kind, Record* out, int index, int sub = -1) const {
        return GetPlainRecord(kind, out, sizeof *out, index, sub);
    }
    // Writes a plain record over record index, scrambled for `version` (< 0: the route's, or the
    // owner's for kinds 6 and 7). List slots of composite records stay zero. 1, or 0 as for Get.
    int SetPlainRecord(RouteKind kind, const void* plain, std::size_t size, int index, int sub = -1,
                       int version = -1);
    template <RouteRecord Record>
    int SetRecord(RouteKind kind, const Record& plain, int index, int sub = -1, int version = -1) {
        return SetPlainRecord(kind, &plain, sizeof plain, index, sub, version);
    }

    // Intersection point. With normalize both spiral lengths become positive and a negative start
    // (end) radius, which holds minus the spiral parameter A, becomes the radius where the spiral
    // starts (ends), keeping A: 0 when it starts from the tangent. A missing spiral-in length (below
    // 0.001) or spiral-out length (exactly 0) becomes A² / R. With |R| < 0.001 a spiral stays as read.
    // Out is unchanged on failure.
    int GetJd(JD_POINT* out, int index, bool normalize) const;
    int SetJd(JD_POINT point, int index, int version);
    // Line element; out is zero-filled first, also when it fails.
    int GetElement(ROAD_ELEMENT* out, int index) const;
    int SetElement(int index, int version, ROAD_ELEMENT element);
    int GetGradePoint(GRADE_POINT* out, int index) const;
    int SetGradePoint(int index, int version, GRADE_POINT point);
    int GetBreakChain(BREAK_CHAIN* out, int index) const;

    // ---- Scrambling ----

    // Scrambles (or unscrambles) a record image in place and returns it. version < 0 is the route's
    // version, or the owner's for kinds 6 and 7 of a route with an owner. `record` must hold
    // RouteRecordSize(kind) bytes; a kind without a record is left unchanged.
    char* ScrambleRecord(char* record, RouteKind kind, int version) const;

private:
    struct OwnList {
        CRecordArray CRoute::*list;
        RouteKind kind;
    };
    // The route's own containers, in the order Clear frees them.
    static const OwnList kOwnLists[15];

    int ResolveVersion(RouteKind kind, int version) const;
    CRecordArray& TemplateList();
    // The stored image of a record, or null (no container, bad index, empty slot).
    unsigned char* StoredImage(RouteKind kind, int index, int sub) const;
    int RemoveFromBlock(CRecordArray& list, RouteKind kind, int index);
    int DeleteSideSlope(CRecordArray& list, int index);
    int DeleteBridge(CRecordArray& list, int index);
    int DeleteBridgeModel(CRecordArray& list, int index, int sub);
    int DeleteTunnelModel(CRecordArray& list, int index);
    void DeletePlateChangePoints(int plate);
    void FreeAllRecords();
    bool HoldsRecords() const;

    int version_ = ondrava::kCurrentFormatVersion;
    CRouteProject* owner_ = nullptr;
    std::uint64_t changeCount_ = 0;
    int currentBridge_ = -1;
    int currentTunnel_ = -1;

    CRecordArray controlPoints_;  // 11
    CRecordArray jds_;            // 0
    CRecordArray elements_;       // 1
    CRecordArray gradePoints_;    // 2
    CRecordArray breakChains_;    // 3
    CRecordArray plates_;         // 4
    CRecordArray leftSlopeData_;  // 5, side 1
    CRecordArray rightSlopeData_; // 5, side 2
    CRecordArray sideSlopes_;     // 6, the route's own
    CRecordArray widePlusPoints_; // 9
    CRecordArray superElePoints_; // 10
    CRecordArray constructs_;     // 12
    CRecordArray bridges_;        // 13
    CRecordArray tunnels_;        // 17
    CRecordArray tunnelModels_;   // 18
};
