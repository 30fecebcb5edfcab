/*
 * Checks how AlertRules decides whether an AlertOccurrence gets alerts. The fixtures start from
 * one Monday 10:00 Berlin meeting and change single fields or the id prefix. exclusionReason
 * returns the first failing check, and the order is pinned down here: a dismissing override, then
 * the item-kind filters, then field rules and excluded keywords. eligibilityReason runs the same
 * exclusion first and only then judges alert times and work hours in a given time zone. The tables
 * also check that includes() is true exactly when no reason is returned.
 */
#include "engine/AlertRules.h"

#include <gtest/gtest.h>

using namespace vantorel;
using Reason = AlertExclusionReason;

namespace {

// Used both to build the fixture times and as the zone that eligibilityReason judges work hours
// in.
const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));

// The optional from wallTime is dereferenced unchecked, so callers pass only times that exist on
// that date in Berlin.
TimePoint monday(int hour, int minute = 0)
{
    return *TimePoints::wallTime(QDate(2026, 12, 14), QTime(hour, minute), berlin);
}

// The baseline item: a local calendar event that no filter in a default AlertRules rejects. The
// tests copy it and change one thing at a time.
AlertOccurrence meeting(const QString& title = QStringLiteral("Planning"))
{
    AlertOccurrence o;
    o.id = QStringLiteral("apple:E1");
    o.title = title;
    o.date = monday(10);
    o.source = QStringLiteral("Work");
    return o;
}

// Takes the occurrence by value, so the caller's copy is untouched. Changing the prefix of the id
// changes how every kind filter treats the item.
AlertOccurrence withId(AlertOccurrence o, const QString& id)
{
    o.id = id;
    return o;
}

// Only the pattern is set. The tests rely on a default rule being enabled, since the disabled case
// must switch it off explicitly.
EventExclusionRule titleRule(const QString& pattern)
{
    EventExclusionRule rule;
    rule.pattern = pattern;
    return rule;
}

// Turns the result into a string so a failed EXPECT_EQ prints the reason's sentence or "none"
// rather than raw bytes.
std::string text(std::optional<Reason> reason)
{
    return reason ? rawValue(*reason).toStdString() : "none";
}

} // namespace

// The sentence list must follow the order of allAlertExclusionReasons, and the size assertion
// stops the loop from indexing past either list.
TEST(AlertExclusionReason, SentencesAndRawValues)
{
    const QStringList sentences {
        "Alerts dismissed for this occurrence",
        "Matches an exclusion rule",
        "All-day events are turned off",
        "Only accepted or organized meetings are enabled",
        "No recognized video-call link",
        "Events marked free are excluded",
        "No calendar alarm supplied by this source",
        "Reminders without a due time are turned off",
        "Matches an excluded word or phrase",
        "No valid alert times configured",
        "Every alert time falls outside your work hours",
    };
    ASSERT_EQ(qsizetype(allAlertExclusionReasons.size()), sentences.size());
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        const Reason reason = allAlertExclusionReasons[size_t(i)];
        EXPECT_EQ(rawValue(reason), sentences[i]);
        EXPECT_EQ(alertExclusionReasonFromRawValue(sentences[i]), reason);
        QString changed = sentences[i];
        // Puts 'x' in the fourth character, or 'y' when it already holds 'x', so the text always
        // differs from the real sentence. Reverse lookup must reject it, which proves the match is
        // exact.
        changed[3] = changed[3] == u'x' ? u'y' : u'x';
        EXPECT_FALSE(alertExclusionReasonFromRawValue(changed)) << changed.toStdString();
    }
    EXPECT_FALSE(alertExclusionReasonFromRawValue(u""));
}

