/*
 * Plays the settings portal: the test fills values by group and key, ReadAll returns the groups
 * asked for, and change updates a value and then sends SettingChanged. A connection must be set
 * before change is called.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QVariantMap>

namespace vantorel::test {

using SettingsMap = QMap<QString, QVariantMap>;

// The desktop settings portal, as far as the display settings go. Export it with
// `ExportAllSlots` at /org/freedesktop/portal/desktop under org.freedesktop.portal.Desktop.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The map type must be registered with Qt D-Bus before ReadAll's reply can be marshalled.
    FakeSettingsPortal() { qDBusRegisterMetaType<SettingsMap>(); }

    SettingsMap values;
    QDBusConnection* connection = nullptr;

    void change(const QString& group, const QString& key, const QVariant& value)
    {
        // Stored before signalling, so a ReadAll made in answer to the signal sees the new value.
        values[group][key] = value;
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
        // Wrapped in QDBusVariant so the value goes out as a D-Bus variant.
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        connection->send(signal);
    }

public slots:
    SettingsMap ReadAll(const QStringList& groups)
    {
        SettingsMap out;
        // Groups the test never set are left out; an empty request returns an empty map.
        for (const QString& g : groups)
            if (values.contains(g)) out.insert(g, values.value(g));
        return out;
    }
};

} // namespace vantorel::test
