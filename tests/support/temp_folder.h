#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.

#include <filesystem>
#include <string>
#include <string_view>

namespace ondrava::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Writes `bytes` to a file of this folder and returns its full path.
    std::string WriteFile(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

} // namespace ondrava::test
