/*
 * Keeps a levelling job in memory and moves it between the file's bytes, the check values of its
 * stations and the adjustment engine. Section headers are held plain, but station readings stay
 * scrambled as in the file, so computations work on unscrambled copies. Station results add up to
 * section totals, and these become observations once the known points have been entered in the
 * engine. The reader and the writer follow one field order behind the point records. The held
 * readings and the store's version belong together: changing one without the other makes the
 * readings decode wrongly.
 */
#include "adjust/level_network.h"

#include "files/byte_stream.h"
#include "model/records.h"
#include "platform/atomic_file.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/result_codes.h"
#include "platform/text_utilities.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>

using ondrava::kDamaged;
using ondrava::kNameRefused;
using ondrava::kNoMemory;

namespace {

constexpr int kSaveVersion = 116;
// Files from this version on keep the closure coefficient in their settings.
constexpr int kCoefficientFromVersion = 82;
constexpr int kStationBytes = 32;
// As long as the start name that opens a section, so the reader meets the whole mark in the 12
// bytes it fetches first for a section.
constexpr int kLevelEndMarkBytes = 12;

// Messages that cannot be built or shown for want of memory are left out.
void Show(const std::string& gbk) {
    try {
        MessageBoxGB2312(gbk.c_str(), MB_OK);
    } catch (const std::bad_alloc&) {
    }
}

using ondrava::AllBytesAre;
using ondrava::ScrambleNameRun;
using ondrava::ScrambleNumber;
using ondrava::ShowAppendFailure;

} // namespace

// Offsets follow LEVEL_SECTION: names at 0 and 13, the two numbers at 28 and 32. Any type other
// than 0 and 1 leaves the record as it is.
void ScrambleLevelNetRecord(void* record, int type, int version) {
    if (record == nullptr) return;
    auto* bytes = static_cast<unsigned char*>(record);
    if (type == 1) {
        ScrambleNameRun(bytes, version);
        ScrambleNameRun(bytes + 13, version);
        ScrambleNumber(bytes + 28, 4, version);
        ScrambleNumber(bytes + 32, 4, version);
    } else if (type == 0) {
        for (int i = 0; i < 8; ++i)
            ScrambleNumber(bytes + 4 * i, 4, version);
    }
}

CLevelNetwork::CLevelNetwork() : CNetworkFile(kKnownSlots, kSaveVersion) {}

CLevelNetwork::~CLevelNetwork() {
    Discard();
}

// The qualified call closes the point file alone. A plain Close() here would name this class's
// own, which first saves a modified job.
void CLevelNetwork::Discard() {
    sections_.clear();
    settings_ = LevelNetworkSettings{};
    currentSection_ = -1;
    engine_.Reset();
    CPointFile::Close();
}

int CLevelNetwork::Close() {
    if (ModifiedFlags() != 0) {
        // Has to come before the clearing below, because the save writes the sections and settings
        // held here.
        const int saved = Save();
        if (saved < 0) return saved;
    }
    sections_.clear();
    settings_ = LevelNetworkSettings{};
    currentSection_ = -1;
    engine_.Reset();
    return CPointFile::Close();
}

// ---- Sections and stations ----

bool CLevelNetwork::ValidSection(int index) const {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. Sections that fail the staff test are passed over by FindSection and PrepareAdjustment
    // but are still written to the file.
    return index >= 0 && static_cast<std::size_t>(index) < sections_.size() &&
           sections_[index].section.FirstBackStaff < kValidStaffLimit;
}

// Direction counts: a section from A to B is not found when asked for B to A. The stored names are
// cut at 12 bytes, so a longer argument matches nothing.
int CLevelNetwork::FindSection(const char* start, const char* end) const {
    if (start == nullptr || end == nullptr) return -1;
    for (int i = 0; i < static_cast<int>(sections_.size()); ++i) {
        if (!ValidSection(i)) continue;
        const LEVEL_SECTION& s = sections_[i].section;
        if (ondrava::FieldName(s.StartName) == start && ondrava::FieldName(s.EndName) == end) return i;
    }
    return -1;
}

