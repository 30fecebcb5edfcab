/*
 * Tests reminders, the to-dos of a calendar folder, as they are listed, read and completed. They
 * check which incomplete to-dos a time window lists and which parts of their due dates are kept.
 * They check that asking for one item reads its file again. Completion rewrites the file: it marks
 * the to-do done, or moves a repeating one to its next free instance. It keeps what it does not
 * know, the file's permissions and the revision stamps sync tools read. It refuses whenever the
 * write could lose or overwrite content. lines and withPrefix turn written text back into content
 * lines, so the checks do not depend on folding.
 */
#include "CalendarFolderFixture.h"
#include "calendar/CalendarItemParser.h"
#include "support/Unprivileged.h"

#include <QSignalSpy>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// Splits on LF and trims each line, which also drops the CR of CRLF and any blank lines.
QStringList lines(const QByteArray& text)
{
    QStringList out;
    // Unfold, then split into content lines.
    QByteArray unfolded = text;
    // Unfolding comes before splitting, or a continuation would become a line without its property
    // name: "EXDATE:a,\r\n b" becomes "EXDATE:a,b".
    unfolded.replace("\r\n ", "").replace("\r\n\t", "");
    for (const QByteArray& l : unfolded.split('\n')) {
        const QByteArray t = l.trimmed();
        if (!t.isEmpty()) out.append(QString::fromUtf8(t));
    }
    return out;
}

// A plain text prefix match: "EXDATE:" keeps only lines without parameters, while "DUE" takes
// every DUE line whatever its parameters.
QStringList withPrefix(const QByteArray& text, const QString& prefix)
{
    QStringList out;
    for (const QString& l : lines(text))
        if (l.startsWith(prefix)) out.append(l);
    return out;
}

} // namespace

// Of ten to-dos, five are left out: completed by status, completed by a COMPLETED time, cancelled,
// without a due date, or due 20 March, outside the 9–11 March window.
TEST_F(CalendarFolder, IncompleteRemindersWithTheirDueDates)
{
    write(QStringLiteral("chores/date.ics"),
        todo(
            "UID:1\r\nSUMMARY:Bins\r\nDUE;VALUE=DATE:20260310\r\nLOCATION:Yard\r\nDESCRIPTION:Blue one\r\n"));
    write(QStringLiteral("chores/zoned.ics"),
        todo("UID:2\r\nSUMMARY:Call\r\nDUE;TZID=Europe/Berlin:20260310T150000\r\n"));
    write(QStringLiteral("chores/floating.ics"), todo("UID:3\r\nSUMMARY:Float\r\nDUE:20260310T080000\r\n"));
    write(QStringLiteral("chores/utc.ics"), todo("UID:4\r\nSUMMARY:Utc\r\nDUE:20260310T070000Z\r\n"));
    write(QStringLiteral("chores/done.ics"),
        todo("UID:5\r\nSUMMARY:Done\r\nDUE:20260310T070000Z\r\nSTATUS:COMPLETED\r\n"));
    write(QStringLiteral("chores/done2.ics"),
        todo("UID:6\r\nSUMMARY:Done2\r\nDUE:20260310T070000Z\r\nCOMPLETED:20260309T070000Z\r\n"));
    write(QStringLiteral("chores/cancelled.ics"),
        todo("UID:7\r\nSUMMARY:Off\r\nDUE:20260310T070000Z\r\nSTATUS:CANCELLED\r\n"));
    write(QStringLiteral("chores/undated.ics"), todo("UID:8\r\nSUMMARY:Someday\r\n"));
    write(QStringLiteral("chores/later.ics"), todo("UID:9\r\nSUMMARY:Later\r\nDUE:20260320T070000Z\r\n"));
    write(QStringLiteral("chores/own.ics"),
        calendar(
            "BEGIN:VTIMEZONE\r\nTZID:Office\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+"
            "0530\r\n"
            "TZOFFSETTO:+0530\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VTODO\r\nUID:10\r\nSUMMARY:Own\r\n"
            "DUE;TZID=Office:20260310T120000\r\nEND:VTODO\r\n"));
    auto store = open();
    const auto reminders = remindersIn(
        *store, at("2026-03-09T00:00:00Z"), at("2026-03-11T00:00:00Z"), QTimeZone("America/New_York"));
    // A QMap keeps its keys sorted, so the key list can be compared with a sorted list directly.
    QMap<QString, CalendarStoreReminder> byTitle;
    for (const auto& r : reminders)
        byTitle.insert(r.title, r);
    EXPECT_EQ(byTitle.keys(), QStringList({ "Bins", "Call", "Float", "Own", "Utc" }));

    const auto& bins = byTitle.value("Bins");
    // The item's identifier is its path relative to the root; the calendar's identifier is its
    // folder name with a "tasks/" prefix.
    EXPECT_EQ(bins.calendarItemIdentifier, QStringLiteral("chores/date.ics"));
    EXPECT_EQ(bins.calendarIdentifier, QStringLiteral("tasks/chores"));
    EXPECT_EQ(bins.calendarTitle, QStringLiteral("chores"));
    EXPECT_TRUE(bins.calendarAllowsContentModifications);
    // A date-only DUE gives a date with neither a time nor a zone.
    EXPECT_EQ(bins.dueDateComponents, (DueDateComponents { QDate(2026, 3, 10), std::nullopt, std::nullopt }));
    EXPECT_EQ(bins.location, QStringLiteral("Yard"));
    EXPECT_EQ(bins.notes, CompactText::from(QStringLiteral("Blue one")));
    EXPECT_FALSE(bins.isCompleted);
    EXPECT_EQ(byTitle.value("Call").dueDateComponents,
        (DueDateComponents { QDate(2026, 3, 10), QTime(15, 0), QTimeZone("Europe/Berlin") }));
    // A floating time keeps its time but has no zone, even though the query was made in New York
    // time.
    EXPECT_EQ(byTitle.value("Float").dueDateComponents,
        (DueDateComponents { QDate(2026, 3, 10), QTime(8, 0), std::nullopt }));
    EXPECT_EQ(byTitle.value("Utc").dueDateComponents,
        (DueDateComponents { QDate(2026, 3, 10), QTime(7, 0), QTimeZone::utc() }));
    // A zone only the file defines is given as the same moment in UTC.
    EXPECT_EQ(byTitle.value("Own").dueDateComponents,
        (DueDateComponents { QDate(2026, 3, 10), QTime(6, 30), QTimeZone::utc() }));
}

