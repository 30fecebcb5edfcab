/*
 * Turns the service's components of one calendar into kept item records, and tracks what has been
 * asked of the service for it. Parts arrive through take from the view, through keepFirstRead from
 * the view's first read (held in `held`), or through a waiting reread. On each path, while a
 * client is open, TZIDs not yet in `zones` are asked for through readZone, and the item is left as
 * it was until they are in. keep then gathers the zone definitions and hands the parts to
 * CalendarItemParser. forgetClient renews `serial` and `cancellable` and moves everything pending
 * into `rereads`.
 */
#include "calendar/EdsCalendarSource.h"

#include "calendar/CalendarItemParser.h"
#include "calendar/ContentLines.h"
#include "calendar/EdsCalendarStore.h"
#include "calendar/EdsCallbacks.h"
#include "platform/PlatformLog.h"

namespace vantorel {

namespace {

// The TZIDs an iCalendar text names, its lines read as the parser reads them.
QList<QByteArray> zoneNames(const QByteArray& text)
{
    QList<QByteArray> names;
    // Going through ContentLines finds a TZID on a line the parser folds together, and none in
    // text past a NUL.
    ContentLines lines(ContentLines::readable(text));
    while (lines.next()) {
        // Most lines name no zone: those are not unfolded.
        if (!lines.folded() && !lines.line().contains(";TZID=")) continue;
        const QByteArray line = lines.unfolded();
        qsizetype at = 0;
        // Each pass takes one TZID parameter: in `DTSTART;TZID=Europe/Paris:...` the index lands
        // past the six characters of ";TZID=" and the name runs to the ':'.
        while ((at = line.indexOf(";TZID=", at)) >= 0) {
            at += 6;
            qsizetype end = at;
            // A quoted value runs to the next quote and may hold ':' or ';'; with no closing quote
            // the rest of the line is not searched.
            if (end < line.size() && line[end] == '"') {
                end = line.indexOf('"', at + 1);
                if (end < 0) break;
                const QByteArray name = line.mid(at + 1, end - at - 1);
                if (!names.contains(name)) names.append(name);
                at = end;
                continue;
            }
            while (end < line.size() && line[end] != ':' && line[end] != ';')
                ++end;
            const QByteArray name = line.mid(at, end - at);
            // An empty unquoted value names nothing; a name already listed keeps its first place.
            if (!name.isEmpty() && !names.contains(name)) names.append(name);
            at = end;
        }
    }
    return names;
}

} // namespace

EdsCalendarSource::~EdsCalendarSource()
{
    // Cancelling first makes calls still under way end as cancelled before the objects they use
    // are released below.
    eds->g_cancellable_cancel(cancellable);
    dropView();
    dropHeld();
    dropZones();
    dropClient();
    if (source) eds->g_object_unref(source);
    eds->g_object_unref(cancellable);
}

void EdsCalendarSource::dropView()
{
    if (!view) return;
    // Signals are disconnected before the view stops, so none reaches this source while it is torn
    // down.
    eds->disconnectSignals(view, this);
    eds->e_cal_client_view_stop(view, nullptr);
    eds->g_object_unref(view);
    view = nullptr;
}

void EdsCalendarSource::dropClient()
{
    if (!client) return;
    eds->disconnectSignals(client, this);
    eds->g_object_unref(client);
    client = nullptr;
}

void EdsCalendarSource::dropHeld()
{
    g_slist_free_full(held, GDestroyNotify(eds->g_object_unref));
    held = nullptr;
}

void EdsCalendarSource::dropZones()
{
    // A TZID the service had no definition for is held with a null value and has no reference to
    // drop.
    for (ICalTimezone* z : std::as_const(zones)) {
        if (z) eds->g_object_unref(z);
    }
    zones.clear();
}

void EdsCalendarSource::forgetClient()
{
    // The old cancellable ends the calls under way; later calls get a fresh one that is not
    // already cancelled.
    eds->g_cancellable_cancel(cancellable);
    eds->g_object_unref(cancellable);
    cancellable = eds->g_cancellable_new();
    // Tickets made with the old serial no longer match, so answers for the old client are dropped.
    serial = EdsCallbacks::newSerial();
    dropView();
    dropHeld();
    dropClient();
    dropZones();
    viewPending = false;
    initial = false;
    // Items being read and items waiting on a zone will get no answer they can use, so they are
    // queued for the next client.
    rereads.unite(reading);
    reading.clear();
    for (const QSet<QString>& waiting : std::as_const(zoneWaiters))
        rereads.unite(waiting);
    rereads.remove(QString()); // a held first read: the next view reads again
    zoneWaiters.clear();
}

void EdsCalendarSource::logFailure(const char* what, const QString& why) const
{
    qCWarning(platformLog, "The desktop calendar service could not %s the calendar %s: %s", what,
        qUtf8Printable(title), qUtf8Printable(why));
}

void EdsCalendarSource::readZone(const QByteArray& tzid, const QString& itemUid)
{
    // Every item waiting on the zone is recorded, but only the first asks the service; the others
    // share that answer.
    const bool asked = zoneWaiters.contains(tzid);
    zoneWaiters[tzid].insert(itemUid);
    if (asked) return;
    // The ticket carries the serial current now, so an answer arriving after forgetClient is not
    // taken.
    eds->e_cal_client_get_timezone(client, tzid.constData(), cancellable, &EdsCallbacks::zoneRead,
        new EdsCallbacks::Ticket { store, serial, QString::fromUtf8(tzid) });
}

void EdsCalendarSource::addUnknownZones(icalcomponent* c, QSet<QByteArray>& unknown) const
{
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
        icalparameter* parameter = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
        const char* name = parameter ? icalparameter_get_tzid(parameter) : nullptr;
        // Only the first TZID parameter of a property is looked at; a missing or empty one names
        // no zone.
        if (!name || !*name) continue;
        const QByteArray tzid(name);
        // A TZID already a key in `zones`, even one the service had no definition for, or known to
        // the system, is not asked for again.
        if (!zones.contains(tzid) && !CalendarTimeZones::isSystemZone(tzid)) unknown.insert(tzid);
    }
    // Nested components are walked too, so a TZID anywhere inside the component counts.
    for (icalcomponent* inner = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); inner;
         inner = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        addUnknownZones(inner, unknown);
}