int CLevelNetwork::GetStationCount(int section) const {
    // Giving 0 for a bad section lets callers reject both bad indexes with the one test station >=
    // GetStationCount(section).
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return 0;
    return static_cast<int>(sections_[section].stations.size());
}

// Both indexes must be valid; nothing is checked here. Scrambling a second time with the same
// version restores the readings, and it is done on a copy so that the held station keeps its file
// form.
LEVEL_STATION CLevelNetwork::PlainStation(int section, int station) const {
    LEVEL_STATION plain = sections_[section].stations[station];
    ScrambleLevelNetRecord(&plain, 0, Version());
    return plain;
}

int CLevelNetwork::GetStation(LEVEL_STATION* out, int section, int station) const {
    if (out == nullptr) return 0;
    *out = LEVEL_STATION{};
    if (station < 0 || station >= GetStationCount(section)) return 0;
    *out = PlainStation(section, station);
    return 1;
}

// Station j is worked out from its own readings and its parity; the running distance sum is all
// that passes from one station to the next. When every station from 0 is visited, each pass
// overwrites the fields, so out ends with the values of the requested station.
int CLevelNetwork::ComputeStation(LEVEL_STATION_RESULT* out, int section, int station, double runningSum) const {
    if (out == nullptr) return 0;
    *out = LEVEL_STATION_RESULT{};
    if (station < 0 || station >= GetStationCount(section)) return 0;
    // A sum within 0.001 of kNoValue, or above it, counts as not given, and the accumulation then
    // starts from 0.0 at station 0.
    const bool single = runningSum + 0.001 < ondrava::kNoValue;
    double sum = single ? runningSum : 0.0;
    const bool firstStaffZero = sections_[section].section.FirstBackStaff == 0;
    for (int j = single ? station : 0; j <= station; ++j) {
        const LEVEL_STATION plain = PlainStation(section, j);
        // Takes the reading number from 1 to 8, as the formulas below use it. Widening to long
        // long keeps the difference of two 32-bit readings from overflowing.
        const auto r = [&plain](int i) { return static_cast<long long>(plain.Readings[i - 1]); };
        LEVEL_STATION_RESULT& o = *out;
        // The stadia interval times 100 is the distance. Readings 150000 and 130000 differ by
        // 20000, that is 0.2 m on the staff, and 20000 / 1000 gives 20 m.
        o.BackDistance = static_cast<float>(std::llabs(r(1) - r(3))) / 1000.0f;
        o.ForeDistance = static_cast<float>(std::llabs(r(5) - r(7))) / 1000.0f;
        o.DistanceDifference = o.BackDistance - o.ForeDistance;
        o.BlackDifference = static_cast<float>(r(2) - r(6)) / 100000.0f;
        o.RedDifference = static_cast<float>(r(4) - r(8)) / 100000.0f;
        // The two staffs alternate between back and fore sight from station to station.
        const bool swapped = firstStaffZero == (j % 2 == 1);
        // With FirstBackStaff 0, station 0 has 4687 behind and 4787 in front, and station 1 the
        // other way round. A nonzero value starts with 4787 behind.
        const float backConstant = swapped ? 4787.0f : 4687.0f;
        const float foreConstant = swapped ? 4687.0f : 4787.0f;
        // The staff constants differ by 100 mm, which shifts the red difference by 0.1 m and the
        // mean by half of that. Unswapped, black 1.500 - 1.200 = 0.300 and red 6.187 - 5.987 =
        // 0.200 give a mean of 0.250, corrected by 0.05 to 0.300; black minus red is 100 mm,
        // corrected to 0.
        const float mean = (o.BlackDifference + o.RedDifference) / 2.0f;
        const float difference = (o.BlackDifference - o.RedDifference) * 1000.0f;
        o.MeanDifference = swapped ? mean - 0.05f : mean + 0.05f;
        o.BlackRedDifference = swapped ? difference + 100.0f : difference - 100.0f;
        // Hundredths of a millimetre become millimetres: black 150000 and red 618700 give -4687,
        // and adding the constant 4687 leaves a check of 0.
        o.BackCheck = static_cast<float>(r(2) - r(4)) / 100.0f + backConstant;
        o.ForeCheck = static_cast<float>(r(6) - r(8)) / 100.0f + foreConstant;
        // Summed in double and narrowed for the result, so rounding to float does not build up
        // along the section.
        sum += o.DistanceDifference;
        o.DistanceSum = static_cast<float>(sum);
    }
    return 1;
}

