#include "files/section_file.h"

#include "model/chainage.h"
#include "model/geometry.h"
#include "model/tunnel_break.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace {

using ondrava::IsGreaterNanLast;
using ondrava::IsLessNanLast;

constexpr int kWriteVersion = ondrava::kCurrentFormatVersion;
// A name or text field holds 12 bytes of text and its terminator.
constexpr std::size_t kFieldBytes = 12;
// Bytes of a section header's name field.
constexpr int kPrefixByte = 3;
constexpr int kRepeatedByte = 6;
constexpr int kLayerByte = 8;
// "未定义" in GBK: an empty template name.
constexpr char kUndefinedName[] = "\xCE\xB4\xB6\xA8\xD2\xE5";
constexpr char kItemName[] = "~ITEM";

// ---- Fields ----

// The text of a 13-byte record field: at most 12 bytes, up to its first zero.
std::string_view FieldText(const char* field) {
    return std::string_view(field, strnlen(field, kFieldBytes));
}

// The length of text kept in `room` bytes: all of it when it fits (its bytes stay as they are, even a
// lone lead byte read from a file), else cut on a whole GBK character.
std::size_t KeptLength(std::string_view text, std::size_t room) {
    return text.size() <= room ? text.size() : ondrava::GbkFitLength(text, room);
}

// Puts text into a 13-byte record field, at most 12 bytes, zero-filled.
void SetField(char* field, std::string_view text) {
    std::memset(field, 0, kFieldBytes + 1);
    const std::size_t length = KeptLength(text, kFieldBytes);
    if (length > 0) std::memcpy(field, text.data(), length);
}

// Copies text into a zero-terminated member of N bytes.
template <std::size_t N> void SetText(char (&out)[N], std::string_view text) {
    std::memset(out, 0, N);
    const std::size_t length = KeptLength(text, N - 1);
    if (length > 0) std::memcpy(out, text.data(), length);
}

template <std::size_t N> std::string_view TextOf(const char (&text)[N]) {
    return std::string_view(text, strnlen(text, N));
}

bool IsSectionHeader(const COORDINATE& record) {
    return record.Name[0] == '~' && record.Name[1] == 'M';
}

bool IsItemRecord(const COORDINATE& record) {
    return FieldText(record.Name) == kItemName;
}

// The integer part of a double, clamped to the int range; NaN gives 0.
int ClampToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// ---- Stations ----

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Characters of the two flag columns of a station text, which never belong to the prefix.
bool IsFlag(char c) {
    return c == ' ' || c == '+' || c == '-' || c == '*';
}

struct Station {
    double x = ondrava::kNoChainage; // the station; a text without digits shows none
    char prefix[2] = {};
};

// The station a chainage text shows and the prefix letters before its kilometres. The kilometres are
// the first run of digits or, with kilometresBeforeLastPlus, the digits just before the last '+';
// the metres are the number after that '+'. A text without such a '+' is the station as a plain
// number. The second column's '-' makes the station negative.
Station ReadStation(std::string_view text, bool kilometresBeforeLastPlus) {
    Station station;
    text = text.substr(0, text.find('\0'));
    const std::size_t firstDigit = std::find_if(text.begin(), text.end(), IsDigit) - text.begin();
    if (firstDigit == text.size()) return station;
    const std::size_t lastPlus = text.rfind('+');
    std::size_t kmStart = firstDigit;
    if (lastPlus == std::string_view::npos || lastPlus < firstDigit) {
        station.x = ondrava::ParseDoubleC(text.substr(firstDigit));
    } else {
        std::size_t kmEnd = firstDigit;
        if (kilometresBeforeLastPlus) {
            kmEnd = kmStart = lastPlus;
            while (kmStart > 0 && IsDigit(text[kmStart - 1]))
                --kmStart;
        } else {
            while (kmEnd < text.size() && IsDigit(text[kmEnd]))
                ++kmEnd;
        }
        const double km = ondrava::ParseDoubleC(text.substr(kmStart, kmEnd - kmStart));
        station.x = km * 1000.0 + ondrava::ParseDoubleC(text.substr(lastPlus + 1));
    }
    if (text.size() > 1 && text[1] == '-') station.x = -station.x;
    // The one or two letters just before the kilometres; the flag columns are not taken.
    int taken = 0;
    for (std::size_t i = kmStart >= 2 ? kmStart - 2 : 0; i < kmStart; ++i)
        if (!IsFlag(text[i])) station.prefix[taken++] = text[i];
    return station;
}