// reminder() reads the file again even while the store's scan is still fresh. It gives nothing for
// an event, a path with "..", a missing file or one deleted after being read.
TEST_F(CalendarFolder, ReminderIsReadAgainWhenAsked)
{
    write(QStringLiteral("chores/a.ics"), todo("UID:1\r\nSUMMARY:Bins\r\nDUE:20260310T070000Z\r\n"));
    write(QStringLiteral("work/e.ics"), event("UID:e\r\nSUMMARY:Meeting\r\nDTSTART:20260310T070000Z\r\n"));
    auto store = open();
    // A 60-second lifetime keeps the first scan in force, so "Bins moved" can only come from
    // reminder() reading the file itself.
    store->setScanLifetime(60'000); // only the explicit re-read may see the change
    ASSERT_TRUE(store->reminder(QStringLiteral("chores/a.ics")).has_value());
    write(QStringLiteral("chores/a.ics"), todo("UID:1\r\nSUMMARY:Bins moved\r\nDUE:20260311T070000Z\r\n"));
    const auto again = store->reminder(QStringLiteral("chores/a.ics"));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->title, QStringLiteral("Bins moved"));
    EXPECT_EQ(again->dueDateComponents->date, QDate(2026, 3, 11));

    EXPECT_EQ(store->reminder(QStringLiteral("work/e.ics")), std::nullopt); // an event
    EXPECT_EQ(store->reminder(QStringLiteral("../chores/a.ics")), std::nullopt);
    EXPECT_EQ(store->reminder(QStringLiteral("chores/missing.ics")), std::nullopt);
    QFile::remove(root + QStringLiteral("/chores/a.ics"));
    EXPECT_EQ(store->reminder(QStringLiteral("chores/a.ics")), std::nullopt);
}

// The prepareEvents task is started but not awaited, so its read is still pending when reminder()
// is called, and the item must still be found.
TEST_F(CalendarFolder, AReminderAskedForWhileAReadRunsTakesThatRead)
{
    write(QStringLiteral("chores/a.ics"), todo("UID:1\r\nSUMMARY:Bins\r\nDUE:20260310T070000Z\r\n"));
    auto store = open();
    // A refresh's read is under way on the workers when a completion looks the reminder up.
    auto reading = store->prepareEvents(at("2026-03-09T00:00:00Z"), at("2026-03-16T00:00:00Z"), QTimeZone::utc());
    const auto reminder = store->reminder(QStringLiteral("chores/a.ics"));
    ASSERT_TRUE(reminder.has_value());
    EXPECT_EQ(reminder->title, QStringLiteral("Bins"));
    // Awaited before the test ends, so the pending read finishes while the store still exists.
    await(std::move(reading));
}

