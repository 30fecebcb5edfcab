// Files the folder store does not read whole are named, with the reason, under their calendar
// and once in the log; a large export is read whole, and an item cut short by a bound is left out
// rather than read in part.
#include "CalendarFolderFixture.h"
#include "calendar/CalendarItemParser.h"
#include "support/LogCapture.h"
#include "support/Patience.h"
#include "support/Unprivileged.h"

#include <QSignalSpy>
#include <sys/stat.h>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

const char* from = "2026-03-10T00:00:00Z";
const char* to = "2026-03-11T00:00:00Z";

// A year's export of a busy calendar: thousands of past events, and one meeting in the window.
QByteArray export_(qsizetype bytes)
{
    QByteArray body;
    for (int n = 0; body.size() < bytes; ++n)
        body += "BEGIN:VEVENT\r\nUID:past-" + QByteArray::number(n)
            + "\r\nSUMMARY:Past\r\nDTSTART:20250101T090000Z\r\nDTEND:20250101T093000Z\r\n"
              "DESCRIPTION:Notes of a meeting long gone\\, kept by the export as they were.\r\nEND:VEVENT\r\n";
    return calendar(body + "BEGIN:VEVENT\r\nUID:m\r\nSUMMARY:Meeting\r\nDTSTART:20260310T090000Z\r\nEND:VEVENT\r\n");
}

// A daily series with `count` dates excluded (every day from 1 January 2026, the 10 March one
// among them) and, beside it in the file, an item that is read.
QByteArray excluding(int count)
{
    QByteArray lines = "UID:series\r\nSUMMARY:Daily\r\nDTSTART:20260101T100000Z\r\nRRULE:FREQ=DAILY\r\n";
    const QDate first(2026, 1, 1);
    for (int n = 0; n < count; ++n)
        lines += "EXDATE:" + first.addDays(n).toString(QStringLiteral("yyyyMMdd")).toLatin1() + "T100000Z\r\n";
    return calendar("BEGIN:VEVENT\r\n" + lines
        + "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:other\r\nSUMMARY:Other\r\nDTSTART:20260310T120000Z\r\nEND:VEVENT\r\n");
}

std::optional<CalendarStoreCalendar> listed(CalendarFolderStore& store, CalendarEntityType type, const QString& name)
{
    for (const CalendarStoreCalendar& c : store.calendars(type))
        if (c.title == name) return c;
    return std::nullopt;
}

QStringList skippedIn(CalendarFolderStore& store, const QString& calendar)
{
    for (const CalendarStoreCalendar& c : store.calendars(CalendarEntityType::event))
        if (c.title == calendar) return c.skippedFiles;
    return { QStringLiteral("<no calendar %1>").arg(calendar) };
}

// `count` days from `first`, each followed by `suffix` (a time, or nothing for dates).
QList<QByteArray> days(QDate first, int count, const QByteArray& suffix = {})
{
    QList<QByteArray> out;
    for (int n = 0; n < count; ++n)
        out.append(first.addDays(n).toString(QStringLiteral("yyyyMMdd")).toLatin1() + suffix);
    return out;
}

// Content lines of `head` (a name and its parameters) holding `perLine` of the values each,
// comma-separated, folded at 75 octets as writers fold them when `folded`.
QByteArray lines(const QByteArray& head, const QList<QByteArray>& values, qsizetype perLine, bool folded = false)
{
    QByteArray out;
    for (qsizetype from = 0; from < values.size(); from += perLine) {
        QByteArray line = head + ':' + values.mid(from, perLine).join(',');
        if (folded) {
            QByteArray wrapped = line.left(75);
            for (qsizetype at = 75; at < line.size(); at += 74)
                wrapped += "\r\n " + line.mid(at, 74);
            line = wrapped;
        }
        out += line + "\r\n";
    }
    return out;
}

struct ValuesCase {
    const char* name;
    QByteArray file;
    const char* from;
    const char* to;
    QStringList starts; // of the instances in [from, to), in UTC
    QStringList skipped; // what the calendar names
};

const QDate newYear2024(2024, 1, 1);
const QDate newYear2026(2026, 1, 1);
const QString excludedWhole = QStringLiteral(
    "home/item.ics is read without one of its items, which excludes more than 10,000 dates.");