// The chainage text of a section header: empty for a station that is not finite or of magnitude 1e9
// or more (no chainage), else the station with the prefix of bytes 3-4.
template <std::size_t N> void ReadChainageText(char (&out)[N], const COORDINATE& header) {
    const double x = header.X;
    std::string text;
    if (std::isfinite(x) && std::fabs(x) < ondrava::kNoChainage) {
        const std::string prefix(header.Name + kPrefixByte, strnlen(header.Name + kPrefixByte, 2));
        text = ondrava::FormatChainageText(header.Name[kRepeatedByte] == '+', false, x, prefix.c_str());
    }
    SetText(out, text);
}

COORDINATE HeaderRecord(std::string_view chainageText, std::string_view name, double chainage, double z,
                        bool tunnel) {
    COORDINATE header{};
    header.Name[0] = '~';
    header.Name[1] = 'M';
    const Station station = ReadStation(chainageText, tunnel);
    std::memcpy(header.Name + kPrefixByte, station.prefix, sizeof station.prefix);
    if (tunnel) {
        // The repeated-zone mark stands in the text's second column; otherwise the first column goes
        // there as it is.
        if (chainageText.size() > 1 && chainageText[1] == '+')
            header.Name[kRepeatedByte] = '+';
        else if (!chainageText.empty())
            header.Name[kRepeatedByte] = chainageText[0];
    } else {
        const std::size_t first = chainageText.find('+');
        if (first != std::string_view::npos && chainageText.find('+', first + 1) != std::string_view::npos)
            header.Name[kRepeatedByte] = '+';
    }
    SetField(header.Text, name);
    header.X = station.x;
    header.Y = chainage;
    header.Z = z;
    return header;
}

COORDINATE Record(std::string_view name, std::string_view text, double x, double y, double z) {
    COORDINATE record{};
    SetField(record.Name, name);
    SetField(record.Text, text);
    record.X = x;
    record.Y = y;
    record.Z = z;
    return record;
}

