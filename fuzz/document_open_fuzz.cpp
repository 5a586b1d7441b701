// Any bytes opened as a project through the document and its manager, the password question answered
// (a guess, then read-only): no crash and no leak; the document then holds the file's project or, when
// the open failed, a new untitled unmodified project "Road01"; an opened project saves (its lists
// sorted, whatever they hold) and reads back.

#include "files/project_file.h"
#include "fuzz/offscreen_document.h"
#include "model/route.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// The font library keeps its configuration for the life of the process, out of the leak checker's
// sight; it is no leak of an input.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ondrava::fuzz::OpenableDocument& s = ondrava::fuzz::StartOpenableDocument("document_open_fuzz");
    COndravaPcDoc& doc = *s.doc;
    const bool opened = ondrava::fuzz::OpenBytesAsProject(s, data, size);
    if (!opened) {
        const CRoute* route = doc.m_project.GetCurrentRoute();
        if (doc.m_project.GetRouteCount() != 1 || route == nullptr || std::strcmp(route->name, "Road01") != 0 ||
            doc.IsModified() || !doc.GetPathName().isEmpty() || doc.m_controlPointSet.GetPointCount() != 0)
            std::abort();
        return 0;
    }
    if (doc.m_project.GetRouteCount() > 0 && doc.m_project.GetCurrentRoute() == nullptr) std::abort();
    if (doc.m_bEditable != 0 && doc.m_bEditable != 1) std::abort();

    const std::string saved = (s.folder / "saved.rod").string();
    if (!doc.OnSaveDocument(QString::fromStdString(saved))) std::abort();
    CRouteProject again;
    if (ondrava::LoadProjectFile(saved, again, nullptr) != 116) std::abort();
    if (again.GetRouteCount() > doc.m_project.GetRouteCount()) std::abort();
    return 0;
}
