/*
 * Tests the app model over hand-written fakes of its calendar, account, overlay, priority grader
 * and notifier, with a settable clock. They cover which alerts come on screen, what the delivery
 * ledger keeps across restarts, clock changes, sleep and pauses, how stored state is read when
 * parts of it cannot be decoded, and how the upcoming lists are carried between ticks and graded
 * on workers. The fixture builds each model with start(), which settles the event loop, and tests
 * drive time by setting the clock and ticking through at(). restart() drops the model and the
 * overlay but keeps the settings, so the ledger carries over, and most assertions compare the ids
 * the overlay fake recorded coming on screen.
 */
#include "app/AppModel.h"

#include "app/AccountFeed.h"
#include "app/AlertPresenter.h"
#include "app/CalendarFeed.h"
#include "app/ChimeNotifier.h"
#include "app/PriorityGrader.h"
#include "engine/AlertRules.h"
#include "engine/EventExclusionRule.h"
#include "platform/Clock.h"
#include "platform/PlatformEvents.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/FakeClock.h"
#include "support/Gate.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

using namespace vantorel;

namespace {

constexpr TimePoint T = 800000000; // a Monday morning, 2026

using test::Gate;

using test::FakeClock;

// Calendar source whose list, access and refreshed flag the test sets directly; a refresh can be
// held at `gate` until the test opens it.
class FakeCalendar : public CalendarFeed {
public:
    QList<AlertOccurrence> items;
    bool refreshed = false;
    bool access = true;
    int refreshes = 0;
    Gate* gate = nullptr;

    const QList<AlertOccurrence>& occurrences() const override { return items; }
    bool hasRefreshed() const override { return refreshed; }
    bool hasAccess(bool) const override { return access; }
    // Counts the refresh as it begins and marks it done only after the gate, when set, opens. A
    // held refresh therefore keeps the model in its first-read state for as long as the test
    // wants.
    QCoro::Task<> refresh() override
    {
        ++refreshes;
        if (gate) co_await gate->wait();
        refreshed = true;
    }
    // Completing a reminder reports failure.
    QCoro::Task<bool> completeReminder(AlertOccurrence) override { co_return false; }
};

// Account source whose user id, identity-known flag, cloud events and fetched flag the test sets.
class FakeAccount : public AccountFeed {
public:
    std::optional<QString> user;
    bool known = true;
    QList<AlertOccurrence> items;
    bool calendarsFetched = false;
    int shutdowns = 0;

    std::optional<QString> userID() const override { return user; }
    bool identityKnown() const override { return known; }
    const QList<AlertOccurrence>& events() const override { return items; }
    bool hasRefreshedCalendars() const override { return calendarsFetched; }
    QCoro::Task<> refresh() override { co_return; }
    // Counts shutdowns, so tests can check that a shutdown reaches the account once.
    void shutdown() override { ++shutdowns; }
};

// Shows one alert at a time, like the real overlay: a queued copy per occurrence key, the
// occurrence on screen never queued again.
class FakeOverlay : public AlertPresenter {
public:
    std::optional<AlertOccurrence> shown;
    QList<AlertOccurrence> queue;
    QList<QString> shownIDs; // every time an alert came on screen
    int hides = 0;
    int rebuilds = 0;

    // Ignores an occurrence whose key is on screen, moves any queued copy with the same key to the
    // back as the new one, then shows the head if the screen is free.
    void enqueue(const AlertOccurrence& o) override
    {
        if (shown && shown->occurrenceKey() == o.occurrenceKey()) return;
        queue.removeIf([&](const auto& q) { return q.occurrenceKey() == o.occurrenceKey(); });
        queue.append(o);
        showNext();
    }
    // Replaces every non-preview in the queue with the scheduled list, leaving out the one on
    // screen. The one on screen, unless it is a preview, is swapped for the list's copy of its
    // key, or taken off when the list no longer has it. Previews stay queued and on screen.
    // showNext is not called, so a screen freed here stays empty until the next enqueue or
    // dismiss.
    void reconcileScheduled(const QList<AlertOccurrence>& list) override
    {
        queue.removeIf([](const auto& q) { return !q.isPreview(); });
        for (const auto& o : list)
            if (!shown || shown->occurrenceKey() != o.occurrenceKey()) queue.append(o);
        if (shown && !shown->isPreview()) {
            auto it = std::find_if(list.begin(), list.end(),
                [&](const auto& o) { return o.occurrenceKey() == shown->occurrenceKey(); });
            if (it == list.end())
                shown.reset();
            else
                shown = *it;
        }
    }
    std::optional<AlertOccurrence> current() const override { return shown; }
    void rebuild() override { ++rebuilds; }
    // Counts the hide and clears both the screen and the queue, previews included.
    void hideAll() override
    {
        ++hides;
        shown.reset();
        queue.clear();
    }
    // Answers the alert on screen as the user would: takes it off, reports it through onDismiss,
    // then shows the next queued one. An alert must be on screen when this is called.
    void dismiss()
    {
        auto o = *shown;
        shown.reset();
        onDismiss(o);
        showNext();
    }

private:
    // Puts the queue's head on screen only when nothing is shown, and records its id in shownIDs.
    void showNext()
    {
        if (shown || queue.isEmpty()) return;
        shown = queue.takeFirst();
        shownIDs.append(shown->id);
    }
};

// Holds the workers that pass it while it is closed. A worker waits a minute at most, so that a
// fault shows as a failure, not as a test that never ends.
class WorkerGate {
public:
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_open = false;
    }
    // Sets the flag under the lock, then wakes every waiter after releasing it.
    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    // Counts the arrival before waiting, so arrivals() tells how many have reached the gate, held
    // or not. The wait ends when the gate opens or after a minute, whichever comes first.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_arrivals;
        m_opened.wait_for(lock, std::chrono::minutes(1), [this] { return m_open; });
    }
    int arrivals()
    {
        const std::lock_guard lock(m_mutex);
        return m_arrivals;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    // Starts open, so a gate that is never closed holds nobody.
    bool m_open = true;
    int m_arrivals = 0;
};

// Priority grader that grades by title from `grades` and counts its calls, with gates that can
// hold worker gradings at each item and at their release.
class FakeGrader : public PriorityGrader {
public:
    int prepares = 0;
    int cancels = 0;
    // Grades by title; `changes` counts the test's edits of them.
    QHash<QString, AlertPriority> grades;
    quint64 changes = 0;
    // Gradings asked of the grader itself, on the main thread.
    mutable int applied = 0;
    // Gradings handed to workers.
    mutable int snapshots = 0;
    // Each grading on a worker passes `workerGate` before each item, and `releaseGate` once its
    // worker lets go of it, after its result is reported.
    std::shared_ptr<WorkerGate> workerGate;
    std::shared_ptr<WorkerGate> releaseGate;

    // Copies the occurrence and sets its priority only when its title has a grade; any other
    // occurrence keeps its own, e.g. nullopt for a plain meeting.
    static AlertOccurrence graded(const QHash<QString, AlertPriority>& grades, const AlertOccurrence& o)
    {
        AlertOccurrence graded = o;
        if (const auto grade = grades.constFind(o.title); grade != grades.constEnd()) graded.priority = *grade;
        return graded;
    }
    AlertOccurrence applying(const AlertOccurrence& o) const override
    {
        ++applied;
        return graded(grades, o);
    }
    // Hands out a grading function that holds its own copy of the grades at this moment, so later
    // edits by the test reach only later snapshots. The function also owns `held`, a null shared
    // pointer whose deleter passes the release gate when the last copy of the function is
    // destroyed.
    std::function<AlertOccurrence(const AlertOccurrence&)> snapshot() const override
    {
        ++snapshots;
        const auto release = releaseGate;
        std::shared_ptr<void> held(nullptr, [release](void*) {
            if (release) release->pass();
        });
        return [grades = grades, gate = workerGate, held](const AlertOccurrence& o) {
            if (gate) gate->pass();
            return graded(grades, o);
        };
    }
    // Counts prepares; the tick-refresh test uses this to see grading happen within the tick
    // itself.
    void prepare(const QList<const AlertOccurrence*>&, TimePoint) override { ++prepares; }
    void cancel() override { ++cancels; }
    // The model can read this to notice grade changes, so tests bump `changes` with each edit of
    // `grades`.
    quint64 revision() const override { return changes; }
};

// Notifier that records the keys it delivers and removes; deliverResult decides what deliver
// reports.
class FakeNotifier : public ChimeNotifier {
public:
    QSet<QString> enabled;
    bool deliverResult = true;
    QList<QString> delivered;
    QList<QString> removed;

    void setEnabledIDs(const QSet<QString>& ids) override { enabled = ids; }
    // Records the key and reports deliverResult; in the chime test a false result sends the chime
    // to the overlay.
    QCoro::Task<bool> deliver(AlertOccurrence o) override
    {
        delivered.append(o.occurrenceKey());
        co_return deliverResult;
    }
    void remove(const AlertOccurrence& o) override { removed.append(o.occurrenceKey()); }
};

// Builds a meeting in the 'work' calendar whose id is a fixed prefix plus the name; without `end`
// it is open-ended.
AlertOccurrence meeting(const QString& name, TimePoint start, std::optional<TimePoint> end = std::nullopt)
{
    AlertOccurrence o;
    o.id = QStringLiteral("apple:") + name;
    o.title = name;
    o.date = start;
    o.endDate = end;
    o.source = QStringLiteral("Work");
    o.calendarID = QStringLiteral("work");
    return o;
}

// Runs the event loop ten times, so queued slots and resumed coroutines, including those that the
// first round starts, get to finish before the test checks.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

class AppModelTest : public ::testing::Test {
protected:
    // Every test starts with a single lead time of 0, alerting at each meeting's start, unless it
    // stores others before start().
    AppModelTest() { setLeadMinutes({ 0 }); }

    void setLeadMinutes(const QList<qint64>& minutes)
    {
        AlertRules rules;
        rules.leadMinutes = minutes;
        defaults.setData(QStringLiteral("alertRules"), QJsonDocument(rules.toJson()).toJson());
    }

