#pragma once
// What the ".lev" and ".con" files share beyond the point file they start with: how their records
// are scrambled, which names they cannot keep, and their base CNetworkFile, which saves, loads and
// parses the network part after the point slots for both.
//
// A name run (12 bytes) is XORed with the version's mask and reversed from version 62 and stored
// plain below it, as the point records' names are. A number is reversed always (big-endian on disk)
// and XORed from version 62.

#include "files/record_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ondrava {

class ByteReader;
class ByteWriter;

void ScrambleNameRun(unsigned char* bytes, int version);
void ScrambleNumber(unsigned char* bytes, std::size_t size, int version);
bool AllBytesAre(const unsigned char* bytes, std::size_t count, unsigned char value);

// A section or station name that would end a network file where it starts a record: the loaders stop
// at a record whose first stored byte is 0 or whose stored bytes 4-7 are all 0xFF. At version 116
// these are a name whose 12th byte is 0xBF ("水准点东北部": 部 is B2 BF) and a name with "@@@@" at
// bytes 4-7. `name` is the 12-byte field as held in memory.
bool NameEndsNetworkFile(const char* name, int version);

// The item count after a section's or a station's head: 4 bytes, all 0xFF for the last record of
// the file (no items follow), else a masked big-endian count of items of `itemBytes` each that the
// `remaining` bytes must hold. None for a count that is negative or longer than the file.
struct ItemCount {
    bool last = false;
    std::int32_t count = 0;
};
std::optional<ItemCount> ReadItemCount(unsigned char count[4], int version, std::size_t remaining,
                                       std::size_t itemBytes);

// "<text><code>" for a record that could not be appended.
void ShowAppendFailure(const char* utf8, int code);

} // namespace ondrava

// The base of the level and the plane network stores: a point file (the known points) with a
// network part of its own after the slots. Saving, loading and parsing that part go the same way
// for both; each store gives the part itself.
class CNetworkFile : public CPointFile {
public:
    // Writes the whole job (with the store's file version) to path (null: the store's) and commits
    // it atomically: the file's size, or a negative code. "不能保存文件." is shown for every failure
    // but a refused name, which the store has told already. The file on disk is never left
    // half-written.
    [[nodiscard]] int Save(const char* path = nullptr);
    // The image Save would write, without a path.
    [[nodiscard]] int SaveToMemory(std::vector<unsigned char>* image);
    // Reads a job, replacing the one held (which is not saved): the bytes read; 0 for a file without
    // network part; negative on failure ("文件已损坏，不能读入." for a damaged file), the store then
    // empty and closed.
    int Load(const char* path);
    int LoadFromMemory(std::span<const unsigned char> bytes);

protected:
    CNetworkFile(int fixedSlots, int fileVersion) : CPointFile(fixedSlots), fileVersion_(fileVersion) {}

    // A name the file cannot keep: kNameRefused, the user told; else 0.
    virtual int RefusedContent() const = 0;
    // Writes the network part at out's position with the file version, the records held with
    // oldVersion converted first: the end offset, or kNoMemory.
    virtual int WriteNetwork(ondrava::ByteWriter* out, int oldVersion) = 0;
    // Reads the network part after the slots: the offset read to, 0 when there is none, or a negative
    // code (messages other than that of a damaged file shown). Running out of memory may throw.
    virtual int ParseNetworkPart(ondrava::ByteReader* in) = 0;
    // A job read whole from `in` (null when the file held no bytes to read).
    virtual void NetworkLoaded(const ondrava::ByteReader* in) { static_cast<void>(in); }
    // Forgets the job and closes the point file.
    virtual void Discard() = 0;

private:
    int ParseNetwork(int baseResult);

    int fileVersion_;
};
