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
    // The calculator menu: 9750/9860, 9860GIII, CG20/CG50.
    {kIdCalcInstall, "安装Ondrava"},
    {kIdCalcInstall2, "安装Ondrava"},
    {kIdCalcSendDesign, "传送设计文件"},
    {kIdCalcExplorer, "计算器文件管理"},
    {kIdCalcOptimize, "优化计算器存储内存"},
    {kIdG3Install, "安装Ondrava"},
    {kIdG3Install2, "安装Ondrava"},
    {kIdG3SendDesign, "传送设计文件"},
    {kIdG3OpenDrive, "计算器文件管理"},
    {kIdCgInstall, "安装Ondrava"},
    {kIdCgInstall2, "安装Ondrava"},
    {kIdCgSendDesign, "传送设计文件"},
    {kIdCgOpenDrive, "计算器文件管理"},
};

// The calculator menu "计算器(&C)" of the main window: its submenus with their entries in order (the
// second install ids have none). Not the Tools menu's kIdCalculator, the expression calculator.
struct CalculatorSubmenu {
    const char* title;
    int ids[4]; // 0: no entry
};
inline constexpr const char kCalculatorMenuTitle[] = "计算器(&C)";
inline constexpr CalculatorSubmenu kCalculatorSubmenus[] = {
    {"9750/9860", {kIdCalcInstall, kIdCalcSendDesign, kIdCalcExplorer, kIdCalcOptimize}},
    {"9860GIII", {kIdG3Install, kIdG3SendDesign, kIdG3OpenDrive, 0}},
    {"CG20/CG50", {kIdCgInstall, kIdCgSendDesign, kIdCgOpenDrive, 0}},
};

// Registers the file commands (new, open, save, save as, the recent files) and the document's
// commands with their texts.
void RegisterDocumentCommands(CCommandRouter& router, int recentFiles = 4);

} // namespace ondrava
