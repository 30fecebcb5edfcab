// clang-format off
#include "calendar/EdsLibrary.h" // the service's headers come before Qt's
// clang-format on

#include "calendar/EdsCalendarStore.h"

#include "platform/PlatformLog.h"
#include "calendar/CalendarItemParser.h"
#include "calendar/CalendarRecordItems.h"
#include "calendar/ReminderCompletion.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <libical/ical.h>
#include <map>

namespace vantorel {

namespace {

const QString prefix = QStringLiteral("eds:");

// The service's list of calendars; the rest of the service starts with it.
const QString registryName = QStringLiteral("org.gnome.evolution.dataserver.Sources5");

// The service's calendar factory, which runs each calendar's backend.
const QString factoryName = QStringLiteral("org.gnome.evolution.dataserver.Calendar8");

// Waits before connecting a lost calendar again: doubled from the first to the last.
constexpr int firstRetryMs = 500;
constexpr int lastRetryMs = 30'000;

// Tells callbacks whether the source or client they started for is still the one.
quint64 serials = 0;

// The client library, once loaded; everything below that calls it runs only after.
const EdsLibrary* eds = nullptr;

// Whether this user keeps calendars or accounts in the service: its sources folder holds one.
bool hasOwnSources()
{
    const QDir sources(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/evolution/sources"));
    return !sources.entryList({ QStringLiteral("*.source") }, QDir::Files).isEmpty();
}

// Items read again at once; the rest wait for their turn.
constexpr int maximumRereads = 64;
// The events' view covers the asked window and this much on each side, so that the next
// refreshes of the day ask nothing new of the service.
constexpr double windowMarginSeconds = 86'400;

template <typename T> struct GPtr {
    T* p = nullptr;
    GPtr() = default;
    explicit GPtr(T* take)
        : p(take)
    {
    }
    GPtr(const GPtr&) = delete;
    GPtr& operator=(const GPtr&) = delete;
    ~GPtr()
    {
        if (p) eds->g_object_unref(p);
    }
    T* get() const { return p; }
    T** out() { return &p; }
};

struct ErrorPtr {
    GError* e = nullptr;
    ~ErrorPtr()
    {
        if (e) g_error_free(e);
    }
    GError** out() { return &e; }
    QString message() const { return e ? QString::fromUtf8(e->message) : QString(); }
};

// Whether an error says only that the item is no longer there (removed meanwhile).
bool isGone(const GError* error)
{
    return error && error->domain == eds->e_cal_client_error_quark()
        && error->code == E_CAL_CLIENT_ERROR_OBJECT_NOT_FOUND;
}

void connectSignal(gpointer instance, const char* name, GCallback callback, gpointer data)
{
    eds->g_signal_connect_data(instance, name, callback, data, nullptr, GConnectFlags(0));
}

void disconnectSignals(gpointer instance, gpointer data)
{
    eds->g_signal_handlers_disconnect_matched(instance, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, data);
}

// One line for a call to the service that failed: what was asked, of which calendar, and the
// service's reason (never an item's content).
void logFailure(const char* what, const QString& calendar, const QString& why)
{
    qCWarning(platformLog, "The desktop calendar service could not %s the calendar %s: %s", what,
        qUtf8Printable(calendar), qUtf8Printable(why));
}

QString fromUtf8(const gchar* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QByteArray ownedText(gchar* text)
{
    if (!text) return {};
    QByteArray out(text);
    g_free(text);
    return out;
}

// The TZIDs an iCalendar text names (folded lines joined first).
QList<QByteArray> zoneNames(QByteArray text)
{
    text.replace("\r\n ", "").replace("\r\n\t", "").replace("\n ", "").replace("\n\t", "");
    QList<QByteArray> names;
    qsizetype at = 0;
    while ((at = text.indexOf(";TZID=", at)) >= 0) {
        at += 6;
        qsizetype end = at;
        if (end < text.size() && text[end] == '"') {
            end = text.indexOf('"', at + 1);
            if (end < 0) break;
            const QByteArray name = text.mid(at + 1, end - at - 1);
            if (!names.contains(name)) names.append(name);
            at = end;
            continue;
        }
        while (end < text.size() && text[end] != ':' && text[end] != ';' && text[end] != '\r'
            && text[end] != '\n')
            ++end;
        const QByteArray name = text.mid(at, end - at);
        if (!name.isEmpty() && !names.contains(name)) names.append(name);
        at = end;
    }
    return names;
}

QByteArray utcStamp(double moment)
{
    const QDateTime t = TimePoints::toDateTime(moment, QTimeZone::utc());
    return t.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

} // namespace

struct EdsCalendarStore::Source {
    EdsCalendarStore* store = nullptr;
    ESource* source = nullptr;
    quint64 serial = 0; // tells a callback whether the source it started for is still this one
    QString uid;
    bool tasks = false;
    QString title;
    QString account;
    std::optional<QString> color;
    bool subscribed = false;
    bool readOnly = false;
    QString address; // the calendar's own address, normalised; empty when unknown
    GCancellable* cancellable = eds->g_cancellable_new();
    ECalClient* client = nullptr;
    ECalClientView* view = nullptr;
    enum class State { connecting, reading, ready, failed } state = State::connecting;
    QString failure;
    bool lost = false; // its client went with the service: connected again after a wait
    int retries = 0; // connections tried since it was lost
    quint64 retry = 0; // the wait under way; a newer one (or a connection) makes it moot
    bool viewPending = false; // a view for a new window was asked for
    QByteArray query; // the view's, for the first read of what it matches
    quint64 reads = 0; // tells the first read's answer whether its view is still the one
    bool initial = false; // the view runs and what it matches is being read
    GSList* held = nullptr; // that read's parts (owned), until the zones they name are in
    QHash<QString, std::shared_ptr<const CalendarItemRecord>> items; // by UID
    QSet<QString> rereads; // items to read again by UID
    QSet<QString> reading; // items being read again
    QHash<QByteArray, ICalTimezone*> zones; // the service's zone by TZID (a reference); none for the system's
    QHash<QByteArray, QSet<QString>> zoneWaiters; // zones being read, and the items to read again then
    QHash<QString, QByteArray> handedOut; // to-do text as `reminder` last read it, by UID

    ~Source()
    {
        eds->g_cancellable_cancel(cancellable);
        dropView();
        dropHeld();
        dropZones();
        dropClient();
        if (source) eds->g_object_unref(source);
        eds->g_object_unref(cancellable);
    }

    void dropView()
    {
        if (!view) return;
        disconnectSignals(view, this);
        eds->e_cal_client_view_stop(view, nullptr);
        eds->g_object_unref(view);
        view = nullptr;
    }

    void dropClient()
    {
        if (!client) return;
        disconnectSignals(client, this);
        eds->g_object_unref(client);
        client = nullptr;
    }

    void dropHeld()
    {
        g_slist_free_full(held, GDestroyNotify(eds->g_object_unref));
        held = nullptr;
    }

    void dropZones()
    {
        for (ICalTimezone* zone : std::as_const(zones)) {
            if (zone) eds->g_object_unref(zone);
        }
        zones.clear();
    }

    // Forgets the client and everything asked of it: answers still under way are for an older
    // serial and are dropped. The items stay until a new view has been read.
    void forgetClient()
    {
        eds->g_cancellable_cancel(cancellable);
        eds->g_object_unref(cancellable);
        cancellable = eds->g_cancellable_new();
        serial = ++serials;
        dropView();
        dropHeld();
        dropClient();
        dropZones();
        viewPending = false;
        initial = false;
        rereads.unite(reading);
        reading.clear();
        for (const QSet<QString>& waiting : std::as_const(zoneWaiters))
            rereads.unite(waiting);
        rereads.remove(QString()); // a held first read: the next view reads again
        zoneWaiters.clear();
    }

    QString calendarIdentifier() const { return prefix + uid; }
    QString itemIdentifier(const QString& itemUid) const { return prefix + uid + u'/' + itemUid; }

    // The service's definition of a TZID the system does not know, as read before; none for the
    // system's own zones, for those the service does not know and for those not read yet.
    ICalTimezone* zone(const QByteArray& tzid) const { return zones.value(tzid, nullptr); }

    // Asks the service for a zone; the item is read again once it is in.
    void readZone(const QByteArray& tzid, const QString& itemUid);

    // TZIDs a component and the ones inside it name that neither the system knows nor the
    // service was asked for yet.
    void addUnknownZones(icalcomponent* c, QSet<QByteArray>& unknown) const
    {
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
            icalparameter* parameter = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
            const char* name = parameter ? icalparameter_get_tzid(parameter) : nullptr;
            if (!name || !*name) continue;
            const QByteArray tzid(name);
            if (!zones.contains(tzid) && !CalendarTimeZones::isSystemZone(tzid)) unknown.insert(tzid);
        }
        for (icalcomponent* inner = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); inner;
             inner = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
            addUnknownZones(inner, unknown);
    }

    // The VTIMEZONE text of a TZID the system does not know, as the service holds it.
    QByteArray zoneText(const QByteArray& tzid)
    {
        QByteArray text;
        if (ICalTimezone* z = zone(tzid)) {
            if (ICalComponent* c = eds->i_cal_timezone_get_component(z)) {
                text = ownedText(eds->i_cal_component_as_ical_string(c));
                eds->g_object_unref(c);
            }
        }
        return text;
    }

    // One calendar text holding the given parts of an item and the zones they name.
    QByteArray calendarText(const QList<QByteArray>& parts)
    {
        QByteArray zones;
        QList<QByteArray> named;
        for (const QByteArray& p : parts) {
            for (const QByteArray& name : zoneNames(p)) {
                if (named.contains(name)) continue;
                named.append(name);
                zones += zoneText(name);
            }
        }
        QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorel//EN\r\n" + zones;
        for (const QByteArray& p : parts)
            text += p;
        return text + "END:VCALENDAR\r\n";
    }

    // The definitions of the zones a component and the ones inside it name, for those the
    // system does not know.
    void addZoneDefinitions(icalcomponent* c, QHash<QByteArray, icalcomponent*>& definitions)
    {
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
            icalparameter* parameter = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
            if (!parameter) continue;
            const char* name = icalparameter_get_tzid(parameter);
            if (!name || !*name || definitions.contains(name)) continue;
            const QByteArray tzid(name);
            ICalTimezone* z = zone(tzid);
            auto* native
                = z ? static_cast<icaltimezone*>(eds->i_cal_object_get_native(I_CAL_OBJECT(z))) : nullptr;
            definitions.insert(tzid, native ? icaltimezone_get_component(native) : nullptr);
        }
        for (icalcomponent* inner = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); inner;
             inner = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
            addZoneDefinitions(inner, definitions);
    }

    // Keeps an item from every part of it, as the service parsed them. An item naming zones the
    // service has not given yet is read again once they are in.
    void keep(const QString& itemUid, const QList<ICalComponent*>& parts)
    {
        QSet<QByteArray> unknown;
        for (ICalComponent* part : parts) {
            if (auto* c = static_cast<icalcomponent*>(eds->i_cal_object_get_native(I_CAL_OBJECT(part))))
                addUnknownZones(c, unknown);
        }
        if (!unknown.isEmpty() && client) {
            for (const QByteArray& tzid : std::as_const(unknown))
                readZone(tzid, itemUid);
            return;
        }
        QList<icalcomponent*> entries;
        QHash<QByteArray, icalcomponent*> definitions;
        for (ICalComponent* part : parts) {
            auto* c = static_cast<icalcomponent*>(eds->i_cal_object_get_native(I_CAL_OBJECT(part)));
            if (!c) continue;
            entries.append(c);
            addZoneDefinitions(c, definitions);
        }
        definitions.removeIf([](const auto& d) { return d.value() == nullptr; });
        std::optional<CalendarItemParser::Overflow> leftOut;
        auto record = CalendarItemParser::read(
            entries, definitions, store->m_zones, store->addressesFor(*this), &leftOut);
        if (leftOut)
            qCWarning(platformLog, "An item of the calendar \"%s\" of the desktop calendar service is not read: it %s.",
                qUtf8Printable(title), qUtf8Printable(CalendarItemParser::describe(*leftOut)));
        if (record && record->isTodo == tasks)
            items.insert(itemUid, std::make_shared<const CalendarItemRecord>(std::move(*record)));
        else
            items.remove(itemUid);
    }

    // Keeps an item from every part of it the service gave.
    void keepParts(const QString& itemUid, GSList* components)
    {
        QList<ICalComponent*> parts;
        for (GSList* l = components; l; l = l->next) {
            if (ICalComponent* c = eds->e_cal_component_get_icalcomponent(E_CAL_COMPONENT(l->data)))
                parts.append(c);
        }
        keep(itemUid, parts);
    }

    // Reads every part of an item again, waiting for the answer: only for `reminder` and
    // `saveCompletedReminder`, whose answers the caller takes at once.
    void reread(const QString& itemUid)
    {
        GSList* components = nullptr;
        const QByteArray id = itemUid.toUtf8();
        ErrorPtr error;
        if (eds->e_cal_client_get_objects_for_uid_sync(client, id.constData(), &components, nullptr, error.out())) {
            keepParts(itemUid, components);
        } else {
            if (!isGone(error.e)) logFailure("read an item of", title, error.message());
            items.remove(itemUid); // gone (or unreadable: not shown rather than shown stale)
        }
        g_slist_free_full(components, GDestroyNotify(eds->g_object_unref));
    }

    // Whether a component is one part of several: a repeating item, or a moved instance of one.
    static bool isParted(ICalComponent* component)
    {
        auto* c = static_cast<icalcomponent*>(eds->i_cal_object_get_native(I_CAL_OBJECT(component)));
        if (!c) return false;
        for (const icalproperty_kind kind :
            { ICAL_RECURRENCEID_PROPERTY, ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY }) {
            if (icalcomponent_get_first_property(c, kind)) return true;
        }
        return false;
    }

    // Objects the view added or changed: a single item is kept as given and a repeating one is
    // read again whole by UID. While the first read is under way, every item changed is read
    // again after it: its answer may be older than the change.
    void take(const GSList* objects)
    {
        for (const GSList* l = objects; l; l = l->next) {
            ICalComponent* c = I_CAL_COMPONENT(l->data);
            const QString itemUid = fromUtf8(eds->i_cal_component_get_uid(c));
            if (itemUid.isEmpty()) continue;
            if (initial || isParted(c))
                rereads.insert(itemUid);
            else if (!rereads.contains(itemUid))
                keep(itemUid, { c });
        }
        store->m_reread.start();
        store->scheduleNotify();
    }

    // What the view matches, read once it runs: every part of every item, so that each is kept
    // whole. Zones the service has not given yet are asked for first, once for the whole read,
    // and the parts held until they are in. Items the read does not hold lie outside the window
    // (or went meanwhile).
    void keepFirstRead()
    {
        QSet<QByteArray> unknown;
        for (GSList* l = held; l; l = l->next) {
            if (auto* c = static_cast<icalcomponent*>(eds->i_cal_object_get_native(I_CAL_OBJECT(l->data))))
                addUnknownZones(c, unknown);
        }
        if (!unknown.isEmpty() && client) {
            for (const QByteArray& tzid : std::as_const(unknown))
                readZone(tzid, QString()); // no item: the held read waits
            return;
        }
        QHash<QString, QList<ICalComponent*>> parts;
        QStringList order;
        for (GSList* l = held; l; l = l->next) {
            ICalComponent* c = I_CAL_COMPONENT(l->data);
            const QString itemUid = fromUtf8(eds->i_cal_component_get_uid(c));
            if (itemUid.isEmpty()) continue;
            auto& list = parts[itemUid];
            if (list.isEmpty()) order.append(itemUid);
            list.append(c);
        }
        for (const QString& itemUid : std::as_const(order)) {
            if (!rereads.contains(itemUid) && !reading.contains(itemUid)) keep(itemUid, parts.value(itemUid));
        }
        items.removeIf([&](const auto& item) {
            return !parts.contains(item.key()) && !rereads.contains(item.key())
                && !reading.contains(item.key());
        });
        dropHeld();
        initial = false;
        state = State::ready;
        answered();
        // What a view matches comes in one answer, not in a burst of changes: once every
        // calendar has its own, it is told at once rather than after the quiet time, so that
        // the calendars are shown the sooner after start-up.
        if (store->isSettled()) {
            store->m_notify.stop();
            emit store->changed();
        }
    }

    // After an answer: the items waiting for it are read again, and what changed is told.
    void answered()
    {
        store->processRereads();
        store->scheduleNotify();
        store->checkSettled();
    }
};

// The static functions GLib calls back.
struct EdsCallbacks {
    // What an asynchronous call started for; checked before anything is touched.
    struct Ticket {
        QPointer<EdsCalendarStore> store;
        quint64 serial = 0;
        QString uid;
        quint64 read = 0; // the first read of a view: which one
    };