// The two other rules match the title ("Planning" as a field rule, "planning" as a keyword), so
// only the field rule shows until a hidden override applies.
TEST(AlertRules, DismissedComesFirst)
{
    AlertRules rules;
    rules.exclusionRules = QList<EventExclusionRule> { titleRule("Planning") };
    rules.excludedKeywords = "planning";
    const AlertOccurrence o = meeting();
    EXPECT_EQ(rules.exclusionReason(o), Reason::fieldRule);

    // An override stored under another event's key must not dismiss this one. The first field of
    // the override value is the hidden flag.
    rules.overrides.insert(withId(o, "apple:OTHER").eventKey(), { true, {}, {}, {} });
    EXPECT_EQ(rules.exclusionReason(o), Reason::fieldRule);

    rules.overrides.insert(o.eventKey(), { true, {}, {}, {} });
    EXPECT_EQ(rules.exclusionReason(o), Reason::dismissed);
    // A lead-time copy has the same event key as its plain event, so one dismissal covers every
    // copy.
    EXPECT_EQ(rules.exclusionReason(withId(o, "apple:E1:alert:10")), Reason::dismissed);
    EXPECT_FALSE(rules.includes(o));

    // Clearing hidden but keeping the override brings back the next reason in the order.
    rules.overrides[o.eventKey()].hidden = false;
    EXPECT_EQ(rules.exclusionReason(o), Reason::fieldRule);
}

// The 300-character title would match each rule if it counted, so nullopt proves the disabled,
// blank and 257-character patterns are all skipped. The appended lowercase "ppp" then matches the
// all-capitals title, so matching ignores case and finds the pattern anywhere in the title.
TEST(AlertRules, ExclusionRulesCountOnlyWhenEnabledAndValid)
{
    AlertRules rules;
    EventExclusionRule disabled = titleRule("Planning");
    disabled.enabled = false;
    rules.exclusionRules
        = QList<EventExclusionRule> { disabled, titleRule("   "), titleRule(QString(257, u'P')) };
    const AlertOccurrence o = meeting(QString(300, u'P'));
    EXPECT_EQ(rules.exclusionReason(o), std::nullopt);
    rules.exclusionRules->append(titleRule("ppp"));
    EXPECT_EQ(rules.exclusionReason(o), Reason::fieldRule);
}

