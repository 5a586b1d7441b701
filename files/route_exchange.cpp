/*
 * Carries out the file side of exchanging routes: it derives names and targets, asks or reports
 * through messages, and reads or writes the data. For an export, ExportTarget gives the path,
 * ConfirmOverwrite can ask about a JSON target, and one of the two writers replaces or creates it
 * in one step. For an import, one of the readers gives the texts, while ImportedRouteName derives
 * the name that ImportNameIsFree then checks. The functions share no state, and the readers and
 * writers show their own failure message, so a caller need not add one.
 */
#include "files/route_exchange.h"

#include "model/route.h"
#include "model/route_project.h"
#include "platform/atomic_file.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "platform/text_utilities.h"
#include "platform/whole_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <span>
#include <vector>

namespace ondrava {

namespace {

constexpr char kScratchRouteName[] = "~Manual";
constexpr char kCannotCreate[] = "不能建立文件";
constexpr char kExported[] = "路线数据导出成功.\n";
constexpr char kFormatError[] = "文件格式错误.";
// As for the other text files the program reads.
constexpr std::size_t kMaxImportBytes = std::size_t(256) << 20;

std::string InFolder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // An empty folder would turn into "/", the root, so callers must pass a real one.
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

// Only a view: `text` must live as long as the span is used. A temporary passed within a call
// lasts until that call returns.
std::span<const unsigned char> BytesOf(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Every line feed preceded by a carriage return, as a text-mode write gives it; a text that has them
// already keeps its bytes.
std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a\nb\r\n" becomes "a\r\nb\r\n". The test for i == 0 comes first so that nothing before
        // the text is read.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

} // namespace

ExchangeContents ContentsForFormat(RouteExchangeFormat format, ExchangeContents contents) {
    switch (format) {
    case RouteExchangeFormat::kJson:
        contents.bridges = contents.tunnels = true;
        break;
    case RouteExchangeFormat::kRoad2:
        contents.bridges = contents.tunnels = false;
        break;
    case RouteExchangeFormat::kTextFolder:
        contents.sideSlopes = contents.structures = contents.bridges = contents.tunnels = false;
        break;
    }
    // Set after the switch because the locks follow the final ticks. With kRoad2 side slopes may
    // therefore stay ticked and yet be locked.
    contents.sideSlopesEnabled = contents.bridgesEnabled = contents.bridges;
    contents.structuresEnabled = contents.tunnelsEnabled = contents.tunnels;
    return contents;
}

std::string RouteFileName(std::string_view gbkRouteName) {
    std::string name = GbkToUtf8(gbkRouteName);
    for (char& c : name) {
        // Plain char may be signed; without the cast the bytes of non-ASCII characters would be
        // negative, count as below 0x20 and turn into "_".
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7F) c = '_';
    }
    return name;
}

std::string ExportTarget(std::string_view folder, std::string_view gbkRouteName, RouteExchangeFormat format) {
    std::string target = InFolder(folder, RouteFileName(gbkRouteName));
    if (format == RouteExchangeFormat::kJson) target += ".json";
    if (format == RouteExchangeFormat::kRoad2) target += ".road2";
    return target;
}

std::string ImportedRouteName(std::string_view path, RouteExchangeFormat format) {
    // Without this, "/data/K1/" would have an empty last component instead of "K1".
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // "K1.old.json" gives "K1", and a name without a dot stays whole, since find then returns
    // npos. A folder keeps its dots.
    if (format != RouteExchangeFormat::kTextFolder) name = name.substr(0, name.find('.'));
    // The cut comes after the conversion because the limit counts GBK bytes, not UTF-8 ones.
    return CutGbk(Utf8ToGbk(name), CRoute::kNameBytes);
}

bool ImportNameIsFree(const CRouteProject& project, std::string_view gbkName) {
    const std::string name(gbkName);
    if (name != kScratchRouteName && project.FindRouteByName(name.c_str()) < 0) return true;
    ShowUtf8Message("路线已经存在。", MB_OK | MB_ICONINFORMATION);
    return false;
}

bool ConfirmOverwrite(const std::string& path) {
    struct stat info;
    // lstat does not follow links, so a link whose target is gone still counts as something to ask
    // about.
    if (::lstat(path.c_str(), &info) != 0) return true;
    return ShowUtf8Message("文件已存在， 是否覆盖?\n" + path, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool WriteJsonExport(const std::string& path, std::string_view utf8Json) {
    // The empty test comes first, so that a failed conversion never replaces an existing file with
    // an empty one.
    if (utf8Json.empty() || !WriteFileAtomically(path, BytesOf(WithCrLf(utf8Json))).Replaced()) {
        ShowUtf8Message(kCannotCreate, MB_OK);
        return false;
    }
    ShowUtf8Message(kExported + path, MB_OK | MB_ICONINFORMATION);
    return true;
}

bool WriteTextFolderExport(const std::string& folder, const TextFolderTexts& texts) {
    // The folder is built under a temporary name and appears whole: an export that is killed
    // half-way leaves no folder of the route's name to refuse the next one.
    const AtomicWriteResult result = CreateFolderAtomically(folder, [&texts](const std::string& building) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Only an absent text is skipped; one that is present but empty still gets its file.
            if (!texts[i]) continue;
            // The folder is new and ours: a link planted in it must not steer the write elsewhere.
            if (!WriteFileAtomically(InFolder(building, kTextFolderFileNames[i]), BytesOf(*texts[i]),
                                     AtomicLinkMode::kReplace)
                     .Replaced())
                return false;
        }
        return true;
    });
    if (!result.Replaced()) {
        // EEXIST means that the folder is taken only when it comes from a step other than writing
        // the contents; from the write step it gets the general message.
        if (result.error == EEXIST && result.failedStep != AtomicWriteStep::kWrite)
            ShowUtf8Message("文件夹已存在,请重新选择.\n" + folder, MB_OK);
        else
            ShowUtf8Message(kCannotCreate, MB_OK);
        return false;
    }
    ShowUtf8Message(kExported + folder, MB_OK | MB_ICONINFORMATION);
    return true;
}

std::optional<std::string> ReadJsonImportText(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (ReadWholeFile(path, &bytes, kMaxImportBytes) != WholeFileResult::kRead || bytes.empty()) {
        ShowUtf8Message(kFormatError, MB_OK);
        return std::nullopt;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Tested with any byte-order mark still in place, as those three bytes are themselves valid
    // UTF-8. GBK text returns here and never reaches the removal below.
    if (!LooksLikeUtf8(text)) return GbkToUtf8(text);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return std::string(text);
}

std::optional<TextFolderTexts> ReadTextFolderFiles(const std::string& folder) {
    TextFolderTexts texts;
    bool any = false;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = ReadTextFileAsAnsi(InFolder(folder, kTextFolderFileNames[i]));
        // One readable file is enough for a result; the others stay absent for the caller to deal
        // with.
        any = any || texts[i].has_value();
    }
    if (any) return texts;
    ShowUtf8Message(kFormatError, MB_OK);
    return std::nullopt;
}

} // namespace ondrava
