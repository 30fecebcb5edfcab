#include "app/SourceVerdicts.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <utility>

namespace vantorel {

namespace {

bool sameList(const QList<AlertOccurrence>& a, const QList<AlertOccurrence>& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace

bool SourceVerdicts::sameSources(const Sources& sources) const
{
    return sameList(sources.calendar, m_sources.calendar) && sameList(sources.cloud, m_sources.cloud)
        && sources.userID == m_sources.userID && sources.eventAccess == m_sources.eventAccess
        && sources.reminderAccess == m_sources.reminderAccess && sources.excluded == m_sources.excluded
        && sources.excludedCloud == m_sources.excludedCloud;
}

SourceVerdicts::Item SourceVerdicts::judged(
    const AlertOccurrence& occurrence, const AlertRules& rules, const QTimeZone& zone)
{
    Item item;
    item.exclusion = rules.exclusionReason(occurrence);
    item.eligibility = rules.eligibilityReason(occurrence, zone);
    if (!item.exclusion) {
        for (const AlertOccurrence& delivery : rules.deliveries({ occurrence }, zone))
            item.alertTimes.append(delivery.date);
    }
    return item;
}

void SourceVerdicts::update(Sources sources, const AlertRules& rules, const QTimeZone& zone)
{
    const bool sameJudgement = m_valid && rules == m_rules && zone == m_zone;
    if (sameJudgement && sameSources(sources)) return;

    // Items judged under the same rules and zone, by identifier and date.
    QMultiHash<std::pair<QString, TimePoint>, qsizetype> judgedBefore;
    if (sameJudgement) {
        judgedBefore.reserve(m_enabled.size());
        for (qsizetype i = 0; i < m_enabled.size(); ++i)
            judgedBefore.insert({ m_enabled[i]->id, m_enabled[i]->date }, i);
    }

    QList<const AlertOccurrence*> enabled;
    QList<Item> items;
    auto take = [&](const AlertOccurrence& o) {
        enabled.append(&o);
        const auto [first, last] = judgedBefore.equal_range({ o.id, o.date });
        for (auto it = first; it != last; ++it) {
            if (*m_enabled[*it] == o) {
                items.append(m_items[*it]);
                return;
            }
        }
        items.append(judged(o, rules, zone));
    };
    for (const AlertOccurrence& o : std::as_const(sources.calendar)) {
        const bool access = o.id.startsWith(u"apple:") ? sources.eventAccess : sources.reminderAccess;
        if (access && !sources.excluded.contains(o.calendarID.value_or(QString()))) take(o);
    }
    if (sources.userID)
        for (const AlertOccurrence& o : std::as_const(sources.cloud))
            if (o.accountID == sources.userID
                && !sources.excludedCloud.contains(o.calendarID.value_or(QString())))
                take(o);

    m_byOriginal.clear();
    m_byOriginal.reserve(enabled.size());
    m_alertTimes.clear();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items[i].exclusion) m_byOriginal.insert(enabled[i]->originalID(), i);
        for (const TimePoint t : std::as_const(items[i].alertTimes))
            if (std::isfinite(t)) m_alertTimes.append({ t, i }); // never due otherwise; sorts safely
    }
    std::sort(m_alertTimes.begin(), m_alertTimes.end());
    m_enabled = std::move(enabled);
    m_items = std::move(items);
    m_sources = std::move(sources);
    m_rules = rules;
    m_zone = zone;
    m_valid = true;
    ++m_revision;
}

bool SourceVerdicts::delivers(const AlertOccurrence& occurrence) const
{
    // A delivery's identifier is its item's with an ":alert:" suffix or none: the same original.
    const auto [first, last] = m_byOriginal.equal_range(occurrence.originalID());
    if (first == last) return false;
    const QString key = occurrence.occurrenceKey();
    for (auto it = first; it != last; ++it)
        for (const AlertOccurrence& delivery : m_rules.deliveries({ *m_enabled[*it] }, m_zone))
            if (delivery.occurrenceKey() == key) return true;
    return false;
}

QList<qsizetype> SourceVerdicts::alertingWithin(TimePoint now, double grace) const
{
    // A second early, so that rounding never hides one; the test itself is exact.
    auto it = std::lower_bound(m_alertTimes.begin(), m_alertTimes.end(), now - grace - 1,
        [](const std::pair<TimePoint, qsizetype>& entry, TimePoint t) { return entry.first < t; });
    QList<qsizetype> found;
    for (; it != m_alertTimes.end() && it->first <= now; ++it)
        if (now >= it->first && now - it->first <= grace) found.append(it->second);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace vantorel
