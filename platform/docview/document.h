#pragma once
// The document base: the data of one open file, with its path, its title (the file name; "无标题"
// while it has none), its modified flag and its views.
//
// The document manager (platform/docview/single_doc_manager.h) drives its life: OnNewDocument for a new
// document, OnOpenDocument for a file (the modified flag is cleared before it, so whatever the open
// marks stays marked), OnSaveDocument through the save commands, which the document handles itself:
// Save (kIdFileSave) saves under the document's path or asks for one; Save As (kIdFileSaveAs) always asks.
// A document whose OnOpenDocument fails must leave itself holding a new document.

#include "platform/docview/cmd_target.h"

#include <QObject>
#include <QString>

#include <vector>

class CView;

class CDocument : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    explicit CDocument(QObject* parent = nullptr);
    // Lets go of its views.
    ~CDocument() override;

    const QString& GetPathName() const { return pathName_; }
    const QString& GetTitle() const { return title_; }
    // Takes a path and its file name as the title; `addToRecent` offers it to the recent-file list.
    void SetPathName(const QString& path, bool addToRecent = true);
    void SetTitle(const QString& title);
    // No path, the title "无标题".
    void SetDefaultTitle();

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true);

    // The file type the save dialog offers: a filter ("Ondrava设计文件(*.rod)") and its extension
    // (".rod"), which a name typed without one gets.
    void SetFileType(const QString& filter, const QString& extension);

    // Empties the document; called before new and open.
    virtual void DeleteContents();
    // DeleteContents, modified flag cleared. False stops the new document.
    virtual bool OnNewDocument();
    // DeleteContents. False: the open failed.
    virtual bool OnOpenDocument(const QString& path);
    // Saves to path; the base saves nothing and clears the modified flag. False: nothing was saved.
    virtual bool OnSaveDocument(const QString& path);

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& Views() const { return views_; }
    // OnUpdate(sender, hint) on every view but the sender.
    void UpdateAllViews(CView* sender, long hint = 0);
    // OnInitialUpdate on every view.
    void SendInitialUpdate();

    // Before the contents go (new, open, close): a modified document asks "是否将更改保存到 %1?"
    // (Yes, No, Cancel). Yes saves (false when that fails), No discards, Cancel returns false.
    virtual bool SaveModified();
    // Before the window closes and the program ends: SaveModified, and whatever else the document
    // holds that would be lost. False keeps the window.
    virtual bool CanCloseFrame() { return SaveModified() && ViewsCanCloseFrame(); }
    // Each view's CanCloseFrame in turn, up to the first that keeps its file (false then).
    bool ViewsCanCloseFrame();
    // Saves under the path, or asks for a name when there is none or the file is read-only.
    bool DoFileSave();
    // Saves under `path`; an empty path asks for a name. On success the path becomes the document's.
    // A failed save leaves every file as it was.
    bool DoSave(const QString& path);

signals:
    void titleChanged(const QString& title);
    // A path was taken that the recent-file list should offer.
    void pathForRecentList(const QString& path);

private:
    QString pathName_;
    QString title_;
    bool modified_ = false;
    QString filter_;
    QString extension_;
    std::vector<CView*> views_;
};