// A daily series from 1 January 2026 at 10:00 UTC excluding the first `count` days, written in
// lines of 1,000 dates.
QByteArray excludingInLines(int count)
{
    return event("UID:s\r\nSUMMARY:Daily\r\nDTSTART:20260101T100000Z\r\nRRULE:FREQ=DAILY\r\n"
        + lines("EXDATE", days(newYear2026, count, "T100000Z"), 1000));
}

// The text with its lines ended as some writers end them: by `end` instead of CR LF, after a
// UTF-8 byte order mark when `mark`.
QByteArray asWritten(const QByteArray& text, const QByteArray& end, bool mark = false)
{
    QByteArray out = text;
    out.replace("\r\n", end);
    return mark ? "\xEF\xBB\xBF" + out : out;
}

const QByteArray fiveHundredAndOne
    = event("UID:s\r\nDTSTART:20240101T090000Z\r\nRRULE:FREQ=DAILY;COUNT=503\r\n"
        + lines("EXDATE", days(newYear2024, 501, "T090000Z"), 501));
const QByteArray fiveHundredAndOneFolded
    = event("UID:s\r\nDTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=DAILY;COUNT=503\r\n"
        + lines("EXDATE;VALUE=DATE", days(newYear2024, 501), 501, true));
// A daily series from 1 January 2026 at 10:00 UTC with `count` values on one line of `name`
// (days from then on), the 10 March 2042 one among them when they are exclusions.
QByteArray onOneLine(const QByteArray& name, int count)
{
    return event("UID:s\r\nSUMMARY:Daily\r\nDTSTART:20260101T100000Z\r\n"
        + QByteArray(name == "EXDATE" ? "RRULE:FREQ=DAILY\r\n" : "")
        + lines(name, days(newYear2026.addDays(name == "EXDATE" ? 0 : 1), count, "T100000Z"), count));
}
const QString addedWhole
    = QStringLiteral("home/item.ics is read without one of its items, which adds more than 1,000 dates.");

