/*
 * Checks AlertOccurrence identity and data handling. The key tests cover how originalID strips
 * delivery suffixes and how occurrenceKey, eventKey and uidKey combine account, id and seconds.
 * The predicate tests cover how the id prefix sets isPreview, isCloud, isCalendarBacked, isMeeting
 * and tone. The link tests cover how meetingLinks and ConferenceLinks filter and deduplicate join
 * URLs. The JSON tests cover which fields toJson writes and which inputs fromJson rejects.
 */
#include "engine/AlertOccurrence.h"
#include "engine/ConferenceLinks.h"
#include "engine/Json.h"

#include "support/TestPrinters.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// A fixed snooze token, so the expected snoozed ids can be written out in full.
const QString uuid = "6BA7B810-9DAD-11D1-80B4-00C04FD430C8";

// Fills only the four fields that JSON reading requires. The rest stay absent, which is why the
// minimal JSON has four keys.
AlertOccurrence make(const QString& id, TimePoint date = 0)
{
    AlertOccurrence o;
    o.id = id;
    o.title = "Title";
    o.date = date;
    o.source = "Work";
    return o;
}

// value() throws if parsing fails, so an unparseable literal fails the test instead of producing
// an empty link.
Url url(const char* text) { return Url::parse(QString::fromUtf8(text)).value(); }

} // namespace

// Everything from the first ":alert:" or ":snooze:" marker onward is removed, however many markers
// follow.
TEST(AlertOccurrence, OriginalIDCutsDeliverySuffixes)
{
    const struct {
        QString id, expected;
    } cases[] = {
        { "custom:ABC:alert:10:snooze:" + uuid, "custom:ABC" },
        { "custom:ABC:snooze:" + uuid + ":snooze:" + uuid, "custom:ABC" },
        { "custom:ABC", "custom:ABC" },
        { "google:ev:alert:tail", "google:ev" }, // the marker inside a source identifier cuts too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(make(c.id).originalID(), c.expected);
    }
}

// Seconds are truncated toward zero: 100.9 gives 100, -0.5 gives 0 and -1.5 gives -1, not -2.
TEST(AlertOccurrence, IdentityKeys)
{
    AlertOccurrence local = make("apple:E1", TimePoints::fromUnix(100.9));
    EXPECT_EQ(local.occurrenceKey(), "apple:E1|100");
    EXPECT_EQ(make("x", TimePoints::fromUnix(-0.5)).occurrenceKey(), "x|0");
    EXPECT_EQ(make("x", TimePoints::fromUnix(-1.5)).occurrenceKey(), "x|-1");

    // With an account set, both keys gain an "acct|" prefix.
    AlertOccurrence cloud = local;
    cloud.accountID = "acct";
    EXPECT_EQ(cloud.occurrenceKey(), "acct|apple:E1|100");
    EXPECT_EQ(cloud.eventKey(), "acct|apple:E1|100");

    // An empty account id still adds the separator, so it is the presence of the field that
    // counts, not its content.
    AlertOccurrence empty = local;
    empty.accountID = "";
    EXPECT_EQ(empty.occurrenceKey(), "|apple:E1|100");
    EXPECT_EQ(empty.eventKey(), "|apple:E1|100");

    // A lead-time copy, the plain copy and a snoozed copy share one event key.
    AlertOccurrence copy = make("apple:E1:alert:10", TimePoints::fromUnix(100));
    // eventKey uses originalID and the scheduled time (700) rather than the delivery date (100).
    // Without an account it begins with "local|", unlike occurrenceKey.
    copy.scheduledDate = TimePoints::fromUnix(700);
    EXPECT_EQ(copy.eventKey(), "local|apple:E1|700");
    // With no scheduledDate, eventKey falls back to the date, so a plain event at 700 has the same
    // key as its lead copy.
    EXPECT_EQ(make("apple:E1", TimePoints::fromUnix(700)).eventKey(), "local|apple:E1|700");
    // Snoozing keeps scheduledDate, so dismissing by event key still covers the snoozed copy.
    EXPECT_EQ(copy.snoozed(TimePoints::fromUnix(5000), uuid).eventKey(), "local|apple:E1|700");
}

