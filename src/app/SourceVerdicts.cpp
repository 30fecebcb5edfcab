#include "app/SourceVerdicts.h"

#include <QHash>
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
        for (const AlertOccurrence& delivery : rules.deliveries({ occurrence }, zone)) {
            item.alertTimes.append(delivery.date);
            item.deliveryKeys.append(delivery.occurrenceKey());
        }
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

    m_deliveryKeys.clear();
    for (const Item& item : std::as_const(items))
        for (const QString& key : item.deliveryKeys)
            m_deliveryKeys.insert(key);
    m_enabled = std::move(enabled);
    m_items = std::move(items);
    m_sources = std::move(sources);
    m_rules = rules;
    m_zone = zone;
    m_valid = true;
}

bool SourceVerdicts::alertsWithin(qsizetype i, TimePoint now, double grace) const
{
    for (const TimePoint t : m_items[i].alertTimes)
        if (now >= t && now - t <= grace) return true;
    return false;
}

} // namespace vantorel
