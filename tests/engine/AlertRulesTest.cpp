/*
 * Checks how AlertRules turns occurrences into deliveries and how it reads and writes its settings
 * as JSON. Fixed wall times on one Monday in Berlin feed three calls. times() picks the lead
 * minutes for each item; deliveries() makes one copy per lead time and filters by keywords, hidden
 * overrides and work hours; applyingOverrides() applies a per-event link and priority. richRules()
 * fills every setting, so the JSON round trip and the strict reader can be probed key by key.
 */
#include "engine/AlertRules.h"

#include "engine/Json.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {

const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));

// Monday 14 December 2026 in Berlin.
TimePoint monday(int hour, int minute = 0)
{
    // wallTime returns an optional; dereferencing it assumes every wall time used here exists in
    // Berlin on that day.
    return *TimePoints::wallTime(QDate(2026, 12, 14), QTime(hour, minute), berlin);
}

AlertOccurrence occurrence(const QString& id, TimePoint date)
{
    AlertOccurrence o;
    o.id = id;
    o.title = QStringLiteral("Planning");
    o.date = date;
    o.source = QStringLiteral("Work");
    return o;
}

Url url(const char* text)
{
    // Dereferences the parse result, assuming each literal link used here parses.
    return *Url::parse(QString::fromLatin1(text));
}

// Compact view of a delivery for comparisons: its id, its alert time and the event time it counts
// back from.
struct Copy {
    QString id;
    TimePoint date;
    TimePoint scheduled;
    bool operator==(const Copy&) const = default;
};

QList<Copy> copies(const QList<AlertOccurrence>& deliveries)
{
    QList<Copy> out;
    for (const AlertOccurrence& d : deliveries)
        out.append({ d.id, d.date, d.scheduledDate.value_or(-1) });
    return out;
}

// gtest finds this PrintTo through argument-dependent lookup and uses it to print Copy values in
// failure messages.
void PrintTo(const Copy& c, std::ostream* os)
{
    *os << c.id.toStdString() << " @" << c.date << " for " << c.scheduled;
}

} // namespace

