#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vantorel {

// Notices that the machine's time zone was changed while the application runs: the time and date
// service's Timezone property on the system bus, and the zone link or the zone name file in the
// configuration folder, replaced or rewritten. The zone link is swapped by renaming a new link
// over it, which a watch on the link itself (it follows the link to the old zone's file) never
// sees, so the folder is watched. Before `changed` is emitted the C library reads the zone again;
// Qt reads it again on its own when asked for the system's zone.
class SystemZoneWatcher : public QObject {
    Q_OBJECT
public:
    // Zone names longer than this in a service's signal are not taken.
    static constexpr qsizetype maximumZoneNameLength = 255;

    explicit SystemZoneWatcher(QDBusConnection systemBus = QDBusConnection::systemBus(),
        QString configFolder = QStringLiteral("/etc"), QObject* parent = nullptr);

signals:
    void changed();

private slots:
    void onServiceProperties(
        const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void onFolderChanged();
    void watchFiles();
    // What the zone link and the zone name file are now: the link's text and the identity of
    // the file each one leads to.
    QByteArray fileState() const;
    void announce();

    QString m_folder;
    QStringList m_files;
    QFileSystemWatcher m_watcher;
    QByteArray m_fileState;
    QString m_serviceZone;
};

} // namespace vantorel
