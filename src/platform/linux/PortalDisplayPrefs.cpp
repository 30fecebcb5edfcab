/*
 * Keeps DisplayPrefs' contrast, motion, dark-appearance and low-power values in step with the
 * desktop. On the session bus, it reads three settings namespaces once with ReadAll and then
 * follows SettingChanged. Both paths store each value in m_settings under "group/key" and call
 * update, which derives every preference from the stored values. On the system bus, it reads the
 * power-profiles daemon's ActiveProfile, trying each known service name in turn, reads it again
 * whenever either name appears or disappears, and applies PropertiesChanged directly. m_powerReads
 * numbers each read so that only replies to the newest one count.
 */
#include "platform/linux/PortalDisplayPrefs.h"
#include "platform/linux/PortalNames.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <array>

namespace vantorel {

namespace {

using namespace portal;
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeA11y = QStringLiteral("org.gnome.desktop.a11y.interface");

struct PowerService {
    const char* service;
    const char* path;
};
// The daemon's current name first, then the name older releases use.
constexpr std::array powerServices { PowerService { "org.freedesktop.UPower.PowerProfiles",
                                         "/org/freedesktop/UPower/PowerProfiles" },
    PowerService { "net.hadess.PowerProfiles", "/net/hadess/PowerProfiles" } };

// Strips every level of D-Bus variant wrapping. For example, a QDBusVariant holding a QDBusVariant
// holding a uint yields the uint, and any other value is returned unchanged.
QVariant unwrapped(QVariant v)
{
    while (v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

} // namespace

PortalDisplayPrefs::PortalDisplayPrefs(QDBusConnection session, QDBusConnection system, QObject* parent)
    : DisplayPrefs(parent)
    , m_session(std::move(session))
    , m_system(std::move(system))
{
    if (m_session.isConnected()) {
        // The slot's argument type is found by name, so it must be known before connecting.
        qRegisterMetaType<QDBusVariant>();
        // The subscription is made before ReadAll is sent, so a change signalled while the read is
        // pending still arrives.
        m_session.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
            this, SLOT(settingChanged(QString, QString, QDBusVariant)));
        readSettings();
    }
    if (m_system.isConnected()) {
        QStringList names;
        for (const PowerService& target : powerServices) {
            const QString service = QLatin1String(target.service);
            names << service;
            // Bound to the name, so the signal is heard from whichever process owns it later.
            m_system.connect(service, QLatin1String(target.path), QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"), this,
                SLOT(powerPropertiesChanged(QString, QVariantMap, QStringList)));
        }
        // The watcher starts a fresh read whenever either daemon name is registered or released,
        // so starting or stopping the daemon updates low power.
        auto* watcher = new QDBusServiceWatcher(this);
        watcher->setConnection(m_system);
        watcher->setWatchMode(QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
        watcher->setWatchedServices(names);
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &PortalDisplayPrefs::powerServiceChanged);
        connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, &PortalDisplayPrefs::powerServiceChanged);
        // The first read goes through the same path as later service changes.
        powerServiceChanged();
    }
}

void PortalDisplayPrefs::powerServiceChanged()
{
    // Each call starts a new numbered read from the first candidate, and replies to reads started
    // earlier are ignored from then on.
    readPowerProfile(0, ++m_powerReads);
}

void PortalDisplayPrefs::readSettings()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, settingsInterface, QStringLiteral("ReadAll"));
    // Only these three namespaces are requested, and the reply holds every key in them.
    call << QStringList { appearance, gnomeInterface, gnomeA11y };
    auto* watcher = new QDBusPendingCallWatcher(m_session.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // A failed call or an empty reply leaves the stored settings unchanged, and update is not
        // called.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        // a{sa{sv}}: group -> key -> value
        const auto outer = reply.arguments().constFirst().value<QDBusArgument>();
        if (outer.currentType() != QDBusArgument::MapType) return;
        outer.beginMap();
        while (!outer.atEnd()) {
            QString group;
            QVariantMap values;
            outer.beginMapEntry();
            outer >> group >> values;
            outer.endMapEntry();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                apply(group, it.key(), it.value());
        }
        outer.endMap();
        // update runs once, after all entries are stored, rather than once per key.
        update();
    });
}

