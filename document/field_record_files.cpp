#include "document/field_record_files.h"

#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "model/geometry.h"
#include "model/route.h"
#include "model/section_earthwork.h"
#include "platform/message_sink.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace ondrava {
namespace {

int Ask(const char* utf8, unsigned extra = 0) {
    return ShowUtf8Message(utf8, MB_YESNO | MB_ICONEXCLAMATION | extra);
}

void ShowCannotOpen() {
    ShowUtf8Message("不能打开文件", MB_OK);
}

// A fixed text field up to its terminator, at most `size` bytes.
std::string_view Field(const char* text, std::size_t size) {
    return std::string_view(text, strnlen(text, size));
}

bool IsSectionHeader(const COORDINATE& record) {
    return record.Name[0] == '~' && record.Name[1] == 'M';
}

bool IsItemRecord(const COORDINATE& record) {
    return std::strncmp(record.Name, "~ITEM", sizeof record.Name) == 0;
}

// The route name a section file carries: the name (text field) of its first section header from
// record `from` on. False when no section follows.
bool FirstSectionRoute(const CPointFile& file, int from, std::string* name) {
    for (int i = from; i < file.GetRecordCount(); ++i) {
        COORDINATE record;
        if (!file.GetRecord(&record, i) || !IsSectionHeader(record)) continue;
        name->assign(Field(record.Text, CRoute::kNameBytes));
        return true;
    }
    return false;
}

// Joining: when the first record after `n` opens a section at the chainage of the last section held,
// that header goes (a tunnel section's data record and design items with it), so that the new file's
// points join the section held.
void DropRepeatedHeader(CPointFile& file, int n, double lastChainage, bool tunnel) {
    COORDINATE record;
    if (!file.GetRecord(&record, n) || !IsSectionHeader(record)) return;
    if (!(std::fabs(record.Y - lastChainage) < kLengthTolerance)) return;
    file.DeleteRecord(n);
    if (!tunnel) return;
    if (file.GetRecord(&record, n) && !IsSectionHeader(record)) file.DeleteRecord(n);
    while (file.GetRecord(&record, n) && IsItemRecord(record))
        file.DeleteRecord(n);
}

template <class File> void EmptySections(File& file) {
    file.ClearSections();
    file.Close();
}

void ComputeResults(COndravaPcDoc&, CSectionFile& file, const CRoute& route) {
    // Point records of X, Y, Z carry no centre value of their own.
    const bool noCentre = file.Kind() == DFK_POINTS_XYZ;
    for (MEASURED_SECTION& section : file.Sections()) {
        if (noCentre) section.centerGroundElevation = kNoValue;
        ComputeSectionEarthwork(&section, &route);
    }
}

void ComputeResults(COndravaPcDoc& doc, CTunnelSectionFile& file, const CRoute&) {
    for (TUNNEL_MEASURED_SECTION& section : file.Sections())
        CTunnelSectionFile::ComputeOverUnderBreak(&section, doc.m_bTunnelClosure != 0);
}

// Replace or join: a held file joins unless it is to be replaced. A cross-section file of kind 13,
// 14 or 15 is replaced; a tunnel file of kind 12 asks; another tunnel file is replaced.
bool JoinsHeldFile(const CSectionFile& file) {
    const int kind = file.Kind();
    return !(kind == 13 || kind == 14 || kind == DFK_RELATIVE_SECTIONS);
}

bool JoinsHeldFile(const CTunnelSectionFile& file) {
    if (file.Kind() != DFK_TUNNEL_SECTION_HEADER) return false;
    return Ask("已存在断面数据，是否清除原来的数据?") != IDYES;
}

template <class File, class Other>
RecordOpenResult OpenSections(COndravaPcDoc& doc, File& file, Other& other, const std::string& path,
                              const CRoute& route, bool tunnel) {
    // The new file is read once aside: an unreadable file or a declined question changes nothing.
    File incoming;
    if (incoming.Load(path.c_str(), true) < 0) {
        ShowCannotOpen();
        return RecordOpenResult::kNotRead;
    }
    std::string newRoute;
    const bool hasSections = FirstSectionRoute(incoming, 0, &newRoute);

    // Only sections can be joined: a held file without any is replaced without a question.
    const bool join = file.GetSectionCount() > 0 && JoinsHeldFile(file);

    if (!tunnel && hasSections && newRoute != Field(route.name, CRoute::kNameBytes)) {
        if (Ask("记录文件与当前选择的路线不相同。\n是否继续?") != IDYES) return RecordOpenResult::kDeclined;
    }
    if (join && hasSections) {
        const auto& last = file.Sections().back();
        if (newRoute != Field(last.name, CRoute::kNameBytes) &&
            Ask("两个文件的路线不相同，是否继续合并?", MB_DEFBUTTON2) != IDYES)
            return RecordOpenResult::kDeclined;
    }

    EmptySections(other);
    if (join) {
        // The sections held are the data (a save leaves no record, grid edits live in the sections):
        // they become records again, laid out for the joined file's kind, and the new file's records
        // follow them.
        const double lastChainage = file.Sections().back().chainage;
        file.SetKind(incoming.Kind());
        const int n = file.LayOutRecords();
        if (n < 0 || file.Load(path.c_str(), false) < 0) {
            ShowCannotOpen();
            return RecordOpenResult::kNotRead;
        }
        DropRepeatedHeader(file, n, lastChainage, tunnel);
    } else {
        EmptySections(file);
        if (file.Load(path.c_str(), true) < 0) {
            ShowCannotOpen();
            return RecordOpenResult::kNotRead;
        }
    }
    file.ClearSections();
    file.ParseRecords();
    file.CloseFile();
    if (join) file.SetModifiedFlags(file.ModifiedFlags() | 1);
    ComputeResults(doc, file, route);
    return join ? RecordOpenResult::kJoined : RecordOpenResult::kReplaced;
}

} // namespace

