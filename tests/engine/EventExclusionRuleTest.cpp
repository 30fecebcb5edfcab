/*
 * Exercises EventExclusionRule. The tests cover how a rule matches the title, notes or location of
 * an AlertOccurrence under each comparison, when a rule counts as disabled or invalid, its
 * defaults and raw names, and its JSON form. Helpers build occurrences and rules from plain
 * values. Each matching case goes through both the rule's own matches and the static anyMatches
 * over an OccurrenceTexts built from the occurrence, so the two paths must agree. The table also
 * fixes case folding (including full folds such as sharp s), canonical equivalence of combining
 * marks, and that no comparison splits a user-perceived character.
 */
#include "engine/EventExclusionRule.h"

#include "engine/OccurrenceTexts.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vantorel;
using Field = EventExclusionRule::Field;
using Comparison = EventExclusionRule::Comparison;

namespace {

// Builds an occurrence with a fixed id and source. Notes and location left out stay absent, and
// the field cases expect absent text to behave as empty.
AlertOccurrence item(
    const QString& title, std::optional<QString> notes = {}, std::optional<QString> location = {})
{
    AlertOccurrence o;
    o.id = QStringLiteral("apple:E1");
    o.title = title;
    o.source = QStringLiteral("Work");
    // Notes are converted with CompactText::from only when present; an absent value stays absent.
    o.notes = std::move(notes).transform(&CompactText::from);
    // An explicit empty string is kept distinct from absent, and the "star on empty location" row
    // covers that form.
    o.location = std::move(location);
    return o;
}

// Builds a rule from plain values; every other member keeps its default, so the rule is enabled
// unless a test switches it off.
EventExclusionRule rule(
    Field field, Comparison comparison, const QString& pattern, bool caseSensitive = false)
{
    EventExclusionRule r;
    r.field = field;
    r.comparison = comparison;
    r.pattern = pattern;
    r.caseSensitive = caseSensitive;
    return r;
}

// Routes one occurrence through the OccurrenceTexts form that the static anyMatches takes; the
// texts object lives only for this call.
bool anyMatches(const QList<EventExclusionRule>& rules, const AlertOccurrence& occurrence)
{
    OccurrenceTexts texts(occurrence);
    return EventExclusionRule::anyMatches(rules, texts);
}

// One row of the matching table: what labels a failing expectation and matches is the expected
// result for both entry points.
struct MatchCase {
    const char* what;
    Field field;
    Comparison comparison;
    QString pattern;
    bool caseSensitive;
    AlertOccurrence occurrence;
    bool matches;
};

// U+0301 after a plain e forms the same character as the precomposed é, so patterns and titles can
// spell one character two ways.
const QString combiningAcute = QStringLiteral("\u0301");
// Appended to a letter, it makes one character that a comparison may neither split nor treat as
// the bare letter.
const QString combiningLowLine = QStringLiteral("\u0332"); // has no precomposed forms

} // namespace

