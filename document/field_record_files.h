#pragma once
// The three field-record files of the document (the record file, the measured cross-section file and
// the tunnel measured-section file): opening one for a page of the field-record view, joining a
// section file to the one held, saving, and the questions before their data goes.
//
// An open checks the new file before it changes anything: a file that cannot be read ("不能打开文件")
// or a route question answered with No leaves every file as it was. A save that fails says
// "不能保存文件." and keeps the file's modified flag; the caller that asked for it stops.

#include <string>
#include <vector>

class COndravaPcDoc;
class CPointFile;
class CRecordArray;

namespace ondrava {

enum class FieldFile { kRecords, kSections, kTunnelSections };

// The three, in the order their questions are asked.
inline constexpr FieldFile kAllFieldFiles[] = {FieldFile::kRecords, FieldFile::kSections,
                                               FieldFile::kTunnelSections};

CPointFile& FieldFileOf(COndravaPcDoc& doc, FieldFile file);
bool IsFieldFileModified(COndravaPcDoc& doc, FieldFile file);
// "记录文件已修改，是否保存?", "土方断面记录文件已修改，是否保存?" or "隧道断面记录文件已修改，是否保存?".
const char* SaveQuestionOf(FieldFile file);

// The file a page works on: the record file for the record pages (-12005 to -12001, -5001), the
// section file for -5003 and -1055, the tunnel section file for -5002 and -1054; false for others.
bool FieldFileOfPage(int page, FieldFile* file);

// Writes the file to its own path (the record file as it is, a section file from its sections).
// True when written (flag cleared); false after "不能保存文件." (flag kept, sections kept).
bool SaveFieldFile(COndravaPcDoc& doc, FieldFile file);

// For each of `files` that is modified, in order: its question (Yes, No), Yes saves. No leaves the
// flag: whatever then replaces or drops the data clears it, and data that stays (an import
// cancelled, a file that cannot be read, a file of another kind opened) is asked about again when
// the window closes. False when a save failed: the caller stops, and the files after it are not
// asked about.
bool SaveModifiedFieldFiles(COndravaPcDoc& doc, const std::vector<FieldFile>& files);

enum class RecordOpenResult {
    kReplaced,  // the file's data replaces what the page's file held
    kJoined,    // a section file joined to the one held (marked modified)
    kNotRead,   // "不能打开文件": nothing changed
    kDeclined,  // a route question answered with No: nothing changed
    kNotLoaded, // no current route, or a page that loads no file: nothing changed
};

// Loads the file at `path` (UTF-8) for `page`:
//  - record pages: the record file is replaced; both section files are emptied;
//  - -5003: the section file is replaced (none held, or one of kind 13, 14, 15) or joined; the
//    tunnel section file is emptied. A file of another route than the current one asks
//    "记录文件与当前选择的路线不相同。\n是否继续?";
//  - -5002: the tunnel section file is replaced, or, when one of kind 12 is held and the answer to
//    "已存在断面数据，是否清除原来的数据?" is No, joined; the section file is emptied.
// A join whose first section belongs to another route than the last section held asks
// "两个文件的路线不相同，是否继续合并?"; a first section at the chainage of the last one held adds its
// points to that one. The sections are parsed anew and their earthwork (cross sections) or over-
// and under-break (tunnel sections, with m_bTunnelClosure) computed.
RecordOpenResult OpenFieldRecordFile(COndravaPcDoc& doc, int page, const std::string& path);

// Frees the items (made with std::malloc, last to first) and empties the list.
void FreeHeapItems(CRecordArray& items);
// Frees the document's m_recordItems and m_earthworkSections (they belong to the open file).
void FreeFieldRecordItems(COndravaPcDoc& doc);

} // namespace ondrava