// Inserts before the first element that `before` puts after the new one: equal keys keep their order.
template <typename T, typename Before> int InsertOrdered(std::vector<T>& list, T item, Before before) {
    try {
        const auto at = std::upper_bound(list.begin(), list.end(), item, before);
        const auto inserted = list.insert(at, std::move(item));
        return static_cast<int>(inserted - list.begin());
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// Appends the records of a file to the pending output made by Save and commits it; a failed write
// drops the output, so the old file stays.
int WriteRecords(CPointFile& file, const char* path, const std::vector<COORDINATE>& records) {
    file.ClearRecords();
    if (file.Save(path, kWriteVersion) < 0) return 0;
    for (const COORDINATE& record : records) {
        if (file.WriteRecord(record, kWriteVersion) < 0) {
            file.DiscardOutput();
            return 0;
        }
    }
    return file.CloseFile() == 1 ? 1 : 0;
}

// The record list becomes `records`, as a file written from them would load. Returns their count,
// or -5 without memory (the list is then empty: the sections are still the data).
int ReplaceRecords(CPointFile& file, const std::vector<COORDINATE>& records) {
    file.ClearRecords();
    if (!file.ReserveRecords(static_cast<int>(std::min<std::size_t>(records.size(), CRecordArray::kMaxSlots))))
        return -5;
    for (const COORDINATE& record : records) {
        if (file.AddRecord(record, -1) < 0) {
            file.ClearRecords();
            return -5;
        }
    }
    return file.GetRecordCount();
}

double TunnelPointAzimuth(const TUNNEL_MEASURED_POINT& point) {
    return ondrava::ComputeDistanceAzimuth(point.sectionHeight, point.sectionOffset).azimuth;
}

} // namespace

// ---- Measured cross sections ----

CSectionFile::CSectionFile() = default;

CSectionFile::~CSectionFile() {
    ClearSections();
}

MEASURED_SECTION* CSectionFile::GetSection(int index) {
    if (index < 0 || index >= GetSectionCount()) return nullptr;
    return &sections_[index];
}

int CSectionFile::AddSection(MEASURED_SECTION section) {
    return InsertOrdered(sections_, std::move(section), [](const MEASURED_SECTION& a, const MEASURED_SECTION& b) {
        return IsLessNanLast(a.chainage, b.chainage);
    });
}

void CSectionFile::ClearSections() {
    sections_.clear();
}

int CSectionFile::ParseRecords() {
    const bool relative = Kind() == DFK_RELATIVE_SECTIONS;
    const int count = GetRecordCount();
    int current = -1;
    try {
        for (int i = 0; i < count;) {
            COORDINATE first;
            if (!GetRecord(&first, i)) {
                ++i;
                continue;
            }
            if (IsSectionHeader(first)) {
                MEASURED_SECTION section;
                section.chainage = first.Y;
                SetText(section.name, FieldText(first.Text));
                ReadChainageText(section.chainageText, first);
                section.centerGroundElevation = first.Z;
                current = AddSection(std::move(section));
                if (current < 0) return -1;
                ++i;
                continue;
            }
            if (current < 0) { // before the first section
                ++i;
                continue;
            }
            int j = i + 1;
            COORDINATE second;
            while (j < count && !GetRecord(&second, j))
                ++j;
            if (j >= count) break; // a point cut short at the end
            // A point without its second record: the header after it opens the next section and is
            // not taken as the second record of a point.
            if (IsSectionHeader(second)) {
                i = j;
                continue;
            }
            MEASURED_SECTION& section = sections_[current];
            MEASURED_POINT point;
            SetText(point.name, FieldText(first.Name));
            SetText(point.name2, FieldText(second.Name));
            point.chainageDifference = ondrava::ParseDoubleC(FieldText(first.Text));
            point.X = first.X;
            point.Y = first.Y;
            point.Z = relative ? first.Z + section.centerGroundElevation : first.Z;
            point.secondX = second.X;
            point.offset = second.Y;
            point.designElevation = second.Z;
            if (InsertOrdered(section.points, point, [](const MEASURED_POINT& a, const MEASURED_POINT& b) {
                    return IsLessNanLast(a.offset, b.offset);
                }) < 0)
                return -1;
            i = j + 1;
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    SetModifiedFlags(0);
    return GetSectionCount();
}

int CSectionFile::BuildRecords(std::vector<COORDINATE>* out) const {
    // A relative file keeps its kind: its elevations go back relative to the centre value written in
    // their section's header, so that loading adds the same value once.
    const bool relative = Kind() == DFK_RELATIVE_SECTIONS;
    std::vector<COORDINATE>& records = *out;
    records.clear();
    try {
        for (const MEASURED_SECTION& section : sections_) {
            const double centre = section.centerGroundElevation;
            records.push_back(HeaderRecord(TextOf(section.chainageText), TextOf(section.name), section.chainage,
                                           centre, false));
            for (const MEASURED_POINT& point : section.points) {
                records.push_back(Record(TextOf(point.name), ondrava::FormatC("%5.3f", point.chainageDifference),
                                         point.X, point.Y, relative ? point.Z - centre : point.Z));
                records.push_back(Record(TextOf(point.name2), {}, point.secondX, point.offset, point.designElevation));
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int CSectionFile::Write(const char* path) {
    std::vector<COORDINATE> records;
    if (BuildRecords(&records) != 1) return 0;
    return WriteRecords(*this, path, records);
}

int CSectionFile::LayOutRecords() {
    std::vector<COORDINATE> records;
    if (BuildRecords(&records) != 1) return -5;
    return ReplaceRecords(*this, records);
}

// ---- Tunnel sections ----

CTunnelSectionFile::CTunnelSectionFile() = default;

CTunnelSectionFile::~CTunnelSectionFile() {
    ClearSections();
}

TUNNEL_MEASURED_SECTION* CTunnelSectionFile::GetSection(int index) {
    if (index < 0 || index >= GetSectionCount()) return nullptr;
    return &sections_[index];
}

int CTunnelSectionFile::AddSection(TUNNEL_MEASURED_SECTION section) {
    return InsertOrdered(sections_, std::move(section),
                         [](const TUNNEL_MEASURED_SECTION& a, const TUNNEL_MEASURED_SECTION& b) {
                             return IsLessNanLast(a.chainage, b.chainage);
                         });
}

void CTunnelSectionFile::ClearSections() {
    sections_.clear();
}

int CTunnelSectionFile::ParseRecords() {
    const int count = GetRecordCount();
    try {
        for (int i = 0; i < count;) {
            COORDINATE header;
            if (!GetRecord(&header, i) || !IsSectionHeader(header)) {
                ++i;
                continue;
            }
            ++i;
            COORDINATE data;
            if (i >= count) break; // a header without its data record
            if (!GetRecord(&data, i)) continue;
            // A header without its data record is dropped: the header after it opens the next section
            // and is not taken as the data of this one.
            if (IsSectionHeader(data)) continue;
            ++i;

            TUNNEL_MEASURED_SECTION section;
            section.chainage = header.Y;
            SetText(section.name, FieldText(header.Text));
            ReadChainageText(section.chainageText, header);
            section.layer = static_cast<std::uint8_t>(header.Name[kLayerByte]);
            section.headerInteger = ClampToInt(header.Z);
            const std::string_view start = FieldText(data.Name);
            const std::string_view end = FieldText(data.Text);
            SetText(section.startTemplate, start.empty() ? std::string_view(kUndefinedName) : start);
            SetText(section.endTemplate, end.empty() ? std::string_view(kUndefinedName) : end);
            section.crownHeight = data.X;
            section.designLineOffset = data.Y;
            section.archHeight = data.Z;

            COORDINATE record;
            while (i < count && GetRecord(&record, i) && IsItemRecord(record)) {
                section.items.push_back(MODEL_ITEM{record.X, record.Y, record.Z, 0.0});
                ++i;
            }

            // Points, three records each, up to an empty record, the next section or the end.
            while (i < count) {
                COORDINATE group[3];
                int got = 0;
                while (got < 3 && i + got < count && GetRecord(&group[got], i + got) && !IsSectionHeader(group[got]))
                    ++got;
                if (got < 3) { // an incomplete triple is dropped; scanning goes on where it stopped
                    i += got;
                    break;
                }
                i += 3;
                TUNNEL_MEASURED_POINT point;
                SetText(point.name, FieldText(group[0].Name));
                point.chainageDifference = ondrava::ParseDoubleC(FieldText(group[0].Text));
                point.X = group[0].X;
                point.Y = group[0].Y;
                point.Z = group[0].Z;
                SetText(point.name2, FieldText(group[1].Name));
                point.sectionHeight = group[1].X;
                point.sectionOffset = group[1].Y;
                point.offset = group[1].Z;
                point.furtherValue = ondrava::ParseDoubleC(FieldText(group[2].Name));
                point.nearestSegment = ondrava::ParseIntC(FieldText(group[2].Text));
                point.verticalBreak = group[2].X;
                point.horizontalBreak = group[2].Y;
                point.radialBreak = group[2].Z;
                // Descending azimuth; equal azimuths keep the file's order.
                if (InsertOrdered(section.points, point, [](const TUNNEL_MEASURED_POINT& a, const TUNNEL_MEASURED_POINT& b) {
                        return IsGreaterNanLast(TunnelPointAzimuth(a), TunnelPointAzimuth(b));
                    }) < 0)
                    return -1;
            }
            if (AddSection(std::move(section)) < 0) return -1;
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    SetModifiedFlags(0);
    return GetSectionCount();
}

int CTunnelSectionFile::BuildRecords(std::vector<COORDINATE>* out) const {
    std::vector<COORDINATE>& records = *out;
    records.clear();
    try {
        for (const TUNNEL_MEASURED_SECTION& section : sections_) {
            COORDINATE header =
                HeaderRecord(TextOf(section.chainageText), TextOf(section.name), section.chainage, section.archHeight, true);
            header.Name[kLayerByte] = static_cast<char>(section.layer);
            records.push_back(header);
            records.push_back(Record(TextOf(section.startTemplate), TextOf(section.endTemplate), section.crownHeight,
                                     section.designLineOffset, section.archHeight));
            for (const MODEL_ITEM& item : section.items)
                records.push_back(Record(kItemName, {}, item.dx, item.dy, item.radius));
            for (const TUNNEL_MEASURED_POINT& point : section.points) {
                records.push_back(Record(TextOf(point.name), ondrava::FormatC("%5.3f", point.chainageDifference),
                                         point.X, point.Y, point.Z));
                records.push_back(
                    Record(TextOf(point.name2), {}, point.sectionHeight, point.sectionOffset, point.offset));
                records.push_back(Record(ondrava::FormatC("%9.7f", point.furtherValue),
                                         ondrava::FormatC("%d", static_cast<int>(point.nearestSegment)),
                                         point.verticalBreak, point.horizontalBreak, point.radialBreak));
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int CTunnelSectionFile::Write() {
    std::vector<COORDINATE> records;
    if (BuildRecords(&records) != 1) return 0;
    SetKind(DFK_TUNNEL_SECTION_HEADER);
    return WriteRecords(*this, nullptr, records);
}

int CTunnelSectionFile::LayOutRecords() {
    std::vector<COORDINATE> records;
    if (BuildRecords(&records) != 1) return -5;
    return ReplaceRecords(*this, records);
}

void CTunnelSectionFile::ComputeOverUnderBreak(TUNNEL_MEASURED_SECTION* section, bool closeBreak) {
    ondrava::ComputeOverUnderBreak(section, closeBreak);
}
