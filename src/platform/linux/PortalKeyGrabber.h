#pragma once

#include "platform/KeyGrabber.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QHash>
#include <QMap>

class QDBusMessage;

namespace vantorel {

// Global shortcuts on a Wayland desktop through its GlobalShortcuts portal. Each combination is
// offered as the preferred trigger of one shortcut of the application's session; the desktop
// decides (it may ask the user, or choose another trigger). The portal answers later, so a
// registration is accepted at once; presses arrive as the portal's activations.
class PortalKeyGrabber : public KeyGrabber {
    Q_OBJECT
public:
    explicit PortalKeyGrabber(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~PortalKeyGrabber() override;

    // Whether the bus offers the portal's GlobalShortcuts interface.
    static bool offered(const QDBusConnection& bus);

    bool install() override;
    void remove() override;
    std::optional<quint64> registerHotKey(
        quint32 keyCode, quint32 modifiers, quint32 signature, quint32 id, const QString& description) override;
    void unregisterHotKey(quint64 reference) override;

private slots:
    void sessionCreated(uint response, const QVariantMap& results);
    void bound(uint response, const QVariantMap& results);
    void activated(const QDBusObjectPath& session, const QString& shortcutId, qulonglong timestamp,
        const QVariantMap& options);

private:
    struct Registration {
        QString trigger;
        quint32 signature;
        quint32 id;
        QString description;
    };

    QString requestPath(const QString& token) const;
    void scheduleBind();
    void bind();

    QDBusConnection m_bus;
    bool m_installed = false;
    QString m_session;
    bool m_bindPending = false;
    QMap<quint64, Registration> m_registrations;
    quint64 m_nextReference = 1;
    quint64 m_tokenCounter = 0;
};

} // namespace vantorel
