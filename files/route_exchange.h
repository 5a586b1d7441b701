#pragma once
// The steps of the route import/export dialog that need neither the dialog nor the exchange formats'
// contents: the names of exported files and imported routes, the duplicate check, writing an export
// without ever leaving half a file or reporting a failure as success, and gathering a text folder.
//
// Paths are UTF-8 (never converted to GBK); route names are GBK. Route names come from the user and
// from other programs' files, so a name never chooses where a file goes: the only separator of a
// target is the one between the chosen folder and the name. Messages go through the message sink.

#include "model/route.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

class CRouteProject;

namespace ondrava {

// The dialog's format choice, in the order of its list.
enum class RouteExchangeFormat : int {
    kJson = 0,       // the program's own ".json"
    kRoad2 = 1,      // Hi-Survey Road ".road2"
    kTextFolder = 2, // a folder of six text files
};

// The dialog's content boxes: which are ticked, and which of the four below the cross sections the
// user may change (the cross-section box always may).
struct ExchangeContents {
    bool crossSections = true, sideSlopes = true, structures = true, bridges = true, tunnels = true;
    bool sideSlopesEnabled = true, structuresEnabled = true, bridgesEnabled = true, tunnelsEnabled = true;
};

// The boxes after the user chose `format`: the own format ticks bridges and tunnels; ".road2" unticks
// them, the text folder also side slopes and structures, since the format cannot carry them. Side
// slopes and bridges can be changed exactly when bridges are ticked, structures and tunnels exactly
// when tunnels are. Other ticks stay as they were.
ExchangeContents ContentsForFormat(RouteExchangeFormat format, ExchangeContents contents);

// The six texts of a text-folder exchange, GBK, in file order (an absent text has no file), and
// their file names in the folder: the route's own (CRoute::WriteTextFolder, ReadTextFolder).
using TextFolderTexts = CRoute::TextFolder;
inline constexpr std::size_t kTextFolderFileCount = std::tuple_size_v<TextFolderTexts>;
inline constexpr const auto& kTextFolderFileNames = CRoute::kTextFolderFiles;

// The file or folder name of a route: its GBK name as UTF-8, with '/' and control characters
// (below 0x20, and 0x7F) as '_', so that a name is one path component.
std::string RouteFileName(std::string_view gbkRouteName);

// Where an export of the route goes: the chosen folder (non-empty), a '/' when it has none at its
// end, the route's file name and ".json", ".road2" or nothing for a text folder.
std::string ExportTarget(std::string_view folder, std::string_view gbkRouteName, RouteExchangeFormat format);

// The name of a route imported from `path` (a file, or for a text folder the folder; trailing '/'
// ignored): its last path component, for files up to its first '.', as GBK ('?' for what GBK cannot
// hold), cut to the route's 12 bytes on a whole character.
std::string ImportedRouteName(std::string_view path, RouteExchangeFormat format);

// Whether an imported route may take `gbkName`: not when a route of the project has it, nor when it
// is the scratch route's "~Manual", which the project file never writes. Shows "路线已经存在。" when
// it is taken. Pass the name as ImportedRouteName gives it, already cut.
bool ImportNameIsFree(const CRouteProject& project, std::string_view gbkName);

// Before a JSON export: true when nothing is at `path`, or the user answers Yes to overwriting it.
bool ConfirmOverwrite(const std::string& path);

// Writes an exported JSON text (UTF-8) to `path`, with CR LF line ends, replacing the file whole.
// An empty text is a route the writer could not write. On any failure "不能建立文件" is shown, a file
// that was there keeps its bytes, and the result is false; on success "路线数据导出成功." with the
// path.
bool WriteJsonExport(const std::string& path, std::string_view utf8Json);

// Creates the folder `folder` (as ExportTarget gives it) holding each present text in its file. The
// folder is built under a temporary name beside it and renamed into place when whole, so that an
// export killed half-way leaves no folder of that name (its temporary is removed by the next
// export once the process is gone). Anything at `folder` is refused ("文件夹已存在,请重新选择.")
// with nothing written. On any other failure "不能建立文件" is shown and nothing of this export
// stays. True on success, after "路线数据导出成功." with the folder.
bool WriteTextFolderExport(const std::string& folder, const TextFolderTexts& texts);

// Reads a JSON or ".road2" file to import as UTF-8 text: a byte-order mark is dropped, a UTF-8 file
// is taken as it is, anything else is GBK and converted whole. A file that cannot be read, or is
// empty, shows "文件格式错误." and gives no text.
std::optional<std::string> ReadJsonImportText(const std::string& path);

// Reads the six files of a text folder as GBK text (a UTF-8 file is converted); a file that is
// missing, empty or unreadable gives an absent text. When none could be read, "文件格式错误." is
// shown and there is no result.
std::optional<TextFolderTexts> ReadTextFolderFiles(const std::string& folder);

} // namespace ondrava
