// Feeds arbitrary bytes to the calendar item parser, expands what it accepts over a window and
// runs the completion rewrite on the same text. A text whose lines alone say when its one event
// ends must parse to that event, ending no later than they say.
#include "FuzzSupport.h"
#include "calendar/CalendarItemParser.h"
#include "calendar/ReminderCompletion.h"

#include <QByteArray>
#include <QSet>
#include <QTimeZone>
#include <cstddef>
#include <cstdint>

using namespace vantorel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(CalendarItemParser::maximumFileBytes)) return 0;
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    CalendarTimeZones zones;
    static const QSet<QString> user { QStringLiteral("me@example.com") };
    const auto parsed = CalendarItemParser::parse(text, zones, user);
    if (const auto lone = CalendarItemParser::loneEvent(text)) {
        fuzz::check(parsed.items.size() == 1 && !parsed.items.front().isTodo);
        fuzz::check(parsed.items.front().uid == lone->uid);
        for (const char* zone : { "Pacific/Kiritimati", "Etc/GMT+12" }) {
            const auto end = parsed.items.front().finalEnd(QTimeZone(zone));
            fuzz::check(!end || *end <= lone->endsBy);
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
