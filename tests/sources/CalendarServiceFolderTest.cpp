// The calendar service over a real calendar folder.
#include "CalendarServiceFixture.h"
#include "calendar/CalendarFolderStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// Builds a calendar folder in a temporary directory, with one subfolder per calendar. The service
// reads it in Berlin time, with the clock at 06:00 UTC on 29 March 2026.
class ServiceOverFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path() + QStringLiteral("/calendars");
        // Berlin moved its clocks forward at 01:00 UTC; the week ends on 5 April at 06:00 UTC.
        clock.set(at("2026-03-29T06:00:00Z"));
        // A daily standup at 09:30 Berlin from 23 March. The 30 March instance is excluded and the
        // 31 March one is moved to 14:00 under the same UID. After the clock change, 09:30 there
        // is 07:30 UTC.
        write("work/standup.ics",
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:s\r\nSUMMARY:Standup\r\n"
            "DTSTART;TZID=Europe/Berlin:20260323T093000\r\nDURATION:PT15M\r\nRRULE:FREQ=DAILY\r\n"
            "EXDATE;TZID=Europe/Berlin:20260330T093000\r\n"
            "LOCATION:https://zoom.us/j/555\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:s\r\n"
            "RECURRENCE-ID;TZID=Europe/Berlin:20260331T093000\r\nDTSTART;TZID=Europe/"
            "Berlin:20260331T140000\r\n"
            "DURATION:PT15M\r\nSUMMARY:Standup (moved)\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        // An event from 04:00 to 09:00 UTC, already under way at the clock's time.
        write("work/running.ics",
            "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:r\r\nSUMMARY:Offsite\r\nDTSTART:20260329T040000Z\r\n"
            "DTEND:20260329T090000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        // A date-only event on 30 March; it lands at the all-day hour.
        write("work/holiday.ics",
            "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:h\r\nSUMMARY:Holiday\r\nDTSTART;VALUE=DATE:20260330\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n");
        // A to-do due on 29 March with no time; the chores folder holding it is expected as a
        // reminder list.
        write("chores/bins.ics",
            "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:b\r\nSUMMARY:Bins\r\nDUE;VALUE=DATE:20260329\r\n"
            "END:VTODO\r\nEND:VCALENDAR\r\n");
        auto store = std::make_unique<CalendarFolderStore>(root);
        store->setScanLifetime(0);
        store->setWatchedScanLifetime(0);
        service = std::make_unique<CalendarService>(
            std::move(store), std::make_unique<FakeSystemHandoff>(), defaults, clock, DesktopNames(DesktopNames::Desktop::other));
        service->setTimeZone(QTimeZone("Europe/Berlin"));
    }
    void TearDown() override
    {
        service.reset();
    }
    void write(const QString& relative, const QByteArray& text)
    {
        // Paths are relative to root, and the first segment names the calendar folder.
        const QString path = root + u'/' + relative;
        // Creates the calendar subfolder first, since QFile does not create directories.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failing ASSERT_TRUE in a void helper returns only from write; the test itself carries
        // on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir dir;
    QString root;
    UserDefaults defaults { QString() };
    test::FakeClock clock;
    std::unique_ptr<CalendarService> service;
};

// Formats each occurrence as title @ MM-dd HH:mm in UTC and sorts the lines, so the check does not
// depend on the order the service lists them in.
QStringList summary(const QList<AlertOccurrence>& list)
{
    QStringList out;
    for (const auto& o : list) {
        out.append(o.title + QStringLiteral(" @ ")
            + TimePoints::toDateTime(o.date, QTimeZone::utc()).toString(QStringLiteral("MM-dd HH:mm")));
    }
    out.sort();
    return out;
}

} // namespace

TEST_F(ServiceOverFolder, WeekOfEventsAndReminders)
{
    await(service->refresh());
    // Nine occurrences. The 28 March standup ended before the window and the 30 March one is
    // excluded. The 5 April 07:30 UTC instance falls after the window end at 06:00 UTC. Offsite,
    // still running at 06:00, is kept. Holiday and Bins take 09:00 Berlin, which is 07:00 UTC.
    EXPECT_EQ(summary(service->occurrences()),
        QStringList({ "Bins @ 03-29 07:00", "Holiday @ 03-30 07:00", "Offsite @ 03-29 04:00",
            "Standup (moved) @ 03-31 12:00", "Standup @ 03-29 07:30", "Standup @ 04-01 07:30",
            "Standup @ 04-02 07:30", "Standup @ 04-03 07:30", "Standup @ 04-04 07:30" }));
    for (const AlertOccurrence& o : service->occurrences()) {
        if (o.title == u"Standup") {
            ASSERT_TRUE(o.joinURL.has_value());
            EXPECT_EQ(o.joinURL->text(), QStringLiteral("https://zoom.us/j/555"));
            // Every instance of the repeating event shares one id, made from its file path under
            // root.
            EXPECT_EQ(o.id, QStringLiteral("apple:work/standup.ics"));
        }
    }
    QStringList calendars;
    for (const auto& c : service->calendars())
        calendars.append(c.title + (c.isReminder ? QStringLiteral(" (list)") : QString()));
    // Calendars are named after their folders.
    EXPECT_EQ(calendars, QStringList({ "chores (list)", "work" }));
}