TEST(EventExclusionRule, Matching)
{
    // Rows run by topic: case handling, accents and canonical forms, whole-value comparisons,
    // character boundaries, field selection and absent fields, wildcard rules, then special folds.
    // For example, "a mark takes an emoji sequence" expects a?b to match a, a joined emoji
    // sequence, b, because ? consumes one whole character, not one code unit. In "star then
    // literal needs backtracking", *ab on aab first fails when the star takes nothing, so the
    // match must succeed only after the star takes one a.
    const QList<MatchCase> cases {
        { "capital pattern finds lower-case title", Field::title, Comparison::contains, "STANDUP", false,
            item("daily standup"), true },
        { "case-sensitive keeps capitals apart", Field::title, Comparison::contains, "STANDUP", true,
            item("daily standup"), false },
        { "case-sensitive exact case", Field::title, Comparison::contains, "stand", true,
            item("daily standup"), true },
        { "accent missing in pattern", Field::title, Comparison::contains, "cafe", false,
            item(u"Café chat"_qs), false },
        { "accent missing in title", Field::title, Comparison::contains, u"café"_qs, false, item("Cafe chat"),
            false },
        { "accent missing, case-sensitive", Field::title, Comparison::equals, "Cafe", true, item(u"Café"_qs),
            false },
        { "accented capitals fold", Field::title, Comparison::contains, u"CAFÉ"_qs, false,
            item(u"le café"_qs), true },
        { "combining accent equals precomposed", Field::title, Comparison::equals, u"Café"_qs, false,
            item("Cafe" + combiningAcute), true },
        { "combining accent equals precomposed, case-sensitive", Field::title, Comparison::equals,
            "Cafe" + combiningAcute, true, item(u"Café"_qs), true },
        { "equals needs the whole value", Field::title, Comparison::equals, "Lunch", false,
            item("Lunch break"), false },
        { "equals ignores case", Field::title, Comparison::equals, "lunch", false, item("LUNCH"), true },
        { "leading blank is part of a prefix", Field::title, Comparison::prefix, " Lunch", false,
            item("Lunch break"), false },
        { "leading blank matched by the value", Field::title, Comparison::prefix, " Lunch", false,
            item(" Lunch break"), true },
        { "prefix", Field::title, Comparison::prefix, "1:1", false, item("1:1 with Ana"), true },
        { "prefix not at start", Field::title, Comparison::prefix, "Ana", false, item("1:1 with Ana"),
            false },
        { "suffix ignores case", Field::title, Comparison::suffix, "sync", false, item("Team SYNC"), true },
        { "suffix case-sensitive", Field::title, Comparison::suffix, "sync", true, item("Team SYNC"), false },
        { "trailing blank is part of a suffix", Field::title, Comparison::suffix, "sync ", false,
            item("Team sync"), false },
        { "prefix never splits a character", Field::title, Comparison::prefix, "a", false,
            item("a" + combiningLowLine + "bc"), false },
        { "suffix never splits a character", Field::title, Comparison::suffix, combiningLowLine, false,
            item("xa" + combiningLowLine), false },
        { "contains never splits a character", Field::title, Comparison::contains, "resume", false,
            item("resume" + combiningLowLine + " review"), false },
        { "contains whole characters", Field::title, Comparison::contains, "sum", false,
            item("resume" + combiningLowLine + " review"), true },
        { "contains finds a later whole match", Field::title, Comparison::contains, "a", false,
            item("a" + combiningLowLine + " a"), true },
        { "question mark is literal outside wildcard", Field::title, Comparison::contains, "t?", false,
            item("what"), false },
        { "notes field", Field::notes, Comparison::contains, "do not alert", false,
            item("Sync", "Please DO NOT ALERT me"), true },
        { "title rule ignores notes", Field::title, Comparison::contains, "do not alert", false,
            item("Sync", "do not alert"), false },
        { "location field", Field::location, Comparison::equals, "room 4", false, item("Sync", {}, "Room 4"),
            true },
        { "absent notes are empty: contains", Field::notes, Comparison::contains, "x", false, item("x"),
            false },
        { "absent location is empty: suffix", Field::location, Comparison::suffix, "x", false, item("x"),
            false },
        { "absent notes are empty: star", Field::notes, Comparison::wildcard, "*", false, item("Sync"),
            true },
        { "star on empty location", Field::location, Comparison::wildcard, "*", false, item("Sync", {}, ""),
            true },
        { "word between stars, any case", Field::title, Comparison::wildcard, "*standup*", false,
            item("Daily STANDUP notes"), true },
        { "word between stars, case-sensitive", Field::title, Comparison::wildcard, "*standup*", true,
            item("Daily STANDUP notes"), false },
        { "word alone is anchored", Field::title, Comparison::wildcard, "standup", false,
            item("Daily standup"), false },
        { "word alone equals the title", Field::title, Comparison::wildcard, "standup", false,
            item("Standup"), true },
        { "three marks, three characters", Field::title, Comparison::wildcard, "???", false, item("abc"),
            true },
        { "three marks, two characters", Field::title, Comparison::wildcard, "???", false, item("ab"),
            false },
        { "three marks, four characters", Field::title, Comparison::wildcard, "???", false, item("abcd"),
            false },
        { "a mark takes a whole character", Field::title, Comparison::wildcard, "???", false,
            item("e" + combiningAcute + "te" + combiningLowLine), true },
        { "a mark takes an emoji sequence", Field::title, Comparison::wildcard, "a?b", false,
            item(u"a👩‍💻b"_qs), true },
        { "star then literal needs backtracking", Field::title, Comparison::wildcard, "*ab", false,
            item("aab"), true },
        { "stars in order", Field::title, Comparison::wildcard, "a*b*c", false, item("aXXbYYc"), true },
        { "stars out of order", Field::title, Comparison::wildcard, "a*b*c", false, item("aXXcYYb"), false },
        { "pattern longer than value", Field::title, Comparison::wildcard, "a*a", false, item("a"), false },
        { "trailing stars match nothing", Field::title, Comparison::wildcard, "ab**", false, item("ab"),
            true },
        { "star then mark needs one character", Field::title, Comparison::wildcard, "*?", false,
            item("", "x"), false },
        { "wildcard folds each character", Field::title, Comparison::wildcard, u"É*"_qs, false,
            item(u"été"_qs), true },
        { "wildcard keeps accents", Field::title, Comparison::wildcard, "E*", false, item(u"été"_qs), false },
        { "wildcard compares characters canonically", Field::title, Comparison::wildcard, u"caf?-café"_qs,
            true, item("cafe" + combiningAcute + "-cafe" + combiningAcute), true },
        { "wildcard literal mismatch without star", Field::title, Comparison::wildcard, "abd", false,
            item("abc"), false },
        { "sharp s folds to two letters", Field::title, Comparison::contains, "STRASSE", false,
            item(u"Hauptstraße 1"_qs), true },
        { "capital sharp s", Field::title, Comparison::equals, u"straße"_qs, false, item(u"STRAẞE"_qs), true },
        { "sharp s case-sensitive", Field::title, Comparison::contains, "strasse", true,
            item(u"Hauptstraße 1"_qs), false },
        { "dotted capital I keeps its dot", Field::title, Comparison::prefix, u"i̇stanbul"_qs, false,
            item(u"İSTANBUL trip"_qs), true },
        { "dotted capital I is no plain i", Field::title, Comparison::prefix, "istanbul", false,
            item(u"İSTANBUL trip"_qs), false },
        { "wildcard over a sharp s", Field::title, Comparison::wildcard, "*STRASSE*", false,
            item(u"Hauptstraße 1"_qs), true },
        { "wildcard: a folded sharp s is two characters", Field::title, Comparison::wildcard, "stra??e", false,
            item(u"Straße"_qs), true },
    };
    // Each row is checked twice, and a disagreement between the two entry points fails with that
    // row's label attached.
    for (const MatchCase& c : cases) {
        const EventExclusionRule r = rule(c.field, c.comparison, c.pattern, c.caseSensitive);
        EXPECT_EQ(r.matches(c.occurrence), c.matches) << c.what;
        EXPECT_EQ(anyMatches({ r }, c.occurrence), c.matches) << c.what;
    }
}

