#pragma once

#include "engine/AlertExclusionReason.h"
#include "engine/AlertOccurrence.h"
#include "engine/AlertRules.h"
#include "engine/OccurrenceTexts.h"
#include "engine/TimePoint.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <memory>
#include <optional>
#include <utility>

namespace vantorel {

// The calendar and cloud occurrences that may alert, with what the rules say of each. The rule
// tests fold every title and note, too slow to repeat every second for thousands of items, so
// everything is kept while the sources, the rules and the zone stay the same; after a change of
// the sources alone, an item equal to one already judged keeps its verdicts, and every item
// keeps its folded texts until it changes. A change costs in proportion to the items it
// touched: the rules judge only those, and the indexes are carried over rather than rebuilt.
//
// Items are judged as their sources report them: the priority grade and the per-event overrides
// change only the priority and the order of the meeting links, which no verdict reads.
class SourceVerdicts {
public:
    struct Sources {
        // Held, so that any change the owner makes to its list detaches from this copy: the
        // same data at the same size is the same list.
        QList<AlertOccurrence> calendar;
        QList<AlertOccurrence> cloud;
        std::optional<QString> userID;
        bool eventAccess = false;
        bool reminderAccess = false;
        QSet<QString> excluded;
        QSet<QString> excludedCloud;
        // Where each calendar occurrence stood, unchanged, in the calendar list whose data
        // `calendarFormerList` points at, or -1, as the calendars' feed says; empty when it
        // cannot. Spares comparing the items when that list is the one held.
        QList<qsizetype> calendarFormer;
        const AlertOccurrence* calendarFormerList = nullptr;
    };

    // Judges again whatever the change of sources, rules or zone may have touched.
    void update(Sources sources, const AlertRules& rules, const QTimeZone& zone);
    // Whether these are the sources, rules and zone judged: `update` would change nothing.
    bool judged(const Sources& sources, const AlertRules& rules, const QTimeZone& zone) const
    {
        return m_valid && rules == m_rules && zone == m_zone && sameSources(sources);
    }

    // The local occurrences of calendars with access that are not excluded, then the signed-in
    // user's cloud occurrences of calendars that are not excluded, each in its source's order.
    qsizetype size() const { return m_enabled.size(); }
    const AlertOccurrence& occurrence(qsizetype i) const { return *m_enabled[i]; }
    const std::optional<AlertExclusionReason>& exclusionReason(qsizetype i) const
    {
        return m_items[i].exclusion;
    }
    const std::optional<AlertExclusionReason>& eligibilityReason(qsizetype i) const
    {
        return m_items[i].eligibility;
    }
    // The items of which an alert time has come, at most `grace` seconds ago, in list order.
    QList<qsizetype> alertingWithin(TimePoint now, double grace) const;
    // Whether the occurrence's key is the key of a delivery of an enabled item that the rules do
    // not exclude. The keys are made again for the items of its original identifier only: a set
    // of every key would hold a text per delivery of thousands of items.
    bool delivers(const AlertOccurrence& occurrence) const;
    // The items of an original identifier, in list order.
    QList<qsizetype> itemsOf(const QString& originalID) const;
    // The lists the items point into, for whoever reads the items on another thread: held, they
    // stay while this changes, and holding them makes no change here copy anything.
    std::pair<QList<AlertOccurrence>, QList<AlertOccurrence>> lists() const
    {
        return { m_sources.calendar, m_sources.cloud };
    }
    // Changes whenever `update` took new sources, rules or a new zone.
    quint64 revision() const { return m_revision; }
    // Changes whenever the enabled items changed, not when only the verdicts on them did.
    quint64 listRevision() const { return m_listRevision; }
    // The index that item i had in the list of the revision before, when it was there unchanged.
    std::optional<qsizetype> formerIndex(qsizetype i) const
    {
        return m_former[i] >= 0 ? std::optional<qsizetype>(m_former[i]) : std::nullopt;
    }

private:
    struct Item {
        std::optional<AlertExclusionReason> exclusion;
        std::optional<AlertExclusionReason> eligibility;
        QList<TimePoint> alertTimes;
        std::shared_ptr<OccurrenceTexts> texts; // folded as the rules asked; kept while the item stays
    };

    bool sameSources(const Sources& sources) const;
    // The enabled items of the sources, in order.
    static QList<const AlertOccurrence*> enabledOf(const Sources& sources);
    // Where each of `enabled` was unchanged in the current list, or -1.
    QList<qsizetype> formerOf(const Sources& sources, const QList<const AlertOccurrence*>& enabled) const;
    // The same, from what the calendars' feed said; none when it did not speak of the held list.
    std::optional<QList<qsizetype>> formerAsSaid(
        const Sources& sources, const QList<const AlertOccurrence*>& enabled) const;
    struct Judging;
    // Judges item i of the list being judged.
    void judge(Judging& judging, qsizetype i, const AlertOccurrence& o, Item& item);
    // New rules or zone over the items held.
    void judgeAgain(Judging& judging);
    // New sources: items unchanged are carried over with their verdicts, the others judged.
    void takeSources(Sources sources, bool sameJudgement, Judging& judging);
    // The index by original identifier, after the items moved as `now` says and `fresh` came.
    void carryIndex(const QList<qsizetype>& now, const QList<qsizetype>& fresh,
        const QList<const AlertOccurrence*>& enabled);
    // The alert times, after the same move, with the rules unchanged.
    void carryAlertTimes(const QList<qsizetype>& former, const QList<qsizetype>& now, const QList<qsizetype>& fresh);
    void rebuildAlertTimes();
    // The answers of every test moved to where their items went; none for new items.
    void carryAnswers(const QList<qsizetype>& former, qsizetype count);
    // The answers of each of the tests, one per item of a list of `count` items.
    QList<qint8*> answersOf(const ExclusionTests& tests, qsizetype count);

    bool m_valid = false;
    Sources m_sources;
    AlertRules m_rules;
    QTimeZone m_zone;
    QList<const AlertOccurrence*> m_enabled; // into the held lists, which never change
    QList<Item> m_items;
    QList<qsizetype> m_former;
    // What each test found in each item, by the test's name: unknown (-1), no or yes, in list
    // order. Kept across changes of the rules, so that new rules ask only their new tests, and
    // read test by test: a change of the rules reads one small array per test, not a table per item.
    QHash<QString, QList<qint8>> m_answers;
    QMultiHash<QString, qsizetype> m_byOriginal; // every item by its original identifier
    // Every alert time with its item, by time: a tick looks only at the few that have come.
    QList<std::pair<TimePoint, qsizetype>> m_alertTimes;
    quint64 m_revision = 0;
    quint64 m_listRevision = 0;
};

} // namespace vantorel