TEST_F(ServiceOverFolder, CompletingADateOnlyReminderWritesItsFile)
{
    await(service->refresh());
    AlertOccurrence bins;
    for (const auto& o : service->occurrences())
        if (o.title == u"Bins") bins = o;
    // Reminder ids carry the reminder: prefix and the file path under root.
    ASSERT_EQ(bins.id, QStringLiteral("reminder:chores/bins.ics"));
    EXPECT_TRUE(await(service->completeReminder(bins)));
    EXPECT_EQ(service->error(), std::nullopt);
    QFile f(root + QStringLiteral("/chores/bins.ics"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("STATUS:COMPLETED"));
    // The completion stamp is the fixed clock's time, 06:00 UTC on 29 March.
    EXPECT_TRUE(text.contains("COMPLETED:20260329T060000Z"));
    for (const auto& o : service->occurrences())
        EXPECT_NE(o.title, QStringLiteral("Bins"));
    // Completing the stale alert again: already completed, so it succeeds without a message.
    EXPECT_TRUE(await(service->completeReminder(bins)));
    EXPECT_EQ(service->error(), std::nullopt);
}

// A refresh over an unchanged folder keeps the occurrences it published without making them
// again; whatever else they are made from (the zone, the hours of all-day items, the meeting
// domains) still makes them anew.
TEST_F(ServiceOverFolder, AnUnchangedFolderKeepsItsOccurrencesUntilASettingChanges)
{
    // Written before the first refresh; its link is recognised only once example.org is an allowed
    // meeting domain.
    write("work/review.ics",
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:v\r\nSUMMARY:Review\r\nDTSTART:20260330T120000Z\r\n"
        "DURATION:PT30M\r\nLOCATION:https://video.example.org/room/42\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    auto find = [&](const QString& title) {
        for (const AlertOccurrence& o : service->occurrences())
            if (o.title == title) return o;
        ADD_FAILURE() << "no " << title.toStdString();
        return AlertOccurrence {};
    };
    // Hour of an occurrence in UTC. Berlin is UTC+2 from 29 March, so local 09:00 reads 07:00.
    auto hourOf = [](const AlertOccurrence& o) {
        return TimePoints::toDateTime(o.date, QTimeZone::utc()).toString(QStringLiteral("HH:mm"));
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        bool sameList;
        const char* holiday; // UTC
        const char* bins; // UTC
        const char* reviewLink;
    };
    // Traced: all-day hour 6 puts Holiday at 04:00 UTC, and reminder hour 8 puts Bins at 06:00
    // UTC. Once the zone is UTC, the same hours read 06:00 and 08:00.
    const Step steps[] = {
        { "first read", [] {}, false, "07:00", "07:00", "" },
        { "nothing changed", [] {}, true, "07:00", "07:00", "" },
        { "meeting domain allowed", [&] { defaults.setString("customMeetingDomains", "example.org"); }, false,
            "07:00", "07:00", "https://video.example.org/room/42" },
        { "nothing changed", [] {}, true, "07:00", "07:00", "https://video.example.org/room/42" },
        { "all-day events at six", [&] { defaults.set("allDayEventHour", 6); }, false, "04:00", "07:00",
            "https://video.example.org/room/42" },
        { "dateless reminders at eight", [&] { defaults.set("allDayReminderHour", 8); }, false, "04:00",
            "06:00", "https://video.example.org/room/42" },
        { "another zone", [&] { service->setTimeZone(QTimeZone::utc()); }, false, "06:00", "08:00",
            "https://video.example.org/room/42" },
        { "nothing changed", [] {}, true, "06:00", "08:00", "https://video.example.org/room/42" },
    };
    const AlertOccurrence* before = nullptr;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        await(service->refresh());
        // Pointer equality of the list data tells a kept list from a remade one. The first step
        // compares against null, so it is always false there.
        EXPECT_EQ(service->occurrences().constData() == before, step.sameList);
        before = service->occurrences().constData();
        EXPECT_EQ(hourOf(find("Holiday")), step.holiday);
        EXPECT_EQ(hourOf(find("Bins")), step.bins);
        const AlertOccurrence review = find("Review");
        EXPECT_EQ(review.joinURL ? review.joinURL->text() : QString(), step.reviewLink);
    }
}
