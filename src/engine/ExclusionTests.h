#pragma once

#include "engine/EventExclusionRule.h"
#include "engine/OccurrenceTexts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vantorel {

// The exclusion rules and excluded words of one set of alert rules with their patterns
// normalised once: judging thousands of items must not fold the same patterns for each.
class ExclusionTests {
public:
    ExclusionTests(const std::optional<QList<EventExclusionRule>>& rules, const QString& excludedKeywords);

    // Whether an enabled, valid rule matches the texts.
    bool anyRuleMatches(OccurrenceTexts& texts) const;
    // Whether a line of the excluded words is found in the title, the location or the notes.
    bool anyKeywordMatches(OccurrenceTexts& texts) const;

    // The same tests one by one: the rules first, then the words. Each has a name that stays
    // the same in the tests of other rules that hold it, so that what it found in an item may
    // be kept while the rules change around it.
    qsizetype count() const { return m_rules.size() + m_keywords.size(); }
    qsizetype ruleCount() const { return m_rules.size(); }
    QString name(qsizetype test) const;
    bool matches(qsizetype test, OccurrenceTexts& texts) const;

private:
    struct Rule {
        EventExclusionRule::Field field;
        EventExclusionRule::Comparison comparison;
        bool caseSensitive;
        QString pattern; // normalised as the texts compared
        std::optional<OccurrenceTexts::Characters> characters; // of a wildcard pattern
        QString written; // the pattern as the rule has it
        bool matches(OccurrenceTexts& texts) const;
    };

    QList<Rule> m_rules;
    QStringList m_keywords; // trimmed, case folded, none empty
    bool keywordMatches(qsizetype k, OccurrenceTexts& texts) const;
};

} // namespace vantorel