    static EdsCalendarStore::Source* sourceOf(const Ticket& t)
    {
        if (!t.store) return nullptr;
        for (auto& s : t.store->m_sources) {
            if (s->serial == t.serial) return s.get();
        }
        return nullptr;
    }

    static void registryReady(GObject*, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
        ErrorPtr error;
        ESourceRegistry* registry = eds->e_source_registry_new_finish(result, error.out());
        // A reading of the list made moot by the list going again.
        if (!ticket->store || ticket->serial != ticket->store->m_registryReading) {
            if (registry) eds->g_object_unref(registry);
            return;
        }
        ticket->store->onRegistryReady(registry, error.message());
    }

    static void sourcesChanged(ESourceRegistry*, ESource*, gpointer data)
    {
        static_cast<EdsCalendarStore*>(data)->syncSources();
    }

    static void connected(GObject*, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
        ErrorPtr error;
        EClient* client = eds->e_cal_client_connect_finish(result, error.out());
        EdsCalendarStore::Source* s = sourceOf(*ticket);
        if (!s) {
            if (client) eds->g_object_unref(client);
            return;
        }
        if (!client) {
            // The calendar factory learns of a new calendar a little after the list of calendars
            // does, later still when the list has just started again: asked again until it
            // knows it, and said once.
            const bool notKnownYet = error.e && error.e->domain == eds->g_io_error_quark()
                && error.e->code == G_IO_ERROR_NOT_FOUND;
            if (!notKnownYet || s->retries == 0) logFailure("connect to", s->title, error.message());
            s->state = EdsCalendarStore::Source::State::failed;
            s->failure = error.message();
            if (s->lost || notKnownYet) s->store->retryLater(s);
            s->store->checkSettled();
            s->store->scheduleNotify();
            return;
        }
        if (s->client) { // connected twice (a wait ended as the factory came back): keep one
            eds->g_object_unref(client);
            return;
        }
        s->client = E_CAL_CLIENT(client);
        connectSignal(client, "backend-died", G_CALLBACK(&EdsCallbacks::backendDied), s);
        connectSignal(client, "backend-error", G_CALLBACK(&EdsCallbacks::backendError), s);
        if (s->lost) {
            qCWarning(platformLog,
                "The desktop calendar service's calendar %s is back after %d attempts: read again",
                qUtf8Printable(s->title), s->retries);
            s->lost = false;
        }
        s->retries = 0;
        s->readOnly = eds->e_client_is_readonly(client);
        // Items say whether the user is invited by this address: read before the items.
        eds->e_client_get_backend_property(client, E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS, s->cancellable,
            &EdsCallbacks::addressRead, new Ticket { s->store, s->serial });
    }

