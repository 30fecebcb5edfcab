#include "platform/SessionBusAddress.h"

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

    // The user's own runtime folder, which nobody else may write to: nobody else can have put a
    // socket of theirs in place of the bus's there.
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (runtime.startsWith(u'/')) {
        const QString path = runtime + QStringLiteral("/bus");
        struct stat folder { };
        struct stat info { };
        if (::stat(QFile::encodeName(runtime).constData(), &folder) == 0 && S_ISDIR(folder.st_mode)
            && folder.st_uid == ::getuid() && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0
            && ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode)
            && info.st_uid == ::getuid())
            return QStringLiteral("unix:path=") + escaped(path);
    }
    return std::unexpected(
        QStringLiteral("no address: DBUS_SESSION_BUS_ADDRESS is not set, and there is no bus of yours "
                       "at $XDG_RUNTIME_DIR/bus"));
}

} // namespace vantorel::SessionBusAddress
