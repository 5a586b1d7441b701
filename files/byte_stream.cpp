/*
 * Turns numbers and fixed-length texts into big-endian, optionally masked bytes and back, over a
 * bounds-checked read position and a growable write buffer. Reads of numbers and texts pass
 * through ReadBytes, which checks the length and advances the position. Numbers to be written are
 * encoded in a small local array and given to WriteBytes, while fills and texts are built in place
 * through Reserve. Both routes call HandOnFullPiece first, so a writer with a sink must end with
 * Finish, or its last partial piece stays in the buffer.
 */
#include "files/byte_stream.h"

#include "files/record_file.h"
#include "model/scramble.h"
#include "platform/byte_order.h"
#include "platform/huge_pages.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

namespace ondrava {

// XOR with the same byte undoes itself, so readers call this to unmask and writers to mask: with a
// mask byte of, say, 0x50, 0x12 becomes 0x42 and 0x42 becomes 0x12 again.
void MaskBytes(unsigned char* bytes, std::size_t count, int version) noexcept {
    if (version < 62) return;
    const auto mask = static_cast<unsigned char>(ScrambleMask(version));
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] ^= mask;
}

// ---- ByteReader ----

ByteReader::ByteReader(std::span<const unsigned char> bytes, std::size_t position)
    : bytes_(bytes), position_(position <= bytes.size() ? position : bytes.size()) {}

bool ByteReader::Seek(std::size_t position) {
    if (position > bytes_.size()) return false;
    position_ = position;
    return true;
}

bool ByteReader::Skip(std::size_t count) {
    // Compared with what remains instead of adding to the position, since a huge count could wrap
    // the sum round to a small one.
    if (count > Remaining()) return false;
    position_ += count;
    return true;
}

bool ByteReader::ReadBytes(void* out, std::size_t count) {
    if (count > Remaining()) return false;
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0) std::memcpy(out, bytes_.data() + position_, count);
    position_ += count;
    return true;
}

bool ByteReader::ReadUInt16(std::uint16_t* out) {
    unsigned char stored[2];
    if (!ReadBytes(stored, sizeof stored)) return false;
    *out = GetBigEndianUInt16(stored);
    return true;
}

bool ByteReader::ReadInt32(std::int32_t* out) {
    unsigned char stored[4];
    if (!ReadBytes(stored, sizeof stored)) return false;
    *out = GetBigEndianInt32(stored);
    return true;
}

bool ByteReader::ReadDouble(double* out) {
    unsigned char stored[8];
    if (!ReadBytes(stored, sizeof stored)) return false;
    *out = GetBigEndianDouble(stored);
    return true;
}

bool ByteReader::ReadMaskedInt32(std::int32_t* out, int version) {
    unsigned char stored[4];
    if (!ReadBytes(stored, sizeof stored)) return false;
    MaskBytes(stored, sizeof stored, version);
    *out = GetBigEndianInt32(stored);
    return true;
}

bool ByteReader::ReadMaskedFloat(float* out, int version) {
    unsigned char stored[4];
    if (!ReadBytes(stored, sizeof stored)) return false;
    MaskBytes(stored, sizeof stored, version);
    *out = std::bit_cast<float>(GetBigEndianUInt32(stored));
    return true;
}

bool ByteReader::ReadMaskedDouble(double* out, int version) {
    unsigned char stored[8];
    if (!ReadBytes(stored, sizeof stored)) return false;
    MaskBytes(stored, sizeof stored, version);
    *out = GetBigEndianDouble(stored);
    return true;
}

bool ByteReader::ReadText(char* out, std::size_t length, int version) {
    // ScrambleText takes its length as an int, hence the second limit. No terminator is added: a
    // caller wanting a C string sets one in a byte of its own after the field, as ReadProject does
    // for the project name.
    if (length > Remaining() || length > INT_MAX) return false;
    ReadBytes(out, length);
    ScrambleText(out, static_cast<int>(length), version);
    return true;
}

// ---- ByteWriter ----

ByteWriter::ByteWriter(std::vector<unsigned char> bytes, std::size_t position)
    : bytes_(std::move(bytes)), position_(position <= bytes_.size() ? position : bytes_.size()) {}

ByteWriter::ByteWriter(Sink sink, std::size_t pieceBytes) : sink_(std::move(sink)), pieceBytes_(pieceBytes) {
    // The piece and what the write that fills it adds: the buffer is never grown after this.
    try {
        Grow(pieceBytes_ + 64 * 1024);
    } catch (const std::exception&) {
        // Grown as it is written instead.
    }
}

std::vector<unsigned char> ByteWriter::TakeBytes() {
    // A position kept from the departed buffer would lie past the end of the empty one, and the
    // write methods rely on position_ <= bytes_.size() in their subtractions.
    position_ = 0;
    return std::move(bytes_);
}

bool ByteWriter::Seek(std::size_t position) {
    // With 100 bytes handed on and 20 held, 100 to 120 are accepted, 99 and 121 refused. The first
    // test also keeps the unsigned subtraction from wrapping.
    if (position < handedOn_ || position - handedOn_ > bytes_.size()) return false;
    position_ = position - handedOn_;
    return true;
}

