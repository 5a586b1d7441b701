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
//
// Each section of the class below names the file that defines its members.

#include "model/alignment.h"
#include "model/element_table.h"
#include "model/record_array.h"
#include "model/records.h"
#include "model/section_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class CRouteProject;
struct SideSlopeTemplate;  // model/side_slope.h
struct SLOPE_STAKE_RESULT; // model/side_slope.h
struct VERTICAL_CURVE;     // model/profile.h
struct TUNNEL_CONTOUR;     // model/tunnel_contour.h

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

    // ---- Header (model/route.cpp) ----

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
    char prefix[3] = "K";             // chainage prefix, at most 2 bytes: write it with SetPrefix
    char text[13] = {};
    // Sets the prefix to at most its first 2 bytes, never half a GBK character.
    void SetPrefix(std::string_view gbk);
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

    // ---- Containers (model/route.cpp) ----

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
    // Makes room for `more` records beyond the count of a container at once, for a bulk append that
    // knows its size (single appends grow the table ten slots at a time). A container that is
    // missing or in block mode is left alone; false only when the room cannot be had.
    bool ReserveRecords(RouteKind kind, int more, int sub = -1);

    // ---- Deleting (model/route_deleting.cpp) ----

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

    // ---- Records by kind (model/route.cpp) ----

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

    // ---- Chainage (model/route_chainage.cpp) ----
    //
    // Inside the program a position is a continuous chainage that grows steadily along the line
    // elements. The station the user reads and types jumps at each broken chain (kind 3, front F and
    // back B): forward at a gap (F < B, the stations between do not exist), back at an overlap
    // (F >= B, the stations from B to F occur twice; the second pass is the repeated zone). Every walk
    // goes through the chains in stored order, which SortBreakChains makes ascending. The text layout
    // is in model/chainage.h.

    // Broken chains as typed records.
    int GetBreakChain(BREAK_CHAIN* out, int index) const;

    // Station text to continuous chainage. A station as FormatChainage writes it with the prefix
    // ("  K1+234.500", " +K1+050.000", the route's prefix or none) reads as the station it names.
    // Any other text is read as stored files hold it: '*' is ignored, '+' marks the second pass
    // through an overlap, '-' a negative station, the rest is read as atof reads it (no number: 0).
    // A station inside a gap maps onto the chain's point.
    double ParseChainage(std::string_view text) const;
    double ParseChainage(std::nullptr_t) const = delete;
    // Typed station text to continuous chainage, as ParseChainage reads it, but only for a text that
    // is a station: blanks, an optional '*', an optional '+' (repeated zone) or '-', then the route's
    // prefix or none with kilometres, '+' and the metres (below 1000), or a plain unsigned number
    // ("1234.5", "+1050"). None for any other text ("abc", "K1+", "1,5", "nan", "").
    std::optional<double> ReadStation(std::string_view text) const;
    // Continuous chainage to station, in place; true when it lies in a repeated zone. A chainage
    // within 0.001 past a chain's point is still at the chain and shows its front station.
    bool ToDisplayChainage(double& chainage) const;
    // The station text of `chainage`, cut to at most maxLen bytes: with the first 2 bytes of the
    // route's prefix (never half a character), or in the plain form. Empty for kNoChainage, a
    // chainage that is not finite and magnitudes of 1e12 or more. The asterisk marks a chainage more
    // than 0.001 before the start or past the end of the line elements (never without elements).
    std::string FormatChainage(double chainage, int maxLen, bool withPrefix) const;
    // The number at the start of `text` (as atof reads it, a continuous chainage) as plain station
    // text of at most 24 bytes.
    std::string ReformatChainage(std::string_view text) const;
    // Start chainage of line element 0; -1e9 without elements.
    double GetStartChainage() const;
    // End (start + length) of the last line element; 1e9 without elements.
    double GetEndChainage() const;
    // The next stake from `chainage`, `interval` on (backwards when negative). With snap it lies on
    // a whole multiple of the interval in stations; with stopAtBreaks it stops at the nearest chain
    // point or element start or end on the way. Clamped to the line elements: at an end the end
    // itself comes back, so a caller's loop stops when the result no longer moves. An interval below
    // 0.001 in magnitude, or a value that is not finite, gives `chainage` back.
    double GetNextStakeChainage(bool stopAtBreaks, bool snap, double interval, double chainage) const;
    double StepChainage(double chainage, double interval, bool stopAtBreaks, bool snap) const {
        return GetNextStakeChainage(stopAtBreaks, snap, interval, chainage);
    }
    // Broken chain index, written as every Set accessor writes, after moving the chainage-keyed
    // records beyond it (ShiftChainagesAfter) so that their displayed stations stay. 1, or 0 with
    // nothing changed for a bad index or a chain that is not finite.
    int SetBreakChain(int index, int version, BREAK_CHAIN chain);
    // Adds `shift` to the chainage of every chainage-keyed record after `station` (a displayed
    // station, read to the millimetre): grade points, widening and superelevation points, slope data
    // of both sides, structures, bridges and their items, tunnels with their template change points
    // and centre-line offset points. Nothing moves for a shift of 0.001 or less or a value that is not
    // finite.
    void ShiftChainagesAfter(double station, double shift);
    // Sorts the broken chains by front chainage, ascending. 1, or -3 at the first unreadable chain
    // with the order reached so far.
    int SortBreakChains();

    // ---- Cross sections (model/route_cross_sections.cpp) ----
    //
    // Plates (kind 4) lie on side 1 (left) or, for any other Direction, on the right, in template
    // order outward. A side is given as `side` (1 left, any other value right) or as `angle` to the
    // route direction (above 180 left, else right). Widening (kind 9) and superelevation (kind 10)
    // points must be sorted (SortWidePlusPoints, SortSuperElePoints) before values are read at a
    // chainage; nothing here sorts on its own. The laws, the frames and the result records are
    // described in model/cross_section.h, model/profile.h and model/side_slope.h.

    // Records: 1, or 0 for a bad index or an empty slot. A Set writes over an existing record only.
    int GetTransect(TRANSECT_PLATE* out, int index) const;
    // The n-th plate (from 0) of a side.
    int GetSideTransect(TRANSECT_PLATE* out, int side, int n) const;
    int GetWidePlusPoint(PLATE_CHANGE_POINT* out, int index) const;
    int SetWidePlusPoint(int index, int version, PLATE_CHANGE_POINT point);
    int GetSuperElePoint(PLATE_CHANGE_POINT* out, int index) const;
    int SetSuperElePoint(int index, int version, PLATE_CHANGE_POINT point);

    // Template index of the n-th plate of the side; -1 when the side has fewer.
    int GetSideTransectIndex(double angle, int n) const;
    // Ordinal of plate `index` among the plates of `side`; -1 when it is not on that side.
    int GetTransectOrdinalInSide(int side, int index) const;
    int GetSideTransectCount(int side) const;
    // Width of the n-th plate of the side, or with n < 0 of all its plates together: stored widths,
    // or with widened the widths at `chainage`. 1, or 0 with width 0 when there is no such plate.
    int GetSideWidth(float* width, int n, double angle, bool widened, double chainage) const;
    // Template index of the first plate of the side whose outer edge lies beyond |offset| - 5e-4;
    // -1 beyond the edge.
    int FindTransectIndexAtOffset(bool widened, double angle, double chainage, double offset) const;
    // The plate under an offset (negative: left), the last one beyond the edge, with Wide at the
    // chainage; the stored plate for chainage <= -1e9. mode 1: the side's main plate lends Slope and
    // Thick, Curb 0; mode 2: the same when the main plate lies inside the plate found (the main plate
    // itself keeps its own values); other modes: the plate's own values. withSlope: Slope at the
    // chainage. 1, or 0 with a zeroed plate.
    int FindTransectAtOffset(TRANSECT_PLATE* out, double angle, bool widened, bool withSlope, int mode,
                             double chainage, double offset) const;
    // Width (metres) and cross slope (percent) of a plate at a chainage, from its change points; the
    // stored value without them; 0 for a plate that does not exist.
    float GetTransectWidthAtChainage(double chainage, int plate) const;
    float GetTransectSlopeAtChainage(double chainage, int plate) const;
    // Rise of the finished surface from the centre line to `offset` (negative: to the edge) on the
    // side of `angle`, plates taken as FindTransectAtOffset takes them; mode 3 lays every plate at an
    // external slope. Beyond the edge the outermost slope carries on, except in mode 0. In: *rise the
    // external slope in percent (mode 3); out: the rise. 1, or 0 (rise 0) when the side has no plates.
    int ComputeCrossSlopeRise(float* rise, bool widened, bool withSlope, int mode, double chainage,
                              double offset, double angle) const;
    // Appends the design top surface and the layer line of one side at a chainage (±1e9: stored
    // values) to the lists given (null: not wanted), in the cross-section frame: the centre point,
    // then for each plate outward its inner edge above the curb and its outer edge. With markMain the
    // top point of the first main plate gets the text "主板块". The ordinal of that plate in its side,
    // else -1 (also for a side without plates, which gets only the centre point).
    int BuildSectionPoints(double chainage, int side, std::vector<COORDINATE>* layerLine,
                           std::vector<COORDINATE>* topLine, bool markMain) const;
    // Order the change points by plate and, within a plate, by chainage, and set every plate's first
    // and last index (-1 without points). Of two points of a plate at exactly the same chainage only
    // the later one in the list stays.
    void SortWidePlusPoints();
    void SortSuperElePoints();

    // ---- Profile (model/route_profile.cpp) ----

    // Grade points as typed records.
    int GetGradePoint(GRADE_POINT* out, int index) const;
    int SetGradePoint(int index, int version, GRADE_POINT point);
    // Curve values of grade point index: 1, or 0 with out zeroed for a bad index.
    int GetVerticalCurve(VERTICAL_CURVE* out, int index) const;
    // The curve at `point` between its neighbours: parabolic, or circular when any of the flags' bits
    // 0 to 3 is set.
    void SolveVerticalCurve(VERTICAL_CURVE* out, GRADE_POINT previous, GRADE_POINT point,
                            GRADE_POINT next, double radius) const;
    // Design elevation at a chainage and an offset (negative: left; ±1e9: none, the grade line's own
    // elevation), carried from the route's elevation design line (sideMode, designLineOffset) across
    // the plates, widened and superelevated; the design line's own rise follows the plates as they
    // are (mode 0). mode 0 follows the plates (2 as FindTransectAtOffset's mode 2); mode 1 carries
    // the main plate's slope on from its outer edge; mode 3 runs from the design line's grade
    // elevation at an external slope given in *elevation (percent). Out: the elevation to 4
    // decimals. 1, or 0 without grade points or more than 0.005 before the first one (the elevation
    // is still filled; off the centre line it is then left unrounded).
    int ComputeDesignElevation(double chainage, double offset, double* elevation, int mode) const;

    // ---- Side slopes (model/route_side_slopes.cpp) ----

    // Side-slope templates (kind 6: the owner's when the route has one), the steps of template
    // templateIndex (kind 7) and the slope data of side 1 or 2 (kind 5). Version -1: the route's (the
    // owner's for templates and steps).
    int GetSideSlope(SIDE_SLOPE* out, int index) const;
    int SetSideSlope(SIDE_SLOPE slope, int index, int version);
    int GetSlopeFactor(SLOPE_FACTOR* out, int index, int templateIndex) const;
    int SetSlopeFactor(int index, int templateIndex, int version, SLOPE_FACTOR factor);
    int GetSlopeData(SLOPE_DATA* out, int index, int side) const;
    int SetSlopeData(SLOPE_DATA data, int index, int side, int version);
    // Index of the n-th template whose Type equals `type`, -1 when none; and their number.
    int GetSideSlopeIndexOfType(int n, int type) const;
    int GetSideSlopeCountOfType(int type) const;
    // Orders the slope data of a side by Mile. 1, or -3 (nothing moved) when a record is unreadable.
    int SortSlopeData(int side);
    // The assignments of a side around a chainage: `from` holds there, `to` is the next one when the
    // template changes gradually to it, else a copy of `from` (both the first before it, both the
    // last after it). A template number -1 is taken from the nearest following assignment that has
    // one, else from the nearest preceding. 1, or 0 (both cleared, from's templates -1) without data.
    int FindSlopeDataAtChainage(SLOPE_DATA* from, SLOPE_DATA* to, int side, double chainage) const;
    // Fills a working template: template `from` itself (Type 0) when to == from, else "渐变段" (Type
    // 1) with the steps both have, each value from + (to - from) × ratio. 1, or 0 with no name and no
    // steps when template `from` does not exist.
    int BuildTransitionSideSlope(SideSlopeTemplate* out, int from, int to, float ratio) const;
    // The working template in force at a chainage on the side of `offset` (> 0 right): the cut
    // templates for height > 0, else the fill templates. 0 without slope data.
    int GetSideSlopeAtChainage(double chainage, float offset, SideSlopeTemplate* out, float height) const;