// Completion adds STATUS:COMPLETED and a UTC COMPLETED time. It keeps unknown X- properties with
// their parameters, CATEGORIES and the zoned DUE line as written, and keeps the file's 0640 mode.
TEST_F(CalendarFolder, CompletionWritesTheFileAndKeepsWhatItDoesNotKnow)
{
    const QByteArray original
        = todo("UID:1\r\nSUMMARY:Bins\r\nDUE;TZID=Europe/Berlin:20260310T070000\r\n"
               "X-OTHER-APP;X-PARAM=1:kept value\r\nCATEGORIES:home\r\nSTATUS:NEEDS-ACTION\r\n");
    write(QStringLiteral("chores/a.ics"), original);
    ::chmod(QFile::encodeName(root + QStringLiteral("/chores/a.ics")).constData(), 0640);
    auto store = open();
    ASSERT_TRUE(store->reminder(QStringLiteral("chores/a.ics")).has_value());
    ASSERT_TRUE(
        store->saveCompletedReminder(QStringLiteral("chores/a.ics"), at("2026-03-10T08:15:30Z")).has_value());

    const QByteArray written = read(QStringLiteral("chores/a.ics"));
    EXPECT_EQ(withPrefix(written, "STATUS"), QStringList({ "STATUS:COMPLETED" }));
    EXPECT_EQ(withPrefix(written, "COMPLETED"), QStringList({ "COMPLETED:20260310T081530Z" }));
    EXPECT_EQ(withPrefix(written, "X-OTHER-APP"), QStringList({ "X-OTHER-APP;X-PARAM=1:kept value" }));
    EXPECT_EQ(withPrefix(written, "CATEGORIES"), QStringList({ "CATEGORIES:home" }));
    EXPECT_EQ(withPrefix(written, "DUE"), QStringList({ "DUE;TZID=Europe/Berlin:20260310T070000" }));
    // Masking with 0x0777 keeps Qt's user, group and other permission bits and drops the owner
    // ones, so 0640 reads as user read and write plus group read.
    EXPECT_EQ(QFileInfo(root + QStringLiteral("/chores/a.ics")).permissions() & 0x0777,
        QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup);
    const auto after = store->reminder(QStringLiteral("chores/a.ics"));
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->isCompleted);
    // Once completed, it is no longer listed among the window's incomplete reminders.
    EXPECT_TRUE(remindersIn(*store, at("2026-03-09T00:00:00Z"), at("2026-03-11T00:00:00Z")).isEmpty());
}

TEST_F(CalendarFolder, CompletionMarksTheRevisionForSyncTools)
{
    // The revision time and, in a calendar without a method, the stamp become the completion time.
    struct Case {
        const char* name;
        QByteArray file;
        // Ordered as the check concatenates them: every LAST-MODIFIED line, then every DTSTAMP,
        // then every SUMMARY.
        QStringList expected; // LAST-MODIFIED and DTSTAMP lines after completion, and the summaries kept
    };
    // Stamps from 2020 make an untouched stamp easy to tell from the completion time 08:15:30.
    const QByteArray stamps = "DTSTAMP:20200101T000000Z\r\nLAST-MODIFIED:20200101T000000Z\r\n";
    const Case cases[] = {
        { "completed", todo("UID:1\r\nSUMMARY:Bins\r\nDUE:20260310T090000Z\r\n" + stamps),
            { "LAST-MODIFIED:20260310T081530Z", "DTSTAMP:20260310T081530Z", "SUMMARY:Bins" } },
        { "moved on",
            todo("UID:1\r\nSUMMARY:Plants\r\nDUE:20260310T090000Z\r\nRRULE:FREQ=DAILY\r\n" + stamps),
            { "LAST-MODIFIED:20260310T081530Z", "DTSTAMP:20260310T081530Z", "SUMMARY:Plants" } },
        { "without stamps", todo("UID:1\r\nSUMMARY:Bins\r\nDUE:20260310T090000Z\r\n"),
            { "LAST-MODIFIED:20260310T081530Z", "DTSTAMP:20260310T081530Z", "SUMMARY:Bins" } },
        { "a message keeps its stamp",
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nMETHOD:PUBLISH\r\nBEGIN:VTODO\r\n"
            "UID:1\r\nSUMMARY:Bins\r\nDUE:20260310T090000Z\r\n"
                + stamps + "END:VTODO\r\nEND:VCALENDAR\r\n",
            { "LAST-MODIFIED:20260310T081530Z", "DTSTAMP:20200101T000000Z", "SUMMARY:Bins" } },
        { "second calendar of the file kept",
            todo("UID:1\r\nSUMMARY:Bins\r\nDUE:20260310T090000Z\r\n" + stamps)
                + todo("UID:1\r\nRECURRENCE-ID:20260311T090000Z\r\nSUMMARY:Moved\r\n" + stamps),
            { "LAST-MODIFIED:20260310T081530Z", "LAST-MODIFIED:20200101T000000Z", "DTSTAMP:20260310T081530Z",
                "DTSTAMP:20200101T000000Z", "SUMMARY:Bins", "SUMMARY:Moved" } },
    };
    // Each case overwrites the same file and opens a new store, so no read from an earlier case
    // carries over.
    for (const Case& c : cases) {
        write(QStringLiteral("chores/a.ics"), c.file);
        auto store = open();
        ASSERT_TRUE(store->reminder(QStringLiteral("chores/a.ics")).has_value()) << c.name;
        const auto saved
            = store->saveCompletedReminder(QStringLiteral("chores/a.ics"), at("2026-03-10T08:15:30Z"));
        // The message, and so error(), is only evaluated when the assertion fails, that is when
        // there is an error to read.
        ASSERT_TRUE(saved.has_value()) << c.name << ": " << saved.error().toStdString();
        const QByteArray written = read(QStringLiteral("chores/a.ics"));
        EXPECT_EQ(withPrefix(written, "LAST-MODIFIED") + withPrefix(written, "DTSTAMP")
                + withPrefix(written, "SUMMARY"),
            c.expected)
            << c.name;
    }
}