// The UID's key names one delivery of one meeting, whatever file or calendar holds it.
TEST(AlertOccurrence, UidKeyIsTheSameDeliveryOfTheSameMeetingUnderAnyName)
{
    // Here uid is set directly and travels with the occurrence, while the file-path part of the id
    // varies between cases.
    const auto withUid = [](const char* id, std::optional<QString> uid, TimePoint unix = 100) {
        AlertOccurrence o = make(id, TimePoints::fromUnix(unix));
        o.uid = std::move(uid);
        return o;
    };
    const AlertOccurrence named = withUid("apple:work/standup.ics:alert:10", "standup-1@example.com");
    const std::optional<QString> key = named.uidKey();
    ASSERT_TRUE(key);
    // The key keeps the source prefix, the ":alert:10" lead and the seconds. The path between them
    // does not count, so the moved file on the next line gets the same key.
    EXPECT_TRUE(key->startsWith("uid:apple:")) << key->toStdString();
    EXPECT_TRUE(key->endsWith(":alert:10|100")) << key->toStdString();
    EXPECT_NE(*key, named.occurrenceKey());
    EXPECT_EQ(withUid("apple:home/moved.ics:alert:10", "standup-1@example.com").uidKey(), key);

    const struct {
        const char* name;
        AlertOccurrence other;
    } others[] = {
        { "another UID", withUid("apple:work/standup.ics:alert:10", "standup-2@example.com") },
        { "another lead", withUid("apple:work/standup.ics:alert:5", "standup-1@example.com") },
        { "at the start", withUid("apple:work/standup.ics", "standup-1@example.com") },
        { "another time", withUid("apple:work/standup.ics:alert:10", "standup-1@example.com", 160) },
        { "a to-do of that UID", withUid("reminder:work/standup.ics:alert:10", "standup-1@example.com") },
    };
    // Changing the UID, the lead, the time or the source prefix each gives a different key, and
    // every variant still has one.
    for (const auto& o : others) {
        SCOPED_TRACE(o.name);
        ASSERT_TRUE(o.other.uidKey());
        EXPECT_NE(o.other.uidKey(), key);
    }
    AlertOccurrence inAccount = named;
    inAccount.accountID = "acct";
    // Accounts prefix uidKey the same way they prefix the other keys.
    EXPECT_TRUE(inAccount.uidKey()->startsWith("acct|uid:apple:"));

    // An absent UID and an empty UID both give no key.
    EXPECT_EQ(withUid("apple:work/standup.ics", std::nullopt).uidKey(), std::nullopt);
    EXPECT_EQ(withUid("apple:work/standup.ics", QString()).uidKey(), std::nullopt);
    // A UID of any length makes a short key.
    EXPECT_LT(withUid("apple:work/standup.ics", QString(100000, u'x')).uidKey()->size(), 64);
}

