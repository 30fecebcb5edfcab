#pragma once

#include "engine/AlertOccurrence.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

namespace vantorel {

// One user rule that silences every item whose title, notes or location meets a text condition.
struct EventExclusionRule {
    enum class Field { title, notes, location };
    enum class Comparison { contains, equals, prefix, suffix, wildcard };

    static constexpr std::array allFields { Field::title, Field::notes, Field::location };
    static constexpr std::array allComparisons { Comparison::contains, Comparison::equals, Comparison::prefix,
        Comparison::suffix, Comparison::wildcard };
    // Longest pattern, in characters, counted as stored (blanks included).
    static constexpr qsizetype maximumPatternLength = 256;

    QUuid id = QUuid::createUuid();
    bool enabled = true;
    Field field = Field::title;
    Comparison comparison = Comparison::contains;
    QString pattern;
    bool caseSensitive = false;

    bool operator==(const EventExclusionRule&) const = default;

    // A pattern that is not blank and not longer than the maximum.
    bool isValid() const;
    // Whether this rule excludes the occurrence; a disabled or invalid rule never does.
    bool matches(const AlertOccurrence& occurrence) const;
    // Whether any of the rules excludes the occurrence; each text is prepared once for all rules.
    static bool anyMatches(const QList<EventExclusionRule>& rules, const AlertOccurrence& occurrence);

    static QString rawValue(Field field);
    static QString rawValue(Comparison comparison);
    static std::optional<Field> fieldFromRawValue(QStringView text);
    static std::optional<Comparison> comparisonFromRawValue(QStringView text);

    QJsonObject toJson() const;
    // None when a member is missing, has the wrong type, or names an unknown field or comparison.
    static std::optional<EventExclusionRule> fromJson(const QJsonObject& object);
};

} // namespace vantorel
