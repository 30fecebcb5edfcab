/*
 * Tests ChimeStore, which keeps chime schedules as a JSON array under one UserDefaults key: it
 * loads them, validates and saves them, switches and removes them, and lists the enabled
 * schedules' upcoming occurrences merged by date. Helpers build interval schedules with working
 * hours off and a fresh random id, and encode lists the way the store writes them, so tests can
 * compare stored bytes. Unreadable data leaves the store empty with an error and stays stored
 * until a save succeeds; the refused and failed changes tested leave both the list and the stored
 * bytes as they were. Occurrence tests fix the process zone through TZ.
 */
#include "app/ChimeStore.h"

#include "engine/Json.h"
#include "platform/UserDefaults.h"
#include "support/WallClock.h"

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace vantorel;
using vantorel::test::at;
using vantorel::test::wall;

namespace {

// The one settings key the store reads and writes.
const QString key = QStringLiteral("chimeSchedules");
// Shown whenever stored data cannot be read, whatever the cause.
const QString unreadable
    = QStringLiteral("Saved chimes couldn\u2019t be read. Your saved data hasn\u2019t been changed.");
const QString titleMessage = QStringLiteral("Enter a chime title of up to 200 characters.");
// One message for every schedule rule that fails, whichever it is.
const QString scheduleMessage
    = QStringLiteral("Choose a valid schedule, at least one workday, and different start and end hours.");
// The message for a schedule that cannot be encoded; a failed file write gives a different text
// carrying the system's reason.
const QString saveMessage = QStringLiteral("Your chimes couldn\u2019t be saved. Please try again.");

// Sets the process's time zone for the life of the guard.
class ZoneGuard {
public:
    // Remembers whether TZ was set, and to what, before replacing it.
    explicit ZoneGuard(const char* zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
    }
    ~ZoneGuard()
    {
        // Restores the earlier TZ, or unsets it if there was none, so the zone does not leak into
        // later tests.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
    }
    // Changes the zone mid-test; the destructor still restores the value from before construction.
    void set(const char* zone) { qputenv("TZ", zone); }

private:
    bool m_had;
    QByteArray m_old;
};

// An enabled interval schedule every `minutes` minutes from `anchor`, with working hours switched
// off. Each call draws a new random id, so two results never replace each other on save.
ChimeSchedule schedule(const char* title, TimePoint anchor, qint64 minutes = 60)
{
    WorkHours open;
    open.enabled = false;
    return ChimeSchedule { QUuid::createUuid(), QString::fromUtf8(title), true, ChimeSchedule::Mode::interval,
        minutes, anchor, {}, open, std::nullopt, std::nullopt };
}

QStringList titles(const QList<ChimeSchedule>& list)
{
    QStringList out;
    for (const ChimeSchedule& s : list)
        out.append(s.title);
    return out;
}

// Encodes a list as the store is expected to write it, so stored bytes can be compared exactly.
QByteArray encoded(const QList<ChimeSchedule>& list)
{
    QJsonArray array;
    for (const ChimeSchedule& s : list)
        array.append(s.toJson().value());
    return Json::compact(array);
}

} // namespace

TEST(ChimeStore, LoadsWhatIsStored)
{
    UserDefaults defaults(QString {});
    {
        // A store over a missing key has no schedules and no error.
        ChimeStore empty(defaults);
        EXPECT_TRUE(empty.schedules().isEmpty());
        EXPECT_FALSE(empty.error().has_value());
    }
    ChimeSchedule a = schedule("Water", 0);
    a.breakDurationSeconds = 4; // stored values are not validated on loading
    const ChimeSchedule b = schedule("Stretch", 0);
    // Stored as data bytes, the form the store reads.
    defaults.setData(key, encoded({ a, b }));
    ChimeStore store(defaults);
    EXPECT_EQ(store.schedules(), (QList<ChimeSchedule> { a, b }));
    EXPECT_FALSE(store.error().has_value());

    // A value of another type cannot be read either: nothing applies, and the user is told that
    // what was saved is unchanged.
    defaults.setString(key, QString::fromLatin1(encoded({ a })));
    ChimeStore wrongType(defaults);
    EXPECT_TRUE(wrongType.schedules().isEmpty());
    EXPECT_EQ(wrongType.error(), QStringLiteral("Saved chimes couldn\u2019t be read. Your saved data hasn\u2019t been changed."));
}

