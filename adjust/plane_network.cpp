/*
 * Keeps a survey network of known points, stations with their observations, azimuths and
 * adjustment settings, lets it be edited, and moves it to and from its file. Azimuths and
 * observations stay scrambled in memory under the store's version, while stations and settings are
 * held plain, so observations are read and changed through GetObservation and SetObservation,
 * which convert a copy. PrepareAdjustment resets both engines and refills them from these lists in
 * two passes, one to enter names and count, one to hand over values. WriteNetwork and
 * ParseNetworkPart mirror each other field by field, so a change to one needs the same change in
 * the other.
 */
#include "adjust/plane_network.h"

#include "adjust/network_file.h"
#include "files/byte_stream.h"
#include "model/geometry.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/result_codes.h"
#include "platform/text_codec.h"
#include "platform/text_utilities.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <utility>

using ondrava::kDamaged;
using ondrava::kNameRefused;
using ondrava::kNoMemory;
using ondrava::kTooNew;
using ondrava::kTooOld;

namespace {

// Two name runs at offsets 0 and 13 and an 8-byte number at 28, which ends at 36.
constexpr int kAzimuthBytes = 36;
// Two 4-byte integers and nine doubles: 8 + 72 = 80.
constexpr int kSettingsBytes = 80;
// A name in the first 16 bytes, then four 8-byte numbers: 16 + 32 = 48.
constexpr int kObservationBytes = 48;
constexpr double kDegree = ondrava::kPi / 180.0;

using ondrava::AllBytesAre;
using ondrava::FieldName;
using ondrava::ScrambleNameRun;
using ondrava::ScrambleNumber;
using ondrava::ShowAppendFailure;

// Messages that cannot be built or shown for want of memory are left out.
void Show(const std::string& gbk) {
    try {
        MessageBoxGB2312(gbk.c_str(), MB_OK);
    } catch (const std::bad_alloc&) {
    }
}

// The count is cut to INT_MAX because the text is formatted from an int.
void ShowNoMemory(long long bytes) {
    Show(Utf8ToAnsi("  没有足够内存  法方程") +
         ondrava::FormatC("%d", static_cast<int>(std::min<long long>(bytes, INT_MAX))));
}

} // namespace

// An unknown grade returns false and leaves the settings untouched.
bool TakeGradeLimits(PlaneNetworkSettings& settings, int grade) {
    if (grade < 0 || grade >= static_cast<int>(std::size(kPlaneNetworkGrades))) return false;
    const PlaneNetworkGrade& row = kPlaneNetworkGrades[grade];
    // Limits pass through float, so each holds the single-precision neighbour of the table value:
    // 0.1 would become about 0.1000000015. A comparison with the table's own double can therefore
    // fail.
    auto stored = [](double value) { return static_cast<double>(static_cast<float>(value)); };
    settings.grade = grade;
    settings.azimuthCoefficient = stored(row.azimuthCoefficient);
    settings.traverseLimit = stored(row.traverseLimit);
    settings.triangleLimit = stored(row.triangleLimit);
    settings.heightCoefficient = stored(row.heightCoefficient);
    return true;
}

// The same call scrambles and unscrambles: AddObservation uses it to store a record and
// GetObservation to make it plain again. Both calls must use the same version, and a record passed
// through once too often is unreadable. Type 0 is a station, 1 an observation, 2 an azimuth; other
// types leave the bytes alone.
void ScramblePlaneNetRecord(void* record, int type, int version) {
    if (record == nullptr) return;
    auto* bytes = static_cast<unsigned char*>(record);
    switch (type) {
    case 0:
        ScrambleNameRun(bytes, version);
        ScrambleNumber(bytes + 16, 8, version);
        break;
    case 1:
        ScrambleNameRun(bytes, version);
        // Numbers at offsets 16, 24, 32 and 40, which fill the record up to byte 48.
        for (int i = 0; i < 4; ++i)
            ScrambleNumber(bytes + 16 + 8 * i, 8, version);
        break;
    case 2:
        ScrambleNameRun(bytes, version);
        // The second name follows the first directly at 13, and the number starts at 28; the bytes
        // between are not touched.
        ScrambleNameRun(bytes + 13, version);
        ScrambleNumber(bytes + 28, 8, version);
        break;
    default:
        break;
    }
}

