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
class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::vector<unsigned char> bytes, std::size_t position = 0);

    std::size_t Position() const { return position_; }
    std::size_t Size() const { return bytes_.size(); }
    const std::vector<unsigned char>& Bytes() const { return bytes_; }
    std::vector<unsigned char> TakeBytes();
    // false for a position past the end.
    bool Seek(std::size_t position);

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
    // Room for `count` bytes at the position; null when memory runs out.
    unsigned char* Reserve(std::size_t count);

    std::vector<unsigned char> bytes_;
    std::size_t position_ = 0;
};

// XORs every byte with the mask byte of `version` when the version is 62 or later.
void MaskBytes(unsigned char* bytes, std::size_t count, int version) noexcept;

} // namespace ondrava
