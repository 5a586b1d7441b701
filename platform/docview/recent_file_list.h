#pragma once
// The recent-file list: the last files opened or saved, most recent first, kept in the settings store
// under "Recent File List" as File1, File2, ... so that it outlives the program.

#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    static constexpr int kDefaultSize = 4;

    explicit CRecentFileList(int size = kDefaultSize, QString section = QStringLiteral("Recent File List"));

    int Size() const { return size_; }
    const QStringList& Entries() const { return entries_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    // Empty for an index outside the list.
    QString At(int index) const;

    // Puts the path first; the same path further down goes, and the last entry drops out when the
    // list is full. Saved at once.
    void Add(const QString& path);
    // Takes entry `index` out (nothing for an index outside the list). Saved at once.
    void Remove(int index);

    // Reads the list from the store (entries beyond the size are ignored); writes it there.
    void Load();
    void Save() const;

private:
    int size_;
    QString section_;
    QStringList entries_;
};