CPlaneNetwork::CPlaneNetwork() : CNetworkFile(kKnownSlots, kFileVersion) {}

// Goes through Discard and not Close, so destruction neither asks the user nor saves.
CPlaneNetwork::~CPlaneNetwork() {
    Discard();
}

// Drops everything without asking, changed or not; Close is the way that offers to save first.
void CPlaneNetwork::Discard() {
    stations_.clear();
    azimuths_.clear();
    plane_.Reset();
    height_.Reset();
    settings_ = PlaneNetworkSettings{};
    currentStation_ = -1;
    loadedSize_ = 0;
    CPointFile::Close();
}

int CPlaneNetwork::Close() {
    if (ModifiedFlags() != 0 &&
        ondrava::ShowUtf8Message("数据已修改，是否保存?", MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
        // A failed save returns before anything is cleared, so the network stays open with its
        // changes. Answering no goes on to drop them.
        const int saved = Save(nullptr);
        if (saved < 0) return saved;
    }
    stations_.clear();
    azimuths_.clear();
    plane_.Reset();
    height_.Reset();
    settings_ = PlaneNetworkSettings{};
    currentStation_ = -1;
    loadedSize_ = 0;
    return CPointFile::Close();
}

// ---- Stations and observations ----

int CPlaneNetwork::SetKnownPoint(COORDINATE rec, int index) {
    // A rename is carried through to the stations and observation targets that use the old name,
    // since points are linked by name alone. The duplicate check runs first, so a refused rename
    // has changed nothing.
    COORDINATE old;
    if (!GetRecord(&old, index)) return 0;
    const std::string oldName(FieldName(old.Name)), newName(FieldName(rec.Name));
    // Taken before the record is stored and merged back at the end, so flags set earlier survive
    // whatever SetRecord does to them.
    const int flags = ModifiedFlags();
    if (oldName != newName) {
        for (int i = 0; i < GetRecordCount(); ++i) {
            COORDINATE other;
            if (i != index && GetRecord(&other, i) && FieldName(other.Name) == newName) {
                Show(Utf8ToAnsi("点名<") + newName + Utf8ToAnsi(">已存在。"));
                return 0;
            }
        }
        // A new point is unnamed until its name is typed: the unnamed targets of new observations
        // are not its.
        for (int s = 0; !oldName.empty() && s < static_cast<int>(stations_.size()); ++s) {
            // Station names are held plain and can be written in place; targets are scrambled and
            // have to go through GetObservation and SetObservation.
            NET_STATION& station = stations_[s].station;
            if (FieldName(station.Name) == oldName) {
                ondrava::CopyName(station.Name, sizeof station.Name, newName);
                MarkModified(2);
            }
            for (int o = 0; o < GetObservationCount(s); ++o) {
                NET_OBSERVATION obs;
                if (GetObservation(&obs, s, o) && FieldName(obs.Target) == oldName) {
                    ondrava::CopyName(obs.Target, sizeof obs.Target, newName);
                    SetObservation(obs, s, o);
                }
            }
        }
    }
    SetRecord(rec, index);
    SetModifiedFlags(ModifiedFlags() | flags | 2);
    return 1;
}

int CPlaneNetwork::DeleteAzimuth(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= azimuths_.size()) {
        ondrava::ShowUtf8Message("Remove Dir Error", MB_OK);
        return -1;
    }
    // Later azimuths move down by one, so an index kept from before the call may name another
    // azimuth.
    azimuths_.erase(azimuths_.begin() + index);
    MarkModified(4);
    return 1;
}

int CPlaneNetwork::AddStation(NET_STATION station) {
    // The new index is returned as an int, so the list may not outgrow that type.
    if (stations_.size() >= static_cast<std::size_t>(INT_MAX)) return kNoMemory;
    try {
        stations_.push_back(NetStationEntry{station, {}});
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    MarkModified(4);
    return static_cast<int>(stations_.size() - 1);
}

// The station's observations go with it, and every later station moves down: after deleting
// station 2, the former station 3 is station 2.
int CPlaneNetwork::DeleteStation(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= stations_.size()) return -1;
    stations_.erase(stations_.begin() + index);
    MarkModified(4);
    return 1;
}