// A disabled match-all star, a pattern that is only a blank, and a 257-character wildcard would
// each fit the title below if usable, so a false result shows the rule was skipped.
TEST(EventExclusionRule, DisabledOrInvalidRulesNeverMatch)
{
    EventExclusionRule disabled = rule(Field::title, Comparison::wildcard, "*");
    disabled.enabled = false;
    const EventExclusionRule blank = rule(Field::title, Comparison::contains, " ");
    const EventExclusionRule tooLong = rule(Field::title, Comparison::wildcard, "*" + QString(256, u'x'));
    // The leading blank and the 300 x's make every pattern here, including the xx rule, textually
    // present in the title.
    const AlertOccurrence o = item(" " + QString(300, u'x'));
    for (const EventExclusionRule& r : { disabled, blank, tooLong }) {
        // The pattern length is streamed to tell the three rules apart in a failure message.
        EXPECT_FALSE(r.matches(o)) << r.pattern.size();
        EXPECT_FALSE(anyMatches({ r }, o)) << r.pattern.size();
    }
    // anyMatches must pass over unusable rules rather than stop at them: the valid xx rule, last
    // in the list, still decides the result.
    EXPECT_TRUE(anyMatches({ disabled, blank, tooLong, rule(Field::title, Comparison::contains, "xx") }, o));
}

TEST(EventExclusionRule, RulesWithDifferentCaseModesDoNotShareTexts)
{
    // The first rule makes the folded title; the second must still see the capitals.
    const QList<EventExclusionRule> rules {
        rule(Field::title, Comparison::equals, "zzz", false),
        rule(Field::title, Comparison::contains, "stand", true),
        rule(Field::title, Comparison::wildcard, "*zzz*", false),
        rule(Field::title, Comparison::wildcard, "*stand*", true),
    };
    // With capitals, the case-sensitive rules miss and the folded rules look for zzz, so nothing
    // matches. If the folded title were shared, a case-sensitive rule would see it and match
    // STANDUP.
    EXPECT_FALSE(anyMatches(rules, item("STANDUP")));
    // In lower case, the second, case-sensitive rule matches.
    EXPECT_TRUE(anyMatches(rules, item("standup")));
}

