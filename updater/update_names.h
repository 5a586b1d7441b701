#pragma once
// Checks of the names that the information file and the package bring. Both come from the server and
// become paths below the work, extraction and program folders, so a name may only go down from the
// folder it is joined to.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrava {

// The components of a relative name (UTF-8) split at '/' and '\', or nothing when the name could
// leave its folder or is no portable name: empty, absolute, with a drive prefix ("C:"), with an empty,
// "." or ".." component, with a NUL or another control character, or not well-formed UTF-8. A
// trailing separator (a folder entry of an archive) leaves no empty last component.
std::optional<std::vector<std::string>> SplitRelativeName(std::string_view name);

// The name of one file directly in a folder: a relative name of exactly one component, with no
// separator at all.
bool IsSingleFileName(std::string_view name);

// The components joined with '/'.
std::string JoinComponents(const std::vector<std::string>& components);

} // namespace ondrava