int CPlaneNetwork::AddObservation(NET_OBSERVATION rec, int station) {
    if (station < 0 || static_cast<std::size_t>(station) >= stations_.size()) return -1;
    std::vector<NET_OBSERVATION>& list = stations_[station].observations;
    // The record is a by-value copy, so the caller's own stays plain while the stored one is
    // scrambled.
    ScramblePlaneNetRecord(&rec, 1, Version());
    try {
        // Thrown so that a full list takes the same path as a failed allocation, with one message
        // and one result.
        if (list.size() >= static_cast<std::size_t>(INT_MAX)) throw std::bad_alloc();
        list.push_back(rec);
    } catch (const std::bad_alloc&) {
        ondrava::ShowUtf8Message("不能申请站点内存 ", MB_OK);
        return kNoMemory;
    }
    MarkModified(1);
    return static_cast<int>(list.size() - 1);
}

// The station index is tested before it is used to reach the observation list; the order of the
// conditions matters.
bool CPlaneNetwork::ValidObservation(int station, int obs) const {
    return station >= 0 && static_cast<std::size_t>(station) < stations_.size() && obs >= 0 &&
           static_cast<std::size_t>(obs) < stations_[station].observations.size();
}

int CPlaneNetwork::DeleteObservation(int station, int obs) {
    if (!ValidObservation(station, obs)) return -1;
    auto& list = stations_[station].observations;
    list.erase(list.begin() + obs);
    MarkModified(4);
    return 1;
}

// A bad station gives -1, so a loop running while o is below the count simply does nothing.
int CPlaneNetwork::GetObservationCount(int station) const {
    if (station < 0 || static_cast<std::size_t>(station) >= stations_.size()) return -1;
    return static_cast<int>(stations_[station].observations.size());
}

// The output is blanked before the indexes are checked, so a caller that ignores the result sees
// an empty record and not old data.
int CPlaneNetwork::GetObservation(NET_OBSERVATION* out, int station, int obs) const {
    if (out == nullptr) return 0;
    *out = NET_OBSERVATION{};
    if (!ValidObservation(station, obs)) return 0;
    *out = stations_[station].observations[obs];
    // Only the copy is unscrambled; the stored observation keeps its form.
    ScramblePlaneNetRecord(out, 1, Version());
    return 1;
}

// Both names are compared in full, and the first match in list order is returned as a plain copy.
int CPlaneNetwork::FindObservation(NET_OBSERVATION* out, const char* station, const char* target) const {
    if (out == nullptr) return 0;
    *out = NET_OBSERVATION{};
    if (station == nullptr || target == nullptr) return 0;
    for (int s = 0; s < static_cast<int>(stations_.size()); ++s) {
        if (FieldName(stations_[s].station.Name) != station) continue;
        for (int o = 0; o < GetObservationCount(s); ++o) {
            NET_OBSERVATION obs;
            if (GetObservation(&obs, s, o) && FieldName(obs.Target) == target) {
                *out = obs;
                return 1;
            }
        }
        // The search ends with the first station of that name: if the name occurs twice,
        // observations under the second are not looked at.
        return 0;
    }
    return 0;
}

int CPlaneNetwork::SetObservation(NET_OBSERVATION rec, int station, int obs) {
    if (!ValidObservation(station, obs)) return 0;
    // Takes a plain record, as GetObservation returns it, and scrambles it again for storage.
    ScramblePlaneNetRecord(&rec, 1, Version());
    stations_[station].observations[obs] = rec;
    MarkModified(2);
    return 1;
}

// ---- Adjustment ----

int CPlaneNetwork::PrepareAdjustment() {
    // Both engines are emptied first, so points of an earlier run cannot mix with the new indexes.
    height_.Reset();
    plane_.Reset();
    const int slots = std::min(GetRecordCount(), kKnownSlots);
    const int type = settings_.observationType;
    try {
        // Type 2 fills the height engine only, types 3 to 5 fill both, and other types fill only
        // the plane engine.
        if (type >= 2 && type <= 5 && !PrepareHeights(slots)) return 0;
        if (type == 2) return 1;
        return PreparePlane(slots);
    } catch (const std::bad_alloc&) {
        // Any allocation failure below ends here, including those Enter and EnterKnownNames throw.
        // The size wanted is not known at this point, so 0 is shown.
        ShowNoMemory(0);
        height_.Reset();
        plane_.Reset();
        return 0;
    }
}

