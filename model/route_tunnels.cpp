// A route's tunnels: tunnels with their section designs, template change points, feature points and
// centre-line offsets, the contour templates with their items, their orderings and look-ups, and the
// design contour of a layer built from them at a chainage.

#include "model/cross_section.h"
#include "model/geometry.h"
#include "model/record_storage.h"
#include "model/route.h"
#include "model/tunnel_contour.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

using ondrava::kLengthTolerance;
using ondrava::kNoValue;
using ondrava::NarrowToFloat;

namespace {

// Change points are looked up this far ahead, so that one just before a point counts as at it.
constexpr double kChainageTolerance = 5e-4;
// Section designs whose slopes differ by less than this are one step.
constexpr double kSlopeTolerance = 1e-7;

// The length is bounded by the field, so a name filling all 16 bytes without a zero still compares
// correctly. The other name must not be null; FindTunnelModelByName checks that first.
bool NameIs(const char (&field)[16], const char* name) {
    return std::string_view(field, strnlen(field, sizeof field)) == std::string_view(name);
}

// Side 1 is the left, held as negative radii; any other side number means the right. A radius of 0
// belongs to both sides.
bool OnSide(double radius, int side) {
    return side == 1 ? radius <= 0.0 : radius >= 0.0;
}

// Orders a list of section designs, change points or offset points by its first double, ascending:
// for each position every later smaller record is swapped in. 0 without the list; -3 with nothing
// moved when a record cannot be read.
int SortByFirstDouble(const CRoute& route, CRecordArray* list, RouteKind kind) {
    if (list == nullptr) return 0;
    const int count = ondrava::RecordCountOf(*list);
    const int size = ondrava::RouteRecordSize(kind);
    std::vector<double> keys(count);
    // The buffer has the size of a section design, so a kind sorted here must not have a larger
    // record.
    char plain[sizeof(TUNNEL_SECTION)];
    for (int i = 0; i < count; ++i) {
        const unsigned char* image = ondrava::RecordImageAt(*list, kind, i);
        if (image == nullptr) return -3;
        std::memcpy(plain, image, size);
        // Only the copy is unscrambled; the records in the list stay in their stored form and are
        // later swapped as they are.
        route.ScrambleRecord(plain, kind, -1);
        std::memcpy(&keys[i], plain, sizeof(double));
    }
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            // Equal keys are not swapped with each other, yet their order may still change: keys
            // 2a, 2b, 1 end as 1, 2b, 2a. A key that is not a number compares false and causes no
            // swap.
            if (!(keys[j] < keys[i])) continue;
            // The keys follow their records, so that later comparisons still speak of the records
            // now at those places.
            std::swap(keys[i], keys[j]);
            ondrava::SwapPlainRecords(*list, kind, i, j);
        }
    }
    return 1;
}

// Moves record `from` of a list of a kind without sub-lists to the earlier place `to`, the records
// between moving up by one.
void MoveRecordForward(CRecordArray& list, RouteKind kind, int from, int to) {
    // Without blocks each item is a separate record behind a pointer, and moving the pointers is
    // enough. The regions overlap, which is why memmove is used.
    if (list.blockCount == 0) {
        void* record = list.items[from];
        std::memmove(list.items + to + 1, list.items + to,
                     sizeof(void*) * static_cast<std::size_t>(from - to));
        list.items[to] = record;
        return;
    }
    const int size = ondrava::RouteRecordSize(kind);
    unsigned char* first = ondrava::RecordImageAt(list, kind, to);
    unsigned char* moved = ondrava::RecordImageAt(list, kind, from);
    // The records lie one after another, so rotating the bytes from `to` through `from` does the
    // move: A B C D with from 3 and to 1 becomes A D B C. This needs `to` at or before `from`.
    std::rotate(first, moved, moved + size);
}

// A template's stored name: its bytes up to the first NUL.
std::string_view TemplateName(const TUNNEL_MODEL& model) {
    return std::string_view(model.Name, strnlen(model.Name, sizeof model.Name));
}