TEST(AlertRules, ItemKindAndMeetingFilters)
{
    // The baseline passes all four meeting filters: a safe https link, "accepted" attendance and a
    // known calendar alarm. Each case breaks exactly the fields it names.
    auto meetingWith = [](auto edit) {
        AlertOccurrence o = meeting();
        o.joinURL = Url::parse("https://meet.example.com/abc");
        o.attendance = "accepted";
        o.hasAlarms = true;
        edit(o);
        return o;
    };
    auto rulesWith = [](auto edit) {
        AlertRules r;
        edit(r);
        return r;
    };
    const auto allDay = [](AlertOccurrence& o) { o.isAllDay = true; };
    const auto nothing = [](auto&) {};
    // Turns on the four meeting filters. includeAllDayEvents and includeDateOnlyReminders keep
    // their defaults, which the first cases show are off.
    const AlertRules everyFilter = rulesWith([](AlertRules& r) {
        r.acceptedOnly = r.conferenceOnly = r.excludeFreeEvents = r.requireCalendarAlarm = true;
    });

    // The cases show that the filters look at the id prefix. "reminder:" ids, including their
    // ":alert:" copies, get dateOnlyReminder when all-day. "custom:" and "break" ids skip every
    // filter. "apple:", "google:" and "preview:meeting:" ids are filtered as meetings. Attendance
    // is compared exactly, so "Accepted" fails the filter.
    const struct {
        const char* what;
        AlertRules rules;
        AlertOccurrence o;
        std::optional<Reason> reason;
    } cases[] {
        { "all-day meeting", AlertRules(), meetingWith(allDay), Reason::allDayEvent },
        { "all-day meeting allowed", rulesWith([](AlertRules& r) { r.includeAllDayEvents = true; }),
            meetingWith(allDay), std::nullopt },
        { "all-day meeting ignores the reminder switch",
            rulesWith([](AlertRules& r) { r.includeDateOnlyReminders = true; }), meetingWith(allDay),
            Reason::allDayEvent },
        { "all-day calendar reminder", AlertRules(), withId(meetingWith(allDay), "reminder:R1"),
            Reason::dateOnlyReminder },
        { "all-day reminder copy", AlertRules(), withId(meetingWith(allDay), "reminder:R1:alert:5"),
            Reason::dateOnlyReminder },
        { "all-day calendar reminder allowed",
            rulesWith([](AlertRules& r) { r.includeDateOnlyReminders = true; }),
            withId(meetingWith(allDay), "reminder:R1"), std::nullopt },
        { "all-day custom reminder", AlertRules(), withId(meetingWith(allDay), "custom:C1"), std::nullopt },
        { "organizer", everyFilter, meetingWith([](AlertOccurrence& o) { o.attendance = "organizer"; }),
            std::nullopt },
        { "accepted", everyFilter, meetingWith(nothing), std::nullopt },
        { "tentative", everyFilter, meetingWith([](AlertOccurrence& o) { o.attendance = "tentative"; }),
            Reason::notAccepted },
        { "declined", everyFilter, meetingWith([](AlertOccurrence& o) { o.attendance = "declined"; }),
            Reason::notAccepted },
        { "accepted in capitals", everyFilter,
            meetingWith([](AlertOccurrence& o) { o.attendance = "Accepted"; }), Reason::notAccepted },
        { "no attendance", everyFilter, meetingWith([](AlertOccurrence& o) { o.attendance.reset(); }),
            Reason::notAccepted },
        { "no attendance, filter off", AlertRules(),
            meetingWith([](AlertOccurrence& o) { o.attendance.reset(); }), std::nullopt },
        { "only an unsafe link", everyFilter,
            meetingWith([](AlertOccurrence& o) { o.joinURL = Url::parse("ftp://meet.example.com/x"); }),
            Reason::noMeetingLink },
        { "no link", everyFilter, meetingWith([](AlertOccurrence& o) { o.joinURL.reset(); }),
            Reason::noMeetingLink },
        { "link in the list only", everyFilter, meetingWith([](AlertOccurrence& o) {
             // With joinURL gone, a safe link found only in joinURLs still satisfies
             // conferenceOnly, and a zoommtg scheme counts as safe.
             o.joinURL.reset();
             o.joinURLs = QList<Url> { *Url::parse("zoommtg://zoom.example/join") };
         }),
            std::nullopt },
        { "free", everyFilter, meetingWith([](AlertOccurrence& o) { o.availability = "free"; }),
            Reason::freeEvent },
        { "busy", everyFilter, meetingWith([](AlertOccurrence& o) { o.availability = "busy"; }),
            std::nullopt },
        { "free, filter off", AlertRules(), meetingWith([](AlertOccurrence& o) { o.availability = "free"; }),
            std::nullopt },
        { "no alarm", everyFilter, meetingWith([](AlertOccurrence& o) { o.hasAlarms = false; }),
            Reason::noCalendarAlarm },
        { "alarm unknown", everyFilter, meetingWith([](AlertOccurrence& o) { o.hasAlarms.reset(); }),
            Reason::noCalendarAlarm },
        { "earliest filter first", everyFilter, meetingWith([](AlertOccurrence& o) {
             // All-day, unanswered and without a link: the reason is allDayEvent because the
             // all-day check runs before the meeting filters. The next three cases fix the rest of
             // the order as notAccepted, noMeetingLink, freeEvent, noCalendarAlarm.
             o.isAllDay = true;
             o.attendance.reset();
             o.joinURL.reset();
         }),
            Reason::allDayEvent },
        { "unaccepted before no link", everyFilter, meetingWith([](AlertOccurrence& o) {
             o.attendance.reset();
             o.joinURL.reset();
             o.availability = "free";
         }),
            Reason::notAccepted },
        { "no link before free", everyFilter, meetingWith([](AlertOccurrence& o) {
             o.joinURL.reset();
             o.availability = "free";
             o.hasAlarms = false;
         }),
            Reason::noMeetingLink },
        { "free before no alarm", everyFilter, meetingWith([](AlertOccurrence& o) {
             o.availability = "free";
             o.hasAlarms = false;
         }),
            Reason::freeEvent },
        { "filters skip calendar reminders", everyFilter,
            withId(meetingWith([](AlertOccurrence& o) {
                // Every meeting field fails here, yet a "reminder:" id that is not all-day passes
                // everything. The meeting filters apply only to meeting items.
                o.attendance.reset();
                o.joinURL.reset();
                o.availability = "free";
                o.hasAlarms.reset();
            }),
                "reminder:R1"),
            std::nullopt },
        { "filters skip custom reminders", everyFilter,
            withId(meetingWith([](AlertOccurrence& o) { o.joinURL.reset(); }), "custom:C1"), std::nullopt },
        { "filters skip breaks", everyFilter,
            withId(meetingWith([](AlertOccurrence& o) { o.joinURL.reset(); }), "break"), std::nullopt },
        { "sample meetings are filtered", everyFilter,
            withId(meetingWith([](AlertOccurrence& o) { o.joinURL.reset(); }), "preview:meeting:X"),
            Reason::noMeetingLink },
        { "cloud meetings are filtered", everyFilter,
            withId(meetingWith([](AlertOccurrence& o) { o.joinURL.reset(); }), "google:G1"),
            Reason::noMeetingLink },
    };
    // Both calls are checked so that includes() can never disagree with exclusionReason.
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.rules.exclusionReason(c.o)), text(c.reason)) << c.what;
        EXPECT_EQ(c.rules.includes(c.o), !c.reason) << c.what;
    }
}