// Known points first, each name once: a name in two slots is one known point. Returns their count.
namespace {

template <typename Engine> int EnterKnownNames(const CPointFile& file, int slots, Engine& engine) {
    for (int i = 0; i < slots; ++i) {
        COORDINATE point;
        if (!file.GetRecord(&point, i)) continue;
        const std::string_view name = FieldName(point.Name);
        if (!name.empty() && engine.FindOrAddPoint(name) < 0) throw std::bad_alloc();
    }
    // Slots named A, B, A give indexes 0 and 1 and a count of 2. This must run on an empty engine
    // before other names are entered, because the callers treat an index below this count as a
    // known point.
    return engine.PointCount();
}

// Turns a negative index into bad_alloc, so that the preparing code never uses it and
// PrepareAdjustment cleans up.
int Enter(CNetAdjust& engine, std::string_view name) {
    const int index = engine.FindOrAddPoint(name);
    if (index < 0) throw std::bad_alloc();
    return index;
}

} // namespace

// The first pass enters points and counts usable observations, so the engine can be sized; the
// second computes the height differences. Both passes must skip the same observations, or a point
// would be missing or the size too small. Repeated lines are merged later, so the count is an
// upper bound.
int CPlaneNetwork::PrepareHeights(int slots) {
    const int known = EnterKnownNames(*this, slots, height_);
    const bool slopeDistances = settings_.observationType == 4;
    int counted = 0;
    for (int s = 0; s < static_cast<int>(stations_.size()); ++s) {
        const std::string_view station = FieldName(stations_[s].station.Name);
        if (station.empty()) continue;
        Enter(height_, station);
        for (int o = 0; o < GetObservationCount(s); ++o) {
            NET_OBSERVATION obs;
            GetObservation(&obs, s, o);
            const std::string_view target = FieldName(obs.Target);
            // Written as a negated test so that NaN is also left out. A negative target height
            // excludes the observation from the heights.
            if (target.empty() || !(obs.Distance > 0.0 && obs.TargetHeight >= 0.0)) continue;
            Enter(height_, target);
            ++counted;
        }
    }
    if (!height_.Size(counted)) {
        // An estimate for the message, in doubles of 8 bytes: 10 points and 20 observations give
        // 55 + 30 + 100 = 185 doubles, or 1480 bytes. It is computed in floating point and capped
        // at 9e18 so that the conversion to long long cannot overflow.
        const double n = height_.PointCount();
        ShowNoMemory(static_cast<long long>(std::min(8.0 * (n * (n + 1) / 2 + 3 * n + 5.0 * counted), 9e18)));
        height_.Reset();
        return 0;
    }
    height_.SetKnownCount(known);
    height_.SetClosureCoefficient(settings_.heightCoefficient);
    for (int i = 0; i < slots; ++i) {
        COORDINATE point;
        if (!GetRecord(&point, i)) continue;
        // Found by name and not by slot number, because empty or repeated names make the two
        // differ.
        const int index = height_.FindPoint(FieldName(point.Name));
        if (index >= 0 && index < known) height_.SetHeight(index, point.Z);
    }

    // Every observation carries i + h - v before any averaging, so that the forward and the back
    // sight of a line, and a repeated one, average the same quantity.
    struct Pending {
        int from, to;
        double dh, length;
    };
    std::vector<Pending> pending;
    // Maps a line, in the direction it was first observed, to its place in pending.
    std::map<std::pair<int, int>, std::size_t> made;
    for (int s = 0; s < static_cast<int>(stations_.size()); ++s) {
        const NET_STATION& station = stations_[s].station;
        if (FieldName(station.Name).empty()) continue;
        const int a = height_.FindPoint(FieldName(station.Name));
        for (int o = 0; o < GetObservationCount(s); ++o) {
            NET_OBSERVATION obs;
            GetObservation(&obs, s, o);
            const std::string_view target = FieldName(obs.Target);
            if (target.empty() || !(obs.Distance > 0.0 && obs.TargetHeight >= 0.0)) continue;
            const int b = height_.FindPoint(target);
            double h = obs.VerticalOrHeight, horizontal = obs.Distance;
            // Here VerticalOrHeight is an angle in degrees: 100 m at 30 degrees gives a height of
            // 50 and a horizontal length of about 86.6. In the other types it is already the
            // height difference. The max keeps rounding on a nearly vertical sight from putting a
            // negative number under the root.
            if (slopeDistances) {
                h = obs.Distance * std::sin(obs.VerticalOrHeight * kDegree);
                horizontal = std::sqrt(std::max(0.0, obs.Distance * obs.Distance - h * h));
            }
            // With the instrument at 1.5, a height of 10 and a target at 1.7, the difference is
            // 9.8.
            const double dh = station.InstrumentHeight + h - obs.TargetHeight;
            const double length = horizontal / 1000.0;
            if (auto same = made.find({a, b}); same != made.end()) {
                Pending& p = pending[same->second];
                p.dh = (dh + p.dh) / 2.0;
                p.length = (length + p.length) / 2.0;
            } else if (auto reversed = made.find({b, a}); reversed != made.end()) {
                // The line keeps its first direction, so the opposite sight enters with its sign
                // turned: 9.8 forward and -9.6 back give (9.8 + 9.6) / 2 = 9.7.
                Pending& p = pending[reversed->second];
                p.dh = (p.dh - dh) / 2.0;
                p.length = (length + p.length) / 2.0;
            } else {
                made.emplace(std::make_pair(a, b), pending.size());
                pending.push_back(Pending{a, b, dh, length});
            }
        }
    }
    // The weight is the inverse of the length in kilometres, so 0.5 km weighs 2. A zero length
    // gets weight 0, which avoids a division by zero.
    for (const Pending& p : pending)
        height_.AddObservation(p.from, p.to, p.dh, p.length > 0.0 ? 1.0 / p.length : 0.0);
    return 1;
}