private:
    // Plain copies of the plates, change points and grade points, rebuilt after the route changes;
    // see model/section_table.h. Defined in model/route_cross_sections.cpp.
    const ondrava::CSectionTable& SectionTable() const;
    mutable ondrava::CSectionTable sectionTable_;

public:
    // ---- Alignment (model/route_alignment.cpp) ----
    //
    // The plan of the route is its chain of line elements (kind 1). In the intersection-point method
    // (alignmentMethod 0) JdToElements derives them from the intersection points (kind 0); in the
    // element method they are entered and RecomputeElementStarts places them. `step` and `tolerance`
    // are the series tolerance of points on spirals (the project's is 0.001); 0 means 0.001. The
    // types, the element point and the foot on a spiral are in model/alignment.h.
    //
    // Every computation reads the elements through a plain table (model/element_table.h) that follows
    // ChangeCount(), so the forward computation neither unscrambles nor allocates per point. A route
    // with an unreadable element answers -3.

    // Intersection point, as a typed record. With normalize both spiral lengths become positive and a negative start
    // (end) radius, which holds minus the spiral parameter A, becomes the radius where the spiral
    // starts (ends), keeping A: 0 when it starts from the tangent. A missing spiral-in length (below
    // 0.001) or spiral-out length (exactly 0) becomes A² / R. With |R| < 0.001 a spiral stays as read.
    // Out is unchanged on failure.
    int GetJd(JD_POINT* out, int index, bool normalize) const;
    // 1, or 0 when the point was not stored (bad index, empty slot): the typed point is lost unless
    // the caller tells.
    [[nodiscard]] int SetJd(JD_POINT point, int index, int version);
    // Line element, as a typed record; out is zero-filled first, also when it fails.
    int GetElement(ROAD_ELEMENT* out, int index) const;
    int SetElement(int index, int version, ROAD_ELEMENT element);

    // Curve values of intersection point index (model/alignment.h). Returns the index of the next
    // point used (1 for the first point, index for the last); -3 for a bad index or an unreadable
    // point (also the only point of a route, which has no neighbour to measure against); -6 when
    // the point is one the solver passes over (radius in [-1, 0)) or its curve does
    // not fit between its tangents (T1, T2, L and E are then 0).
    int ComputeJdCurve(double step, JD_CURVE* out, int index) const;
    // The curve at `point` (normalised as GetJd gives it) coming from `previous` and leaving along
    // the line from `reference` to `next`. T1, T2 and E are measured on the curve laid out as
    // elements. 1, or -6 when the spirals turn further than the deflection.
    static int SolveJdCurve(JD_CURVE* out, JD_POINT previous, JD_POINT point, JD_POINT reference,
                            JD_POINT next, double step);
    // Replaces the line elements by those of the intersection points and gives the points their
    // chainages: from point 0's chainage (refJd < 0), or so that point refJd gets refChainage. 1; 0 in
    // the element method or when an old element cannot be deleted; -3 when a point cannot be read;
    // -5 without memory; -1 when an element cannot be added.
    [[nodiscard]] int JdToElements(double step, double refChainage, int refJd);
    // The one way to change the intersection points: `change` changes them (adds, stores, deletes,
    // reverses) and returns whether it changed any; the line elements are then derived from the
    // points again (JdToElements with step, refChainage and refJd), so that the plan never keeps the
    // elements of points as they were. What JdToElements returns; 1 when nothing changed or in the
    // element method, whose elements are the user's own.
    template <typename Change>
    [[nodiscard]] int ChangeJds(Change&& change, double step, double refChainage = 0.0, int refJd = -1) {
        if (!std::forward<Change>(change)() || alignmentMethod != 0) return 1;
        return JdToElements(step, refChainage, refJd);
    }
    // Element method: element anchor keeps its start, azimuth and chainage; the elements before it
    // are walked back from it and those after it forward, each taking the previous end azimuth
    // unless its azimuth was entered, and moved aside by its lateral offset. Renames every element.
    // 1, 0 without elements, -3 when an element cannot be read.
    int RecomputeElementStarts(double step, int anchor);
    // Moves the chainages of the intersection points so that point index gets `chainage`: points 0
    // to index with upToIndex, else all. 1, or 0 when a point cannot be read.
    int ShiftJdChainages(double chainage, int index, bool upToIndex);
    // Moves every element's chainage so that element 0 starts at point 0's chainage. 1, or 0 when
    // a record cannot be read.
    int AlignElementChainages();
    // The element at a chainage: 0 up to the end of element 0 (also before the start), the last one
    // from its start on (also beyond the end). -1 without elements, in a gap between elements or for
    // a chainage that is not a number; -3 when an element cannot be read.
    int FindElementByChainage(double chainage) const;
    // ---- Forward computation (model/route_forward.cpp) ----

    // The point at a chainage, moved |offset| along the tangent azimuth + angle (a negative offset
    // with an angle below 180 goes to the other side), with the tangent azimuth in Z. Before the
    // start and beyond the end the point runs on along the end tangents. Named with the element's
    // start name at an element start (within 0.001) and "ZD" exactly at the route's end. Returns the
    // element used; -1 without elements or in a gap, -3 when an element cannot be read (out zeroed).
    int ComputeCoordinate(COORDINATE* out, double offset, double angle, double chainage,
                          double tolerance) const;
    // ---- Inverse computation (model/route_inverse.cpp) ----

    // Chainage and offset of the point (X, Y of `point`) within the chainage window [from, to]
    // (either order): per element while the flags' bits 4 to 7 are clear, else by the walking method,
    // whose forward check at Mile + 0.002 reports a miss above 0.01 with "反算超限" on the
    // user-interface thread and always in out->Miss. Returns the element; -1 when no element holds
    // the point in the window; -3 when an element cannot be read.
    int InverseComputePoint(INVERSE_RESULT* out, COORDINATE point, double from, double to, double tolerance,
                            ondrava::ElementSearch search = ondrava::ElementSearch::Pruned) const;
    // The per-element method of InverseComputePoint.
    int InverseComputeOnElements(INVERSE_RESULT* out, COORDINATE point, double from, double to,
                                 double tolerance,
                                 ondrava::ElementSearch search = ondrava::ElementSearch::Pruned) const;
    // InverseComputePoint at tolerance 0.001; chainage and offset are set only when it is >= 0.
    int ComputeChainageOffset(double* chainage, double* offset, COORDINATE point, double from, double to) const;
    // Chainage and offset by steps along the tangent from the nearest element start. 1; 0 without
    // elements or when 100 steps do not settle within 0.001 (outputs then unset); -3 when an element
    // cannot be read.
    int ComputeChainageOffsetIterative(double x, double y, double* chainage, double* offset) const;

