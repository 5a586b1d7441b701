#include "files/record_file.h"

#include "model/scramble.h"
#include "platform/atomic_file.h"
#include "platform/message_sink.h"
#include "platform/byte_order.h"
#include "platform/number_text.h"
#include "platform/result_codes.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string_view>

namespace ondrava {

COORDINATE* ScrambleCoordinate(COORDINATE* rec, int version) noexcept {
    return static_cast<COORDINATE*>(ScrambleRecordImage(rec, RK_CONTROL_POINTS, version));
}

char* ScrambleText(char* text, int len, int version) noexcept {
    if (text == nullptr || len <= 0) return text;
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    MaskBytes(bytes, static_cast<std::size_t>(len), version);
    std::reverse(bytes, bytes + len);
    return text;
}

char* GetDataFilePattern(char* buffer, int kind) noexcept {
    if (buffer == nullptr) return buffer;
    static constexpr const char* kPatterns[] = {"*.pt",  "*.crd", "*.crd", "*.ld",  "*.crd", "*.crd",
                                                "*.ptd", "*.pts", "*.ptt", "*.sd",  "*.td"};
    const char* pattern = (kind >= -1 && kind <= 9) ? kPatterns[kind + 1] : "";
    std::strcpy(buffer, pattern);
    return buffer;
}

void IncrementPointName(char* name, unsigned maxLen) noexcept {
    if (name == nullptr) return;
    const std::size_t limit = std::min<unsigned>(maxLen, 12);
    const std::size_t len = std::strlen(name);
    std::size_t p = len;
    while (p > 0 && name[p - 1] >= '0' && name[p - 1] <= '9')
        --p;
    // The trailing number without its leading zeros; the next number has as many digits, one more
    // when they are all nines, and is 1 when there are none.
    std::size_t significant = p;
    while (significant < len && name[significant] == '0')
        ++significant;
    const std::size_t oldDigits = len - significant;
    const bool allNines = std::all_of(name + significant, name + len, [](char c) { return c == '9'; });
    const std::size_t numberDigits = oldDigits == 0 ? 1 : oldDigits + (allNines ? 1 : 0);

    // The result is built only as far as the limit can keep it (and one byte more, to see whether the
    // cut splits a character); `total` counts its full length.
    char out[16];
    std::size_t total = 0;
    auto emit = [&](char c) {
        if (total < sizeof out) out[total] = c;
        ++total;
    };
    for (std::size_t i = 0; i < p; ++i)
        emit(name[i]);
    if (p + numberDigits < len)
        for (std::size_t i = p + numberDigits; i < len; ++i)
            emit('0');
    if (total + numberDigits < limit) {
        // Here numberDigits < 12, so the old number fits into a small buffer.
        char number[16];
        if (oldDigits == 0) {
            number[0] = '1';
        } else if (allNines) {
            number[0] = '1';
            std::memset(number + 1, '0', oldDigits);
        } else {
            std::memcpy(number, name + significant, oldDigits);
            std::size_t i = oldDigits;
            while (number[i - 1] == '9')
                number[--i] = '0';
            ++number[i - 1];
        }
        for (std::size_t i = 0; i < numberDigits; ++i)
            emit(number[i]);
    }
    std::size_t length = total;
    if (total > limit) length = GbkFitLength(std::string_view(out, std::min(total, limit + 1)), limit);
    std::memcpy(name, out, length);
    name[length] = '\0';
}

bool IsEmptySlot(const unsigned char* slot) noexcept {
    const unsigned char terminator = slot[12];
    return terminator == 0xFF || (terminator != 0 && (slot[0] == 0xFF || slot[1] == 0xFF));
}

} // namespace ondrava

using ondrava::kCommitFailed;
using ondrava::kDamaged;
using ondrava::kNoMemory;