    static void addressRead(GObject* object, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
        gchar* address = nullptr;
        ErrorPtr error;
        const bool ok = eds->e_client_get_backend_property_finish(E_CLIENT(object), result, &address, error.out());
        const QString text = fromUtf8(address);
        g_free(address);
        EdsCalendarStore::Source* s = sourceOf(*ticket);
        if (!s) return;
        if (ok)
            s->address = CalendarItemParser::normalizedAddress(text);
        else
            qCWarning(platformLog, "The desktop calendar service could not say the address of the calendar %s: %s",
                qUtf8Printable(s->title), qUtf8Printable(error.message()));
        s->state = EdsCalendarStore::Source::State::reading;
        openView(s);
    }

    static void zoneRead(GObject* object, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
        ICalTimezone* zone = nullptr; // owned by the client: a reference is kept
        ErrorPtr error;
        const bool ok = eds->e_cal_client_get_timezone_finish(E_CAL_CLIENT(object), result, &zone, error.out());
        EdsCalendarStore::Source* s = sourceOf(*ticket);
        if (!s) return;
        const QByteArray tzid = ticket->uid.toUtf8();
        if (ok && zone)
            (eds->g_object_ref)(zone);
        else
            qCWarning(platformLog, "The desktop calendar service could not read a time zone of the calendar %s: %s",
                qUtf8Printable(s->title), qUtf8Printable(error.message()));
        s->zones.insert(tzid, ok ? zone : nullptr);
        QSet<QString> waiting = s->zoneWaiters.take(tzid);
        const bool firstRead = waiting.remove(QString());
        s->rereads.unite(waiting);
        if (firstRead && s->held) s->keepFirstRead();
        s->store->m_reread.start();
        s->store->checkSettled();
    }

