#include "calendar/EdsCallbacks.h"

#include "calendar/CalendarItemParser.h"
#include "platform/PlatformLog.h"

#include <QDateTime>

namespace vantorel {

namespace {

// Tells callbacks whether the source or client they started for is still the one.
quint64 serials = 0;

QByteArray utcStamp(double moment)
{
    const QDateTime t = TimePoints::toDateTime(moment, QTimeZone::utc());
    return t.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

} // namespace

quint64 EdsCallbacks::newSerial()
{
    return ++serials;
}

EdsCalendarSource* EdsCallbacks::sourceOf(const Ticket& t)
{
    if (!t.store) return nullptr;
    for (auto& s : t.store->m_sources) {
        if (s->serial == t.serial) return s.get();
    }
    return nullptr;
}

void EdsCallbacks::registryReady(GObject*, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
    EdsLibrary::Error error;
    ESourceRegistry* registry = eds->e_source_registry_new_finish(result, error.out());
    // A reading of the list made moot by the list going again.
    if (!ticket->store || ticket->serial != ticket->store->m_registryReading) {
        if (registry) eds->g_object_unref(registry);
        return;
    }
    ticket->store->onRegistryReady(registry, error.message());
}

void EdsCallbacks::sourcesChanged(ESourceRegistry*, ESource*, gpointer data)
{
    static_cast<EdsCalendarStore*>(data)->syncSources();
}

void EdsCallbacks::connected(GObject*, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
    EdsLibrary::Error error;
    EClient* client = eds->e_cal_client_connect_finish(result, error.out());
    EdsCalendarSource* s = sourceOf(*ticket);
    if (!s) {
        if (client) eds->g_object_unref(client);
        return;
    }
    if (!client) {
        // The calendar factory learns of a new calendar a little after the list of calendars
        // does, later still when the list has just started again: asked again until it
        // knows it, and said once.
        const bool notKnownYet
            = error.e && error.e->domain == eds->g_io_error_quark() && error.e->code == G_IO_ERROR_NOT_FOUND;
        if (!notKnownYet || s->retries == 0) s->logFailure("connect to", error.message());
        s->state = EdsCalendarSource::State::failed;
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
    eds->connectSignal(client, "backend-died", G_CALLBACK(&EdsCallbacks::backendDied), s);
    eds->connectSignal(client, "backend-error", G_CALLBACK(&EdsCallbacks::backendError), s);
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

void EdsCallbacks::addressRead(GObject* object, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
    gchar* address = nullptr;
    EdsLibrary::Error error;
    const bool ok
        = eds->e_client_get_backend_property_finish(E_CLIENT(object), result, &address, error.out());
    const QString text = EdsLibrary::fromUtf8(address);
    g_free(address);
    EdsCalendarSource* s = sourceOf(*ticket);
    if (!s) return;
    if (ok)
        s->address = CalendarItemParser::normalizedAddress(text);
    else
        qCWarning(platformLog,
            "The desktop calendar service could not say the address of the calendar %s: %s",
            qUtf8Printable(s->title), qUtf8Printable(error.message()));
    s->state = EdsCalendarSource::State::reading;
    openView(s);
}

void EdsCallbacks::zoneRead(GObject* object, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
    ICalTimezone* zone = nullptr; // owned by the client: a reference is kept
    EdsLibrary::Error error;
    const bool ok = eds->e_cal_client_get_timezone_finish(E_CAL_CLIENT(object), result, &zone, error.out());
    EdsCalendarSource* s = sourceOf(*ticket);
    if (!s) return;
    const QByteArray tzid = ticket->uid.toUtf8();
    if (ok && zone)
        (eds->g_object_ref)(zone);
    else
        qCWarning(platformLog,
            "The desktop calendar service could not read a time zone of the calendar %s: %s",
            qUtf8Printable(s->title), qUtf8Printable(error.message()));
    s->zones.insert(tzid, ok ? zone : nullptr);
    QSet<QString> waiting = s->zoneWaiters.take(tzid);
    const bool firstRead = waiting.remove(QString());
    s->rereads.unite(waiting);
    if (firstRead && s->held) s->keepFirstRead();
    s->store->m_reread.start();
    s->store->checkSettled();
}

void EdsCallbacks::backendDied(EClient*, gpointer data)
{
    auto* s = static_cast<EdsCalendarSource*>(data);
    s->store->lose(s, QStringLiteral("its backend stopped"));
}

void EdsCallbacks::backendError(EClient*, const gchar* message, gpointer data)
{
    auto* s = static_cast<EdsCalendarSource*>(data);
    qCWarning(platformLog, "The desktop calendar service's calendar %s reports an error: %s",
        qUtf8Printable(s->title), message ? message : "");
}

void EdsCallbacks::openView(EdsCalendarSource* s)
{
    EdsCalendarStore* store = s->store;
    QByteArray query;
    if (s->tasks) {
        query = "(not (is-completed?))";
    } else {
        if (store->m_windowEnd <= store->m_windowStart) return; // no window asked yet
        // Every part of every repeating item comes with the view (an instance moved out of
        // the window still takes its time out of the series), so nothing is asked again.
        query = "(or (has-recurrences?) (occur-in-time-range? (make-time \"" + utcStamp(store->m_windowStart)
            + "\") (make-time \"" + utcStamp(store->m_windowEnd) + "\")))";
    }
    s->viewPending = true;
    s->query = query;
    eds->e_cal_client_get_view(s->client, query.constData(), s->cancellable, &EdsCallbacks::viewReady,
        new Ticket { store, s->serial });
}

void EdsCallbacks::viewReady(GObject* object, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
    EdsLibrary::Error error;
    ECalClientView* view = nullptr;
    const bool ok = eds->e_cal_client_get_view_finish(E_CAL_CLIENT(object), result, &view, error.out());
    EdsCalendarSource* s = sourceOf(*ticket);
    if (!s) {
        if (view) eds->g_object_unref(view);
        return;
    }
    s->viewPending = false;
    if (!ok || !view) {
        s->logFailure("open a view of", error.message());
        if (s->state != EdsCalendarSource::State::ready) {
            s->state = EdsCalendarSource::State::failed;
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
    eds->connectSignal(view, "objects-added", G_CALLBACK(&EdsCallbacks::objectsChanged), s);
    eds->connectSignal(view, "objects-modified", G_CALLBACK(&EdsCallbacks::objectsChanged), s);
    eds->connectSignal(view, "objects-removed", G_CALLBACK(&EdsCallbacks::objectsRemoved), s);
    EdsLibrary::Error startError;
    eds->e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, startError.out());
    if (!startError.e) eds->e_cal_client_view_start(view, startError.out());
    if (startError.e) {
        s->logFailure("start the view of", startError.message());
        s->dropView();
        s->initial = false;
        s->state = EdsCalendarSource::State::failed;
        s->failure = startError.message();
        s->store->checkSettled();
        return;
    }
    eds->e_cal_client_get_object_list(s->client, s->query.constData(), s->cancellable,
        &EdsCallbacks::firstRead, new Ticket { s->store, s->serial, {}, ++s->reads });
}

void EdsCallbacks::objectsChanged(ECalClientView*, const GSList* objects, gpointer data)
{
    static_cast<EdsCalendarSource*>(data)->take(objects);
}

void EdsCallbacks::objectsRemoved(ECalClientView*, const GSList* ids, gpointer data)
{
    auto* s = static_cast<EdsCalendarSource*>(data);
    for (const GSList* l = ids; l; l = l->next) {
        const auto* id = static_cast<const ECalComponentId*>(l->data);
        const QString itemUid = EdsLibrary::fromUtf8(eds->e_cal_component_id_get_uid(id));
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

void EdsCallbacks::reread(EdsCalendarSource* s, const QString& uid)
{
    s->reading.insert(uid);
    const QByteArray id = uid.toUtf8();
    eds->e_cal_client_get_objects_for_uid(s->client, id.constData(), s->cancellable, &EdsCallbacks::reread,
        new Ticket { s->store, s->serial, uid });
}

void EdsCallbacks::reread(GObject* object, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
    GSList* components = nullptr;
    EdsLibrary::Error error;
    const bool ok = eds->e_cal_client_get_objects_for_uid_finish(
        E_CAL_CLIENT(object), result, &components, error.out());
    EdsCalendarSource* s = sourceOf(*ticket);
    if (s) {
        if (!ok && !error.isGone()) s->logFailure("read an item of", error.message());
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

void EdsCallbacks::firstRead(GObject* object, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Ticket> ticket(static_cast<Ticket*>(data));
    GSList* components = nullptr;
    EdsLibrary::Error error;
    const bool ok
        = eds->e_cal_client_get_object_list_finish(E_CAL_CLIENT(object), result, &components, error.out());
    EdsCalendarSource* s = sourceOf(*ticket);
    // A newer view's read answers for it.
    if (s && s->initial && ticket->read == s->reads) {
        if (ok) {
            s->held = std::exchange(components, nullptr);
            s->keepFirstRead();
        } else {
            s->logFailure("read", error.message());
            s->initial = false;
            if (s->state != EdsCalendarSource::State::ready) {
                s->state = EdsCalendarSource::State::failed;
                s->failure = error.message();
            }
            s->answered();
        }
    }
    g_slist_free_full(components, GDestroyNotify(eds->g_object_unref));
}

} // namespace vantorel
