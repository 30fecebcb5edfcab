#include "app/SourceVerdicts.h"

#include "engine/ExclusionTests.h"

#include <QHash>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <functional>
#include <ranges>
#include <utility>

namespace vantorel {

namespace {

constexpr qsizetype prefetchAhead = 8;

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

QList<const AlertOccurrence*> SourceVerdicts::enabledOf(const Sources& sources)
{
    QList<const AlertOccurrence*> enabled;
    enabled.reserve(sources.calendar.size() + (sources.userID ? sources.cloud.size() : 0));
    const auto excluded = [](const QSet<QString>& set, const AlertOccurrence& o) {
        return !set.isEmpty() && set.contains(o.calendarID.value_or(QString()));
    };
    // Reads an item only where the answer depends on it: the items are many and seldom in cache.
    const bool sameAccess = sources.eventAccess == sources.reminderAccess;
    for (const AlertOccurrence& o : sources.calendar) {
        const bool access = sameAccess ? sources.eventAccess
            : o.id.startsWith(u"apple:") ? sources.eventAccess
                                         : sources.reminderAccess;
        if (access && !excluded(sources.excluded, o)) enabled.append(&o);
    }
    if (sources.userID)
        for (const AlertOccurrence& o : sources.cloud)
            if (o.accountID == sources.userID && !excluded(sources.excludedCloud, o)) enabled.append(&o);
    return enabled;
}

namespace {

// The index of the item `p` points at in `list`, or -1 when it is not one of its items.
qsizetype indexIn(const QList<AlertOccurrence>& list, const AlertOccurrence* p)
{
    const std::less<const AlertOccurrence*> before;
    const AlertOccurrence* begin = list.constData();
    if (list.isEmpty() || before(p, begin) || !before(p, begin + list.size())) return -1;
    return p - begin;
}

} // namespace

std::optional<QList<qsizetype>> SourceVerdicts::formerAsSaid(
    const Sources& sources, const QList<const AlertOccurrence*>& enabled) const
{
    // The feed must speak of the held list.
    if (!sources.calendarFormerList || sources.calendarFormerList != m_sources.calendar.constData()
        || m_sources.calendar.isEmpty() || sources.calendarFormer.size() != sources.calendar.size())
        return std::nullopt;
    // Where each calendar item of the held list is among the enabled ones; the cloud's follow.
    QList<qsizetype> enabledAt(m_sources.calendar.size(), -1);
    qsizetype calendarBefore = 0;
    for (; calendarBefore < m_enabled.size(); ++calendarBefore) {
        const qsizetype at = indexIn(m_sources.calendar, m_enabled[calendarBefore]);
        if (at < 0) break;
        enabledAt[at] = calendarBefore;
    }
    QList<qsizetype> former(enabled.size(), -1);
    qsizetype calendarNow = 0;
    for (; calendarNow < enabled.size(); ++calendarNow) {
        const qsizetype at = indexIn(sources.calendar, enabled[calendarNow]);
        if (at < 0) break;
        const qsizetype was = sources.calendarFormer[at];
        if (was >= 0 && was < enabledAt.size()) former[calendarNow] = enabledAt[was];
    }
    // The cloud's items, fewer, are compared where they stood, unless they are the same.
    const bool sameCloud = sameList(sources.cloud, m_sources.cloud) && sources.userID == m_sources.userID
        && sources.excludedCloud == m_sources.excludedCloud;
    for (qsizetype i = calendarNow; i < enabled.size(); ++i)
        if (const qsizetype was = calendarBefore + (i - calendarNow);
            was < m_enabled.size() && (sameCloud || *m_enabled[was] == *enabled[i]))
            former[i] = was;
    return former;
}

QList<qsizetype> SourceVerdicts::formerOf(const Sources& sources, const QList<const AlertOccurrence*>& enabled) const
{
    if (auto said = formerAsSaid(sources, enabled)) return std::move(*said);
    // A new read lists most items where they were: each is looked for where the one before it
    // was found, then just after (one removed), and only then by identifier and date.
    QList<qsizetype> former(enabled.size(), -1);
    const qsizetype count = m_enabled.size();
    if (count == 0) return former; // the first read after an empty one: nothing to look for
    QMultiHash<std::pair<QString, TimePoint>, qsizetype> byKey;
    QList<bool> taken;
    qsizetype next = 0;
    for (qsizetype i = 0; i < enabled.size(); ++i) {
        const AlertOccurrence& o = *enabled[i];
        qsizetype found = -1;
        for (const qsizetype guess : { next, next + 1 })
            if (guess < count && (taken.isEmpty() || !taken[guess]) && *m_enabled[guess] == o) {
                found = guess;
                break;
            }
        if (found < 0 && next < count && m_enabled[next]->id == o.id && m_enabled[next]->date == o.date) {
            ++next; // the same item, changed where it stands
            continue;
        }
        if (found < 0) {
            if (taken.isEmpty()) { // indexed once, at the first item not found where it was
                byKey.reserve(count);
                for (qsizetype j = 0; j < count; ++j)
                    byKey.insert({ m_enabled[j]->id, m_enabled[j]->date }, j);
                taken.resize(count, false);
                for (qsizetype j = 0; j < i; ++j)
                    if (former[j] >= 0) taken[former[j]] = true;
            }
            const auto [first, last] = byKey.equal_range({ o.id, o.date });
            for (auto it = first; it != last && found < 0; ++it)
                if (!taken[*it] && *m_enabled[*it] == o) found = *it;
        }
        if (found < 0) continue;
        former[i] = found;
        if (!taken.isEmpty()) taken[found] = true;
        next = found + 1;
    }
    return former;
}

void SourceVerdicts::rebuildAlertTimes()
{
    m_alertTimes.clear();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (i + prefetchAhead < m_items.size()) __builtin_prefetch(m_items[i + prefetchAhead].alertTimes.constData());
        for (const TimePoint t : std::as_const(m_items[i].alertTimes))
            if (std::isfinite(t)) m_alertTimes.append({ t, i }); // never due otherwise; sorts safely
    }
    std::sort(m_alertTimes.begin(), m_alertTimes.end());
}

// What judging one list against one set of rules needs: the tests are made for the first item
// judged, and with them the arrays of their answers for the list.
struct SourceVerdicts::Judging {
    const AlertRules& rules;
    const QTimeZone& zone;
    qsizetype count = 0; // items of the list being judged
    std::optional<ExclusionTests> tests;
    QList<qint8*> answers; // of each test, for the items of that list
};

void SourceVerdicts::update(Sources sources, const AlertRules& rules, const QTimeZone& zone)
{
    const bool sameJudgement = m_valid && rules == m_rules && zone == m_zone;
    const bool sameItems = m_valid && sameSources(sources);
    if (sameJudgement && sameItems) return;

    Judging judging{ .rules = rules, .zone = zone };
    if (sameItems)
        judgeAgain(judging);
    else
        takeSources(std::move(sources), sameJudgement, judging);
    m_rules = rules;
    m_zone = zone;
    m_valid = true;
    ++m_revision;
}

void SourceVerdicts::judge(Judging& judging, qsizetype i, const AlertOccurrence& o, Item& item)
{
    if (!judging.tests) {
        judging.tests.emplace(judging.rules.exclusionTests());
        judging.answers = answersOf(*judging.tests, judging.count);
    }
    const ExclusionTests& tests = *judging.tests;
    const auto answer = [&](qsizetype test) {
        qint8& known = judging.answers[test][i];
        if (known < 0) {
            if (!item.texts) item.texts = std::make_shared<OccurrenceTexts>(o);
            known = tests.matches(test, *item.texts) ? 1 : 0;
        }
        return known == 1;
    };
    item.exclusion = judging.rules.exclusionReasonGiven(
        o,
        [&] {
            for (qsizetype test = 0; test < tests.ruleCount(); ++test)
                if (answer(test)) return true;
            return false;
        },
        [&] {
            for (qsizetype test = tests.ruleCount(); test < tests.count(); ++test)
                if (answer(test)) return true;
            return false;
        });
    item.eligibility = judging.rules.eligibilityReason(o, item.exclusion, judging.zone, item.alertTimes);
}

void SourceVerdicts::judgeAgain(Judging& judging)
{
    // New rules or zone over the same items: every item is judged, none folded again.
    judging.count = m_items.size();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // The rules read each item's identifier, held apart from the item: asked for a few
        // items ahead, it is in the cache when its turn comes, however many items there are.
        if (const qsizetype ahead = i + prefetchAhead; ahead < m_items.size()) {
            __builtin_prefetch(m_enabled[ahead]->id.constData());
            __builtin_prefetch(m_items[ahead].alertTimes.constData());
        }
        judge(judging, i, *m_enabled[i], m_items[i]);
    }
    rebuildAlertTimes();
}