bool ByteWriter::Finish() {
    if (!sink_) return true;
    if (!sinkOk_) return false;
    if (!bytes_.empty()) {
        sinkOk_ = sink_(bytes_);
        handedOn_ += bytes_.size();
        // clear() keeps the capacity, so the next piece fills the same memory. The position is now
        // the end of all bytes written, even if it stood earlier in the buffer.
        bytes_.clear();
        position_ = 0;
    }
    return sinkOk_;
}

bool ByteWriter::HandOnFullPiece() {
    if (!sink_) return true;
    // Tested before a write, so a piece may exceed pieceBytes_: with a piece size of 8 and 6 bytes
    // held, a write of 5 leaves 11, and the next write at the end hands on all 11.
    if (position_ == bytes_.size() && bytes_.size() >= pieceBytes_) return Finish();
    return sinkOk_;
}

bool ByteWriter::Grow(std::size_t bytes) {
    if (bytes <= bytes_.capacity()) return true;
    // From a capacity of 100, a need of 101 gives 200 and a need of 500 gives 500. The comparison
    // with half of max_size() keeps the doubling from overflowing.
    const std::size_t doubled = bytes_.capacity() <= bytes_.max_size() / 2 ? 2 * bytes_.capacity() : bytes_.max_size();
    const std::size_t capacity = std::max(bytes, doubled);
    try {
        std::vector<unsigned char> larger;
        larger.reserve(capacity);
        // Asked for before the copy below first touches the new memory. The old buffer is swapped
        // out only once the copy is complete, so a failed allocation leaves it intact.
        PreferHugePages(larger.data(), larger.capacity());
        larger.insert(larger.end(), bytes_.begin(), bytes_.end());
        bytes_.swap(larger);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// Leaves position_ where it is: the caller fills the bytes and then advances it. The pointer holds
// only until the buffer next grows.
unsigned char* ByteWriter::Reserve(std::size_t count) {
    if (!HandOnFullPiece()) return nullptr;
    if (count > bytes_.max_size() - position_) return nullptr;
    const std::size_t end = position_ + count;
    if (end > bytes_.size()) {
        if (!Grow(end)) return nullptr;
        bytes_.resize(end);
    }
    return bytes_.data() + position_;
}

bool ByteWriter::WriteBytes(const void* data, std::size_t count) {
    if (!HandOnFullPiece()) return false;
    if (count > bytes_.max_size() - position_) return false;
    const auto* from = static_cast<const unsigned char*>(data);
    // What runs past the end is appended as it is, never zeroed first; the rest replaces old bytes.
    const std::size_t over = std::min(count, bytes_.size() - position_);
    // With 10 bytes held and the position at 7, a write of 5 has over = 3: two bytes are appended,
    // then three replaced. Growth, the step that can fail, comes before any old byte is
    // overwritten. `data` must not point into this buffer, which growing releases.
    if (over < count) {
        if (!Grow(position_ + count)) return false;
        bytes_.insert(bytes_.end(), from + over, from + count);
    }
    if (over > 0) std::memcpy(bytes_.data() + position_, from, over);
    position_ += count;
    return true;
}

bool ByteWriter::WriteFill(unsigned char value, std::size_t count) {
    unsigned char* place = Reserve(count);
    if (place == nullptr) return false;
    if (count > 0) std::memset(place, value, count);
    position_ += count;
    return true;
}

bool ByteWriter::WriteUInt16(std::uint16_t value) {
    unsigned char stored[2];
    PutBigEndianUInt16(stored, value);
    return WriteBytes(stored, sizeof stored);
}

bool ByteWriter::WriteInt32(std::int32_t value) {
    unsigned char stored[4];
    PutBigEndianInt32(stored, value);
    return WriteBytes(stored, sizeof stored);
}

bool ByteWriter::WriteDouble(double value) {
    unsigned char stored[8];
    PutBigEndianDouble(stored, value);
    return WriteBytes(stored, sizeof stored);
}

bool ByteWriter::WriteMaskedInt32(std::int32_t value, int version) {
    unsigned char stored[4];
    PutBigEndianInt32(stored, value);
    // Masks the local copy, so the buffer receives only finished bytes.
    MaskBytes(stored, sizeof stored, version);
    return WriteBytes(stored, sizeof stored);
}

bool ByteWriter::WriteMaskedFloat(float value, int version) {
    unsigned char stored[4];
    PutBigEndianUInt32(stored, std::bit_cast<std::uint32_t>(value));
    MaskBytes(stored, sizeof stored, version);
    return WriteBytes(stored, sizeof stored);
}

bool ByteWriter::WriteMaskedDouble(double value, int version) {
    unsigned char stored[8];
    PutBigEndianDouble(stored, value);
    MaskBytes(stored, sizeof stored, version);
    return WriteBytes(stored, sizeof stored);
}

bool ByteWriter::WriteText(const char* text, std::size_t length, int version) {
    if (length > INT_MAX) return false;
    unsigned char* place = Reserve(length);
    if (place == nullptr) return false;
    if (length > 0) std::memcpy(place, text, length);
    // Scrambled in the buffer, which leaves the caller's text unchanged. ReadText makes the same
    // call to unscramble, so both depend on ScrambleText being its own inverse for a given length
    // and version.
    ScrambleText(reinterpret_cast<char*>(place), static_cast<int>(length), version);
    position_ += length;
    return true;
}

} // namespace ondrava
