/*
 * Checks that SourceVerdicts kept across many successive updates answers every query the same way
 * as verdicts built in a single update from the same inputs. Inputs holds the calendar items,
 * cloud items, rules, zone and switched-off calendars, and turns them into the Sources that update
 * takes. The test runs a fixed series of edits twice: once leaving the verdicts to compare lists
 * themselves, and once passing, for each item, the index of the equal item it came from in the
 * list before.
 */
#include "app/SourceVerdicts.h"

#include "engine/AlertRules.h"

#include <QTimeZone>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

constexpr TimePoint T = 800000000;

// Each item lasts 1800 seconds from its start, and its id is its name with an "apple:" prefix.
AlertOccurrence item(const QString& name, TimePoint start, const QString& calendar = QStringLiteral("work"))
{
    AlertOccurrence o;
    o.id = QStringLiteral("apple:") + name;
    o.title = name;
    o.date = start;
    o.endDate = start + 1800;
    o.calendarID = calendar;
    return o;
}

struct Inputs {
    QList<AlertOccurrence> calendar;
    QList<AlertOccurrence> cloud;
    AlertRules rules;
    QTimeZone zone = QTimeZone::utc();
    QSet<QString> excluded;
    // What the calendars' feed says of the list before; none: nothing.
    QList<qsizetype> former;
    // Start of the previous list's storage, which the indices in former refer to.
    const AlertOccurrence* formerList = nullptr;

    SourceVerdicts::Sources sources() const
    {
        // Access is always granted and no cloud calendar is switched off, so only the fields of
        // Inputs vary between updates.
        return { .calendar = calendar,
            .cloud = cloud,
            .userID = QStringLiteral("user-1"),
            .eventAccess = true,
            .reminderAccess = true,
            .excluded = excluded,
            .excludedCloud = {},
            .calendarFormer = former,
            .calendarFormerList = formerList };
    }
};

// Everything a reader of the verdicts can ask, compared with verdicts made in one update.
void expectSameAsAfresh(const SourceVerdicts& carried, const Inputs& inputs)
{
    // The reference: a new instance given only the current inputs, with nothing carried over.
    SourceVerdicts fresh;
    fresh.update(inputs.sources(), inputs.rules, inputs.zone);
    ASSERT_EQ(carried.size(), fresh.size());
    QList<AlertOccurrence> enabled;
    // Compared index by index, so carried verdicts must also keep the same order as fresh ones.
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE(fresh.occurrence(i).title.toStdString());
        EXPECT_EQ(carried.occurrence(i), fresh.occurrence(i));
        EXPECT_EQ(carried.exclusionReason(i), fresh.exclusionReason(i));
        EXPECT_EQ(carried.eligibilityReason(i), fresh.eligibilityReason(i));
        enabled.append(fresh.occurrence(i));
    }
    // Deliveries come from all fresh occurrences, whatever their exclusion, so that excluded items
    // are probed too.
    const QList<AlertOccurrence> deliveries = inputs.rules.deliveries(enabled, inputs.zone);
    for (const AlertOccurrence& d : deliveries) {
        EXPECT_EQ(carried.delivers(d), fresh.delivers(d)) << d.id.toStdString();
        // Probes one second before, at and after each delivery, and 301 seconds after it, one past
        // the 300 passed.
        for (const TimePoint t : { d.date - 1, d.date, d.date + 1, d.date + 301 })
            EXPECT_EQ(carried.alertingWithin(t, 300), fresh.alertingWithin(t, 300)) << d.id.toStdString();
    }
    for (const AlertOccurrence& o : enabled)
        EXPECT_EQ(carried.itemsOf(o.originalID()), fresh.itemsOf(o.originalID())) << o.id.toStdString();
}

