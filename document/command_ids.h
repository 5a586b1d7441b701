#pragma once
// The program's command ids, each named once. The ids are those the program's menus and toolbars
// were written against (32768 and up).
//
// The framework's standard commands (file, print, edit, About, Exit, Help: 57600 and up) are named in
// platform/docview/framework_commands.h, and the drawing view's toolbar in drawing/ui/modify_view.h:
// both sit below the document.

namespace ondrava {

// ---- The document: Tools, File and Help menus (document/document_commands.h has their texts) ----
inline constexpr int kIdQueryRoute = 32797;
inline constexpr int kIdCalculator = 32913;
inline constexpr int kIdTransitionCurve = 32920; // also in the grid's context menu
inline constexpr int kIdOvateCurve = 32917;
inline constexpr int kIdSwitchbackCurve = 32918;
inline constexpr int kIdTextDataImport = 32941;
inline constexpr int kIdGaussProjection = 33001;
inline constexpr int kIdTransformParameters = 33004;
inline constexpr int kIdCloudLogin = 33006;
inline constexpr int kIdCloudData = 33007;
inline constexpr int kIdProjectPassword = 32817;
inline constexpr int kIdAcadLabels = 32951;
inline constexpr int kIdManual = 32829;
inline constexpr int kIdWebsite = 32827;

// ---- The document: the calculator menu, one submenu a calculator family ----
// The second ids of the install commands (kIdCalcInstall2, kIdG3Install2, kIdCgInstall2) run the same
// handler and have no menu entry of their own.
// 9750/9860, over the packet link:
inline constexpr int kIdCalcInstall = 32803;
inline constexpr int kIdCalcInstall2 = 32877;
inline constexpr int kIdCalcSendDesign = 32804;
inline constexpr int kIdCalcExplorer = 32860;
inline constexpr int kIdCalcOptimize = 32824;
// 9860GIII, a USB drive:
inline constexpr int kIdG3Install = 32970;
inline constexpr int kIdG3Install2 = 32973;
inline constexpr int kIdG3SendDesign = 32971;
inline constexpr int kIdG3OpenDrive = 32972;
// CG20/CG50, a USB drive:
inline constexpr int kIdCgInstall = 32889;
inline constexpr int kIdCgInstall2 = 32888;
inline constexpr int kIdCgSendDesign = 32892;
inline constexpr int kIdCgOpenDrive = 32893;

// ---- The program: the main frame's View menu and the update check ----
inline constexpr int kIdViewDataAndGraphics = 32855;
inline constexpr int kIdHideGraphics = 32838;
inline constexpr int kIdHideData = 32854;
inline constexpr int kIdCheckUpdate = 32922;

// ---- The data grid view: its toolbar and context menu (the texts as they show) ----
inline constexpr int kIdSideCombo = 32785;
inline constexpr int kIdInsertRow = 32773;          // "插入一行"
inline constexpr int kIdDeleteRow = 32774;          // "删除一行"
inline constexpr int kIdMoveUp = 32787;             // "上移一行"
inline constexpr int kIdMoveDown = 32788;           // "下移一行"
inline constexpr int kIdClear = 32795;              // "清除"
inline constexpr int kIdImportText = 32943;         // "从文本文件中导入数据"
inline constexpr int kIdSameAsLeft = 32814;         // "与左侧相同"
inline constexpr int kIdSameAsRight = 32815;        // "与右侧相同"
inline constexpr int kIdCurveSplit = 32906;         // "普通曲线分解"
inline constexpr int kIdSwitchbackSplit = 32915;    // "回头曲线分解"
inline constexpr int kIdInsertElements = 32948;     // "插入线元"
inline constexpr int kIdCheckSectionEnd = 32858;    // "检查断面终点"
inline constexpr int kIdCadImport = 32935;          // "CAD导入"
inline constexpr int kIdStakeList = 32975;          // "生成桩号列表"
inline constexpr int kIdAutoSuperelevation = 32993; // "自动超高数据"
inline constexpr int kIdExportExcel = 32881;        // "导出数据到Excel"
inline constexpr int kIdNothing = 32925;

// ---- The left-hand views: switching the trees, the road-design view's toolbar and menus ----
inline constexpr int kIdShowDataInput = 32865;
inline constexpr int kIdShowResults = 32866;
inline constexpr int kIdAddRoute = 32771;
inline constexpr int kIdDeleteRoute = 32772;
inline constexpr int kIdAddItem = 32777;
inline constexpr int kIdDeleteItem = 32778;
inline constexpr int kIdRenameItem = 32784;
inline constexpr int kIdRecordFileImport = 32910;
inline constexpr int kIdRecordFileClose = 32911;
inline constexpr int kIdDataExchange = 32957;

// ---- The field-record view's toolbar (its delete is kIdDeleteItem) ----
inline constexpr int kIdOpenFieldRecords = 32869;  // "导入计算器中的数据记录文件"
inline constexpr int kIdNewSectionFile = 32991;
inline constexpr int kIdSaveFieldRecords = 32928;  // "保存修改过的记录数据"
inline constexpr int kIdCloseFieldRecords = 32875; // "关闭数据记录文件"
inline constexpr int kIdAddSection = 32986;
inline constexpr int kIdTunnelClosure = 32930;     // "隧道实测起点与终点闭合计算"

// ---- The control-survey views' toolbar (open, new and close are the field-record view's ids) ----
inline constexpr int kIdAdjustNetwork = 32937; // "进行控制测量平差"
inline constexpr int kIdAddStation = 32989;    // "增加测站"
inline constexpr int kIdDeleteStation = 32990; // "删除测站"

} // namespace ondrava