void PortalDisplayPrefs::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    apply(group, key, value.variant());
    update();
}

void PortalDisplayPrefs::apply(const QString& group, const QString& key, const QVariant& value)
{
    // Keys are flattened to "group/key", for example org.freedesktop.appearance/color-scheme. A
    // later value for the same key replaces the earlier one.
    m_settings.insert(group + QLatin1Char('/') + key, unwrapped(value));
}

void PortalDisplayPrefs::update()
{
    auto value = [this](const QString& group, const char* key) {
        return m_settings.value(group + QLatin1Char('/') + QLatin1String(key));
    };
    // appearance: contrast 1 = higher contrast; reduced-motion 1 = reduced
    const QVariant contrast = value(appearance, "contrast");
    const QVariant highContrast = value(gnomeA11y, "high-contrast");
    // Either source is enough: the portal's contrast 1, or GNOME's high-contrast true. The GNOME
    // value counts only when it is a bool, and an absent key counts as off.
    setIncreasedContrast((contrast.isValid() && contrast.toUInt() == 1)
        || (highContrast.userType() == QMetaType::Bool && highContrast.toBool()));
    const QVariant motion = value(appearance, "reduced-motion");
    const QVariant animations = value(gnomeInterface, "enable-animations");
    // Motion is reduced when the portal says 1, or when GNOME's animations are explicitly switched
    // off. A missing enable-animations key does not reduce motion.
    setReduceMotion((motion.isValid() && motion.toUInt() == 1)
        || (animations.userType() == QMetaType::Bool && !animations.toBool()));
    // appearance: color-scheme 1 = prefer dark, 2 = prefer light, 0 = no preference; then GNOME's
    // own key, which older portals pass on without translating it. With no preference at all, the
    // palette the application is given decides.
    const QVariant scheme = value(appearance, "color-scheme");
    const QString gnomeScheme = value(gnomeInterface, "color-scheme").toString();
    // Worked examples: a portal value of 0 with GNOME "prefer-dark" gives dark; a portal value of
    // 2 gives light whatever GNOME says; no portal value with GNOME "default" leaves the
    // appearance unstated.
    if (scheme.isValid() && scheme.toUInt() != 0)
        setDarkAppearance(scheme.toUInt() == 1);
    else if (gnomeScheme == u"prefer-dark" || gnomeScheme == u"prefer-light")
        setDarkAppearance(gnomeScheme == u"prefer-dark");
    else
        setDarkAppearanceUnstated();
}

void PortalDisplayPrefs::readPowerProfile(int candidate, quint64 generation)
{
    // Every candidate has failed, so this is treated as having no daemon.
    if (candidate >= int(powerServices.size())) {
        setLowPower(false); // no daemon: no power saving
        return;
    }
    const PowerService& target = powerServices[size_t(candidate)];
    const QString service = QLatin1String(target.service);
    QDBusMessage call = QDBusMessage::createMethodCall(service, QLatin1String(target.path),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // The property's interface name is the same string as the service name.
    call << service << QStringLiteral("ActiveProfile");
    auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, candidate, generation](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // A reply to a read that a later service change has superseded is dropped, and so is its
        // fallback to the next candidate.
        if (generation != m_powerReads) return;
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            // This name gave no answer, so the next one is tried under the same generation.
            readPowerProfile(candidate + 1, generation);
            return;
        }
        setLowPower(unwrapped(reply.arguments().constFirst()).toString() == QLatin1String("power-saver"));
    });
}

void PortalDisplayPrefs::powerPropertiesChanged(
    const QString&, const QVariantMap& changed, const QStringList&)
{
    const auto it = changed.find(QStringLiteral("ActiveProfile"));
    // Only the ActiveProfile entry matters, and other changed properties are ignored. Any profile
    // other than power-saver means low power is off.
    if (it != changed.end()) setLowPower(unwrapped(it.value()).toString() == QLatin1String("power-saver"));
}

} // namespace vantorel