// Only the exact id "break" or ids that begin with "break:" count as breaks, so "breakfast" is a
// plain reminder. Meetings change tone at their start time, while reminders and breaks keep one
// tone throughout.
TEST(AlertOccurrence, PredicatesAndTones)
{
    const struct {
        QString id;
        bool preview, cloud, calendarBacked, meeting;
        AlertTone toneBefore, toneAt;
    } cases[] = {
        { "apple:1", false, false, true, true, AlertTone::upcoming, AlertTone::startingNow },
        { "google:1", false, true, true, true, AlertTone::upcoming, AlertTone::startingNow },
        { "microsoft:1", false, true, true, true, AlertTone::upcoming, AlertTone::startingNow },
        { "reminder:1", false, false, true, false, AlertTone::reminder, AlertTone::reminder },
        { "custom:1", false, false, false, false, AlertTone::reminder, AlertTone::reminder },
        { "break", false, false, false, false, AlertTone::breakTime, AlertTone::breakTime },
        { "break:chime:1", false, false, false, false, AlertTone::breakTime, AlertTone::breakTime },
        { "breakfast", false, false, false, false, AlertTone::reminder, AlertTone::reminder },
        { "preview:meeting:1", true, false, false, true, AlertTone::upcoming, AlertTone::startingNow },
        { "preview:reminder:1", true, false, false, false, AlertTone::reminder, AlertTone::reminder },
        { "break:preview:1", true, false, false, false, AlertTone::breakTime, AlertTone::breakTime },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        // The date is 1000, so tone(999) is one second before the start and tone(1000) is the
        // start itself.
        const AlertOccurrence o = make(c.id, 1000);
        EXPECT_EQ(o.isPreview(), c.preview);
        EXPECT_EQ(o.isCloud(), c.cloud);
        EXPECT_EQ(o.isCalendarBacked(), c.calendarBacked);
        EXPECT_EQ(o.isMeeting(), c.meeting);
        EXPECT_EQ(o.tone(999), c.toneBefore);
        EXPECT_EQ(o.tone(1000), c.toneAt);
    }
}

TEST(AlertOccurrence, SnoozedCopyKeepsTheEventTime)
{
    AlertOccurrence o = make("apple:1", 100);
    o.priority = AlertPriority::urgent;
    o.accountID = "a";
    // The snooze token is appended to the id, and the new time becomes the date. The old date
    // moves to scheduledDate, and priority and account are carried over.
    const AlertOccurrence once = o.snoozed(500, uuid);
    EXPECT_EQ(once.id, "apple:1:snooze:" + uuid);
    EXPECT_EQ(once.date, 500);
    EXPECT_EQ(once.scheduledDate, 100);
    EXPECT_EQ(once.priority, AlertPriority::urgent);
    EXPECT_EQ(once.accountID, "a");
    // A second snooze keeps the first scheduledDate (100, not 500), and originalID strips both
    // snooze suffixes.
    const AlertOccurrence twice = once.snoozed(900, uuid);
    EXPECT_EQ(twice.scheduledDate, 100);
    EXPECT_EQ(twice.originalID(), "apple:1");
}

// joinURL comes first, then joinURLs. mailto is dropped as unsafe. The upper-case scheme and host
// with the default port :443 duplicate the first link, but a path differing only in case is kept.
TEST(AlertOccurrence, MeetingLinksAreSafeAndUnique)
{
    AlertOccurrence o = make("apple:1");
    o.joinURL = url("https://meet.example/abc");
    o.joinURLs = QList<Url> { url("HTTPS://MEET.EXAMPLE:443/abc"), url("mailto:a@b.example"),
        url("https://meet.example/ABC") };
    const QList<Url> links = o.meetingLinks();
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].text(), "https://meet.example/abc");
    EXPECT_EQ(links[1].text(), "https://meet.example/ABC"); // paths keep their case
    EXPECT_TRUE(make("apple:2").meetingLinks().isEmpty());
}

// The limit is in bytes. The links are ASCII, so one character is one byte: exactly
// maximumURLBytes is kept and one more is dropped.
TEST(AlertOccurrence, UniqueSafeURLsDropsOversizedLinks)
{
    const QString base = "https://h.example/";
    const Url fits = url((base + QString(ConferenceLinks::maximumURLBytes - base.size(), u'a')).toUtf8());
    const Url over = url((base + QString(ConferenceLinks::maximumURLBytes - base.size() + 1, u'b')).toUtf8());
    const QList<Url> kept = ConferenceLinks::uniqueSafeURLs({ fits, over });
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0], fits);
}

