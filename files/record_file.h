#pragma once
// Point and record files: a 4-byte header and fixed 52-byte COORDINATE records, the base of the
// section files and of the network stores. Also the program's encoding of user data that every file
// shares: the coordinate and text scramblers.
//
// File layout: sub-kind byte, kind byte (DataFileKind), 16-bit format version (big-endian), then the
// record slots, each a COORDINATE scrambled for that version or 52 bytes 0xFF for an empty slot, then
// 13 bytes 0xFF as an end mark. A derived writer appends its own data after the slots, over the end
// mark.
//
// CPointFile holds the records in memory scrambled with its version. There is no open file handle:
//  - Load reads the whole file into memory and keeps it there with a read position just after the
//    slots, where a derived reader goes on (InputStream).
//  - Save builds the whole new file in memory as a pending output positioned just after the slots,
//    where WriteRecord and derived writers go on (OutputStream). CloseFile commits it atomically:
//    the file on disk is replaced whole, or, when that fails, stays exactly as it was.
// Close, Save, Load and the destructor close a file that is still open (a pending output is
// committed then).
//
// Results: as each function says; -1 cannot open or create, -4 a short or damaged file, -5 no memory,
// -9 the save could not be committed (the old file is untouched).

#include "files/byte_stream.h"
#include "model/record_array.h"
#include "model/records.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What a record file holds: the kind byte of its header, and the argument of GetDataFilePattern.
enum DataFileKind : int {
    DFK_POINT_RECORDS = -1,          // "*.pt"; such a file's header holds 20, 21 or 22
    DFK_STATIONS = 0,                // "*.crd": chainage, X, Y, design elevation, azimuth
    DFK_STATIONS_WITH_EDGES = 1,     // "*.crd": with the left and right edge points
    DFK_SUBGRADE_DESIGN = 2,         // "*.ld"
    DFK_STATIONS_PLAIN = 3,          // "*.crd", no page of its own
    DFK_STATIONS_TEN_COLUMNS = 4,    // "*.crd"
    DFK_COORDINATE_INVERSE = 5,      // "*.ptd": point, X, Y, Z, chainage, offset, design elevation
    DFK_SLOPE_INVERSE = 6,           // "*.pts"
    DFK_TUNNEL_INVERSE = 7,          // "*.ptt": over- and under-break
    DFK_MEASURED_SECTIONS = 8,       // "*.sd"
    DFK_TUNNEL_SECTIONS = 9,         // "*.td"
    DFK_TUNNEL_SECTION_HEADER = 12,  // header kind of a tunnel-section file as it is written
    DFK_RELATIVE_SECTIONS = 15,      // measured sections, point values relative to the centre value
    DFK_POINTS_XYZ = 20,             // point records: X, Y, Z
    DFK_POINTS_CHAINAGE_OFFSET = 21, // chainage, offset (left negative), point elevation
    DFK_POINTS_HEIGHT_DIFFERENCE = 22, // chainage, offset, height difference to the centre stake
};

namespace ondrava {

// Scrambles or unscrambles a COORDINATE in place for `version` (the route store's kind 11): from
// version 62 the name (bytes 0-11) and text (13-24) are masked and reversed; the three doubles are
// masked from version 62 and reversed always. Bytes 12 and 25-27 are never touched. Returns rec.
COORDINATE* ScrambleCoordinate(COORDINATE* rec, int version) noexcept;

// Scrambles or unscrambles a text field of `len` bytes in place: masked from version 62, then
// reversed for every version. Returns text.
char* ScrambleText(char* text, int len, int version) noexcept;

// Writes the file pattern of a kind ("*.pt", "*.crd", ...) into buffer (at least 6 bytes), or an empty
// text for a kind outside -1 to 9. Returns buffer.
char* GetDataFilePattern(char* buffer, int kind) noexcept;

// Turns a point name into the next one by adding 1 to its trailing number (P9 -> P10, P0099 -> P0100,
// ABC -> ABC1). `limit` = min(maxLen, 12): the number is added only when the result stays shorter
// than the limit, and a longer result is cut to the limit on a whole GBK character. `name` is a
// zero-terminated text in a buffer of at least limit + 1 bytes. Nothing happens for null.
void IncrementPointName(char* name, unsigned maxLen) noexcept;

// The stored slot is empty, not a record. Byte 12 (never scrambled) is 0xFF in an empty record and in
// every written empty slot or end mark; byte 12 = 0 (a name's terminator) is always a record, whatever
// its scrambled name bytes are. Other values of byte 12 keep the old mark of 0xFF in byte 0 or 1.
bool IsEmptySlot(const unsigned char* slot) noexcept;

} // namespace ondrava

class CPointFile {
public:
    static constexpr int kHeaderBytes = 4;
    static constexpr int kRecordBytes = 52;
    static constexpr int kEndMarkBytes = 13;

    // fixedSlots: -1 any number of records; n > 0 the file holds exactly n slots.
    explicit CPointFile(int fixedSlots = -1);
    // Close, then frees the record table.
    virtual ~CPointFile();
    CPointFile(const CPointFile&) = delete;
    CPointFile& operator=(const CPointFile&) = delete;

    // ---- Header and state ----