// The items of a template as GetModelItem reads them.
std::vector<MODEL_ITEM> TemplateItems(const CRoute& route, int model) {
    std::vector<MODEL_ITEM> items;
    const int n = route.GetRecordCount(RK_MODEL_ITEMS, model);
    items.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        MODEL_ITEM item;
        // Items that cannot be read are dropped, so a position in the result may be lower than the
        // stored index.
        if (route.GetModelItem(&item, i, model)) items.push_back(item);
    }
    return items;
}

// A layer other than the first two takes the secondary number, so BuildTunnelContour checks the
// layer range beforehand. A negative result means that no template is assigned to the layer.
int LayerTemplate(int layer, std::int32_t excavation, std::int32_t primary, std::int32_t secondary) {
    return layer == TL_EXCAVATION ? excavation : layer == TL_PRIMARY_SUPPORT ? primary : secondary;
}

// The item table is kept for the items to come: a contour is rebuilt at every station.
void ResetContour(TUNNEL_CONTOUR& contour, int layer) {
    contour.items.clear();
    contour.layer = static_cast<std::uint8_t>(layer);
    std::memset(contour.name1, 0, sizeof contour.name1);
    std::memset(contour.name2, 0, sizeof contour.name2);
    contour.Distance = contour.archHeight = contour.upperBench = contour.lowerBench = 0.0f;
}


} // namespace

// ---- Records ----

int CRoute::GetTunnel(TUNNEL* out, int index) const {
    // A negative index stands for the current tunnel. A caller holding a look-up result must test
    // for -1 first, or it would read the current tunnel instead of finding none.
    return GetRecord(RK_TUNNELS, out, index < 0 ? currentTunnel_ : index);
}

int CRoute::SetTunnel(TUNNEL tunnel, int index, int version) {
    // Uses the same rule as GetTunnel: a negative index writes to the current tunnel.
    return SetRecord(RK_TUNNELS, tunnel, index < 0 ? currentTunnel_ : index, -1, version);
}

int CRoute::GetTunnelModel(TUNNEL_MODEL* out, int index) const {
    return GetRecord(RK_TUNNEL_MODELS, out, index);
}

int CRoute::SetTunnelModel(TUNNEL_MODEL model, int index, int version) {
    return SetRecord(RK_TUNNEL_MODELS, model, index, -1, version);
}

int CRoute::GetModelItem(MODEL_ITEM* out, int index, int model) const {
    // Read into a local record, so the caller's item is unchanged when the read fails.
    MODEL_ITEM item;
    if (out == nullptr || !GetRecord(RK_MODEL_ITEMS, &item, index, model)) return 0;
    const double dx = item.dx, dy = item.dy, angle = item.angle, radius = item.radius;
    // Values beyond the no-value mark are brought back to it, so later code meets one mark only.
    // The radius is limited at both ends because its sign carries the side and must survive.
    if (dx > kNoValue) item.dx = kNoValue;
    if (dy > kNoValue) item.dy = kNoValue;
    if (angle > kNoValue) item.angle = kNoValue;
    if (radius > kNoValue) item.radius = kNoValue;
    if (radius < -kNoValue) item.radius = -kNoValue;
    *out = item;
    return 1;
}

int CRoute::SetModelItem(int index, int model, int version, MODEL_ITEM item) {
    const double radius = item.radius;
    // A radius of 0 would belong to both sides, so it is stored as the no-value mark with its sign
    // kept: -0.0 goes to the left, 0.0 to the right.
    if (radius == 0.0) item.radius = std::copysign(kNoValue, radius);
    return SetRecord(RK_MODEL_ITEMS, item, index, model, version);
}

int CRoute::GetSideModelItemIndex(int n, int model, int side) const {
    if (n < 0) return -1;
    for (int i = 0, count = GetRecordCount(RK_MODEL_ITEMS, model); i < count; ++i) {
        MODEL_ITEM item;
        // n counts down only on readable items of the side: with radii -5, 3, -2, side 1 and n = 1
        // give index 2.
        if (GetModelItem(&item, i, model) && OnSide(item.radius, side) && n-- == 0) return i;
    }
    return -1;
}

int CRoute::GetSideModelItem(MODEL_ITEM* out, int n, int model, int side) const {
    const int index = GetSideModelItemIndex(n, model, side);
    return index >= 0 ? GetModelItem(out, index, model) : 0;
}

