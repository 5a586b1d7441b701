/*
 * Keeps a bounded list of absolute paths in memory and mirrors it to the settings store. Add and
 * Remove write the whole list back at once, while reading happens only when Load is called.
 */
#include "platform/docview/recent_file_list.h"

#include "platform/ui/settings.h"

#include <QFileInfo>

namespace {

QString Key(int index) {
    // Index 0 is stored as "File1".
    return QStringLiteral("File%1").arg(index + 1);
}

// Two names of one file are one entry.
bool SameFile(const QString& a, const QString& b) {
    // Compares absolute paths as text, so a relative and an absolute name match, but a symbolic
    // link and its target do not.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

CRecentFileList::CRecentFileList(int size, QString section) : size_(size < 1 ? 1 : size), section_(std::move(section)) {}

QString CRecentFileList::At(int index) const {
    return index >= 0 && index < Count() ? entries_[index] : QString();
}

void CRecentFileList::Add(const QString& path) {
    if (path.isEmpty()) return;
    // Runs backwards because removing an entry shifts the ones after it.
    for (qsizetype i = entries_.size() - 1; i >= 0; --i)
        if (SameFile(entries_[i], path)) entries_.removeAt(i);
    entries_.prepend(QFileInfo(path).absoluteFilePath());
    while (entries_.size() > size_)
        entries_.removeLast();
    Save();
}

void CRecentFileList::Remove(int index) {
    if (index < 0 || index >= Count()) return;
    entries_.removeAt(index);
    Save();
}

void CRecentFileList::Load() {
    entries_.clear();
    auto settings = ondrava::OpenSettings();
    settings->beginGroup(section_);
    for (int i = 0; i < size_; ++i) {
        const QString path = settings->value(Key(i)).toString();
        if (!path.isEmpty()) entries_.append(path);
    }
    settings->endGroup();
}

void CRecentFileList::Save() const {
    auto settings = ondrava::OpenSettings();
    settings->beginGroup(section_);
    for (int i = 0; i < size_; ++i) {
        // Keys past the end are removed; otherwise a shortened list would get its old entries back
        // at the next Load.
        if (i < Count())
            settings->setValue(Key(i), entries_[i]);
        else
            settings->remove(Key(i));
    }
    settings->endGroup();
}
