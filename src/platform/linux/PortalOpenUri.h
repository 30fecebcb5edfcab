#pragma once

#include "platform/Fallible.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantorel {

// The desktop portal's OpenURI: the desktop opens an address with the application it has for it
// (or lets the user choose one) and answers whether the application was started.
class PortalOpenUri : public QObject {
    Q_OBJECT
public:
    // Whether the bus has a portal that opens addresses.
    static QCoro::Task<bool> offered(QDBusConnection bus);
    // Asks the portal to open `address`, and waits at most `patience` for its answer; the error
    // says what the portal answered, or that it did not answer.
    static QCoro::Task<Fallible<>> open(QDBusConnection bus, QString address, std::chrono::milliseconds patience);

signals:
    void answered(uint code);

private slots:
    void response(uint code, const QVariantMap& results);

private:
    explicit PortalOpenUri(QDBusConnection bus);
    void listen(const QString& path);

    QDBusConnection m_bus;
    QString m_path;
    std::optional<uint> m_code;
};

} // namespace vantorel
