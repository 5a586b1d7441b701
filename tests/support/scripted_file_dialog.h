#pragma once
// Installs a file-dialog handler for the life of a test: every file or folder question is answered
// with one path (empty: cancelled) and the requests are kept.

#include "platform/docview/file_dialog.h"

#include <QString>

#include <utility>
#include <vector>

namespace ondrava::test {

class ScriptedFileDialog {
public:
    explicit ScriptedFileDialog(QString path)
        : previous_(InstallFileDialogHandler([this, path = std::move(path)](const FileDialogRequest& request) {
              requests.push_back(request);
              return path;
          })) {}
    ~ScriptedFileDialog() { InstallFileDialogHandler(std::move(previous_)); }
    ScriptedFileDialog(const ScriptedFileDialog&) = delete;
    ScriptedFileDialog& operator=(const ScriptedFileDialog&) = delete;

    std::vector<FileDialogRequest> requests;

private:
    FileDialogHandler previous_;
};

} // namespace ondrava::test
