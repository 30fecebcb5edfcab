/*
 * Checks how the calendar folder store expands stored iCalendar items into concrete instances
 * inside a time window, comparing each result as a sorted list of UTC start and end strings. A
 * table of timing cases drives one parameterised test: it writes one file, opens the store and
 * queries one window in one user zone. The cases cover zones, floating and all-day times,
 * recurrence rules with exclusions, extra dates and overrides, and the choice between revisions. A
 * second test checks that expanding open-ended rules near a far window gives the same instances as
 * walking them from their first instance. A flood test checks that rules yielding huge numbers of
 * instances give a bounded, repeatable count within a time limit, both through the store and
 * through a directly parsed record.
 */
#include "CalendarFolderFixture.h"
#include "calendar/CalendarItemParser.h"
#include "support/Patience.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantorel;

using namespace vantorel::testing;

namespace {

// An instance reduced to its start and end as ISO strings; the defaulted equality lets EXPECT_EQ
// compare whole vectors of them.
struct Span {
    QString start;
    QString end;
    bool operator==(const Span&) const = default;
};

// Lets GoogleTest print a mismatching span as "start - end" instead of raw bytes.
void PrintTo(const Span& s, std::ostream* os)
{
    *os << s.start.toStdString() << " - " << s.end.toStdString();
}

// Turns a store's events into spans sorted by start, so results compare the same whatever order
// the store returns them in; it dereferences both dates, so every event passed must carry a start
// and an end.
std::vector<Span> spans(const QList<CalendarStoreEvent>& events)
{
    std::vector<Span> out;
    for (const auto& e : events)
        out.push_back({ iso(*e->startDate), iso(*e->endDate) });
    // Ordered by start alone: spans sharing a start come out in no defined relative order, so
    // vectors compare reliably only where equal starts also carry equal ends, as with the twenty
    // identical files of the flood test.
    std::sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    return out;
}

// One row of the timing table: a file to store, a window, the user's zone and the instances
// expected.
struct TimingCase {
    // Also becomes the test's name, after the generator below turns each non-alphanumeric
    // character into an underscore.
    const char* name;
    // Full iCalendar text written as the folder's item; several VEVENT components with one UID
    // inside it let a row carry a series together with its overrides or revisions.
    QByteArray file;
    // Window start, read by at() from an ISO UTC string. An instance that began before it and
    // still runs is returned, as in 08:00 to 12:00 against a 10:00 start, while one ending exactly
    // at it, 08:00 to 10:00, is not.
    const char* from;
    // Window end in the same form; an instance starting before it counts, so the series instance
    // at 19 September 09:00 appears in a window ending at 09:30 that day.
    const char* to;
    // Passed to QTimeZone as an IANA id; it places floating times and all-day dates, so 09:00
    // floating on 10 January in America/New_York (UTC−5) becomes 14:00Z, and 10 January all day in
    // Europe/Berlin runs from 9 January 23:00Z to 10 January 23:00Z.
    const char* zone; // the user's zone
    // Every instance in the window as UTC spans sorted by start, empty when none falls in it. For
    // "this and future", a series every two days at 12:00 for an hour is overridden from 13
    // September to 09:00–11:00: the override's −3 h offset and 2 h length carry over to 15 and 17
    // September, while 11 September keeps 12:00–13:00.
    std::vector<Span> expected;
};

// Europe/Berlin defined inside a file, +01:00 in winter and +02:00 from the last Sunday of March
// to the last Sunday of October; under it, 09:00 on 10 July falls in +02:00 and gives 07:00Z, and
// a 30-minute length ends at 07:30Z.
const QByteArray berlinZone
    = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
      "BEGIN:STANDARD\r\nDTSTART:19701025T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
      "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
      "BEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
      "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// A zone known only from the file, fixed at +05:30 all year, so 09:00 local in it reads as 03:30Z.
const QByteArray ownZone
    = "BEGIN:VTIMEZONE\r\nTZID:Office Time\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
      "TZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

// A daily series at 11:00 in Berlin from 9 March 2026, three times, whose second instance is
// excluded, or moved to 15:00, by a value written without a zone.
const QByteArray berlinSeries = "UID:z\r\nDTSTART;TZID=Europe/Berlin:20260309T110000\r\nDURATION:PT1H\r\n"
                                "RRULE:FREQ=DAILY;COUNT=3\r\n";
// The exclusion carries no zone, yet it is read at the series' Berlin wall time, so 10 March drops
// out whether the user is in UTC or New York; the 9th and 11th stay at 11:00 CET, that is 10:00Z.
const QByteArray floatingExclusion = event(berlinSeries + "EXDATE:20260310T110000\r\n");
// Splices in a second component with the same UID that replaces 10 March 11:00 Berlin; its start
// of 15:00 Berlin gives 14:00Z and, having no end of its own, the expected span keeps the series'
// one hour.
const QByteArray floatingMove = event(berlinSeries
    + "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:z\r\nRECURRENCE-ID:20260310T110000\r\n"
      "DTSTART;TZID=Europe/Berlin:20260310T150000\r\n");

// Builds expected spans from literal start and end pairs to keep the table short; it does not
// sort, so rows list their pairs in start order to match what spans() produces.
std::vector<Span> S(std::initializer_list<std::pair<const char*, const char*>> list)
{
    std::vector<Span> out;
    for (auto [s, e] : list)
        out.push_back({ QString::fromLatin1(s), QString::fromLatin1(e) });
    return out;
}

// Each row is one case of InstancesInTheWindow. Clock changes keep wall time: a daily series at
// 09:00 Berlin from 27 March 2026 is 08:00Z on the 27th and 28th and 07:00Z on the 29th, once
// summer time begins. UNTIL in UTC is a moment: a daily New York series at 10:00 (14:00Z after the
// March change) with UNTIL 18 March 13:00Z ends with the 17th, while a Berlin series at 04:00
// (03:00Z) with UNTIL 20 March 03:00Z keeps the 20th, which falls exactly on it.
const TimingCase timingCases[] = {
    { "utc", event("UID:a\r\nDTSTART:20260310T090000Z\r\nDTEND:20260310T100000Z\r\n"), "2026-03-10T00:00:00Z",
        "2026-03-11T00:00:00Z", "UTC", S({ { "2026-03-10T09:00:00Z", "2026-03-10T10:00:00Z" } }) },
    { "named zone",
        calendar(berlinZone
            + "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;TZID=Europe/Berlin:20260710T090000\r\n"
              "DURATION:PT30M\r\nEND:VEVENT\r\n"),
        "2026-07-10T00:00:00Z", "2026-07-11T00:00:00Z", "UTC",
        S({ { "2026-07-10T07:00:00Z", "2026-07-10T07:30:00Z" } }) },
    { "unknown zone is floating", event("UID:a\r\nDTSTART;TZID=Customized Time Zone:20260310T090000\r\n"
                                        "DTEND;TZID=Customized Time Zone:20260310T100000\r\n"),
        "2026-03-09T00:00:00Z", "2026-03-11T00:00:00Z", "Asia/Tokyo",
        S({ { "2026-03-10T00:00:00Z", "2026-03-10T01:00:00Z" } }) },
    { "unknown zone is floating in a rule too",
        event("UID:a\r\nDTSTART;TZID=Nowhere/Special:20260309T090000\r\nRRULE:FREQ=DAILY;COUNT=2\r\n"),
        "2026-03-09T00:00:00Z", "2026-03-12T00:00:00Z", "America/New_York",
        S({ { "2026-03-09T13:00:00Z", "2026-03-09T13:00:00Z" }, { "2026-03-10T13:00:00Z", "2026-03-10T13:00:00Z" } }) },
    { "zone defined by the file",
        calendar(ownZone
            + "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;TZID=Office Time:20260310T090000\r\n"
              "END:VEVENT\r\n"),
        "2026-03-10T00:00:00Z", "2026-03-11T00:00:00Z", "UTC",
        S({ { "2026-03-10T03:30:00Z", "2026-03-10T03:30:00Z" } }) },
    { "windows zone name", event("UID:a\r\nDTSTART;TZID=W. Europe Standard Time:20260110T090000\r\n"),
        "2026-01-10T00:00:00Z", "2026-01-11T00:00:00Z", "UTC",
        S({ { "2026-01-10T08:00:00Z", "2026-01-10T08:00:00Z" } }) },
    { "prefixed zone name",
        event("UID:a\r\nDTSTART;TZID=/example.org/20050126_1/Europe/Berlin:20260110T090000\r\n"),
        "2026-01-10T00:00:00Z", "2026-01-11T00:00:00Z", "UTC",
        S({ { "2026-01-10T08:00:00Z", "2026-01-10T08:00:00Z" } }) },
    { "floating time in the user's zone",
        event("UID:a\r\nDTSTART:20260110T090000\r\nDTEND:20260110T093000\r\n"), "2026-01-10T00:00:00Z",
        "2026-01-11T00:00:00Z", "America/New_York",
        S({ { "2026-01-10T14:00:00Z", "2026-01-10T14:30:00Z" } }) },
    { "all-day", event("UID:a\r\nDTSTART;VALUE=DATE:20260110\r\n"), "2026-01-10T00:00:00Z",
        "2026-01-11T00:00:00Z", "Europe/Berlin", S({ { "2026-01-09T23:00:00Z", "2026-01-10T23:00:00Z" } }) },
    { "all-day over three days",
        event("UID:a\r\nDTSTART;VALUE=DATE:20260110\r\nDTEND;VALUE=DATE:20260113\r\n"),
        "2026-01-11T00:00:00Z", "2026-01-12T00:00:00Z", "UTC",
        S({ { "2026-01-10T00:00:00Z", "2026-01-13T00:00:00Z" } }) },
    { "started before the window, still running",
        event("UID:a\r\nDTSTART:20260310T080000Z\r\nDTEND:20260310T120000Z\r\n"), "2026-03-10T10:00:00Z",
        "2026-03-11T00:00:00Z", "UTC", S({ { "2026-03-10T08:00:00Z", "2026-03-10T12:00:00Z" } }) },
    { "ended before the window", event("UID:a\r\nDTSTART:20260310T080000Z\r\nDTEND:20260310T100000Z\r\n"),
        "2026-03-10T10:00:00Z", "2026-03-11T00:00:00Z", "UTC", {} },
    { "end before start counts as no length",
        event("UID:a\r\nDTSTART:20260310T090000Z\r\nDTEND:20260310T080000Z\r\n"), "2026-03-10T00:00:00Z",
        "2026-03-11T00:00:00Z", "UTC", S({ { "2026-03-10T09:00:00Z", "2026-03-10T09:00:00Z" } }) },
    { "negative duration counts as no length",
        event("UID:a\r\nDTSTART:20260310T090000Z\r\nDURATION:-PT1H\r\n"), "2026-03-10T00:00:00Z",
        "2026-03-11T00:00:00Z", "UTC", S({ { "2026-03-10T09:00:00Z", "2026-03-10T09:00:00Z" } }) },
    { "daily with an excluded day and a moved instance",
        event("UID:r\r\nDTSTART:20260302T090000Z\r\nDTEND:20260302T093000Z\r\nRRULE:FREQ=DAILY\r\n"
              "EXDATE:20260304T090000Z\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:r\r\nRECURRENCE-ID:"
              "20260305T090000Z\r\n"
              "DTSTART:20260305T150000Z\r\nDTEND:20260305T160000Z\r\nSUMMARY:moved\r\n"),
        "2026-03-03T00:00:00Z", "2026-03-06T00:00:00Z", "UTC",
        S({ { "2026-03-03T09:00:00Z", "2026-03-03T09:30:00Z" },
            { "2026-03-05T15:00:00Z", "2026-03-05T16:00:00Z" } }) },
    { "instance moved into the window from outside",
        event("UID:r\r\nDTSTART:20260302T090000Z\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nEND:VEVENT\r\nBEGIN:"
              "VEVENT\r\nUID:r\r\n"
              "RECURRENCE-ID:20260309T090000Z\r\nDTSTART:20260320T090000Z\r\n"),
        "2026-03-19T00:00:00Z", "2026-03-21T00:00:00Z", "UTC",
        S({ { "2026-03-20T09:00:00Z", "2026-03-20T09:00:00Z" } }) },
    { "daily since 1970", event("UID:r\r\nDTSTART:19700101T090000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY\r\n"),
        "2026-03-10T00:00:00Z", "2026-03-12T00:00:00Z", "UTC",
        S({ { "2026-03-10T09:00:00Z", "2026-03-10T10:00:00Z" },
            { "2026-03-11T09:00:00Z", "2026-03-11T10:00:00Z" } }) },
    { "rule until a day before the window",
        event("UID:r\r\nDTSTART:20200302T090000Z\r\nRRULE:FREQ=WEEKLY;UNTIL=20260309T090000Z\r\n"),
        "2026-03-02T00:00:00Z", "2026-03-12T00:00:00Z", "UTC",
        S({ { "2026-03-02T09:00:00Z", "2026-03-02T09:00:00Z" },
            { "2026-03-09T09:00:00Z", "2026-03-09T09:00:00Z" } }) },
    { "counted rule ended", event("UID:r\r\nDTSTART:20260101T090000Z\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"),
        "2026-03-10T00:00:00Z", "2026-03-12T00:00:00Z", "UTC", {} },
    { "rule that never matches keeps its first instance",
        event("UID:r\r\nDTSTART:20260310T090000Z\r\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30\r\n"),
        "2026-03-10T00:00:00Z", "2027-03-12T00:00:00Z", "UTC",
        S({ { "2026-03-10T09:00:00Z", "2026-03-10T09:00:00Z" } }) },
    { "unreadable rule keeps its first instance",
        event("UID:r\r\nDTSTART:20260310T090000Z\r\nRRULE:FREQ=SOMETIMES\r\n"), "2026-03-10T00:00:00Z",
        "2026-03-12T00:00:00Z", "UTC", S({ { "2026-03-10T09:00:00Z", "2026-03-10T09:00:00Z" } }) },
    { "extra dates", event("UID:r\r\nDTSTART:20260310T090000Z\r\nRDATE:20260311T120000Z\r\n"),
        "2026-03-10T00:00:00Z", "2026-03-12T00:00:00Z", "UTC",
        S({ { "2026-03-10T09:00:00Z", "2026-03-10T09:00:00Z" },
            { "2026-03-11T12:00:00Z", "2026-03-11T12:00:00Z" } }) },
    { "wall time kept across a clock change",
        event("UID:r\r\nDTSTART;TZID=Europe/Berlin:20260327T090000\r\nRRULE:FREQ=DAILY\r\n"),
        "2026-03-27T00:00:00Z", "2026-03-30T00:00:00Z", "UTC",
        S({ { "2026-03-27T08:00:00Z", "2026-03-27T08:00:00Z" },
            { "2026-03-28T08:00:00Z", "2026-03-28T08:00:00Z" },
            { "2026-03-29T07:00:00Z", "2026-03-29T07:00:00Z" } }) },
    { "all-day weekly with an excluded date",
        event("UID:r\r\nDTSTART;VALUE=DATE:20260302\r\nRRULE:FREQ=WEEKLY\r\nEXDATE;VALUE=DATE:20260309\r\n"),
        "2026-03-08T00:00:00Z", "2026-03-17T00:00:00Z", "UTC",
        S({ { "2026-03-16T00:00:00Z", "2026-03-17T00:00:00Z" } }) },
    { "series and its moved instance in two calendars of one file",
        event("UID:r\r\nDTSTART:20260302T090000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY\r\n")
            + event("UID:r\r\nRECURRENCE-ID:20260303T090000Z\r\nDTSTART:20260303T150000Z\r\n"),
        "2026-03-03T00:00:00Z", "2026-03-05T00:00:00Z", "UTC",
        S({ { "2026-03-03T15:00:00Z", "2026-03-03T15:30:00Z" },
            { "2026-03-04T09:00:00Z", "2026-03-04T09:30:00Z" } }) },
    // UNTIL in UTC is a moment, whatever the start's zone: east of UTC the last instance is kept,
    // west of UTC none comes after it.
    { "until in UTC east of UTC",
        event("UID:u\r\nDTSTART;TZID=Europe/Berlin:20190318T040000\r\nRRULE:FREQ=DAILY;UNTIL=20190320T030000Z\r\n"),
        "2019-03-17T00:00:00Z", "2019-03-23T00:00:00Z", "UTC",
        S({ { "2019-03-18T03:00:00Z", "2019-03-18T03:00:00Z" }, { "2019-03-19T03:00:00Z", "2019-03-19T03:00:00Z" },
            { "2019-03-20T03:00:00Z", "2019-03-20T03:00:00Z" } }) },
    { "until in UTC east of UTC with days named",
        event("UID:u\r\nDTSTART;TZID=Europe/Berlin:20190318T040000\r\n"
              "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE;UNTIL=20190320T030001Z\r\n"),
        "2019-03-17T00:00:00Z", "2019-03-30T00:00:00Z", "UTC",
        S({ { "2019-03-18T03:00:00Z", "2019-03-18T03:00:00Z" }, { "2019-03-19T03:00:00Z", "2019-03-19T03:00:00Z" },
            { "2019-03-20T03:00:00Z", "2019-03-20T03:00:00Z" } }) },
    { "until in UTC west of UTC",
        event("UID:u\r\nDTSTART;TZID=America/New_York:20190314T100000\r\nRRULE:FREQ=DAILY;UNTIL=20190318T130000Z\r\n"),
        "2019-03-13T00:00:00Z", "2019-03-21T00:00:00Z", "UTC",
        S({ { "2019-03-14T14:00:00Z", "2019-03-14T14:00:00Z" }, { "2019-03-15T14:00:00Z", "2019-03-15T14:00:00Z" },
            { "2019-03-16T14:00:00Z", "2019-03-16T14:00:00Z" }, { "2019-03-17T14:00:00Z", "2019-03-17T14:00:00Z" } }) },
    { "until in UTC with a floating start is read in the user's zone",
        event("UID:u\r\nDTSTART:20190314T100000\r\nRRULE:FREQ=DAILY;UNTIL=20190316T140000Z\r\n"),
        "2019-03-13T00:00:00Z", "2019-03-21T00:00:00Z", "America/New_York",
        S({ { "2019-03-14T14:00:00Z", "2019-03-14T14:00:00Z" }, { "2019-03-15T14:00:00Z", "2019-03-15T14:00:00Z" },
            { "2019-03-16T14:00:00Z", "2019-03-16T14:00:00Z" } }) },
    // Extra dates given as periods: each its own start and end (or length), in its zone.
    { "extra periods",
        event("UID:p\r\nDTSTART:20240912T120000Z\r\nDURATION:PT1H\r\n"
              "RDATE;VALUE=PERIOD:20240913T120000Z/20240913T150000Z,20240914T120000Z/PT2H\r\n"),
        "2024-09-12T00:00:00Z", "2024-09-16T00:00:00Z", "UTC",
        S({ { "2024-09-12T12:00:00Z", "2024-09-12T13:00:00Z" }, { "2024-09-13T12:00:00Z", "2024-09-13T15:00:00Z" },
            { "2024-09-14T12:00:00Z", "2024-09-14T14:00:00Z" } }) },
    { "extra period in a zone",
        event("UID:p\r\nDTSTART;TZID=America/Vancouver:20231212T120000\r\nDURATION:PT1H\r\n"
              "RDATE;VALUE=PERIOD;TZID=America/Vancouver:20231213T120000/20231213T150000\r\n"),
        "2023-12-12T00:00:00Z", "2023-12-15T00:00:00Z", "UTC",
        S({ { "2023-12-12T20:00:00Z", "2023-12-12T21:00:00Z" }, { "2023-12-13T20:00:00Z", "2023-12-13T23:00:00Z" } }) },
    // An override for this and every later instance moves them all by its offset, and gives them
    // its length; a later one takes over from its own instance, and a single override still
    // stands for its own.
    { "this and future",
        event("UID:t\r\nDTSTART:20240901T120000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;INTERVAL=2;COUNT=20\r\n"
              "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:t\r\nRECURRENCE-ID;RANGE=THISANDFUTURE:20240913T120000Z\r\n"
              "DTSTART:20240913T090000Z\r\nDTEND:20240913T110000Z\r\n"),
        "2024-09-11T00:00:00Z", "2024-09-18T00:00:00Z", "UTC",
        S({ { "2024-09-11T12:00:00Z", "2024-09-11T13:00:00Z" }, { "2024-09-13T09:00:00Z", "2024-09-13T11:00:00Z" },
            { "2024-09-15T09:00:00Z", "2024-09-15T11:00:00Z" }, { "2024-09-17T09:00:00Z", "2024-09-17T11:00:00Z" } }) },
    { "this and future seen from a later window",
        event("UID:t\r\nDTSTART:20240901T120000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;INTERVAL=2;COUNT=20\r\n"
              "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:t\r\nRECURRENCE-ID;RANGE=THISANDFUTURE:20240913T120000Z\r\n"
              "DTSTART:20240913T090000Z\r\nDTEND:20240913T110000Z\r\n"),
        "2024-09-16T10:30:00Z", "2024-09-19T09:30:00Z", "UTC",
        S({ { "2024-09-17T09:00:00Z", "2024-09-17T11:00:00Z" }, { "2024-09-19T09:00:00Z", "2024-09-19T11:00:00Z" } }) },
    { "this and future taken over by a later one",
        event("UID:t\r\nDTSTART:20240901T120000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;INTERVAL=2;COUNT=20\r\n"
              "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:t\r\nRECURRENCE-ID;RANGE=THISANDFUTURE:20240919T120000Z\r\n"
              "DTSTART:20240919T150000Z\r\nDURATION:PT30M\r\n"
              "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:t\r\nRECURRENCE-ID:20240915T120000Z\r\n"
              "DTSTART:20240915T160000Z\r\nDTEND:20240915T170000Z\r\n"
              "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:t\r\nRECURRENCE-ID;RANGE=THISANDFUTURE:20240913T120000Z\r\n"
              "DTSTART:20240913T090000Z\r\nDTEND:20240913T110000Z\r\n"),
        "2024-09-13T00:00:00Z", "2024-09-22T00:00:00Z", "UTC",
        S({ { "2024-09-13T09:00:00Z", "2024-09-13T11:00:00Z" }, { "2024-09-15T16:00:00Z", "2024-09-15T17:00:00Z" },
            { "2024-09-17T09:00:00Z", "2024-09-17T11:00:00Z" }, { "2024-09-19T15:00:00Z", "2024-09-19T15:30:00Z" },
            { "2024-09-21T15:00:00Z", "2024-09-21T15:30:00Z" } }) },
    // Over a clock change the later instances move by days on the calendar and hours on the clock
    // in the series' zone, as the user moved the one named: an all-day instance stays a whole day.
    { "this and future all-day over a clock change",
        event("UID:t\r\nDTSTART;VALUE=DATE:20240315\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:t\r\n"
              "RECURRENCE-ID;VALUE=DATE;RANGE=THISANDFUTURE:20240329\r\n"
              "DTSTART;VALUE=DATE:20240401\r\nDTEND;VALUE=DATE:20240402\r\n"),
        "2024-03-31T00:00:00Z", "2024-04-10T00:00:00Z", "Europe/Berlin",
        S({ { "2024-03-31T22:00:00Z", "2024-04-01T22:00:00Z" }, { "2024-04-07T22:00:00Z", "2024-04-08T22:00:00Z" } }) },
    { "this and future all-day over a clock change in New York",
        event("UID:t\r\nDTSTART;VALUE=DATE:20240301\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:t\r\n"
              "RECURRENCE-ID;VALUE=DATE;RANGE=THISANDFUTURE:20240308\r\nDTSTART;VALUE=DATE:20240311\r\n"),
        "2024-03-17T00:00:00Z", "2024-03-20T00:00:00Z", "America/New_York",
        S({ { "2024-03-18T04:00:00Z", "2024-03-19T04:00:00Z" } }) },
    { "this and future timed over a clock change",
        event("UID:t\r\nDTSTART;TZID=Europe/Berlin:20240315T090000\r\nDTEND;TZID=Europe/Berlin:20240315T100000\r\n"
              "RRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:t\r\n"
              "RECURRENCE-ID;TZID=Europe/Berlin;RANGE=THISANDFUTURE:20240329T090000\r\n"
              "DTSTART;TZID=Europe/Berlin:20240401T090000\r\nDTEND;TZID=Europe/Berlin:20240401T100000\r\n"),
        "2024-04-07T00:00:00Z", "2024-04-10T00:00:00Z", "Europe/Berlin",
        S({ { "2024-04-08T07:00:00Z", "2024-04-08T08:00:00Z" } }) },
    { "this and future timed, moved before a clock change",
        event("UID:t\r\nDTSTART;TZID=Europe/Berlin:20240315T090000\r\nDTEND;TZID=Europe/Berlin:20240315T100000\r\n"
              "RRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:t\r\n"
              "RECURRENCE-ID;TZID=Europe/Berlin;RANGE=THISANDFUTURE:20240322T090000\r\n"
              "DTSTART;TZID=Europe/Berlin:20240325T090000\r\nDTEND;TZID=Europe/Berlin:20240325T100000\r\n"),
        "2024-03-31T00:00:00Z", "2024-04-02T00:00:00Z", "Europe/Berlin",
        S({ { "2024-04-01T07:00:00Z", "2024-04-01T08:00:00Z" } }) },
    { "this and future timed over a clock change in New York, read in Berlin",
        event("UID:t\r\nDTSTART;TZID=America/New_York:20240301T090000\r\nDURATION:PT1H\r\n"
              "RRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:t\r\n"
              "RECURRENCE-ID;TZID=America/New_York;RANGE=THISANDFUTURE:20240308T090000\r\n"
              "DTSTART;TZID=America/New_York:20240311T090000\r\n"),
        "2024-03-17T00:00:00Z", "2024-03-20T00:00:00Z", "Europe/Berlin",
        S({ { "2024-03-18T13:00:00Z", "2024-03-18T14:00:00Z" } }) },
    { "this and future moved earlier over a clock change",
        event("UID:t\r\nDTSTART;TZID=Europe/Berlin:20240318T090000\r\nDURATION:PT1H\r\n"
              "RRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:t\r\n"
              "RECURRENCE-ID;TZID=Europe/Berlin;RANGE=THISANDFUTURE:20240401T090000\r\n"
              "DTSTART;TZID=Europe/Berlin:20240329T090000\r\n"),
        "2024-04-05T00:00:00Z", "2024-04-06T00:00:00Z", "Europe/Berlin",
        S({ { "2024-04-05T07:00:00Z", "2024-04-05T08:00:00Z" } }) },
    // An all-day series whose moved day is named by its midnight in the writer's zone: the day
    // named is the one moved, whatever the user's zone.
    { "all-day override named by a midnight west of its zone",
        event("UID:d\r\nDTSTART;VALUE=DATE:20200402\r\nRRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TH;COUNT=4\r\n"
              "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:d\r\nRECURRENCE-ID;TZID=GMT Standard Time:20200416T000000\r\n"
              "DTSTART;VALUE=DATE:20200417\r\nDTEND;VALUE=DATE:20200418\r\n"),
        "2020-04-14T00:00:00Z", "2020-04-20T00:00:00Z", "America/New_York",
        S({ { "2020-04-17T04:00:00Z", "2020-04-18T04:00:00Z" } }) },
    { "all-day override named by a midnight east of its zone",
        event("UID:d\r\nDTSTART;VALUE=DATE:20200402\r\nRRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TH;COUNT=4\r\n"
              "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:d\r\nRECURRENCE-ID;TZID=GMT Standard Time:20200416T000000\r\n"
              "DTSTART;VALUE=DATE:20200417\r\nDTEND;VALUE=DATE:20200418\r\n"),
        "2020-04-14T00:00:00Z", "2020-04-20T00:00:00Z", "Asia/Tokyo",
        S({ { "2020-04-16T15:00:00Z", "2020-04-17T15:00:00Z" } }) },
    // Two revisions of one entry: the higher sequence, then the later stamp, then the first read.
    { "higher sequence read last",
        event("UID:s\r\nSEQUENCE:1\r\nDTSTAMP:20260301T000000Z\r\nDTSTART:20260310T090000Z\r\n"
              "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:s\r\nSEQUENCE:2\r\nDTSTAMP:20260201T000000Z\r\n"
              "DTSTART:20260310T110000Z\r\n"),
        "2026-03-10T00:00:00Z", "2026-03-11T00:00:00Z", "UTC", S({ { "2026-03-10T11:00:00Z", "2026-03-10T11:00:00Z" } }) },
    { "higher sequence read first",
        event("UID:s\r\nSEQUENCE:2\r\nDTSTART:20260310T110000Z\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:s\r\n"
              "SEQUENCE:1\r\nDTSTART:20260310T090000Z\r\n"),
        "2026-03-10T00:00:00Z", "2026-03-11T00:00:00Z", "UTC", S({ { "2026-03-10T11:00:00Z", "2026-03-10T11:00:00Z" } }) },
    { "equal sequence, later change read last",
        event("UID:s\r\nDTSTAMP:20260301T000000Z\r\nDTSTART:20260310T090000Z\r\nEXDATE:20260311T090000Z\r\n"
              "RRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:s\r\nDTSTAMP:20260301T000000Z\r\n"
              "LAST-MODIFIED:20260302T000000Z\r\nDTSTART:20260310T090000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
              "RDATE:20260313T090000Z\r\n"),
        "2026-03-10T00:00:00Z", "2026-03-14T00:00:00Z", "UTC",
        S({ { "2026-03-10T09:00:00Z", "2026-03-10T09:00:00Z" }, { "2026-03-11T09:00:00Z", "2026-03-11T09:00:00Z" },
            { "2026-03-12T09:00:00Z", "2026-03-12T09:00:00Z" }, { "2026-03-13T09:00:00Z", "2026-03-13T09:00:00Z" } }) },
    { "moved instance revised",
        event("UID:s\r\nDTSTART:20260310T090000Z\r\nRRULE:FREQ=DAILY;COUNT=2\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\n"
              "UID:s\r\nRECURRENCE-ID:20260311T090000Z\r\nSEQUENCE:1\r\nDTSTART:20260311T100000Z\r\n"
              "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:s\r\nRECURRENCE-ID:20260311T090000Z\r\nSEQUENCE:3\r\n"
              "DTSTART:20260311T150000Z\r\n"),
        "2026-03-10T00:00:00Z", "2026-03-12T00:00:00Z", "UTC",
        S({ { "2026-03-10T09:00:00Z", "2026-03-10T09:00:00Z" }, { "2026-03-11T15:00:00Z", "2026-03-11T15:00:00Z" } }) },
    // Two revisions of one moved instance that name it in two forms, in the series' zone and in
    // UTC: one instance, the higher sequence's, whichever is read first.
    { "moved instance revised, named in another form",
        event("UID:s\r\nDTSTART;TZID=Europe/Berlin:20240708T110000\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
              "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:s\r\nRECURRENCE-ID;TZID=Europe/Berlin:20240715T110000\r\n"
              "SEQUENCE:1\r\nDTSTART:20240715T130000Z\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:s\r\n"
              "RECURRENCE-ID:20240715T090000Z\r\nSEQUENCE:2\r\nDTSTART:20240715T150000Z\r\n"),
        "2024-07-15T00:00:00Z", "2024-07-16T00:00:00Z", "Europe/Berlin",
        S({ { "2024-07-15T15:00:00Z", "2024-07-15T16:00:00Z" } }) },
    { "moved instance revised, named in another form, higher sequence read first",
        event("UID:s\r\nDTSTART;TZID=Europe/Berlin:20240708T110000\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
              "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:s\r\nRECURRENCE-ID:20240715T090000Z\r\nSEQUENCE:2\r\n"
              "DTSTART:20240715T150000Z\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:s\r\n"
              "RECURRENCE-ID;TZID=Europe/Berlin:20240715T110000\r\nSEQUENCE:1\r\nDTSTART:20240715T130000Z\r\n"),
        "2024-07-15T00:00:00Z", "2024-07-16T00:00:00Z", "Europe/Berlin",
        S({ { "2024-07-15T15:00:00Z", "2024-07-15T16:00:00Z" } }) },
    // An exclusion or a moved instance named without a zone, of a series in Berlin: the series'
    // wall time, wherever the user is. A floating series keeps reading them in the user's zone.
    { "floating exclusion of a zoned series, read in New York", floatingExclusion, "2026-03-09T00:00:00Z",
        "2026-03-12T00:00:00Z", "America/New_York",
        S({ { "2026-03-09T10:00:00Z", "2026-03-09T11:00:00Z" }, { "2026-03-11T10:00:00Z", "2026-03-11T11:00:00Z" } }) },
    { "floating exclusion of a zoned series, read in UTC", floatingExclusion, "2026-03-09T00:00:00Z",
        "2026-03-12T00:00:00Z", "UTC",
        S({ { "2026-03-09T10:00:00Z", "2026-03-09T11:00:00Z" }, { "2026-03-11T10:00:00Z", "2026-03-11T11:00:00Z" } }) },
    { "floating moved instance of a zoned series, read in New York", floatingMove, "2026-03-09T00:00:00Z",
        "2026-03-12T00:00:00Z", "America/New_York",
        S({ { "2026-03-09T10:00:00Z", "2026-03-09T11:00:00Z" }, { "2026-03-10T14:00:00Z", "2026-03-10T15:00:00Z" },
            { "2026-03-11T10:00:00Z", "2026-03-11T11:00:00Z" } }) },
    { "floating moved instance of a zoned series, read in UTC", floatingMove, "2026-03-09T00:00:00Z",
        "2026-03-12T00:00:00Z", "UTC",
        S({ { "2026-03-09T10:00:00Z", "2026-03-09T11:00:00Z" }, { "2026-03-10T14:00:00Z", "2026-03-10T15:00:00Z" },
            { "2026-03-11T10:00:00Z", "2026-03-11T11:00:00Z" } }) },
    { "floating exclusion of a floating series, read in New York",
        event("UID:f\r\nDTSTART:20260309T110000\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
              "EXDATE:20260310T110000\r\n"),
        "2026-03-09T00:00:00Z", "2026-03-12T00:00:00Z", "America/New_York",
        S({ { "2026-03-09T15:00:00Z", "2026-03-09T16:00:00Z" }, { "2026-03-11T15:00:00Z", "2026-03-11T16:00:00Z" } }) },
    { "override without its series stands alone",
        event("UID:o\r\nRECURRENCE-ID:20260310T090000Z\r\nDTSTART:20260310T100000Z\r\nDURATION:PT15M\r\n"),
        "2026-03-10T00:00:00Z", "2026-03-11T00:00:00Z", "UTC",
        S({ { "2026-03-10T10:00:00Z", "2026-03-10T10:15:00Z" } }) },
};

// Prints only the row's name, so a failing parameterised test shows which case failed rather than
// the whole file text.
void PrintTo(const TimingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the folder fixture with GoogleTest's parameter access, so each timing row runs in its own
// fixture object.
class EventTiming : public CalendarFolder, public ::testing::WithParamInterface<TimingCase> { };

} // namespace

// Runs one timing row end to end: it stores the file, opens a store on the folder and compares the
// instances found in the window with the row's expectations.
TEST_P(EventTiming, InstancesInTheWindow)
{
    const TimingCase& c = GetParam();
    write(QStringLiteral("work/item.ics"), c.file);
    auto store = open();
    // The row's zone is handed to the query, which uses it to place floating and all-day times;
    // the window bounds come from at() and so stay fixed instants whatever that zone is.
    const auto events = eventsIn(*store, at(c.from), at(c.to), QTimeZone(c.zone));
    // Both sides are sorted spans, so only the set of start and end times matters, not the store's
    // return order.
    EXPECT_EQ(spans(events), c.expected);
}

// Case names become test names; GoogleTest accepts only letters, digits and underscores there, so
// "until in UTC east of UTC" becomes until_in_UTC_east_of_UTC.
INSTANTIATE_TEST_SUITE_P(Cases, EventTiming, ::testing::ValuesIn(timingCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Checks that a store expanding open-ended rules into a window eleven years after their start
// finds the same instances as a store whose rules carry a COUNT and must be walked from the first
// instance.
TEST_F(CalendarFolder, ExpansionNearTheWindowMatchesAWalkFromTheStart)
{
    // The same rules asked for a window far from their start, once through a window placed right
    // after the start (walked from the first instance) and once years later.
    const char* rules[] = { "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", "FREQ=MONTHLY;BYDAY=-1FR",
        "FREQ=DAILY;INTERVAL=3", "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=10", "FREQ=MONTHLY;BYMONTHDAY=31",
        "FREQ=HOURLY;INTERVAL=7", "FREQ=MINUTELY;INTERVAL=45;BYHOUR=9,10" };
    // Numbers the files and UIDs 1 to 7 in the order of the rules, so each rule keeps the same UID
    // in both stores.
    int n = 0;
    for (const char* rule : rules) {
        ++n;
        // Every rule starts on 5 January 2015 at 10:00 Berlin and has no COUNT or UNTIL.
        write(QStringLiteral("work/%1.ics").arg(n),
            event("UID:" + QByteArray::number(n)
                + "\r\nDTSTART;TZID=Europe/Berlin:20150105T100000\r\nRRULE:" + rule + "\r\n"));
    }
    auto store = open();
    // February to April 2026 straddles the late-March change to summer time, so the 10:00 Berlin
    // wall time moves from 09:00Z to 08:00Z inside the window.
    const auto near = eventsIn(*store, at("2026-02-01T00:00:00Z"), at("2026-04-01T00:00:00Z"));
    // Reference: a second store whose rules carry a COUNT large enough to reach the window, which
    // forces the walk from the first instance.
    QTemporaryDir other;
    // Reset so the reference files reuse the UIDs 1 to 7 of the first store.
    n = 0;
    for (const char* rule : rules) {
        ++n;
        // Files go into a subfolder c of the temporary directory; mkpath creates it first, since
        // QFile cannot open a file whose folder does not exist.
        const QString path = other.path() + QStringLiteral("/c/%1.ics").arg(n);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Same rule with COUNT=100000 appended; the QFile is closed and flushed when f leaves
        // scope at the end of each iteration, before the store below reads it.
        f.write(event("UID:" + QByteArray::number(n)
            + "\r\nDTSTART;TZID=Europe/Berlin:20150105T100000\r\nRRULE:" + rule + ";COUNT=100000\r\n"));
    }
    // A store built directly on the temporary directory rather than through the fixture's open().
    CalendarFolderStore walked(other.path());
    walked.setScanLifetime(0);
    QStringList ids;
    // Collects every event calendar the store found, because events() searches only the calendars
    // whose identifiers it is given.
    for (const auto& c : walked.calendars(CalendarEntityType::event))
        ids.append(c.identifier);
    const auto reference
        = walked.events(at("2026-02-01T00:00:00Z"), at("2026-04-01T00:00:00Z"), ids, QTimeZone::utc());
    // Guards against a vacuous match: if neither store returned anything, the comparison below
    // would pass on two empty lists.
    ASSERT_FALSE(reference.isEmpty());
    // Compared as sorted spans, so the instances of all seven items match however each store
    // orders them.
    EXPECT_EQ(spans(near), spans(reference));
}

// Rules that would flood a window, or that start centuries before it: each item gives at most the
// bounded number of instances, the earliest first, at a small cost, and the same answer for a
// window whatever was asked before.
struct FloodCase {
    // Also the test's name, made valid by the generator at the end of the file.
    const char* name;
    // Property lines appended after a per-file UID, so each of the twenty files written carries
    // the same rule.
    QByteArray lines;
    // Instances one item gives for the week-long window; ItemBounds::maximumInstances wherever the
    // rule would give more.
    qsizetype expectedCount;
    // Compared with the earliest start across all files; the first three rows expect the window's
    // own start, so the bounded instances are the earliest in the window rather than ones near the
    // rule's start.
    const char* firstStart; // of the first instance given
};

// For the first three rows the window holds far more than the bound: one second apart for a week
// is 604,800 instances. The last row's instances each run from 18 March 223 to 12 March 2026, so
// every one overlaps the window; its count is the first instance plus those that began within the
// look-back, and its earliest start is the series' first.
const FloodCase floodCases[] = {
    { "every second since 1970", "DTSTART:19700101T100000Z\r\nRRULE:FREQ=SECONDLY\r\n",
        ItemBounds::maximumInstances, "2026-03-09T23:50:00Z" },
    { "every minute since last week", "DTSTART:20260303T000000Z\r\nRRULE:FREQ=MINUTELY\r\n",
        ItemBounds::maximumInstances, "2026-03-09T23:50:00Z" },
    { "every minute, counted, far from its start",
        "DTSTART:20200101T000000Z\r\nRRULE:FREQ=MINUTELY;COUNT=3500000\r\n", ItemBounds::maximumInstances,
        "2026-03-09T23:50:00Z" },
    // Instances that last 1,800 years: every one since the year 223 still runs in the window.
    // Those that began within the look-back are given, besides the first.
    { "hourly from the year 223, each lasting until 2026",
        "DTSTART;VALUE=DATE:02230318\r\nDTEND;VALUE=DATE:20260312\r\nRRULE:FREQ=HOURLY;INTERVAL=9\r\n",
        1 + 31 + 7, "0223-03-18T00:00:00Z" },
};

// Runs each flood row in its own folder fixture with GoogleTest's parameter access.
class Flood : public CalendarFolder, public ::testing::WithParamInterface<FloodCase> { };

// Prints only the row's name on failure rather than its raw rule text.
void PrintTo(const FloodCase& c, std::ostream* os)
{
    *os << c.name;
}

// Checks for each flood row the instance count, the earliest instance and the time taken, and that
// the result stays the same after other queries and when the parsed record is expanded directly.
TEST_P(Flood, BoundedTheSameWayWhereverTheWindowLies)
{
    const FloodCase& c = GetParam();
    // Twenty files, UIDs f0 to f19, each with the row's rule, so a missing bound shows up twenty
    // times over in both time and count.
    for (int i = 0; i < 20; ++i)
        write(
            QStringLiteral("work/%1.ics").arg(i), event("UID:f" + QByteArray::number(i) + "\r\n" + c.lines));
    // Starts ten minutes before midnight, so the window is not aligned to a day boundary.
    const TimePoint from = at("2026-03-09T23:50:00Z");
    // 604,800 seconds is seven days, in the same units as the 3,600 and 86,400 offsets used below.
    const TimePoint to = from + 604'800;

    // Twenty such files are read and expanded in well under a second; an unbounded expansion
    // takes minutes, and in the sanitizers' unoptimised build many more.
#if defined(__SANITIZE_ADDRESS__)
    const test::StallWatch watch(std::chrono::minutes(5));
#else
    // Made before open() so the limit covers reading the files as well as expanding them;
    // stalled() is checked once the first query returns.
    const test::StallWatch watch(std::chrono::minutes(1));
#endif
    auto fresh = open();
    const auto first = eventsIn(*fresh, from, to);
    EXPECT_FALSE(watch.stalled());
    // Every file is identical apart from its UID, so the total is twenty times the per-item count.
    EXPECT_EQ(first.size(), 20 * c.expectedCount);
    const auto firstSpans = spans(first);
    ASSERT_FALSE(firstSpans.empty());
    // Spans are sorted, so front() is the earliest start over all twenty files.
    EXPECT_EQ(firstSpans.front().start, QString::fromLatin1(c.firstStart));

    // A store that was asked for other windows first answers the same.
    auto used = open();
    // A week-long window 30 to 23 days earlier, then one shifted back by an hour, so a store whose
    // answers depended on earlier windows would answer the third query differently.
    eventsIn(*used, from - 30 * 86'400, from - 23 * 86'400);
    eventsIn(*used, from - 3600, to - 3600);
    // Compared with the fresh store's full spans, not just their count.
    EXPECT_EQ(spans(eventsIn(*used, from, to)), firstSpans);
    // And so does the record asked directly, twice.
    CalendarTimeZones zones;
    // Parsed directly with a freshly constructed CalendarTimeZones and an empty third argument,
    // bypassing the folder; the UID differs from the files' but the rule is the same.
    const auto parsed = CalendarItemParser::parse(event("UID:f\r\n" + c.lines), zones, {});
    // Exactly one record is expected, since the text holds a single component.
    ASSERT_EQ(parsed.items.size(), 1);
    // Points into parsed.items, so it stays valid only while parsed lives, which is the rest of
    // the test.
    const CalendarItemRecord* record = &parsed.items.front();
    // Expanded for the same window as the store queries, so its count must equal the per-item
    // count checked there.
    const ItemExpansion once = record->expansion(from, to, QTimeZone::utc());
    EXPECT_EQ(once.instances.size(), c.expectedCount);
    // A second expansion of the same record must give identical instances, so the first call
    // leaves nothing behind that changes the answer.
    EXPECT_EQ(record->expansion(from, to, QTimeZone::utc()).instances, once.instances);
}

// Same name cleaning as for the timing cases: "every second since 1970" becomes
// every_second_since_1970.
INSTANTIATE_TEST_SUITE_P(Cases, Flood, ::testing::ValuesIn(floodCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});