    static void backendDied(EClient*, gpointer data)
    {
        auto* s = static_cast<EdsCalendarStore::Source*>(data);
        s->store->lose(s, QStringLiteral("its backend stopped"));
    }

    static void backendError(EClient*, const gchar* message, gpointer data)
    {
        auto* s = static_cast<EdsCalendarStore::Source*>(data);
        qCWarning(platformLog, "The desktop calendar service's calendar %s reports an error: %s",
            qUtf8Printable(s->title), message ? message : "");
    }

    static void openView(EdsCalendarStore::Source* s)
    {
        EdsCalendarStore* store = s->store;
        QByteArray query;
        if (s->tasks) {
            query = "(not (is-completed?))";
        } else {
            if (store->m_windowEnd <= store->m_windowStart) return; // no window asked yet
            // Every part of every repeating item comes with the view (an instance moved out of
            // the window still takes its time out of the series), so nothing is asked again.
            query = "(or (has-recurrences?) (occur-in-time-range? (make-time \""
                + utcStamp(store->m_windowStart) + "\") (make-time \"" + utcStamp(store->m_windowEnd)
                + "\")))";
        }
        s->viewPending = true;
        s->query = query;
        eds->e_cal_client_get_view(s->client, query.constData(), s->cancellable, &EdsCallbacks::viewReady,
            new Ticket { store, s->serial });
    }

    static void viewReady(GObject* object, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
        ErrorPtr error;
        ECalClientView* view = nullptr;
        const bool ok = eds->e_cal_client_get_view_finish(E_CAL_CLIENT(object), result, &view, error.out());
        EdsCalendarStore::Source* s = sourceOf(*ticket);
        if (!s) {
            if (view) eds->g_object_unref(view);
            return;
        }
        s->viewPending = false;
        if (!ok || !view) {
            logFailure("open a view of", s->title, error.message());
            if (s->state != EdsCalendarStore::Source::State::ready) {
                s->state = EdsCalendarStore::Source::State::failed;
                s->failure = error.message();
            }
            s->store->checkSettled();
            return;
        }
        // The old view stops here; what changed since is in the first read of the new one.
        // The view gives only changes, and what it matches is read once it runs: the service
        // may tell a view of changes before it runs, which the library drops, and then leave
        // those items out of the view's own first objects.
        s->dropView();
        s->dropHeld();
        s->view = view;
        s->initial = true;
        connectSignal(view, "objects-added", G_CALLBACK(&EdsCallbacks::objectsChanged), s);
        connectSignal(view, "objects-modified", G_CALLBACK(&EdsCallbacks::objectsChanged), s);
        connectSignal(view, "objects-removed", G_CALLBACK(&EdsCallbacks::objectsRemoved), s);
        ErrorPtr startError;
        eds->e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, startError.out());
        if (!startError.e) eds->e_cal_client_view_start(view, startError.out());
        if (startError.e) {
            logFailure("start the view of", s->title, startError.message());
            s->dropView();
            s->initial = false;
            s->state = EdsCalendarStore::Source::State::failed;
            s->failure = startError.message();
            s->store->checkSettled();
            return;
        }
        eds->e_cal_client_get_object_list(s->client, s->query.constData(), s->cancellable,
            &EdsCallbacks::firstRead, new Ticket { s->store, s->serial, {}, ++s->reads });
    }

    static void objectsChanged(ECalClientView*, const GSList* objects, gpointer data)
    {
        static_cast<EdsCalendarStore::Source*>(data)->take(objects);
    }

    static void objectsRemoved(ECalClientView*, const GSList* ids, gpointer data)
    {
        auto* s = static_cast<EdsCalendarStore::Source*>(data);
        for (const GSList* l = ids; l; l = l->next) {
            const auto* id = static_cast<const ECalComponentId*>(l->data);
            const QString itemUid = fromUtf8(eds->e_cal_component_id_get_uid(id));
            const gchar* rid = eds->e_cal_component_id_get_rid(id);
            if (rid && *rid)
                s->rereads.insert(itemUid); // one instance went: the item itself may stay
            else if (s->initial || s->reading.contains(itemUid))
                s->rereads.insert(itemUid); // the answer under way may be older than the removal
            else
                s->items.remove(itemUid);
        }
        s->store->m_reread.start();
        s->store->scheduleNotify();
    }

    static void reread(EdsCalendarStore::Source* s, const QString& uid)
    {
        s->reading.insert(uid);
        const QByteArray id = uid.toUtf8();
        eds->e_cal_client_get_objects_for_uid(s->client, id.constData(), s->cancellable,
            &EdsCallbacks::reread, new Ticket { s->store, s->serial, uid });
    }

    static void reread(GObject* object, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
        GSList* components = nullptr;
        ErrorPtr error;
        const bool ok = eds->e_cal_client_get_objects_for_uid_finish(
            E_CAL_CLIENT(object), result, &components, error.out());
        EdsCalendarStore::Source* s = sourceOf(*ticket);
        if (s) {
            if (!ok && !isGone(error.e)) logFailure("read an item of", s->title, error.message());
            s->reading.remove(ticket->uid);
            // An item changed again meanwhile is read once more; this answer may be older.
            if (!s->rereads.contains(ticket->uid)) {
                if (ok)
                    s->keepParts(ticket->uid, components);
                else
                    s->items.remove(ticket->uid); // gone (or unreadable: not shown rather than stale)
            }
            s->answered();
        }
        g_slist_free_full(components, GDestroyNotify(eds->g_object_unref));
    }

    static void firstRead(GObject* object, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
        GSList* components = nullptr;
        ErrorPtr error;
        const bool ok = eds->e_cal_client_get_object_list_finish(
            E_CAL_CLIENT(object), result, &components, error.out());
        EdsCalendarStore::Source* s = sourceOf(*ticket);
        // A newer view's read answers for it.
        if (s && s->initial && ticket->read == s->reads) {
            if (ok) {
                s->held = std::exchange(components, nullptr);
                s->keepFirstRead();
            } else {
                logFailure("read", s->title, error.message());
                s->initial = false;
                if (s->state != EdsCalendarStore::Source::State::ready) {
                    s->state = EdsCalendarStore::Source::State::failed;
                    s->failure = error.message();
                }
                s->answered();
            }
        }
        g_slist_free_full(components, GDestroyNotify(eds->g_object_unref));
    }
};

void EdsCalendarStore::Source::readZone(const QByteArray& tzid, const QString& itemUid)
{
    const bool asked = zoneWaiters.contains(tzid);
    zoneWaiters[tzid].insert(itemUid);
    if (asked) return;
    eds->e_cal_client_get_timezone(client, tzid.constData(), cancellable, &EdsCallbacks::zoneRead,
        new EdsCallbacks::Ticket { store, serial, QString::fromUtf8(tzid) });
}

struct EdsCalendarStore::Answer {
    // One item of a calendar and its instances over the calendar's span.
    struct Item {
        QString uid;
        std::shared_ptr<const CalendarItemRecord> record;
        ItemExpansion expansion;
    };
    // The items of one calendar, in the order its source holds them, each expanded over a span
    // around the window asked (the view's own margin), so that a window moved within it only
    // filters them.
    struct Calendar {
        QByteArray zone;
        double from = 0;
        double to = -1;
        std::vector<Item> items;
    };
    // What one event of the answer was made of; the record is held, so that no other record
    // can take its address.
    struct Given {
        std::shared_ptr<const CalendarItemRecord> record;
        ItemInstance instance;
        qsizetype calendar = 0; // its place in `asked`
        size_t item = 0; // its place in that calendar's items, during the answer being made
    };