    // Format version of the records held; 116 when constructed and after Close.
    int Version() const { return version_; }
    // The file's path (UTF-8); empty when constructed and after Close.
    const std::string& Path() const { return path_; }
    // Non-zero: unsaved changes. Bit 0 set by AddRecord and DeleteRecord; SetRecord sets 2; the
    // network stores also use 4. A successful Load or commit clears them.
    int ModifiedFlags() const { return modified_; }
    void SetModifiedFlags(int flags) { modified_ = flags; }
    int Kind() const { return kind_; }
    void SetKind(int kind) { kind_ = kind; }
    int SubKind() const { return subKind_; }
    void SetSubKind(int subKind) { subKind_ = subKind; }
    int FixedSlots() const { return fixedSlots_; }
    // -1 when constructed and after Close, 4 after ClearRecords, the offset after the slots after Load.
    int ByteCount() const { return byteCount_; }

    // The records, each 52 bytes held scrambled with Version(); a slot may be null.
    const CRecordArray& Records() const { return records_; }
    int GetRecordCount() const { return records_.count; }

    // ---- Records ----

    // Stores a copy of rec scrambled with the file's version at index (negative: appended). Returns the
    // position, or -5 without memory.
    int AddRecord(COORDINATE rec, int index);
    // Room for `more` records beyond those held, for a bulk append; false without memory.
    bool ReserveRecords(int more) { return records_.Reserve(more); }
    // 1, or -1 for an index outside the list.
    int DeleteRecord(int index);
    // Deletes every record from the last; byte count 4. Returns 0.
    int ClearRecords();
    // Zero-fills out; 1 with the unscrambled record, or 0 for an index outside the list, a missing
    // record or an empty record (byte 12 = 0xFF).
    int GetRecord(COORDINATE* out, int index) const;
    // Overwrites an existing record with rec scrambled with the file's version; modified flags 2.
    // 0 for an index outside the list or a missing record: it never appends.
    int SetRecord(COORDINATE rec, int index);

    // ---- Files ----

    // Closes the open file, takes path (null: keeps the current one), and builds the whole file with
    // `version` (negative: 116) as the pending output, positioned after the slots; the records held
    // are converted to that version and it becomes the file's version. Nothing reaches the disk
    // before CloseFile. A variable file writes its records only (a missing or empty record would end
    // it on loading); a fixed-slot file writes its n slots, empty ones 0xFF. A record that would read
    // back as an empty slot is written with its byte 12 (the name's terminator) as 0.
    // Returns 4 + 52 × slots. -1 for an empty path, for a version the 16-bit header cannot hold (0 is
    // read back as an empty file, so it is refused too), or for a fixed-slot file holding more
    // records than slots (they could not be read back); -5 without memory; -9 when committing the
    // file that was open failed. On a failure the records and the version stay as they were.
    int Save(const char* path, int version);
    // The image Save would build, with the same conversion of the records and version, into `image`
    // instead of a pending output; the path and any open file are left alone.
    int SaveToMemory(std::vector<unsigned char>* image, int version);
    // Writes one plain record at the pending output's position, scrambled for `version` (negative:
    // the file's version); a record that is already an empty slot (IsEmptySlot, as 52 bytes 0xFF
    // are) is written as it is. Returns 52; -1 when no output is pending (nothing is written then);
    // -5 without memory.
    int WriteRecord(COORDINATE rec, int version);
    // Commits the pending output to the path atomically: 1 (modified flags cleared), or -9 when that
    // fails (the old file untouched, flags kept). A loaded file is let go of: 1. 0 when nothing is
    // open. The file is closed in every case.
    int CloseFile();
    // Drops a pending output without writing it (a derived writer whose appends failed): the file on
    // disk stays as it was. Nothing happens when no output is pending.
    void DiscardOutput();

    // Reads the file at path (null: the current path, which a given path replaces) and holds it in
    // memory for derived readers. With clear the records held are deleted first; without, the file's
    // records are added after them (both then stored with version 116, which becomes the file's).
    // Returns the offset after the slots (empty fixed slots counted, 52 bytes each); 0 for an empty
    // file or one of version 0; -1 when it cannot be read; -4 for a short or damaged file or one over
    // 2^31-1 bytes; -5 without memory (with the message "不能增加已知点 %d"); -9 when committing the
    // file that was open failed. A failed load keeps no record of the file and changes nothing else.
    int Load(const char* path, bool clear);
    // The same on bytes in memory; the path is kept.
    int LoadFromMemory(std::span<const unsigned char> bytes, bool clear);

    // Close the open file, delete the records, empty the path, version 116, flags 0, byte count -1.
    // Kind and sub-kind keep their values. Returns the result of closing the file (as CloseFile);
    // when a pending save fails to commit (-9) nothing else happens, so the records are not lost.
    int Close();

    // The loaded file positioned after the slots; null when no loaded file is open.
    ondrava::ByteReader* InputStream() { return hasInput_ ? &input_ : nullptr; }
    // The pending output positioned after the slots; null when none is pending.
    ondrava::ByteWriter* OutputStream() { return hasOutput_ ? &output_ : nullptr; }

private:
    // Builds the image and converts the records; the same for Save and SaveToMemory.
    int BuildImage(std::vector<unsigned char>* image, int version);
    int Parse(std::vector<unsigned char> bytes);
    // Re-stores the first `count` records, held with fromVersion, with toVersion.
    void ConvertRecords(int count, int fromVersion, int toVersion);

    int version_;
    std::string path_;
    int modified_ = 0;
    int kind_ = 0;
    int subKind_ = 0;
    int fixedSlots_;
    int byteCount_ = -1;
    CRecordArray records_;

    // A loaded file: its bytes and the read position over them.
    std::vector<unsigned char> inputBytes_;
    ondrava::ByteReader input_;
    bool hasInput_ = false;
    // The output waiting for CloseFile, and where it goes.
    ondrava::ByteWriter output_;
    std::string outputPath_;
    bool hasOutput_ = false;
};
