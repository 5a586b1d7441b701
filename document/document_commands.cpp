/*
 * Gives the command router the menu texts for the file commands, the recent-file entries and the
 * table of document commands.
 */
#include "document/document_commands.h"

#include "platform/docview/command_router.h"
#include "platform/docview/framework_commands.h"

namespace ondrava {

void RegisterDocumentCommands(CCommandRouter& router, int recentFiles) {
    router.RegisterCommand(kIdFileNew, QString::fromUtf8(kTextFileNew));
    router.RegisterCommand(kIdFileOpen, QString::fromUtf8(kTextFileOpen));
    router.RegisterCommand(kIdFileSave, QString::fromUtf8(kTextFileSave));
    router.RegisterCommand(kIdFileSaveAs, QString::fromUtf8(kTextFileSaveAs));
    // Recent-file ids run upward from kIdFileMru1: the default 4 takes kIdFileMru1 to kIdFileMru1
    // + 3, and zero or less registers none.
    for (int i = 0; i < recentFiles; ++i)
        router.RegisterCommand(kIdFileMru1 + i, QStringLiteral("最近的文件"));
    for (const CommandText& command : kDocumentCommands)
        router.RegisterCommand(command.id, QString::fromUtf8(command.text));
}

} // namespace ondrava
