#include "DesktopCalendarFixture.h"
#include "support/LogCapture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <csignal>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

const TimePoint from = at("2026-03-09T00:00:00Z");
const TimePoint to = at("2026-03-16T00:00:00Z");

// Ends a service on the private bus as a crash does; false when it does not run.
bool killService(const char* name)
{
    const auto pid = QDBusConnection::sessionBus().interface()->servicePid(QString::fromLatin1(name));
    if (!pid.isValid() || pid.value() == 0) return false;
    return ::kill(pid_t(pid.value()), SIGKILL) == 0;
}

// A local calendar written as the desktop's settings or a sync tool leave it while the service
// is down: its key file in the service's list, and its events where the local backend keeps them.
void writeLocalCalendar(const QString& uid, const char* title, const QByteArray& events)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/evolution/calendar/") + uid;
    ASSERT_TRUE(QDir().mkpath(data));
    QFile calendar(data + QStringLiteral("/calendar.ics"));
    ASSERT_TRUE(calendar.open(QIODevice::WriteOnly));
    calendar.write(events);
    calendar.close();
    QFile source(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/evolution/sources/") + uid
        + QStringLiteral(".source"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(QByteArray("[Data Source]\nDisplayName=") + title
        + "\nEnabled=true\nParent=local-stub\n\n[Calendar]\nBackendName=local\n");
}

// Whether the store logged a line with these words under its category.
bool logged(const test::LogCapture& log, const char* words)
{
    const QStringList lines = log.containing(QLatin1StringView(words));
    return std::any_of(lines.cbegin(), lines.cend(),
        [](const QString& line) { return line.startsWith(u"vantorel.platform: "); });
}

} // namespace

// The calendar factory killed while the store follows a calendar: the loss is logged and shown
// against the calendar, the store connects again once the factory is back (here started by the
// bus when a client asks for it), reads again, and follows what changes afterwards: an event
// added to the calendar it had, a calendar added, a calendar removed.
TEST_F(DesktopCalendars, FollowsTheCalendarFactoryDyingAndComingBack)
{
    test::LogCapture log;
    auto logHas = [&](const char* words) { return logged(log, words); };

    const QString first = addSource("Before the crash");
    receive(client(first),
        event("UID:kept\r\nSUMMARY:Kept\r\nDTSTART:20260310T090000Z\r\nDTEND:20260310T091500Z\r\n"));
    auto store = open(from, to);
    const QString firstId = QStringLiteral("eds:") + first;
    auto listed = [&](const QString& id) {
        return sortedTitles(store->events(from, to, { id }, QTimeZone::utc()));
    };
    auto calendar = [&](const QString& id) -> std::optional<CalendarStoreCalendar> {
        for (const auto& c : store->calendars(CalendarEntityType::event)) {
            if (c.identifier == id) return c;
        }
        return std::nullopt;
    };
    ASSERT_EQ(listed(firstId), QStringList({ "Kept" }));
    ASSERT_TRUE(calendar(firstId));
    EXPECT_FALSE(calendar(firstId)->unreadableReason);

    ASSERT_TRUE(killService("org.gnome.evolution.dataserver.Calendar8"));
    // The loss is logged and said where the calendars are listed; what was read stays listed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return logHas("lost the calendar Before the crash"); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto c = calendar(firstId);
            return (c && c->unreadableReason) || logHas("is back");
        },
        30000));
    EXPECT_EQ(listed(firstId), QStringList({ "Kept" }));

    // A client of our own brings the factory back; the store connects again and sees changes.
    receive(client(first),
        event("UID:after\r\nSUMMARY:After\r\nDTSTART:20260311T090000Z\r\nDTEND:20260311T091500Z\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed(firstId) == QStringList({ "After", "Kept" }); }, 60000))
        << listed(firstId).join(u',').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return logHas("is back"); }, 30000));
    ASSERT_TRUE(calendar(firstId));
    EXPECT_FALSE(calendar(firstId)->unreadableReason);

    const QString second = addSource("After the crash");
    const QString secondId = QStringLiteral("eds:") + second;
    receive(client(second),
        event("UID:new\r\nSUMMARY:New calendar\r\nDTSTART:20260312T090000Z\r\nDTEND:20260312T091500Z\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed(secondId) == QStringList({ "New calendar" }); }, 60000));

    ASSERT_TRUE(e_source_remove_sync(source(first), nullptr, nullptr));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !calendar(firstId) && listed(firstId).isEmpty(); }, 30000));
    EXPECT_EQ(listed(secondId), QStringList({ "New calendar" }));
}