TEST(AlertRules, ExcludedKeywords)
{
    // Notes pass through CompactText::from only when present, so a case without notes keeps the
    // field empty. That lets the cases test each field on its own.
    auto item
        = [](const QString& title, std::optional<QString> location = {}, std::optional<QString> notes = {}) {
              AlertOccurrence o = meeting(title);
              o.location = std::move(location);
              o.notes = std::move(notes).transform(&CompactText::from);
              return o;
          };
    const struct {
        const char* what;
        QString keywords;
        AlertOccurrence o;
        bool excluded;
    } cases[] {
        { "trimmed word in other capitals", "   \n  budget  \n", item("BUDGET review"), true },
        { "blank line excludes nothing", "   \n\t", item("BUDGET review"), false },
        { "empty keywords", "", item(""), false },
        { "word only in the notes", "budget", item("Review", "Room 1", "the budget"), true },
        { "word only in the location", "annex", item("Review", "The Annex"), true },
        { "never across title and location", "review room", item("Review", "room 1"), false },
        { "never across location and notes", "1 agenda", item("Review", "room 1", "agenda"), false },
        { "never across title and notes", "review agenda", item("Review", {}, "agenda"), false },
        { "phrase with its blank", "focus time", item("Focus time block"), true },
        { "phrase blanks as they are", "focus time", item("Focus  time"), false },
        { "split at line separator", u"alpha\u2028beta"_qs, item("beta"), true },
        { "split at next line", u"alpha\u0085beta"_qs, item("beta"), true },
        { "split at carriage return", "alpha\rbeta", item("beta"), true },
        { "split at vertical tab", "alpha\vbeta", item("beta"), true },
        { "whole-line phrase needs all of it", u"alpha beta\u2029gamma"_qs, item("alpha"), false },
        { "accent counts", "cafe", item(u"Café"_qs), false },
        { "accent counts the other way", u"café"_qs, item("Cafe"), false },
        { "accent folds its case", u"CAFÉ"_qs, item(u"café"_qs), true },
        { "canonical forms meet", u"café"_qs, item(u"Cafe\u0301"_qs), true },
        { "no match inside a character", "a", item(u"xa\u0332"_qs), false },
        { "sharp s folds fully", "STRASSE", item(u"Stra\u00dfe closed"_qs), true },
        { "and the other way", u"stra\u00dfe"_qs, item("STRASSE closed"), true },
        { "ligature folds fully", "office", item(u"O\uFB03ce party"_qs), true },
    };
    // A fresh AlertRules per case, so only the keyword text differs. The table shows the rules:
    // one phrase per line, split also at \r, \v, U+0085, U+2028 and U+2029. Phrases are trimmed,
    // blank lines are ignored and inner blanks must match as written. Case folds fully (ß to SS,
    // the ffi ligature to "ffi") and canonical forms match, but accents stay significant. A phrase
    // never matches across two fields or inside a combined character.
    for (const auto& c : cases) {
        AlertRules rules;
        rules.excludedKeywords = c.keywords;
        EXPECT_EQ(text(rules.exclusionReason(c.o)),
            text(c.excluded ? std::optional(Reason::keyword) : std::nullopt))
            << c.what;
    }

    // Keywords come after the kind filters.
    AlertRules rules;
    // "planning" matches the fixture title, so the all-day item would also be a keyword hit.
    // allDayEvent winning shows the kind filters run first.
    rules.excludedKeywords = "planning";
    AlertOccurrence allDay = meeting();
    allDay.isAllDay = true;
    EXPECT_EQ(rules.exclusionReason(allDay), Reason::allDayEvent);
    EXPECT_EQ(rules.exclusionReason(meeting()), Reason::keyword);
}

