/*
 * Holds the path, title, modified flag and view list of one document and runs its save sequence.
 * SaveModified asks the user and hands over to DoFileSave, which picks between the known path and
 * a file dialog, and DoSave calls the virtual OnSaveDocument. The base versions of the virtual
 * methods only reset state, so a derived class supplies the reading and writing. Views and
 * document point at each other, and AddView and RemoveView keep both sides in step.
 */
#include "platform/docview/document.h"

#include "platform/message_sink.h"
#include "platform/docview/file_dialog.h"
#include "platform/docview/framework_commands.h"
#include "platform/ui/text_utilities_qt.h"
#include "platform/docview/view.h"

#include <QFileInfo>

#include <algorithm>

CDocument::CDocument(QObject* parent) : QObject(parent), title_(QString::fromUtf8(ondrava::kUntitled)) {
    OnCommand(ondrava::kIdFileSave, [this] { DoFileSave(); });
    // The empty path is what makes DoSave ask for a name.
    OnCommand(ondrava::kIdFileSaveAs, [this] { DoSave(QString()); });
}

CDocument::~CDocument() {
    // The views are not deleted here; they only lose their pointer to this document.
    for (CView* view : views_)
        view->document_ = nullptr;
}

void CDocument::SetPathName(const QString& path, bool addToRecent) {
    pathName_ = path;
    SetTitle(QFileInfo(path).fileName());
    if (addToRecent) emit pathForRecentList(path);
}

void CDocument::SetTitle(const QString& title) {
    title_ = title;
    emit titleChanged(title_);
}

void CDocument::SetDefaultTitle() {
    pathName_.clear();
    SetTitle(QString::fromUtf8(ondrava::kUntitled));
}

void CDocument::SetModifiedFlag(bool modified) {
    modified_ = modified;
}

void CDocument::SetFileType(const QString& filter, const QString& extension) {
    filter_ = filter;
    extension_ = extension;
}

void CDocument::DeleteContents() {}

bool CDocument::OnNewDocument() {
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const QString&) {
    DeleteContents();
    return true;
}

bool CDocument::OnSaveDocument(const QString&) {
    SetModifiedFlag(false);
    return true;
}

void CDocument::AddView(CView* view) {
    if (view == nullptr || view->document_ == this) return;
    // A view belongs to one document at most, so it leaves the old one's list before it joins this
    // one.
    if (view->document_ != nullptr) view->document_->RemoveView(view);
    views_.push_back(view);
    view->document_ = this;
}

void CDocument::RemoveView(CView* view) {
    auto found = std::find(views_.begin(), views_.end(), view);
    if (found == views_.end()) return;
    views_.erase(found);
    view->document_ = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, long hint) {
    // A copy: a view may join or leave while it updates.
    const std::vector<CView*> views = views_;
    for (CView* view : views)
        if (view != sender && view->document_ == this) view->OnUpdate(sender, hint);
}

void CDocument::SendInitialUpdate() {
    const std::vector<CView*> views = views_;
    for (CView* view : views)
        if (view->document_ == this) view->OnInitialUpdate();
}

bool CDocument::ViewsCanCloseFrame() {
    const std::vector<CView*> views = views_;
    // Views after the first refusal are not asked.
    for (CView* view : views)
        if (view->document_ == this && !view->CanCloseFrame()) return false;
    return true;
}

bool CDocument::SaveModified() {
    if (!IsModified()) return true;
    const QString name = pathName_.isEmpty() ? title_ : pathName_;
    const int answer = MessageBoxCString(QStringLiteral("是否将更改保存到 %1?").arg(name),
                                         MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDCANCEL) return false;
    // A cancelled file dialog makes DoFileSave return false, so the caller stops just as it does
    // for Cancel. After No the modified flag stays set, and clearing it is left to what follows.
    if (answer == IDYES) return DoFileSave();
    return true;
}

bool CDocument::DoFileSave() {
    if (pathName_.isEmpty()) return DoSave(QString());
    const QFileInfo info(pathName_);
    // A path whose file no longer exists is saved to directly; only an existing file that cannot
    // be written leads to the dialog.
    if (info.exists() && !info.isWritable()) return DoSave(QString());
    return DoSave(pathName_);
}

bool CDocument::DoSave(const QString& path) {
    QString target = path;
    if (target.isEmpty()) {
        ondrava::FileDialogRequest request;
        request.save = true;
        request.caption = QStringLiteral("另存为");
        request.filter = filter_;
        // An unsaved document with extension ".rod" proposes "无标题.rod".
        request.initialPath = pathName_.isEmpty() ? title_ + extension_ : pathName_;
        // The request wants the suffix without its dot, so ".rod" becomes "rod".
        request.defaultSuffix = extension_.startsWith(QLatin1Char('.')) ? extension_.mid(1) : extension_;
        target = ondrava::AskFileName(request);
        if (target.isEmpty()) return false;
        // Covers a name that comes back without a suffix: "bridge" becomes "bridge.rod", while
        // "bridge.v2" already has the suffix "v2" and stays.
        if (!extension_.isEmpty() && QFileInfo(target).suffix().isEmpty()) target += extension_;
    }
    // The path and title change only after the save succeeded, so a failed Save As keeps the
    // document under its old name.
    if (!OnSaveDocument(target)) return false;
    SetPathName(target);
    return true;
}