// Completing a repeating to-do moves DTSTART and DUE to the next instance not excluded, and leaves
// no STATUS or COMPLETED. A COUNT left at 1 ends the series instead.
TEST_F(CalendarFolder, RepeatingReminderMovesOnInsteadOfEnding)
{
    struct Case {
        QByteArray lines;
        QStringList expected; // DTSTART, DUE and RRULE lines after completion
    };
    // Traces: Berlin is UTC+1 on 11 March 2026 and New York UTC−4 (its summer time began 8 March).
    // So 08:00Z and 04:00 New York both name 09:00 Berlin, and the floating 09:00 is excluded too.
    // Each daily case therefore skips the 11th and lands on the 12th, and COUNT=3 drops to 2 as
    // DTSTART and DUE move one month.
    const Case cases[] = {
        { "DUE;TZID=Europe/Berlin:20260310T090000\r\nRRULE:FREQ=WEEKLY\r\n",
            { "DUE;TZID=Europe/Berlin:20260317T090000", "RRULE:FREQ=WEEKLY" } },
        { "DTSTART;VALUE=DATE:20260309\r\nDUE;VALUE=DATE:20260310\r\nRRULE:FREQ=MONTHLY;COUNT=3\r\n",
            { "DTSTART;VALUE=DATE:20260409", "DUE;VALUE=DATE:20260410", "RRULE:FREQ=MONTHLY;COUNT=2" } },
        { "DUE:20260310T090000Z\r\nRRULE:FREQ=DAILY\r\nEXDATE:20260311T090000Z\r\n",
            { "DUE:20260312T090000Z", "RRULE:FREQ=DAILY" } },
        // An exclusion names its instance as a moment, whatever zone it is written in.
        { "DUE;TZID=Europe/Berlin:20260310T090000\r\nRRULE:FREQ=DAILY\r\nEXDATE:20260311T080000Z\r\n",
            { "DUE;TZID=Europe/Berlin:20260312T090000", "RRULE:FREQ=DAILY" } },
        { "DTSTART;TZID=Europe/Berlin:20260310T090000\r\nDUE;TZID=Europe/Berlin:20260310T100000\r\n"
          "RRULE:FREQ=DAILY\r\nEXDATE;TZID=America/New_York:20260311T040000\r\n",
            { "DTSTART;TZID=Europe/Berlin:20260312T090000", "DUE;TZID=Europe/Berlin:20260312T100000",
                "RRULE:FREQ=DAILY" } },
        { "DUE;TZID=Europe/Berlin:20260310T090000\r\nRRULE:FREQ=DAILY\r\nEXDATE:20260311T090000\r\n",
            { "DUE;TZID=Europe/Berlin:20260312T090000", "RRULE:FREQ=DAILY" } },
    };
    for (const Case& c : cases) {
        write(QStringLiteral("chores/r.ics"), todo("UID:r\r\nSUMMARY:Water plants\r\n" + c.lines));
        auto store = open();
        ASSERT_TRUE(store->reminder(QStringLiteral("chores/r.ics")).has_value());
        ASSERT_TRUE(store->saveCompletedReminder(QStringLiteral("chores/r.ics"), at("2026-03-10T08:00:00Z"))
                        .has_value());
        const QByteArray written = read(QStringLiteral("chores/r.ics"));
        QStringList got
            = withPrefix(written, "DTSTART") + withPrefix(written, "DUE") + withPrefix(written, "RRULE");
        EXPECT_EQ(got, c.expected) << c.lines.constData();
        // A repeating to-do that moves on is not marked done.
        EXPECT_TRUE(withPrefix(written, "STATUS").isEmpty()) << c.lines.constData();
        EXPECT_TRUE(withPrefix(written, "COMPLETED").isEmpty()) << c.lines.constData();
    }

    // The last instance of a counted series ends it.
    write(QStringLiteral("chores/r.ics"),
        todo("UID:r\r\nSUMMARY:Last\r\nDUE:20260310T090000Z\r\nRRULE:FREQ=DAILY;COUNT=1\r\n"));
    auto store = open();
    ASSERT_TRUE(store->reminder(QStringLiteral("chores/r.ics")).has_value());
    ASSERT_TRUE(
        store->saveCompletedReminder(QStringLiteral("chores/r.ics"), at("2026-03-10T08:00:00Z")).has_value());
    EXPECT_EQ(
        withPrefix(read(QStringLiteral("chores/r.ics")), "STATUS"), QStringList({ "STATUS:COMPLETED" }));
}

