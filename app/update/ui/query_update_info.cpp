#include "app/update/ui/query_update_info.h"

#include "app/update/update_query.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/program_folders.h"
#include "platform/ui/settings.h"

namespace ondrava {
namespace {

std::optional<UPDATE_INFO> RunCheck(std::string_view keptName) {
    UpdateQuery query;
    query.baseAddress = UpdateBaseAddress();
    {
        auto settings = OpenSettings();
        query.installedVersion = ParseIntC(settings->value("OndravaVersion").toString().toStdString());
        // The updater reads where the program lives from here; the folder ends in its separator.
        std::string programFolder = ProgramFolder().string();
        if (programFolder.empty() || programFolder.back() != '/') programFolder += '/';
        settings->setValue("OndravaDir", QString::fromStdString(programFolder));
        settings->sync();
        if (settings->status() != QSettings::NoError) ShowMessage("错误：无法查询有关的注册表信息", MB_OK);
    }
    if (query.baseAddress.empty()) return std::nullopt;

    std::error_code error;
    query.workFolder = DataSubfolder("update", error);
    // No folder to download into: no update, as for every other failure of the check.
    if (error) return std::nullopt;
    if (!keptName.empty()) query.keepNewerAs = query.workFolder / keptName;
    return QueryUpdateRecord(query);
}

} // namespace

QString QueryUpdateInfo() {
    std::optional<UPDATE_INFO> offer = RunCheck({});
    return offer ? QString::fromStdString(offer->info) : QString();
}

std::optional<UPDATE_INFO> QueryUpdateRecord(std::string_view keptName) {
    return RunCheck(keptName);
}

} // namespace ondrava
