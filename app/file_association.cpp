/*
 * Generates a MIME package and a desktop entry as text and puts them under a data folder, writing
 * only where the content differs. WriteFileAssociation drives it: one type name derived from the
 * extension gives both file names and the MIME type, which is what ties the entry to the glob. The
 * text builders depend on the registration alone, and free text such as the description is escaped
 * for the format it lands in.
 */
#include "app/file_association.h"

#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <span>

namespace ondrava {
namespace {

QString XmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

// A line value of a desktop entry: line breaks and tabs written as their escapes, so that a value
// never spills into a key of its own.
QString DesktopValue(const QString& text) {
    QString value;
    for (QChar c : text) {
        // The backslash needs escaping too, or a folder name such as a\new would be read back with
        // a line break in it.
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else
            value += c;
    }
    return value;
}

// A missing or unreadable file counts as different, so the caller goes on to write it.
bool SameContent(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return file.readAll() == bytes;
}

// False means either that the content was already there or that the write failed; the caller can't
// tell the two apart.
bool WriteIfChanged(const QString& path, const QByteArray& bytes) {
    if (SameContent(path, bytes)) return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    return WriteFileAtomically(QFile::encodeName(path).toStdString(),
                               std::span<const unsigned char>(data, static_cast<std::size_t>(bytes.size())))
        .Replaced();
}

} // namespace

QString XdgDataHome() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString FileTypeName(const QString& extension) {
    // Drops the first character whatever it is, so the extension must come with its dot.
    return extension.mid(1) + QStringLiteral("_auto_file");
}

QString FileMimeType(const QString& extension) {
    return QStringLiteral("application/x-") + FileTypeName(extension);
}

QString DesktopExecArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        // Inside the quotes of an Exec argument these characters need a backslash. DesktopValue
        // below then doubles that backslash: /opt/a$b becomes "/opt/a\$b" and finally
        // "/opt/a\\$b".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // A lone percent sign would start a field code such as %f, so 50% is written 50%%.
        if (c == QLatin1Char('%')) quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return DesktopValue(quoted);
}

QByteArray MimePackageText(const FileTypeRegistration& registration) {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    text += QStringLiteral("  <mime-type type=\"%1\">\n").arg(XmlEscaped(FileMimeType(registration.extension)));
    if (!registration.description.isEmpty())
        text += QStringLiteral("    <comment>%1</comment>\n").arg(XmlEscaped(registration.description));
    text += QStringLiteral("    <glob pattern=\"*%1\"/>\n").arg(XmlEscaped(registration.extension));
    text += QStringLiteral("  </mime-type>\n</mime-info>\n");
    return text.toUtf8();
}

QByteArray DesktopEntryText(const FileTypeRegistration& registration) {
    if (registration.programPath.isEmpty()) return {};
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=OndravaPc\n");
    if (!registration.description.isEmpty())
        text += QStringLiteral("Comment=%1\n").arg(DesktopValue(registration.description));
    // Only %1 is replaced by arg; %f stays in the text for the desktop to fill with the file being
    // opened.
    text += QStringLiteral("Exec=%1 %f\n").arg(DesktopExecArgument(registration.programPath));
    text += QStringLiteral("MimeType=%1;\n").arg(FileMimeType(registration.extension));
    if (!registration.iconPath.isEmpty()) text += QStringLiteral("Icon=%1\n").arg(DesktopValue(registration.iconPath));
    // The entry only opens project files; it is no launcher of its own in the desktop's menus.
    text += QStringLiteral("NoDisplay=true\nTerminal=false\n");
    return text.toUtf8();
}

FileAssociationWrites WriteFileAssociation(const QString& dataHome, const FileTypeRegistration& registration) {
    FileAssociationWrites writes;
    const QString name = FileTypeName(registration.extension);
    writes.mimePackage =
        WriteIfChanged(dataHome + QStringLiteral("/mime/packages/") + name + QStringLiteral(".xml"),
                       MimePackageText(registration));
    const QString entryPath = dataHome + QStringLiteral("/applications/") + name + QStringLiteral(".desktop");
    const QByteArray entry = DesktopEntryText(registration);
    // An empty entry means there is no program path: an old entry is removed, and the flag is true
    // only if there was one and its removal succeeded.
    if (!entry.isEmpty())
        writes.desktopEntry = WriteIfChanged(entryPath, entry);
    else
        writes.desktopEntry = QFile::exists(entryPath) && QFile::remove(entryPath);
    return writes;
}

} // namespace ondrava
