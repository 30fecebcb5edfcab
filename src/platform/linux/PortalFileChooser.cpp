/*
 * Shows the desktop portal's open or save dialog and reports the chosen local path. choose stores
 * the callback, subscribes to Response on the request path the portal is expected to use, and then
 * calls OpenFile or SaveFile. If the portal answers with a different request path, listen moves
 * the subscription there. response hands the first local file to the callback once and emits
 * finished, and a failed call emits finished as well. The filter structs are registered with Qt's
 * D-Bus type system in the constructor so they can be marshalled in the portal's filter
 * signatures.
 */
#include "platform/linux/PortalFileChooser.h"
#include "platform/linux/PortalNames.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace {

// One pattern of a portal filter: kind 0 is a glob, 1 a MIME type.
struct PortalPattern {
    uint kind = 0;
    QString pattern;
};

// A named filter, the portal's (sa(us)).
struct PortalFilter {
    QString name;
    QList<PortalPattern> patterns;
};

// Written as the D-Bus struct (us), with the fields in member order.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalPattern& pattern)
{
    argument.beginStructure();
    argument << pattern.kind << pattern.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalPattern& pattern)
{
    argument.beginStructure();
    argument >> pattern.kind >> pattern.pattern;
    argument.endStructure();
    return argument;
}

// Written as (sa(us)): the name, then the array of patterns, which uses the PortalPattern
// operators above.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilter& filter)
{
    argument.beginStructure();
    argument << filter.name << filter.patterns;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilter& filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.patterns;
    argument.endStructure();
    return argument;
}

} // namespace

// Lets QVariant hold these types so they can be placed in the options map.
Q_DECLARE_METATYPE(PortalPattern)
Q_DECLARE_METATYPE(PortalFilter)

namespace vantorel {

namespace {

using namespace portal;
const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");

// Shared by every chooser in the process, so each request gets a distinct handle token, for
// example vantorel_file_1 and then vantorel_file_2.
int nextToken = 0;

} // namespace

PortalFileChooser::PortalFileChooser(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // Both the structs and their lists are registered, because "filters" is sent as a list while
    // "current_filter" is sent as a single filter.
    qDBusRegisterMetaType<PortalPattern>();
    qDBusRegisterMetaType<QList<PortalPattern>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();
}

PortalFileChooser::~PortalFileChooser()
{
    // The dialog must not outlive what it was opened for.
    if (!m_requestPath.isEmpty() && m_chosen)
        m_bus.asyncCall(QDBusMessage::createMethodCall(portalService, m_requestPath, requestInterface, QStringLiteral("Close")));
}

// Asks for the FileChooser interface's version property. Any non-error reply within two seconds
// means the portal is offered. The call blocks the caller until it returns.
bool PortalFileChooser::offered(const QDBusConnection& bus)
{
    if (!bus.isConnected()) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << chooserInterface << QStringLiteral("version");
    return bus.call(get, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
}

QString PortalFileChooser::windowIdentifier(const QWidget* widget)
{
    // Only X11 windows get an identifier, in the form x11:<hex window id>. With no widget, or on
    // any other platform, the empty string means no parent window.
    if (!widget || QGuiApplication::platformName() != u"xcb") return QString();
    return QStringLiteral("x11:") + QString::number(widget->window()->winId(), 16);
}

QString PortalFileChooser::expectedRequestPath(const QString& token) const
{
    // The request path is built from the caller's unique bus name. For example, :1.42 loses its
    // colon and becomes 1_42, giving .../request/1_42/vantorel_file_3.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

void PortalFileChooser::listen(const QString& path)
{
    // Listening again on the same path does nothing, so a confirmed path that matches the expected
    // one keeps its single subscription.
    if (path == m_requestPath) return;
    if (!m_requestPath.isEmpty())
        m_bus.disconnect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
            SLOT(response(uint, QVariantMap)));
    m_requestPath = path;
    m_bus.connect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
        SLOT(response(uint, QVariantMap)));
}

void PortalFileChooser::choose(
    const FileChooser::Request& request, const QString& parentWindow, std::function<void(const QString& path)> chosen)
{
    // A new choice replaces any callback still pending.
    m_chosen = std::move(chosen);
    const QString token = QStringLiteral("vantorel_file_%1").arg(++nextToken);
    // Listening before asking, so that a quick answer is not missed.
    listen(expectedRequestPath(token));

    // A single filter with a single glob pattern, which is also made the current filter.
    const PortalFilter filter { request.filterName, { PortalPattern { 0, request.filterPattern } } };
    QVariantMap options {
        { QStringLiteral("handle_token"), token },
        { QStringLiteral("modal"), true },
        { QStringLiteral("filters"), QVariant::fromValue(QList<PortalFilter> { filter }) },
        { QStringLiteral("current_filter"), QVariant::fromValue(filter) },
    };
    // Only a save dialog is given a suggested file name.
    if (request.save) options.insert(QStringLiteral("current_name"), request.currentName);
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, chooserInterface, request.save ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"));
    call << parentWindow << request.title << options;

    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        // When the portal call itself fails, no Response will follow, so the callback is dropped
        // and finished is emitted here.
        if (reply.isError()) {
            m_chosen = nullptr;
            emit finished();
            return;
        }
        // An older portal may answer on a path of its own choosing.
        listen(reply.value().path());
    });
}

void PortalFileChooser::response(uint code, const QVariantMap& results)
{
    // Taking the callback out clears it first. A second Response then only emits finished, and the
    // destructor no longer closes a dialog that has already answered.
    auto chosen = std::exchange(m_chosen, nullptr);
    const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
    // Only a file on this computer can be read or written here.
    const QUrl url = uris.isEmpty() ? QUrl() : QUrl(uris.constFirst());
    // Code 0 means the user accepted. A cancel or other code, a URI that is not a local file, or a
    // missing callback produces only finished. Only the first URI is used.
    if (code == 0 && chosen && url.isLocalFile()) chosen(url.toLocalFile());
    emit finished();
}

} // namespace vantorel
