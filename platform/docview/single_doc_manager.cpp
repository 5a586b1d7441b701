/*
 * Runs New, Open, recent entries and paths given from outside on one document object whose
 * contents are replaced in place. Each route asks the save question before it touches the
 * document, and a successful one ends by refreshing the views. The three ways of opening meet in
 * OpenFile, whose cancelled flag tells a refusal at the save question from a file that would not
 * open.
 */
#include "platform/docview/single_doc_manager.h"

#include "platform/docview/document.h"
#include "platform/docview/file_dialog.h"
#include "platform/docview/framework_commands.h"

#include <QFileInfo>

CSingleDocManager::CSingleDocManager(CDocument* document, const QString& filter, const QString& extension,
                                     int recentFiles, QObject* parent)
    : QObject(parent), document_(document), filter_(filter), extension_(extension), recent_(recentFiles) {
    recent_.Load();
    document_->SetFileType(filter, extension);
    // OpenFile adds nothing to the list itself; paths arrive through this signal.
    connect(document_, &CDocument::pathForRecentList, this, [this](const QString& path) { recent_.Add(path); });

    OnCommand(ondrava::kIdFileNew, [this] { OnFileNew(); });
    OnCommand(ondrava::kIdFileOpen, [this] { OnFileOpen(); });
    for (int i = 0; i < recent_.Size(); ++i) {
        // Entries use consecutive ids, the first being kIdFileMru1 and the fourth kIdFileMru1 + 3,
        // so the ids after it must stay free for the whole list.
        const int id = ondrava::kIdFileMru1 + i;
        OnCommand(id, [this, i] { OpenRecentFile(i); });
        OnUpdateCommand(id, [this, i](CCmdUI& ui) {
            const QString path = recent_.At(i);
            // An empty list shows its name once, greyed; a list shows only the files it holds.
            ui.Enable(!path.isEmpty());
            ui.Show(i == 0 || !path.isEmpty());
            ui.SetText(path.isEmpty() ? QStringLiteral("最近的文件") : QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        });
    }
}

bool CSingleDocManager::OnFileNew() {
    if (!document_->SaveModified()) return false;
    document_->SetDefaultTitle();
    if (!document_->OnNewDocument()) return false;
    // Cleared after OnNewDocument, so what it marks while filling the document does not count as
    // unsaved work.
    document_->SetModifiedFlag(false);
    document_->SendInitialUpdate();
    return true;
}

bool CSingleDocManager::OnFileOpen() {
    ondrava::FileDialogRequest request;
    request.filter = filter_;
    if (!document_->GetPathName().isEmpty()) request.initialPath = QFileInfo(document_->GetPathName()).absolutePath();
    const QString path = ondrava::AskFileName(request);
    if (path.isEmpty()) return false;
    bool cancelled = false;
    return OpenFile(path, &cancelled);
}

bool CSingleDocManager::OpenDocumentFile(const QString& path) {
    bool cancelled = false;
    return OpenFile(path, &cancelled);
}

bool CSingleDocManager::OpenRecentFile(int index) {
    const QString path = recent_.At(index);
    if (path.isEmpty()) return false;
    bool cancelled = false;
    if (OpenFile(path, &cancelled)) return true;
    // A cancelled save question says nothing about the file, so its entry stays.
    if (!cancelled) recent_.Remove(index);
    return false;
}

bool CSingleDocManager::SaveModified() {
    return document_->SaveModified();
}

bool CSingleDocManager::CanCloseFrame() {
    return document_->CanCloseFrame();
}

bool CSingleDocManager::OpenFile(const QString& path, bool* cancelled) {
    if (!document_->SaveModified()) {
        *cancelled = true;
        return false;
    }
    // Cleared before the open, never after: what the open itself marks (old data converted) stays.
    document_->SetModifiedFlag(false);
    if (!document_->OnOpenDocument(path)) {
        document_->SetDefaultTitle();
        document_->SetModifiedFlag(false);
        // Views are refreshed on failure too, as the attempt may have replaced what they show.
        document_->SendInitialUpdate();
        return false;
    }
    // Stored absolute, so a relative path keeps naming the same file if the working directory
    // changes.
    document_->SetPathName(QFileInfo(path).absoluteFilePath());
    document_->SendInitialUpdate();
    return true;
}