TEST(ChimeStore, UnreadableDataStaysUntilTheNextSave)
{
    const QByteArray good = encoded({ schedule("Water", 0) });
    // Swapping the mode text turns an otherwise valid element into one the store cannot read,
    // while the JSON stays well formed.
    const QByteArray badElement = QByteArray(good).replace("\"interval\"", "\"daily\"");
    for (const QByteArray& bad :
        { QByteArray("not json"), QByteArray("{}"), QByteArray("[1]"), badElement }) {
        SCOPED_TRACE(bad.toStdString());
        UserDefaults defaults(QString {});
        defaults.setData(key, bad);
        ChimeStore store(defaults);
        EXPECT_TRUE(store.schedules().isEmpty());
        EXPECT_EQ(store.error(), unreadable);
        // Reading never rewrites what was stored.
        EXPECT_EQ(defaults.data(key), bad);
        // Nothing was loaded, so no occurrence is enabled.
        EXPECT_TRUE(store.enabledOccurrenceIDs().isEmpty());

        EXPECT_FALSE(store.save(schedule("  ", 0))); // a refused save leaves it too
        EXPECT_EQ(defaults.data(key), bad);

        const ChimeSchedule fresh = schedule("Fresh", 0);
        // The first accepted save replaces the unreadable bytes with the current list, which holds
        // only the new schedule, and clears the error.
        EXPECT_TRUE(store.save(fresh));
        EXPECT_FALSE(store.error().has_value());
        EXPECT_EQ(defaults.data(key), encoded({ fresh }));
    }
}

TEST(ChimeStore, SavedSchedulesSurviveARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    // A fractional anchor checks that the full value survives the round trip through the file.
    ChimeSchedule hourly = schedule("Top of the hour", 812'345'678.5);
    hourly.mode = ChimeSchedule::Mode::hourly;
    hourly.minutesOfHour = { 0, 30 };
    // Default working hours replace the switched-off ones, so they too must survive reopening.
    hourly.hours = WorkHours();
    hourly.presentation = ChimeSchedule::Presentation::notification;
    hourly.breakDurationSeconds = 300;
    {
        UserDefaults defaults(path);
        ChimeStore store(defaults);
        ASSERT_TRUE(store.save(hourly));
        ASSERT_TRUE(store.save(schedule("Water", 0)));
    }
    // A second UserDefaults on the same file stands for a restart.
    UserDefaults reopened(path);
    ChimeStore store(reopened);
    EXPECT_EQ(titles(store.schedules()), (QStringList { "Top of the hour", "Water" }));
    EXPECT_EQ(store.schedules().first(), hourly);
}

TEST(ChimeStore, TitleRules)
{
    UserDefaults defaults(QString {});
    ChimeStore store(defaults);
    const QString twoHundred(200, QLatin1Char('a'));
    // "e" and a combining accent make one character.
    const QString twoHundredAccented = QString(QStringLiteral("e\u0301")).repeated(200);
    // `stored` is the title expected after trimming, or nullopt when the save must be refused.
    struct Case {
        QString title;
        std::optional<QString> stored;
    };
    const Case cases[] = {
        { QStringLiteral("   "), std::nullopt },
        { QStringLiteral("\n\t "), std::nullopt },
        { QString(), std::nullopt },
        { QString(201, QLatin1Char('a')), std::nullopt },
        { QStringLiteral("  ") + QString(201, QLatin1Char('a')) + QStringLiteral("  "), std::nullopt },
        { QStringLiteral("  ") + twoHundred + QStringLiteral("\n"), twoHundred },
        { twoHundredAccented, twoHundredAccented },
        { QStringLiteral(" Stand up "), QStringLiteral("Stand up") },
    };
    // Whitespace is trimmed at both ends before the length is measured: 201 letters wrapped in
    // spaces are still refused, while 200 letters after two spaces and before a newline are kept
    // as the bare 200. Blank and whitespace-only titles are refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // Cleared per case so a refused case is checked against its own message, not one left from
        // before.
        store.setError(std::nullopt);
        ChimeSchedule s = schedule("", 0);
        s.title = c.title;
        EXPECT_EQ(store.save(s), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(store.schedules().last().title, *c.stored);
            EXPECT_FALSE(store.error().has_value());
        } else {
            EXPECT_EQ(store.error(), titleMessage);
        }
    }
    // The three accepted titles each came with a new id, so they were appended rather than
    // replaced.
    EXPECT_EQ(store.schedules().size(), 3);
}