private:
    // The element table, brought up to date first. Inline, as every forward point asks for it.
    ondrava::CElementTable& ElementTable() const {
        // The check the table's Refresh makes, on the route's own container without looking it up.
        const int count = elements_.blockCount > 0 ? elements_.blockCount : elements_.count;
        if (!elementTable_.Current(changeCount_, version_, count, elements_.items)) elementTable_.Refresh(*this);
        return elementTable_;
    }
    // The element table when it is up to date and holds every element; null otherwise (it is not
    // built then). model/route_chainage.cpp
    const ondrava::CElementTable* CurrentElementTable() const;
    int InverseComputeByWalking(INVERSE_RESULT* out, COORDINATE point, double from, double to, double tolerance,
                                ondrava::ElementSearch search) const;
    // Derived from the element records; see ElementTable().
    mutable ondrava::CElementTable elementTable_;

public:
    // ---- Structures (model/route_structures.cpp) ----
    //
    // Structures (kind 12) stand at the chainage where their main axis crosses the centre line, the
    // axis turned by Angle clockwise from the road's forward direction (90: square to the road). An
    // Angle whose sine is below 1e-7 in magnitude (0, 180) runs along the road: it has no skew, and
    // distances divided by its sine are 0. Bridges (kind 13) own their items (14) and foundation
    // models (15), a model its axis entries (16); tunnels (17) own their section designs (21),
    // template change points (22), feature points (19) and centre-line offsets (23); tunnel
    // templates (18) own their items (20). A negative bridge or tunnel index is the current one. A
    // Get of a composite record copies its image only; sub-records are reached through their own
    // accessors. An Address accessor gives the stored, scrambled image of a tunnel sub-record (null
    // when there is none), valid until that list next changes. The contour frame and the free
    // contour functions are in model/tunnel_contour.h.

    // Structure index, zero-filled first, read with: a Type above 8 as 0 (slab culvert), |Angle| <
    // 1e-7 as 0, and for cone slopes (types 5 to 8) a division count (Slope) of 0 as 10 and a
    // negative one as its magnitude.
    int GetConstruct(CONSTRUCT* out, int index) const;
    int SetConstruct(CONSTRUCT construct, int index, int version);
    // Point `point` of structure index as read by GetConstruct, with its elevation in Z; by type:
    //   0 to 3, corners of the culvert: 1 left-front, 2 left end on the axis, 3 left-back, 4
    //     right-front, 5 right end on the axis, 6 right-back, any other the centre point. Front is
    //     toward larger chainage; with skew make the front and back edges run along the road. Z is
    //     CenterHeight + Slope (percent) × the distance along the axis (negative left);
    //   4, ComputeWingWallPoint; 5 to 8, ComputeConeSlopePoint.
    // A zeroed point when the structure cannot be read or the route has no line elements.
    COORDINATE* ComputeConstructPoint(COORDINATE* out, int index, int point) const;
    // Toe point k (0 to the division count) of a cone slope: on the quarter ellipse with transverse
    // semi-axis LeftLength and longitudinal semi-axis RightLength around the apex, which lies at the
    // transverse offset FrontWidth on the main axis and RightLength back (types 5, 7) or ahead (6, 8)
    // of the longitudinal offset BackWidth. k < 0 gives the apex; a degenerate ellipse (a semi-axis
    // 0, or a skew cone without skew) puts every toe point at the apex. Z is CenterHeight.
    COORDINATE* ComputeConeSlopePoint(COORDINATE* out, CONSTRUCT construct, int k) const;
    // Point k of a wing wall: k = 0 its start, at the transverse offset FrontWidth on the main axis
    // and the longitudinal offset BackWidth beside it; k > 0 k metres along the wall, which is turned
    // by RightLength degrees from the longitudinal direction; k < 0 its end, LeftLength along. Z is
    // CenterHeight.
    COORDINATE* ComputeWingWallPoint(COORDINATE* out, CONSTRUCT construct, int k) const;

    // ---- Bridges (model/route_bridges.cpp) ----

    // Bridge records. GetBridge and GetBridgeItem zero-fill out first. GetBridgeModel reads a model
    // of the current bridge, the index taken as an unsigned 16-bit number.
    int GetBridge(BRIDGE* out, int index) const;
    int GetBridgeItem(BRIDGE_ITEM* out, int bridge, int index) const;
    int SetBridgeItem(BRIDGE_ITEM item, int bridge, int index, int version);
    int GetBridgeModel(BRIDGE_MODEL* out, int index) const;
    int GetBridgeModelOfBridge(BRIDGE_MODEL* out, int bridge, int index) const;
    int SetBridgeModel(int bridge, int index, int version, BRIDGE_MODEL model);
    // Axis entry index of model `model` (an unsigned 16-bit number) of the bridge; 0 when the model
    // has no axis list.
    int GetBridgeAxis(BRIDGE_AXIS* out, int bridge, int model, int index) const;
    int SetBridgeAxis(BRIDGE_AXIS axis, int bridge, int model, int index, int version);
    // The first model of the bridge named `name`, copied to out. 1, or 0.
    int FindBridgeModelByName(BRIDGE_MODEL* out, int bridge, const char* name) const;
    // The first bridge with Mile <= chainage + 5e-4 <= Mile + Length; -1 when none.
    int FindBridgeByChainage(double chainage) const;
    // The point of an item on the bridge's design line (the centre line moved by the bridge's
    // Offset, negative left): on the route, or for a bridge of Type 1 on the tangent at the bridge's
    // middle, |item Mile - middle| from it. Z is the route azimuth there. 1, or 0 with out zeroed
    // when the bridge or the item is missing or the forward computation fails.
    int ComputeBridgeItemPoint(COORDINATE* out, int bridge, int item, double tolerance) const;
    // The item point moved by the item's Distance along its line: at the item's Angle to the route,
    // or square to it for an item of Type 1.
    int ComputeBridgeItemOffsetPoint(COORDINATE* out, int bridge, int item, double tolerance) const;
    int ComputeCurrentBridgeItemOffsetPoint(double tolerance, COORDINATE* out, int item) const;
    // Axis entry `entry` of the item's model placed in the plane: a model of Type 1 holds absolute
    // X, Y; otherwise (dx, dy) runs from the item's offset point in the frame turned by the item's
    // Angle (whatever the item's Type), dx along the item's line. Z is the design elevation at the
    // point's chainage and offset. 1, or 0 with out zeroed when a record is missing or the point
    // cannot be placed or projected onto the route.
    int ComputeBridgeAxisCoordinate(COORDINATE* out, int bridge, int item, int entry, double tolerance) const;

    // ---- Tunnels and their contours (model/route_tunnels.cpp) ----

    // Tunnel records. The Sets keep the owned lists.
    int GetTunnel(TUNNEL* out, int index) const;
    int SetTunnel(TUNNEL tunnel, int index, int version);
    int GetTunnelModel(TUNNEL_MODEL* out, int index) const;
    int SetTunnelModel(TUNNEL_MODEL model, int index, int version);
    // Item index of template `model`, with dx, dy and angle cut to at most 1e9 and the radius to
    // -1e9..1e9 (1e9: not given, or a straight).
    int GetModelItem(MODEL_ITEM* out, int index, int model) const;
    // Stores a radius of 0 as 1e9 with the sign of the zero: an item typed without a radius on the
    // left (-0.0) stays a left item.
    int SetModelItem(int index, int model, int version, MODEL_ITEM item);
    // The n-th item (from 0) of one side of a template: side 1 the left (radius <= 0), any other
    // the right (radius >= 0). GetSideModelItemIndex gives its index, -1 when the side has fewer.
    int GetSideModelItem(MODEL_ITEM* out, int n, int model, int side) const;
    int GetSideModelItemIndex(int n, int model, int side) const;
    // Moves the left items (negative radius) in front of the right ones, each side keeping its
    // order. Returns the number of items moved.
    int OrderModelItemsBySide(int model);
    // Section designs, template change points, feature points (of the current tunnel) and
    // centre-line offset points. The Gets of sections and change points zero-fill out first;
    // GetTunnelOffset reads a Gradient other than 1 as 0.
    int GetTunnelSection(TUNNEL_SECTION* out, int index, int tunnel) const;
    int SetTunnelSection(TUNNEL_SECTION section, int index, int tunnel, int version);
    char* GetTunnelSectionAddress(int index, int tunnel);
    int GetTunnelMile(TUNNEL_MILE* out, int index, int tunnel) const;
    char* GetTunnelMileAddress(int index, int tunnel);
    int GetTunnelPoint(TUNNEL_POINT* out, int index) const;
    char* GetTunnelPointAddress(int tunnel, int index);
    int GetTunnelOffset(TUNNEL_OFFSET* out, int index, int tunnel) const;
    char* GetTunnelOffsetAddress(int tunnel, int index);
    // Order the sections by slope and the change points and offset points by Mile, ascending. 1; 0
    // without the tunnel; -3 (nothing moved) when a record cannot be read.
    int SortTunnelSections(int tunnel);
    int SortTunnelMiles(int tunnel);
    int SortTunnelOffsets(int tunnel);
    // The first tunnel with Mile - 0.001 < chainage < Mile + Length + 0.001; -1 when none.
    int FindTunnelByChainage(double chainage) const;
    // The first template with that name and Type, and the index of the n-th template (from 0) of a
    // Type; -1 when none.
    int FindTunnelModelByName(const char* name, int type) const;
    int GetTunnelModelIndexOfType(int n, int type) const;
    // Centre-line offset of the tunnel at a chainage, from its offset points in stored order
    // (SortTunnelOffsets keeps them ascending): the first point's Offset up to it, the last one's
    // after it, and between points linear when the earlier point's Gradient is 1, else the earlier
    // point's Offset. 0 without the tunnel or points. GetTunnelOffsetAtChainage takes the tunnel
    // that FindTunnelByChainage gives.
    float InterpolateTunnelOffset(double chainage, int tunnel) const;
    float GetTunnelOffsetAtChainage(double chainage) const;
    // The design contour of a layer (TunnelLayer) at a chainage: out is reset and gets the layer;
    // the tunnel is the one at chainage + 5e-4. The template change points in force there give the
    // template, blended toward the next one when their Gradient is 1; without them the section
    // designs chosen by the cross slope of the tunnel's slope plate; else the last change point
    // passed. 1, or 0 with an empty contour when no tunnel or template applies or the layer is not
    // 0, 1 or 2.
    int BuildTunnelContour(double chainage, TUNNEL_CONTOUR* out, int layer) const;
    // Templates model1 and model2 blended by ratio (1 when they are the same): names, model1's
    // Distance, the arch height, and per side the n-th items of both paired, chords interpolated
    // linearly, radii linearly or, where one of them is straight, by curvature; angles 0, to be
    // completed. Items given by radius and angle get their chords first. 1, or 0 with no items
    // when a template is missing or memory runs out.
    int BlendTunnelModels(TUNNEL_CONTOUR* out, int model1, int model2, double ratio) const;
    // A point of the tunnel at `chainage`, given by its offset from the plan design line and its
    // elevation, against the contour: its height is taken from the centre line's design elevation
    // and its offset from the contour's Distance; the side nearer radially gives all three values
    // (ComputeContourPointBreak). 1, or 0 with every value 1e9 when no tunnel holds the chainage.
    int ComputeTunnelPointBreak(COORDINATE* out, const TUNNEL_CONTOUR* contour, double offset, double elevation,
                                double chainage) const;

    // ---- Scrambling (model/route.cpp) ----

    // Scrambles (or unscrambles) a record image in place and returns it. version < 0 is the route's
    // version, or the owner's for kinds 6 and 7 of a route with an owner. `record` must hold
    // RouteRecordSize(kind) bytes; a kind without a record is left unchanged.
    char* ScrambleRecord(char* record, RouteKind kind, int version) const;

    // ---- JSON exchange (files/route_json.cpp writes, files/route_json_read.cpp reads) ----
    //
    // The route as one JSON document: mode 1 the ".road2" form ("Version" 1, without slope data,
    // bridges and tunnels), any other mode the program's own form ("Version" 116, every group).
    // Stations go out as displayed stations with "Dir" ("B" in the repeated zone of a broken chain),
    // azimuths and angles in radians, cross slopes as fractions; records refer to each other by
    // name. Names are GBK in the records and UTF-8 in the document, converted one string at a time.

    // The document, pretty-printed (4-space indent, CR LF line ends), UTF-8. `elements` asks for the
    // line elements ("SectionLine") also in the intersection-point method; the other flags select
    // the groups. Empty when a number cannot be written (NaN or infinite) or memory runs out.
    std::string WriteJson(int mode, bool elements, bool transects, bool sideSlopes, bool structures,
                          bool bridges, bool tunnels) const;
    // Adds the records of a document (UTF-8 text) to this route, which the caller makes new: broken
    // chains, alignment and profile always, the other groups as the flags select. "Version" below
    // 100, absent or not an integer gives version 116. A member of the wrong type counts as missing.
    // Numbers are read to the nearest double, so that every number written reads back bit for bit.
    // 1; 0 when the text is not JSON, not an object, holds a number that does not fit its field
    // (not finite once scaled, past float for a float field, past the integer of an integer field)
    // or an arc whose chord is longer than its diameter (the route then holds what was read so far
    // and is to be discarded).
    int ReadJson(std::string_view utf8, bool transects, bool sideSlopes, bool structures, bool bridges,
                 bool tunnels);

    // ---- Text-folder exchange (files/route_text_folder.cpp) ----
    //
    // A route as a folder of six GBK texts, one line a record, fields separated by ','. The texts
    // come in file order (kTextFolderFiles); an absent one is a file not written or not read. Numbers
    // are written in C notation whatever the locale. Chainages of the plan, the profile and the
    // plates are written as displayed stations, without a mark for the repeated zone of a broken
    // chain: on reading, each list's stations are taken in order, each at its first pass at or
    // after the chainage before it (an element's end that comes twice even so, at the pass that
    // meets the next element's start point).
    using TextFolder = std::array<std::optional<std::string>, 6>;
    // File names in the folder (UTF-8), in text order: route parameters, control points, broken
    // chains, plan, grade points, plates with their superelevation and widening points.
    static constexpr std::array<const char*, 6> kTextFolderFiles = {"线路参数.txt",   "控制点.txt",
                                                                    "断链参数.txt",   "平曲线参数.txt",
                                                                    "竖曲线参数.txt", "板块超高加宽参数.txt"};

    // The six texts, each line ending in LF. With `elements` the plan is written as line elements
    // even for a route in the intersection-point method, and the route parameters say so; without
    // `plates` the sixth text is absent. Names and texts are written with ';' for ',' and a blank
    // for CR and LF, so that they never split a line or shift its fields.
    TextFolder WriteTextFolder(bool elements, bool plates) const;
    // Adds the records of the texts to this route (a new one): the header from the route
    // parameters, control points, broken chains (then sorted), the plan by the alignment method
    // read (elements placed from the first, or intersection points turned into elements), grade
    // points, and with `plates` the plates and their change points (then sorted). Lines may end in
    // LF, CR, CR LF or LF CR; blank lines are skipped, absent fields read as 0. 1 when at least one
    // text was read, 0 when none was given (nothing changes), -4 when a number lies beyond the range
    // of its field (past the double range, past float for a float field, past int for an integer),
    // -5 when memory ran out; after -4 and -5 the route is to be discarded.
    int ReadTextFolder(const TextFolder& texts, bool plates);

private:
    struct OwnList {
        CRecordArray CRoute::*list;
        RouteKind kind;
    };
    // The route's own containers, in the order Clear frees them.
    static const OwnList kOwnLists[15];

    // model/route.cpp
    int ResolveVersion(RouteKind kind, int version) const;
    CRecordArray& TemplateList();
    // The stored image of a record, or null (no container, bad index, empty slot).
    unsigned char* StoredImage(RouteKind kind, int index, int sub) const;
    void FreeAllRecords();
    bool HoldsRecords() const;

    // model/route_deleting.cpp
    int RemoveFromBlock(CRecordArray& list, RouteKind kind, int index);
    int DeleteSideSlope(CRecordArray& list, int index);
    int DeleteBridge(CRecordArray& list, int index);
    int DeleteBridgeModel(CRecordArray& list, int index, int sub);
    int DeleteTunnelModel(CRecordArray& list, int index);
    void DeletePlateChangePoints(int plate);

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