// The service's list of calendars killed while the store follows its calendars (after the
// calendar factory, as when the desktop shuts the whole service down): the loss is logged, the
// store starts the list again on its own where nobody else asks for it, reads it again, and
// follows it afterwards: a calendar added is read, one enabled is read, one disabled and one
// removed go with their events. A calendar added while the list was down is read once it is back.
TEST_F(DesktopCalendars, FollowsTheListOfCalendarsDyingAndComingBack)
{
    test::LogCapture log;
    auto logHas = [&](const char* words) { return logged(log, words); };
    auto item = [](const char* uid, const char* day) {
        return event(QByteArray("UID:") + uid + "\r\nSUMMARY:" + uid + "\r\nDTSTART:202603" + day
            + "T090000Z\r\nDTEND:202603" + day + "T091500Z\r\n");
    };

    const QString kept = addSource("Kept");
    receive(client(kept), item("kept", "10"));
    const QString removed = addSource("Removed");
    receive(client(removed), item("removed", "11"));
    const QString disabled = addSource("Disabled");
    receive(client(disabled), item("disabled", "12"));
    const QString enabled = addSource("Enabled", false, nullptr, false);
    receive(client(enabled), item("enabled", "13"));

    const QString addedWhileDown = QStringLiteral("vantorel-added-while-down");
    QStringList mine { kept, removed, disabled, enabled, addedWhileDown };
    auto store = open(from, to);
    // The events of this test's calendars among those the store lists.
    auto listed = [&] {
        QStringList ids;
        for (const auto& c : store->calendars(CalendarEntityType::event)) {
            if (mine.contains(c.identifier.mid(4))) ids.append(c.identifier);
        }
        return sortedTitles(store->events(from, to, ids, QTimeZone::utc()));
    };
    ASSERT_EQ(listed(), QStringList({ "disabled", "kept", "removed" }));

    ASSERT_TRUE(killService("org.gnome.evolution.dataserver.Calendar8"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logHas("calendar Kept is back"); }, 60000));
    ASSERT_TRUE(killService("org.gnome.evolution.dataserver.Sources5"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return logHas("list of calendars stopped"); }, 30000));
    writeLocalCalendar(addedWhileDown, "Added while down", item("addedWhileDown", "09"));
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.gnome.evolution.dataserver.Sources5")))
        << "the list of calendars was started again before the calendar was written";
    // Nothing here asks for the list: the store brings it back and reads it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return logHas("list of calendars is back"); }, 90000));
    EXPECT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.gnome.evolution.dataserver.Sources5")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return listed() == QStringList({ "addedWhileDown", "disabled", "kept", "removed" }); }, 60000))
        << listed().join(u',').toStdString();

    // The list as it is now is followed.
    g_object_unref(registry);
    GError* error = nullptr;
    registry = e_source_registry_new_sync(nullptr, &error);
    ASSERT_NE(registry, nullptr) << (error ? error->message : "");
    const QString added = addSource("Added");
    mine.append(added);
    receive(client(added), item("added", "14"));
    ESource* on = source(enabled);
    ASSERT_NE(on, nullptr);
    e_source_set_enabled(on, TRUE);
    ASSERT_TRUE(e_source_write_sync(on, nullptr, nullptr));
    ESource* off = source(disabled);
    ASSERT_NE(off, nullptr);
    e_source_set_enabled(off, FALSE);
    ASSERT_TRUE(e_source_write_sync(off, nullptr, nullptr));
    ASSERT_TRUE(e_source_remove_sync(source(removed), nullptr, nullptr));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return listed() == QStringList({ "added", "addedWhileDown", "enabled", "kept" }); }, 90000))
        << listed().join(u',').toStdString();
}
