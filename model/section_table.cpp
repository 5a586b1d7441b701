/*
 * Copies a route's plate, change-point and grade records into plain vectors and derives the
 * vertical curves and their running ends. Refresh compares a key of the route's state with the
 * stored one and reloads everything when they differ, so it must run before the lookups.
 */
#include "model/section_table.h"

#include "model/route.h"

#include <limits>

namespace ondrava {

CSectionTable::Key CSectionTable::KeyOf(const CRoute& route) {
    Key key;
    key.changeCount = route.ChangeCount();
    key.version = route.Version();
    key.circular = (route.flags & 0xF) != 0;
    const RouteKind kinds[] = {RK_TRANSECTS, RK_WIDE_PLUS_POINTS, RK_SUPER_ELE_POINTS, RK_PROFILE_DATAS};
    for (int i = 0; i < 4; ++i) {
        const CRecordArray* list = route.GetContainer(kinds[i]);
        // The address is only compared, never followed; it reveals a replaced block whose count
        // stayed the same.
        key.lists[i].items = list != nullptr ? static_cast<const void*>(list->items) : nullptr;
        key.lists[i].count = route.GetRecordCount(kinds[i]);
    }
    return key;
}

template <typename Record> void CSectionTable::Load(const CRoute& route, RouteKind kind, List<Record>& list) {
    const int count = route.GetRecordCount(kind);
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    list.records.assign(n, Record{});
    list.readable.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        list.readable[i] = route.GetRecord(kind, &list.records[i], static_cast<int>(i)) ? 1 : 0;
}

void CSectionTable::Refresh(const CRoute& route) {
    const Key key = KeyOf(route);
    // Without built_, a route whose key equals the default Key would skip its first load.
    if (built_ && key == key_) return;
    built_ = true;
    key_ = key;
    Load(route, RK_TRANSECTS, plates_);
    Load(route, RK_WIDE_PLUS_POINTS, widePlusPoints_);
    Load(route, RK_SUPER_ELE_POINTS, superElePoints_);
    Load(route, RK_PROFILE_DATAS, grades_); // an unreadable grade point stays zeroed
    // Sized from grades_, so the grade points must be loaded first.
    curves_.assign(grades_.records.size(), VERTICAL_CURVE{});
    for (std::size_t i = 0; i < curves_.size(); ++i)
        route.GetVerticalCurve(&curves_[i], static_cast<int>(i));
    reachEnds_.clear();
    double reach = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < curves_.size(); ++i) {
        const double end = grades_.records[i].Mile + curves_[i].T2;
        // A NaN end fails this test and leaves reach unchanged, keeping the list sorted: ends 120,
        // 90, 200 are stored as 120, 120, 200.
        if (end > reach) reach = end;
        reachEnds_.push_back(reach);
    }
}

} // namespace ondrava