// Writers put every exception on one line, past the 500 values libical keeps of a line: a
// completion moves on past every one of them, and writes every one of them back, whatever ends
// the file's lines.
TEST_F(CalendarFolder, CompletionKeepsEveryValueOfALongLine)
{
    // 501 daily exclusions from 11 March 2026 run to 24 July 2027 (11 March plus 500 days), so the
    // next free instance is 25 July 2027.
    QByteArrayList excluded;
    for (int n = 0; n < 501; ++n)
        excluded.append(
            QDate(2026, 3, 11).addDays(n).toString(QStringLiteral("yyyyMMdd")).toLatin1() + "T090000Z");
    // The same file is saved with CRLF, bare CR and bare LF line ends; text.replace rewrites text
    // in place.
    for (const QByteArray lineEnd : { "\r\n", "\r", "\n" }) {
        SCOPED_TRACE(lineEnd == "\r" ? "carriage returns alone"
                : lineEnd == "\n"    ? "line feeds alone"
                                     : "CR LF");
        QByteArray text
            = todo("UID:r\r\nSUMMARY:Water plants\r\nDUE:20260310T090000Z\r\nRRULE:FREQ=DAILY\r\nEXDATE:"
                + excluded.join(',') + "\r\n");
        write(QStringLiteral("chores/r.ics"), text.replace("\r\n", lineEnd));
        auto store = open();
        ASSERT_TRUE(store->reminder(QStringLiteral("chores/r.ics")).has_value());
        ASSERT_TRUE(store->saveCompletedReminder(QStringLiteral("chores/r.ics"), at("2026-03-10T08:00:00Z"))
                        .has_value());
        const QByteArray written = read(QStringLiteral("chores/r.ics"));
        EXPECT_EQ(withPrefix(written, "DUE"), QStringList({ "DUE:20270725T090000Z" }));
        QByteArrayList kept;
        // mid(7) drops "EXDATE:". Values from every EXDATE line are collected in order, so all 501
        // must be written back, whether on one line or several.
        for (const QString& line : withPrefix(written, "EXDATE:"))
            kept += line.mid(7).toLatin1().split(',');
        EXPECT_EQ(kept, excluded);
    }
}

