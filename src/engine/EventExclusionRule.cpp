/*
 * Validates, matches and stores one exclusion rule. Matching wraps the rule in a one-rule
 * ExclusionTests with no words, so a disabled or invalid rule is dropped there and the single-rule
 * and many-rule paths share one comparison code. Enum values go to and from fixed strings, which
 * the JSON form stores.
 */
#include "engine/EventExclusionRule.h"

#include "engine/ExclusionTests.h"
#include "engine/Json.h"
#include "engine/OccurrenceTexts.h"
#include "engine/Text.h"

namespace vantorel {

bool EventExclusionRule::matches(OccurrenceTexts& texts) const
{
    // The empty second argument means no excluded words take part.
    return ExclusionTests(QList<EventExclusionRule> { *this }, QString()).anyRuleMatches(texts);
}

bool EventExclusionRule::isValid() const
{
    // A pattern of blanks alone trims to nothing and is refused.
    if (Text::trimmed(pattern).isEmpty()) return false;
    // A character holds at least one code unit, so a short text needs no counting.
    return pattern.size() <= maximumPatternLength || Text::characterCount(pattern) <= maximumPatternLength;
}

bool EventExclusionRule::matches(const AlertOccurrence& occurrence) const
{
    // A fresh set of texts is made on each call: nothing is reused between two calls for the same
    // occurrence.
    OccurrenceTexts texts(occurrence);
    return matches(texts);
}

bool EventExclusionRule::anyMatches(const QList<EventExclusionRule>& rules, OccurrenceTexts& texts)
{
    return ExclusionTests(rules, QString()).anyRuleMatches(texts);
}

QString EventExclusionRule::rawValue(Field field)
{
    switch (field) {
    case Field::title:
        return QStringLiteral("title");
    case Field::notes:
        return QStringLiteral("notes");
    case Field::location:
        return QStringLiteral("location");
    }
    // Reached only for a value outside the enumerators; it gives an empty name, which no raw-value
    // lookup accepts.
    return {};
}

QString EventExclusionRule::rawValue(Comparison comparison)
{
    switch (comparison) {
    case Comparison::contains:
        return QStringLiteral("contains");
    case Comparison::equals:
        return QStringLiteral("equals");
    case Comparison::prefix:
        return QStringLiteral("prefix");
    case Comparison::suffix:
        return QStringLiteral("suffix");
    case Comparison::wildcard:
        return QStringLiteral("wildcard");
    }
    return {};
}

std::optional<EventExclusionRule::Field> EventExclusionRule::fieldFromRawValue(QStringView text)
{
    // The lookup is exact and case-sensitive: "Title" gives none.
    for (Field field : allFields)
        if (text == rawValue(field)) return field;
    return std::nullopt;
}

std::optional<EventExclusionRule::Comparison> EventExclusionRule::comparisonFromRawValue(QStringView text)
{
    for (Comparison comparison : allComparisons)
        if (text == rawValue(comparison)) return comparison;
    return std::nullopt;
}

QJsonObject EventExclusionRule::toJson() const
{
    QJsonObject o;
    o.insert(u"id", Text::uuidText(id));
    o.insert(u"enabled", enabled);
    o.insert(u"field", rawValue(field));
    o.insert(u"comparison", rawValue(comparison));
    o.insert(u"pattern", pattern);
    o.insert(u"caseSensitive", caseSensitive);
    return o;
}

std::optional<EventExclusionRule> EventExclusionRule::fromJson(const QJsonObject& object)
{
    auto toUuid = [](const QJsonValue& v) -> std::optional<QUuid> {
        // The text is checked by Text::isUuidText before parsing, so a malformed id fails the
        // reader instead of becoming a null id.
        if (!v.isString() || !Text::isUuidText(v.toString())) return std::nullopt;
        return QUuid::fromString(v.toString());
    };
    auto toField
        = [](const QJsonValue& v) { return v.isString() ? fieldFromRawValue(v.toString()) : std::nullopt; };
    auto toComparison = [](const QJsonValue& v) {
        return v.isString() ? comparisonFromRawValue(v.toString()) : std::nullopt;
    };
    Json::Reader r(object);
    EventExclusionRule rule;
    // Every member is required: an object missing any of the six yields none, and no new id is
    // made for it.
    rule.id = r.required(u"id", toUuid);
    rule.enabled = r.required(u"enabled", Json::toBool);
    rule.field = r.required(u"field", toField);
    rule.comparison = r.required(u"comparison", toComparison);
    rule.pattern = r.required(u"pattern", Json::toString);
    rule.caseSensitive = r.required(u"caseSensitive", Json::toBool);
    if (!r.ok()) return std::nullopt;
    return rule;
}

} // namespace vantorel