void SourceVerdicts::takeSources(Sources sources, bool sameJudgement, Judging& judging)
{
    QList<const AlertOccurrence*> enabled = enabledOf(sources);
    QList<qsizetype> former = m_valid ? formerOf(sources, enabled) : QList<qsizetype>(enabled.size(), -1);
    carryAnswers(former, enabled.size());
    judging.count = enabled.size();
    QList<qsizetype> now(m_enabled.size(), -1); // where each former item went
    QList<Item> items(enabled.size());
    QList<qsizetype> fresh; // items judged now
    for (qsizetype i = 0; i < enabled.size(); ++i) {
        if (former[i] >= 0) {
            now[former[i]] = i;
            items[i] = std::move(m_items[former[i]]); // each former item goes to one place
            if (!sameJudgement) judge(judging, i, *enabled[i], items[i]);
        } else {
            judge(judging, i, *enabled[i], items[i]);
            fresh.append(i);
        }
    }

    carryIndex(now, fresh, enabled);
    m_enabled = std::move(enabled);
    m_items = std::move(items);
    if (!sameJudgement)
        rebuildAlertTimes();
    else
        carryAlertTimes(former, now, fresh);
    m_former = std::move(former);
    // The lists before are freed on a worker: freeing ten thousand items takes milliseconds
    // of the main thread. Their texts are shared with atomic counts, so any thread may.
    QThreadPool::globalInstance()->start(
        [calendar = std::exchange(m_sources.calendar, {}), cloud = std::exchange(m_sources.cloud, {})]() mutable {
            calendar = {};
            cloud = {};
        });
    m_sources = std::move(sources);
    ++m_listRevision;
}

