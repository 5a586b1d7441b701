#pragma once
// The ".rod" file association on a freedesktop desktop: a MIME type for the extension in the user's
// XDG data folder ("mime/packages/rod_auto_file.xml") and a desktop entry that opens such files with
// the program ("applications/rod_auto_file.desktop"). The type name is the extension without its dot
// followed by "_auto_file".

#include <QByteArray>
#include <QString>

namespace ondrava {

struct FileTypeRegistration {
    QString programPath; // empty: no open command (no desktop entry)
    QString extension;   // ".rod"
    QString iconPath;    // empty: no icon
    QString description; // empty: no comment
};

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
QString XdgDataHome();

// "rod_auto_file" for ".rod".
QString FileTypeName(const QString& extension);
// "application/x-rod_auto_file".
QString FileMimeType(const QString& extension);

// One argument of a desktop entry's Exec line: quoted as a whole, with '"', '`', '$' and '\' escaped
// inside the quotes and '%' doubled, then written as a desktop-file string value (so a backslash of
// the path ends up as four).
QString DesktopExecArgument(const QString& argument);

QByteArray MimePackageText(const FileTypeRegistration& registration);
// Empty without a program path.
QByteArray DesktopEntryText(const FileTypeRegistration& registration);

// Which of the two files were written.
struct FileAssociationWrites {
    bool mimePackage = false;
    bool desktopEntry = false;
};

// Writes both files under `dataHome` when their contents differ from what is there (an entry that is
// not wanted any more, without a program path, is removed). Failures are not reported: whatever was
// written stays.
FileAssociationWrites WriteFileAssociation(const QString& dataHome, const FileTypeRegistration& registration);

} // namespace ondrava
