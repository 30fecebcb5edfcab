#pragma once

#include "app/SourceVerdicts.h"
#include "engine/AlertOccurrence.h"
#include "engine/EventAlertOverride.h"
#include "engine/TimePoint.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

class QObject;

namespace vantorel {

class PriorityGrader;
struct AlertRules;

// The upcoming window the model publishes: `upcoming` and `filtered`, the events that start
// within a week or began a moment ago, graded and with their overrides applied. Each step picks
// the window's items again only when one crosses an edge, grades only the items that entered a
// list, and grades thousands at once on a worker while the lists before stand. Main thread only.
class UpcomingWindow {
public:
    // How long after its time an alert is still due, and an event that began stays in the window.
    static constexpr double graceSeconds = 300;
    // How far ahead the window reaches: a week.
    static constexpr double windowAheadSeconds = 604800;
    // From so many records to grade at once (a first read of a large folder, new grades over it),
    // the published lists are made on a worker and take their place when done: the main thread
    // answers meanwhile.
    static constexpr qsizetype gradeOnWorkerFrom = 4096;

    // Every item of the upcoming window: the enabled calendar occurrences as their sources hold
    // them (graded, the overrides applied, only where a graded copy is asked for), then the
    // reminders' occurrences; and their order by start. Rebuilt only when the items changed:
    // thousands of items are too many to copy, grade and sort every second.
    struct Items {
        bool valid = false;
        quint64 list = 0; // of the verdicts
        quint64 revision = 0;
        QList<AlertOccurrence> reminders; // graded, the overrides applied
        qsizetype calendarCount = 0;
        // Calendar items point into the lists the verdicts hold, reminders into `reminders`.
        QList<const AlertOccurrence*> items;
        // Where each item of the revision before is now, when it is still there unchanged; -1
        // otherwise.
        QList<qsizetype> movedTo;
        // Positions in `items` stably sorted by date, with the times the window asks about.
        struct Span {
            qsizetype index;
            TimePoint date;
            std::optional<TimePoint> endDate;
        };
        QList<Span> byDate;
        QList<qsizetype> rank; // each item's position in `byDate`
    };

    // Which published lists a step changed.
    struct ListsChanged {
        bool upcoming = false;
        bool filtered = false;
    };

    // Grades with `grader`; the watchers of the gradings on a worker belong to `context`.
    UpcomingWindow(PriorityGrader& grader, QObject* context);

    const QList<AlertOccurrence>& upcoming() const { return m_upcoming; }
    const QList<AlertOccurrence>& filtered() const { return m_filtered; }
    const Items& items() const { return m_items; }

    // The enabled calendar events of `enabled`, then `reminders`.
    const Items& updateItems(const SourceVerdicts& enabled, const QList<AlertOccurrence>& reminders);
    // The window's step: both lists over `items`, brought up to date for `now`.
    ListsChanged update(
        TimePoint now, const QTimeZone& zone, const SourceVerdicts& verdicts, const Items& items, const AlertRules& rules);
    // Item i of `items` graded and with `rules`' overrides, as the published lists hold it.
    AlertOccurrence graded(const Items& items, qsizetype i, const AlertRules& rules) const;

    // A grading on a worker is done and waits to be taken up by a step.
    std::function<void()> onGraded;

private:
    // The picks from which `upcoming` and `filtered` were last built.
    struct Picks {
        quint64 items = 0;
        quint64 verdicts = 0;
        quint64 grades = 0;
        QHash<QString, EventAlertOverride> overrides;
        QList<qsizetype> eligible;
        QList<qsizetype> filtered;
        // The picks stand from `from` until just before the first time at which an item enters
        // the window, stops being recent or ends.
        TimePoint from = 0;
        TimePoint until = 0;
    };
    // The lists graded on a worker, with the picks they were graded from.
    struct WorkerGrading {
        Picks picks;
        QList<AlertOccurrence> upcoming;
        QList<AlertOccurrence> filtered;
        bool upcomingChanged = false;
        bool filteredChanged = false;
    };
    // The one grading under way on a worker, numbered: while it runs the window waits for it,
    // so that a step never starts a second one, and its result is taken once, by number.
    struct Grading {
        quint64 number = 0;
        QFuture<WorkerGrading> future;
    };
    // What makes a list of the graded items at `picksBefore` the one of the graded items at
    // `after`, both in the order of `byDate`. `picksBefore` indexes the items of revision
    // `beforeRevision`: the records of items still there are kept, and only the records around
    // what changed move.
    struct Patch {
        bool anew = false; // the list is not the one of the picks before: it is made anew
        QList<qsizetype> dropped; // positions in the list
        QList<qsizetype> added; // positions in `after`
    };

    // Item i of `items` graded by `grade` and with `rules`' overrides.
    static AlertOccurrence graded(const Items& items, qsizetype i, const AlertRules& rules,
        const std::function<AlertOccurrence(const AlertOccurrence&)>& grade);
    // The items at `indexes`, each graded as above.
    static QList<AlertOccurrence> gradedList(const Items& items, const QList<qsizetype>& indexes,
        const AlertRules& rules, const std::function<AlertOccurrence(const AlertOccurrence&)>& grade);
    Patch patchOf(const QList<AlertOccurrence>& list, const QList<qsizetype>& picksBefore, quint64 beforeRevision,
        const QList<qsizetype>& after, const Items& items) const;
    // Applies `patch` to `list`; whether it changed.
    bool patched(QList<AlertOccurrence>& list, const Patch& patch, const QList<qsizetype>& after, const Items& items,
        const AlertRules& rules) const;
    // Grades both lists of `picks` anew on a worker; `gradedOnWorker` says so when done.
    void gradeOnWorker(const SourceVerdicts& verdicts, const Items& items, const AlertRules& rules, Picks picks);
    // The grading done on the worker, if it is, taken up: in its lists' place when the window
    // can be brought up to date from it here (the same grades and overrides, the items of this
    // revision or the one before), let go otherwise.
    void takeUpGrading(const Items& items, quint64 grades, const AlertRules& rules, ListsChanged& changed);
    void gradedOnWorker(quint64 number);

    PriorityGrader& m_grader;
    QObject* m_context;
    Items m_items;
    QList<AlertOccurrence> m_upcoming;
    QList<AlertOccurrence> m_filtered;
    std::optional<Picks> m_picks;
    std::optional<Grading> m_grading;
    quint64 m_gradings = 0;
};

} // namespace vantorel
