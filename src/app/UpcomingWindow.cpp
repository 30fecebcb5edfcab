#include "app/UpcomingWindow.h"

#include "app/AppLog.h"
#include "app/OnWorker.h"
#include "app/PriorityGrader.h"
#include "engine/AlertRules.h"

#include <QThreadPool>
#include <algorithm>
#include <limits>
#include <utility>

namespace vantorel {

UpcomingWindow::UpcomingWindow(PriorityGrader& grader, QObject* context)
    : m_grader(grader)
    , m_context(context)
{
}

const UpcomingWindow::Items& UpcomingWindow::updateItems(
    const SourceVerdicts& enabled, const QList<AlertOccurrence>& reminders)
{
    const bool sameList = m_items.valid && m_items.list == enabled.listRevision();
    if (sameList && m_items.reminders == reminders) return m_items;

    // Calendar items come first, in the verdicts' order; the reminders are few and made anew.
    const bool nextList = m_items.valid && m_items.list + 1 == enabled.listRevision();
    QList<qsizetype> movedTo(m_items.items.size(), -1);
    for (qsizetype i = 0; i < enabled.size() && (sameList || nextList); ++i)
        if (const qsizetype was = sameList ? i : enabled.formerIndex(i).value_or(-1); was >= 0)
            movedTo[was] = i;
    m_items.reminders = reminders;
    m_items.calendarCount = enabled.size();
    QList<const AlertOccurrence*> items;
    items.reserve(enabled.size() + reminders.size());
    for (qsizetype i = 0; i < enabled.size(); ++i)
        items.append(&enabled.occurrence(i));
    for (const AlertOccurrence& o : std::as_const(m_items.reminders))
        items.append(&o);
    // Grading and the overrides change neither dates nor titles: the order is the one of the
    // graded items. By date, then by position: a stable order. Items that kept their order keep
    // their places in it, and only the others are sorted in.
    const auto earlier = [](const Items::Span& a, const Items::Span& b) {
        return a.date < b.date || (!(b.date < a.date) && a.index < b.index);
    };
    QList<Items::Span> byDate;
    byDate.reserve(items.size());
    bool ordered = true;
    qsizetype last = -1;
    for (const qsizetype to : std::as_const(movedTo)) {
        if (to < 0) continue;
        ordered = ordered && to > last;
        last = to;
    }
    if (ordered) {
        QList<bool> placed(items.size(), false);
        for (const Items::Span& span : std::as_const(m_items.byDate)) {
            if (span.index >= movedTo.size() || movedTo[span.index] < 0) continue;
            byDate.append({ movedTo[span.index], span.date, span.endDate });
            placed[movedTo[span.index]] = true;
        }
        const qsizetype kept = byDate.size();
        for (qsizetype i = 0; i < items.size(); ++i)
            if (!placed[i]) byDate.append({ i, items[i]->date, items[i]->endDate });
        std::sort(byDate.begin() + kept, byDate.end(), earlier);
        std::inplace_merge(byDate.begin(), byDate.begin() + kept, byDate.end(), earlier);
    } else {
        for (qsizetype i = 0; i < items.size(); ++i)
            byDate.append({ i, items[i]->date, items[i]->endDate });
        std::sort(byDate.begin(), byDate.end(), earlier);
    }
    m_items.byDate = std::move(byDate);
    m_items.rank.resize(items.size());
    for (qsizetype p = 0; p < m_items.byDate.size(); ++p)
        m_items.rank[m_items.byDate[p].index] = p;
    m_items.items = std::move(items);
    m_items.movedTo = std::move(movedTo);
    m_items.list = enabled.listRevision();
    m_items.valid = true;
    ++m_items.revision;
    return m_items;
}

AlertOccurrence UpcomingWindow::graded(const Items& items, qsizetype i, const AlertRules& rules,
    const std::function<AlertOccurrence(const AlertOccurrence&)>& grade)
{
    if (i >= items.calendarCount) return *items.items[i];
    AlertOccurrence graded = grade(*items.items[i]);
    // Without overrides there is nothing to apply; spares a copy.
    return rules.overrides.isEmpty() ? graded : rules.applyingOverrides(graded);
}

QList<AlertOccurrence> UpcomingWindow::gradedList(const Items& items, const QList<qsizetype>& indexes,
    const AlertRules& rules, const std::function<AlertOccurrence(const AlertOccurrence&)>& grade)
{
    QList<AlertOccurrence> list;
    list.reserve(indexes.size());
    for (const qsizetype i : indexes)
        list.append(graded(items, i, rules, grade));
    return list;
}

AlertOccurrence UpcomingWindow::graded(const Items& items, qsizetype i, const AlertRules& rules) const
{
    return graded(items, i, rules, [this](const AlertOccurrence& o) { return m_grader.applying(o); });
}

UpcomingWindow::Patch UpcomingWindow::patchOf(const QList<AlertOccurrence>& list, const QList<qsizetype>& picksBefore,
    quint64 beforeRevision, const QList<qsizetype>& after, const Items& items) const
{
    // The records to drop, and the picks to grade with the place each takes in the new list.
    // A record is kept only in the new order; one that would move is dropped and graded again.
    const auto now = [&](qsizetype i) -> qsizetype {
        if (beforeRevision == items.revision) return i;
        return beforeRevision + 1 == items.revision ? items.movedTo[i] : -1;
    };
    static const QList<qsizetype> none;
    Patch patch;
    // The list is always made from the picks; one that is not is made anew.
    patch.anew = list.size() != picksBefore.size();
    const QList<qsizetype>& before = patch.anew || list.isEmpty() ? none : picksBefore;
    qsizetype a = 0;
    qsizetype b = 0;
    qsizetype lastKept = -1;
    while (a < before.size() || b < after.size()) {
        const qsizetype was = a < before.size() ? now(before[a]) : -1;
        if (a < before.size() && (was < 0 || items.rank[was] <= lastKept)) {
            patch.dropped.append(a++);
            continue;
        }
        const qsizetype rankBefore = a < before.size() ? items.rank[was] : std::numeric_limits<qsizetype>::max();
        const qsizetype rankAfter = b < after.size() ? items.rank[after[b]] : std::numeric_limits<qsizetype>::max();
        if (rankBefore < rankAfter) {
            patch.dropped.append(a++);
        } else if (rankAfter < rankBefore) {
            patch.added.append(b++);
        } else {
            lastKept = rankBefore;
            ++a;
            ++b;
        }
    }
    return patch;
}

bool UpcomingWindow::patched(QList<AlertOccurrence>& list, const Patch& patch, const QList<qsizetype>& after,
    const Items& items, const AlertRules& rules) const
{
    if (patch.anew) list.clear();
    const QList<qsizetype>& dropped = patch.dropped;
    const QList<qsizetype>& added = patch.added;
    if (dropped.isEmpty() && added.isEmpty()) return false;
    // Only items changed where they stand: each is graded again in its place, the rest stay.
    if (dropped == added) {
        for (const qsizetype p : std::as_const(added))
            list[p] = graded(items, after[p], rules);
        return true;
    }

    // Dropping: a leading run costs nothing, the rest closes up behind the first one dropped.
    qsizetype lead = 0;
    while (lead < dropped.size() && dropped[lead] == lead)
        ++lead;
    if (lead < dropped.size()) {
        qsizetype to = dropped[lead];
        qsizetype next = lead;
        for (qsizetype from = dropped[lead]; from < list.size(); ++from) {
            if (next < dropped.size() && dropped[next] == from) {
                ++next;
                continue;
            }
            list[to++] = std::move(list[from]);
        }
        list.resize(to);
    }
    if (lead > 0) list.remove(0, lead);

    // Adding to nothing, as after the first read: records are made in place, not made twice.
    if (list.isEmpty()) {
        list.reserve(after.size());
        for (const qsizetype i : after)
            list.append(graded(items, i, rules));
        return true;
    }
    // Adding: from the back, each kept record after the first one added moves once to its place.
    qsizetype from = list.size() - 1;
    // Grown to the size needed and no further: the records are some 440 bytes each, and growing
    // by resize alone rounds the block up to a power of two.
    if (after.size() > list.capacity()) list.reserve(after.size());
    list.resize(after.size());
    qsizetype k = added.size() - 1;
    for (qsizetype p = after.size() - 1; k >= 0; --p) {
        if (p == added[k]) {
            list[p] = graded(items, after[p], rules);
            --k;
        } else {
            list[p] = std::move(list[from--]);
        }
    }
    return true;
}

UpcomingWindow::ListsChanged UpcomingWindow::update(
    TimePoint now, const QTimeZone& zone, const SourceVerdicts& verdicts, const Items& items, const AlertRules& rules)
{
    const quint64 grades = m_grader.revision();
    ListsChanged changed;
    // Taken up here as well as when its worker says so: a tick that comes first uses it at once.
    takeUpGrading(items, grades, rules, changed);
    // The lists of a grading under way take their place first: a second grading of thousands
    // of items would only start over what the first is doing.
    if (m_grading) return changed;

    // Positions in `items`, in order of start, so that only the lists that changed are built. The
    // picks of the same items change only when an item crosses an edge of the window: until then
    // the last ones stand, and a tick does not look at every item.
    if (m_picks && m_picks->items == items.revision && m_picks->verdicts == verdicts.revision()
        && m_picks->grades == grades && now >= m_picks->from && now < m_picks->until)
        return changed;
    QList<qsizetype> window;
    window.reserve(items.byDate.size());
    TimePoint change = std::numeric_limits<TimePoint>::infinity();
    for (const auto& o : std::as_const(items.byDate)) {
        const bool ended = o.endDate && !(*o.endDate > now);
        const bool recent = o.date > now - graceSeconds || (o.endDate && *o.endDate > now);
        if (recent && !(o.date > now + windowAheadSeconds) && !ended) window.append(o.index);
        for (const TimePoint edge : { o.date + graceSeconds, o.endDate.value_or(now), o.date - windowAheadSeconds })
            if (edge > now && edge < change) change = edge;
    }
    QList<qsizetype> eligible;
    QList<qsizetype> filtered;
    eligible.reserve(window.size());
    for (const qsizetype i : std::as_const(window)) {
        const bool excluded = i < items.calendarCount ? bool(verdicts.eligibilityReason(i))
                                                      : bool(rules.eligibilityReason(*items.items[i], zone));
        (excluded ? filtered : eligible).append(i);
    }
    // Records graded before are kept while the grades and the overrides stay; then only the
    // items that entered a list are graded, and the lists change only around them.
    const bool regrade = !m_picks || m_picks->grades != grades || m_picks->overrides != rules.overrides;
    // A millisecond early: the edges are sums, and the tests above are exact.
    Picks picks { items.revision, verdicts.revision(), grades, rules.overrides, std::move(eligible),
        std::move(filtered), now, change - 0.001 };
    Patch upcomingPatch;
    Patch filteredPatch;
    qsizetype toGrade = picks.eligible.size() + picks.filtered.size();
    if (!regrade) {
        upcomingPatch = patchOf(m_upcoming, m_picks->eligible, m_picks->items, picks.eligible, items);
        filteredPatch = patchOf(m_filtered, m_picks->filtered, m_picks->items, picks.filtered, items);
        toGrade = upcomingPatch.added.size() + filteredPatch.added.size();
    }
    // Counts only, for whoever follows the main thread's work (vantorel.app.debug=true).
    if (toGrade >= gradeOnWorkerFrom) {
        qCDebug(appLog, "grading %lld items on a worker", qlonglong(toGrade));
        gradeOnWorker(verdicts, items, rules, std::move(picks));
        return changed;
    }
    if (toGrade > 0) qCDebug(appLog, "grading %lld items on the main thread", qlonglong(toGrade));
    if (regrade) {
        const std::function<AlertOccurrence(const AlertOccurrence&)> grade
            = [this](const AlertOccurrence& o) { return m_grader.applying(o); };
        const auto regraded = [&](const QList<qsizetype>& indexes, QList<AlertOccurrence>& list) {
            QList<AlertOccurrence> fresh = gradedList(items, indexes, rules, grade);
            if (fresh == list) return false;
            list = std::move(fresh);
            return true;
        };
        changed.upcoming = regraded(picks.eligible, m_upcoming) || changed.upcoming;
        changed.filtered = regraded(picks.filtered, m_filtered) || changed.filtered;
    } else {
        changed.upcoming = patched(m_upcoming, upcomingPatch, picks.eligible, items, rules) || changed.upcoming;
        changed.filtered = patched(m_filtered, filteredPatch, picks.filtered, items, rules) || changed.filtered;
    }
    m_picks = std::move(picks);
    return changed;
}

void UpcomingWindow::gradeOnWorker(const SourceVerdicts& verdicts, const Items& items, const AlertRules& rules, Picks picks)
{
    const quint64 number = ++m_gradings;
    // The worker holds the lists the items point into (not the verdicts: a change of those while
    // it runs would copy them whole), the rules for their overrides, the grades as they stand
    // and the lists published now, to tell whether they change.
    m_grading = Grading { number,
        onWorker<WorkerGrading>(
            m_context,
            [lists = verdicts.lists(), items, picks = std::move(picks), rules,
                grade = m_grader.snapshot(), upcoming = m_upcoming, filtered = m_filtered]() mutable {
                WorkerGrading done;
                done.upcoming = gradedList(items, picks.eligible, rules, grade);
                done.filtered = gradedList(items, picks.filtered, rules, grade);
                done.upcomingChanged = done.upcoming != upcoming;
                done.filteredChanged = done.filtered != filtered;
                done.picks = std::move(picks);
                return done;
            },
            [this, number] { gradedOnWorker(number); }) };
}

void UpcomingWindow::takeUpGrading(const Items& items, quint64 grades, const AlertRules& rules, ListsChanged& changed)
{
    if (!m_grading || !m_grading->future.isFinished()) return;
    QFuture<WorkerGrading> future = std::move(m_grading->future);
    m_grading.reset();
    if (future.resultCount() < 1) return;
    WorkerGrading done = future.takeResult();
    // Lists let go hold every record of the window: freed on a worker, like the verdicts' lists.
    const auto letGo = [](QList<AlertOccurrence> upcoming, QList<AlertOccurrence> filtered) {
        QThreadPool::globalInstance()->start([upcoming = std::move(upcoming), filtered = std::move(filtered)]() mutable {
            upcoming = {};
            filtered = {};
        });
    };
    // The window is brought up to date from these lists as from those of the tick before: only
    // the items that changed since are graded again.
    const Picks& from = done.picks;
    const bool usable = from.grades == grades && from.overrides == rules.overrides
        && (from.items == items.revision || from.items + 1 == items.revision);
    if (!usable) {
        letGo(std::move(done.upcoming), std::move(done.filtered));
        return;
    }
    letGo(std::exchange(m_upcoming, std::move(done.upcoming)), std::exchange(m_filtered, std::move(done.filtered)));
    m_picks = std::move(done.picks);
    changed.upcoming = changed.upcoming || done.upcomingChanged;
    changed.filtered = changed.filtered || done.filteredChanged;
}

void UpcomingWindow::gradedOnWorker(quint64 number)
{
    // A step took it up already (its future may even say so twice: once its result is taken, Qt
    // counts it unfinished again, and the worker letting go of it finishes it once more).
    if (!m_grading || m_grading->number != number) return;
    if (onGraded) onGraded();
}

} // namespace vantorel