// A section without stations succeeds with all totals zero; 0 is returned for a null out or a bad
// index.
int CLevelNetwork::GetSectionTotals(LEVEL_SECTION_TOTALS* out, int section) const {
    if (out == nullptr) return 0;
    *out = LEVEL_SECTION_TOTALS{};
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return 0;
    out->StationCount = GetStationCount(section);
    for (int j = 0; j < out->StationCount; ++j) {
        LEVEL_STATION_RESULT result;
        // Passing 0.0 has each station computed by itself. Passing kNoValue would recompute all
        // earlier stations every time, for a distance sum that is not used here.
        if (!ComputeStation(&result, section, j, 0.0)) return 0;
        out->MeanDifference += result.MeanDifference;
        out->BackDistance += result.BackDistance;
        out->ForeDistance += result.ForeDistance;
    }
    return 1;
}

int CLevelNetwork::DeleteStations(int section) {
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return -1;
    // Swapping with an empty vector gives the memory back, which clear() need not do. The section
    // itself stays.
    std::vector<LEVEL_STATION>().swap(sections_[section].stations);
    return 1;
}

int CLevelNetwork::DeleteSection(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= sections_.size()) return -1;
    // Later sections move down by one, so an index held for one of them then names its successor.
    sections_.erase(sections_.begin() + index);
    // Or-ing the bit in keeps the other modified flags that are already set.
    SetModifiedFlags(ModifiedFlags() | 4);
    return 1;
}

// ---- Adjustment ----

