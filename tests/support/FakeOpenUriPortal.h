#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <optional>

namespace vantorel::test {

// The desktop portal's OpenURI, answering as the test says: a response code (0 opened, 1 the
// user cancelled, 2 failed) after `delay`, or no answer at all. Export it with `ExportAllSlots |
// ExportAllProperties` at /org/freedesktop/portal/desktop under org.freedesktop.portal.Desktop.
class FakeOpenUriPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")
    Q_PROPERTY(uint version READ version)
public:
    explicit FakeOpenUriPortal(QDBusConnection connection)
        : m_connection(std::move(connection))
    {
    }

    std::optional<uint> response = 0u;
    std::chrono::milliseconds delay { 0 };
    QStringList opened;

    uint version() const { return 4; }

public slots:
    QDBusObjectPath OpenURI(const QString&, const QString& uri, const QVariantMap& options, const QDBusMessage& message)
    {
        opened.append(uri);
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        if (response) {
            const uint code = *response;
            QTimer::singleShot(delay, this, [this, path, code] {
                QDBusMessage signal
                    = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
                signal << code << QVariantMap {};
                m_connection.send(signal);
            });
        }
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_connection;
};

} // namespace vantorel::test