// Names come first, known points ahead of all others, then the sizing, then the values. The later
// FindPoint calls rely on the first pass having entered every name they look up.
int CPlaneNetwork::PreparePlane(int slots) {
    const int known = EnterKnownNames(*this, slots, plane_);

    struct Azimuth {
        int from, to;
        double radians;
    };
    std::vector<Azimuth> azimuths;
    for (const NET_AZIMUTH& stored : azimuths_) {
        // Unscrambles a copy, because azimuths_ must stay in its stored form for saving.
        NET_AZIMUTH plain = stored;
        ScramblePlaneNetRecord(&plain, 2, Version());
        const std::string_view from = FieldName(plain.From), to = FieldName(plain.To);
        if (from.empty() || to.empty()) continue;
        const int a = Enter(plane_, from);
        azimuths.push_back(Azimuth{a, Enter(plane_, to), plain.Azimuth * kDegree});
    }

    int sets = 0, directions = 0, distances = 0;
    // Remembers which stations have at least one direction, so that the second pass adds exactly
    // the number of sets counted here.
    std::vector<char> isSet(stations_.size(), 0);
    for (int s = 0; s < static_cast<int>(stations_.size()); ++s) {
        const std::string_view station = FieldName(stations_[s].station.Name);
        if (station.empty()) continue;
        Enter(plane_, station);
        for (int o = 0; o < GetObservationCount(s); ++o) {
            NET_OBSERVATION obs;
            GetObservation(&obs, s, o);
            const std::string_view target = FieldName(obs.Target);
            if (target.empty()) continue;
            Enter(plane_, target);
            // A negative direction means none was observed; zero is a valid reading.
            if (obs.Direction >= 0.0) {
                ++directions;
                isSet[s] = 1;
            }
            // Counts repeated and opposite distances separately, although they are merged later,
            // so this too is an upper bound.
            if (obs.Distance > 0.0) ++distances;
        }
        sets += isSet[s];
    }

    long long bytes = 0;
    if (!plane_.Size(sets, directions, distances, static_cast<int>(azimuths.size()), &bytes)) {
        ShowNoMemory(bytes);
        plane_.Reset();
        return 0;
    }
    plane_.SetKnownCount(known);
    // Brings the distance errors to metres: a constant of 5 becomes 0.005, and a proportional part
    // of 3 becomes 0.000003 per metre.
    plane_.SetPrecisions(settings_.directionError, settings_.azimuthError, settings_.distanceConstant / 1000.0,
                         settings_.distanceProportional * 1e-6);
    for (int i = 0; i < slots; ++i) {
        COORDINATE point;
        if (!GetRecord(&point, i)) continue;
        const int index = plane_.FindPoint(FieldName(point.Name));
        if (index >= 0 && index < known) plane_.SetCoordinates(index, point.X, point.Y);
    }
    for (const Azimuth& azimuth : azimuths)
        plane_.AddAzimuth(azimuth.from, azimuth.to, azimuth.radians);

    // Directions reduced to each set's zero direction (its first observation's, when it has one).
    const bool slopeDistances = settings_.observationType == 1 || settings_.observationType == 4;
    struct Distance {
        int from, to;
        double metres;
    };
    // One entry for each pair of points, whichever end the distance was observed from.
    std::vector<Distance> lines;
    for (int s = 0; s < static_cast<int>(stations_.size()); ++s) {
        const std::string_view name = FieldName(stations_[s].station.Name);
        if (name.empty()) continue;
        const int station = plane_.FindPoint(name);
        // Has to precede the station's directions: AddDirection is given no station, so a
        // direction belongs to the set added last.
        if (isSet[s]) plane_.AddSet(station);
        bool first = true;
        double zero = 0.0;
        for (int o = 0; o < GetObservationCount(s); ++o) {
            NET_OBSERVATION obs;
            GetObservation(&obs, s, o);
            const std::string_view target = FieldName(obs.Target);
            if (target.empty()) continue;
            // The first observation with a named target decides, even if it has no direction; the
            // zero is then 0 and the set's readings stay as observed.
            if (first) zero = obs.Direction >= 0.0 ? obs.Direction : 0.0;
            first = false;
            const int to = plane_.FindPoint(target);
            if (isSet[s] && obs.Direction >= 0.0) {
                double reading = obs.Direction - zero;
                // With a zero of 350, a direction of 10 gives -340, which becomes 20.
                if (reading < 0.0) reading += 360.0;
                plane_.AddDirection(to, reading * kDegree);
            }
            if (!(obs.Distance > 0.0)) continue;
            // For types 1 and 4 the slope distance is reduced to the horizontal: 100 m at 60
            // degrees gives 50. The absolute value keeps it from turning negative for angles past
            // 90 degrees.
            const double metres =
                slopeDistances ? obs.Distance * std::fabs(std::cos(obs.VerticalOrHeight * kDegree)) : obs.Distance;
            // A distance has no sign, so both directions of a line are averaged alike, unlike the
            // height differences.
            auto line = std::find_if(lines.begin(), lines.end(), [&](const Distance& d) {
                return (d.from == station && d.to == to) || (d.from == to && d.to == station);
            });
            if (line != lines.end())
                line->metres = (line->metres + metres) / 2.0;
            else
                lines.push_back(Distance{station, to, metres});
        }
    }
    for (const Distance& line : lines)
        plane_.AddDistance(line.from, line.to, line.metres);
    return 1;
}