    std::map<QString, Calendar> calendars; // by identifier (a node each: its address stays)
    QStringList asked;
    QStringList titles; // of each calendar asked, as the answer gave them
    QByteArray zone;
    std::vector<Given> given; // what each of `events` was made of
    QList<CalendarStoreEvent> events;

    QList<CalendarStoreEvent> make(const EdsCalendarStore& store, TimePoint start, TimePoint end,
        const QStringList& calendarIdentifiers, const QTimeZone& localZone);

private:
    static void follow(Calendar& c, const Source& s, const QTimeZone& localZone);
};

// The items of a calendar as its source holds them now: those whose record is the one expanded
// before keep their expansion, the others are expanded.
void EdsCalendarStore::Answer::follow(Calendar& c, const Source& s, const QTimeZone& localZone)
{
    auto expanded = [&](const QString& uid, const std::shared_ptr<const CalendarItemRecord>& record) {
        return Item { uid, record,
            record->isTodo ? ItemExpansion {} : record->expansion(c.from, c.to, localZone) };
    };
    // Unchanged, the source gives the same records in the same order.
    if (c.items.size() == size_t(s.items.size())) {
        auto kept = c.items.cbegin();
        auto it = s.items.cbegin();
        while (it != s.items.cend() && kept->record == *it) {
            ++it;
            ++kept;
        }
        if (it == s.items.cend()) return;
    }
    QHash<const CalendarItemRecord*, size_t> before;
    before.reserve(qsizetype(c.items.size()));
    for (size_t i = 0; i < c.items.size(); ++i)
        before.insert(c.items[i].record.get(), i);
    std::vector<Item> now;
    now.reserve(size_t(s.items.size()));
    for (auto it = s.items.cbegin(); it != s.items.cend(); ++it) {
        const auto found = before.constFind(it->get());
        if (found != before.cend())
            now.push_back(std::move(c.items[*found]));
        else
            now.push_back(expanded(it.key(), *it));
    }
    c.items = std::move(now);
}

QList<CalendarStoreEvent> EdsCalendarStore::Answer::make(const EdsCalendarStore& store, TimePoint start,
    TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone& localZone)
{
    const QByteArray zoneId = localZone.id();
    std::vector<Given> chosen;
    chosen.reserve(given.size());
    QStringList titlesNow;
    std::vector<std::pair<const Source*, const Calendar*>> places; // of each calendar asked
    for (qsizetype k = 0; k < calendarIdentifiers.size(); ++k) {
        const Source* s = store.sourceOf(calendarIdentifiers[k]);
        titlesNow.append(s ? s->title : QString());
        places.emplace_back(s, nullptr);
        if (!s || s->tasks) continue;
        Calendar& c = calendars[calendarIdentifiers[k]];
        if (c.zone != zoneId || start < c.from || end > c.to)
            c = Calendar { zoneId, start - windowMarginSeconds, end + windowMarginSeconds, {} };
        follow(c, *s, localZone);
        places.back().second = &c;
        for (size_t n = 0; n < c.items.size(); ++n) {
            const Item& item = c.items[n];
            if (item.record->isTodo) continue;
            if (item.expansion.complete) {
                for (const ItemInstance& i : item.expansion.instances)
                    if (i.within(start, end)) chosen.push_back({ item.record, i, k, n });
            } else {
                // Cut short by the bounds: the window's own instances, the same on every call.
                for (const ItemInstance& i : item.record->expansion(start, end, localZone).instances)
                    chosen.push_back({ item.record, i, k, n });
            }
        }
    }
    std::erase_if(calendars, [&](const auto& c) { return !calendarIdentifiers.contains(c.first); });

    // The same records, instances and calendars as last time: the same answer.
    const bool samePlaces = asked == calendarIdentifiers && titles == titlesNow;
    auto same = [](const Given& a, const Given& b) {
        return a.record == b.record && a.instance == b.instance && a.calendar == b.calendar;
    };
    if (samePlaces && zone == zoneId
        && std::equal(chosen.cbegin(), chosen.cend(), given.cbegin(), given.cend(), same))
        return events;

    // The events given again are taken from the last answer; only the others are made.
    QHash<std::pair<const CalendarItemRecord*, std::pair<int, double>>, qsizetype> earlier;
    if (samePlaces) {
        earlier.reserve(qsizetype(given.size()));
        for (size_t n = 0; n < given.size(); ++n)
            earlier.insert({ given[n].record.get(), { given[n].instance.entry, given[n].instance.start } }, qsizetype(n));
    }
    QList<CalendarStoreEvent> result;
    result.reserve(qsizetype(chosen.size()));
    for (const Given& g : chosen) {
        const auto found = earlier.constFind({ g.record.get(), { g.instance.entry, g.instance.start } });
        if (found != earlier.cend() && same(g, given[size_t(*found)])) {
            result.append(events.at(*found));
            continue;
        }
        const auto [s, c] = places[size_t(g.calendar)];
        const Item& item = c->items[g.item];
        const CalendarRecordItems::Place place { s->itemIdentifier(item.uid), calendarIdentifiers[g.calendar],
            s->title, !s->readOnly };
        result.append(CalendarRecordItems::event(*g.record, g.instance, place));
    }
    asked = calendarIdentifiers;
    titles = titlesNow;
    zone = zoneId;
    given = std::move(chosen);
    events = result;
    return result;
}

EdsCalendarStore::EdsCalendarStore(QObject* parent)
    : CalendarStore(parent)
{
    m_notify.setSingleShot(true);
    m_notify.setInterval(100);
    connect(&m_notify, &QTimer::timeout, this, &CalendarStore::changed);
    m_reread.setSingleShot(true);
    m_reread.setInterval(0);
    connect(&m_reread, &QTimer::timeout, this, &EdsCalendarStore::processRereads);
    start();
}

EdsCalendarStore::~EdsCalendarStore()
{
    m_sources.clear();
    if (m_cancellable) {
        eds->g_cancellable_cancel(G_CANCELLABLE(m_cancellable));
        eds->g_object_unref(m_cancellable);
    }
    if (m_registry) {
        disconnectSignals(m_registry, this);
        eds->g_object_unref(m_registry);
    }
}

void EdsCalendarStore::start()
{
    if (m_state != State::idle) return;
    m_state = State::connecting;
    // A desktop that runs the service (GNOME does from login) or a user who keeps sources in it
    // gets it read; elsewhere the service is not started for nothing, nor its library loaded,
    // until it starts on its own.
    if (hasOwnSources()) {
        connectToService();
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        connectToService(); // the service's own library says what is wrong
        return;
    }
    // Watched before asking, so that a start in between is not missed.
    m_serviceWatcher
        = new QDBusServiceWatcher(registryName, bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(
        m_serviceWatcher, &QDBusServiceWatcher::serviceRegistered, this, &EdsCalendarStore::serviceAppeared);
    auto* asked = new QDBusPendingCallWatcher(
        bus.interface()->asyncCall(QStringLiteral("NameHasOwner"), registryName), this);
    connect(asked, &QDBusPendingCallWatcher::finished, this, [this, asked] {
        asked->deleteLater();
        if (!m_serviceWatcher) return; // it started meanwhile
        const QDBusPendingReply<bool> running = *asked;
        if (running.isError() || running.value()) {
            serviceAppeared();
            return;
        }
        // Nothing to read: settled, with no calendars, until the service appears.
        m_state = State::unused;
        checkSettled();
        emit changed();
    });
}

void EdsCalendarStore::serviceAppeared()
{
    if (!m_serviceWatcher) return;
    m_serviceWatcher->deleteLater();
    m_serviceWatcher = nullptr;
    connectToService();
}

void EdsCalendarStore::connectToService()
{
    m_state = State::connecting;
    const auto library = EdsLibrary::load();
    if (!library) {
        onRegistryReady(nullptr, QStringLiteral("its library could not be loaded (%1)").arg(library.error()));
        return;
    }
    eds = *library;
    m_cancellable = eds->g_cancellable_new();
    m_registryReading = ++serials;
    eds->e_source_registry_new(G_CANCELLABLE(m_cancellable), &EdsCallbacks::registryReady,
        new EdsCallbacks::Ticket { this, m_registryReading });
}

void EdsCalendarStore::onRegistryReady(void* registry, const QString& error)
{
    m_registryConnecting = false;
    if (!registry && m_state == State::ready) {
        // The calendars stay as they were until the list can be read.
        ++m_registryRetries;
        qCWarning(platformLog,
            "The desktop calendar service's list of calendars could not be read again (attempt %d): %s",
            m_registryRetries, qUtf8Printable(error));
        reconnectRegistryLater();
        return;
    }
    if (!registry) {
        qCWarning(platformLog, "The desktop calendar service could not be reached: %s", qUtf8Printable(error));
        m_state = State::failed;
        m_failure = error;
        checkSettled();
        emit changed();
        return;
    }
    if (m_registry) { // a second answer: keep the first registry
        eds->g_object_unref(registry);
        return;
    }
    if (m_state == State::ready)
        qCWarning(platformLog, "The desktop calendar service's list of calendars is back after %d attempts: read again",
            m_registryRetries);
    m_registry = registry;
    m_registryGone = false;
    m_registryRetries = 0;
    if (m_state != State::ready) watchService();
    m_state = State::ready;
    auto* r = static_cast<ESourceRegistry*>(registry);
    for (const char* name :
        { "source-added", "source-removed", "source-changed", "source-enabled", "source-disabled" })
        connectSignal(r, name, G_CALLBACK(&EdsCallbacks::sourcesChanged), this);
    syncSources();
    emit changed();
}

void EdsCalendarStore::watchService()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    auto* watcher = new QDBusServiceWatcher(this);
    watcher->setConnection(bus);
    watcher->setWatchedServices({ registryName, factoryName });
    watcher->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString& name, const QString& oldOwner, const QString& newOwner) {
            if (!oldOwner.isEmpty()) serviceOwnerChanged(name, false);
            if (!newOwner.isEmpty()) serviceOwnerChanged(name, true);
        });
}

