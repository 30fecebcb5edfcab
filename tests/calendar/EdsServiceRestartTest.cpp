#include "DesktopCalendarFixture.h"
#include "support/LogCapture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <csignal>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

const TimePoint from = at("2026-03-09T00:00:00Z");
const TimePoint to = at("2026-03-16T00:00:00Z");

QStringList titles(const QList<CalendarStoreEvent>& events)
{
    QStringList out;
    for (const auto& e : events)
        out.append(e.title.value_or(QString()));
    out.sort();
    return out;
}

// Ends a service on the private bus as a crash does; false when it does not run.
bool killService(const char* name)
{
    const auto pid = QDBusConnection::sessionBus().interface()->servicePid(QString::fromLatin1(name));
    if (!pid.isValid() || pid.value() == 0) return false;
    return ::kill(pid_t(pid.value()), SIGKILL) == 0;
}

} // namespace

// The calendar factory killed while the store follows a calendar: the loss is logged and shown
// against the calendar, the store connects again once the factory is back (here started by the
// bus when a client asks for it), reads again, and follows what changes afterwards: an event
// added to the calendar it had, a calendar added, a calendar removed.
TEST_F(DesktopCalendars, FollowsTheCalendarFactoryDyingAndComingBack)
{
    test::LogCapture log;
    auto logHas = [&](const char* words) {
        const QStringList lines = log.containing(QLatin1StringView(words));
        return std::any_of(lines.cbegin(), lines.cend(),
            [](const QString& line) { return line.startsWith(u"vantorel.platform: "); });
    };

    const QString first = addSource("Before the crash");
    receive(client(first),
        event("UID:kept\r\nSUMMARY:Kept\r\nDTSTART:20260310T090000Z\r\nDTEND:20260310T091500Z\r\n"));
    auto store = open(from, to);
    const QString firstId = QStringLiteral("eds:") + first;
    auto listed = [&](const QString& id) {
        return titles(store->events(from, to, { id }, QTimeZone::utc()));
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