// ---- Files ----

int CPlaneNetwork::WriteSettings(ondrava::ByteWriter* out, int version) const {
    if (out == nullptr) return -1;
    // A negative version asks for the store's own.
    if (version < 0) version = Version();
    const PlaneNetworkSettings& s = settings_;
    bool ok = out->WriteMaskedInt32(s.grade, version) && out->WriteMaskedInt32(s.observationType, version);
    // ParseNetworkPart reads the nine values in this same order, so both lists must change
    // together. After a failed write the rest are skipped.
    for (double value : {s.directionError, s.distanceConstant, s.distanceProportional, s.azimuthError,
                         s.reservedPrecision, s.azimuthCoefficient, s.traverseLimit, s.triangleLimit,
                         s.heightCoefficient})
        ok = ok && out->WriteMaskedDouble(value, version);
    return ok ? kSettingsBytes : kNoMemory;
}

int CPlaneNetwork::RefusedContent() const {
    // The loader takes certain station bytes as the end of the file, so a name that would be
    // stored that way must be caught before writing. Only the first such name is reported.
    for (const NetStationEntry& entry : stations_)
        if (ondrava::NameEndsNetworkFile(entry.station.Name, kFileVersion)) {
            Show(Utf8ToAnsi("点名<") + std::string(FieldName(entry.station.Name)) +
                 Utf8ToAnsi(">不能保存到文件，请修改。"));
            return kNameRefused;
        }
    return 0;
}

