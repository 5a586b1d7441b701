#pragma once
// A dxflib writer that builds the DXF text in memory, so that the file can be committed in one
// atomic step. The bytes are those dxflib's own file writer gives for the same calls, but numbers
// never depend on the process's locale.

#include <dxflib/dl_writer_ascii.h>

#include <cstddef>
#include <string>

namespace ondrava {

class DxfMemoryWriter final : public DL_WriterA {
public:
    explicit DxfMemoryWriter(DL_Codes::version version = DL_VERSION_2000);

    void dxfReal(int gc, double value) const override;
    void dxfInt(int gc, int value) const override;
    void dxfHex(int gc, int value) const override;
    void dxfString(int gc, const char* value) const override;
    void dxfString(int gc, const std::string& value) const override;

    // Room for the whole text at once, in huge pages where it is large: a long route's plan makes
    // a text of hundreds of MB, which would otherwise be faulted in a small page at a time.
    void Reserve(std::size_t bytes);
    const std::string& Text() const { return text_; }
    std::string TakeText() { return std::move(text_); }

private:
    mutable std::string text_;
};

} // namespace ondrava
