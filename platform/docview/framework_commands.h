#pragma once
// The command ids and menu texts of the commands the framework itself handles: new, open, save,
// save as and the recent files. The ids are those the program's menus were written against.

namespace ondrava {

inline constexpr int kIdFileNew = 57600;
inline constexpr int kIdFileOpen = 57601;
inline constexpr int kIdFileSave = 57603;
inline constexpr int kIdFileSaveAs = 57604;
// The recent files, one id each, from the most recent.
inline constexpr int kIdFileMru1 = 57616;

inline constexpr char kTextFileNew[] = "新建(&N)\tCtrl+N";
inline constexpr char kTextFileOpen[] = "打开(&O)...\tCtrl+O";
inline constexpr char kTextFileSave[] = "保存(&S)\tCtrl+S";
inline constexpr char kTextFileSaveAs[] = "另存为(&A)...";
// The title of a document that has no file yet.
inline constexpr char kUntitled[] = "无标题";

} // namespace ondrava