TEST(AlertRules, Normalized)
{
    const struct {
        QList<qint64> in;
        QList<qint64> out;
    } cases[] {
        { { 15, -5, 0, 15, 2000, 1440, 5 }, { 0, 5, 15, 1440 } },
        { { 30, 5, 30, -1 }, { 5, 30 } },
        { {}, {} },
        { { 1441, -1 }, {} },
        { { 0, 0, 0 }, { 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlertRules::normalized(c.in), c.out) << c.in.size();
}

TEST(AlertRules, Defaults)
{
    const AlertRules rules;
    EXPECT_EQ(rules.leadMinutes, QList<qint64>({ 0 }));
    EXPECT_EQ(rules.reminderLeadMinutes, 0);
    EXPECT_FALSE(rules.includeAllDayEvents || rules.includeDateOnlyReminders || rules.acceptedOnly
        || rules.conferenceOnly || rules.excludeFreeEvents || rules.requireCalendarAlarm
        || rules.useWorkHours);
    EXPECT_TRUE(rules.excludedKeywords.isEmpty());
    EXPECT_FALSE(rules.exclusionRules);
    EXPECT_EQ(rules.hours, WorkHours());
    EXPECT_TRUE(rules.calendarLeadMinutes.isEmpty());
    EXPECT_TRUE(rules.overrides.isEmpty());
    // A default override hides nothing and leaves the lead times, the link and the priority unset.
    EXPECT_EQ(EventAlertOverride(), (EventAlertOverride { false, std::nullopt, std::nullopt, std::nullopt }));
}

TEST(AlertRules, TimesFirstApplicableSourceWins)
{
    AlertRules rules;
    // This list normalizes to {0, 10} when used; the calendar entry {30, 2000, 15} becomes {15,
    // 30}.
    rules.leadMinutes = { 10, 0, 10, -3 };
    rules.reminderLeadMinutes = 5;
    rules.calendarLeadMinutes.insert("cal-team", { 30, 2000, 15 });

    AlertOccurrence inCalendar = occurrence("apple:E1", monday(9));
    inCalendar.calendarID = "cal-team";
    AlertOccurrence withOverride = occurrence("apple:E2", monday(10));
    withOverride.calendarID = "cal-team";
    // The override is keyed by the event's eventKey(); its lead times {45, 1} come back sorted as
    // {1, 45}.
    rules.overrides.insert(withOverride.eventKey(), { false, QList<qint64> { 45, 1 }, {}, {} });
    AlertOccurrence emptyOverride = occurrence("google:E3", monday(11));
    // An explicit empty list differs from an unset one: it yields no lead time at all instead of
    // falling through.
    rules.overrides.insert(emptyOverride.eventKey(), { false, QList<qint64> {}, {}, {} });
    AlertOccurrence overrideWithoutTimes = occurrence("apple:E4", monday(12));
    overrideWithoutTimes.calendarID = "cal-team";
    // This override is hidden but leaves its lead times unset (std::nullopt), so times() falls
    // through to the calendar entry.
    rules.overrides.insert(overrideWithoutTimes.eventKey(), { true, std::nullopt, {}, {} });

    const struct {
        const char* what;
        AlertOccurrence o;
        QList<qint64> times;
    } cases[] {
        { "override lead times", withOverride, { 1, 45 } },
        { "override with an empty list gives no time", emptyOverride, {} },
        { "override without lead times falls to the calendar", overrideWithoutTimes, { 15, 30 } },
        { "calendar entry", inCalendar, { 15, 30 } },
        { "meeting defaults", occurrence("microsoft:E5", monday(9)), { 0, 10 } },
        { "sample meeting is a meeting", occurrence("preview:meeting:X", monday(9)), { 0, 10 } },
        { "calendar reminder", occurrence("reminder:R1", monday(9)), { 5 } },
        { "custom reminder", occurrence("custom:C1", monday(9)), { 0 } },
        { "break", occurrence("break", monday(9)), { 0 } },
        { "chime", occurrence("break:chime:S1", monday(9)), { 0 } },
    };
    // The cases trace the precedence: override lead times first, then the calendar entry, then the
    // type default. Meetings use leadMinutes, reminders use reminderLeadMinutes, and custom, break
    // and chime items use 0.
    for (const auto& c : cases)
        EXPECT_EQ(rules.times(c.o), c.times) << c.what;

    // 2000 is outside 0 to 1440, so the reminder gets no time, while the custom item is unaffected
    // by this setting.
    rules.reminderLeadMinutes = 2000;
    EXPECT_EQ(rules.times(occurrence("reminder:R1", monday(9))), QList<qint64>());
    EXPECT_EQ(rules.times(occurrence("custom:C1", monday(9))), QList<qint64>({ 0 }));

    // The empty key stands for every item without a calendar.
    rules.calendarLeadMinutes.insert("", { 7 });
    // The empty-key entry now outranks both the fixed 0 of a custom item and the meeting defaults.
    // An item with its own calendar entry keeps that entry, and an empty override still gives
    // nothing.
    EXPECT_EQ(rules.times(occurrence("custom:C1", monday(9))), QList<qint64>({ 7 }));
    EXPECT_EQ(rules.times(occurrence("apple:E9", monday(9))), QList<qint64>({ 7 }));
    EXPECT_EQ(rules.times(inCalendar), QList<qint64>({ 15, 30 }));
    EXPECT_EQ(rules.times(emptyOverride), QList<qint64>());
}

TEST(AlertRules, DeliveriesWithDefaultRules)
{
    const AlertRules rules;
    const QList<AlertOccurrence> items {
        occurrence("apple:E1", monday(9)),
        occurrence("reminder:R1", monday(10)),
        occurrence("custom:C1", monday(11)),
    };
    // With default rules, each item gets one delivery at its own time, and scheduledDate is set to
    // that same time.
    EXPECT_EQ(copies(rules.deliveries(items, berlin)),
        QList<Copy>({ { "apple:E1", monday(9), monday(9) }, { "reminder:R1", monday(10), monday(10) },
            { "custom:C1", monday(11), monday(11) } }));
}

TEST(AlertRules, DeliveriesOnePerLeadTime)
{
    AlertRules rules;
    rules.leadMinutes = { 10, 0 };
    const AlertOccurrence meeting = occurrence("apple:E1", monday(9));
    // Lead 0 keeps the original id, while lead 10 appends ":alert:10" and alerts at 08:50 with
    // scheduledDate still 09:00. The 0-minute delivery comes first.
    EXPECT_EQ(copies(rules.deliveries({ meeting }, berlin)),
        QList<Copy>(
            { { "apple:E1", monday(9), monday(9) }, { "apple:E1:alert:10", monday(8, 50), monday(9) } }));

    // A delivery copy counts back from its event time, not from its own alert time.
    AlertOccurrence copy = occurrence("apple:E1:alert:10", monday(8, 50));
    copy.scheduledDate = monday(9);
    rules.leadMinutes = { 5 };
    // The input's scheduledDate of 09:00 is the base, so lead 5 gives 08:55 rather than 08:45, and
    // the new suffix is appended to the existing id.
    EXPECT_EQ(copies(rules.deliveries({ copy }, berlin)),
        QList<Copy>({ { "apple:E1:alert:10:alert:5", monday(8, 55), monday(9) } }));
}

TEST(AlertRules, DeliveriesKeepOrderAndSkipExcludedItems)
{
    AlertRules rules;
    rules.leadMinutes = { 0, 5 };
    // This keyword excludes the item titled "Lunch" despite the capital letter.
    rules.excludedKeywords = "lunch";
    AlertOccurrence lunch = occurrence("apple:L", monday(12));
    lunch.title = "Lunch";
    AlertOccurrence hidden = occurrence("apple:H", monday(8));
    rules.overrides.insert(hidden.eventKey(), { true, {}, {}, {} });
    const QList<AlertOccurrence> items { occurrence("apple:B", monday(15)), lunch, hidden,
        occurrence("custom:A", monday(7)) };
    // Output follows input order, not time order, so 15:00 comes before 07:00. The custom item
    // gets only its single 0-minute delivery, even though leadMinutes also holds 5.
    EXPECT_EQ(copies(rules.deliveries(items, berlin)),
        QList<Copy>({ { "apple:B", monday(15), monday(15) },
            { "apple:B:alert:5", monday(14, 55), monday(15) }, { "custom:A", monday(7), monday(7) } }));
}

TEST(AlertRules, WorkHoursFilterCalendarItemsInTheGivenZone)
{
    AlertRules rules;
    rules.useWorkHours = true;
    rules.leadMinutes = { 0, 10 };
    const AlertOccurrence meeting = occurrence("apple:E1", monday(9, 5));
    const AlertOccurrence custom = occurrence("custom:C1", monday(7));
    const AlertOccurrence reminder = occurrence("reminder:R1", monday(7));
    // Default work hours apply here. The meeting's ten-minute copy at 08:55 and the 07:00 reminder
    // are not delivered, but the 07:00 custom item is.
    EXPECT_EQ(copies(rules.deliveries({ meeting, custom, reminder }, berlin)),
        QList<Copy>({ { "apple:E1", monday(9, 5), monday(9, 5) }, { "custom:C1", monday(7), monday(7) } }));

    // 09:05 in Berlin is 08:05 in UTC: before the window there.
    EXPECT_EQ(copies(rules.deliveries({ meeting }, QTimeZone::utc())), QList<Copy>());

    rules.hours.enabled = false;
    // Either switch alone turns the filter off: the meeting's two deliveries plus the reminder's
    // one make 3.
    EXPECT_EQ(rules.deliveries({ meeting, reminder }, berlin).size(), 3);
    rules.hours.enabled = true;
    rules.useWorkHours = false;
    EXPECT_EQ(rules.deliveries({ meeting, reminder }, berlin).size(), 3);
}

TEST(AlertRules, ApplyingOverrides)
{
    AlertOccurrence o = occurrence("apple:E1", monday(9));
    o.joinURL = url("https://meet.example.com/a");
    o.joinURLs = QList<Url> { url("https://meet.example.com/b"), url("https://meet.example.com/c") };
    // meetingLinks() gathers joinURL and both joinURLs entries, three links in all.
    const QList<Url> links = o.meetingLinks();
    ASSERT_EQ(links.size(), 3);

    AlertRules rules;
    // With no override, the occurrence comes back equal field by field.
    EXPECT_EQ(rules.applyingOverrides(o), o);

    rules.overrides.insert(
        o.eventKey(), { true, QList<qint64> {}, url("https://meet.example.com/b"), AlertPriority::urgent });
    AlertOccurrence applied = rules.applyingOverrides(o);
    EXPECT_EQ(applied.joinURL, url("https://meet.example.com/b"));
    // Afterwards joinURLs holds all three links from meetingLinks(). The hidden flag and the empty
    // lead list leave the id and the date untouched.
    EXPECT_EQ(applied.joinURLs, links);
    EXPECT_EQ(applied.priority, AlertPriority::urgent);
    EXPECT_EQ(applied.id, o.id);
    EXPECT_EQ(applied.date, o.date);

    // Every delivery copy of the event shares the override.
    AlertOccurrence copy = o;
    copy.id = "apple:E1:alert:10";
    copy.date = monday(8, 50);
    copy.scheduledDate = monday(9);
    // The override is found through the event key, which a delivery copy shares despite its own id
    // and alert time.
    EXPECT_EQ(rules.applyingOverrides(copy).joinURL, url("https://meet.example.com/b"));

    // A link the event no longer carries, and one differing only in its text, change nothing.
    for (const char* gone : { "https://meet.example.com/x", "https://MEET.example.com/b" }) {
        rules.overrides[o.eventKey()] = { false, {}, url(gone), {} };
        // Link matching is exact, so a case change in the host is enough for the override's link
        // to be ignored.
        EXPECT_EQ(rules.applyingOverrides(o), o) << gone;
    }

    rules.overrides[o.eventKey()] = { false, {}, {}, AlertPriority::gentle };
    AlertOccurrence onlyPriority = o;
    onlyPriority.priority = AlertPriority::gentle;
    // An override holding only a priority changes only the priority.
    EXPECT_EQ(rules.applyingOverrides(o), onlyPriority);

    rules.overrides[o.eventKey()] = { false, {}, url("https://meet.example.com/c"), {} };
    // Here {} leaves the lead times unset, so the default single 0-minute delivery remains.
    // deliveries() carries the override's link into it.
    const QList<AlertOccurrence> delivered = rules.deliveries({ o }, berlin);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].joinURL, url("https://meet.example.com/c"));
}