TEST(ChimeStore, ScheduleRules)
{
    struct Case {
        const char* name;
        void (*change)(ChimeSchedule&);
        bool accepted;
    };
    using Mode = ChimeSchedule::Mode;
    // Rules these cases fix: interval 1 to 1440 minutes, checked in hourly mode too; hourly needs
    // at least one minute from 0 to 59, while interval mode ignores those minutes; enabled working
    // hours need weekdays, a non-zero span and minutes below 60; switched-off hours may lack
    // weekdays or span nothing, but still need weekdays 1 to 7 and hours 0 to 23; breaks run 5 to
    // 3600 seconds whatever the interval; any unknown presentation is refused, even an empty one.
    const Case cases[] = {
        { "plain interval", [](ChimeSchedule&) {}, true },
        { "interval 0", [](ChimeSchedule& s) { s.intervalMinutes = 0; }, false },
        { "interval 1441", [](ChimeSchedule& s) { s.intervalMinutes = 1441; }, false },
        { "interval 1440", [](ChimeSchedule& s) { s.intervalMinutes = 1440; }, true },
        { "interval 1, break 5",
            [](ChimeSchedule& s) {
                s.intervalMinutes = 1;
                s.breakDurationSeconds = 5;
            },
            true },
        { "hourly with interval 0",
            [](ChimeSchedule& s) {
                s.mode = Mode::hourly;
                s.minutesOfHour = { 0 };
                s.intervalMinutes = 0;
            },
            false },
        { "hourly",
            [](ChimeSchedule& s) {
                s.mode = Mode::hourly;
                s.minutesOfHour = { 0, 59 };
            },
            true },
        { "hourly without minutes", [](ChimeSchedule& s) { s.mode = Mode::hourly; }, false },
        { "hourly minute 60",
            [](ChimeSchedule& s) {
                s.mode = Mode::hourly;
                s.minutesOfHour = { 0, 60 };
            },
            false },
        { "hourly minute -1",
            [](ChimeSchedule& s) {
                s.mode = Mode::hourly;
                s.minutesOfHour = { -1 };
            },
            false },
        { "interval ignores its minutes", [](ChimeSchedule& s) { s.minutesOfHour = { 99 }; }, true },
        { "enabled hours valid", [](ChimeSchedule& s) { s.hours = WorkHours(); }, true },
        { "enabled hours without length",
            [](ChimeSchedule& s) {
                s.hours = WorkHours();
                s.hours.endHour = 9;
            },
            false },
        { "enabled hours without weekdays",
            [](ChimeSchedule& s) {
                s.hours = WorkHours();
                s.hours.weekdays = {};
            },
            false },
        { "enabled hours minute 60",
            [](ChimeSchedule& s) {
                s.hours = WorkHours();
                s.hours.endMinute = 60;
            },
            false },
        { "disabled hours without weekdays", [](ChimeSchedule& s) { s.hours.weekdays = {}; }, true },
        { "disabled hours weekday 0",
            [](ChimeSchedule& s) {
                s.hours.weekdays = { 0, 2 };
            },
            false },
        { "disabled hours weekday 8", [](ChimeSchedule& s) { s.hours.weekdays = { 8 }; }, false },
        { "disabled hours end 24", [](ChimeSchedule& s) { s.hours.endHour = 24; }, false },
        { "disabled hours start -1", [](ChimeSchedule& s) { s.hours.startHour = -1; }, false },
        { "disabled hours equal", [](ChimeSchedule& s) { s.hours.endHour = s.hours.startHour; }, true },
        { "break 4", [](ChimeSchedule& s) { s.breakDurationSeconds = 4; }, false },
        { "break 5", [](ChimeSchedule& s) { s.breakDurationSeconds = 5; }, true },
        { "break 3600", [](ChimeSchedule& s) { s.breakDurationSeconds = 3600; }, true },
        { "break 3601", [](ChimeSchedule& s) { s.breakDurationSeconds = 3601; }, false },
        { "full screen", [](ChimeSchedule& s) { s.presentation = ChimeSchedule::Presentation::fullscreen; }, true },
        { "notification", [](ChimeSchedule& s) { s.presentation = ChimeSchedule::Presentation::notification; }, true },
        { "empty presentation", [](ChimeSchedule& s) { s.unknownPresentation = QString(); }, false },
        { "other presentation", [](ChimeSchedule& s) { s.unknownPresentation = QStringLiteral("Fullscreen"); },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store per case, so each result depends on that case alone.
        UserDefaults defaults(QString {});
        ChimeStore store(defaults);
        ChimeSchedule s = schedule("Chime", 0);
        c.change(s);
        EXPECT_EQ(store.save(s), c.accepted);
        EXPECT_EQ(store.schedules().size(), c.accepted ? 1 : 0);
        // A refused schedule never reaches the settings key.
        EXPECT_EQ(defaults.contains(key), c.accepted);
        EXPECT_EQ(store.error(), c.accepted ? std::nullopt : std::optional(scheduleMessage));
    }
}

TEST(ChimeStore, SaveReplacesInPlaceOrAppends)
{
    UserDefaults defaults(QString {});
    ChimeStore store(defaults);
    QSignalSpy changes(&store, &ChimeStore::schedulesChanged);
    const ChimeSchedule a = schedule("A", 0), b = schedule("B", 0), c = schedule("C", 0);
    for (const ChimeSchedule& s : { a, b, c })
        ASSERT_TRUE(store.save(s));
    ChimeSchedule renamed = b;
    renamed.title = QStringLiteral("B2");
    // Same id as b, so it replaces b where it stands rather than moving to the end.
    ASSERT_TRUE(store.save(renamed));
    EXPECT_EQ(titles(store.schedules()), (QStringList { "A", "B2", "C" }));
    // One change signal per accepted save: three appends and the replacement.
    EXPECT_EQ(changes.size(), 4);
    // The stored bytes mirror the list in memory.
    EXPECT_EQ(defaults.data(key), encoded(store.schedules()));
}

TEST(ChimeStore, EnableSwitch)
{
    UserDefaults defaults(QString {});
    ChimeSchedule broken = schedule("Broken", 0);
    broken.breakDurationSeconds = 4;
    const ChimeSchedule fine = schedule("Fine", 0);
    defaults.setData(key, encoded({ broken, fine }));
    // Loading does not validate, so the too-short break of "Broken" is accepted here.
    ChimeStore store(defaults);

    // Switching off is kept on the schedule itself, and only enabled schedules contribute
    // occurrence ids, each with the "break:chime:" prefix.
    store.setEnabled(fine.id, false);
    EXPECT_FALSE(store.schedules()[1].enabled);
    EXPECT_EQ(store.enabledOccurrenceIDs(), QSet<QString> { broken.occurrenceID() });
    EXPECT_TRUE(store.enabledOccurrenceIDs().begin()->startsWith(u"break:chime:"));

    // A stored schedule that no longer passes validation can still be switched off, but not on.
    store.setError(QStringLiteral("old"));
    // Switching off skips validation, keeps the invalid break, saves, and clears the old error.
    store.setEnabled(broken.id, false);
    EXPECT_FALSE(store.schedules()[0].enabled);
    EXPECT_EQ(store.schedules()[0].breakDurationSeconds, 4);
    EXPECT_FALSE(store.error().has_value());
    EXPECT_TRUE(store.enabledOccurrenceIDs().isEmpty());
    const QByteArray before = *defaults.data(key);
    EXPECT_EQ(before, encoded(store.schedules()));
    // Switching on validates first: the schedule stays off, the rule message is set and the stored
    // bytes are untouched.
    store.setEnabled(broken.id, true);
    EXPECT_FALSE(store.schedules()[0].enabled);
    EXPECT_EQ(store.error(), scheduleMessage);
    EXPECT_EQ(defaults.data(key), before);

    store.setError(std::nullopt);
    // An unknown id changes nothing and sets no error.
    store.setEnabled(QUuid::createUuid(), false);
    EXPECT_FALSE(store.error().has_value());
    EXPECT_EQ(defaults.data(key), before);
}

TEST(ChimeStore, RemoveDropsEveryScheduleWithTheId)
{
    UserDefaults defaults(QString {});
    const ChimeSchedule a = schedule("A", 0), b = schedule("B", 0);
    // The twin shares a's id; stored data can hold such duplicates, and remove() drops all of
    // them.
    ChimeSchedule twin = a;
    twin.title = QStringLiteral("A again");
    defaults.setData(key, encoded({ a, b, twin }));
    ChimeStore store(defaults);
    // A successful removal clears an earlier error.
    store.setError(QStringLiteral("old"));
    store.remove(a.id);
    EXPECT_EQ(titles(store.schedules()), QStringList { "B" });
    EXPECT_FALSE(store.error().has_value());
    // An unknown id leaves the list as it was.
    store.remove(QUuid::createUuid());
    EXPECT_EQ(titles(store.schedules()), QStringList { "B" });
    EXPECT_EQ(defaults.data(key), encoded({ b }));
}

TEST(ChimeStore, FailedStoresChangeNothing)
{
    // An anchor with no stored form cannot be encoded.
    UserDefaults defaults(QString {});
    ChimeStore store(defaults);
    ASSERT_TRUE(store.save(schedule("Kept", 0)));
    const QByteArray before = *defaults.data(key);
    QSignalSpy changes(&store, &ChimeStore::schedulesChanged);
    EXPECT_FALSE(store.save(schedule("Nowhere", std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(store.error(), saveMessage);
    EXPECT_EQ(titles(store.schedules()), QStringList { "Kept" });
    EXPECT_EQ(defaults.data(key), before);
    // A failed save emits no change signal.
    EXPECT_EQ(changes.size(), 0);

    // A settings file that cannot be written: the save is reported as failed, not as done.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A plain file takes the place of the directory the settings file needs, so the write fails
    // with the system's "Not a directory" reason.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UserDefaults unwritable(dir.filePath(QStringLiteral("file/settings.json")));
    ChimeStore stuck(unwritable);
    EXPECT_FALSE(stuck.save(schedule("Lost", 0)));
    ASSERT_TRUE(stuck.error());
    EXPECT_TRUE(stuck.error()->startsWith(QStringLiteral("Your chimes couldn\u2019t be saved: ")));
    // The store's message adds that reason after a colon; the stream prints it if the check fails.
    EXPECT_TRUE(stuck.error()->contains(QStringLiteral("Not a directory"))) << stuck.error()->toStdString();
    // The failed write leaves the store empty, as if the save never happened.
    EXPECT_TRUE(stuck.schedules().isEmpty());
    EXPECT_FALSE(unwritable.contains(key));
}

TEST(ChimeStore, OccurrencesAreCachedForThirtySeconds)
{
    // Occurrence times depend on the process zone, set here for the test and restored after it.
    ZoneGuard zone("Asia/Kolkata");
    const QTimeZone kolkata("Asia/Kolkata");
    UserDefaults defaults(QString {});
    ChimeStore store(defaults);
    // Every minute: the window's first chime moves as the clock passes a minute boundary.
    ASSERT_TRUE(store.save(schedule("Minutely", 0, 1)));
    const TimePoint now = at(kolkata, 2026, 12, 14, 10, 5, 50);
    // Formats the first occurrence's date as wall time in Kolkata.
    auto first = [&](TimePoint t) { return wall(store.occurrences(t).first().date, kolkata); };
    EXPECT_EQ(first(now), "2026-12-14 10:01:00");
    // now + 29 is within 30 s of the time the list was computed for, so the cached list comes
    // back.
    EXPECT_EQ(first(now + 29), "2026-12-14 10:01:00"); // cached
    const QList<AlertOccurrence> held = store.occurrences(now + 29);
    // At now + 30 the cache has expired and the first chime moves on to 10:02.
    EXPECT_EQ(first(now + 30), "2026-12-14 10:02:00"); // recomputed
    EXPECT_EQ(wall(held.first().date, kolkata), "2026-12-14 10:01:00"); // a list handed out stays as it was
    // A time before the cached one is not served from the cache, so now − 60 recomputes; now − 50
    // is then 10 s after that and is served from it.
    EXPECT_EQ(first(now - 60), "2026-12-14 10:00:00"); // clock set back
    EXPECT_EQ(first(now - 50), "2026-12-14 10:00:00"); // cached again

    // A save makes the next call recompute.
    ChimeSchedule hourly = schedule("Hourly", 0);
    hourly.mode = ChimeSchedule::Mode::hourly;
    hourly.minutesOfHour = { 0 };
    ASSERT_TRUE(store.save(hourly));
    // now − 49 would still hit the list computed at now − 60; the save discarded it, so the new
    // schedule appears.
    const auto after = store.occurrences(now - 49);
    // The hourly schedule contributes 48 occurrences to the list.
    EXPECT_EQ(std::count_if(
                  after.begin(), after.end(), [](const AlertOccurrence& o) { return o.title == u"Hourly"; }),
        48);
}

TEST(ChimeStore, ZoneChangeRecomputes)
{
    ZoneGuard zone("Asia/Kolkata");
    UserDefaults defaults(QString {});
    ChimeStore store(defaults);
    ChimeSchedule hourly = schedule("Hourly", 0);
    hourly.mode = ChimeSchedule::Mode::hourly;
    hourly.minutesOfHour = { 0 };
    ASSERT_TRUE(store.save(hourly));
    // 10:20 UTC is 15:50 in Kolkata, five and a half hours ahead.
    const TimePoint now = at(QTimeZone::utc(), 2026, 12, 14, 10, 20);
    const auto inKolkata = store.occurrences(now);
    ASSERT_FALSE(inKolkata.isEmpty());
    // A local top of the hour in Kolkata falls at half past in UTC, so the first chime is 10:30
    // UTC.
    EXPECT_EQ(wall(inKolkata.first().date, QTimeZone::utc()), "2026-12-14 10:30:00");
    zone.set("UTC");
    // Only one second later, well inside the cache time, yet the new zone forces a recomputation
    // and the first chime moves to 11:00 UTC.
    const auto inUtc = store.occurrences(now + 1);
    ASSERT_FALSE(inUtc.isEmpty());
    EXPECT_EQ(wall(inUtc.first().date, QTimeZone::utc()), "2026-12-14 11:00:00");
}

TEST(ChimeStore, OccurrencesOfAllSchedulesMergedByDate)
{
    ZoneGuard zone("Asia/Kolkata");
    UserDefaults defaults(QString {});
    ChimeStore store(defaults);
    const TimePoint anchor = at(QTimeZone::utc(), 2026, 12, 14, 9, 0);
    // Disabled and every minute, so any occurrence of it would show at once.
    ChimeSchedule off = schedule("Off", anchor, 1);
    off.enabled = false;
    // Saved out of date order; First is anchored ten minutes before the others.
    for (const ChimeSchedule& s : { schedule("Second", anchor, 30), off, schedule("First", anchor - 600, 30),
             schedule("Third", anchor, 60) })
        ASSERT_TRUE(store.save(s));
    const auto list = store.occurrences(anchor);
    QStringList firstFive;
    for (const AlertOccurrence& o : list.mid(0, 5))
        firstFive.append(o.title);
    // The titles interleave by date rather than by save order: First, anchored ten minutes
    // earlier, leads each half hour.
    EXPECT_EQ(firstFive, (QStringList { "First", "Second", "First", "Second", "Third" }));
    // The two half-hourly schedules give 96 each and the hourly one 48; the disabled schedule adds
    // none.
    EXPECT_EQ(list.size(), 96 + 96 + 48);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
        [](const AlertOccurrence& a, const AlertOccurrence& b) { return a.date < b.date; }));
}