void SourceVerdicts::carryIndex(
    const QList<qsizetype>& now, const QList<qsizetype>& fresh, const QList<const AlertOccurrence*>& enabled)
{
    // When every item that stayed kept its index (a refresh that changed a few), only the
    // items gone are looked up: the index is large and scattered in memory.
    const bool sameIndexes = std::ranges::all_of(std::views::iota(qsizetype(0), now.size()),
        [&](qsizetype j) { return now[j] < 0 || now[j] == j; });
    if (sameIndexes) {
        for (qsizetype j = 0; j < now.size(); ++j)
            if (now[j] < 0) m_byOriginal.remove(m_enabled[j]->originalID(), j);
    } else {
        for (auto it = m_byOriginal.begin(); it != m_byOriginal.end();) {
            const qsizetype to = now[it.value()];
            if (to < 0) {
                it = m_byOriginal.erase(it);
            } else {
                it.value() = to;
                ++it;
            }
        }
    }
    // Made room for at once: a first read brings every item, and growing step by step rehashes.
    m_byOriginal.reserve(m_byOriginal.size() + fresh.size());
    for (const qsizetype i : fresh)
        m_byOriginal.insert(enabled[i]->originalID(), i);
}

void SourceVerdicts::carryAlertTimes(
    const QList<qsizetype>& former, const QList<qsizetype>& now, const QList<qsizetype>& fresh)
{
    // Items that kept their order keep the order of their times too.
    bool ordered = true;
    qsizetype last = -1;
    for (const qsizetype from : former) {
        if (from < 0) continue;
        ordered = ordered && from > last;
        last = from;
    }
    QList<std::pair<TimePoint, qsizetype>> times;
    times.reserve(m_alertTimes.size());
    for (const auto& [t, i] : std::as_const(m_alertTimes))
        if (const qsizetype to = now[i]; to >= 0) times.append({ t, to });
    const qsizetype kept = times.size();
    for (const qsizetype i : fresh)
        for (const TimePoint t : std::as_const(m_items[i].alertTimes))
            if (std::isfinite(t)) times.append({ t, i });
    if (!ordered) {
        std::sort(times.begin(), times.end());
    } else {
        std::sort(times.begin() + kept, times.end());
        std::inplace_merge(times.begin(), times.begin() + kept, times.end());
    }
    m_alertTimes = std::move(times);
}

void SourceVerdicts::carryAnswers(const QList<qsizetype>& former, qsizetype count)
{
    for (QList<qint8>& column : m_answers) {
        QList<qint8> moved(count, -1);
        for (qsizetype i = 0; i < count; ++i)
            if (former[i] >= 0) moved[i] = column[former[i]];
        column = std::move(moved);
    }
}

QList<qint8*> SourceVerdicts::answersOf(const ExclusionTests& tests, qsizetype count)
{
    QStringList names;
    for (qsizetype test = 0; test < tests.count(); ++test)
        names.append(tests.name(test));
    // Rules edited over and over leave answers that no test asks for: bounded.
    if (m_answers.size() + names.size() > 64) {
        const QSet<QString> asked(names.cbegin(), names.cend());
        for (auto it = m_answers.begin(); it != m_answers.end();)
            it = asked.contains(it.key()) ? std::next(it) : m_answers.erase(it);
    }
    for (const QString& name : std::as_const(names))
        if (QList<qint8>& column = m_answers[name]; column.size() != count) column = QList<qint8>(count, -1);
    // Taken once every column is in place: adding one may move the others, not their arrays.
    QList<qint8*> out;
    for (const QString& name : std::as_const(names))
        out.append(m_answers[name].data());
    return out;
}

bool SourceVerdicts::delivers(const AlertOccurrence& occurrence) const
{
    // A delivery's identifier is its item's with an ":alert:" suffix or none: the same original.
    const auto [first, last] = m_byOriginal.equal_range(occurrence.originalID());
    if (first == last) return false;
    const QString key = occurrence.occurrenceKey();
    for (auto it = first; it != last; ++it) {
        if (m_items[*it].exclusion) continue;
        for (const AlertOccurrence& delivery : m_rules.deliveries({ *m_enabled[*it] }, m_zone))
            if (delivery.occurrenceKey() == key) return true;
    }
    return false;
}

QList<qsizetype> SourceVerdicts::itemsOf(const QString& originalID) const
{
    QList<qsizetype> found = m_byOriginal.values(originalID);
    std::sort(found.begin(), found.end());
    return found;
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