namespace {

AlertRules richRules()
{
    AlertRules rules;
    rules.leadMinutes = { 2000, 10, -5, 10 }; // stored as given, cleaned only when used
    rules.reminderLeadMinutes = 15;
    rules.includeAllDayEvents = true;
    rules.conferenceOnly = true;
    rules.excludedKeywords = "lunch\n  focus time ";
    EventExclusionRule rule;
    rule.field = EventExclusionRule::Field::notes;
    rule.comparison = EventExclusionRule::Comparison::wildcard;
    rule.pattern = "*OOO*";
    rule.caseSensitive = true;
    rules.exclusionRules = QList<EventExclusionRule> { rule };
    rules.useWorkHours = true;
    rules.hours.startHour = 8;
    rules.hours.startMinute = 30;
    rules.hours.weekdays = { 1, 7 };
    rules.calendarLeadMinutes.insert("cal-a", { 5, 0 });
    // An empty list under the empty key must survive the round trip too.
    rules.calendarLeadMinutes.insert("", {});
    rules.overrides.insert("local|apple:E1|1797238800",
        { true, QList<qint64> { 3 }, url("https://x.example/j?id=1"), AlertPriority::timeSensitive });
    // A default override, which is written with only its hidden flag.
    rules.overrides.insert("acct|google:E2|1797238800", {});
    return rules;
}

} // namespace