// Moves the left items ahead of the others and keeps the order within each group: radii 5, -3, 7,
// -2 become -3, 5, 7, -2 and then -3, -2, 5, 7, and the result is 2 moves.
int CRoute::OrderModelItemsBySide(int model) {
    CRecordArray* list = GetContainer(RK_MODEL_ITEMS, model);
    if (list == nullptr) return 0;
    int nextLeft = 0;
    int moved = 0;
    for (int i = 0, count = ondrava::RecordCountOf(*list); i < count; ++i) {
        MODEL_ITEM item;
        // Strictly negative here, unlike OnSide: a radius of 0 stays with the right items.
        // Unreadable items are also left behind.
        if (!GetModelItem(&item, i, model) || !(item.radius < 0.0)) continue;
        if (i != nextLeft) {
            // The move shifts only places up to i, which have been visited already, so the loop
            // neither skips an item nor meets one twice.
            MoveRecordForward(*list, RK_MODEL_ITEMS, i, nextLeft);
            ++moved;
        }
        ++nextLeft;
    }
    // Unlike the sorts below, an order that was already right is not counted as a change.
    if (moved > 0) ++changeCount_;
    return moved;
}

int CRoute::GetTunnelSection(TUNNEL_SECTION* out, int index, int tunnel) const {
    if (out == nullptr) return 0;
    *out = TUNNEL_SECTION{};
    return GetRecord(RK_TUNNEL_SECTIONS, out, index, tunnel);
}

int CRoute::SetTunnelSection(TUNNEL_SECTION section, int index, int tunnel, int version) {
    return SetRecord(RK_TUNNEL_SECTIONS, section, index, tunnel, version);
}

// Takes the index first and the tunnel second, while the address methods for feature points and
// offset points take the tunnel first.
char* CRoute::GetTunnelSectionAddress(int index, int tunnel) {
    return reinterpret_cast<char*>(StoredImage(RK_TUNNEL_SECTIONS, index, tunnel));
}

int CRoute::GetTunnelMile(TUNNEL_MILE* out, int index, int tunnel) const {
    if (out == nullptr) return 0;
    *out = TUNNEL_MILE{};
    return GetRecord(RK_TUNNEL_MILES, out, index, tunnel);
}

char* CRoute::GetTunnelMileAddress(int index, int tunnel) {
    return reinterpret_cast<char*>(StoredImage(RK_TUNNEL_MILES, index, tunnel));
}

int CRoute::GetTunnelPoint(TUNNEL_POINT* out, int index) const {
    return GetRecord(RK_TUNNEL_POINTS, out, index, -1);
}

// The tunnel comes first here, the reverse of GetTunnelPoint's neighbours that take an index and a
// tunnel; both are ints, so a swap would compile silently.
char* CRoute::GetTunnelPointAddress(int tunnel, int index) {
    return reinterpret_cast<char*>(StoredImage(RK_TUNNEL_POINTS, index, tunnel));
}

int CRoute::GetTunnelOffset(TUNNEL_OFFSET* out, int index, int tunnel) const {
    if (out == nullptr || !GetRecord(RK_TUNNEL_OFFSETS, out, index, tunnel)) return 0;
    // Any other stored value means a held offset, so readers see just 0 or 1.
    if (out->Gradient != 1) out->Gradient = 0;
    return 1;
}

char* CRoute::GetTunnelOffsetAddress(int tunnel, int index) {
    return reinterpret_cast<char*>(StoredImage(RK_TUNNEL_OFFSETS, index, tunnel));
}

// ---- Orderings ----

int CRoute::SortTunnelSections(int tunnel) {
    const int result = SortByFirstDouble(*this, GetContainer(RK_TUNNEL_SECTIONS, tunnel), RK_TUNNEL_SECTIONS);
    // A completed sort counts as a change even when no record moved; a missing list (0) or an
    // unreadable record (-3) does not.
    if (result > 0) ++changeCount_;
    return result;
}

int CRoute::SortTunnelMiles(int tunnel) {
    const int result = SortByFirstDouble(*this, GetContainer(RK_TUNNEL_MILES, tunnel), RK_TUNNEL_MILES);
    if (result > 0) ++changeCount_;
    return result;
}