void EdsCalendarStore::syncSources()
{
    // While the registry has no owner its list is empty: the calendars are kept as they were.
    if (!m_registry || m_registryGone) return;
    auto* registry = static_cast<ESourceRegistry*>(m_registry);
    // A list without even the service's own built-in sources is one whose service just went,
    // before the bus said so.
    GList* all = eds->e_source_registry_list_sources(registry, nullptr);
    const bool empty = !all;
    g_list_free_full(all, GDestroyNotify(eds->g_object_unref));
    if (empty) return;
    std::vector<std::unique_ptr<Source>> kept;
    for (const bool tasks : { false, true }) {
        GList* enabled = eds->e_source_registry_list_enabled(
            registry, tasks ? E_SOURCE_EXTENSION_TASK_LIST : E_SOURCE_EXTENSION_CALENDAR);
        for (GList* l = enabled; l; l = l->next) {
            ESource* source = E_SOURCE(l->data);
            const QString uid = fromUtf8(eds->e_source_get_uid(source));
            std::unique_ptr<Source> s;
            for (auto& old : m_sources) {
                if (old && old->uid == uid && old->tasks == tasks) s = std::move(old);
            }
            const bool fresh = !s;
            if (fresh) {
                s = std::make_unique<Source>();
                s->store = this;
                s->serial = ++serials;
                s->uid = uid;
                s->tasks = tasks;
                s->source = E_SOURCE((eds->g_object_ref)(source));
            }
            s->title = fromUtf8(eds->e_source_get_display_name(source));
            s->account.clear();
            if (const gchar* parent = eds->e_source_get_parent(source)) {
                if (ESource* p = eds->e_source_registry_ref_source(registry, parent)) {
                    s->account = fromUtf8(eds->e_source_get_display_name(p));
                    eds->g_object_unref(p);
                }
            }
            auto* extension = static_cast<ESourceSelectable*>(eds->e_source_get_extension(
                source, tasks ? E_SOURCE_EXTENSION_TASK_LIST : E_SOURCE_EXTENSION_CALENDAR));
            const QString color = fromUtf8(eds->e_source_selectable_get_color(extension));
            s->color = color.isEmpty() ? std::nullopt : std::optional<QString>(color);
            s->subscribed
                = qstrcmp(eds->e_source_backend_get_backend_name(E_SOURCE_BACKEND(extension)), "webcal") == 0;
            if (s->source != source) {
                // The registry was started again: its sources are new objects.
                eds->g_object_unref(s->source);
                s->source = E_SOURCE((eds->g_object_ref)(source));
            }
            if (fresh) connectClient(s.get());
            kept.push_back(std::move(s));
        }
        g_list_free_full(enabled, GDestroyNotify(eds->g_object_unref));
    }
    m_sources = std::move(kept); // sources no longer listed go here
    checkSettled();
    scheduleNotify();
}

void EdsCalendarStore::connectClient(Source* s)
{
    s->retry = ++serials; // a wait under way has nothing left to do
    s->state = Source::State::connecting;
    // Wait (guint32) -1: a local calendar then answers at once, where 0 was seen to wait for
    // ever and 30 to wait the whole 30 seconds.
    eds->e_cal_client_connect(s->source,
        s->tasks ? E_CAL_CLIENT_SOURCE_TYPE_TASKS : E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1),
        s->cancellable, &EdsCallbacks::connected, new EdsCallbacks::Ticket { this, s->serial });
}

void EdsCalendarStore::lose(Source* s, const QString& why)
{
    if (s->lost && !s->client) return; // already waiting to connect again
    qCWarning(platformLog, "The desktop calendar service lost the calendar %s (%s): connecting again",
        qUtf8Printable(s->title), qUtf8Printable(why));
    s->forgetClient();
    s->lost = true;
    s->retries = 0;
    s->state = Source::State::failed;
    s->failure
        = QStringLiteral("The desktop calendar service stopped (%1); it is being reached again.").arg(why);
    retryLater(s);
    checkSettled();
    scheduleNotify();
}