namespace {

using ondrava::IsEmptySlot;
using ondrava::ScrambleCoordinate;

constexpr int kCurrentVersion = ondrava::kCurrentFormatVersion;

unsigned char* StoredBytes(const CRecordArray& records, int index) {
    return static_cast<unsigned char*>(records.GetAt(index));
}

// Gives the list room for `capacity` slots without the usual slack, so that a load allocates no more
// than the file's slots need. false when memory runs out (the list is unchanged).
bool ReserveExactly(CRecordArray& records, int capacity) {
    if (capacity <= records.capacity) return true;
    if (capacity > CRecordArray::kMaxSlots) return false; // the list could not hold them all
    void** table = new (std::nothrow) void*[capacity]();
    if (table == nullptr) return false;
    if (records.count > 0) std::memcpy(table, records.items, sizeof(void*) * records.count);
    delete[] records.items;
    records.items = table;
    records.capacity = capacity;
    return true;
}

void ShowAddFailure(int code) {
    ondrava::ShowUtf8Message(ondrava::FormatC("不能增加已知点 %d", code), MB_OK);
}

// A record in memory: a slot that holds one whose byte 12 is not the empty mark.
bool HoldsRecord(const unsigned char* stored) {
    return stored != nullptr && stored[12] != 0xFF;
}

// A record whose name fills its 13 bytes without a terminator, and whose stored name starts with 0xFF
// (a name byte 0x40 masked at version 116), would read back as an empty slot. Every reader stops a
// name at its 12-byte field end, so storing its byte 12 as 0 keeps the record whole.
void KeepReadable(unsigned char* stored) {
    if (IsEmptySlot(stored)) stored[12] = 0;
}

bool AllBytesAre(const unsigned char* bytes, std::size_t count, unsigned char value) {
    return std::all_of(bytes, bytes + count, [value](unsigned char b) { return b == value; });
}


} // namespace

CPointFile::CPointFile(int fixedSlots) : version_(kCurrentVersion), fixedSlots_(fixedSlots) {}

CPointFile::~CPointFile() {
    Close();
}

// ---- Records ----

int CPointFile::AddRecord(COORDINATE rec, int index) {
    auto* stored = new (std::nothrow) COORDINATE(rec);
    if (stored == nullptr) return kNoMemory;
    ScrambleCoordinate(stored, version_);
    const int position = records_.InsertAt(index, stored);
    if (position < 0) {
        delete stored;
        return kNoMemory;
    }
    modified_ |= 1;
    return position;
}

int CPointFile::DeleteRecord(int index) {
    if (index < 0 || index >= records_.count) return -1;
    delete static_cast<COORDINATE*>(records_.GetAt(index));
    records_.RemoveAt(index);
    modified_ |= 1;
    return 1;
}

int CPointFile::ClearRecords() {
    for (int i = records_.count - 1; i >= 0; --i) {
        const int result = DeleteRecord(i);
        if (result < 0) return result;
    }
    byteCount_ = kHeaderBytes;
    return 0;
}

int CPointFile::GetRecord(COORDINATE* out, int index) const {
    if (out == nullptr) return 0;
    *out = COORDINATE{};
    const unsigned char* stored = StoredBytes(records_, index);
    if (stored == nullptr || stored[12] == 0xFF) return 0;
    std::memcpy(out, stored, sizeof(COORDINATE));
    ScrambleCoordinate(out, version_);
    return 1;
}

int CPointFile::SetRecord(COORDINATE rec, int index) {
    unsigned char* stored = StoredBytes(records_, index);
    if (stored == nullptr) return 0;
    ScrambleCoordinate(&rec, version_);
    std::memcpy(stored, &rec, sizeof(COORDINATE));
    modified_ = 2;
    return 1;
}

void CPointFile::ConvertRecords(int count, int fromVersion, int toVersion) {
    if (fromVersion == toVersion) return;
    for (int i = 0; i < count; ++i) {
        auto* stored = static_cast<COORDINATE*>(records_.GetAt(i));
        if (stored == nullptr) continue;
        ScrambleCoordinate(stored, fromVersion);
        ScrambleCoordinate(stored, toVersion);
    }
}

// ---- Saving ----

