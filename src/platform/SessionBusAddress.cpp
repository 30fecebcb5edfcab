#include "platform/SessionBusAddress.h"

#include "platform/RuntimeFolder.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel::SessionBusAddress {

QString escaped(const QString& path)
{
    QString out;
    for (const char byte : QFile::encodeName(path)) {
        const auto c = static_cast<unsigned char>(byte);
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
        out += safe ? QString(QChar(c)) : QStringLiteral("%%1").arg(c, 2, 16, QChar(u'0'));
    }
    return out;
}

std::expected<QString, QString> find(const QProcessEnvironment& environment)
{
    // An address is a list of ways to the bus, tried in turn; "autolaunch:" starts a bus.
    QStringList ways;
    for (const QString& way :
        environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).split(u';', Qt::SkipEmptyParts))
        if (!way.trimmed().startsWith(QStringLiteral("autolaunch:"))) ways.append(way);
    if (!ways.isEmpty()) return ways.join(u';');

    const QString none = QStringLiteral("no address: DBUS_SESSION_BUS_ADDRESS is not set, and ");
    // Said, or the user looks for the bus under it in vain.
    if (const QString ignored = RuntimeFolder::ignoredBecause(environment); !ignored.isEmpty())
        return std::unexpected(none + ignored + QStringLiteral(", and no bus is looked for under it"));
    // The user's own runtime folder, which nobody else may write to: nobody else can have put a
    // socket of theirs in place of the bus's there.
    const QString runtime = RuntimeFolder::of(environment);
    const QString path = runtime + QStringLiteral("/bus");
    struct stat info { };
    if (runtime.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0
        || !S_ISSOCK(info.st_mode))
        return std::unexpected(none + QStringLiteral("there is no bus of yours at $XDG_RUNTIME_DIR/bus"));
    // A bus is there: why it is not taken is said, or the user looks for one that is there.
    const QString refused
        = none + QStringLiteral("the bus at $XDG_RUNTIME_DIR/bus (%1) is not used: ").arg(path);
    struct stat folder { };
    if (::stat(QFile::encodeName(runtime).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return std::unexpected(refused + QStringLiteral("its folder cannot be looked at"));
    if (folder.st_uid != ::getuid())
        return std::unexpected(refused + QStringLiteral("its folder is not yours"));
    if ((folder.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return std::unexpected(refused
            + QStringLiteral("its folder may be written by others, who could have put a socket of theirs "
                             "in its place"));
    if (info.st_uid != ::getuid())
        return std::unexpected(refused + QStringLiteral("the socket is not yours"));
    return QStringLiteral("unix:path=") + escaped(path);
}

} // namespace vantorel::SessionBusAddress