// Writers put every exception of a series on one line: every value of it is read, and counted
// against the bounds as a date on a line of its own is, whatever ends the file's lines.
const ValuesCase valuesCases[] = {
    { "501 exclusions on one line ended by a carriage return alone", asWritten(fiveHundredAndOne, "\r"),
        "2025-05-14T00:00:00Z", "2025-05-19T00:00:00Z", { "2025-05-16T09:00:00Z", "2025-05-17T09:00:00Z" },
        {} },
    { "501 exclusions on one line ended by a line feed", asWritten(fiveHundredAndOne, "\n"),
        "2025-05-14T00:00:00Z", "2025-05-19T00:00:00Z", { "2025-05-16T09:00:00Z", "2025-05-17T09:00:00Z" },
        {} },
    { "501 exclusions on one folded line, carriage returns alone", asWritten(fiveHundredAndOneFolded, "\r"),
        "2025-05-14T00:00:00Z", "2025-05-19T00:00:00Z", { "2025-05-16T00:00:00Z", "2025-05-17T00:00:00Z" },
        {} },
    { "501 exclusions after a byte order mark", asWritten(fiveHundredAndOne, "\r\n", true),
        "2025-05-14T00:00:00Z", "2025-05-19T00:00:00Z", { "2025-05-16T09:00:00Z", "2025-05-17T09:00:00Z" },
        {} },
    { "501 exclusions after a byte order mark, carriage returns alone",
        asWritten(fiveHundredAndOne, "\r", true), "2025-05-14T00:00:00Z", "2025-05-19T00:00:00Z",
        { "2025-05-16T09:00:00Z", "2025-05-17T09:00:00Z" }, {} },
    { "10,000 exclusions on one line", onOneLine("EXDATE", 10'000), "2053-05-18T00:00:00Z",
        "2053-05-20T00:00:00Z", { "2053-05-19T10:00:00Z" }, {} },
    { "10,001 exclusions on one line", onOneLine("EXDATE", 10'001), "2053-05-18T00:00:00Z",
        "2053-05-20T00:00:00Z", {}, { excludedWhole } },
    { "10,001 exclusions on one line, carriage returns alone", asWritten(onOneLine("EXDATE", 10'001), "\r"),
        "2053-05-18T00:00:00Z", "2053-05-20T00:00:00Z", {}, { excludedWhole } },
    // Folded where no writer folds: read as the parser reads it, the folds taken out.
    { "10,001 exclusions in an event whose BEGIN line is folded",
        onOneLine("EXDATE", 10'001).replace("BEGIN:VEVENT\r\n", "BEGIN:VEV\r\n ENT\r\n"),
        "2053-05-18T00:00:00Z", "2053-05-20T00:00:00Z", {}, { excludedWhole } },
    { "10,001 exclusions on a line whose name is folded",
        onOneLine("EXDATE", 10'001).replace("EXDATE:", "EXDA\r\n TE:"), "2053-05-18T00:00:00Z",
        "2053-05-20T00:00:00Z", {}, { excludedWhole } },
    { "1,000 extra dates on one line", onOneLine("RDATE", 1'000), "2028-09-26T00:00:00Z",
        "2028-09-28T00:00:00Z", { "2028-09-26T10:00:00Z", "2028-09-27T10:00:00Z" }, {} },
    { "1,001 extra dates on one line", onOneLine("RDATE", 1'001), "2028-09-26T00:00:00Z",
        "2028-09-28T00:00:00Z", {}, { addedWhole } },
    { "501 exclusions on one line",
        event("UID:s\r\nDTSTART:20240101T090000Z\r\nRRULE:FREQ=DAILY;COUNT=503\r\n"
            + lines("EXDATE", days(newYear2024, 501, "T090000Z"), 501)),
        "2025-05-14T00:00:00Z", "2025-05-19T00:00:00Z", { "2025-05-16T09:00:00Z", "2025-05-17T09:00:00Z" }, {} },
    { "501 exclusions on one folded line of dates",
        event("UID:s\r\nDTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=DAILY;COUNT=503\r\n"
            + lines("EXDATE;VALUE=DATE", days(newYear2024, 501), 501, true)),
        "2025-05-14T00:00:00Z", "2025-05-19T00:00:00Z", { "2025-05-16T00:00:00Z", "2025-05-17T00:00:00Z" }, {} },
    // A colon inside a quoted parameter value does not end the parameters.
    { "501 exclusions on one line with a zone and a quoted parameter",
        event("UID:s\r\nDTSTART;TZID=Europe/Berlin:20240101T090000\r\nRRULE:FREQ=DAILY;COUNT=503\r\n"
            + lines("EXDATE;X-NOTE=\"moved: see mail\";TZID=Europe/Berlin", days(newYear2024, 501, "T090000"), 501)),
        "2025-05-14T00:00:00Z", "2025-05-19T00:00:00Z", { "2025-05-16T07:00:00Z", "2025-05-17T07:00:00Z" }, {} },
    { "600 extra dates on one line",
        event("UID:r\r\nDTSTART:20260101T100000Z\r\n" + lines("RDATE", days(newYear2026.addDays(1), 600, "T100000Z"), 600)),
        "2027-08-22T00:00:00Z", "2027-08-30T00:00:00Z",
        { "2027-08-22T10:00:00Z", "2027-08-23T10:00:00Z", "2027-08-24T10:00:00Z" }, {} },
    { "10,000 exclusions in lines of 1,000", excludingInLines(10'000), "2042-06-01T00:00:00Z",
        "2042-06-03T00:00:00Z", {}, {} },
    { "10,001 exclusions in lines of 1,000", excludingInLines(10'001), "2042-06-01T00:00:00Z",
        "2042-06-03T00:00:00Z", {}, { excludedWhole } },
};

void PrintTo(const ValuesCase& c, std::ostream* os)
{
    *os << c.name;
}

class LongValueLines : public CalendarFolder, public ::testing::WithParamInterface<ValuesCase> { };

} // namespace

TEST_F(CalendarFolder, AYearsExportPastTheOldBoundIsReadWhole)
{
    const QByteArray text = export_(5 * 1024 * 1024);
    ASSERT_GT(text.size(), 5 * 1024 * 1024);
    write(QStringLiteral("home/export.ics"), text);
    auto store = open();
    QStringList titles = sortedTitles(eventsIn(*store, at(from), at(to)));
    EXPECT_EQ(titles, QStringList { "Meeting" });
    EXPECT_TRUE(skippedIn(*store, QStringLiteral("home")).isEmpty());
}

TEST_F(CalendarFolder, FilesNotReadWholeAreNamedOnceWithTheReason)
{
    test::LogCapture log;
    write(QStringLiteral("home/good.ics"), event("UID:g\r\nSUMMARY:Good\r\nDTSTART:20260310T080000Z\r\n"));
    {
        // Past the bound by a byte: never read, so its content does not matter.
        QFile f(root + QStringLiteral("/home/huge.ics"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(CalendarItemParser::maximumFileBytes + 1));
    }
    write(QStringLiteral("home/card.ics"), "BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n");
    write(QStringLiteral("home/excluding.ics"), excluding(int(CalendarItemParser::maximumExcludedDates) + 1));
    // Each weekday of each week of the year, counted from its end: over 1,300 characters.
    QByteArray weekdays = "FREQ=YEARLY;BYDAY=";
    for (const char* day : { "MO", "TU", "WE", "TH", "FR" })
        for (int week = 1; week <= 53; ++week)
            weekdays += "-" + QByteArray::number(week) + day + ",";
    weekdays.chop(1);
    write(QStringLiteral("home/rule.ics"),
        event("UID:r\r\nSUMMARY:Ruled\r\nDTSTART:20260310T070000Z\r\nRRULE:" + weekdays + "\r\n"));
    QByteArray dates;
    for (int n = 0; n <= CalendarItemParser::maximumExtraDates; ++n)
        dates += "RDATE:" + QDate(2026, 3, 10).addDays(-n).toString(QStringLiteral("yyyyMMdd")).toLatin1() + "T110000Z\r\n";
    write(QStringLiteral("home/dates.ics"), event("UID:d\r\nSUMMARY:Dated\r\nDTSTART:20200101T110000Z\r\n" + dates));
    // A series excluding as many dates as it may is read, its exclusions with it.
    write(QStringLiteral("work/full.ics"), excluding(int(CalendarItemParser::maximumExcludedDates)));

    auto store = open();
    // Nothing of the items cut short, not even their instances left unexcluded.
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), (QStringList { "Good", "Other", "Other" }));
    const QStringList expected {
        "home/card.ics is not read: it is not an iCalendar file.",
        "home/dates.ics is read without one of its items, which adds more than 1,000 dates.",
        "home/excluding.ics is read without one of its items, which excludes more than 10,000 dates.",
        "home/huge.ics is not read: it is larger than 32 MiB.",
        "home/rule.ics is read without one of its items, which has a rule longer than 1,024 characters.",
    };
    QStringList skipped = skippedIn(*store, QStringLiteral("home"));
    skipped.sort();
    EXPECT_EQ(skipped, expected);
    EXPECT_TRUE(skippedIn(*store, QStringLiteral("work")).isEmpty());
    for (const QString& sentence : expected)
        EXPECT_EQ(log.containing(sentence).size(), 1) << sentence.toStdString();

    // Looked at again: said again, logged no more.
    write(QStringLiteral("home/good.ics"), event("UID:g\r\nSUMMARY:Better\r\nDTSTART:20260310T080000Z\r\n"));
    eventsIn(*store, at(from), at(to));
    skipped = skippedIn(*store, QStringLiteral("home"));
    skipped.sort();
    EXPECT_EQ(skipped, expected);
    for (const QString& sentence : expected)
        EXPECT_EQ(log.containing(sentence).size(), 1) << sentence.toStdString();

    // Mended: read, and no longer named.
    write(QStringLiteral("home/card.ics"), event("UID:c\r\nSUMMARY:Card\r\nDTSTART:20260310T130000Z\r\n"));
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/home/huge.ics")));
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), (QStringList { "Better", "Card", "Other", "Other" }));
    EXPECT_EQ(skippedIn(*store, QStringLiteral("home")).size(), 3);
}

// A calendar file at the top of the folder belongs to no calendar, one folder per calendar: it is
// named (and logged once per name while the application runs, however often a sync tool removes
// and writes it again) rather than read or passed over without a word; other files there, and the
// calendars' folders, are not.
TEST_F(CalendarFolder, FilesAtTheTopAreNamedAndLoggedOnce)
{
    test::LogCapture log;
    write(QStringLiteral("work/a.ics"),
        event("UID:a\r\nSUMMARY:Standup\r\nDTSTART:20260310T090000Z\r\nDTEND:20260310T091500Z\r\n"));
    const QByteArray review = event("UID:m\r\nSUMMARY:Review\r\nDTSTART:20260310T100000Z\r\nDTEND:20260310T110000Z\r\n");
    write(QStringLiteral("meeting.ics"), review);
    write(QStringLiteral("notes.txt"), "not a calendar");
    auto store = open();
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), QStringList { "Standup" });
    EXPECT_EQ(store->looseFiles(), QStringList { "meeting.ics" });
    const QString one
        = QStringLiteral("In the calendar folder %1, meeting.ics lies at its top and is not read: only "
                         "the .ics files in the folders inside it are, one folder per calendar. Move it "
                         "into a folder of its own there.")
              .arg(root);
    EXPECT_EQ(log.containing(QStringLiteral("at its top")), QStringList { "vantorel.platform: " + one });

    // Looked at again: said once.
    EXPECT_EQ(store->calendars(CalendarEntityType::event).size(), 1);
    EXPECT_EQ(log.containing(QStringLiteral("at its top")).size(), 1);

    const auto looseAre = [&](const QStringList& names) {
        return test::waitUntil([&] {
            store->calendars(CalendarEntityType::event);
            return store->looseFiles() == names;
        });
    };
    // Two others come: they alone are named, in the words the pages use for a list.
    write(QStringLiteral("Later.ICS"), event("UID:l\r\nSUMMARY:Later\r\nDTSTART:20260310T120000Z\r\n"));
    write(QStringLiteral("zed.ics"), event("UID:z\r\nSUMMARY:Zed\r\nDTSTART:20260310T130000Z\r\n"));
    ASSERT_TRUE(looseAre({ "Later.ICS", "meeting.ics", "zed.ics" }));
    EXPECT_EQ(log.containing(QStringLiteral("at its top")).size(), 2);
    EXPECT_EQ(log.containing(QStringLiteral(", Later.ICS and zed.ics lie at its top and are not read")).size(), 1);

    // A sync tool removes one and writes it again, time after time: named no more.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(QFile::remove(root + QStringLiteral("/meeting.ics")));
        ASSERT_TRUE(looseAre({ "Later.ICS", "zed.ics" })) << round;
        write(QStringLiteral("meeting.ics"), review);
        ASSERT_TRUE(looseAre({ "Later.ICS", "meeting.ics", "zed.ics" })) << round;
    }
    EXPECT_EQ(log.containing(QStringLiteral("at its top")).size(), 2);

    // Moved into a folder of their own: read, and named no more.
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("mine")));
    for (const char* name : { "meeting.ics", "Later.ICS", "zed.ics" })
        ASSERT_TRUE(QFile::rename(root + u'/' + QLatin1String(name), root + "/mine/" + QLatin1String(name)));
    ASSERT_TRUE(looseAre({}));
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), (QStringList { "Later", "Review", "Standup", "Zed" }));
    EXPECT_EQ(log.containing(QStringLiteral("at its top")).size(), 2);
}

