// Feeds arbitrary bytes to the calendar item parser, expands what it accepts over a window and
// runs the completion rewrite on the same text. A text whose lines alone say when its one event
// ends must parse to that event and nothing else, of the same UID, ending (for certain) no later
// than they say.
#include "FuzzSupport.h"
#include "calendar/CalendarItemParser.h"
#include "calendar/ReminderCompletion.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <cstddef>
#include <cstdint>
#include <libical/ical.h>

using namespace vantorel;

namespace {

// The events and to-dos that stand in the calendars libical makes of the text, by their UIDs as the
// application reads them (an empty one for none); none when the text is not one or more calendars.
QStringList entriesOf(const QByteArray& text)
{
    icalcomponent* root = CalendarItemParser::parseText(text).root;
    if (!root) return {};
    QList<icalcomponent*> calendars;
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) calendars.append(root);
    if (icalcomponent_isa(root) == ICAL_XROOT_COMPONENT)
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
            calendars.append(c);
    QStringList uids;
    for (icalcomponent* calendar : calendars)
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(c);
            if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT) continue;
            const char* uid = icalcomponent_get_uid(c);
            uids.append(QString::fromUtf8(uid ? uid : ""));
        }
    icalcomponent_free(root);
    return uids;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(CalendarItemParser::maximumFileBytes)) return 0;
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    CalendarTimeZones zones;
    static const QSet<QString> user { QStringLiteral("me@example.com") };
    const auto parsed = CalendarItemParser::parse(text, zones, user);
    if (const auto lone = CalendarItemParser::loneEvent(text)) {
        fuzz::check(entriesOf(text) == QStringList { lone->uid });
        fuzz::check(parsed.items.size() == 1 && !parsed.items.front().isTodo);
        fuzz::check(parsed.items.front().uid == lone->uid);
        for (const char* zone : { "Pacific/Kiritimati", "Etc/GMT+12" }) {
            const auto end = parsed.items.front().finalEnd(QTimeZone(zone));
            fuzz::check(end && *end <= lone->endsBy);
        }
    }
    for (const CalendarItemRecord& record : parsed.items) {
        // A week around 2026-03-10, read in a zone with clock changes.
        const double from = 795'000'000;
        record.instances(from, from + 604'800, QTimeZone("Europe/Berlin"));
        record.instances(from + 3600, from + 3600 + 604'800, QTimeZone("Europe/Berlin"));
        (void)record.finalEnd(QTimeZone("Europe/Berlin"));
    }
    (void)ReminderCompletion::completed(text, 795'000'000);
    return 0;
}