TEST(AlertRules, JsonRoundTrip)
{
    const AlertRules rules = richRules();
    const QJsonObject json = rules.toJson();
    // Reading must work both from the object and from its compact text parsed again.
    EXPECT_EQ(AlertRules::fromJson(json), rules);
    EXPECT_EQ(AlertRules::fromJson(*Json::parseObject(Json::compact(json))), rules);
    EXPECT_EQ(AlertRules::fromJson(AlertRules().toJson()), AlertRules());

    // The exclusionRules key is written only when rules are set.
    EXPECT_FALSE(AlertRules().toJson().contains(u"exclusionRules"));
    const QJsonObject override
        = json.value(u"overrides").toObject().value(u"acct|google:E2|1797238800").toObject();
    EXPECT_EQ(override, QJsonObject({ { "hidden", false } }));
    const QJsonObject full
        = json.value(u"overrides").toObject().value(u"local|apple:E1|1797238800").toObject();
    EXPECT_EQ(full.value(u"priority").toString(), u"timeSensitive");
    EXPECT_EQ(full.value(u"preferredMeetingURL").toString(), u"https://x.example/j?id=1");
    // Lead minutes are written exactly as stored, including duplicates, negatives and out-of-range
    // values.
    EXPECT_EQ(json.value(u"leadMinutes").toArray(), QJsonArray({ 2000, 10, -5, 10 }));
}