// A folder whose top keeps filling with new names is named in the log up to a bound, beyond which
// new names are no longer remembered, nor logged.
TEST_F(CalendarFolder, NamesAtTheTopAreLoggedUpToABound)
{
    test::LogCapture log;
    write(QStringLiteral("work/a.ics"), event("UID:a\r\nSUMMARY:Standup\r\nDTSTART:20260310T090000Z\r\n"));
    const QByteArray item = event("UID:t\r\nSUMMARY:Top\r\nDTSTART:20260310T100000Z\r\n");
    constexpr int many = 1100;
    for (int n = 0; n < many; ++n) write(QStringLiteral("top-%1.ics").arg(n, 4, 10, QLatin1Char('0')), item);
    auto store = open();
    store->calendars(CalendarEntityType::event);
    ASSERT_EQ(store->looseFiles().size(), many);
    ASSERT_EQ(log.containing(QStringLiteral("at its top")).size(), 1);
    EXPECT_EQ(log.containing(QStringLiteral("top-0000.ics, top-0001.ics, top-0002.ics and 1021 more lie")).size(), 1);

    write(QStringLiteral("zz-new.ics"), item);
    ASSERT_TRUE(test::waitUntil([&] {
        store->calendars(CalendarEntityType::event);
        return store->looseFiles().size() == many + 1;
    }));
    EXPECT_EQ(log.containing(QStringLiteral("at its top")).size(), 1);
}

