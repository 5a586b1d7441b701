#include "update/ui/query_update_info.h"

#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/program_folders.h"
#include "platform/ui/settings.h"
#include "update/update_query.h"

namespace ondrava {

UpdateCheck QueryUpdateRecord(std::string_view keptName) {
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
    if (query.baseAddress.empty()) return {};

    std::error_code error;
    query.workFolder = DataSubfolder("update", error);
    // No folder to download into: the server cannot be asked.
    if (error) return {};
    if (!keptName.empty()) query.keepNewerAs = query.workFolder / keptName;
    return QueryUpdateRecord(query);
}

} // namespace ondrava