int CRoute::SortTunnelOffsets(int tunnel) {
    const int result = SortByFirstDouble(*this, GetContainer(RK_TUNNEL_OFFSETS, tunnel), RK_TUNNEL_OFFSETS);
    if (result > 0) ++changeCount_;
    return result;
}

// ---- Look-ups ----

int CRoute::FindTunnelByChainage(double chainage) const {
    for (int i = 0, n = GetRecordCount(RK_TUNNELS); i < n; ++i) {
        TUNNEL tunnel;
        if (!GetTunnel(&tunnel, i)) continue;
        const double mile = tunnel.Mile;
        // Both portals are widened by the length tolerance, so a chainage rounded to just outside
        // still belongs to the tunnel. Where two tunnels meet or overlap, the one stored first is
        // returned.
        if (mile - ondrava::kLengthTolerance < chainage &&
            chainage < mile + tunnel.Length + ondrava::kLengthTolerance)
            return i;
    }
    return -1;
}

int CRoute::FindTunnelModelByName(const char* name, int type) const {
    if (name == nullptr) return -1;
    for (int i = 0, n = GetRecordCount(RK_TUNNEL_MODELS); i < n; ++i) {
        TUNNEL_MODEL model;
        // Names are matched within one type, so templates of different types may share a name; the
        // first match wins.
        if (GetTunnelModel(&model, i) && model.Type == type && NameIs(model.Name, name)) return i;
    }
    return -1;
}

int CRoute::GetTunnelModelIndexOfType(int n, int type) const {
    if (n < 0) return -1;
    for (int i = 0, count = GetRecordCount(RK_TUNNEL_MODELS); i < count; ++i) {
        TUNNEL_MODEL model;
        // The type is tested before n is counted down, so n numbers the templates of this type and
        // the result is an index into the whole list.
        if (GetTunnelModel(&model, i) && model.Type == type && n-- == 0) return i;
    }
    return -1;
}

// Walks the offset points in stored order, keeping the last one passed. Before the first point its
// offset holds, after the last point the last offset holds.
float CRoute::InterpolateTunnelOffset(double chainage, int tunnel) const {
    const int count = GetRecordCount(RK_TUNNEL_OFFSETS, tunnel);
    TUNNEL_OFFSET before;
    if (count == 0 || !GetTunnelOffset(&before, 0, tunnel)) return 0.0f;
    if (chainage <= before.Mile) return before.Offset;
    for (int i = 1; i < count; ++i) {
        TUNNEL_OFFSET point;
        if (!GetTunnelOffset(&point, i, tunnel)) continue;
        // At exactly the chainage of a point that point has taken over, since only a point
        // strictly ahead ends the walk.
        if (point.Mile > chainage) {
            if (before.Gradient != 1) return before.Offset;
            // before.Mile <= chainage < point.Mile, so the share lies in [0, 1) whatever the order.
            const double share = (chainage - before.Mile) / (point.Mile - before.Mile);
            const double from = before.Offset;
            // With offset 0.2 at 100 (Gradient 1) and 0.6 at 200, chainage 150 has share 0.5 and
            // gives 0.4.
            return ondrava::NarrowToFloat(from + (point.Offset - from) * share);
        }
        before = point;
    }
    return before.Offset;
}

float CRoute::GetTunnelOffsetAtChainage(double chainage) const {
    const int tunnel = FindTunnelByChainage(chainage);
    // The test for -1 keeps a chainage outside every tunnel from being looked up in some other
    // list.
    return tunnel < 0 ? 0.0f : InterpolateTunnelOffset(chainage, tunnel);
}

// ---- Contours ----

int CRoute::ComputeTunnelPointBreak(COORDINATE* out, const TUNNEL_CONTOUR* contour, double offset,
                                    double elevation, double chainage) const {
    if (out == nullptr) return 0;
    // Without a contour the tunnel need not be looked up: the result is the same as outside a
    // tunnel.
    const bool inTunnel = contour != nullptr && FindTunnelByChainage(chainage) >= 0;
    double design = 0.0;
    // The contour is compared at heights above the design elevation, so the design value at this
    // chainage is taken off the point's elevation below.
    if (inTunnel) ComputeDesignElevation(chainage, kNoValue, &design, 0);
    // Without a tunnel the result is that of no contour: every value not found.
    ondrava::ComputeContourPointBreakOnNearerSide(out, inTunnel ? contour : nullptr, offset, elevation - design);
    return inTunnel ? 1 : 0;
}