TEST(SourceVerdicts, VerdictsCarriedFromUpdateToUpdateAgreeWithVerdictsMadeAfresh)
{
    Inputs inputs;
    inputs.rules.leadMinutes = { 10, 0 };
    EventExclusionRule lunch;
    lunch.pattern = QStringLiteral("lunch");
    inputs.rules.exclusionRules = QList<EventExclusionRule> { lunch };
    inputs.rules.excludedKeywords = QStringLiteral("holiday");
    for (int i = 0; i < 10; ++i) {
        // Items pair up on start times: i = 0 and 1 start at T + 600, and i = 8 and 9 at T + 3000;
        // i = 0, 3, 6 and 9 are on "home".
        AlertOccurrence o = item(QStringLiteral("m%1").arg(i), T + 600 * (i / 2 + 1), i % 3 ? QStringLiteral("work") : QStringLiteral("home"));
        // Items 1, 5 and 9 carry the excluded keyword in their notes.
        if (i % 4 == 1) o.notes = CompactText::from(QStringLiteral("Holiday plans"));
        inputs.calendar.append(o);
    }
    AlertOccurrence cloud = item(QStringLiteral("c0"), T + 900);
    cloud.id = QStringLiteral("google:c0");
    // The account matches the userID that sources() passes.
    cloud.accountID = QStringLiteral("user-1");
    inputs.cloud = { cloud };

    // Edits a copy, so the changed list never shares storage with the one before.
    const auto edit = [&](qsizetype i, const std::function<void(AlertOccurrence&)>& change) {
        QList<AlertOccurrence> list = inputs.calendar;
        change(list[i]);
        inputs.calendar = list;
    };
    // Each change builds on the state the steps before it left.
    const std::pair<const char*, std::function<void()>> steps[] = {
        { "equal items in a new list", [&] { inputs.calendar = QList<AlertOccurrence>(inputs.calendar.begin(), inputs.calendar.end()); } },
        { "one title edited into a rule", [&] { edit(3, [](AlertOccurrence& o) { o.title = QStringLiteral("Lunch"); }); } },
        { "one time edited", [&] { edit(4, [](AlertOccurrence& o) { o.date += 60; }); } },
        { "an item inserted", [&] { inputs.calendar.insert(2, item(QStringLiteral("new"), T + 1000)); } },
        { "the first item removed", [&] { inputs.calendar.removeFirst(); } },
        { "the order reversed", [&] { std::reverse(inputs.calendar.begin(), inputs.calendar.end()); } },
        { "an item twice", [&] { inputs.calendar.append(inputs.calendar.first()); } },
        { "the words changed", [&] { inputs.rules.excludedKeywords = QStringLiteral("m5\nplans"); } },
        { "rules and items changed at once",
            [&] {
                inputs.rules.leadMinutes = { 5 };
                inputs.calendar.removeLast();
                edit(1, [](AlertOccurrence& o) { o.notes = CompactText::from(QStringLiteral("m5")); });
            } },
        { "another zone", [&] { inputs.zone = QTimeZone(3600); } },
        { "a calendar switched off", [&] { inputs.excluded = { QStringLiteral("home") }; } },
        { "an item edited while it is off", [&] { edit(3, [](AlertOccurrence& o) { o.title = QStringLiteral("Edited"); }); } },
        // What the first words found is kept from before the items moved: it must have moved with them.
        { "the first words again", [&] { inputs.rules.excludedKeywords = QStringLiteral("holiday"); } },
        { "the first words and a calendar on again",
            [&] {
                inputs.excluded = {};
                inputs.rules.excludedKeywords = QStringLiteral("m5\nholiday");
            } },
        { "nothing changed", [] {} },
    };
    // Once comparing the lists, once told by the feed which calendar items it kept (each the
    // first equal one not yet taken, as a feed that reuses what it made says it).
    const Inputs start = inputs;
    // With said false, former stays empty and formerList stays null.
    for (const bool said : { false, true }) {
        inputs = start;
        SourceVerdicts carried;
        carried.update(inputs.sources(), inputs.rules, inputs.zone);
        for (const auto& [name, change] : steps) {
            SCOPED_TRACE(std::string(name) + (said ? ", as the feed said" : ""));
            QList<AlertOccurrence> before;
            for (qsizetype i = 0; i < carried.size(); ++i)
                before.append(carried.occurrence(i));
            // Read before the change, so that a new revision shows the list was replaced.
            const quint64 list = carried.listRevision();
            const QList<AlertOccurrence> previous = inputs.calendar;
            change();
            // Indices are worked out only when the list was replaced; steps that keep the same
            // list leave former and formerList from before.
            if (said && !inputs.calendar.isSharedWith(previous)) {
                // Minus one marks an item with no equal item in the previous list.
                inputs.former.fill(-1, inputs.calendar.size());
                // Marks previous items already matched, so a duplicate item gets its own earlier
                // place or none.
                QList<bool> taken(previous.size(), false);
                for (qsizetype i = 0; i < inputs.calendar.size(); ++i)
                    for (qsizetype j = 0; j < previous.size(); ++j)
                        if (!taken[j] && previous[j] == inputs.calendar[i]) {
                            inputs.former[i] = j;
                            taken[j] = true;
                            break;
                        }
                // previous keeps this storage alive until the update below has read it.
                inputs.formerList = previous.constData();
            }
            carried.update(inputs.sources(), inputs.rules, inputs.zone);
            expectSameAsAfresh(carried, inputs);
            // An item said to be unchanged is the one that stood at its former place.
            if (carried.listRevision() != list) {
                // Only at a new revision do former indices point into the list read into before.
                for (qsizetype i = 0; i < carried.size(); ++i)
                    if (const auto former = carried.formerIndex(i)) {
                        // A fatal assertion, so before is never indexed past its end.
                        ASSERT_LT(*former, before.size());
                        EXPECT_EQ(before[*former], carried.occurrence(i));
                    }
            }
        }
    }
}

} // namespace