// The cases reject user info, ftp, an empty host, javascript, a missing scheme and the msteams
// form shown, and accept zoommtg and https in any case.
TEST(AlertOccurrence, SafeMeetingURL)
{
    const struct {
        const char* text;
        bool safe;
    } cases[] = {
        { "zoommtg://zoom.example/join", true },
        { "msteams:/l/meetup-join/x", false },
        { "https://user@h.example/", false },
        { "https://user:pw@h.example/", false },
        { "ftp://h.example/", false },
        { "https:///path", false },
        { "HTTPS://h.example/x", true },
        { "javascript:alert(1)", false },
        { "h.example/x", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = ConferenceLinks::safeMeetingURL(url(c.text));
        EXPECT_EQ(result.has_value(), c.safe);
        if (result) {
            EXPECT_EQ(result->text(), c.text); // returned unchanged
        }
    }
    EXPECT_FALSE(ConferenceLinks::safeMeetingURL(std::nullopt));
}

// isAllDay = false is still written, so toJson writes fields that are present, not fields that are
// true. Twenty fields set give twenty keys, and reading them back gives an equal value.
TEST(AlertOccurrence, JsonWritesOnlyWhatIsPresent)
{
    const QJsonObject minimal = make("custom:1", 12.5).toJson();
    EXPECT_EQ(minimal.keys(), (QStringList { "date", "id", "source", "title" }));

    AlertOccurrence full = make("google:1", 10);
    full.endDate = 20;
    full.joinURL = url("https://a.example/x");
    full.joinURLs = QList<Url> { url("https://b.example/y") };
    full.priority = AlertPriority::timeSensitive;
    full.scheduledDate = 30;
    full.calendarID = "cal";
    full.accountID = "acct";
    full.isAllDay = false;
    full.attendance = "accepted";
    full.availability = "busy";
    full.location = "Room";
    full.notes = CompactText::from(QStringLiteral("Notes"));
    full.hasAlarms = true;
    full.travelTime = 600;
    full.breakDurationSeconds = 300;
    full.uid = "standup-1@example.com";
    const QJsonObject json = full.toJson();
    EXPECT_EQ(json.size(), 20);
    EXPECT_EQ(json.value("priority").toString(), "timeSensitive");
    EXPECT_EQ(AlertOccurrence::fromJson(json), full);
}

TEST(AlertOccurrence, JsonReadingIsStrict)
{
    // value() on the parse means every input here must be a valid JSON object. Only fromJson is
    // meant to reject them.
    const auto read = [](const char* json) { return AlertOccurrence::fromJson(Json::parseObject(json).value()); };
    // Unknown keys are ignored. Date 0 reads as 2001-01-01 UTC, and a null optional reads as
    // absent.
    const auto minimal = read(R"({"id":"x","title":"t","date":0,"source":"s","unknown":[1]})");
    ASSERT_TRUE(minimal);
    EXPECT_EQ(TimePoints::toDateTime(minimal->date, QTimeZone::utc()),
        QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_FALSE(minimal->endDate);
    EXPECT_TRUE(read(R"({"id":"x","title":"t","date":0,"source":"s","endDate":null})"));

    for (const char* bad : {
             R"({"id":"x","title":"t","date":0})",                                  // no source
             R"({"id":"x","title":"t","date":"0","source":"s"})",                   // date as text
             R"({"id":"x","title":"t","date":0,"source":"s","priority":"high"})",   // unknown priority
             R"({"id":"x","title":"t","date":0,"source":"s","isAllDay":1})",        // wrong-typed optional
             R"({"id":"x","title":"t","date":0,"source":"s","joinURL":"a b"})",     // not a URL
             R"({"id":"x","title":"t","date":0,"source":"s","joinURLs":["https://a.example",1]})",
             R"({"id":"x","title":"t","date":1e300,"source":"s"})",                 // no 64-bit second count
             R"({"id":"x","title":"t","date":0,"source":"s","scheduledDate":-1e300})",
             R"({"id":"x","title":"t","date":0,"source":"s","breakDurationSeconds":1.5})",
             R"({"id":"x","title":"t","date":0,"source":"s","uid":7})",
         }) {
        // Each input fails for one reason: a missing required field, a wrong type, an unknown
        // priority, a second count outside 64 bits, or a fractional duration.
        SCOPED_TRACE(bad);
        EXPECT_FALSE(read(bad));
    }
}
