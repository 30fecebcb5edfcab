/*
 * Tests the desktop calendar store through the DesktopCalendars fixture, which adds sources and
 * feeds them events before open builds the store for the window from `from` to `to`. Calendars are
 * found by their identifier, which is the source's uid after an eds: prefix.
 */
#include "DesktopCalendarFixture.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

const TimePoint from = at("2026-03-09T00:00:00Z");
const TimePoint to = at("2026-03-16T00:00:00Z");

// Returns a pointer into list, so it stays valid only while that list lives.
const CalendarStoreCalendar* find(const QList<CalendarStoreCalendar>& list, const QString& id)
{
    for (const auto& c : list) {
        if (c.identifier == id) return &c;
    }
    return nullptr;
}

// Builds sorted lines of title, start and end, so the order in which events come back does not
// matter; each event must have both dates.
QStringList summary(const QList<CalendarStoreEvent>& events)
{
    QStringList out;
    for (const auto& e : events)
        out.append(e.title.value_or(QString()) + u' ' + iso(*e.startDate) + u' ' + iso(*e.endDate));
    out.sort();
    return out;
}

} // namespace

TEST_F(DesktopCalendars, ListsEnabledCalendarsAndTaskListsWithTheirDetails)
{
    const QString work = addSource("Work", false, "#3465a4");
    const QString chores = addSource("Chores", true);
    // This source is created with its last flag false and must appear in neither list.
    const QString hidden = addSource("Hidden", false, nullptr, false);
    auto store = open(from, to);
    EXPECT_EQ(store->authorizationStatus(CalendarEntityType::event), CalendarAuthorizationStatus::fullAccess);
    EXPECT_EQ(store->unavailableReason(), std::nullopt);

    const auto calendars = store->calendars(CalendarEntityType::event);
    const auto lists = store->calendars(CalendarEntityType::reminder);
    const CalendarStoreCalendar* w = find(calendars, QStringLiteral("eds:") + work);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title, QStringLiteral("Work"));
    EXPECT_EQ(w->sourceTitle, QStringLiteral("On This Computer"));
    EXPECT_EQ(w->color, QStringLiteral("#3465a4"));
    EXPECT_TRUE(w->allowsContentModifications);
    EXPECT_FALSE(w->isSubscribed);
    // A source is listed as a calendar or as a task list, never both.
    EXPECT_EQ(find(lists, QStringLiteral("eds:") + work), nullptr);
    const CalendarStoreCalendar* c = find(lists, QStringLiteral("eds:") + chores);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->title, QStringLiteral("Chores"));
    EXPECT_EQ(find(calendars, QStringLiteral("eds:") + chores), nullptr);
    EXPECT_EQ(find(calendars, QStringLiteral("eds:") + hidden), nullptr);
}

TEST_F(DesktopCalendars, ReadsTheEventsOfTheWindow)
{
    const QString uid = addSource("Meetings");
    ECalClient* c = client(uid);
    receive(c, event("UID:one\r\nSUMMARY:Standup\r\nDTSTART:20260310T090000Z\r\nDTEND:20260310T091500Z\r\n"));
    // This event lies outside the window and must not come back.
    receive(c, event("UID:far\r\nSUMMARY:Far away\r\nDTSTART:20260610T090000Z\r\nDTEND:20260610T091500Z\r\n"));
    auto store = open(from, to);
    const auto events = store->events(from, to, { QStringLiteral("eds:") + uid }, QTimeZone::utc());
    EXPECT_EQ(summary(events), QStringList({ "Standup 2026-03-10T09:00:00Z 2026-03-10T09:15:00Z" }));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].calendarIdentifier, QStringLiteral("eds:") + uid);
    // An event's item id is its calendar's id, followed by a slash and the event's UID.
    EXPECT_EQ(events[0].calendarItemIdentifier, QStringLiteral("eds:") + uid + QStringLiteral("/one"));
    EXPECT_EQ(events[0].calendarTitle, QStringLiteral("Meetings"));
}
