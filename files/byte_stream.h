#pragma once
// Reading and writing the stored numbers and texts of the project, record, section and network files
// in memory. Files are read whole into a buffer and written whole from one (then committed with
// platform/atomic_file.h), so these streams are the only place where stored bytes are taken apart or
// put together.
//
// Stored numbers are big-endian. A "masked" number has, in addition, every stored byte XORed with the
// mask byte of the file's format version when that version is 62 or later (model/scramble.h). A
// scrambled text is a fixed-length field treated by ScrambleText (files/record_file.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace ondrava {

// A read position over bytes held elsewhere. Every read checks that the bytes are there: when fewer
// remain than it needs, it returns false, leaves the position where it was and leaves its output
// untouched. Reading allocates nothing.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const unsigned char> bytes, std::size_t position = 0);

    std::size_t Position() const { return position_; }
    std::size_t Size() const { return bytes_.size(); }
    std::size_t Remaining() const { return bytes_.size() - position_; }
    std::span<const unsigned char> Bytes() const { return bytes_; }
    // false for a position past the end (the position is kept then).
    bool Seek(std::size_t position);
    bool Skip(std::size_t count);

    bool ReadBytes(void* out, std::size_t count);
    bool ReadUInt16(std::uint16_t* out);
    bool ReadInt32(std::int32_t* out);
    bool ReadDouble(double* out);
    bool ReadMaskedInt32(std::int32_t* out, int version);
    bool ReadMaskedFloat(float* out, int version);
    bool ReadMaskedDouble(double* out, int version);
    // Reads a scrambled text field of `length` bytes into out[0 .. length-1], unscrambled.
    bool ReadText(char* out, std::size_t length, int version);

private:
    std::span<const unsigned char> bytes_;
    std::size_t position_ = 0;
};

// An output buffer with a write position, behaving as a file opened for update: a write replaces the
// bytes at the position and extends the buffer where it runs past the end; bytes after what it
// writes stay. A write that cannot get memory returns false and changes nothing.
//
// A writer made with a sink hands the bytes on in pieces as they are written, so that a large file
// written in order needs one buffer of a piece's size rather than memory for all of it: once the
// buffer holds a piece and a write starts at its end, the buffer goes to the sink and is used again.
// Positions count every byte written; a seek back is refused once the bytes there have been handed
// on. A sink that refuses its bytes makes that write and every later one return false.
class ByteWriter {
public:
    using Sink = std::function<bool(std::span<const unsigned char>)>;

    ByteWriter() = default;
    explicit ByteWriter(std::vector<unsigned char> bytes, std::size_t position = 0);
    ByteWriter(Sink sink, std::size_t pieceBytes);

    std::size_t Position() const { return handedOn_ + position_; }
    std::size_t Size() const { return handedOn_ + bytes_.size(); }
    // The bytes not handed on to a sink (all of them for a writer without one).
    const std::vector<unsigned char>& Bytes() const { return bytes_; }
    std::vector<unsigned char> TakeBytes();
    // false for a position past the end, or before the bytes still held.
    bool Seek(std::size_t position);
    // Hands what is held on to the sink; false when it refuses them or did before. true without one.
    bool Finish();

    bool WriteBytes(const void* data, std::size_t count);
    bool WriteFill(unsigned char value, std::size_t count);
    bool WriteUInt16(std::uint16_t value);
    bool WriteInt32(std::int32_t value);
    bool WriteDouble(double value);
    bool WriteMaskedInt32(std::int32_t value, int version);
    bool WriteMaskedFloat(float value, int version);
    bool WriteMaskedDouble(double value, int version);
    // Writes text[0 .. length-1] as a scrambled field of `length` bytes.
    bool WriteText(const char* text, std::size_t length, int version);

private:
    // Room for `count` bytes at the position; null when memory runs out or the sink failed.
    unsigned char* Reserve(std::size_t count);
    // Before a write at the end: hands a full piece on. false when the sink failed.
    bool HandOnFullPiece();
    // Room for the buffer to hold at least `bytes`: twice its capacity or more, in huge pages where
    // the buffer is large, so that a large image grown without a known size is neither copied nor
    // faulted in page by page more than a few times over. false when memory runs out.
    bool Grow(std::size_t bytes);

    std::vector<unsigned char> bytes_;
    std::size_t position_ = 0;
    Sink sink_;
    std::size_t pieceBytes_ = 0;
    std::size_t handedOn_ = 0;
    bool sinkOk_ = true;
};

// XORs every byte with the mask byte of `version` when the version is 62 or later.
void MaskBytes(unsigned char* bytes, std::size_t count, int version) noexcept;

} // namespace ondrava