// Writes a fixed number of azimuth slots, the settings, and then the stations, each followed by
// its observations, and returns the end position.
int CPlaneNetwork::WriteNetwork(ondrava::ByteWriter* out, int oldVersion) {
    // Azimuths and observations are held with the store's version; the file is written with 116.
    if (oldVersion != kFileVersion) {
        bool converted = false;
        for (NET_AZIMUTH& azimuth : azimuths_) {
            // The first call makes the record plain under the old version, the second scrambles it
            // for the new one. The lists themselves are changed, not copies.
            ScramblePlaneNetRecord(&azimuth, 2, oldVersion);
            ScramblePlaneNetRecord(&azimuth, 2, kFileVersion);
            converted = true;
        }
        for (NetStationEntry& entry : stations_)
            for (NET_OBSERVATION& obs : entry.observations) {
                ScramblePlaneNetRecord(&obs, 1, oldVersion);
                ScramblePlaneNetRecord(&obs, 1, kFileVersion);
                converted = true;
            }
        if (converted) MarkModified(2);
    }
    bool ok = true;
    // Unused slots are filled with 0xFF, which the loader recognises as empty, so the settings
    // start at the same distance however many azimuths there are.
    for (int i = 0; i < kAzimuthSlots; ++i)
        ok = ok && (static_cast<std::size_t>(i) < azimuths_.size() ? out->WriteBytes(&azimuths_[i], kAzimuthBytes)
                                                                    : out->WriteFill(0xFF, kAzimuthBytes));
    if (!ok || WriteSettings(out, kFileVersion) < 0) return kNoMemory;
    for (const NetStationEntry& entry : stations_) {
        // Stations are plain in memory, so a copy is scrambled and the entry stays readable.
        NET_STATION stored = entry.station;
        ScramblePlaneNetRecord(&stored, 0, kFileVersion);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&stored);
        // Keeps the byte size of one station's observations within an int: at most 44739242 of
        // them at 48 bytes each.
        if (entry.observations.size() > static_cast<std::size_t>(INT_MAX / kObservationBytes)) return kNoMemory;
        // A station takes 24 bytes in the file: 12 of name, 8 of number and 4 of count. Bytes 12
        // to 15 of the structure are not written. The observations follow as they are, already
        // scrambled.
        ok = out->WriteBytes(bytes, 12) && out->WriteBytes(bytes + 16, 8) &&
             out->WriteMaskedInt32(static_cast<std::int32_t>(entry.observations.size()), kFileVersion) &&
             out->WriteBytes(entry.observations.data(), entry.observations.size() * kObservationBytes);
        if (!ok) return kNoMemory;
    }
    // A job that shrank leaves no tail of its old self for a loader to misread.
    if (out->Position() < loadedSize_ && !out->WriteFill(0xFF, loadedSize_ - out->Position())) return kNoMemory;
    return static_cast<int>(std::min<std::size_t>(out->Position(), INT_MAX));
}

void CPlaneNetwork::NetworkLoaded(const ondrava::ByteReader* in) {
    // WriteNetwork pads up to this size: after loading 5000 bytes, a network that now ends at 4200
    // gets 800 bytes of 0xFF.
    loadedSize_ = in != nullptr ? in->Size() : 0;
}