QByteArray EdsCalendarSource::zoneText(const QByteArray& tzid)
{
    QByteArray text;
    // Empty when the zone has not been read or has no component, as with the system's own zones,
    // which then add no VTIMEZONE.
    if (ICalTimezone* z = zone(tzid)) {
        if (ICalComponent* c = eds->i_cal_timezone_get_component(z)) {
            text = EdsLibrary::ownedText(eds->i_cal_component_as_ical_string(c));
            eds->g_object_unref(c);
        }
    }
    return text;
}

QByteArray EdsCalendarSource::calendarText(const QList<QByteArray>& parts)
{
    QByteArray definitions;
    QList<QByteArray> named;
    for (const QByteArray& p : parts) {
        // Each TZID's definition is added once across all the parts, in the order the parts first
        // name it.
        for (const QByteArray& name : zoneNames(p)) {
            if (named.contains(name)) continue;
            named.append(name);
            definitions += zoneText(name);
        }
    }
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorel//EN\r\n" + definitions;
    for (const QByteArray& p : parts)
        text += p;
    return text + "END:VCALENDAR\r\n";
}

void EdsCalendarSource::addZoneDefinitions(icalcomponent* c, QHash<QByteArray, icalcomponent*>& definitions)
{
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
        icalparameter* parameter = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
        if (!parameter) continue;
        const char* name = icalparameter_get_tzid(parameter);
        // A TZID already entered is not looked up again, even when its entry is null.
        if (!name || !*name || definitions.contains(name)) continue;
        const QByteArray tzid(name);
        ICalTimezone* z = zone(tzid);
        auto* native
            = z ? static_cast<icaltimezone*>(eds->i_cal_object_get_native(I_CAL_OBJECT(z))) : nullptr;
        // A TZID without a service definition is entered as null, so later properties naming it
        // skip the lookup.
        definitions.insert(tzid, native ? icaltimezone_get_component(native) : nullptr);
    }
    for (icalcomponent* inner = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); inner;
         inner = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        addZoneDefinitions(inner, definitions);
}

