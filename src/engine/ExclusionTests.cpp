/*
 * Prepares exclusion rules and excluded words once, then tests occurrence texts against them. The
 * constructor keeps only enabled, valid rules, normalising each pattern the way OccurrenceTexts
 * normalises the compared field, and keeps trimmed, case-folded, non-blank word lines. Tests run
 * all at once, or one by one through an index where rules come before words.
 */
#include "engine/ExclusionTests.h"

#include "engine/Text.h"

namespace vantorel {

namespace {

using Field = EventExclusionRule::Field;
using Comparison = EventExclusionRule::Comparison;
using Characters = OccurrenceTexts::Characters;

// Anchored match of "*" (any run) and "?" (one character). Only the last "*" is remembered,
// so the work is bounded by pattern length times value length, whatever the pattern.
bool wildcardMatches(const Characters& pattern, const Characters& value)
{
    enum Kind : char { literal, anyRun, anyOne };
    const qsizetype m = pattern.size();
    QList<Kind> kinds(m, literal);
    for (qsizetype i = 0; i < m; ++i)
        kinds[i] = pattern.at(i) == u"*" ? anyRun : pattern.at(i) == u"?" ? anyOne : literal;
    const qsizetype n = value.size();
    qsizetype p = 0;
    qsizetype v = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (v < n) {
        if (p < m && kinds[p] == anyRun) {
            star = p++;
            resume = v;
        } else if (p < m && (kinds[p] == anyOne || pattern.same(p, value, v))) {
            ++p;
            ++v;
        } else if (star >= 0) {
            // On a mismatch after a star, the star absorbs one more value character and matching
            // retries just after it. For "a*c" against "abc": a matches, the star records resume
            // 1, c fails against b, so v becomes 2 and c matches c, ending with p equal to m.
            v = ++resume;
            p = star + 1;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "a*" matches "a" and "*" matches an empty value.
    while (p < m && kinds[p] == anyRun)
        ++p;
    return p == m;
}

} // namespace

ExclusionTests::ExclusionTests(const std::optional<QList<EventExclusionRule>>& rules, const QString& excludedKeywords)
{
    if (rules) {
        for (const EventExclusionRule& rule : *rules) {
            if (!rule.enabled || !rule.isValid()) continue;
            Rule prepared { rule.field, rule.comparison, rule.caseSensitive, QString(), std::nullopt, rule.pattern };
            // A wildcard pattern is split into characters so "?" stands for one user-perceived
            // character; the other comparisons keep one normalised string.
            if (rule.comparison == Comparison::wildcard)
                prepared.characters.emplace(rule.pattern, rule.caseSensitive);
            else
                prepared.pattern = OccurrenceTexts::normalized(rule.pattern, rule.caseSensitive);
            m_rules.append(std::move(prepared));
        }
    }
    for (const QString& line : Text::splitLines(excludedKeywords)) {
        const QString keyword = Text::trimmed(line);
        if (keyword.isEmpty()) continue;
        // Folded like the texts in keywordMatches, which always reads the case-insensitive form.
        m_keywords.append(Text::caseFolded(keyword));
    }
}

bool ExclusionTests::Rule::matches(OccurrenceTexts& texts) const
{
    if (comparison == Comparison::wildcard) return wildcardMatches(*characters, texts.characters(field, caseSensitive));
    const QString& value = texts.whole(field, caseSensitive);
    switch (comparison) {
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
    // Reached only for values outside the enumerators.
    return false;
}

bool ExclusionTests::anyRuleMatches(OccurrenceTexts& texts) const
{
    for (const Rule& rule : m_rules)
        if (rule.matches(texts)) return true;
    return false;
}

// Each line is a phrase looked for in the title, the location and the notes; never across the
// line feeds that join them, which no trimmed line can hold.
bool ExclusionTests::keywordMatches(qsizetype k, OccurrenceTexts& texts) const
{
    for (Field field : { Field::title, Field::location, Field::notes })
        if (Text::containsCharacters(texts.whole(field, false), m_keywords[k])) return true;
    return false;
}

bool ExclusionTests::anyKeywordMatches(OccurrenceTexts& texts) const
{
    for (qsizetype k = 0; k < m_keywords.size(); ++k)
        if (keywordMatches(k, texts)) return true;
    return false;
}

// Made when asked: most sets of tests judge a few items and are never asked their names.
QString ExclusionTests::name(qsizetype test) const
{
    // Names are built from a rule's content, not its index: title, contains, case-insensitive and
    // "standup" give "rule 0 0 0 standup" in any set holding that rule.
    if (test >= m_rules.size()) return QStringLiteral("word ") + m_keywords[test - m_rules.size()];
    const Rule& rule = m_rules[test];
    return QStringLiteral("rule %1 %2 %3 ")
               .arg(int(rule.field))
               .arg(int(rule.comparison))
               .arg(rule.caseSensitive ? 1 : 0)
        + rule.written;
}

bool ExclusionTests::matches(qsizetype test, OccurrenceTexts& texts) const
{
    // Indices below ruleCount are rules and the rest are words: with 2 rules and 3 words, test 3
    // is word 1.
    return test < m_rules.size() ? m_rules[test].matches(texts) : keywordMatches(test - m_rules.size(), texts);
}

} // namespace vantorel