void EdsCalendarStore::retryLater(Source* s)
{
    const int wait = std::min(lastRetryMs, firstRetryMs << std::min(s->retries, 10));
    ++s->retries;
    const quint64 retry = s->retry = ++serials;
    const quint64 serial = s->serial;
    QTimer::singleShot(wait, this, [this, serial, retry] {
        for (auto& s : m_sources) {
            if (s->serial == serial && s->retry == retry && !s->client
                && s->state != Source::State::connecting)
                connectClient(s.get());
        }
    });
}

void EdsCalendarStore::serviceOwnerChanged(const QString& name, bool running)
{
    if (name == factoryName) {
        qCWarning(platformLog,
            running ? "The desktop calendar service's calendar factory started again"
                    : "The desktop calendar service's calendar factory stopped");
        for (auto& s : m_sources) {
            if (!running && s->client) lose(s.get(), QStringLiteral("its calendar factory stopped"));
            // Back at once rather than at the end of the wait.
            if (running && s->lost && !s->client && s->state != Source::State::connecting)
                connectClient(s.get());
        }
        return;
    }
    if (name != registryName || m_state != State::ready) return;
    if (!running) {
        qCWarning(platformLog, "The desktop calendar service's list of calendars stopped: reading it again");
        forgetRegistry();
        m_registryConnecting = false;
        m_registryReading = ++serials; // a reading under way is of the list that went
        reconnectRegistryLater();
        return;
    }
    // Back (started by another client, or handed to a new owner): read at once.
    if (!m_registryConnecting) reconnectRegistry();
}

void EdsCalendarStore::forgetRegistry()
{
    // What the old list still says is of a service that is gone; the calendars stay as they
    // were until a new list is read.
    m_registryGone = true;
    if (!m_registry) return;
    disconnectSignals(m_registry, this);
    eds->g_object_unref(m_registry);
    m_registry = nullptr;
}

void EdsCalendarStore::reconnectRegistry()
{
    m_registryRetry = ++serials; // a wait under way has nothing left to do
    m_registryConnecting = true;
    m_registryReading = ++serials;
    eds->e_source_registry_new(G_CANCELLABLE(m_cancellable), &EdsCallbacks::registryReady,
        new EdsCallbacks::Ticket { this, m_registryReading });
}

void EdsCalendarStore::reconnectRegistryLater()
{
    const int wait = std::min(lastRetryMs, firstRetryMs << std::min(m_registryRetries, 10));
    const quint64 retry = m_registryRetry = ++serials;
    QTimer::singleShot(wait, this, [this, retry] {
        if (m_registryRetry == retry && !m_registryConnecting && !m_registry) startRegistry();
    });
}

void EdsCalendarStore::startRegistry()
{
    // The list's client waits for the list to appear rather than starting it: the bus is asked
    // to start it, and the list is read once it is on the bus.
    ++m_registryRetries;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        qCWarning(platformLog, "The desktop calendar service's list of calendars could not be started again: "
                               "no session bus");
        reconnectRegistryLater();
        return;
    }
    const quint64 retry = m_registryRetry = ++serials;
    auto* started = new QDBusPendingCallWatcher(
        bus.interface()->asyncCall(QStringLiteral("StartServiceByName"), registryName, 0u), this);
    connect(started, &QDBusPendingCallWatcher::finished, this, [this, started, retry] {
        started->deleteLater();
        if (m_registryRetry != retry || m_registryConnecting || m_registry) return;
        const QDBusPendingReply<uint> reply = *started;
        if (reply.isError()) {
            qCWarning(platformLog,
                "The desktop calendar service's list of calendars could not be started again (attempt %d): %s",
                m_registryRetries, qUtf8Printable(reply.error().message()));
            reconnectRegistryLater();
            return;
        }
        reconnectRegistry();
    });
}

void EdsCalendarStore::setUserAddresses(const QStringList& addresses)
{
    QSet<QString> normalized;
    for (const QString& a : addresses) {
        const QString n = CalendarItemParser::normalizedAddress(a);
        if (!n.isEmpty()) normalized.insert(n);
    }
    if (normalized == m_override) return;
    m_override = normalized;
    // Records hold who the user is: read every item again.
    for (auto& s : m_sources) {
        for (auto it = s->items.cbegin(); it != s->items.cend(); ++it)
            s->rereads.insert(it.key());
    }
    m_reread.start();
}

QSet<QString> EdsCalendarStore::addressesFor(const Source& s) const
{
    if (!m_override.isEmpty()) return m_override;
    if (s.address.isEmpty()) return {};
    return { s.address };
}

QStringList EdsCalendarStore::accountAddresses() const
{
    QStringList out;
    for (const auto& s : m_sources) {
        if (!s->address.isEmpty() && !out.contains(s->address)) out.append(s->address);
    }
    if (m_registry) {
        GList* identities = eds->e_source_registry_list_enabled(
            static_cast<ESourceRegistry*>(m_registry), E_SOURCE_EXTENSION_MAIL_IDENTITY);
        for (GList* l = identities; l; l = l->next) {
            auto* identity = static_cast<ESourceMailIdentity*>(
                eds->e_source_get_extension(E_SOURCE(l->data), E_SOURCE_EXTENSION_MAIL_IDENTITY));
            const QString a = CalendarItemParser::normalizedAddress(
                fromUtf8(eds->e_source_mail_identity_get_address(identity)));
            if (!a.isEmpty() && !out.contains(a)) out.append(a);
        }
        g_list_free_full(identities, GDestroyNotify(eds->g_object_unref));
    }
    return out;
}

void EdsCalendarStore::processRereads()
{
    for (auto& s : m_sources) {
        // Items changed during a view's first read are read again once it is in.
        if (!s->client || s->initial) continue;
        for (auto it = s->rereads.begin(); it != s->rereads.end() && s->reading.size() < maximumRereads;) {
            if (s->reading.contains(*it)) {
                ++it; // asked again once the answer under way is in
                continue;
            }
            EdsCallbacks::reread(s.get(), *it);
            it = s->rereads.erase(it);
        }
    }
}

bool EdsCalendarStore::isSettled() const
{
    if (m_state == State::failed || m_state == State::unused) return true;
    if (m_state != State::ready) return false;
    for (const auto& s : m_sources) {
        if (s->state == Source::State::connecting || s->viewPending || s->initial) return false;
        if (!s->rereads.isEmpty() || !s->reading.isEmpty() || !s->zoneWaiters.isEmpty()) return false;
        if (s->state == Source::State::reading && !s->tasks && m_windowEnd > m_windowStart) return false;
    }
    return true;
}

void EdsCalendarStore::checkSettled()
{
    const bool settled = isSettled();
    if (settled == m_wasSettled) return;
    m_wasSettled = settled;
    emit settledChanged();
}

std::optional<QString> EdsCalendarStore::unavailableReason() const
{
    if (m_state != State::failed) return std::nullopt;
    return m_failure;
}

