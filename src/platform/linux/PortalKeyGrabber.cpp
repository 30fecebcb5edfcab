/*
 * Registers global shortcuts with the desktop's GlobalShortcuts portal over D-Bus and turns the
 * portal's activations into pressed signals. install listens for Activated and asks the portal for
 * a session; sessionCreated stores the session handle. Registrations live in a map keyed by an
 * ever-growing reference. Each change schedules one deferred bind, which sends the whole current
 * set to BindShortcuts once the session exists. On the bus, a shortcut id is the prefix plus the
 * registration's numeric id; activated parses that back to find the signature to report.
 */
#include "platform/linux/PortalKeyGrabber.h"
#include "platform/linux/PortalNames.h"

#include "platform/linux/KeyPositions.h"

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QTimer>

namespace {

// One element of BindShortcuts' a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// Writes id, then properties, inside one struct to match the (s, a{sv}) signature; the field order
// must match operator>> below.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

// The metatype declaration lets QVariant::fromValue wrap a list of these in bind; the constructor
// registers it with D-Bus.
Q_DECLARE_METATYPE(PortalShortcut)

namespace vantorel {

namespace {

using namespace portal;
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// Every shortcut id sent starts with this prefix, so registration id 7 travels as the prefix
// followed by "7"; activated ignores ids without it.
const QString idPrefix = QStringLiteral("vantorel-");

} // namespace

PortalKeyGrabber::PortalKeyGrabber(QDBusConnection bus, QObject* parent)
    : KeyGrabber(parent)
    , m_bus(std::move(bus))
{
    // These must be registered before bind marshals its first list of shortcuts.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

PortalKeyGrabber::~PortalKeyGrabber()
{
    remove();
}

// Reads the interface's version property with a blocking call of at most 2000 ms; only a normal
// reply counts, while an error reply or a timeout gives false.
bool PortalKeyGrabber::offered(const QDBusConnection& bus)
{
    if (!bus.isConnected()) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << shortcutsInterface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Predicts the path of a request's Response object: the unique bus name without its leading colon,
// with dots turned into underscores, then the token. For example, ":1.42" with token "t" gives
// ".../request/1_42/t".
QString PortalKeyGrabber::requestPath(const QString& token) const
{
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

bool PortalKeyGrabber::install()
{
    if (m_installed) return true;
    if (!offered(m_bus)) return false;
    // Set before any session exists, so registrations are accepted at once and bind waits for
    // m_session.
    m_installed = true;
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
        SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));

    // A fresh token per request keeps each Response path distinct; bind uses the same counter.
    const QString token = QStringLiteral("vantorel_session_%1").arg(++m_tokenCounter);
    // The listener is connected before the call so that a fast Response is not missed.
    m_bus.connect(portalService, requestPath(token), requestInterface, QStringLiteral("Response"), this,
        SLOT(sessionCreated(uint, QVariantMap)));
    QDBusMessage create
        = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, QStringLiteral("CreateSession"));
    create << QVariantMap { { QStringLiteral("handle_token"), token },
        { QStringLiteral("session_handle_token"), QStringLiteral("vantorel") } };
    // The reply is ignored; the outcome arrives through sessionCreated, so install reports success
    // before any session exists.
    m_bus.asyncCall(create);
    return true;
}

void PortalKeyGrabber::remove()
{
    // Not being installed makes this a no-op, which lets the destructor call it unconditionally.
    if (!m_installed) return;
    m_installed = false;
    // All registrations are dropped, so a later install starts with an empty set.
    m_registrations.clear();
    m_bus.disconnect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
        SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    if (!m_session.isEmpty()) {
        m_bus.asyncCall(QDBusMessage::createMethodCall(
            portalService, m_session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
        m_session.clear();
    }
}

std::optional<quint64> PortalKeyGrabber::registerHotKey(
    quint32 keyCode, quint32 modifiers, quint32 signature, quint32 id, const QString& description)
{
    // Nothing can be registered before install or after remove.
    if (!m_installed) return std::nullopt;
    const auto trigger = KeyPositions::triggerText(keyCode, modifiers);
    // A combination that KeyPositions cannot express as a trigger is refused.
    if (!trigger) return std::nullopt;
    // References start at 1 and only grow, so no reference is handed out twice.
    const quint64 reference = m_nextReference++;
    m_registrations.insert(reference, Registration { *trigger, signature, id, description });
    scheduleBind();
    return reference;
}

void PortalKeyGrabber::unregisterHotKey(quint64 reference)
{
    // Only an actual removal triggers a rebind; unknown references are ignored.
    if (m_registrations.remove(reference)) scheduleBind();
}

void PortalKeyGrabber::sessionCreated(uint response, const QVariantMap& results)
{
    // A nonzero code means cancellation or failure; the grabber then stays installed without a
    // session, and bind does nothing.
    if (response != 0) return;
    m_session = results.value(QStringLiteral("session_handle")).toString();
    // The handle may arrive as a string or as an object path; the second read covers the object
    // path.
    if (m_session.isEmpty())
        m_session = qvariant_cast<QDBusObjectPath>(results.value(QStringLiteral("session_handle"))).path();
    // Registrations made while the session was pending are bound now.
    if (!m_registrations.isEmpty()) scheduleBind();
}

void PortalKeyGrabber::scheduleBind()
{
    // Coalesces changes: several registrations within one event-loop pass lead to a single
    // BindShortcuts call. The timer's context is this object, so it does not fire after
    // destruction.
    if (m_bindPending) return;
    m_bindPending = true;
    QTimer::singleShot(0, this, [this] {
        m_bindPending = false;
        bind();
    });
}

void PortalKeyGrabber::bind()
{
    // Without a session nothing is sent; sessionCreated schedules a bind once there is one.
    if (!m_installed || m_session.isEmpty()) return;
    // The latest registration of each identifier speaks for it.
    QMap<quint32, Registration> latest;
    // The map iterates in ascending reference order, so a later entry with the same id overwrites
    // an earlier one. References 1 and 3 that both carry id 5 leave reference 3's trigger and
    // description.
    for (const auto& registration : std::as_const(m_registrations))
        latest.insert(registration.id, registration);
    // The full set is sent every time, so an unregistered shortcut is absent from the next
    // binding.
    QList<PortalShortcut> shortcuts;
    for (auto it = latest.cbegin(); it != latest.cend(); ++it) {
        shortcuts.append(PortalShortcut { idPrefix + QString::number(it.key()),
            { { QStringLiteral("description"), it->description },
                { QStringLiteral("preferred_trigger"), it->trigger } } });
    }
    const QString token = QStringLiteral("vantorel_bind_%1").arg(++m_tokenCounter);
    m_bus.connect(portalService, requestPath(token), requestInterface, QStringLiteral("Response"), this,
        SLOT(bound(uint, QVariantMap)));
    QDBusMessage call
        = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, QStringLiteral("BindShortcuts"));
    // Arguments in BindShortcuts order: the session object path, the shortcut list, an empty
    // parent window identifier, and options carrying the handle token.
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap { { QStringLiteral("handle_token"), token } };
    m_bus.asyncCall(call);
}

void PortalKeyGrabber::bound(uint, const QVariantMap&)
{
    // The desktop has chosen its triggers; activations say which were taken.
}

void PortalKeyGrabber::activated(
    const QDBusObjectPath& session, const QString& shortcutId, qulonglong, const QVariantMap&)
{
    // Activations from another session, with foreign ids, or arriving after remove are dropped.
    if (!m_installed || session.path() != m_session || !shortcutId.startsWith(idPrefix)) return;
    bool ok = false;
    // Strips the prefix; a non-numeric remainder fails toUInt and is ignored.
    const quint32 id = shortcutId.mid(idPrefix.size()).toUInt(&ok);
    if (!ok) return;
    // The first registration in reference order with that id supplies the signature. If every
    // registration with that id has been removed, nothing is emitted.
    for (const auto& registration : std::as_const(m_registrations)) {
        if (registration.id == id) {
            emit pressed(registration.signature, id);
            return;
        }
    }
}

} // namespace vantorel
