// Opening and saving the large project of the project-file benchmarks through the document: the open
// with its backup copy, the read and the check for old routes; the save with the sorts of every
// route's lists and the safe write (temporary file, fsync, rename). Compare with BM_LoadProjectFile
// and BM_SaveProjectFile for the share of the document's own steps.

#include "document/ondrava_pc_doc.h"
#include "bench/large_project.h"
#include "files/project_file.h"

#include <QStandardPaths>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace ondrava::bench;

// The large project in a file, the backups and settings in folders of the run.
struct LargeFile {
    std::filesystem::path folder = TemporaryPath("document");
    std::string path;
    std::uintmax_t bytes = 0;

    LargeFile() {
        std::filesystem::create_directories(folder);
        setenv("ONDRAVA_DATA_DIR", (folder / "data").c_str(), 1);
        QStandardPaths::setTestModeEnabled(true);
        CRouteProject project;
        CControlPointSet points;
        FillProject(project, points);
        path = (folder / "large.rod").string();
        if (ondrava::SaveProjectFile(path, project, &points) != 1) std::abort();
        bytes = std::filesystem::file_size(path);
    }
    ~LargeFile() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

LargeFile& Large() {
    static LargeFile large;
    return large;
}

void BM_DocumentOpen(benchmark::State& state) {
    LargeFile& large = Large();
    COndravaPcDoc doc;
    for (auto _ : state)
        if (!doc.OnOpenDocument(QString::fromStdString(large.path))) state.SkipWithError("open failed");
    state.counters["file_MB"] = static_cast<double>(large.bytes) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(large.bytes));
}
BENCHMARK(BM_DocumentOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DocumentSave(benchmark::State& state) {
    LargeFile& large = Large();
    COndravaPcDoc doc;
    if (!doc.OnOpenDocument(QString::fromStdString(large.path))) state.SkipWithError("open failed");
    const QString target = QString::fromStdString((large.folder / "saved.rod").string());
    for (auto _ : state)
        if (!doc.OnSaveDocument(target)) state.SkipWithError("save failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(large.bytes));
}
BENCHMARK(BM_DocumentSave)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