int CPointFile::BuildImage(std::vector<unsigned char>* image, int version) {
    if (version < 0) version = kCurrentVersion;
    if (version == 0 || version > 0xFFFF) return -1;

    // A fixed-slot file is read back slot for slot, and a derived part follows its last slot: more
    // records than slots would be lost on loading and would push the derived part out of place.
    const bool fixed = fixedSlots_ > 0;
    if (fixed && records_.count > fixedSlots_) return -1;
    // A variable file is read up to its first empty slot, so only its records are written; a
    // fixed-slot file keeps its slots, empty ones 0xFF.
    long long slotCount = 0;
    if (fixed) {
        slotCount = fixedSlots_;
    } else {
        for (int i = 0; i < records_.count; ++i)
            if (HoldsRecord(StoredBytes(records_, i))) ++slotCount;
    }
    const long long written = kHeaderBytes + kRecordBytes * slotCount;
    if (written > INT_MAX) return -1;

    try {
        image->assign(static_cast<std::size_t>(written) + kEndMarkBytes, 0xFF);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    unsigned char* out = image->data();
    out[0] = static_cast<unsigned char>(subKind_);
    out[1] = static_cast<unsigned char>(kind_);
    ondrava::PutBigEndianUInt16(out + 2, static_cast<std::uint16_t>(version));

    unsigned char* slot = out + kHeaderBytes;
    for (int i = 0; i < records_.count; ++i) {
        const unsigned char* stored = StoredBytes(records_, i);
        if (HoldsRecord(stored)) {
            COORDINATE record;
            std::memcpy(&record, stored, sizeof record);
            if (version != version_) ScrambleCoordinate(ScrambleCoordinate(&record, version_), version);
            std::memcpy(slot, &record, sizeof record);
            KeepReadable(slot);
        } else if (!fixed) {
            continue;
        }
        slot += kRecordBytes;
    }

    // Only now, with the whole image built, do the records and the version change, together.
    ConvertRecords(records_.count, version_, version);
    version_ = version;
    return static_cast<int>(written);
}

int CPointFile::SaveToMemory(std::vector<unsigned char>* image, int version) {
    if (image == nullptr) return -1;
    return BuildImage(image, version);
}

int CPointFile::Save(const char* path, int version) {
    if (CloseFile() < 0) return kCommitFailed;
    if (path != nullptr) path_ = path;
    if (path_.empty()) return -1;
    std::vector<unsigned char> image;
    const int result = BuildImage(&image, version);
    if (result < 0) return result;
    output_ = ondrava::ByteWriter(std::move(image), static_cast<std::size_t>(result));
    outputPath_ = path_;
    hasOutput_ = true;
    return result;
}

int CPointFile::WriteRecord(COORDINATE rec, int version) {
    if (!hasOutput_) return -1;
    if (version < 0) version = version_;
    unsigned char bytes[kRecordBytes];
    std::memcpy(bytes, &rec, sizeof bytes);
    if (!IsEmptySlot(bytes)) {
        ScrambleCoordinate(reinterpret_cast<COORDINATE*>(bytes), version);
        KeepReadable(bytes);
    }
    if (!output_.WriteBytes(bytes, sizeof bytes)) return kNoMemory;
    return kRecordBytes;
}

int CPointFile::CloseFile() {
    if (hasOutput_) {
        hasOutput_ = false;
        const std::vector<unsigned char> bytes = output_.TakeBytes();
        const std::string target = std::move(outputPath_);
        outputPath_.clear();
        const ondrava::AtomicWriteResult written = ondrava::WriteFileAtomically(target, bytes);
        if (!written.Replaced()) return kCommitFailed;
        modified_ = 0;
        return 1;
    }
    if (hasInput_) {
        hasInput_ = false;
        input_ = ondrava::ByteReader();
        std::vector<unsigned char>().swap(inputBytes_);
        return 1;
    }
    return 0;
}

void CPointFile::DiscardOutput() {
    if (!hasOutput_) return;
    hasOutput_ = false;
    output_ = ondrava::ByteWriter();
    outputPath_.clear();
}

int CPointFile::Close() {
    const int closed = CloseFile();
    if (closed < 0) return closed; // the save failed: keep the records and flags, nothing is lost
    ClearRecords();
    path_.clear();
    version_ = kCurrentVersion;
    modified_ = 0;
    byteCount_ = -1;
    return closed;
}

// ---- Loading ----

int CPointFile::Load(const char* path, bool clear) {
    if (CloseFile() < 0) return kCommitFailed;
    if (clear) ClearRecords();
    if (path != nullptr) path_ = path;
    std::vector<unsigned char> bytes;
    switch (ondrava::ReadWholeFile(path_, &bytes, INT_MAX)) {
    case ondrava::WholeFileResult::kRead: break;
    case ondrava::WholeFileResult::kTooLarge: return kDamaged;
    case ondrava::WholeFileResult::kNoMemory: ShowAddFailure(kNoMemory); return kNoMemory;
    case ondrava::WholeFileResult::kCannotRead: return ondrava::kCannotOpen;
    }
    return Parse(std::move(bytes));
}

int CPointFile::LoadFromMemory(std::span<const unsigned char> bytes, bool clear) {
    if (CloseFile() < 0) return kCommitFailed;
    if (clear) ClearRecords();
    if (bytes.size() > INT_MAX) return kDamaged;
    std::vector<unsigned char> copy;
    try {
        copy.assign(bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        ShowAddFailure(kNoMemory);
        return kNoMemory;
    }
    return Parse(std::move(copy));
}

int CPointFile::Parse(std::vector<unsigned char> bytes) {
    const std::size_t size = bytes.size();
    if (size > INT_MAX || (size > 0 && size < kHeaderBytes)) return kDamaged;

    // Records held before the load stay readable whatever the new file's version is: when the file
    // joins them, the held and the new records are all stored with the current version.
    const int heldCount = records_.count;
    const bool joining = heldCount > 0;
    auto keepOpen = [&](std::size_t position) {
        inputBytes_ = std::move(bytes);
        input_ = ondrava::ByteReader(inputBytes_, position);
        hasInput_ = true;
    };

    int version = kCurrentVersion, kind = kind_, subKind = subKind_;
    if (size > 0) {
        // A negative header word is taken as a file of the current version.
        const std::int32_t word = ondrava::GetBigEndianInt32(bytes.data());
        version = word < 0 ? kCurrentVersion : word & 0xFFFF;
        kind = word < 0 ? 0 : (word >> 16) & 0xFF;
        subKind = word < 0 ? 0 : (word >> 24) & 0xFF;
    }
    if (size == 0 || version == 0) {
        kind_ = kind;
        subKind_ = subKind;
        if (joining) ConvertRecords(heldCount, version_, kCurrentVersion);
        version_ = kCurrentVersion;
        keepOpen(size == 0 ? 0 : kHeaderBytes);
        return 0;
    }

    // First pass: find the records and check the slots, changing nothing.
    const bool fixed = fixedSlots_ > 0;
    const long long limit = fixed ? fixedSlots_ : (fixedSlots_ < 0 ? 1000000000LL : 0);
    long long slotsCounted = 0;
    int newRecords = 0;
    std::size_t position = kHeaderBytes;
    for (long long slot = 0; slot < limit; ++slot) {
        const std::size_t remaining = size - position;
        const unsigned char* stored = bytes.data() + position;
        if (remaining >= static_cast<std::size_t>(kRecordBytes)) {
            if (IsEmptySlot(stored)) {
                if (!fixed) break;
            } else {
                ++newRecords;
            }
            position += kRecordBytes;
            ++slotsCounted;
            continue;
        }
        // A slot cut short: nothing at all, or what is left of the end mark, ends a variable file and
        // is an empty slot of a fixed-slot file (as is every slot after it). Anything else is damage.
        if (remaining != 0 && !AllBytesAre(stored, remaining, 0xFF)) return kDamaged;
        if (fixed) slotsCounted = limit;
        break;
    }
    const long long byteCount = kHeaderBytes + kRecordBytes * slotsCounted;
    if (byteCount > INT_MAX) return kDamaged;

    // Second pass: take the records over, all or none. The table gets exactly the room they need.
    if (static_cast<long long>(heldCount) + newRecords > INT_MAX ||
        !ReserveExactly(records_, heldCount + newRecords)) {
        ShowAddFailure(kNoMemory);
        return kNoMemory;
    }
    const int targetVersion = joining ? kCurrentVersion : version;
    position = kHeaderBytes;
    for (int added = 0; added < newRecords; position += kRecordBytes) {
        const unsigned char* stored = bytes.data() + position;
        if (IsEmptySlot(stored)) continue;
        auto* record = new (std::nothrow) COORDINATE;
        if (record == nullptr) {
            for (int i = records_.count - 1; i >= heldCount; --i) {
                delete static_cast<COORDINATE*>(records_.GetAt(i));
                records_.RemoveAt(i);
            }
            ShowAddFailure(kNoMemory);
            return kNoMemory;
        }
        std::memcpy(record, stored, sizeof *record);
        if (targetVersion != version) ScrambleCoordinate(ScrambleCoordinate(record, version), targetVersion);
        records_.InsertAt(-1, record); // within the reserved room: cannot fail
        ++added;
    }
    if (joining) ConvertRecords(heldCount, version_, kCurrentVersion);
    version_ = targetVersion;
    kind_ = kind;
    subKind_ = subKind;
    byteCount_ = static_cast<int>(byteCount);
    modified_ = 0;
    keepOpen(std::min<std::size_t>(static_cast<std::size_t>(byteCount), size));
    return byteCount_;
}