// A list of to-dos alone names its files with the list.
TEST_F(CalendarFolder, AListNamesItsFilesNotRead)
{
    write(QStringLiteral("chores/t.ics"), todo("UID:t\r\nSUMMARY:Task\r\nDUE:20260310T100000Z\r\n"));
    write(QStringLiteral("chores/broken.ics"), "not a calendar");
    auto store = open();
    const QList<CalendarStoreCalendar> lists = store->calendars(CalendarEntityType::reminder);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].skippedFiles, QStringList { "chores/broken.ics is not read: it is not an iCalendar file." });
    EXPECT_TRUE(store->calendars(CalendarEntityType::event).isEmpty());
}

TEST_P(LongValueLines, EveryValueIsReadAndCounted)
{
    const ValuesCase& c = GetParam();
    write(QStringLiteral("home/item.ics"), c.file);
    auto store = open();
    QStringList starts;
    for (const auto& e : eventsIn(*store, at(c.from), at(c.to)))
        starts.append(iso(*e->startDate));
    starts.sort();
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(skippedIn(*store, QStringLiteral("home")), c.skipped);
}

INSTANTIATE_TEST_SUITE_P(Cases, LongValueLines, ::testing::ValuesIn(valuesCases),
    [](const auto& info) { return caseName(info.param.name); });

