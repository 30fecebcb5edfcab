/*
 * Keeps the login item as a desktop entry file in the autostart folder. registerItem writes the
 * whole entry atomically, with the program's absolute path as its quoted Exec value, and
 * unregisterItem deletes the file. status reads the file back with a 64 KiB cap. It treats a file
 * that cannot be read, Hidden=true or X-GNOME-Autostart-enabled=false as not registered.
 */
#include "platform/linux/XdgAutostartLoginItem.h"

#include "platform/SmallFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vantorel {

namespace {

constexpr qint64 maximumEntryBytes = 64 * 1024;

// Reserved characters that make the Desktop Entry rules quote an Exec argument.
bool needsQuotes(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (const QChar c : argument)
        if (reserved.contains(c)) return true;
    // An empty argument is quoted too, so it stays one argument instead of vanishing.
    return argument.isEmpty();
}

// True when the group "[Desktop Entry]" sets `key` to `value` (case of the value ignored).
bool entrySays(const QString& text, const QString& key, const QString& value)
{
    bool inEntry = false;
    // Keys count only inside the [Desktop Entry] group; any later group header switches matching
    // off, so Hidden=true under another group does not count.
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        // Both sides of the first '=' are trimmed, so "Hidden = TRUE" matches key Hidden and value
        // true.
        if (line.left(eq).trimmed() == key && line.mid(eq + 1).trimmed().compare(value, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString autostartFolder, QString executable)
    : m_folder(std::move(autostartFolder))
    , m_executable(std::move(executable))
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    // Both defaults are resolved once here, so later calls see fixed paths.
    if (m_executable.isEmpty()) m_executable = QCoreApplication::applicationFilePath();
}

QString XdgAutostartLoginItem::entryPath() const
{
    return m_folder + QStringLiteral("/vantorel.desktop");
}

QString XdgAutostartLoginItem::execValue(const QString& program)
{
    QString argument;
    if (needsQuotes(program)) {
        argument = u'"';
        for (const QChar c : program) {
            // Inside double quotes, only these four characters need a backslash.
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') argument += u'\\';
            argument += c;
        }
        argument += u'"';
    } else {
        argument = program;
    }
    // Field codes start with %, so a literal percent sign is doubled.
    argument.replace(u'%', QStringLiteral("%%"));
    // The value itself is a string: its backslashes are escaped once more.
    argument.replace(u'\\', QStringLiteral("\\\\"));
    // For /opt/my app/v%, the result is "/opt/my app/v%%" in quotes; each backslash in the path
    // ends up as four.
    return argument;
}

LoginItem::Status XdgAutostartLoginItem::status() const
{
    const auto text = SmallFile::read(entryPath(), maximumEntryBytes);
    if (!text) return Status::notRegistered;
    const QString entry = QString::fromUtf8(*text);
    if (entrySays(entry, QStringLiteral("Hidden"), QStringLiteral("true"))) return Status::notRegistered;
    if (entrySays(entry, QStringLiteral("X-GNOME-Autostart-enabled"), QStringLiteral("false")))
        return Status::notRegistered;
    return Status::enabled;
}

Fallible<> XdgAutostartLoginItem::registerItem()
{
    const QString program = QFileInfo(m_executable).absoluteFilePath();
    // A line break would end the Exec line early and start a new key, so such paths are refused.
    if (program.contains(u'\n') || program.contains(u'\r'))
        return std::unexpected(QStringLiteral("The program's path cannot be written into a desktop entry."));
    if (!QDir().mkpath(m_folder))
        return std::unexpected(QStringLiteral("The folder %1 could not be created.").arg(m_folder));
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Vantorel\n"
                                         "Comment=Full-screen alerts before your meetings\n"
                                         "Icon=vantorel\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execValue(program));
    // The whole entry is rewritten, so registering again replaces any earlier Hidden or disabled
    // setting.
    if (!SmallFile::writeAtomically(entryPath(), entry.toUtf8()))
        return std::unexpected(QStringLiteral("The file %1 could not be written.").arg(entryPath()));
    return {};
}

Fallible<> XdgAutostartLoginItem::unregisterItem()
{
    QFile file(entryPath());
    // A file that is already gone counts as success, so unregistering twice does not fail.
    if (file.exists() && !file.remove())
        return std::unexpected(QStringLiteral("The file %1 could not be removed.").arg(entryPath()));
    return {};
}

void XdgAutostartLoginItem::openLoginItemsSettings()
{
    // Autostart entries need no approval here, so there is no such place to open.
}

} // namespace vantorel