// The part after the known points: the messages of the version checks and of a station that
// cannot be appended are shown here.
int CPlaneNetwork::ParseNetworkPart(ondrava::ByteReader* in) {
    // Only the exact file version passes, because the layout and the scrambling below depend on
    // it.
    const int version = Version();
    if (version < kFileVersion) {
        ondrava::ShowUtf8Message("不能读入低版本文件.", MB_OK);
        return kTooOld;
    }
    if (version > kFileVersion) {
        ondrava::ShowUtf8Message("不能读入高版本文件.", MB_OK);
        return kTooNew;
    }

    unsigned char block[kAzimuthBytes];
    // Only a point file's end mark after the slots: no network part.
    if (in->Remaining() < kAzimuthSlots * kAzimuthBytes) {
        const std::size_t left = in->Remaining();
        in->ReadBytes(block, std::min<std::size_t>(left, sizeof block));
        // An end mark fits in one block, so a longer rest counts as damaged even if it is all
        // 0xFF.
        if (left <= sizeof block && AllBytesAre(block, left, 0xFF)) return 0;
        return kDamaged;
    }
    for (int i = 0; i < kAzimuthSlots; ++i) {
        in->ReadBytes(block, sizeof block);
        // Byte 25 lies in the second name run, which starts at 13; 0xFF there marks an unused
        // slot.
        if (block[25] == 0xFF) continue;
        NET_AZIMUTH azimuth;
        // The block is kept scrambled, as azimuths_ expects; PreparePlane unscrambles it when
        // needed.
        std::memcpy(&azimuth, block, sizeof azimuth);
        azimuths_.push_back(azimuth);
    }
    std::int32_t grade, type;
    PlaneNetworkSettings& s = settings_;
    if (!in->ReadMaskedInt32(&grade, version) || !in->ReadMaskedInt32(&type, version)) return kDamaged;
    for (double* value : {&s.directionError, &s.distanceConstant, &s.distanceProportional, &s.azimuthError,
                          &s.reservedPrecision, &s.azimuthCoefficient, &s.traverseLimit, &s.triangleLimit,
                          &s.heightCoefficient})
        if (!in->ReadMaskedDouble(value, version)) return kDamaged;
    s.grade = grade;
    s.observationType = type;

    unsigned char raw[12];
    // Stations follow without a total, so the loop ends at the end of the data, at a padding tail,
    // at an end mark, or after a station whose count is flagged as the last.
    while (in->Remaining() > 0) {
        const std::size_t left = in->Remaining();
        if (left < 12) {
            // What is left of a padding tail ends the file; anything else is a station cut short.
            in->ReadBytes(raw, left);
            if (!AllBytesAre(raw, left, 0xFF)) return kDamaged;
            break;
        }
        in->ReadBytes(raw, 12);
        // Tested on the raw bytes, before unscrambling. A zero first byte or 0xFF in bytes 4 to 7
        // ends the list, and the fill written after a shortened network meets the second
        // condition.
        if (raw[0] == 0 || AllBytesAre(raw + 4, 4, 0xFF)) break;
        NetStationEntry entry;
        auto* stored = reinterpret_cast<unsigned char*>(&entry.station);
        std::memcpy(stored, raw, 12);
        unsigned char count[4];
        // The number goes to offset 16 of the structure, past the four bytes the file leaves out.
        if (!in->ReadBytes(stored + 16, 8) || !in->ReadBytes(count, 4)) return kDamaged;
        ScramblePlaneNetRecord(&entry.station, 0, version);
        // The count is read together with the bytes left and the size of one observation, before
        // any memory is taken for it.
        const std::optional<ondrava::ItemCount> observations =
            ondrava::ReadItemCount(count, version, in->Remaining(), kObservationBytes);
        if (!observations) return kDamaged;
        // Observations stay as stored: the store's version is the file's.
        entry.observations.resize(static_cast<std::size_t>(observations->count));
        in->ReadBytes(entry.observations.data(), entry.observations.size() * kObservationBytes);
        try {
            stations_.push_back(std::move(entry));
        } catch (const std::bad_alloc&) {
            ShowAppendFailure("不能增加测段 ", kNoMemory);
            return kNoMemory;
        }
        // Checked after the station is stored, so the station carrying the flag is kept.
        if (observations->last) break;
    }
    return static_cast<int>(std::min<std::size_t>(in->Position(), INT_MAX));
}