// Each refusal leaves the file byte for byte as it was: changed since it was read, a write that
// fails partway, content the parser could not read, an item over a parser bound, and a file that
// does not exist.
TEST_F(CalendarFolder, CompletionRefusesAndLeavesTheFileAlone)
{
    const QByteArray original = todo("UID:1\r\nSUMMARY:Bins\r\nDUE:20260310T070000Z\r\n");
    write(QStringLiteral("chores/a.ics"), original);
    auto store = open();
    ASSERT_TRUE(store->reminder(QStringLiteral("chores/a.ics")).has_value());

    // Changed by someone else since it was read.
    const QByteArray theirs = todo("UID:1\r\nSUMMARY:Bins, edited elsewhere\r\nDUE:20260310T070000Z\r\n");
    write(QStringLiteral("chores/a.ics"), theirs);
    // The store last read the original text, and the file now holds different text, so the save is
    // refused with a message.
    auto refused = store->saveCompletedReminder(QStringLiteral("chores/a.ics"), at("2026-03-10T08:00:00Z"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_FALSE(refused.error().isEmpty());
    EXPECT_EQ(read(QStringLiteral("chores/a.ics")), theirs);

    // A write that fails half-way: the file keeps its content.
    ASSERT_TRUE(store->reminder(QStringLiteral("chores/a.ics")).has_value());
    // The file size limit drops to 16 bytes, so the write fails. SIGXFSZ is ignored so the process
    // gets an error instead of being killed. Both are restored right after the call, before any
    // assertion can return early.
    struct rlimit saved { };
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    auto failed = store->saveCompletedReminder(QStringLiteral("chores/a.ics"), at("2026-03-10T08:00:00Z"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(read(QStringLiteral("chores/a.ics")), theirs);
    // Hidden files are listed too, so no other file is left beside a.ics.
    EXPECT_EQ(QDir(root + QStringLiteral("/chores")).entryList(QDir::Files | QDir::Hidden),
        QStringList({ "a.ics" }));

    // Content the parser could not read would be lost by writing: refused.
    const QByteArray odd = todo("UID:1\r\nSUMMARY:Odd\r\nDUE:20260310T070000Z\r\nDTSTART:not-a-date\r\n");
    write(QStringLiteral("chores/a.ics"), odd);
    ASSERT_TRUE(store->reminder(QStringLiteral("chores/a.ics")).has_value());
    EXPECT_FALSE(
        store->saveCompletedReminder(QStringLiteral("chores/a.ics"), at("2026-03-10T08:00:00Z")).has_value());
    EXPECT_EQ(read(QStringLiteral("chores/a.ics")), odd);

    // An item of the file past a bound is not read whole, so neither is the file: not written.
    QByteArrayList excluded;
    // One date more than maximumExcludedDates, set on a second to-do: the to-do asked for is fine,
    // but the file is not read whole.
    for (int n = 0; n <= CalendarItemParser::maximumExcludedDates; ++n)
        excluded.append(QDate(2026, 3, 11).addDays(n).toString(QStringLiteral("yyyyMMdd")).toLatin1());
    const QByteArray beside
        = calendar("BEGIN:VTODO\r\nUID:1\r\nSUMMARY:Bins\r\nDUE:20260310T070000Z\r\nEND:VTODO\r\n"
                   "BEGIN:VTODO\r\nUID:2\r\nDUE;VALUE=DATE:20260310\r\nRRULE:FREQ=DAILY\r\n"
                   "EXDATE;VALUE=DATE:"
            + excluded.join(',') + "\r\nEND:VTODO\r\n");
    write(QStringLiteral("chores/a.ics"), beside);
    ASSERT_TRUE(store->reminder(QStringLiteral("chores/a.ics")).has_value());
    EXPECT_FALSE(
        store->saveCompletedReminder(QStringLiteral("chores/a.ics"), at("2026-03-10T08:00:00Z")).has_value());
    EXPECT_EQ(read(QStringLiteral("chores/a.ics")), beside);

    // A file that does not exist cannot be completed.
    EXPECT_FALSE(store->saveCompletedReminder(QStringLiteral("chores/none.ics"), at("2026-03-10T08:00:00Z"))
                     .has_value());
}

TEST_F(CalendarFolder, ReadOnlyListsSayTheyCannotBeChanged)
{
    if (test::Unprivileged::ranInChild()) return;
    write(QStringLiteral("feed/a.ics"), todo("UID:1\r\nSUMMARY:Bins\r\nDUE:20260310T070000Z\r\n"));
    // Owner read and execute only: the folder can be listed and read but not written.
    QFile::setPermissions(root + QStringLiteral("/feed"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    auto store = open();
    const auto lists = store->calendars(CalendarEntityType::reminder);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_FALSE(lists[0].allowsContentModifications);
    EXPECT_FALSE(store->reminder(QStringLiteral("feed/a.ics"))->calendarAllowsContentModifications);
    // Write permission comes back so the temporary directory can delete the folder's contents
    // afterwards.
    QFile::setPermissions(root + QStringLiteral("/feed"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