void EdsCalendarStore::scheduleNotify()
{
    if (!m_notify.isActive()) m_notify.start();
}

int EdsCalendarStore::authorizationStatus(CalendarEntityType) const
{
    switch (m_state) {
    case State::ready:
    case State::unused:
        return CalendarAuthorizationStatus::fullAccess;
    case State::failed:
        return CalendarAuthorizationStatus::denied;
    case State::idle:
    case State::connecting:
        break;
    }
    return CalendarAuthorizationStatus::notDetermined;
}

QCoro::Task<CalendarAccessResult> EdsCalendarStore::requestFullAccess(CalendarEntityType)
{
    QPointer<EdsCalendarStore> self(this);
    while (self && m_state == State::connecting)
        co_await qCoro(this, &EdsCalendarStore::settledChanged);
    if (!self) co_return CalendarAccessResult { false, std::nullopt };
    if (m_state == State::failed)
        co_return CalendarAccessResult { false,
            QStringLiteral("The desktop calendar service could not be reached: %1").arg(m_failure) };
    co_return CalendarAccessResult { true, std::nullopt };
}

EdsCalendarStore::Source* EdsCalendarStore::sourceOf(const QString& calendarIdentifier) const
{
    for (const auto& s : m_sources) {
        if (s->calendarIdentifier() == calendarIdentifier) return s.get();
    }
    return nullptr;
}

std::pair<EdsCalendarStore::Source*, QString> EdsCalendarStore::itemOf(const QString& identifier) const
{
    for (const auto& s : m_sources) {
        const QString start = prefix + s->uid + u'/';
        if (identifier.startsWith(start)) return { s.get(), identifier.mid(start.size()) };
    }
    return { nullptr, QString() };
}

QList<CalendarStoreCalendar> EdsCalendarStore::calendars(CalendarEntityType type)
{
    QList<CalendarStoreCalendar> result;
    const bool tasks = type == CalendarEntityType::reminder;
    for (const auto& s : m_sources) {
        if (s->tasks != tasks) continue;
        CalendarStoreCalendar c;
        c.identifier = s->calendarIdentifier();
        c.title = s->title;
        c.sourceTitle = s->account;
        c.isSubscribed = s->subscribed;
        c.allowsContentModifications = !s->readOnly;
        c.color = s->color;
        if (s->state == Source::State::failed || s->lost)
            c.unreadableReason = s->failure.isEmpty()
                ? QStringLiteral("The desktop calendar service could not read it.")
                : s->failure;
        result.append(c);
    }
    return result;
}

void EdsCalendarStore::ensureWindow(TimePoint start, TimePoint end)
{
    if (m_windowEnd > m_windowStart && start >= m_windowStart && end <= m_windowEnd) return;
    m_windowStart = start - windowMarginSeconds;
    m_windowEnd = end + windowMarginSeconds;
    for (auto& s : m_sources) {
        if (!s->tasks && s->client) EdsCallbacks::openView(s.get());
    }
    checkSettled();
}

QList<CalendarStoreEvent> EdsCalendarStore::events(
    TimePoint start, TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone& localZone)
{
    ensureWindow(start, end);
    if (!m_answer) m_answer = std::make_unique<Answer>();
    return m_answer->make(*this, start, end, calendarIdentifiers, localZone);
}

QCoro::Task<QList<CalendarStoreReminder>> EdsCalendarStore::incompleteReminders(
    TimePoint start, TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone& localZone)
{
    QList<CalendarStoreReminder> result;
    for (const QString& id : calendarIdentifiers) {
        const Source* s = sourceOf(id);
        if (!s || !s->tasks) continue;
        for (auto it = s->items.cbegin(); it != s->items.cend(); ++it) {
            if (!CalendarRecordItems::isIncompleteAndDue(**it, start, end, localZone)) continue;
            result.append(CalendarRecordItems::reminder(
                **it, { s->itemIdentifier(it.key()), id, s->title, !s->readOnly }));
        }
    }
    co_return result;
}

std::optional<CalendarStoreReminder> EdsCalendarStore::reminder(const QString& identifier)
{
    auto [s, uid] = itemOf(identifier);
    if (!s || !s->tasks || !s->client) return std::nullopt;
    s->reread(uid);
    const auto it = s->items.constFind(uid);
    if (it == s->items.constEnd() || !(*it)->main) return std::nullopt;
    // The text handed out, to tell at saving whether the to-do changed meanwhile.
    ICalComponent* todo = nullptr;
    const QByteArray id = uid.toUtf8();
    ErrorPtr error;
    if (eds->e_cal_client_get_object_sync(s->client, id.constData(), nullptr, &todo, nullptr, error.out())
        && todo) {
        s->handedOut.insert(uid, ownedText(eds->i_cal_component_as_ical_string(todo)));
        eds->g_object_unref(todo);
    } else if (!isGone(error.e)) {
        logFailure("read a reminder of", s->title, error.message());
    }
    scheduleNotify();
    return CalendarRecordItems::reminder(
        **it, { identifier, s->calendarIdentifier(), s->title, !s->readOnly });
}

Fallible<> EdsCalendarStore::saveCompletedReminder(const QString& identifier, TimePoint completionDate)
{
    auto [s, uid] = itemOf(identifier);
    if (!s || !s->tasks || !s->client) {
        qCWarning(platformLog, "The desktop calendar service could not write a reminder: its calendar is not open");
        return std::unexpected(QStringLiteral("The reminder is no longer in the desktop calendar service."));
    }
    auto fail = [&](const QString& why) {
        logFailure("write a reminder of", s->title, why);
        return std::unexpected(why);
    };
    const QByteArray id = uid.toUtf8();
    ICalComponent* current = nullptr;
    ErrorPtr readError;
    if (!eds->e_cal_client_get_object_sync(
            s->client, id.constData(), nullptr, &current, nullptr, readError.out())
        || !current)
        return fail(QStringLiteral("The reminder is no longer in the desktop calendar service."));
    const QByteArray text = ownedText(eds->i_cal_component_as_ical_string(current));
    eds->g_object_unref(current);
    if (auto it = s->handedOut.constFind(uid); it != s->handedOut.constEnd() && *it != text)
        return fail(QStringLiteral("The reminder changed since it was read."));

    const auto done = ReminderCompletion::completed(s->calendarText({ text }), completionDate);
    if (!done) return fail(done.error());
    GPtr<ICalComponent> calendar(eds->i_cal_component_new_from_string(done->constData()));
    if (!calendar.get()) return fail(QStringLiteral("The reminder could not be written."));
    GPtr<ICalComponent> todo(eds->i_cal_component_get_first_component(calendar.get(), I_CAL_VTODO_COMPONENT));
    if (!todo.get()) return fail(QStringLiteral("The reminder could not be written."));
    ErrorPtr error;
    if (!eds->e_cal_client_modify_object_sync(
            s->client, todo.get(), E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE, nullptr, error.out()))
        return fail(QStringLiteral("The reminder could not be written: %1").arg(error.message()));
    s->handedOut.remove(uid);
    s->reread(uid);
    scheduleNotify();
    return {};
}

} // namespace vantorel