    // Destroys any previous model first, so only one model listens to the shared fakes, then
    // builds a new one over them. The screen query counts each call and answers with `screens`.
    // The zone is fixed to UTC, and settling lets the first refresh and its tick run before the
    // test goes on.
    AppModel& start()
    {
        model.reset();
        model = std::make_unique<AppModel>(AppModel::Services { defaults, clock, events, calendar, account,
            overlay, grader, notifier, [this] {
                ++screenQueries;
                return screens;
            } });
        model->setTimeZone(QTimeZone::utc());
        // The tests make every tick themselves: the model's own ticks come only as the clock is
        // advanced, which these tests never do while the model runs.
        settle();
        return *model;
    }

    // Destroys the model and builds a new one over the same settings, as a restart does.
    AppModel& restart()
    {
        model.reset();
        // The overlay is replaced as after a restart, and the calendar is marked unread, so the
        // new model goes through its first read again.
        overlay = FakeOverlay();
        calendar.refreshed = false;
        return start();
    }

    // Moves the clock to `time`, ticks once and settles. Only the wall clock is set; the monotonic
    // clock does not move.
    void at(TimePoint time)
    {
        clock.set(time);
        model->tick();
        settle();
    }

    // Ids of the ledger's pending deliveries, in order.
    QStringList pendingIDs() const
    {
        QStringList ids;
        for (const auto& p : model->ledger().pending)
            ids.append(p.id);
        return ids;
    }

    UserDefaults defaults { QString() };
    FakeClock clock { T };
    PlatformEvents events;
    FakeCalendar calendar;
    FakeAccount account;
    FakeOverlay overlay;
    FakeGrader grader;
    FakeNotifier notifier;
    bool screens = true;
    int screenQueries = 0;
    // The last member, so it is destroyed before the fakes it refers to.
    std::unique_ptr<AppModel> model;
};

TEST_F(AppModelTest, EachLeadTimeAlertsOnceAndARestartDoesNotFireAgain)
{
    // Leads 10 and 0 on a meeting at T + 600: the 10-minute alert is due at T and comes up during
    // start.
    setLeadMinutes({ 10, 0 });
    calendar.items = { meeting(QStringLiteral("standup"), T + 600, T + 1800) };
    start();
    EXPECT_EQ(overlay.shownIDs, QStringList { QStringLiteral("apple:standup:alert:10") });
    EXPECT_EQ(model->status(), QStringLiteral("Alerts are on"));

    // Ticks while it is on screen, and after its dismissal, do not show it again.
    for (TimePoint t = T + 1; t < T + 5; ++t)
        at(t);
    overlay.dismiss();
    at(T + 6);
    EXPECT_EQ(overlay.shownIDs.size(), 1);

    // After the restart the answered 10-minute alert stays answered. The start alert comes at T +
    // 600 and also shows only once.
    restart();
    at(T + 7);
    EXPECT_EQ(overlay.shownIDs, QStringList());
    at(T + 600);
    EXPECT_EQ(overlay.shownIDs, QStringList { QStringLiteral("apple:standup") });
    overlay.dismiss();
    for (TimePoint t = T + 601; t < T + 610; ++t)
        at(t);
    EXPECT_EQ(overlay.shownIDs.size(), 1);
    EXPECT_TRUE(model->ledger().pending.isEmpty());
}

TEST_F(AppModelTest, AnUnansweredAlertIsOfferedAgainAfterARestart)
{
    // Due at T, shown at start and never answered.
    calendar.items = { meeting(QStringLiteral("review"), T, T + 1800) };
    start();
    ASSERT_EQ(overlay.shownIDs, QStringList { QStringLiteral("apple:review") });
    // The new model offers it again from the stored pending list, under the same single fired
    // stamp.
    restart();
    EXPECT_EQ(overlay.shownIDs, QStringList { QStringLiteral("apple:review") });
    EXPECT_EQ(model->ledger().fired.size(), 1);
}

TEST_F(AppModelTest, AnAlertOnScreenPastTheGraceStaysPending)
{
    // No end, so only the grace limits how long it counts as current.
    calendar.items = { meeting(QStringLiteral("open-ended"), T) };
    start();
    ASSERT_TRUE(overlay.shown);
    // At T + 400, past the grace, it stays pending only because it is still on screen; once
    // dismissed it goes.
    at(T + 400);
    EXPECT_EQ(pendingIDs(), QStringList { QStringLiteral("apple:open-ended") });
    EXPECT_TRUE(overlay.shown);
    overlay.dismiss();
    at(T + 401);
    EXPECT_TRUE(pendingIDs().isEmpty());
    EXPECT_FALSE(overlay.shown);
}

// Whoever is away from the desk with an alert up finds every alert that came due meanwhile: each
// waits behind the one on screen for as long as that stays, and comes up as soon as it goes,
// unless its event has ended.
TEST_F(AppModelTest, AlertsThatComeDueBehindAnotherWaitForItHoweverLong)
{
    // B, C and D start two minutes apart and run for an hour; short starts at T + 300 and ends at
    // T + 900.
    calendar.items = { meeting(QStringLiteral("B"), T, T + 3600), meeting(QStringLiteral("C"), T + 120, T + 3600),
        meeting(QStringLiteral("D"), T + 240, T + 3600), meeting(QStringLiteral("short"), T + 300, T + 900) };
    start();
    ASSERT_EQ(overlay.shownIDs, QStringList { QStringLiteral("apple:B") });
    // Twenty minutes with B on screen: C and D wait as pending, while short ended at T + 900 and
    // is dropped.
    for (TimePoint t = T + 10; t <= T + 1200; t += 10)
        at(t);
    EXPECT_EQ(pendingIDs(), (QStringList { QStringLiteral("apple:B"), QStringLiteral("apple:C"), QStringLiteral("apple:D") }));
    // Each dismissal brings up the next one that waited, C and then D, however long past its
    // start.
    overlay.dismiss();
    EXPECT_EQ(overlay.shownIDs, (QStringList { QStringLiteral("apple:B"), QStringLiteral("apple:C") }));
    for (TimePoint t = T + 1201; t <= T + 1800; t += 10)
        at(t);
    overlay.dismiss();
    EXPECT_EQ(overlay.shownIDs,
        (QStringList { QStringLiteral("apple:B"), QStringLiteral("apple:C"), QStringLiteral("apple:D") }));
    overlay.dismiss();
    at(T + 1801);
    EXPECT_TRUE(pendingIDs().isEmpty());
    EXPECT_FALSE(overlay.shown);

    // Shown, then taken off the screen unanswered (the screens slept): that one goes after the
    // grace; the one still waiting behind it does not.
    model.reset();
    overlay = FakeOverlay();
    defaults.remove(SettingsKeys::deliveryLedger);
    // E is due at T + 7200 and comes on screen; F comes due at T + 7260 and waits behind it.
    clock.set(T + 7200);
    calendar.items = { meeting(QStringLiteral("E"), T + 7200, T + 10800), meeting(QStringLiteral("F"), T + 7260, T + 10800) };
    start();
    at(T + 7260);
    ASSERT_EQ(overlay.shownIDs, QStringList { QStringLiteral("apple:E") });
    // The screens sleep with E shown and wake 600 s after E came due and 540 s after F. E was
    // shown, so it is past the grace and goes; F was never shown, so it comes up and is the only
    // one pending.
    emit events.screensDidSleep();
    settle();
    clock.set(T + 7800);
    emit events.screensDidWake();
    settle();
    EXPECT_EQ(overlay.shownIDs, (QStringList { QStringLiteral("apple:E"), QStringLiteral("apple:F") }));
    EXPECT_EQ(pendingIDs(), QStringList { QStringLiteral("apple:F") });
}