TEST(EventExclusionRule, Validity)
{
    // Used to show that the length limit counts characters, so 256 of these, 512 code units, are
    // still valid.
    const QString accented = "e" + combiningAcute; // one character, two code units
    const struct {
        const char* what;
        QString pattern;
        bool valid;
    } cases[] {
        { "empty", "", false },
        { "blanks", "   ", false },
        { "newlines and tabs", "\n\t\r\u2028", false },
        { "one letter", "x", true },
        { "256 characters", QString(256, u'a'), true },
        { "257 characters", QString(257, u'a'), false },
        { "blanks count before trimming", " " + QString(255, u'a'), true },
        { "blanks count before trimming, one over", "  " + QString(255, u'a'), false },
        { "256 accented characters", accented.repeated(256), true },
        { "257 accented characters", accented.repeated(257), false },
    };
    // Patterns that are empty or all whitespace, including the line separator U+2028, are invalid.
    // Blanks count toward the 256-character limit before any trimming: one blank plus 255 letters
    // is valid, two blanks plus 255 are not.
    for (const auto& c : cases)
        EXPECT_EQ(rule(Field::title, Comparison::contains, c.pattern).isValid(), c.valid) << c.what;
    // A default-constructed rule is expected to be invalid as well.
    EXPECT_FALSE(EventExclusionRule().isValid());
}

TEST(EventExclusionRule, DefaultsAndCases)
{
    // Two default rules made in a row must get distinct, non-null ids.
    const EventExclusionRule a;
    const EventExclusionRule b;
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.id.isNull());
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(a.field, Field::title);
    EXPECT_EQ(a.comparison, Comparison::contains);
    EXPECT_FALSE(a.caseSensitive);

    // allFields and allComparisons fix the order of the raw names. Each raw name must parse back
    // to its enum value, and parsing is exact: a capitalised name or an unknown comparison yields
    // no value.
    QStringList fields;
    for (Field f : EventExclusionRule::allFields)
        fields << EventExclusionRule::rawValue(f);
    EXPECT_EQ(fields, QStringList({ "title", "notes", "location" }));
    QStringList comparisons;
    for (Comparison c : EventExclusionRule::allComparisons)
        comparisons << EventExclusionRule::rawValue(c);
    EXPECT_EQ(comparisons, QStringList({ "contains", "equals", "prefix", "suffix", "wildcard" }));
    for (Field f : EventExclusionRule::allFields)
        EXPECT_EQ(EventExclusionRule::fieldFromRawValue(EventExclusionRule::rawValue(f)), f);
    for (Comparison c : EventExclusionRule::allComparisons)
        EXPECT_EQ(EventExclusionRule::comparisonFromRawValue(EventExclusionRule::rawValue(c)), c);
    EXPECT_FALSE(EventExclusionRule::fieldFromRawValue(u"Title"));
    EXPECT_FALSE(EventExclusionRule::comparisonFromRawValue(u"regex"));
}

TEST(EventExclusionRule, JsonRoundTripAndStrictReading)
{
    // The pattern has blanks at both ends, and the rule is disabled and case-sensitive, so the
    // round trip must keep every non-default member unchanged.
    EventExclusionRule r = rule(Field::location, Comparison::suffix, " Room ", true);
    r.enabled = false;
    const QJsonObject json = r.toJson();
    // The id is written upper-case without braces, yet a lower-case id still reads back to an
    // equal rule.
    EXPECT_EQ(json.value(u"id").toString(), r.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(json.value(u"field").toString(), u"location");
    EXPECT_EQ(json.value(u"comparison").toString(), u"suffix");
    EXPECT_EQ(EventExclusionRule::fromJson(json), r);

    QJsonObject lower = json;
    lower.insert(u"id", r.id.toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(EventExclusionRule::fromJson(lower), r);

    // Reading is strict: every key is required, and a null value counts the same as a missing one.
    for (const char* key : { "id", "enabled", "field", "comparison", "pattern", "caseSensitive" }) {
        QJsonObject missing = json;
        missing.remove(QLatin1String(key));
        EXPECT_FALSE(EventExclusionRule::fromJson(missing)) << key;
        QJsonObject null = json;
        null.insert(QLatin1String(key), QJsonValue::Null);
        EXPECT_FALSE(EventExclusionRule::fromJson(null)) << key;
    }
    // Unknown enum names, malformed ids, ids wrapped in braces, and values of the wrong JSON type
    // must each make fromJson fail. No coercion applies, such as 1 to true or the string "true" to
    // a bool.
    const struct {
        const char* key;
        QJsonValue value;
    } bad[] {
        { "field", "subject" },
        { "comparison", "regex" },
        { "id", "not-a-uuid" },
        { "id", "{" + r.id.toString(QUuid::WithoutBraces) + "}" },
        { "enabled", 1 },
        { "pattern", 5 },
        { "caseSensitive", "true" },
    };
    for (const auto& b : bad) {
        QJsonObject broken = json;
        broken.insert(QLatin1String(b.key), b.value);
        EXPECT_FALSE(EventExclusionRule::fromJson(broken)) << b.key;
    }
}
