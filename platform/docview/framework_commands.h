#pragma once
// The framework's standard command ids (file, print, edit, About, Exit, Help), and the menu texts of
// the commands the framework itself handles: new, open, save, save as and the recent files. The ids are
// those the program's menus were written against; the program's own are in document/command_ids.h.

namespace ondrava {

inline constexpr int kIdFileNew = 57600;
inline constexpr int kIdFileOpen = 57601;
inline constexpr int kIdFileSave = 57603;
inline constexpr int kIdFileSaveAs = 57604;
// The recent files, one id each, from the most recent.
inline constexpr int kIdFileMru1 = 57616;

inline constexpr int kIdFilePrintSetup = 57606;
inline constexpr int kIdFilePrint = 57607;
inline constexpr int kIdFilePrintDirect = 57608;
inline constexpr int kIdFilePrintPreview = 57609;
inline constexpr int kIdEditCopy = 57634;
inline constexpr int kIdEditCut = 57635;
inline constexpr int kIdEditPaste = 57637;
inline constexpr int kIdAppAbout = 57664;
inline constexpr int kIdAppExit = 57665;
inline constexpr int kIdHelp = 57670;

inline constexpr char kTextFileNew[] = "新建(&N)\tCtrl+N";
inline constexpr char kTextFileOpen[] = "打开(&O)...\tCtrl+O";
inline constexpr char kTextFileSave[] = "保存(&S)\tCtrl+S";
inline constexpr char kTextFileSaveAs[] = "另存为(&A)...";
// The title of a document that has no file yet.
inline constexpr char kUntitled[] = "无标题";

} // namespace ondrava