void EdsCalendarSource::keep(const QString& itemUid, const QList<ICalComponent*>& parts)
{
    QSet<QByteArray> unknown;
    for (ICalComponent* part : parts) {
        if (auto* c = static_cast<icalcomponent*>(eds->i_cal_object_get_native(I_CAL_OBJECT(part))))
            addUnknownZones(c, unknown);
    }
    // While a client can still give the zones, the item keeps its old record and is read again
    // once they are in; without a client it is read with the zones at hand.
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
    // The null entries only stopped repeated lookups; the parser is handed real definitions alone.
    definitions.removeIf([](const auto& d) { return d.value() == nullptr; });
    std::optional<CalendarItemParser::Overflow> leftOut;
    auto record = CalendarItemParser::read(
        entries, definitions, store->m_zones, store->addressesFor(*this), &leftOut);
    if (leftOut)
        qCWarning(platformLog,
            "An item of the calendar \"%s\" of the desktop calendar service is not read: it %s.",
            qUtf8Printable(title), qUtf8Printable(CalendarItemParser::describe(*leftOut)));
    // If no record could be made, or the record's kind does not match this calendar's (a to-do in
    // an event calendar or the reverse), the item is taken out rather than left with an older
    // record.
    if (record && record->isTodo == tasks)
        items.insert(itemUid, std::make_shared<const CalendarItemRecord>(std::move(*record)));
    else
        items.remove(itemUid);
}

void EdsCalendarSource::keepParts(const QString& itemUid, GSList* components)
{
    QList<ICalComponent*> parts;
    for (GSList* l = components; l; l = l->next) {
        if (ICalComponent* c = eds->e_cal_component_get_icalcomponent(E_CAL_COMPONENT(l->data)))
            parts.append(c);
    }
    keep(itemUid, parts);
}

void EdsCalendarSource::reread(const QString& itemUid)
{
    GSList* components = nullptr;
    const QByteArray id = itemUid.toUtf8();
    EdsLibrary::Error error;
    // The call waits for the service; on success every part the service holds for the UID is kept
    // together.
    if (eds->e_cal_client_get_objects_for_uid_sync(
            client, id.constData(), &components, nullptr, error.out())) {
        keepParts(itemUid, components);
    } else {
        if (!error.isGone()) logFailure("read an item of", error.message());
        items.remove(itemUid); // gone (or unreadable: not shown rather than shown stale)
    }
    // The list and the references it holds are freed whether or not the read succeeded.
    g_slist_free_full(components, GDestroyNotify(eds->g_object_unref));
}

bool EdsCalendarSource::isParted(ICalComponent* component)
{
    auto* c = static_cast<icalcomponent*>(eds->i_cal_object_get_native(I_CAL_OBJECT(component)));
    if (!c) return false;
    for (const icalproperty_kind kind :
        { ICAL_RECURRENCEID_PROPERTY, ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY }) {
        if (icalcomponent_get_first_property(c, kind)) return true;
    }
    return false;
}

void EdsCalendarSource::take(const GSList* objects)
{
    for (const GSList* l = objects; l; l = l->next) {
        ICalComponent* c = I_CAL_COMPONENT(l->data);
        const QString itemUid = EdsLibrary::fromUtf8(eds->i_cal_component_get_uid(c));
        if (itemUid.isEmpty()) continue;
        // During the first read every change is read again after it; a repeating item is read
        // again whole, since one changed part cannot stand for it.
        if (initial || isParted(c))
            rereads.insert(itemUid);
        else if (!rereads.contains(itemUid))
            keep(itemUid, { c });
    }
    // The zero-interval timer starts the queued reads once control is back in the event loop.
    store->m_reread.start();
    store->scheduleNotify();
}

void EdsCalendarSource::keepFirstRead()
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
    // Parts are grouped by UID in the order each UID first appears, so each item is kept from all
    // its parts at once.
    QHash<QString, QList<ICalComponent*>> parts;
    QStringList order;
    for (GSList* l = held; l; l = l->next) {
        ICalComponent* c = I_CAL_COMPONENT(l->data);
        const QString itemUid = EdsLibrary::fromUtf8(eds->i_cal_component_get_uid(c));
        if (itemUid.isEmpty()) continue;
        auto& list = parts[itemUid];
        if (list.isEmpty()) order.append(itemUid);
        list.append(c);
    }
    for (const QString& itemUid : std::as_const(order)) {
        // An item queued or being read again is skipped: its own answer may be newer than this
        // read.
        if (!rereads.contains(itemUid) && !reading.contains(itemUid)) keep(itemUid, parts.value(itemUid));
    }
    // Items missing from the read are dropped unless queued or being read again; those keep their
    // record until their own answer comes.
    items.removeIf([&](const auto& item) {
        return !parts.contains(item.key()) && !rereads.contains(item.key()) && !reading.contains(item.key());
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

void EdsCalendarSource::answered()
{
    store->processRereads();
    store->scheduleNotify();
    store->checkSettled();
}

} // namespace vantorel
