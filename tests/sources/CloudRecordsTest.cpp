/*
 * Checks how cloud calendar records are decoded from JSON: a single event, calendars, sync errors,
 * the whole calendar response and the providers reply. Most tests start from a minimal valid event
 * and change one key. Together they show that required keys must be present, non-null and of the
 * right type, that optional keys may be missing or null, that unknown keys are ignored and that
 * one bad element fails the whole response.
 */
#include "sources/CalendarProvidersResponse.h"
#include "sources/CalendarResponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// Holds only the six keys every event must have.
QJsonObject minimalEvent()
{
    return QJsonObject { { "id", "e1" }, { "title", "Standup" }, { "startAt", "2026-03-01T09:00:00Z" },
        { "endAt", "2026-03-01T09:15:00Z" }, { "calendarId", "cal" }, { "provider", "google" } };
}

// Inserts the key or overwrites an existing one, then decodes.
std::optional<CloudEvent> eventWith(const QString& key, const QJsonValue& value)
{
    QJsonObject object = minimalEvent();
    object.insert(key, value);
    return CloudEvent::fromJson(object);
}

// Removing a required key must make decoding fail.
std::optional<CloudEvent> eventWithout(const QString& key)
{
    QJsonObject object = minimalEvent();
    object.remove(key);
    return CloudEvent::fromJson(object);
}

} // namespace

TEST(CloudRecords, EventReadsEveryField)
{
    // Strings are copied as given: the start keeps its offset and fraction, and "not a url" stays
    // in joinUrls. The unknown "somethingNew" object is ignored.
    const auto event = CloudEvent::fromJson(QJsonDocument::fromJson(R"({
        "id": "e1", "title": "Planning", "startAt": "2026-03-01T09:00:00.250+01:00",
        "endAt": "2026-03-01T10:00:00+01:00", "joinUrl": "https://meet.example/a",
        "joinUrls": ["https://meet.example/b", "not a url"], "calendarId": "cal", "provider": "microsoft",
        "allDay": false, "accepted": true, "attendance": "tentative", "availability": "busy",
        "hasAlarms": true, "location": "Room 1", "notes": "Bring notes", "allDayDate": "2026-03-01",
        "allDayEndDate": "2026-03-02", "somethingNew": {"ignored": true}
    })")
                                                .object());
    ASSERT_TRUE(event);
    CloudEvent expected;
    expected.id = "e1";
    expected.title = "Planning";
    expected.startAt = "2026-03-01T09:00:00.250+01:00";
    expected.endAt = "2026-03-01T10:00:00+01:00";
    expected.joinUrl = "https://meet.example/a";
    expected.joinUrls = QStringList { "https://meet.example/b", "not a url" };
    expected.calendarId = "cal";
    expected.provider = "microsoft";
    expected.allDay = false;
    expected.accepted = true;
    expected.attendance = "tentative";
    expected.availability = "busy";
    expected.hasAlarms = true;
    expected.location = "Room 1";
    expected.notes = "Bring notes";
    expected.allDayDate = "2026-03-01";
    expected.allDayEndDate = "2026-03-02";
    EXPECT_EQ(*event, expected);
}

TEST(CloudRecords, EventOptionalsMayBeMissingOrNull)
{
    const auto minimal = CloudEvent::fromJson(minimalEvent());
    ASSERT_TRUE(minimal);
    EXPECT_FALSE(minimal->joinUrl);
    EXPECT_FALSE(minimal->joinUrls);
    EXPECT_FALSE(minimal->allDay);
    EXPECT_FALSE(minimal->notes);
    // Each optional key set to null must decode to exactly the same event as when the key is
    // missing.
    for (const char* key : { "joinUrl", "joinUrls", "allDay", "accepted", "attendance", "availability",
             "hasAlarms", "location", "notes", "allDayDate", "allDayEndDate" }) {
        SCOPED_TRACE(key);
        const auto event = eventWith(key, QJsonValue::Null);
        ASSERT_TRUE(event);
        EXPECT_EQ(*event, *minimal);
    }
}

TEST(CloudRecords, EventFailsOnAnyWrongTypeOrMissingRequiredKey)
{
    struct Case {
        const char* key;
        QJsonValue value;
    };
    // The cases include a number where a timestamp string is expected and a list that has one
    // non-string element, to show that a single wrong element rejects the event.
    const Case wrongTypes[] = {
        { "id", 7 },
        { "title", true },
        { "startAt", 1700000000 },
        { "endAt", QJsonArray {} },
        { "calendarId", QJsonObject {} },
        { "provider", 1 },
        { "joinUrl", 5 },
        { "joinUrls", "https://a.example" },
        { "joinUrls", QJsonArray { "https://a.example", 1 } },
        { "allDay", "true" },
        { "accepted", 1 },
        { "attendance", false },
        { "availability", 0 },
        { "hasAlarms", "yes" },
        { "location", QJsonArray {} },
        { "notes", QJsonObject {} },
        { "allDayDate", 20260301 },
        { "allDayEndDate", true },
    };
    for (const Case& c : wrongTypes) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(eventWith(c.key, c.value));
    }
    // A required key that is missing or null fails in the same way.
    for (const char* key : { "id", "title", "startAt", "endAt", "calendarId", "provider" }) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(eventWithout(key));
        EXPECT_FALSE(eventWith(key, QJsonValue::Null));
    }
    // A JSON array is not an object, so nothing is decoded from it.
    EXPECT_FALSE(CloudEvent::fromJson(QJsonArray {}));
}

