#pragma once

#include "calendar/CalendarItemRecord.h"
#include "calendar/CalendarTimeZones.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

typedef struct icalcomponent_impl icalcomponent;

namespace vantorel::CalendarItemParser {

// Largest calendar file read; larger files are skipped, and named. A bound on memory, not on
// calendars: parsing an ordinary calendar holds about eighteen times the file's size for a moment
// (over half a gigabyte at the bound), a file of nothing but the shortest lines several dozen times
// (libical makes a property of hundreds of bytes of each line), where a year's export of a busy
// calendar is a few megabytes. The values of a line past an entry's bound are never made.
inline constexpr qsizetype maximumFileBytes = 32 * 1024 * 1024;

// What one entry may hold. An item with an entry that holds more is left out whole: read in part,
// it would alert at instances its writer excluded.
inline constexpr qsizetype maximumExcludedDates = 10'000;
inline constexpr qsizetype maximumExtraDates = 1'000;
inline constexpr qsizetype maximumRuleBytes = 1'024;
enum class Overflow { excludedDates, extraDates, rule };
// Why an item was left out, as the end of a sentence about it ("excludes more than 10,000 dates").
QString describe(Overflow overflow);

// The address of a calendar user ("mailto:" removed, trimmed, lower case).
QString normalizedAddress(const QString& address);

// False when an END line comes before its BEGIN: such text is not a calendar, and the parser
// would complain about it on the standard error stream.
bool nestingIsSound(const QByteArray& text);

// What the lines of a calendar file say when it holds one calendar with one single event (no
// rule, no extra or excluded dates, no moved instance, its length given by its end or by nothing)
// and nothing beside it but zone definitions and the event's alarms: its UID, and a moment no
// earlier than the end its record gives it in any zone (CalendarItemRecord::finalEnd). None for any
// other text, which must be parsed. Read without building libical's tree of the text: calendars
// gather years of such past events, which the application only needs to know ended.
struct LoneEvent {
    QString uid;
    TimePoint endsBy = 0;
};
std::optional<LoneEvent> loneEvent(const QByteArray& text);

// Calendar text is read as libical's own reader reads it: after a UTF-8 byte order mark, up to the
// first NUL, its lines ended by line feeds or, past the last line feed, by carriage returns.

// The text with every EXDATE and RDATE line that holds more values than libical keeps of one line
// (500; it drops the rest without a word) split into lines it keeps whole, and without the lines
// of an entry that would take it past its bound on excluded or extra dates (each value written
// counts): libical makes a property of hundreds of bytes of each value, so a line of millions of
// them would cost gigabytes before the bound was applied. The text itself, not copied, when it
// changes none. The parts repeat the line's parameters, so a line whose parameters outweigh its
// values (no writer's) is left as it is rather than let the text grow past twice its size.
QByteArray withEveryValueKept(const QByteArray& text);

// The calendar text parsed by libical, as withEveryValueKept gives it, each line's end found
// once: libical's own string reader looks for it over the whole rest of the text, which the
// sanitizer build checks byte by byte. The caller owns the component, null when nothing parses;
// `valuesLeftOut` says whether values past a bound were left out of it.
struct ParsedText {
    icalcomponent* root = nullptr;
    bool valuesLeftOut = false;
};
ParsedText parseText(const QByteArray& text);

// The VTIMEZONEs of some calendars by TZID; a zone defined by any of them serves all of them.
QHash<QByteArray, icalcomponent*> zoneDefinitions(const QList<icalcomponent*>& calendars);

// How a parsed record keeps its notes: compact, or plain for a reader that compacts only the
// records it keeps (CalendarItemRecord::compactNotes).
enum class Notes { compact, plain };

// What one calendar file holds.
struct ParsedFile {
    QList<CalendarItemRecord> items; // in the order their first entries stand in the file
    QList<QByteArray> unknownZones; // TZIDs neither the system nor the file knows, read as floating
    bool calendar = false; // the text is iCalendar, whether or not it holds an item
    QList<Overflow> leftOut; // why each item left out was, in the order they stand
};

// Parses the text of one calendar file: every event and to-do in it, one item per UID, whose
// entries may be spread over several calendars in the file. No items when the text holds no
// calendar with an event or to-do. `userAddresses` are normalised addresses. Touches nothing but
// its arguments: threads that each pass their own `zones` may parse at once.
ParsedFile parse(const QByteArray& text, CalendarTimeZones& zones, const QSet<QString>& userAddresses,
    Notes notes = Notes::compact);

// The same for an item already parsed, as the desktop calendar service hands it over: its
// events or to-dos (one UID), and the VTIMEZONEs of the zones they name by TZID. None when there is
// no item, or when it passes a bound (then `leftOut` says which, when given).
std::optional<CalendarItemRecord> read(const QList<icalcomponent*>& entries,
    const QHash<QByteArray, icalcomponent*>& zoneDefinitions, CalendarTimeZones& zones,
    const QSet<QString>& userAddresses, std::optional<Overflow>* leftOut = nullptr);

} // namespace vantorel::CalendarItemParser
