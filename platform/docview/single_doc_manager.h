#pragma once
// The one-document manager: the program holds one document at a time and this object replaces its
// contents. It handles New (kIdFileNew), Open (kIdFileOpen) and the recent files (kIdFileMru1
// onwards), opens a path given on the command line or dropped on the window, and asks the document's
// save question before new, open and close.
//
// After a successful new or open every view of the document gets OnInitialUpdate. When an open
// fails the document (which then holds a new document) is untitled and unmodified, and the file is
// not offered in the recent list; a recent entry that fails to open is taken out of it.

#include "platform/docview/cmd_target.h"
#include "platform/docview/recent_file_list.h"

#include <QObject>
#include <QString>

class CDocument;

class CSingleDocManager : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    // `filter` is what the open and save dialogs offer ("Ondrava设计文件(*.rod)"), `extension` the
    // one a typed name gets (".rod"). The recent list is read from the settings store.
    CSingleDocManager(CDocument* document, const QString& filter, const QString& extension,
                      int recentFiles = CRecentFileList::kDefaultSize, QObject* parent = nullptr);

    CDocument* Document() const { return document_; }
    CRecentFileList& RecentFiles() { return recent_; }

    // New: the save question, then a new document. False when cancelled or the new document failed.
    bool OnFileNew();
    // Open: a file chosen by the user, then OpenDocumentFile.
    bool OnFileOpen();
    // Opens a given file (after the save question).
    bool OpenDocumentFile(const QString& path);
    // Opens recent entry `index`; an entry that fails to open leaves the list.
    bool OpenRecentFile(int index);
    // The document's save question: false when cancelled or the save failed.
    bool SaveModified();
    // The questions before the window closes or the program ends (the document's CanCloseFrame):
    // false keeps it open.
    bool CanCloseFrame();

private:
    bool OpenFile(const QString& path, bool* cancelled);

    CDocument* document_;
    QString filter_;
    QString extension_;
    CRecentFileList recent_;
};
