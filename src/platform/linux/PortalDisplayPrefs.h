#pragma once

#include "platform/DisplayPrefs.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QVariantMap>

namespace vantorel {

// Reads the settings from the desktop settings portal (appearance and, on GNOME, its interface
// and accessibility namespaces) on the session bus, and low power from the power-profiles daemon
// on the system bus. Follows their change signals, and the daemon starting or stopping. A missing
// service leaves its settings off.
// The desktops publish no "reduce transparency" setting, so that one stays off.
class PortalDisplayPrefs final : public DisplayPrefs {
    Q_OBJECT
public:
    explicit PortalDisplayPrefs(QDBusConnection session = QDBusConnection::sessionBus(),
        QDBusConnection system = QDBusConnection::systemBus(), QObject* parent = nullptr);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);
    void powerPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&);

private:
    void readSettings();
    void readPowerProfile(int candidate, quint64 generation);
    void powerServiceChanged();
    void apply(const QString& group, const QString& key, const QVariant& value);
    void update();

    QDBusConnection m_session;
    QDBusConnection m_system;
    QVariantMap m_settings; // "group/key" -> value
    quint64 m_powerReads = 0; // a reply to an older read is dropped
};

} // namespace vantorel