TEST(CloudRecords, CalendarsAndSyncErrorsNeedEveryKey)
{
    // The extra key "x" is ignored.
    EXPECT_EQ(CloudCalendar::fromJson(
                  QJsonObject { { "id", "c" }, { "name", "Work" }, { "provider", "google" }, { "x", 1 } }),
        (CloudCalendar { "c", "Work", "google" }));
    // Without a provider, the calendar fails to decode.
    EXPECT_FALSE(CloudCalendar::fromJson(QJsonObject { { "id", "c" }, { "name", "Work" } }));
    EXPECT_FALSE(
        CloudCalendar::fromJson(QJsonObject { { "id", "c" }, { "name", 3 }, { "provider", "google" } }));
    EXPECT_EQ(
        CalendarSyncError::fromJson(QJsonObject { { "provider", "Google" }, { "message", "Token expired" } }),
        (CalendarSyncError { "Google", "Token expired" }));
    EXPECT_FALSE(CalendarSyncError::fromJson(QJsonObject { { "provider", "google" } }));
    // A null message is treated like a missing one.
    EXPECT_FALSE(CalendarSyncError::fromJson(
        QJsonObject { { "provider", "google" }, { "message", QJsonValue::Null } }));
}

TEST(CloudRecords, CalendarResponseIsReadWholeOrNotAtAll)
{
    struct Case {
        const char* name;
        const char* body;
        bool decodes;
        // The defaults let cases that decode with no events and no errors omit the last two
        // fields.
        qsizetype events = 0;
        bool hasErrors = false;
    };
    // events and calendars must be non-null lists. errors may be missing or null, but an object or
    // a bad entry fails. Malformed, empty, truncated or top-level non-object bodies all fail.
    const Case cases[] = {
        { "minimal", R"({"events":[],"calendars":[]})", true },
        { "with errors", R"({"events":[],"calendars":[],"errors":[{"provider":"google","message":"m"}]})",
            true, 0, true },
        { "null errors", R"({"events":[],"calendars":[],"errors":null})", true },
        { "one event",
            R"({"events":[{"id":"e","title":"t","startAt":"s","endAt":"e","calendarId":"c","provider":"google"}],"calendars":[]})",
            true, 1 },
        { "missing events", R"({"calendars":[]})", false },
        { "missing calendars", R"({"events":[]})", false },
        { "null events", R"({"events":null,"calendars":[]})", false },
        { "one bad event", R"({"events":[{"id":"e"}],"calendars":[]})", false },
        { "one bad calendar", R"({"events":[],"calendars":[{"id":"c","name":"n","provider":null}]})", false },
        { "bad errors entry", R"({"events":[],"calendars":[],"errors":[{"provider":"google"}]})", false },
        { "errors not a list", R"({"events":[],"calendars":[],"errors":{}})", false },
        { "top-level array", R"([])", false },
        { "null", "null", false },
        { "empty", "", false },
        { "truncated", R"({"events":[],"calendars":[)", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = CalendarResponse::decoded(c.body);
        ASSERT_EQ(response.has_value(), c.decodes);
        if (response) {
            EXPECT_EQ(response->events.size(), c.events);
            EXPECT_EQ(response->errors.has_value(), c.hasErrors);
        }
    }
}

TEST(CloudRecords, ProvidersReplyIsNullOrAListOfTexts)
{
    // decoded returns a nested optional: the outer one is empty on failure, and the inner one is
    // empty for a literal null body.
    const auto null = CalendarProvidersResponse::decoded("null");
    ASSERT_TRUE(null);
    EXPECT_FALSE(null->has_value());
    const auto list = CalendarProvidersResponse::decoded(R"({"providers":["google","Microsoft"],"extra":1})");
    ASSERT_TRUE(list && list->has_value());
    // Provider names keep their case here, and the extra key is ignored.
    EXPECT_EQ((*list)->providers, (QStringList { "google", "Microsoft" }));
    // An empty object, a null list, a non-string entry, a bare string or array, "nul" and any text
    // trailing after a complete value all fail.
    for (const char* body :
        { R"({})", R"({"providers":null})", R"({"providers":["google",1]})", R"({"providers":"google"})",
            R"(["google"])", R"("google")", "", "nul", "null]", "null,null", "1],[2" }) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(CalendarProvidersResponse::decoded(body));
    }
}