// An alert time added or changed after the fact never brings back a meeting the user already saw
// or answered, nor makes a "before" alert for a moment that had passed when it was added; alert
// times added ahead of time work as ever.
TEST_F(AppModelTest, AnAlertTimeAddedLaterNeverBringsBackWhatPassedOrWasAnswered)
{
    struct Case {
        const char* name;
        TimePoint start; // the meeting's
        QList<qint64> leadsBefore;
        TimePoint changedAt;
        QList<qint64> leadsAfter;
        // Dismissed as it is shown, before the change.
        bool answerFirst;
        QStringList shown; // from start to an hour after the meeting
    };
    // Each case runs a fresh model with a fresh ledger from T in 30 s steps to an hour past the
    // meeting's start, and changes the leads at the first step at or after changedAt. In case 1
    // the meeting at T was dismissed, and the 2-minute lead added at T + 90 points at T - 120. In
    // case 2, five minutes before T + 60 was already T - 240 when the lead was added at T. In case
    // 3 the meeting alerted at T + 600, so the lead at T + 900 is not shown. In case 4 both leads
    // lie ahead when added.
    const Case cases[] = {
        { "minutes before, added once the meeting started and was dismissed", T, { 0 }, T + 90, { 2, 0 }, true,
            { QStringLiteral("apple:pair") } },
        { "minutes before, added once that moment had passed", T + 60, { 0 }, T, { 5, 0 }, false,
            { QStringLiteral("apple:pair") } },
        { "an alert time changed for a meeting already alerted", T + 1200, { 10 }, T + 660, { 5 }, true,
            { QStringLiteral("apple:pair:alert:10") } },
        { "an alert time added ahead of time", T + 1200, { 10 }, T + 60, { 10, 5 }, true,
            { QStringLiteral("apple:pair:alert:10"), QStringLiteral("apple:pair:alert:5") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.reset();
        overlay = FakeOverlay();
        defaults.remove(SettingsKeys::deliveryLedger);
        setLeadMinutes(c.leadsBefore);
        clock.set(T - 1);
        calendar.items = { meeting(QStringLiteral("pair"), c.start, c.start + 3600) };
        start();
        bool changed = false;
        for (TimePoint t = T; t <= c.start + 3600; t += 30) {
            if (!changed && t >= c.changedAt) {
                clock.set(c.changedAt);
                // Only leadMinutes changes; the rest of the rules are the model's current ones.
                AlertRules rules = model->rules().value();
                rules.leadMinutes = c.leadsAfter;
                model->rules().setValue(rules);
                settle();
                changed = true;
            }
            at(t);
            // With answerFirst, each alert is dismissed as soon as a tick shows it.
            if (overlay.shown && c.answerFirst) overlay.dismiss();
        }
        EXPECT_EQ(overlay.shownIDs, c.shown);
    }
}

TEST_F(AppModelTest, AnAlertTimeAddedBeforeARestartNeverBringsBackWhatWasAnswered)
{
    enum class Answer { dismiss, snoozeAMinute, leave };
    struct Case {
        const char* name;
        TimePoint start; // the meeting's
        QList<qint64> leadsAfter; // its calendar's, from the change on; at its start until then
        TimePoint changedAt; // while it runs, or with the application stopped when it is the restart's time
        TimePoint restartAt;
        Answer answer; // to each alert shown before the restart; those shown after it are dismissed
        QStringList shown; // from start to the meeting's end, snoozed copies without their identifier
    };
    // Leads are changed for the meetings' own calendar, 'work'. When changedAt equals restartAt,
    // the model is destroyed first and the rules are written straight into the settings, as if
    // edited while the application was stopped. Answers before the restart follow the case, and
    // every alert after it is dismissed. An alert left on screen across the restart is offered
    // again, which is the second entry in that case. A snoozed meeting returns as its snooze copy.
    const Case cases[] = {
        { "two minutes before, added once the meeting was dismissed", T, { 2, 0 }, T + 90, T + 90, Answer::dismiss,
            { QStringLiteral("apple:pair") } },
        { "two minutes before, added while the meeting is on screen", T, { 2, 0 }, T + 90, T + 90, Answer::leave,
            { QStringLiteral("apple:pair"), QStringLiteral("apple:pair") } },
        { "two minutes before, added while the meeting is snoozed", T, { 2, 0 }, T + 40, T + 40, Answer::snoozeAMinute,
            { QStringLiteral("apple:pair"), QStringLiteral("apple:pair:snooze") } },
        { "two minutes before, added while it runs", T, { 2, 0 }, T + 60, T + 90, Answer::dismiss,
            { QStringLiteral("apple:pair") } },
        { "five minutes before, added ahead of time", T + 1200, { 5, 0 }, T + 90, T + 90, Answer::dismiss,
            { QStringLiteral("apple:pair:alert:5"), QStringLiteral("apple:pair") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.reset();
        overlay = FakeOverlay();
        defaults.remove(SettingsKeys::deliveryLedger);
        setLeadMinutes({ 0 });
        clock.set(T - 1);
        calendar.items = { meeting(QStringLiteral("pair"), c.start, c.start + 3600) };
        start();
        QStringList shown;
        bool restarted = false;
        for (TimePoint t = T; t <= c.start + 3600; t += 10) {
            clock.set(t);
            // At the restart time, what the old overlay showed is kept before the model goes.
            if (t == c.restartAt) {
                shown += overlay.shownIDs;
                model.reset();
            }
            if (t == c.changedAt) {
                AlertRules rules;
                // With the model gone, the change starts from default rules.
                if (model) rules = model->rules().value();
                rules.calendarLeadMinutes.insert(QStringLiteral("work"), c.leadsAfter);
                if (model)
                    ASSERT_TRUE(model->rules().setValue(rules));
                else
                    defaults.setData(QStringLiteral("alertRules"), QJsonDocument(rules.toJson()).toJson());
                settle();
            }
            if (t == c.restartAt) {
                restart();
                restarted = true;
            }
            at(t);
            if (!overlay.shown) continue;
            const Answer answer = restarted ? Answer::dismiss : c.answer;
            if (answer == Answer::dismiss) overlay.dismiss();
            // Only the first showing is snoozed; a returning snooze copy is left on screen.
            if (answer == Answer::snoozeAMinute && !overlay.shown->id.contains(u":snooze:")) {
                const AlertOccurrence snoozed = *overlay.shown;
                // The alert leaves the fake screen before the snooze is reported, so the snooze
                // copy can come up later.
                overlay.shown.reset();
                overlay.onSnooze(snoozed, 1);
            }
        }
        shown += overlay.shownIDs;
        // Snooze ids are cut after ':snooze', e.g. 'x:snooze:ABC' becomes 'x:snooze', since the
        // suffix differs from one snooze to the next.
        for (QString& id : shown)
            if (const qsizetype snooze = id.indexOf(u":snooze:"); snooze >= 0) id.truncate(snooze + 7);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(AppModelTest, ALaterLeadCopyReplacesTheCopyOnScreenWithoutBringingItBack)
{
    // Leads 10 and 5 on a meeting at T + 600: alerts are due at T and at T + 300.
    setLeadMinutes({ 10, 5 });
    calendar.items = { meeting(QStringLiteral("planning"), T + 600, T + 3600) };
    start();
    ASSERT_EQ(overlay.shownIDs, QStringList { QStringLiteral("apple:planning:alert:10") });
    // At T + 300 the 5-minute copy takes over as the only pending one, while the 10-minute copy is
    // still on screen.
    at(T + 300);
    EXPECT_EQ(pendingIDs(), QStringList { QStringLiteral("apple:planning:alert:5") });
    // Dismissing the 10-minute copy brings up the 5-minute one once, and the 10-minute copy does
    // not return in the ticks that follow.
    overlay.dismiss();
    for (TimePoint t = T + 301; t < T + 320; ++t)
        at(t);
    EXPECT_EQ(overlay.shownIDs,
        (QStringList {
            QStringLiteral("apple:planning:alert:10"), QStringLiteral("apple:planning:alert:5") }));
}

TEST_F(AppModelTest, DisplaySleepHidesTheAlertAndTheReturnOffersItWhileInGrace)
{
    struct Case {
        double asleep;
        bool offeredAgain;
    };
    // Asleep for 200 s the alert is still within grace and is offered again; asleep for 400 s it
    // is not. Either way it was stamped fired once.
    for (const Case c : { Case { 200, true }, Case { 400, false } }) {
        SCOPED_TRACE(c.asleep);
        model.reset();
        overlay = FakeOverlay();
        defaults.remove(SettingsKeys::deliveryLedger);
        clock.set(T);
        calendar.items = { meeting(QStringLiteral("sync"), T, T + 3600) };
        start();
        ASSERT_EQ(overlay.shownIDs.size(), 1);

        // Sleep takes the alert off screen. Ticks while asleep show nothing, report the waiting
        // status and leave no notification id enabled.
        emit events.screensDidSleep();
        settle();
        EXPECT_FALSE(overlay.shown);
        at(T + 10);
        EXPECT_EQ(model->status(), QStringLiteral("Alerts resume when your display and session are active"));
        EXPECT_TRUE(notifier.enabled.isEmpty());
        EXPECT_EQ(overlay.shownIDs.size(), 1);

        clock.set(T + c.asleep);
        emit events.screensDidWake();
        settle();
        EXPECT_TRUE(model->session().canPresent());
        EXPECT_EQ(overlay.shownIDs.size(), c.offeredAgain ? 2 : 1);
        EXPECT_EQ(model->ledger().fired.size(), 1);
    }
}

TEST_F(AppModelTest, SleepDuringThePostWakeRefreshKeepsDeliveryHeld)
{
    // A meeting due at T + 100.
    calendar.items = { meeting(QStringLiteral("later"), T + 100, T + 3600) };
    start();
    Gate gate;
    calendar.gate = &gate;

    // A system sleep and wake start a refresh, which is held here at the gate.
    emit events.willSleep();
    settle();
    emit events.didWake();
    settle();
    ASSERT_TRUE(gate.hasWaiter());
    EXPECT_TRUE(model->isRefreshing());
    // The screens sleep while that refresh is still running; when it finishes, the session still
    // holds delivery for the calendar refresh.
    emit events.screensDidSleep();
    settle();
    gate.open();
    settle();
    EXPECT_TRUE(model->session().holds(DeliverySession::Reason::calendarRefresh));
    EXPECT_FALSE(model->isRefreshing());

    // At T + 100 nothing is shown or even staged while delivery is held.
    at(T + 100);
    EXPECT_TRUE(overlay.shownIDs.isEmpty());
    EXPECT_TRUE(model->ledger().pending.isEmpty());

    calendar.gate = nullptr;
    // Waking the screens lifts the hold, and the held meeting is shown.
    emit events.screensDidWake();
    settle();
    EXPECT_TRUE(model->session().canPresent());
    EXPECT_EQ(overlay.shownIDs, QStringList { QStringLiteral("apple:later") });
}

TEST_F(AppModelTest, ClockSetBackOrANewZoneDoesNotAlertTwice)
{
    calendar.items = { meeting(QStringLiteral("retro"), T + 60, T + 3600) };
    start();
    at(T + 60);
    ASSERT_EQ(overlay.shownIDs.size(), 1);
    overlay.dismiss();

    // The clock goes back an hour past the alert's time and runs forward over it again, and a
    // later zone change follows; none of this brings a second alert.
    clock.set(T + 60 - 3600);
    emit events.clockChanged();
    settle();
    for (TimePoint t : { T - 3000, T + 60, T + 61 })
        at(t);
    model->setTimeZone(QTimeZone("Asia/Tokyo"));
    emit events.clockChanged();
    settle();
    at(T + 62);
    EXPECT_EQ(overlay.shownIDs.size(), 1);
    EXPECT_TRUE(model->ledger().pending.isEmpty());
}

TEST_F(AppModelTest, AnsweredAlertsStayAnsweredWhenTheClockIsSetAheadAndBack)
{
    // Fifteen days: more than the span after which the next test sees stamps forgotten.
    constexpr double fifteenDays = 15 * 86400;
    struct Case {
        const char* name;
        bool restartWhileAhead;
    };
    for (const Case c : { Case { "running throughout", false }, Case { "restarted while ahead", true } }) {
        SCOPED_TRACE(c.name);
        model.reset();
        overlay = FakeOverlay();
        defaults.remove(SettingsKeys::deliveryLedger);
        defaults.remove(SettingsKeys::customReminders);
        clock.set(T);
        calendar.items = { meeting(QStringLiteral("retro"), T + 60, T + 3600) };
        start();
        // A reminder at T + 30 is dismissed and the meeting at T + 60 is snoozed, so both are
        // answered before the clock moves.
        model->addReminder(QStringLiteral("Call back"), T + 30, 0, QString());
        at(T + 30);
        overlay.dismiss();
        at(T + 60);
        ASSERT_EQ(overlay.shownIDs.size(), 2);
        const AlertOccurrence retro = *overlay.shown;
        overlay.shown.reset();
        overlay.onSnooze(retro, 5); // due again at T + 360

        // The wall clock alone is set: the monotonic one does not move.
        clock.set(T + 70 + fifteenDays);
        emit events.clockChanged();
        settle();
        at(T + 80 + fifteenDays);
        // Optionally the model is rebuilt while the clock is still ahead, so the answered state
        // must also survive being stored and read at that time.
        if (c.restartWhileAhead) restart();
        overlay.shownIDs.clear();
        // Back at T + 90, neither the reminder nor the meeting comes up again.
        clock.set(T + 90);
        emit events.clockChanged();
        settle();
        for (TimePoint t : { T + 91, T + 200 })
            at(t);
        EXPECT_EQ(overlay.shownIDs, QStringList());
        // The snooze still holds.
        at(T + 360);
        at(T + 361);
        // The tick at T + 360 brings the snooze copy up, and it shows once.
        ASSERT_EQ(overlay.shownIDs.size(), 1);
        EXPECT_TRUE(overlay.shownIDs.first().startsWith(QStringLiteral("apple:retro:snooze:")));
    }
}

TEST_F(AppModelTest, StampsAreForgottenOnceFourteenDaysHavePassed)
{
    calendar.items = { meeting(QStringLiteral("retro"), T + 60, T + 3600) };
    start();
    // Time passes: both clocks move, without the model's own ticks of every second between.
    const auto pass = [this](double seconds) {
        clock.set(clock.now() + seconds);
        clock.advanceMonotonic(seconds);
    };
    // The meeting fires at T + 60 and is dismissed, leaving one stamp.
    pass(60);
    model->tick();
    overlay.dismiss();
    ASSERT_EQ(model->ledger().fired.size(), 1);
    // One second short of the retention the stamp is kept; one second more and the tick forgets
    // it.
    pass(DeliveryLedger::firedRetention - 1);
    model->tick();
    EXPECT_EQ(model->ledger().fired.size(), 1);
    pass(1);
    model->tick();
    EXPECT_TRUE(model->ledger().fired.isEmpty());
}

TEST_F(AppModelTest, NotificationChimesFallBackToTheOverlayWhenNotDelivered)
{
    // Runs once with the notifier delivering and once with it failing.
    for (const bool server : { true, false }) {
        SCOPED_TRACE(server);
        model.reset();
        overlay = FakeOverlay();
        notifier = FakeNotifier();
        notifier.deliverResult = server;
        defaults.remove(SettingsKeys::deliveryLedger);
        defaults.remove(QStringLiteral("chimeSchedules"));
        clock.set(T);
        start();

        ChimeSchedule chime;
        chime.id = QUuid::createUuid();
        chime.title = QStringLiteral("Stretch");
        chime.anchor = T + 40 - 3600; // chimes an hour after the anchor, at T + 40
        chime.hours.enabled = false;
        chime.presentation = ChimeSchedule::Presentation::notification;
        // Saving the chime makes its occurrence id the only enabled notification id.
        ASSERT_TRUE(model->chimes().save(chime));
        settle();
        EXPECT_EQ(notifier.enabled, QSet<QString> { chime.occurrenceID() });

        // Three ticks deliver once. When delivery fails, the chime is shown on the overlay and
        // stays pending there.
        at(T + 40);
        at(T + 41);
        at(T + 42);
        EXPECT_EQ(notifier.delivered.size(), 1);
        if (server) {
            EXPECT_TRUE(overlay.shownIDs.isEmpty());
            EXPECT_TRUE(model->ledger().pending.isEmpty());
        } else {
            EXPECT_EQ(overlay.shownIDs, QStringList { chime.occurrenceID() });
            EXPECT_EQ(pendingIDs(), QStringList { chime.occurrenceID() });
        }
    }
}

TEST_F(AppModelTest, CloudAlertsWaitForTheAccountToKnowItsUser)
{
    // A cloud meeting owned by user-1, stored as fired at T + 55 and pending; the clock is at T +
    // 60.
    AlertOccurrence cloud = meeting(QStringLiteral("x"), T + 60, T + 3600);
    cloud.id = QStringLiteral("google:evt1");
    cloud.accountID = QStringLiteral("user-1");
    DeliveryLedger ledger;
    ledger.fired.insert(cloud.occurrenceKey(), T + 55);
    ledger.pending = { cloud };
    defaults.setData(SettingsKeys::deliveryLedger, ledger.encoded());
    clock.set(T + 60);

    struct Case {
        const char* name;
        bool known;
        std::optional<QString> user;
        bool fetched;
        bool kept;
    };
    // The pending cloud alert is kept while the account cannot yet tell its user or has not
    // fetched its calendars. It is dropped once the account is signed out or signed in as another
    // user.
    const Case cases[] = {
        { "identity still being restored", false, std::nullopt, false, true },
        { "signed in, calendars not fetched yet", true, QStringLiteral("user-1"), false, true },
        { "signed out", true, std::nullopt, false, false },
        { "another user", true, QStringLiteral("user-2"), true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same stored ledger is written again before each case.
        defaults.setData(SettingsKeys::deliveryLedger, ledger.encoded());
        model.reset();
        account.known = c.known;
        account.user = c.user;
        account.calendarsFetched = c.fetched;
        overlay = FakeOverlay();
        start();
        EXPECT_EQ(model->ledger().pending.size(), c.kept ? 1 : 0);
    }
}

TEST_F(AppModelTest, RestoresLegacyKeysAndTheCurrentLedgerReplacesThem)
{
    // Legacy fired stamps and snoozed copies are stored under their old keys, with no current
    // ledger.
    AlertOccurrence snoozed = meeting(QStringLiteral("old"), T + 120, T + 3600);
    snoozed.id += QStringLiteral(":snooze:ABC");
    const QByteArray fired = QJsonDocument(QJsonObject { { QStringLiteral("k|1"), T - 60 } }).toJson();
    const QByteArray snoozedList = QJsonDocument(QJsonArray { snoozed.toJson() }).toJson();
    defaults.setData(SettingsKeys::legacyFiredOccurrences, fired);
    defaults.setData(SettingsKeys::legacySnoozedOccurrences, snoozedList);
    calendar.gate = new Gate; // keep the first refresh from touching the ledger
    std::unique_ptr<Gate> gate(calendar.gate);

    // With no current ledger, the model reads both legacy keys.
    start();
    EXPECT_EQ(model->ledger().fired.keys(), QStringList { QStringLiteral("k|1") });
    EXPECT_EQ(model->ledger().snoozed, QList<AlertOccurrence> { snoozed });

    DeliveryLedger current;
    current.fired.insert(QStringLiteral("k|2"), T - 30);
    // Once a current ledger exists, it is read as it is and the legacy keys are ignored.
    defaults.setData(SettingsKeys::deliveryLedger, current.encoded());
    model.reset();
    start();
    EXPECT_EQ(model->ledger(), current);

    // Shutdown's save removes the legacy keys.
    model->shutdown();
    EXPECT_FALSE(defaults.contains(SettingsKeys::legacyFiredOccurrences));
    EXPECT_FALSE(defaults.contains(SettingsKeys::legacySnoozedOccurrences));
    // The held refresh is let go and settled before the gate is destroyed.
    gate->open();
    settle();
}

// A stamp made under a clock that was ahead would hold back its delivery past every grace: it is
// forgotten. The delivery it stamped still waits for the user, stamped afresh.
TEST_F(AppModelTest, StampsDatedMoreThanADayAheadAreForgottenOnLoadAndLogged)
{
    const AlertOccurrence farAhead = meeting(QStringLiteral("far"), T, T + 3600);
    const AlertOccurrence withinADay = meeting(QStringLiteral("near"), T, T + 3600);
    DeliveryLedger stored;
    stored.pending = { farAhead, withinADay };
    // A stamp one second more than a day ahead is forgotten and restamped at now, T. A stamp
    // exactly a day ahead is kept, and an older stamp of another key stays.
    stored.fired.insert(farAhead.occurrenceKey(), T + 86400 + 1);
    stored.fired.insert(withinADay.occurrenceKey(), T + 86400);
    stored.fired.insert(QStringLiteral("legacy|1"), T - 60);
    defaults.setData(SettingsKeys::deliveryLedger, stored.encoded());
    calendar.gate = new Gate; // keep the first refresh from touching the ledger
    std::unique_ptr<Gate> gate(calendar.gate);
    test::LogCapture log;

    start();

    // Both pending deliveries stay, whatever happened to their stamps.
    EXPECT_EQ(model->ledger().pending, (QList<AlertOccurrence> { farAhead, withinADay }));
    EXPECT_EQ(model->ledger().fired.value(farAhead.occurrenceKey()), T);
    EXPECT_EQ(model->ledger().fired.value(withinADay.occurrenceKey()), T + 86400);
    EXPECT_TRUE(model->ledger().fired.contains(QStringLiteral("legacy|1")));
    EXPECT_EQ(log.containing("Forgot 1 delivery stamps").size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.containing("far").isEmpty()); // no titles or ids in the log
    gate->open();
    settle();
}

TEST_F(AppModelTest, AStoredLedgerThatCannotBeDecodedIsLoggedAndKeptAside)
{
    // Text that lacks its closing brace cannot be decoded as a ledger.
    defaults.setData(SettingsKeys::deliveryLedger, QByteArray("{\"fired\":{}"));
    calendar.gate = new Gate;
    std::unique_ptr<Gate> gate(calendar.gate);
    test::LogCapture log;
    start();
    // The model starts with an empty ledger and logs once, under its category, naming the key.
    EXPECT_EQ(model->ledger(), DeliveryLedger());
    const QStringList said = log.containing("could not be decoded");
    ASSERT_EQ(said.size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(said.first().startsWith("vantorel.app: "));
    EXPECT_TRUE(said.first().contains(SettingsKeys::deliveryLedger));
    // Shutdown's write keeps the unreadable text aside under a key derived from the ledger's.
    model->shutdown();
    const QStringList aside = defaults.keptAsideKeys();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(aside.first().startsWith(QStringLiteral("deliveryLedger.unreadable-")));
    gate->open();
    settle();
}

TEST_F(AppModelTest, OneUnreadableRecordOfTheStoredLedgerLosesNoOtherAlert)
{
    // Two meetings alerted ten minutes ago: one was on screen and left, the other waits behind
    // it, never shown, and so waits for the user still, also when its own stamp is what cannot be
    // read: it counts as fired at the start.
    const AlertOccurrence left = meeting(QStringLiteral("left"), T - 600, T + 3600);
    const AlertOccurrence waiting = meeting(QStringLiteral("waiting"), T - 590, T + 3600);
    DeliveryLedger stored;
    // Both are staged at T - 590, and only `left` is marked shown, so the waiting one was never on
    // screen.
    stored.stageLatest({ left, waiting }, T - 590);
    stored.markShown(left, T - 590);
    stored.firedRuns.insert(QStringLiteral("custom:tick"), { { 1, 5, T - 900 } });
    const QJsonObject whole = stored.toJson();
    // A key that belongs to no staged alert, used to spoil entries beside the real ones.
    const QString other = QStringLiteral("apple:other|1");
    // The stored fired stamp of `key` made `value`.
    const auto stamping = [](const QString& key, const QJsonValue& value) {
        return [key, value](QJsonObject& o) {
            QJsonObject fired = o[u"fired"].toObject();
            fired[key] = value;
            o[u"fired"] = fired;
        };
    };

    // Each row spoils one part of the stored ledger: a shown or fired stamp of the wrong type or
    // out of range, the whole fired object, a pending alert without a title, a snoozed entry, or a
    // run without its stamp.
    const struct {
        const char* name;
        std::function<void(QJsonObject&)> spoil;
    } rows[] = {
        { "another key's shown stamp is text",
            [&](QJsonObject& o) {
                o[u"shown"]
                    = QJsonObject { { left.occurrenceKey(), T - 590 }, { other, QStringLiteral("T") } };
            } },
        { "another key's shown stamp is null",
            [&](QJsonObject& o) {
                o[u"shown"] = QJsonObject { { left.occurrenceKey(), T - 590 }, { other, QJsonValue() } };
            } },
        { "another key's shown stamp is out of range",
            [&](QJsonObject& o) {
                o[u"shown"] = QJsonObject { { left.occurrenceKey(), T - 590 }, { other, 1e300 } };
            } },
        { "a fired stamp is text", stamping(other, QStringLiteral("T")) },
        { "the waiting one's own stamp is text", stamping(waiting.occurrenceKey(), QStringLiteral("T")) },
        { "the waiting one's own stamp is null", stamping(waiting.occurrenceKey(), QJsonValue()) },
        { "the stamps are not an object", [&](QJsonObject& o) { o[u"fired"] = QJsonArray { 1 }; } },
        { "a pending delivery has no title",
            [&](QJsonObject& o) {
                QJsonObject bad = meeting(QStringLiteral("bad"), T - 580, T + 3600).toJson();
                bad.remove(u"title");
                QJsonArray pending = o[u"pending"].toArray();
                pending.append(bad);
                o[u"pending"] = pending;
            } },
        { "a snoozed copy is a number", [&](QJsonObject& o) { o[u"snoozed"] = QJsonArray { 1 }; } },
        { "a run lacks its stamp",
            [&](QJsonObject& o) {
                o[u"firedRuns"] = QJsonObject { { u"custom:tick"_qs, QJsonArray { QJsonArray { 1, 5 } } } };
            } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        model.reset();
        overlay = FakeOverlay();
        defaults.remove(SettingsKeys::deliveryLedger);
        const QStringList keptBefore = defaults.keptAsideKeys();
        QJsonObject spoiled = whole;
        // Each row starts from the intact ledger and stores it in compact form.
        row.spoil(spoiled);
        const QByteArray stored = QJsonDocument(spoiled).toJson(QJsonDocument::Compact);
        defaults.setData(SettingsKeys::deliveryLedger, stored);
        calendar.items = { left, waiting };
        clock.set(T);
        test::LogCapture log;

        // At T + 1 only the waiting meeting comes up. `left` was shown 591 s earlier and is past
        // the grace, while the waiting one is kept whichever record of it was unreadable.
        start();
        at(T + 1);

        ASSERT_EQ(overlay.shownIDs, QStringList { waiting.id });
        // Exactly one log line reports what was left out, and it names no ids or keys.
        const QStringList said = log.containing("could not be read are left out");
        ASSERT_EQ(said.size(), 1) << log.lines().join('\n').toStdString();
        EXPECT_FALSE(said.first().contains(u"apple:") || said.first().contains(u"other")) << said.first().toStdString();
        // The next write keeps the text as it was stored beside the ledger, which reads whole again.
        overlay.dismiss();
        QStringList aside = defaults.keptAsideKeys();
        // Keys kept aside by earlier rows are ignored, so each row must add exactly one.
        aside.removeIf([&](const QString& key) { return keptBefore.contains(key); });
        ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
        EXPECT_TRUE(aside.first().startsWith(QStringLiteral("deliveryLedger.unreadable-")));
        const auto written = defaults.data(SettingsKeys::deliveryLedger);
        ASSERT_TRUE(written);
        // The ledger written after the dismissal decodes again.
        EXPECT_TRUE(DeliveryLedger::decode(*written));
    }
}

TEST_F(AppModelTest, SnoozeRefusesMinutesOutsideTheUsableRange)
{
    calendar.items = { meeting(QStringLiteral("demo"), T, T + 3600) };
    start();
    ASSERT_TRUE(overlay.shown);
    const auto shown = *overlay.shown;
    // Zero, negative and the largest minutes are refused, and so are a NaN end and an end one
    // second in the past.
    for (const qint64 minutes : { qint64(0), qint64(-5), std::numeric_limits<qint64>::max() }) {
        overlay.onSnooze(shown, minutes);
        EXPECT_TRUE(model->ledger().snoozed.isEmpty()) << minutes;
    }
    overlay.onSnoozeUntil(shown, std::numeric_limits<double>::quiet_NaN());
    overlay.onSnoozeUntil(shown, T - 1);
    EXPECT_TRUE(model->ledger().snoozed.isEmpty());
    // Five minutes from T lands at T + 300 and takes the alert out of pending.
    overlay.onSnooze(shown, 5);
    ASSERT_EQ(model->ledger().snoozed.size(), 1);
    EXPECT_EQ(model->ledger().snoozed.first().date, T + 300);
    EXPECT_TRUE(model->ledger().pending.isEmpty());
}

TEST_F(AppModelTest, OnlyAllDayHoursAndMeetingPatternsTriggerARefresh)
{
    start();
    const int before = calendar.refreshes;
    // A changed sound, and an hour stored equal to the value already read, start no refresh.
    defaults.setString(QStringLiteral("alertSound"), QStringLiteral("chime"));
    defaults.setInteger(QStringLiteral("allDayEventHour"), 9); // the default read before
    settle();
    EXPECT_EQ(calendar.refreshes, before);
    // A changed reminder hour and new meeting domains each start one refresh.
    defaults.setInteger(QStringLiteral("allDayReminderHour"), 10);
    settle();
    EXPECT_EQ(calendar.refreshes, before + 1);
    defaults.setString(QStringLiteral("customMeetingDomains"), QStringLiteral("meet.example.org"));
    settle();
    EXPECT_EQ(calendar.refreshes, before + 2);
}

TEST_F(AppModelTest, StatusBeforeTheFirstReadAndWithoutAScreen)
{
    // The first refresh is held, so the model is still preparing.
    Gate gate;
    calendar.gate = &gate;
    calendar.items = { meeting(QStringLiteral("soon"), T, T + 600) };
    start();
    EXPECT_EQ(model->status(), QStringLiteral("Preparing your calendars\u2026"));
    // The meeting due at T is listed but not fired before the first read completes.
    EXPECT_TRUE(model->ledger().fired.isEmpty());
    EXPECT_EQ(model->upcoming().size(), 1);

    // The screens go before the first read finishes: the read completes, but nothing fires.
    screens = false;
    emit events.screensChanged();
    gate.open();
    settle();
    EXPECT_EQ(model->status(), QStringLiteral("Alerts resume when your display and session are active"));
    EXPECT_TRUE(model->ledger().fired.isEmpty());
    screens = true;
    emit events.screensChanged();
    // With the screens back, the next tick shows the meeting 1 s past its start.
    at(T + 1);
    EXPECT_EQ(overlay.shownIDs, QStringList { QStringLiteral("apple:soon") });
}

// Listing the screens is not a tick's work: the model asks again only when the desktop says
// they changed, and follows that change.
TEST_F(AppModelTest, TheScreensAreAskedAgainOnlyWhenTheyChange)
{
    calendar.items = { meeting(QStringLiteral("later"), T + 3600, T + 7200) };
    start();
    // Thirty ticks reuse the answer from start, so there is one query.
    for (TimePoint t = T + 1; t <= T + 30; ++t)
        at(t);
    EXPECT_EQ(model->status(), QStringLiteral("Alerts are on"));
    EXPECT_EQ(screenQueries, 1);

    // Each screens-changed signal asks once more: two more queries, three in all.
    screens = false;
    emit events.screensChanged();
    at(T + 31);
    EXPECT_EQ(model->status(), QStringLiteral("Alerts resume when your display and session are active"));
    screens = true;
    emit events.screensChanged();
    for (TimePoint t = T + 32; t <= T + 60; ++t)
        at(t);
    EXPECT_EQ(model->status(), QStringLiteral("Alerts are on"));
    EXPECT_EQ(screenQueries, 3);
}

TEST_F(AppModelTest, ShutdownSavesStopsAndRunsOnce)
{
    calendar.items = { meeting(QStringLiteral("wrap"), T, T + 600) };
    start();
    ASSERT_TRUE(overlay.shown);
    // The stored ledger is removed so that the shutdown's save can be seen.
    defaults.remove(SettingsKeys::deliveryLedger);

    // The terminate signal shuts down at once: ledger saved, overlay hidden, account shut down
    // once, notifications disabled.
    emit events.terminateRequested();
    EXPECT_TRUE(model->isShuttingDown());
    EXPECT_TRUE(defaults.contains(SettingsKeys::deliveryLedger));
    EXPECT_FALSE(overlay.shown);
    EXPECT_EQ(account.shutdowns, 1);
    EXPECT_TRUE(notifier.enabled.isEmpty());

    const auto ticks = model->tickCount();
    // A second shutdown, a tick and a clock change are all ignored, and every count stays as it
    // was.
    model->shutdown();
    at(T + 1);
    const int refreshes = calendar.refreshes;
    emit events.clockChanged();
    settle();
    EXPECT_EQ(account.shutdowns, 1);
    EXPECT_EQ(model->tickCount(), ticks);
    EXPECT_EQ(calendar.refreshes, refreshes);
}

TEST_F(AppModelTest, ExpiredPauseIsClearedAndTheTickCountsRefreshes)
{
    // The stored pause ends at T + 30 and holds back the meeting due at T.
    defaults.setDouble(SettingsKeys::pausedUntil, T + 30);
    calendar.items = { meeting(QStringLiteral("paused"), T, T + 600) };
    start();
    EXPECT_TRUE(model->paused());
    EXPECT_TRUE(overlay.shownIDs.isEmpty());
    EXPECT_TRUE(model->status().startsWith(QStringLiteral("Paused until ")));
    // At its end the pause is cleared, from the settings as well, and the meeting, 30 s past its
    // start, is shown.
    at(T + 30);
    EXPECT_FALSE(model->pausedUntil());
    EXPECT_FALSE(defaults.contains(SettingsKeys::pausedUntil));
    EXPECT_EQ(overlay.shownIDs, QStringList { QStringLiteral("apple:paused") });

    const int refreshes = calendar.refreshes;
    // Ticks until the count is one short of a multiple of refreshEveryTicks; none of these
    // refreshes, and the next tick does.
    while (model->tickCount() % AppModel::refreshEveryTicks != AppModel::refreshEveryTicks - 1)
        model->tick();
    settle();
    EXPECT_EQ(calendar.refreshes, refreshes);
    model->tick();
    settle();
    EXPECT_EQ(calendar.refreshes, refreshes + 1);
}

// Titles in order, for readable comparisons of lists.
QStringList titlesOf(const QList<AlertOccurrence>& list)
{
    QStringList titles;
    for (const auto& o : list)
        titles.append(o.title);
    return titles;
}

// The refresh of every 120th tick starts once that tick has returned, also when the stores answer
// at once: never a whole refresh, with its own tick, inside the tick.
TEST_F(AppModelTest, TheTickRefreshRunsAfterTheTick)
{
    start();
    ASSERT_FALSE(calendar.gate);
    // Ticks up to the one just before a refresh tick.
    while (model->tickCount() % AppModel::refreshEveryTicks != AppModel::refreshEveryTicks - 1)
        model->tick();
    settle();
    const qint64 ticks = model->tickCount();
    const int refreshes = calendar.refreshes;
    const int prepares = grader.prepares;
    // The refresh tick grades within itself (one more prepare) but has not started the refresh
    // when it returns. Settling runs the refresh, which then ticks once more.
    model->tick();
    EXPECT_EQ(model->tickCount(), ticks + 1);
    EXPECT_EQ(calendar.refreshes, refreshes);
    EXPECT_EQ(grader.prepares, prepares + 1);
    settle();
    EXPECT_EQ(calendar.refreshes, refreshes + 1);
    EXPECT_EQ(model->tickCount(), ticks + 2); // the refresh's own tick, after the first one
}

// A stored pause end is read like every stored time: out of range, it is no pause.
TEST_F(AppModelTest, AStoredPauseOutOfRangeIsIgnored)
{
    calendar.items = { meeting(QStringLiteral("on time"), T, T + 600) };
    // Out-of-range and infinite ends, and ends beyond distantFuture, are read as no pause, so the
    // meeting shows at T + 1; distantFuture itself is the indefinite pause.
    const struct {
        double stored;
        bool paused;
        QString status;
    } cases[] {
        { 1e300, false, QStringLiteral("Alerts are on") },
        { -1e300, false, QStringLiteral("Alerts are on") },
        { std::numeric_limits<double>::infinity(), false, QStringLiteral("Alerts are on") },
        { AppModel::distantFuture + 1, false, QStringLiteral("Alerts are on") },
        { AppModel::distantFuture, true, QStringLiteral("Alerts paused indefinitely") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        model.reset();
        defaults.remove(SettingsKeys::deliveryLedger);
        overlay = FakeOverlay();
        defaults.setDouble(SettingsKeys::pausedUntil, c.stored);
        start();
        at(T + 1);
        EXPECT_EQ(model->paused(), c.paused);
        EXPECT_EQ(bool(model->pausedUntil()), c.paused);
        EXPECT_EQ(model->status(), c.status);
        EXPECT_EQ(overlay.shownIDs.isEmpty(), c.paused);
    }
}

// One stored reminder that cannot be read does not cost the others.
TEST_F(AppModelTest, AnUnreadableStoredReminderCostsOnlyItself)
{
    // B lacks repeatDays; A and C are complete, and all three are due at T + 60.
    const QByteArray stored = QStringLiteral(R"([{"id":"A","title":"Stretch","date":%1,"repeatDays":0},)"
                                             R"({"id":"B","title":"Water","date":%1},)"
                                             R"({"id":"C","title":"Call Ana","date":%1,"repeatDays":1}])")
                                  .arg(T + 60)
                                  .toUtf8();
    defaults.setData(SettingsKeys::customReminders, stored);
    start();
    ASSERT_EQ(model->reminders().size(), 2);
    EXPECT_EQ(model->reminders()[0].title, QStringLiteral("Stretch"));
    EXPECT_EQ(model->reminders()[1].title, QStringLiteral("Call Ana"));
    EXPECT_EQ(titlesOf(model->upcoming()), (QStringList { QStringLiteral("Stretch"), QStringLiteral("Call Ana") }));
    EXPECT_EQ(defaults.data(SettingsKeys::customReminders), stored); // nothing written over it
}

// What the tick derives from the sources is kept between ticks; every change must still be
// seen by the very next tick, before any deferred reconciliation runs.
TEST_F(AppModelTest, ChangesBetweenTwoTicksSplitTheNextTick)
{
    // Base rules: a notes rule on 'skip', and work hours on every weekday.
    AlertRules base;
    EventExclusionRule skip;
    skip.field = EventExclusionRule::Field::notes;
    skip.pattern = QStringLiteral("skip");
    base.exclusionRules = QList<EventExclusionRule> { skip };
    base.useWorkHours = true;
    base.hours.weekdays = { 1, 2, 3, 4, 5, 6, 7 };
    // T is 06:13 UTC: the items lie between 10:13 and 12:13.
    AlertOccurrence review = meeting(QStringLiteral("review"), T + 5 * 3600, T + 5 * 3600 + 1800);
    review.calendarID = QStringLiteral("home");
    // A cloud item for user-1; it counts only once the account's user is user-1.
    AlertOccurrence sync = meeting(QStringLiteral("sync"), T + 6 * 3600, T + 6 * 3600 + 1800);
    sync.id = QStringLiteral("google:sync");
    sync.accountID = QStringLiteral("user-1");
    const QList<AlertOccurrence> items {
        meeting(QStringLiteral("standup"), T + 4 * 3600, T + 4 * 3600 + 1800), review
    };

    struct Case {
        const char* name;
        std::function<void()> change;
        QStringList upcoming;
        QStringList filtered;
    };
    const QStringList both { QStringLiteral("standup"), QStringLiteral("review") };
    const QStringList standup { QStringLiteral("standup") };
    const QStringList reviewOnly { QStringLiteral("review") };
    // Each case makes one change without processing events, and the one tick after it must show
    // the change. A rule, a hide or a notes edit moves review to the filtered list. Moving review
    // to T + 3 h puts it first. Switching its calendar off, or withdrawing access, removes items
    // altogether. Signing user-1 in adds sync. A UTC+10 zone puts 10:13 and 11:13 UTC at 20:13 and
    // 21:13, after work, so both are filtered.
    const Case cases[] = {
        { "a rule added",
            [&] {
                AlertRules rules = model->rules().value();
                EventExclusionRule title;
                title.pattern = QStringLiteral("review");
                rules.exclusionRules->append(title);
                model->rules().setValue(rules);
            },
            standup, reviewOnly },
        { "an item hidden", [&] { model->rules().update(review, true, std::nullopt); }, standup, reviewOnly },
        { "an item edited in its list", [&] { calendar.items[1].notes = CompactText::from(QStringLiteral("please skip")); },
            standup, reviewOnly },
        { "the list replaced, an item moved first",
            [&] {
                AlertOccurrence moved = review;
                moved.date = T + 3 * 3600;
                calendar.items = { items[0], moved };
            },
            { QStringLiteral("review"), QStringLiteral("standup") }, {} },
        { "a calendar switched off",
            [&] { defaults.setList(QStringLiteral("excludedCalendars"), { QStringLiteral("home") }); },
            standup, {} },
        { "access withdrawn", [&] { calendar.access = false; }, {}, {} },
        { "a cloud user signed in", [&] { account.user = QStringLiteral("user-1"); },
            { QStringLiteral("standup"), QStringLiteral("review"), QStringLiteral("sync") }, {} },
        { "a zone where the items fall after work", [&] { model->setTimeZone(QTimeZone(10 * 3600)); }, {},
            both },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh model over the base rules and sources, with both items
        // upcoming and none filtered.
        model.reset();
        defaults.setData(QStringLiteral("alertRules"), QJsonDocument(base.toJson()).toJson());
        defaults.remove(QStringLiteral("excludedCalendars"));
        calendar.items = items;
        calendar.access = true;
        account.user.reset();
        account.items = { sync };
        start();
        ASSERT_EQ(titlesOf(model->upcoming()), both);
        ASSERT_EQ(titlesOf(model->filteredUpcoming()), QStringList());

        c.change();
        model->tick();
        EXPECT_EQ(titlesOf(model->upcoming()), c.upcoming);
        EXPECT_EQ(titlesOf(model->filteredUpcoming()), c.filtered);
    }
}

TEST_F(AppModelTest, ChangesBetweenTwoTicksMakeAlertsDueOnTheNextTick)
{
    const AlertOccurrence standup = meeting(QStringLiteral("standup"), T + 300, T + 1800);
    struct Case {
        const char* name;
        std::function<void()> change;
        QStringList shown;
    };
    // Meeting at T + 300 with lead 0, so it is not due at start. A 5-minute lead makes its alert
    // due now; moving its start to T, or replacing the list with one that starts at T - 60, makes
    // the start alert due on that tick.
    const Case cases[] = {
        { "lead times changed",
            [&] {
                AlertRules rules = model->rules().value();
                rules.leadMinutes = { 5 };
                model->rules().setValue(rules);
            },
            { QStringLiteral("apple:standup:alert:5") } },
        { "the item moved to now in its list", [&] { calendar.items[0].date = T; },
            { QStringLiteral("apple:standup") } },
        { "the list replaced by a moved item",
            [&] { calendar.items = { meeting(QStringLiteral("standup"), T - 60, T + 1800) }; },
            { QStringLiteral("apple:standup") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.reset();
        setLeadMinutes({ 0 });
        calendar.items = { standup };
        overlay = FakeOverlay();
        start();
        ASSERT_EQ(overlay.shownIDs, QStringList());

        c.change();
        model->tick();
        EXPECT_EQ(overlay.shownIDs, c.shown);
    }
}

// The upcoming window follows the clock tick by tick: an item enters a week ahead of its start,
// stops being recent the grace after its start when it has no end, and leaves when it ends; a
// clock set back brings items back.
TEST_F(AppModelTest, TheUpcomingWindowFollowsTheClockAcrossEveryEdge)
{
    const QString recent = QStringLiteral("recent");
    const QString ends = QStringLiteral("ends");
    const QString enters = QStringLiteral("enters");
    // ends runs from T + 100 to T + 200, recent started at T - 250 with no end, and enters starts
    // 30 s beyond the window's reach from T.
    calendar.items = { meeting(ends, T + 100, T + 200), meeting(recent, T - 250),
        meeting(enters, T + AppModel::windowAheadSeconds + 30, T + AppModel::windowAheadSeconds + 1800) };
    clock.set(T);
    start();
    // recent leaves at T + 50, 300 s after its start. enters comes in at T + 30, once its start
    // lies within windowAheadSeconds, and ends leaves at T + 200. Setting the clock back to T + 20
    // brings recent and ends back and drops enters again.
    const std::pair<TimePoint, QStringList> steps[] = {
        { T, { recent, ends } },
        { T + 29, { recent, ends } },
        { T + 30, { recent, ends, enters } },
        { T + 49, { recent, ends, enters } },
        { T + 50, { ends, enters } },
        { T + 199, { ends, enters } },
        { T + 200, { enters } },
        { T + 20, { recent, ends } }, // set back
        { T + 201, { enters } },
    };
    for (const auto& [time, titles] : steps) {
        at(time);
        EXPECT_EQ(titlesOf(model->upcoming()), titles) << qint64(time - T);
    }
}

TEST_F(AppModelTest, ANewGradeReachesTheNextTick)
{
    calendar.items = { meeting(QStringLiteral("standup"), T + 3600, T + 5400) };
    start();
    ASSERT_EQ(model->upcoming().size(), 1);
    EXPECT_EQ(model->upcoming().first().priority, std::nullopt);

    // Editing a grade and bumping the revision is enough for the next tick to regrade.
    grader.grades.insert(QStringLiteral("standup"), AlertPriority::urgent);
    ++grader.changes;
    model->tick();
    ASSERT_EQ(model->upcoming().size(), 1);
    EXPECT_EQ(model->upcoming().first().priority, AlertPriority::urgent);
}

// The lists are carried from tick to tick and changed only where their items changed: after any
// sequence of changes they hold what a model built afresh over the same inputs holds.
TEST_F(AppModelTest, ListsKeptFromTickToTickEqualTheListsBuiltAfresh)
{
    AlertRules base;
    // Twelve meetings, two per ten-minute slot from T + 600, with m4 and m9 carrying notes that
    // hold the excluded word, plus one cloud meeting for the signed-in user.
    base.leadMinutes = { 10, 0 };
    base.excludedKeywords = QStringLiteral("holiday");
    defaults.setData(QStringLiteral("alertRules"), QJsonDocument(base.toJson()).toJson());
    QList<AlertOccurrence> items;
    for (int i = 0; i < 12; ++i) {
        AlertOccurrence o = meeting(QStringLiteral("m%1").arg(i), T + 600 * (i / 2 + 1), T + 600 * (i / 2 + 1) + 900);
        if (i % 5 == 4) o.notes = CompactText::from(QStringLiteral("Team holiday"));
        items.append(o);
    }
    calendar.items = items;
    account.user = QStringLiteral("user-1");
    AlertOccurrence cloud = meeting(QStringLiteral("c0"), T + 1200, T + 2400);
    cloud.id = QStringLiteral("google:c0");
    cloud.accountID = QStringLiteral("user-1");
    account.items = { cloud };
    start();

    // Edits one item in a copy and then swaps the copy in, so the list changes as a whole.
    const auto replace = [&](qsizetype i, auto edit) {
        QList<AlertOccurrence> list = calendar.items;
        edit(list[i]);
        calendar.items = list;
    };
    // Steps apply in order, each on top of those before it.
    const std::pair<const char*, std::function<void()>> steps[] = {
        { "one title edited", [&] { replace(3, [](AlertOccurrence& o) { o.title = QStringLiteral("renamed"); }); } },
        { "equal items in a new list", [&] { calendar.items = QList<AlertOccurrence>(items.begin(), items.end()); } },
        { "one item inserted in the middle",
            [&] { calendar.items.insert(6, meeting(QStringLiteral("new"), T + 1800, T + 2000)); } },
        { "the first item removed", [&] { calendar.items.removeFirst(); } },
        { "two items of one time swapped", [&] { calendar.items.swapItemsAt(0, 1); } },
        { "an item moved later", [&] { replace(2, [](AlertOccurrence& o) { o.date += 7200; }); } },
        { "notes that the words exclude", [&] { replace(5, [](AlertOccurrence& o) { o.notes = CompactText::from(QStringLiteral("holiday")); }); } },
        { "the words changed",
            [&] {
                AlertRules rules = model->rules().value();
                rules.excludedKeywords = QStringLiteral("m7\nm1");
                model->rules().setValue(rules);
            } },
        { "one item hidden", [&] { model->rules().update(calendar.items[4], true, std::nullopt); } },
        { "a new grade", [&] {
             grader.grades.insert(QStringLiteral("m8"), AlertPriority::urgent);
             ++grader.changes;
         } },
        { "a reminder added", [&] { model->addReminder(QStringLiteral("Stretch"), T + 2500, 0, QString()); } },
        { "time past the first items", [&] { clock.set(T + 2700); } },
        { "the cloud user signed out", [&] { account.user.reset(); } },
        { "everything read again", [&] { calendar.items = items; } },
        { "time past the window's far edge", [&] { clock.set(T + AppModel::windowAheadSeconds + 1300); } },
    };
    for (const auto& [name, change] : steps) {
        SCOPED_TRACE(name);
        change();
        model->tick();
        settle();
        // After each step, a new model over the same settings and sources, ticked once, is the
        // reference; the carried lists must equal its lists.
        FakeOverlay freshOverlay;
        AppModel fresh(AppModel::Services { defaults, clock, events, calendar, account, freshOverlay, grader, notifier,
            [this] { return screens; } });
        fresh.setTimeZone(QTimeZone::utc());
        fresh.tick();
        EXPECT_TRUE(model->upcoming() == fresh.upcoming())
            << titlesOf(model->upcoming()).join(u' ').toStdString() << " | "
            << titlesOf(fresh.upcoming()).join(u' ').toStdString();
        EXPECT_TRUE(model->filteredUpcoming() == fresh.filteredUpcoming())
            << titlesOf(model->filteredUpcoming()).join(u' ').toStdString() << " | "
            << titlesOf(fresh.filteredUpcoming()).join(u' ').toStdString();
    }
}

// A first read of a large calendar brings more items than a tick can grade while the bus waits:
// the lists are graded on a worker and take their place whole, unless the items changed meanwhile.
TEST_F(AppModelTest, ManyNewItemsAreGradedOnAWorkerAndOnlyCurrentListsArePublished)
{
    start();
    AlertRules rules = model->rules().value();
    rules.excludedKeywords = QStringLiteral("holiday");
    model->rules().setValue(rules);
    model->tick();
    // Ten more items than the worker threshold. Each title with i % 7 == 3 is a holiday and so
    // filtered, and m1 gets an urgent grade.
    const qsizetype count = AppModel::gradeOnWorkerFrom + 10;
    QList<AlertOccurrence> many;
    for (qsizetype i = 0; i < count; ++i)
        many.append(meeting(QString::fromLatin1(i % 7 == 3 ? "holiday %1" : "m%1").arg(i), T + 60 + i, T + 3600 + i));
    grader.grades.insert(QStringLiteral("m1"), AlertPriority::urgent);
    ++grader.changes;
    // Waits for every task in the global pool, then lets their results arrive on the main thread.
    const auto finish = [this] {
        QThreadPool::globalInstance()->waitForDone();
        settle();
    };

    struct Case {
        const char* name;
        bool changedMeanwhile; // the items change again before the worker is done
    };
    for (const Case& c : { Case { "graded whole", false }, Case { "items changed meanwhile", true } }) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty calendar, ticked and settled.
        calendar.items = {};
        at(T);
        finish();
        ASSERT_TRUE(model->upcoming().isEmpty());

        calendar.items = many;
        grader.applied = 0;
        // This tick hands the grading to a worker: the main thread grades nothing, and the lists
        // stay empty until the worker is done.
        model->tick();
        EXPECT_EQ(grader.applied, 0) << "graded on the main thread";
        EXPECT_TRUE(model->upcoming().isEmpty()) << "published before the grading was done";
        // A short list of three, put in meanwhile, must win over the worker's result for the long
        // one.
        if (c.changedMeanwhile) {
            calendar.items = many.mid(0, 3);
            model->tick();
        }
        finish();

        const QList<AlertOccurrence>& items = c.changedMeanwhile ? calendar.items : many;
        QStringList eligible;
        QStringList filtered;
        for (const AlertOccurrence& o : items)
            (o.title.startsWith(u"holiday") ? filtered : eligible).append(o.title);
        // Compared whole, reported by size: the lists run to thousands of titles.
        EXPECT_TRUE(titlesOf(model->upcoming()) == eligible) << model->upcoming().size() << " of " << eligible.size();
        EXPECT_TRUE(titlesOf(model->filteredUpcoming()) == filtered)
            << model->filteredUpcoming().size() << " of " << filtered.size();
        // m1 is second in the list and carries its grade; m0 has none.
        ASSERT_GT(model->upcoming().size(), 1);
        EXPECT_EQ(model->upcoming()[1].title, QStringLiteral("m1"));
        EXPECT_EQ(model->upcoming()[1].priority, AlertPriority::urgent);
        EXPECT_EQ(model->upcoming()[0].priority, std::nullopt);
    }
}

// Many ticks while the workers are slow to let go of their gradings, each tick with new grades or a
// new list: results are taken up while their worker still holds them (a future whose result was
// taken reports its end again once its worker lets go), taken up between ticks, or left for a later
// tick. Each is taken up once at most, and what is published in the end is what the sources and
// grades say now.
TEST_F(AppModelTest, GradingsThatOverlapOnWorkersPublishOnlyTheLatestLists)
{
    start();
    QList<AlertOccurrence> many;
    for (qsizetype i = 0; i < AppModel::gradeOnWorkerFrom + 10; ++i)
        many.append(meeting(QStringLiteral("m%1").arg(i), T + 60 + i, T + 3600 + i));
    calendar.items = many;
    const auto release = std::make_shared<WorkerGate>();
    grader.releaseGate = release;
    const auto workersDone = [] { QThreadPool::globalInstance()->waitForDone(); };
    // Every grading started has reported its result and waits to be let go.
    const auto allReported = [&] {
        for (QDeadlineTimer deadline(10'000); release->arrivals() < grader.snapshots && !deadline.hasExpired();)
            QThread::msleep(1);
        return release->arrivals() == grader.snapshots;
    };

    // Every fourth round edits one title in place (index 2 × round, e.g. 6 in round 3); the other
    // rounds switch m1 between urgent and gentle. Each tick then starts a grading that reports and
    // is held. Rounds with round % 3 == 0 leave it held, those with 1 settle while it is held and
    // then let go, and those with 2 let go without settling.
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        if (round % 4 == 3) {
            QList<AlertOccurrence> edited = calendar.items;
            edited[2 * round].title = QStringLiteral("edited %1").arg(round);
            calendar.items = edited;
        } else {
            grader.grades.insert(QStringLiteral("m1"), round % 2 ? AlertPriority::urgent : AlertPriority::gentle);
            ++grader.changes;
        }
        release->close();
        model->tick();
        ASSERT_TRUE(allReported());
        switch (round % 3) {
        case 0: // left for a later tick, still held
            break;
        case 1: // taken up while held, then let go
            settle();
            release->open();
            workersDone();
            settle();
            break;
        default: // let go, left for a later tick
            release->open();
            workersDone();
            break;
        }
    }
    // Everything is let go and left to finish over a few rounds of workers and events.
    release->open();
    for (int i = 0; i < 4; ++i) {
        workersDone();
        settle();
    }

    // The expected list grades the current items with the current grades.
    QList<std::pair<QString, std::optional<AlertPriority>>> expected;
    for (const AlertOccurrence& o : std::as_const(calendar.items))
        expected.append({ o.title, FakeGrader::graded(grader.grades, o).priority });
    QList<std::pair<QString, std::optional<AlertPriority>>> published;
    for (const AlertOccurrence& o : model->upcoming())
        published.append({ o.title, o.priority });
    // Compared whole, reported by size: the lists run to thousands of items.
    EXPECT_TRUE(published == expected) << published.size() << " of " << expected.size();
    ASSERT_GT(published.size(), 1);
    EXPECT_EQ(published[1], expected[1]);
}

// Ticks that come while a grading is under way on a worker start no other, and once it is done
// the next tick takes it up, the event loop or not; from then on a tick after a one-item change
// grades that item alone on the main thread.
TEST_F(AppModelTest, TicksWhileAGradingIsUnderWayWaitForItAndThenTakeItUp)
{
    start();
    QList<AlertOccurrence> many;
    for (qsizetype i = 0; i < AppModel::gradeOnWorkerFrom + 10; ++i)
        many.append(meeting(QStringLiteral("m%1").arg(i), T + 60 + i, T + 3600 + i));
    // A closed gate holds the first worker grading at its first item.
    const auto gate = std::make_shared<WorkerGate>();
    grader.workerGate = gate;
    gate->close();
    calendar.items = many;
    model->tick();
    ASSERT_EQ(grader.snapshots, 1);
    const auto editOne = [&](qsizetype i, int turn) {
        QList<AlertOccurrence> edited = calendar.items;
        edited[i].title = QStringLiteral("edited %1").arg(turn);
        calendar.items = edited;
    };
    // As refreshes that each found one file changed; no event is processed from here on.
    for (int turn = 0; turn < 20; ++turn) {
        editOne(7 * turn + 3, turn);
        model->tick();
    }
    // Twenty one-item edits while the grading is held start no second grading and publish nothing.
    EXPECT_EQ(grader.snapshots, 1) << "gradings started while one was under way";
    EXPECT_TRUE(model->upcoming().isEmpty());

    gate->open();
    const auto titlesNow = [&] { return titlesOf(calendar.items); };
    // Up to three ticks, each after waiting for the workers, take the result up without the event
    // loop. One more grading, for the edits, may have started, hence at most two in all.
    for (int tick = 0; tick < 3 && titlesOf(model->upcoming()) != titlesNow(); ++tick) {
        QThreadPool::globalInstance()->waitForDone();
        model->tick();
    }
    EXPECT_TRUE(titlesOf(model->upcoming()) == titlesNow()) << model->upcoming().size() << " of " << many.size();
    EXPECT_LE(grader.snapshots, 2);

    const int gradings = grader.snapshots;
    grader.applied = 0;
    // With the lists published, a one-item edit is graded once on the main thread and starts no
    // worker.
    editOne(100, 100);
    model->tick();
    EXPECT_EQ(grader.snapshots, gradings);
    EXPECT_EQ(grader.applied, 1);
    ASSERT_GT(model->upcoming().size(), 100);
    EXPECT_EQ(model->upcoming()[100].title, QStringLiteral("edited 100"));
}

// From so many source items the sources are judged on a worker, and until that is done the
// ticks answer from the verdicts before: an item new in the sources alerts once judged.
TEST_F(AppModelTest, ManySourceItemsAreJudgedOnAWorkerWhileTheVerdictsBeforeStand)
{
    calendar.items = { meeting(QStringLiteral("standup"), T + 3600, T + 4000) };
    start();
    AlertRules rules = model->rules().value();
    rules.excludedKeywords = QStringLiteral("holiday");
    model->rules().setValue(rules);
    settle();
    QList<AlertOccurrence> many { meeting(QStringLiteral("review"), T + 60, T + 600) };
    // review is new and due at T + 60; the rest, judgeOnWorkerFrom meetings two hours out, take
    // the sources over the threshold.
    for (qsizetype i = 0; i < AppModel::judgeOnWorkerFrom; ++i)
        many.append(meeting(QString::fromLatin1(i % 7 == 3 ? "holiday %1" : "m%1").arg(i), T + 7200 + i, T + 9000 + i));

    // Every worker of the pool held: what is handed to it waits in its queue.
    QThreadPool& pool = *QThreadPool::globalInstance();
    const auto gate = std::make_shared<WorkerGate>();
    gate->close();
    // One blocking task per pool thread, and the loop waits until each of them has started.
    for (int i = 0; i < pool.maxThreadCount(); ++i)
        pool.start([gate] { gate->pass(); });
    for (QDeadlineTimer deadline(10'000); gate->arrivals() < pool.maxThreadCount() && !deadline.hasExpired();)
        QThread::msleep(1);
    ASSERT_EQ(gate->arrivals(), pool.maxThreadCount());

    // Ticks at T + 60 and T + 61 still answer from the earlier verdicts, which lack review, so
    // nothing is shown.
    calendar.items = many;
    at(T + 60);
    at(T + 61);
    EXPECT_TRUE(overlay.shownIDs.isEmpty()) << "judged by the tick";
    // Once released, the queued judging runs, and at T + 62 review, 2 s past its start, is shown.
    gate->open();
    for (int i = 0; i < 4; ++i) {
        pool.waitForDone();
        settle();
    }
    at(T + 62);
    EXPECT_EQ(overlay.shownIDs, QStringList { QStringLiteral("apple:review") });
    QStringList eligible;
    QStringList filtered;
    for (const AlertOccurrence& o : std::as_const(many))
        (o.title.startsWith(u"holiday") ? filtered : eligible).append(o.title);
    EXPECT_TRUE(titlesOf(model->upcoming()) == eligible) << model->upcoming().size() << " of " << eligible.size();
    EXPECT_TRUE(titlesOf(model->filteredUpcoming()) == filtered)
        << model->filteredUpcoming().size() << " of " << filtered.size();
}

} // namespace