CPointFile& FieldFileOf(COndravaPcDoc& doc, FieldFile file) {
    switch (file) {
    case FieldFile::kSections:
        return doc.m_sectionFile;
    case FieldFile::kTunnelSections:
        return doc.m_tunnelSectionFile;
    case FieldFile::kRecords:
        break;
    }
    return doc.m_recordFile;
}

bool IsFieldFileModified(COndravaPcDoc& doc, FieldFile file) {
    return FieldFileOf(doc, file).ModifiedFlags() != 0;
}

const char* SaveQuestionOf(FieldFile file) {
    switch (file) {
    case FieldFile::kSections:
        return "土方断面记录文件已修改，是否保存?";
    case FieldFile::kTunnelSections:
        return "隧道断面记录文件已修改，是否保存?";
    case FieldFile::kRecords:
        break;
    }
    return "记录文件已修改，是否保存?";
}

bool FieldFileOfPage(int page, FieldFile* file) {
    if ((page >= DK_REC_POINTS && page <= DK_REC_STATIONS) || page == DK_SUBGRADE) {
        *file = FieldFile::kRecords;
    } else if (page == DK_CROSS_SECTIONS || page == DK_SECTION_MEASURED) {
        *file = FieldFile::kSections;
    } else if (page == DK_TUNNEL_SECTIONS || page == DK_TUNNEL_MEASURED) {
        *file = FieldFile::kTunnelSections;
    } else {
        return false;
    }
    return true;
}

bool SaveFieldFile(COndravaPcDoc& doc, FieldFile file) {
    CPointFile& target = FieldFileOf(doc, file);
    const int flags = target.ModifiedFlags();
    bool written = false;
    switch (file) {
    case FieldFile::kRecords:
        // Save builds the file; only the commit puts it on the disk (a failure keeps the old file).
        written =
            doc.m_recordFile.Save(nullptr, kCurrentFormatVersion) >= 0 && doc.m_recordFile.CloseFile() == 1;
        break;
    case FieldFile::kSections:
        written = doc.m_sectionFile.Write(nullptr) == 1;
        break;
    case FieldFile::kTunnelSections:
        written = doc.m_tunnelSectionFile.Write() == 1;
        break;
    }
    if (written) {
        target.SetModifiedFlags(0);
        return true;
    }
    target.SetModifiedFlags(flags != 0 ? flags : 1);
    ShowUtf8Message("不能保存文件.", MB_OK);
    return false;
}

bool SaveModifiedFieldFiles(COndravaPcDoc& doc, const std::vector<FieldFile>& files) {
    for (FieldFile file : files) {
        if (!IsFieldFileModified(doc, file)) continue;
        if (Ask(SaveQuestionOf(file)) == IDYES && !SaveFieldFile(doc, file)) return false;
    }
    return true;
}

RecordOpenResult OpenFieldRecordFile(COndravaPcDoc& doc, int page, const std::string& path) {
    const CRoute* route = doc.m_project.GetCurrentRoute();
    FieldFile file;
    if (route == nullptr || !FieldFileOfPage(page, &file)) return RecordOpenResult::kNotLoaded;
    switch (file) {
    case FieldFile::kRecords: {
        CPointFile incoming;
        if (incoming.Load(path.c_str(), true) < 0) {
            ShowCannotOpen();
            return RecordOpenResult::kNotRead;
        }
        EmptySections(doc.m_sectionFile);
        EmptySections(doc.m_tunnelSectionFile);
        doc.m_recordFile.Close();
        if (doc.m_recordFile.Load(path.c_str(), true) < 0) {
            ShowCannotOpen();
            return RecordOpenResult::kNotRead;
        }
        doc.m_recordFile.CloseFile();
        return RecordOpenResult::kReplaced;
    }
    // A single section's page loads nothing: the files open on their folder's page.
    case FieldFile::kSections:
        if (page != DK_CROSS_SECTIONS) return RecordOpenResult::kNotLoaded;
        return OpenSections(doc, doc.m_sectionFile, doc.m_tunnelSectionFile, path, *route, false);
    case FieldFile::kTunnelSections:
        if (page != DK_TUNNEL_SECTIONS) return RecordOpenResult::kNotLoaded;
        return OpenSections(doc, doc.m_tunnelSectionFile, doc.m_sectionFile, path, *route, true);
    }
    return RecordOpenResult::kNotLoaded;
}

void FreeHeapItems(CRecordArray& items) {
    for (int i = items.count - 1; i >= 0; --i)
        std::free(items.GetAt(i));
    items.SetSize(0);
}

void FreeFieldRecordItems(COndravaPcDoc& doc) {
    FreeHeapItems(doc.m_recordItems);
    FreeHeapItems(doc.m_earthworkSections);
}

} // namespace ondrava