namespace {

// A figure of this process's memory, in bytes ("VmRSS:" now, "VmHWM:" its peak); -1 when unknown.
qint64 memoryFigure(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

// Every value of a line is counted before libical makes a property of it (hundreds of bytes each):
// a line of far more values than an item may hold leaves the item out without making them, so
// reading the file costs less than its own size, not dozens of times it.
TEST(CalendarText, ALineOfValuesPastTheBoundIsNotMadeIntoProperties)
{
    for (const QByteArray name : { "EXDATE", "RDATE" }) {
        SCOPED_TRACE(name.toStdString());
        QByteArray text
            = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:s\r\nDTSTART;VALUE=DATE:18000101\r\n"
              "RRULE:FREQ=DAILY\r\n"
            + name + ";VALUE=DATE:";
        text.reserve(7 * 1024 * 1024);
        for (QDate day(1800, 1, 1); text.size() < 6 * 1024 * 1024; day = day.addDays(1))
            text += day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + ',';
        text.chop(1);
        text += "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        const qint64 before = memoryFigure("VmRSS:");
        QFile peak(QStringLiteral("/proc/self/clear_refs")); // "5" starts the peak again from now
        ASSERT_TRUE(peak.open(QIODevice::WriteOnly) && peak.write("5") == 1 && peak.flush());
        CalendarTimeZones zones;
        const auto parsed = CalendarItemParser::parse(text, zones, {});
        const qint64 growth = memoryFigure("VmHWM:") - before;
        ASSERT_GT(before, 0);
        EXPECT_TRUE(parsed.calendar);
        EXPECT_TRUE(parsed.items.isEmpty());
        EXPECT_EQ(parsed.leftOut,
            QList { name == "EXDATE" ? CalendarItemParser::Overflow::excludedDates
                                     : CalendarItemParser::Overflow::extraDates });
        EXPECT_LT(growth, text.size())
            << "a file of " << text.size() << " bytes grew the process by " << growth;
    }
}

namespace {

// A calendar folder the user may not open, as a sync tool run with sudo leaves it.
struct Locked {
    const char* name;
    mode_t mode;
};

const Locked lockedFolders[] = {
    { "no permission at all", 0 },
    { "listed, not searched", 0400 },
    { "searched, not listed", 0100 },
};

class LockedFolder : public CalendarFolder, public ::testing::WithParamInterface<Locked> { };

void PrintTo(const Locked& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

// Listed as a calendar that cannot be read, with the reason, and named once in the log; read as
// soon as it can be. A list read before keeps its place among the lists.
TEST_P(LockedFolder, IsListedWithTheReasonUntilItCanBeRead)
{
    if (test::Unprivileged::ranInChild()) return;
    test::LogCapture log;
    write(QStringLiteral("Work/w.ics"), event("UID:w\r\nSUMMARY:Work\r\nDTSTART:20260310T090000Z\r\n"));
    write(QStringLiteral("Locked/l.ics"), event("UID:l\r\nSUMMARY:Locked\r\nDTSTART:20260310T100000Z\r\n"));
    write(QStringLiteral("Chores/t.ics"), todo("UID:t\r\nSUMMARY:Task\r\nDUE:20260310T100000Z\r\n"));
    const QByteArray locked = QFile::encodeName(root + QStringLiteral("/Locked"));
    const QByteArray chores = QFile::encodeName(root + QStringLiteral("/Chores"));
    ASSERT_EQ(::chmod(locked.constData(), GetParam().mode), 0);
    auto store = open();
    // Only the watch tells what changed.
    store->setScanLifetime(3'600'000);
    store->setWatchedScanLifetime(3'600'000);
    store->setChangeDelay(20);
    QSignalSpy changed(store.get(), &CalendarStore::changed);
    ASSERT_EQ(remindersIn(*store, at(from), at(to)).size(), 1);
    ASSERT_EQ(::chmod(chores.constData(), GetParam().mode), 0);
    ASSERT_TRUE(test::signalled(changed));

    const QString lockedWhy = QStringLiteral("Locked is not read: its folder could not be opened (Permission denied).");
    const QString choresWhy = QStringLiteral("Chores is not read: its folder could not be opened (Permission denied).");
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), QStringList { "Work" });
    const auto lockedCalendar = listed(*store, CalendarEntityType::event, QStringLiteral("Locked"));
    ASSERT_TRUE(lockedCalendar) << "the calendar that cannot be read is not listed";
    EXPECT_EQ(lockedCalendar->unreadableReason, lockedWhy);
    EXPECT_EQ(listed(*store, CalendarEntityType::event, QStringLiteral("Work"))->unreadableReason, std::nullopt);
    const auto choresList = listed(*store, CalendarEntityType::reminder, QStringLiteral("Chores"));
    ASSERT_TRUE(choresList) << "the list that can no longer be read is not listed";
    EXPECT_EQ(choresList->unreadableReason, choresWhy);
    EXPECT_FALSE(listed(*store, CalendarEntityType::event, QStringLiteral("Chores")));
    EXPECT_TRUE(remindersIn(*store, at(from), at(to)).isEmpty());

    // Another calendar changed: they are still said, and logged no more.
    changed.clear();
    write(QStringLiteral("Work/w.ics"), event("UID:w\r\nSUMMARY:Work again\r\nDTSTART:20260310T090000Z\r\n"));
    ASSERT_TRUE(test::signalled(changed));
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), QStringList { "Work again" });
    EXPECT_EQ(listed(*store, CalendarEntityType::event, QStringLiteral("Locked"))->unreadableReason, lockedWhy);
    EXPECT_EQ(listed(*store, CalendarEntityType::reminder, QStringLiteral("Chores"))->unreadableReason, choresWhy);
    for (const QString& sentence : { lockedWhy, choresWhy })
        EXPECT_EQ(log.containing(sentence).size(), 1) << sentence.toStdString();

    // Opened again: the watch tells, and both are read.
    changed.clear();
    ASSERT_EQ(::chmod(locked.constData(), 0700), 0);
    ASSERT_EQ(::chmod(chores.constData(), 0700), 0);
    ASSERT_TRUE(test::signalled(changed)) << "the folders opened again were not noticed";
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), (QStringList { "Locked", "Work again" }));
    EXPECT_EQ(listed(*store, CalendarEntityType::event, QStringLiteral("Locked"))->unreadableReason, std::nullopt);
    EXPECT_EQ(remindersIn(*store, at(from), at(to)).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockedFolder, ::testing::ValuesIn(lockedFolders), [](const auto& info) { return caseName(info.param.name); });
