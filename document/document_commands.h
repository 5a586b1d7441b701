#pragma once
// The document's commands: their menu texts (the ids are in document/command_ids.h). A command that a
// view handles is registered here too, so that it shows (disabled while no view takes it).

#include "document/command_ids.h"
#include "platform/docview/framework_commands.h"

class CCommandRouter;

namespace ondrava {

struct CommandText {
    int id;
    const char* text;
};

// The document's commands in menu order, then the framework's file commands.
inline constexpr CommandText kDocumentCommands[] = {
    {kIdQueryRoute, "查询线路(&R)"},
    {kIdCalculator, "计算器(&C)"},
    {kIdTransitionCurve, "缓和曲线推算(&X)"},
    {kIdOvateCurve, "普通曲线分解(&O)"},
    {kIdSwitchbackCurve, "回头曲线分解(&E)"},
    {kIdTextDataImport, "文本数据转换(&I)"},
    {kIdDataExchange, "数据转换(&N)"}, // the road-design view's: enabled while its tab is shown
    {kIdGaussProjection, "高斯坐标计算(&G)"},
    {kIdTransformParameters, "坐标转换参数计算(&A)"},
    {kIdCloudLogin, "登录 Ondrava(&L)"},
    {kIdCloudData, "云端数据(&S)"},
    {kIdProjectPassword, "设计文件密码(&W)"},
    {kIdAcadLabels, "AutoCAD桩号标注(&D)"},
    {kIdHelp, "帮助文件(&H)"},
    {kIdManual, "操作手册(&Q)"},
    {kIdWebsite, "访问官方网站(&N)"},
};

// Registers the file commands (new, open, save, save as, the recent files) and the document's
// commands with their texts.
void RegisterDocumentCommands(CCommandRouter& router, int recentFiles = 4);

} // namespace ondrava