int CLevelNetwork::PrepareAdjustment() {
    engine_.Reset();
    try {
        const int slots = std::min(GetRecordCount(), kKnownSlots);
        // Known points: every name entered once; a name in two slots is one known point.
        for (int i = 0; i < slots; ++i) {
            COORDINATE point;
            if (!GetRecord(&point, i)) continue;
            const std::string_view name = ondrava::FieldName(point.Name);
            if (!name.empty() && engine_.FindOrAddPoint(name) < 0) return kNoMemory;
        }
        // Must be taken before any section name is added, since it separates the known points from
        // the unknown ones by index.
        const int known = engine_.PointCount();

        // Observations by name: a section run forward and back (or twice) is one observation.
        struct Pending {
            std::string start, end;
            double dh, length;
        };
        std::vector<Pending> pending;
        std::map<std::pair<std::string, std::string>, std::size_t> made;
        for (int i = 0; i < static_cast<int>(sections_.size()); ++i) {
            if (!ValidSection(i)) continue;
            const LEVEL_SECTION& s = sections_[i].section;
            std::string start(ondrava::FieldName(s.StartName)), end(ondrava::FieldName(s.EndName));
            if (start.empty() || end.empty()) continue;
            LEVEL_SECTION_TOTALS totals;
            if (!GetSectionTotals(&totals, i)) continue;
            // Despite its name, length is a station count under weighting 1 and otherwise the back
            // plus fore distances in metres.
            const double dh = totals.MeanDifference;
            const double length = settings_.weighting == 1
                                      ? static_cast<double>(totals.StationCount)
                                      : static_cast<double>(totals.BackDistance) + totals.ForeDistance;
            // A repeat in the same direction is averaged as it stands, one in the other direction
            // with its sign turned. Forward 1.200 and back -1.204 give (1.200 + 1.204) / 2 =
            // 1.202, kept in the direction met first.
            if (auto same = made.find({start, end}); same != made.end()) {
                Pending& o = pending[same->second];
                o.dh = (dh + o.dh) / 2.0;
                o.length = (length + o.length) / 2.0;
            } else if (auto reversed = made.find({end, start}); reversed != made.end()) {
                Pending& o = pending[reversed->second];
                o.dh = (o.dh - dh) / 2.0;
                o.length = (length + o.length) / 2.0;
            } else {
                // The pair copies the names before the next line moves them away, and
                // pending.size() is the index the new entry is about to get.
                made.emplace(std::make_pair(start, end), pending.size());
                pending.push_back(Pending{std::move(start), std::move(end), dh, length});
            }
        }

        // A section without length would get an infinite weight: it is left out, and said so.
        std::vector<Pending> kept;
        for (Pending& o : pending) {
            if (o.length > 0.0) {
                kept.push_back(std::move(o));
                continue;
            }
            // The names are GBK bytes, so the UTF-8 literals are converted before being joined to
            // them.
            Show(Utf8ToAnsi("测段<") + o.start + Utf8ToAnsi(" -- ") + o.end + Utf8ToAnsi(">长度为0，未参加平差。"));
        }
        // Names come from the kept sections alone, so a point reached just by dropped sections
        // does not become an unknown without observations.
        for (const Pending& o : kept)
            if (engine_.FindOrAddPoint(o.start) < 0 || engine_.FindOrAddPoint(o.end) < 0) return kNoMemory;

        if (!engine_.Size(static_cast<int>(kept.size()))) {
            engine_.Reset();
            return kNoMemory;
        }
        engine_.SetKnownCount(known);
        engine_.SetClosureCoefficient(settings_.closureCoefficient);
        for (int i = 0; i < slots; ++i) {
            COORDINATE point;
            if (!GetRecord(&point, i)) continue;
            // Empty names were not entered, so an unused slot gives -1 and is passed over. For a
            // name in two slots the height is set twice, the later slot last.
            const int index = engine_.FindPoint(ondrava::FieldName(point.Name));
            if (index >= 0 && index < known) engine_.SetHeight(index, point.Z);
        }
        for (const Pending& o : kept) {
            // By stations, a section of 4 weighs 1 / 4 = 0.25. By length, metres become
            // kilometres: 2500 m weighs 1000 / 2500 = 0.4. The filter above keeps the divisor
            // above zero.
            const double weight = settings_.weighting == 1 ? 1.0 / o.length : 1000.0 / o.length;
            engine_.AddObservation(engine_.FindPoint(o.start), engine_.FindPoint(o.end), o.dh, weight);
        }
        return engine_.ObservationCount();
    } catch (const std::bad_alloc&) {
        engine_.Reset();
        return kNoMemory;
    }
}

// ---- Files ----

int CLevelNetwork::WriteSettings(ondrava::ByteWriter* out, int version) const {
    if (out == nullptr) return -1;
    if (version < 0) version = Version();
    bool ok = out->WriteMaskedInt32(settings_.grade, version) &&
              out->WriteMaskedInt32(settings_.instrumentType, version) &&
              out->WriteMaskedInt32(settings_.weighting, version);
    int written = 12;
    if (ok && version >= kCoefficientFromVersion) {
        ok = out->WriteMaskedDouble(settings_.closureCoefficient, version);
        written += 8;
    }
    return ok ? written : kNoMemory;
}

int CLevelNetwork::WriteSettingsToFile() {
    // Shared ending for failures: it shows the message, sets the flag that makes Close save the
    // job, and hands the code through.
    const auto fail = [this](int code) {
        ondrava::ShowUtf8Message("不能保存文件.", MB_OK);
        SetModifiedFlags(ModifiedFlags() | 4);
        return code;
    };
    if (Path().empty()) return fail(ondrava::kCannotOpen);
    std::vector<unsigned char> bytes;
    if (ondrava::ReadWholeFile(Path(), &bytes, INT_MAX) != ondrava::WholeFileResult::kRead)
        return fail(ondrava::kCannotOpen);
    // A file that another program replaced since it was read has another layout: writing into it
    // would damage it.
    if (bytes.size() < kHeaderBytes || ((bytes[2] << 8) | bytes[3]) != Version()) return fail(kDamaged);
    constexpr std::size_t kSettingsAt = kHeaderBytes + kKnownSlots * kRecordBytes;
    // Four 0xFF bytes here are the end mark, by the same test ParseNetworkPart uses, and not a
    // grade.
    if (bytes.size() < kSettingsAt + 4 || AllBytesAre(bytes.data() + kSettingsAt, 4, 0xFF)) {
        // No settings block to replace: the job is written whole.
        const int saved = Save();
        if (saved < 0) SetModifiedFlags(ModifiedFlags() | 4);
        return saved;
    }
    // Taken before the move below empties bytes. It is compared afterwards, because a block that
    // made the file grow did not replace an existing one.
    const std::size_t size = bytes.size();
    ondrava::ByteWriter out(std::move(bytes), kSettingsAt);
    // The version check above has shown that the file and the store agree, so the store's layout
    // (-1) is the file's own.
    const int written = WriteSettings(&out, -1);
    if (written < 0) return fail(written);
    if (out.Size() != size) return fail(kDamaged); // the block ran past the end of the file
    if (!ondrava::WriteFileAtomically(Path(), out.Bytes()).Succeeded()) return fail(ondrava::kCommitFailed);
    return written;
}