// Fills names, distance, arch height and items, but not the bench heights, which
// BuildTunnelContour sets after success. A failure can leave the names of an earlier contour in
// place, so that caller resets the contour on 0.
int CRoute::BlendTunnelModels(TUNNEL_CONTOUR* out, int model1, int model2, double ratio) const {
    if (out == nullptr) return 0;
    out->items.clear();
    TUNNEL_MODEL first;
    TUNNEL_MODEL second;
    if (!GetTunnelModel(&first, model1) || !GetTunnelModel(&second, model2)) return 0;
    // One template needs no blending; ratio 1 makes the arch height below come out as that
    // template's own.
    if (model1 == model2) ratio = 1.0;
    // The contour keeps 12 bytes of each name, cut on a whole GBK character.
    ondrava::CopyName(out->name1, sizeof out->name1, TemplateName(first));
    ondrava::CopyName(out->name2, sizeof out->name2, TemplateName(second));
    // The distance is taken from the first template and is not blended, unlike the arch height.
    out->Distance = NarrowToFloat(first.Distance);
    out->archHeight = NarrowToFloat(std::lerp(static_cast<double>(first.Height), second.Height, ratio));
    try {
        const std::vector<MODEL_ITEM> all1 = TemplateItems(*this, model1);
        // The second read is saved when both ends are the same template.
        const std::vector<MODEL_ITEM> all2 = model2 == model1 ? all1 : TemplateItems(*this, model2);
        return ondrava::BlendContourItems(out, all1, all2, ratio);
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an ordinary 0, with no half-built contour left for the
        // caller.
        ondrava::ClearTunnelContour(out);
        return 0;
    }
}

