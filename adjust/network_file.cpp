/*
 * Scrambles and checks the small pieces of the network records, then runs saving and loading for
 * the stores built on CNetworkFile. Saving goes from the name check through the point slots to
 * WriteNetwork, which continues in the same byte image, and Save then hands the finished image to
 * the point file's output stream. Both loaders drop the held job first and meet in ParseNetwork,
 * which turns the point file's result into a loaded job or an emptied store. The derived store
 * supplies the record format through the virtual calls.
 */
#include "adjust/network_file.h"

#include "files/byte_stream.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/result_codes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace ondrava {

void ScrambleNameRun(unsigned char* bytes, int version) {
    if (version < 62) return;
    MaskBytes(bytes, 12, version);
    std::reverse(bytes, bytes + 12);
}

void ScrambleNumber(unsigned char* bytes, std::size_t size, int version) {
    MaskBytes(bytes, size, version);
    std::reverse(bytes, bytes + size);
}

bool AllBytesAre(const unsigned char* bytes, std::size_t count, unsigned char value) {
    return std::all_of(bytes, bytes + count, [value](unsigned char b) { return b == value; });
}

// Tests the name as it would lie on disk, on a copy, so the caller's field stays as it is. From
// version 62 the reversal brings name byte 11 to stored byte 0 and swaps bytes 4-7 among
// themselves.
bool NameEndsNetworkFile(const char* name, int version) {
    unsigned char stored[12];
    std::memcpy(stored, name, sizeof stored);
    ScrambleNameRun(stored, version);
    return stored[0] == 0 || AllBytesAre(stored + 4, 4, 0xFF);
}

std::optional<ItemCount> ReadItemCount(unsigned char count[4], int version, std::size_t remaining,
                                       std::size_t itemBytes) {
    // Compared before unmasking, because the end mark is stored as plain 0xFF bytes. After this
    // line the caller's four bytes are unmasked in place, so a second call on them would not read
    // the same count.
    if (AllBytesAre(count, 4, 0xFF)) return ItemCount{true, 0};
    MaskBytes(count, 4, version);
    const auto items =
        static_cast<std::int32_t>((std::uint32_t(count[0]) << 24) | (std::uint32_t(count[1]) << 16) |
                                  (std::uint32_t(count[2]) << 8) | count[3]);
    // Dividing the remaining bytes avoids an overflow that items * itemBytes could have; itemBytes
    // must not be 0. With 100 bytes left and 24-byte items, 4 items pass and 5 are refused.
    if (items < 0 || static_cast<std::size_t>(items) > remaining / itemBytes) return std::nullopt;
    return ItemCount{false, items};
}

// Swallows a failed allocation because ParseNetwork calls this while already handling one, and
// building the text needs memory too.
void ShowAppendFailure(const char* utf8, int code) {
    try {
        ShowUtf8Message(utf8 + FormatC("%d", code), MB_OK);
    } catch (const std::bad_alloc&) {
    }
}

} // namespace ondrava

int CNetworkFile::SaveToMemory(std::vector<unsigned char>* image) {
    if (image == nullptr) return -1;
    if (const int refused = RefusedContent(); refused < 0) return refused;
    // Read before the point file is written with fileVersion_, since WriteNetwork needs the
    // version the held records are still scrambled with.
    const int oldVersion = Version();
    const int slotsEnd = CPointFile::SaveToMemory(image, fileVersion_);
    if (slotsEnd < 0) return slotsEnd;
    // The writer takes over the image's buffer and continues at the end of the slots. The buffer
    // goes back to the caller even when WriteNetwork fails.
    ondrava::ByteWriter out(std::move(*image), static_cast<std::size_t>(slotsEnd));
    const int written = WriteNetwork(&out, oldVersion);
    *image = out.TakeBytes();
    if (written >= 0) image->resize(static_cast<std::size_t>(written));
    return written;
}

int CNetworkFile::Save(const char* path) {
    std::vector<unsigned char> image;
    int result = SaveToMemory(&image);
    if (result == ondrava::kNameRefused) return result;
    if (result >= 0) {
        // The point file's pending save is replaced by the whole image and committed atomically, so
        // nothing reaches the disk before all of it is made.
        const int slotsEnd = CPointFile::Save(path, fileVersion_);
        if (slotsEnd < 0) {
            result = slotsEnd;
        } else {
            *OutputStream() = ondrava::ByteWriter(std::move(image), 0);
            const int committed = CloseFile();
            if (committed < 0) result = committed;
        }
    }
    if (result < 0) ondrava::ShowUtf8Message("不能保存文件.", MB_OK);
    return result;
}

int CNetworkFile::Load(const char* path) {
    // Copied before Discard, which closes the point file and forgets the job that Path() belongs
    // to.
    const std::string file = path != nullptr ? std::string(path) : Path();
    Discard();
    return ParseNetwork(CPointFile::Load(file.c_str(), true));
}

int CNetworkFile::LoadFromMemory(std::span<const unsigned char> bytes) {
    Discard();
    return ParseNetwork(CPointFile::LoadFromMemory(bytes, true));
}

// A negative baseResult is passed on as the failure, 0 means no network part, and a positive one
// lets the store parse from the input stream.
int CNetworkFile::ParseNetwork(int baseResult) {
    ondrava::ByteReader* in = baseResult < 0 ? nullptr : InputStream();
    int result = baseResult < 0 ? baseResult : 0;
    if (baseResult > 0 && in != nullptr) {
        try {
            result = ParseNetworkPart(in);
        } catch (const std::bad_alloc&) {
            // No room for a station's observations.
            ondrava::ShowAppendFailure("不能增加测站 ", ondrava::kNoMemory);
            result = ondrava::kNoMemory;
        }
    }
    if (result < 0) {
        if (result == ondrava::kDamaged) ondrava::ShowUtf8Message("文件已损坏，不能读入.", MB_OK);
        Discard();
        return result;
    }
    // Called before CloseFile, while the reader's bytes still exist for the store to look at.
    NetworkLoaded(in);
    CloseFile(); // lets go of the bytes read; no file stays open
    SetModifiedFlags(0);
    return result;
}