int CLevelNetwork::RefusedContent() const {
    // A grade stored as four 0xFF bytes reads back as a file without network part: every section
    // after it would be lost. No grade the program offers comes near it; only a foreign file can.
    unsigned char grade[4];
    // Builds the big-endian bytes and masks them as the file would hold them. With the mask 0xBF,
    // the refused grade has four bytes of 0x40, as 0x40 XOR 0xBF is 0xFF.
    for (int i = 0; i < 4; ++i)
        grade[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(settings_.grade) >> (24 - 8 * i));
    ondrava::MaskBytes(grade, 4, kSaveVersion);
    if (AllBytesAre(grade, 4, 0xFF)) {
        ondrava::ShowUtf8Message("不能保存文件.", MB_OK);
        return kNameRefused;
    }
    // The end name needs no such test, because the reader looks for the end of the list in the
    // first 12 bytes of a section.
    for (const LevelSectionEntry& entry : sections_)
        if (ondrava::NameEndsNetworkFile(entry.section.StartName, kSaveVersion)) {
            Show(Utf8ToAnsi("点名<") + std::string(ondrava::FieldName(entry.section.StartName)) +
                 Utf8ToAnsi(">不能保存到文件，请修改。"));
            return kNameRefused;
        }
    return 0;
}

int CLevelNetwork::WriteNetwork(ondrava::ByteWriter* out, int oldVersion) {
    // The stations are held with the store's version; the file is written with 116.
    if (oldVersion != kSaveVersion) {
        for (LevelSectionEntry& entry : sections_)
            for (LEVEL_STATION& station : entry.stations) {
                // The first call undoes the old scrambling and the second applies the new one.
                // This changes the held stations in place, so PlainStation decodes them correctly
                // only with version 116 from here on.
                ScrambleLevelNetRecord(&station, 0, oldVersion);
                ScrambleLevelNetRecord(&station, 0, kSaveVersion);
            }
        if (!sections_.empty()) SetModifiedFlags(ModifiedFlags() | 2);
    }
    if (WriteSettings(out, kSaveVersion) < 0) return kNoMemory;
    for (const LevelSectionEntry& entry : sections_) {
        // A copy is scrambled so that the held section stays plain. The stations already have
        // their file form and go out unchanged.
        LEVEL_SECTION stored = entry.section;
        ScrambleLevelNetRecord(&stored, 1, kSaveVersion);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&stored);
        // Keeps the station bytes of one section within the int range: at most INT_MAX / 32 =
        // 67108863 stations.
        if (entry.stations.size() > static_cast<std::size_t>(INT_MAX / kStationBytes)) return kNoMemory;
        // The file takes 12 of the 13 bytes of each name and puts FirstBackStaff (offset 32)
        // before Date (offset 28), unlike the struct.
        const bool ok = out->WriteBytes(bytes, 12) && out->WriteBytes(bytes + 13, 12) &&
                        out->WriteBytes(bytes + 32, 4) && out->WriteBytes(bytes + 28, 4) &&
                        out->WriteMaskedInt32(static_cast<std::int32_t>(entry.stations.size()), kSaveVersion) &&
                        out->WriteBytes(entry.stations.data(), entry.stations.size() * kStationBytes);
        if (!ok) return kNoMemory;
    }
    if (!out->WriteFill(0xFF, kLevelEndMarkBytes)) return kNoMemory;
    return static_cast<int>(std::min<std::size_t>(out->Position(), INT_MAX));
}

