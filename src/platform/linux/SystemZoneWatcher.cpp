/*
 * Watches two sources for a time zone change: PropertiesChanged signals from the time and date
 * service, and changes in the configuration folder that holds the zone link and the zone name
 * file. Folder and file events are filtered by comparing a text fingerprint of both files with the
 * last one seen. Service signals are filtered by comparing the reported zone name with the last
 * one taken. Both paths end in announce, which makes the C library read the zone again before
 * changed is emitted.
 */
#include "platform/linux/SystemZoneWatcher.h"

#include <QFile>
#include <QFileInfo>
#include <ctime>
#include <sys/stat.h>

namespace vantorel {

namespace {

const QString timedate1 = QStringLiteral("org.freedesktop.timedate1");
const QString timedate1Path = QStringLiteral("/org/freedesktop/timedate1");
const QString timezoneProperty = QStringLiteral("Timezone");

// Fingerprint of one path: the link's target text (empty for a regular file), then the device,
// inode, size and modification time of what it leads to, or "none" when stat fails. A link renamed
// over the old one, or a rewritten file, changes it.
QByteArray identity(const QString& path)
{
    QByteArray out = QFile::encodeName(QFile::symLinkTarget(path));
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return out + "|none";
    return out + '|' + QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino))
        + ':' + QByteArray::number(qint64(st.st_size)) + ':' + QByteArray::number(qint64(st.st_mtim.tv_sec))
        + '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec));
}

} // namespace

SystemZoneWatcher::SystemZoneWatcher(QDBusConnection systemBus, QString configFolder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(configFolder))
    , m_files { m_folder + QStringLiteral("/localtime"), m_folder + QStringLiteral("/timezone") }
{
    if (systemBus.isConnected())
        systemBus.connect(timedate1, timedate1Path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"), this,
            SLOT(onServiceProperties(QString, QVariantMap, QStringList)));

    // Records the starting fingerprint, so the first folder event compares against the state at
    // construction.
    m_fileState = fileState();
    m_watcher.addPath(m_folder);
    watchFiles();
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SystemZoneWatcher::onFolderChanged);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SystemZoneWatcher::onFolderChanged);
}

void SystemZoneWatcher::watchFiles()
{
    // A file watch follows the link to the zone's file and stays there when the link is replaced:
    // watched again, each time, where the names lead now. The folder's own watch sees the swap.
    const QStringList watched = m_watcher.files();
    if (!watched.isEmpty()) m_watcher.removePaths(watched);
    for (const QString& file : std::as_const(m_files))
        if (QFileInfo::exists(file)) m_watcher.addPath(file);
}

QByteArray SystemZoneWatcher::fileState() const
{
    QByteArray state;
    for (const QString& file : m_files)
        state += identity(file) + '\n';
    return state;
}

void SystemZoneWatcher::onFolderChanged()
{
    watchFiles();
    // The folder holds much else that changes; only the zone's two files count.
    QByteArray state = fileState();
    if (state == m_fileState) return;
    m_fileState = std::move(state);
    announce();
}

void SystemZoneWatcher::onServiceProperties(
    const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
{
    if (interface != timedate1) return;
    const auto value = changed.constFind(timezoneProperty);
    if (value != changed.constEnd()) {
        if (value->typeId() != QMetaType::QString) return;
        const QString zone = value->toString();
        if (zone.size() > maximumZoneNameLength || zone == m_serviceZone) return;
        m_serviceZone = zone;
    } else if (!invalidated.contains(timezoneProperty)) {
        return;
    }
    // An invalidation carries no name, so it announces every time without updating the remembered
    // zone.
    announce();
}

void SystemZoneWatcher::announce()
{
    ::tzset();
    emit changed();
}

} // namespace vantorel
