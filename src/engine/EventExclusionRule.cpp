#include "engine/EventExclusionRule.h"

#include "engine/Json.h"
#include "engine/Text.h"

#include <QTextBoundaryFinder>

namespace vantorel {

namespace {

using Field = EventExclusionRule::Field;
using Comparison = EventExclusionRule::Comparison;

QString normalizedText(const QString& text, bool caseSensitive)
{
    return caseSensitive ? text.normalized(QString::NormalizationForm_C) : Text::caseFolded(text);
}

// A text split into user-perceived characters, each normalised on its own, kept in one buffer.
class Characters {
public:
    Characters(const QString& text, bool caseSensitive)
    {
        m_buffer.reserve(text.size());
        m_ends.reserve(text.size());
        if (text.isEmpty()) return;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype start = 0;
        for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
            const QStringView character = QStringView(text).sliced(start, end - start);
            if (character.size() == 1 && character[0].unicode() < 0x80)
                m_buffer.append(caseSensitive ? character[0] : character[0].toLower()); // ASCII needs no more
            else
                m_buffer.append(normalizedText(character.toString(), caseSensitive));
            m_ends.append(m_buffer.size());
            start = end;
        }
    }

    qsizetype size() const { return m_ends.size(); }
    QStringView at(qsizetype i) const
    {
        const qsizetype start = i == 0 ? 0 : m_ends[i - 1];
        return QStringView(m_buffer).sliced(start, m_ends[i] - start);
    }

private:
    QString m_buffer;
    QList<qsizetype> m_ends;
};

// Anchored match of "*" (any run) and "?" (one character). Only the last "*" is remembered,
// so the work is bounded by pattern length times value length, whatever the pattern.
bool wildcardMatches(const Characters& pattern, const Characters& value)
{
    const qsizetype m = pattern.size();
    const qsizetype n = value.size();
    qsizetype p = 0;
    qsizetype v = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (v < n) {
        if (p < m && pattern.at(p) == u"*") {
            star = p++;
            resume = v;
        } else if (p < m && (pattern.at(p) == u"?" || pattern.at(p) == value.at(v))) {
            ++p;
            ++v;
        } else if (star >= 0) {
            v = ++resume;
            p = star + 1;
        } else {
            return false;
        }
    }
    while (p < m && pattern.at(p) == u"*")
        ++p;
    return p == m;
}

// The occurrence's texts in the forms the rules compare, each made at most once.
class PreparedTexts {
public:
    explicit PreparedTexts(const AlertOccurrence& occurrence)
        : m_occurrence(occurrence)
    {
    }

    const QString& whole(Field field, bool caseSensitive)
    {
        auto& slot = m_whole[slotIndex(field, caseSensitive)];
        if (!slot) slot = normalizedText(raw(field), caseSensitive);
        return *slot;
    }

    const Characters& characters(Field field, bool caseSensitive)
    {
        auto& slot = m_characters[slotIndex(field, caseSensitive)];
        if (!slot) slot.emplace(raw(field), caseSensitive);
        return *slot;
    }

private:
    static qsizetype slotIndex(Field field, bool caseSensitive)
    {
        return qsizetype(field) * 2 + (caseSensitive ? 1 : 0);
    }

    const QString& raw(Field field) const
    {
        static const QString empty;
        switch (field) {
        case Field::title:
            return m_occurrence.title;
        case Field::notes:
            return m_occurrence.notes ? *m_occurrence.notes : empty;
        case Field::location:
            return m_occurrence.location ? *m_occurrence.location : empty;
        }
        return empty;
    }

    const AlertOccurrence& m_occurrence;
    std::array<std::optional<QString>, 6> m_whole;
    std::array<std::optional<Characters>, 6> m_characters;
};

bool matchesPrepared(const EventExclusionRule& rule, PreparedTexts& texts)
{
    if (!rule.enabled || !rule.isValid()) return false;
    const bool cs = rule.caseSensitive;
    if (rule.comparison == Comparison::wildcard)
        return wildcardMatches(Characters(rule.pattern, cs), texts.characters(rule.field, cs));
    const QString& value = texts.whole(rule.field, cs);
    const QString pattern = normalizedText(rule.pattern, cs);
    switch (rule.comparison) {
    case Comparison::contains:
        return Text::containsCharacters(value, pattern);
    case Comparison::equals:
        return value == pattern;
    case Comparison::prefix:
        return Text::startsWithCharacters(value, pattern);
    case Comparison::suffix:
        return Text::endsWithCharacters(value, pattern);
    case Comparison::wildcard:
        break;
    }
    return false;
}

} // namespace

bool EventExclusionRule::isValid() const
{
    if (Text::trimmed(pattern).isEmpty()) return false;
    // A character holds at least one code unit, so a short text needs no counting.
    return pattern.size() <= maximumPatternLength || Text::characterCount(pattern) <= maximumPatternLength;
}

bool EventExclusionRule::matches(const AlertOccurrence& occurrence) const
{
    PreparedTexts texts(occurrence);
    return matchesPrepared(*this, texts);
}

bool EventExclusionRule::anyMatches(const QList<EventExclusionRule>& rules, const AlertOccurrence& occurrence)
{
    PreparedTexts texts(occurrence);
    for (const EventExclusionRule& rule : rules)
        if (matchesPrepared(rule, texts)) return true;
    return false;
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

std::optional<Field> EventExclusionRule::fieldFromRawValue(QStringView text)
{
    for (Field field : allFields)
        if (text == rawValue(field)) return field;
    return std::nullopt;
}

std::optional<Comparison> EventExclusionRule::comparisonFromRawValue(QStringView text)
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