// Alert times are the event time minus each lead minute, so the 10:00 fixture alerts at 10:00 and
// 09:50. The 09:05 item alerts at 09:05 and 08:55, and only one of those needs to be inside work
// hours.
TEST(AlertRules, Eligibility)
{
    AlertRules rules;
    rules.leadMinutes = { 0, 10 };
    const AlertOccurrence inside = meeting(); // Monday 10:00
    AlertOccurrence early = meeting();
    early.id = "apple:EARLY";
    early.date = monday(9, 5); // 09:05 inside, 08:55 outside
    AlertOccurrence dawn = meeting();
    dawn.id = "apple:DAWN";
    dawn.date = monday(7);
    AlertOccurrence customDawn = withId(dawn, "custom:C1");
    AlertOccurrence reminderDawn = withId(dawn, "reminder:R1");
    AlertOccurrence noTimes = withId(inside, "apple:NOTIMES");
    // The second field of an override replaces the lead minutes for this event. An empty list
    // leaves no alert time, which gives noAlertTimes.
    rules.overrides.insert(noTimes.eventKey(), { false, QList<qint64> {}, {}, {} });
    AlertOccurrence excludedNoTimes = withId(noTimes, "apple:NOTIMES2");
    excludedNoTimes.title = "Lunch";
    rules.overrides.insert(excludedNoTimes.eventKey(), { false, QList<qint64> {}, {}, {} });
    // Set after the overrides, and matching only the "Lunch" item, so that case shows the keyword
    // reason winning over its empty alert-time list.
    rules.excludedKeywords = "lunch";

    const struct {
        const char* what;
        AlertOccurrence o;
        bool useWorkHours;
        std::optional<Reason> reason;
    } cases[] {
        { "plain meeting", inside, false, std::nullopt },
        { "empty override list", noTimes, false, Reason::noAlertTimes },
        { "exclusion before alert times", excludedNoTimes, false, Reason::keyword },
        { "outside hours, hours off", dawn, false, std::nullopt },
        { "outside hours", dawn, true, Reason::outsideWorkHours },
        { "calendar reminder outside hours", reminderDawn, true, Reason::outsideWorkHours },
        { "one time inside", early, true, std::nullopt },
        { "custom reminder outside hours", customDawn, true, std::nullopt },
        { "empty list with hours on", noTimes, true, Reason::noAlertTimes },
    };
    // One rules object serves every case and only useWorkHours changes. Custom reminders ignore
    // work hours, but calendar reminders do not.
    for (const auto& c : cases) {
        rules.useWorkHours = c.useWorkHours;
        EXPECT_EQ(text(rules.eligibilityReason(c.o, berlin)), text(c.reason)) << c.what;
    }

    // The zone decides: 10:00 in Berlin is 04:00 in New York.
    rules.useWorkHours = true;
    EXPECT_EQ(rules.eligibilityReason(inside, QTimeZone(QByteArrayLiteral("America/New_York"))),
        Reason::outsideWorkHours);

    rules.useWorkHours = false;
    // 1441 is one more than the minutes in a day (24 × 60 = 1440). With it, the calendar reminder
    // has no valid alert time, while the custom reminder is unaffected by this setting.
    rules.reminderLeadMinutes = 1441;
    EXPECT_EQ(rules.eligibilityReason(reminderDawn, berlin), Reason::noAlertTimes);
    EXPECT_EQ(rules.eligibilityReason(customDawn, berlin), std::nullopt);
}
