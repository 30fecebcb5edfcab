#pragma once

#include "engine/AlertExclusionReason.h"
#include "engine/AlertOccurrence.h"
#include "engine/EventAlertOverride.h"
#include "engine/EventExclusionRule.h"
#include "engine/WorkHours.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>
#include <optional>
#include <utility>

namespace vantorel {

class ExclusionTests;
class OccurrenceTexts;

// The user's whole set of alert settings as one value: lead times, which kinds of items are
// left out, exclusion rules and words, work hours, per-calendar lead times and per-event overrides.
struct AlertRules {
    QList<qint64> leadMinutes { 0 }; // for meetings
    qint64 reminderLeadMinutes = 0; // for calendar-backed items that are not meetings
    bool includeAllDayEvents = false;
    bool includeDateOnlyReminders = false;
    bool acceptedOnly = false;
    bool conferenceOnly = false;
    bool excludeFreeEvents = false;
    bool requireCalendarAlarm = false;
    QString excludedKeywords; // one word or phrase per line
    std::optional<QList<EventExclusionRule>> exclusionRules;
    bool useWorkHours = false;
    WorkHours hours;
    QMap<QString, QList<qint64>> calendarLeadMinutes; // by calendar identifier
    QHash<QString, EventAlertOverride> overrides; // by AlertOccurrence::eventKey

    bool operator==(const AlertRules&) const = default;

    // Minutes from 0 to 1440, without repeats, ascending.
    static QList<qint64> normalized(const QList<qint64>& minutes);

    // The lead minutes that apply to the occurrence: its override, its calendar, then the defaults.
    QList<qint64> times(const AlertOccurrence& occurrence) const;
    // A copy carrying the override's priority and preferred meeting link.
    AlertOccurrence applyingOverrides(const AlertOccurrence& occurrence) const;
    // One copy per lead time of every occurrence that is not excluded, in input order. The zone
    // decides the work-hours test.
    QList<AlertOccurrence> deliveries(
        const QList<AlertOccurrence>& occurrences, const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

    // Why the occurrence itself is left out (user decisions, kind, meeting filters, words).
    std::optional<AlertExclusionReason> exclusionReason(const AlertOccurrence& occurrence) const;
    bool includes(const AlertOccurrence& occurrence) const { return !exclusionReason(occurrence); }
    // Why the occurrence will not alert at all, alert times included; none when it will.
    std::optional<AlertExclusionReason> eligibilityReason(
        const AlertOccurrence& occurrence, const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

    // For judging many items: the rules' patterns normalised once, each item's texts folded
    // once however often it is judged, and what is known of an item not worked out again.
    ExclusionTests exclusionTests() const;
    std::optional<AlertExclusionReason> exclusionReason(
        const AlertOccurrence& occurrence, OccurrenceTexts& texts, const ExclusionTests& tests) const;
    // The same, where the caller says whether an exclusion rule and whether an excluded word
    // matches the occurrence (each asked only when the answer decides).
    template <class AnyRuleMatches, class AnyKeywordMatches>
    std::optional<AlertExclusionReason> exclusionReasonGiven(
        const AlertOccurrence& occurrence, AnyRuleMatches anyRuleMatches, AnyKeywordMatches anyKeywordMatches) const
    {
        if (isDismissed(occurrence)) return AlertExclusionReason::dismissed;
        if (anyRuleMatches()) return AlertExclusionReason::fieldRule;
        if (const auto reason = kindReason(occurrence)) return reason;
        if (anyKeywordMatches()) return AlertExclusionReason::keyword;
        return std::nullopt;
    }
    std::optional<AlertExclusionReason> eligibilityReason(const AlertOccurrence& occurrence,
        const std::optional<AlertExclusionReason>& exclusion, const QTimeZone& zone) const;
    // The dates `deliveries` gives an occurrence, whether or not the rules exclude it.
    QList<TimePoint> alertTimes(const AlertOccurrence& occurrence, const QTimeZone& zone) const;
    // The eligibility as above, and the alert times of an occurrence not excluded (none of one
    // excluded) in the same pass.
    std::optional<AlertExclusionReason> eligibilityReason(const AlertOccurrence& occurrence,
        const std::optional<AlertExclusionReason>& exclusion, const QTimeZone& zone,
        QList<TimePoint>& alertTimes) const;

    QJsonObject toJson() const;
    // Values come back exactly as stored; none when a required member is missing or any member,
    // nested ones included, has the wrong type.
    static std::optional<AlertRules> fromJson(const QJsonObject& object);

private:
    const EventAlertOverride* overrideFor(const AlertOccurrence& occurrence) const;
    bool isDismissed(const AlertOccurrence& occurrence) const;
    // Why the item is left out for what it is: its kind and the meeting filters.
    std::optional<AlertExclusionReason> kindReason(const AlertOccurrence& occurrence) const;
    void appendDeliveries(
        const AlertOccurrence& occurrence, const QTimeZone& zone, QList<AlertOccurrence>& out) const;
    // Each lead time that gives an alert, with that alert's time.
    QList<std::pair<qint64, TimePoint>> leads(const AlertOccurrence& occurrence, const QTimeZone& zone) const;
    QList<std::pair<qint64, TimePoint>> leads(
        const QList<qint64>& minutes, const AlertOccurrence& occurrence, const QTimeZone& zone) const;
};

} // namespace vantorel
