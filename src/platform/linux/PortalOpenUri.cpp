#include "platform/linux/PortalOpenUri.h"
#include "platform/linux/PortalNames.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <qcoro/qcorodbus.h>
#include <qcoro/qcorosignal.h>

namespace vantorel {

namespace {

using namespace portal;
const QString openUriInterface = QStringLiteral("org.freedesktop.portal.OpenURI");

int nextToken = 0;

} // namespace

PortalOpenUri::PortalOpenUri(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

QCoro::Task<bool> PortalOpenUri::offered(QDBusConnection bus)
{
    if (!bus.isConnected()) co_return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << openUriInterface << QStringLiteral("version");
    // A portal that is installed but not running is started by this call.
    const QDBusMessage reply = co_await bus.asyncCall(get, 10'000);
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

void PortalOpenUri::listen(const QString& path)
{
    if (path == m_path) return;
    if (!m_path.isEmpty())
        m_bus.disconnect(portalService, m_path, requestInterface, QStringLiteral("Response"), this,
            SLOT(response(uint, QVariantMap)));
    m_path = path;
    m_bus.connect(portalService, m_path, requestInterface, QStringLiteral("Response"), this,
        SLOT(response(uint, QVariantMap)));
}

void PortalOpenUri::response(uint code, const QVariantMap&)
{
    if (m_code) return;
    m_code = code;
    emit answered(code);
}

QCoro::Task<Fallible<>> PortalOpenUri::open(QDBusConnection bus, QString address, std::chrono::milliseconds patience)
{
    // Owned here; its answer may come while the call's reply is still being read.
    std::unique_ptr<PortalOpenUri> request(new PortalOpenUri(bus));
    const QString token = QStringLiteral("vantorel_open_%1").arg(++nextToken);
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    // Listening before asking, so that a quick answer is not missed.
    request->listen(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, openUriInterface, QStringLiteral("OpenURI"));
    call << QString() << address << QVariantMap { { QStringLiteral("handle_token"), token } };
    const QDBusMessage reply = co_await bus.asyncCall(call, int(patience.count()));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QString why = reply.errorMessage();
        co_return std::unexpected(why.isEmpty() ? QStringLiteral("The desktop did not answer.")
                                                : QStringLiteral("The desktop refused it: ") + why);
    }
    // An older portal may answer on a path of its own choosing.
    if (!reply.arguments().isEmpty())
        request->listen(qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path());
    if (!request->m_code) {
        const auto code = co_await qCoro(request.get(), &PortalOpenUri::answered, patience);
        if (!code) {
            // The desktop may still be asking the user; nothing is left waiting for it here.
            bus.asyncCall(QDBusMessage::createMethodCall(portalService, request->m_path, requestInterface, QStringLiteral("Close")));
            co_return std::unexpected(QStringLiteral("The desktop did not answer."));
        }
    }
    switch (*request->m_code) {
    case 0: co_return Fallible<> {};
    case 1: co_return std::unexpected(QStringLiteral("No application was chosen for it."));
    default: break;
    }
    co_return std::unexpected(QStringLiteral("The desktop could not open it."));
}

} // namespace vantorel