// Change points come first, but decide at once only when x lies between two of them. Otherwise the
// section designs are tried, and a last change point with none after it serves only if no design
// has a template for the layer.
int CRoute::BuildTunnelContour(double chainage, TUNNEL_CONTOUR* out, int layer) const {
    if (out == nullptr) return 0;
    ResetContour(*out, layer);
    if (layer < TL_EXCAVATION || layer > TL_SECONDARY_LINING) return 0;
    // The shifted chainage is used for the tunnel, the change points and the cross slope alike, so
    // all three speak of the same place.
    const double x = chainage + kChainageTolerance;
    const int tunnel = FindTunnelByChainage(x);
    TUNNEL record;
    if (tunnel < 0 || !GetTunnel(&record, tunnel)) return 0;

    // The contour of template `from` blended toward `to`, with the bench heights given.
    auto blend = [&](int from, int to, double ratio, double upper, double lower) {
        // Shared by every way out that has a template. Its result is returned directly, so when
        // the blend fails the contour is left empty and no other source is tried.
        if (!BlendTunnelModels(out, from, to, ratio)) {
            ResetContour(*out, layer);
            return 0;
        }
        out->upperBench = NarrowToFloat(upper);
        out->lowerBench = NarrowToFloat(lower);
        return 1;
    };

    // Template change points: the last one passed is in force, blended toward the next one when its
    // Gradient is 1. A change point without a template for the layer is passed over.
    bool inForce = false;
    TUNNEL_MILE from{};
    for (int i = 0, n = GetRecordCount(RK_TUNNEL_MILES, tunnel); i < n; ++i) {
        TUNNEL_MILE point;
        // A change point skipped here neither comes into force nor ends a blend, so the layer
        // blends across it to the next one that has a template.
        if (!GetTunnelMile(&point, i, tunnel) ||
            LayerTemplate(layer, point.nWaTemplate, point.nOneTemplate, point.nTwoTemplate) < 0)
            continue;
        // Each point passed replaces the one before, so the last in stored order is in force;
        // SortTunnelMiles puts the list in order.
        if (x >= point.Mile) {
            from = point;
            inForce = true;
            continue;
        }
        if (!(point.Mile > x)) continue; // not a number
        // The first usable change point is still ahead, so none applies yet and the section
        // designs decide.
        if (!inForce) break;
        const int fromTemplate = LayerTemplate(layer, from.nWaTemplate, from.nOneTemplate, from.nTwoTemplate);
        const double passed = x - from.Mile;
        // With the shift of 0.0005 in x, this catches chainages within about 0.0005 of the change
        // point, where the template is used unblended.
        if (from.Gradient != 1 || std::fabs(passed) < kLengthTolerance)
            return blend(fromTemplate, fromTemplate, 1.0, from.upHeight, from.downHeight);
        // from.Mile <= x < point.Mile: the ratio lies in [0, 1) whatever the stored order.
        const double ratio = passed / (point.Mile - from.Mile);
        const int toTemplate =
            LayerTemplate(layer, point.nWaTemplate, point.nOneTemplate, point.nTwoTemplate);
        return blend(
            fromTemplate, toTemplate, ratio,
            std::lerp(static_cast<double>(from.upHeight), static_cast<double>(point.upHeight), ratio),
            std::lerp(static_cast<double>(from.downHeight), static_cast<double>(point.downHeight), ratio));
    }

    // Section designs by the cross slope of the tunnel's slope plate: the last design at or below
    // it blended toward the first later one at or above it.
    const int designs = GetRecordCount(RK_TUNNEL_SECTIONS, tunnel);
    if (designs > 0) {
        const double k = GetTransectSlopeAtChainage(x, record.SlopePlate);
        std::vector<TUNNEL_SECTION> sections(designs);
        // The value -1 marks a design that could not be read or has no template for this layer;
        // the searches below pass over it.
        std::vector<int> templates(designs, -1);
        int current = -1;
        int first = -1;
        for (int i = 0; i < designs; ++i) {
            TUNNEL_SECTION& section = sections[i];
            if (!GetTunnelSection(&section, i, tunnel)) continue;
            templates[i] =
                LayerTemplate(layer, section.nWaTemplate, section.nOneTemplate, section.nTwoTemplate);
            if (templates[i] < 0) continue;
            if (first < 0) first = i;
            // Later designs overwrite earlier ones, so this ends on the last in stored order whose
            // slope does not exceed k.
            if (section.Slope <= k) current = i;
        }
        auto alone = [&](int i) {
            return blend(templates[i], templates[i], 1.0, sections[i].UpperBench, sections[i].LowerBench);
        };
        // The cross slope is below every usable design: the first one is used unblended rather
        // than extended backwards.
        if (current < 0 && first >= 0) return alone(first);
        if (current >= 0) {
            int next = -1;
            for (int i = current + 1; i < designs && next < 0; ++i)
                if (templates[i] >= 0 && sections[i].Slope >= k) next = i;
            // No later design reaches the slope, so the last one holds beyond its own value.
            if (next < 0) return alone(current);
            const double low = sections[current].Slope;
            const double high = sections[next].Slope;
            // Two designs at practically the same slope form a step; the later one is taken, which
            // also keeps the divisor below away from 0.
            if (high - low < kSlopeTolerance) return alone(next);
            // With designs at slopes -2 and 2 and k = 1 the ratio is 0.75, three quarters of the
            // way to the second template.
            const double ratio = (k - low) / (high - low);
            return blend(templates[current], templates[next], ratio,
                         std::lerp(static_cast<double>(sections[current].UpperBench),
                                   sections[next].UpperBench, ratio),
                         std::lerp(static_cast<double>(sections[current].LowerBench),
                                   sections[next].LowerBench, ratio));
        }
    }

    // No design had a template for the layer, so the last change point passed holds on to the end
    // of the tunnel.
    if (inForce) {
        const int fromTemplate = LayerTemplate(layer, from.nWaTemplate, from.nOneTemplate, from.nTwoTemplate);
        return blend(fromTemplate, fromTemplate, 1.0, from.upHeight, from.downHeight);
    }
    // Neither source has a template for the layer; the contour stays as reset, without items but
    // with its layer set.
    return 0;
}