// Returns 0 when there is no network part, a negative code on failure, and otherwise the position
// reached. Sections go straight into sections_, so those read before a failure are still there on
// return.
int CLevelNetwork::ParseNetworkPart(ondrava::ByteReader* in) {
    if (in->Remaining() == 0) return 0;
    const int version = Version();
    unsigned char raw[12];
    // Looks at up to four bytes to tell an end mark from a grade; the seek below steps back so
    // that the grade is read as a number.
    const std::size_t head = std::min<std::size_t>(in->Remaining(), 4);
    in->ReadBytes(raw, head);
    if (AllBytesAre(raw, head, 0xFF)) return 0; // an end mark: the file has no network part
    if (head < 4) return kDamaged;
    in->Seek(in->Position() - 4);
    std::int32_t grade, instrument, weighting;
    // Files below version 82 hold no coefficient, so the current setting is kept for them.
    double coefficient = settings_.closureCoefficient;
    if (!in->ReadMaskedInt32(&grade, version) || !in->ReadMaskedInt32(&instrument, version) ||
        !in->ReadMaskedInt32(&weighting, version) ||
        (version >= kCoefficientFromVersion && !in->ReadMaskedDouble(&coefficient, version)))
        return kDamaged;
    // Assigned after every read has succeeded, so a block cut short leaves the settings untouched.
    settings_.grade = grade;
    settings_.instrumentType = instrument;
    settings_.weighting = weighting;
    settings_.closureCoefficient = coefficient;

    while (in->Remaining() > 0) {
        const std::size_t left = in->Remaining();
        if (left < 12) {
            // What is left of the end mark ends the file; anything else is a section cut short.
            in->ReadBytes(raw, left);
            if (!AllBytesAre(raw, left, 0xFF)) return kDamaged;
            break;
        }
        in->ReadBytes(raw, 12);
        // Tests the bytes as stored, before unscrambling. The end mark has 0xFF at bytes 4 to 7; a
        // start name that would look like an end is refused on saving by RefusedContent.
        if (raw[0] == 0 || AllBytesAre(raw + 4, 4, 0xFF)) break;
        LevelSectionEntry entry;
        auto* stored = reinterpret_cast<unsigned char*>(&entry.section);
        // The entry starts zeroed and 12 bytes are copied per name, which leaves the 13th byte of
        // each field as its terminator.
        std::memcpy(stored, raw, 12);
        unsigned char count[4];
        if (!in->ReadBytes(stored + 13, 12) || !in->ReadBytes(stored + 32, 4) || !in->ReadBytes(stored + 28, 4) ||
            !in->ReadBytes(count, 4))
            return kDamaged;
        ScrambleLevelNetRecord(&entry.section, 1, version);
        // Judged against the bytes left and the station size before resize, so a damaged count is
        // turned away before memory is requested for it.
        const std::optional<ondrava::ItemCount> stations =
            ondrava::ReadItemCount(count, version, in->Remaining(), kStationBytes);
        if (!stations) return kDamaged;
        try {
            entry.stations.resize(static_cast<std::size_t>(stations->count));
        } catch (const std::bad_alloc&) {
            ondrava::ShowUtf8Message("内存不足， 不能建立站点", MB_OK);
            ShowAppendFailure("不能增加测站 ", kNoMemory);
            return kNoMemory;
        }
        // The readings stay scrambled with the file's version, which PlainStation undoes whenever
        // it reads one.
        in->ReadBytes(entry.stations.data(), entry.stations.size() * kStationBytes);
        try {
            sections_.push_back(std::move(entry));
        } catch (const std::bad_alloc&) {
            ShowAppendFailure("不能增加测段 ", kNoMemory);
            return kNoMemory;
        }
        if (stations->last) break;
    }
    return static_cast<int>(std::min<std::size_t>(in->Position(), INT_MAX));
}