TEST(AlertRules, JsonReadingIsStrict)
{
    const QJsonObject json = richRules().toJson();

    QJsonObject withoutRules = json;
    withoutRules.remove(u"exclusionRules");
    const auto read = AlertRules::fromJson(withoutRules);
    ASSERT_TRUE(read);
    // exclusionRules is the one key that may be missing; it then reads as unset.
    EXPECT_FALSE(read->exclusionRules);

    // Every other top-level key is required: dropping any single one makes fromJson fail.
    for (const QString& key : json.keys()) {
        if (key == u"exclusionRules") continue;
        QJsonObject missing = json;
        missing.remove(key);
        EXPECT_FALSE(AlertRules::fromJson(missing)) << key.toStdString();
    }

    // Wrong types anywhere inside, nested objects included.
    auto edited = [&](auto edit) {
        QJsonObject copy = json;
        edit(copy);
        return AlertRules::fromJson(copy);
    };
    auto nested = [](QJsonObject& o, const char* outer, const QString& inner, const QJsonValue& value) {
        // toObject returns a copy, so the edited child has to be inserted back into the outer
        // object.
        QJsonObject child = o.value(QLatin1String(outer)).toObject();
        // An undefined value means the inner key is removed rather than stored.
        if (value.isUndefined())
            child.remove(inner);
        else
            child.insert(inner, value);
        o.insert(QLatin1String(outer), child);
    };
    const QString overrideKey = "local|apple:E1|1797238800";
    // These objects are built outside the lambdas from the original override, each with a single
    // defect.
    QJsonObject overrideWithoutHidden = json.value(u"overrides").toObject().value(overrideKey).toObject();
    overrideWithoutHidden.remove(u"hidden");
    QJsonObject overrideBadPriority = json.value(u"overrides").toObject().value(overrideKey).toObject();
    overrideBadPriority.insert(u"priority", "critical");
    QJsonObject ruleBadField = json.value(u"exclusionRules").toArray().at(0).toObject();
    ruleBadField.insert(u"field", "subject");

    const struct {
        const char* what;
        std::function<void(QJsonObject&)> edit;
    } broken[] {
        { "lead minute as text",
            [](QJsonObject& o) {
                o.insert(u"leadMinutes", QJsonArray({ 5, "10" }));
            } },
        { "lead minute with a fraction",
            [](QJsonObject& o) { o.insert(u"leadMinutes", QJsonArray({ 2.5 })); } },
        { "flag as number", [](QJsonObject& o) { o.insert(u"acceptedOnly", 0); } },
        { "keywords as array", [](QJsonObject& o) { o.insert(u"excludedKeywords", QJsonArray()); } },
        { "hours without weekdays",
            [&](QJsonObject& o) { nested(o, "hours", "weekdays", QJsonValue::Undefined); } },
        { "hours with text hour", [&](QJsonObject& o) { nested(o, "hours", "startHour", "9"); } },
        { "calendar entry not a list",
            [&](QJsonObject& o) { nested(o, "calendarLeadMinutes", "cal-a", 5); } },
        { "override not an object", [&](QJsonObject& o) { nested(o, "overrides", overrideKey, true); } },
        { "override without hidden",
            [&](QJsonObject& o) { nested(o, "overrides", overrideKey, overrideWithoutHidden); } },
        { "override with unknown priority",
            [&](QJsonObject& o) { nested(o, "overrides", overrideKey, overrideBadPriority); } },
        { "rule with unknown field",
            [&](QJsonObject& o) { o.insert(u"exclusionRules", QJsonArray({ ruleBadField })); } },
        { "rules not an array", [](QJsonObject& o) { o.insert(u"exclusionRules", QJsonObject()); } },
        { "overrides as null", [](QJsonObject& o) { o.insert(u"overrides", QJsonValue::Null); } },
    };
    // Each case changes one value. A wrong type, a missing nested key or an unknown enum text each
    // make fromJson return nothing.
    for (const auto& b : broken)
        EXPECT_FALSE(edited(b.edit)) << b.what;

    // Unknown keys are ignored; a null optional reads as absent.
    EXPECT_TRUE(edited([](QJsonObject& o) { o.insert(u"futureSetting", 1); }));
    // Null is accepted for exclusionRules, while null for overrides is refused in the cases above.
    const auto nullRules = edited([](QJsonObject& o) { o.insert(u"exclusionRules", QJsonValue::Null); });
    ASSERT_TRUE(nullRules);
    EXPECT_FALSE(nullRules->exclusionRules);
}
