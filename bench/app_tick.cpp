// One steady-state tick of the application model (nothing newly due) over a week of upcoming
// items, and beside it the engine's share of that tick: the same engine calls on the same data.
// Also the ticks that must judge items again: after a refresh, and after a change of the rules.
// A fifth of the items carry a few KB of notes with a meeting link; a few exclusion rules and
// excluded words look at titles, notes and locations; lead times are 10 and 0 minutes; the
// ledger remembers last week's deliveries of the same items.
#include "app/AccountFeed.h"
#include "app/AlertPresenter.h"
#include "app/AlertPriorityClassifier.h"
#include "app/AppModel.h"
#include "app/CalendarFeed.h"
#include "app/ChimeNotifier.h"
#include "app/CustomReminder.h"
#include "engine/AlertRules.h"
#include "engine/Scheduler.h"
#include "platform/PlatformEvents.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "platform/linux/UnavailableLanguageModel.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QThreadPool>
#include <QTimeZone>
#include <array>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>
#include <benchmark/benchmark.h>
#include <memory>

using namespace vantorel;

namespace {

constexpr TimePoint now = 819'000'000; // a Thursday in December 2026
const QString user = QStringLiteral("me@example.com");

class Calendar final : public CalendarFeed {
public:
    QList<AlertOccurrence> items;
    // What a refresh says of the list it replaced; none: the lists are compared.
    QList<qsizetype> former;
    const AlertOccurrence* formerData = nullptr;
    const QList<AlertOccurrence>& occurrences() const override { return items; }
    const QList<qsizetype>& formerIndexes() const override { return former; }
    const AlertOccurrence* formerList() const override { return formerData; }
    bool hasRefreshed() const override { return true; }
    bool hasAccess(bool) const override { return true; }
    QCoro::Task<> refresh() override { co_return; }
    QCoro::Task<bool> completeReminder(AlertOccurrence) override { co_return false; }
};

class Account final : public AccountFeed {
public:
    QList<AlertOccurrence> items;
    std::optional<QString> userID() const override { return user; }
    bool identityKnown() const override { return true; }
    const QList<AlertOccurrence>& events() const override { return items; }
    bool hasRefreshedCalendars() const override { return true; }
    QCoro::Task<> refresh() override { co_return; }
    void shutdown() override { }
};

// Keeps one queued copy per occurrence key and nothing on screen, as the overlay does while
// every alert waits behind the one shown.
class Presenter final : public AlertPresenter {
public:
    QList<AlertOccurrence> queue;
    void enqueue(const AlertOccurrence& o) override
    {
        const QString key = o.occurrenceKey();
        for (const auto& q : std::as_const(queue))
            if (q.occurrenceKey() == key) return;
        queue.append(o);
    }
    void reconcileScheduled(const QList<AlertOccurrence>& list) override { queue = list; }
    std::optional<AlertOccurrence> current() const override { return std::nullopt; }
    void rebuild() override { }
    void hideAll() override { queue.clear(); }
};

class Notifier final : public ChimeNotifier {
public:
    void setEnabledIDs(const QSet<QString>&) override { }
    QCoro::Task<bool> deliver(AlertOccurrence) override { co_return true; }
    void remove(const AlertOccurrence&) override { }
};

const QStringList titles { QStringLiteral("Weekly sync"), QStringLiteral("1:1 with Zoë"),
    QStringLiteral("Design review – checkout flow"), QStringLiteral("Customer call: Müller GmbH"),
    QStringLiteral("Lunch"), QStringLiteral("Sprint planning"), QStringLiteral("Interview (backend)"),
    QStringLiteral("Focus time"), QStringLiteral("All hands"), QStringLiteral("Dentist") };

QString notes(int i)
{
    QString text = QStringLiteral("Agenda for meeting %1\n").arg(i);
    for (int line = 0; line < 40; ++line)
        text += QStringLiteral("- Item %1: status of the résumé work, open questions, next steps.\n")
                    .arg(line);
    text += QStringLiteral("Join: https://meet.example.com/abc-%1-xyz\nDial-in: +49 30 1234 %1\n").arg(i);
    return text;
}

// `count` items from 20 minutes ahead to 7 days ahead: mostly local events, a tenth local
// reminders, a tenth cloud events.
void fill(int count, Calendar& calendar, Account& account)
{
    for (int i = 0; i < count; ++i) {
        AlertOccurrence o;
        const bool reminder = i % 10 == 3;
        const bool cloud = i % 10 == 7;
        o.id = (reminder ? QStringLiteral("reminder:item-%1")
                : cloud  ? QStringLiteral("google:event-%1")
                         : QStringLiteral("apple:event-%1"))
                   .arg(i);
        o.title = titles[i % titles.size()] + QStringLiteral(" %1").arg(i);
        o.date = now + 1200 + double(i) * (604800.0 - 1200) / double(count);
        if (!reminder) o.endDate = o.date + (i % 2 ? 1800 : 3600);
        o.source = cloud ? QStringLiteral("Work (cloud)")
            : reminder   ? QStringLiteral("Tasks")
                         : QStringLiteral("Work");
        o.calendarID = QStringLiteral("calendar-%1").arg(i % 4);
        if (cloud) o.accountID = user;
        if (!reminder) {
            o.attendance = QStringLiteral("accepted");
            o.availability = QStringLiteral("busy");
            o.hasAlarms = true;
            o.isAllDay = false;
        }
        if (i % 5 == 0) {
            o.notes = CompactText::from(notes(i));
            const auto link = Url::parse(QStringLiteral("https://meet.example.com/abc-%1-xyz").arg(i));
            o.joinURL = link;
            o.joinURLs = QList<Url> { *link };
        }
        if (i % 3 == 0) o.location = QStringLiteral("Room %1").arg(i % 40);
        (cloud ? account.items : calendar.items).append(o);
    }
}

AlertRules rules()
{
    AlertRules r;
    r.leadMinutes = { 10, 0 };
    EventExclusionRule lunch;
    lunch.pattern = QStringLiteral("lunch");
    EventExclusionRule cancelled;
    cancelled.field = EventExclusionRule::Field::notes;
    cancelled.pattern = QStringLiteral("this meeting is cancelled");
    EventExclusionRule home;
    home.field = EventExclusionRule::Field::location;
    home.comparison = EventExclusionRule::Comparison::equals;
    home.pattern = QStringLiteral("Home");
    r.exclusionRules = QList<EventExclusionRule> { lunch, cancelled, home };
    r.excludedKeywords = QStringLiteral("Focus time\nOut of office");
    return r;
}

// Everything a tick talks to, with the model built over it and warmed by one refresh.
struct Fixture {
    explicit Fixture(int count)
    {
        fill(count, calendar, account);
        defaults.setData(QStringLiteral("alertRules"), QJsonDocument(rules().toJson()).toJson());
        QList<CustomReminder> reminders;
        for (int i = 0; i < 5; ++i)
            reminders.append({ .id = QStringLiteral("00000000-0000-0000-0000-00000000000%1").arg(i),
                .title = QStringLiteral("Water the plants %1").arg(i),
                .date = now + 3600 * (i + 1),
                .repeatDays = i % 2 ? 1 : 0 });
        defaults.setData(QStringLiteral("customReminders"), CustomReminder::encodeList(reminders, {}));
        // Last week's deliveries of the same items, as a weekly calendar leaves them.
        DeliveryLedger ledger;
        for (const auto* list : { &calendar.items, &account.items })
            for (AlertOccurrence o : *list) {
                o.date -= 604800;
                ledger.fired.insert(o.occurrenceKey(), o.date);
                o.date -= 600;
                o.id += QStringLiteral(":alert:10");
                ledger.fired.insert(o.occurrenceKey(), o.date);
            }
        defaults.setData(SettingsKeys::deliveryLedger, ledger.encoded());
        model = std::make_unique<AppModel>(AppModel::Services { defaults, clock, events, calendar, account,
            presenter, classifier, notifier, [] { return true; } });
        model->setTimeZone(zone);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        model->tick();
        settle();
    }
    // Waits for what the model handed to workers and takes up what they made, as the event
    // loop does between ticks: the first read's lists are graded on a worker.
    void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    ~Fixture()
    {
        model.reset();
    }

    const QTimeZone zone { "Europe/Berlin" };
    UserDefaults defaults { QString() };
    test::FakeClock clock { now };
    PlatformEvents events;
    Calendar calendar;
    Account account;
    Presenter presenter;
    UnavailableLanguageModel languageModel;
    // As on Linux: the language model is never available, the keyword rules grade.
    AlertPriorityClassifier classifier { languageModel, clock, defaults };
    Notifier notifier;
    std::unique_ptr<AppModel> model;
};

void wholeTick(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    for (auto _ : state)
        f.model->tick();
    state.counters["upcoming"] = double(f.model->upcoming().size());
    state.counters["filtered"] = double(f.model->filteredUpcoming().size());
}

// The first tick after a refresh: the sources report their items in new lists, as a re-read of
// the calendars does. Either equal items made anew (every text compared to know that nothing
// changed), or the list read before with one item edited (its title), as a read that found one
// file changed gives it. Processor time of every thread: the workers' share of the tick counts.
void tickAfterRefresh(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool oneChanged = state.range(1) != 0;
    Fixture f(count);
    Calendar copyCalendar;
    Account copyAccount;
    fill(count, copyCalendar, copyAccount);
    const std::array calendars { f.calendar.items, copyCalendar.items };
    const std::array accounts { f.account.items, copyAccount.items };
    qsizetype turn = 0;
    for (auto _ : state) {
        ++turn;
        if (oneChanged) {
            state.PauseTiming();
            QList<AlertOccurrence> next = f.calendar.items;
            next[next.size() / 2].title = QStringLiteral("Edited %1").arg(turn);
            // As the calendar service says it: every item where it was, but the edited one.
            f.calendar.former.resize(next.size());
            std::iota(f.calendar.former.begin(), f.calendar.former.end(), qsizetype(0));
            f.calendar.former[next.size() / 2] = -1;
            f.calendar.formerData = f.calendar.items.constData();
            f.calendar.items = next;
            f.account.items = QList<AlertOccurrence>(f.account.items.begin(), f.account.items.end());
            state.ResumeTiming();
        } else {
            f.calendar.items = calendars[turn % 2];
            f.account.items = accounts[turn % 2];
        }
        f.model->tick();
        // Counted: the lists the tick let go are freed on a worker.
        QThreadPool::globalInstance()->waitForDone();
    }
}

// A change of the rules and the reconciliation and tick it starts: every item is judged again.
void tickAfterRulesChange(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    std::array variants { rules(), rules() };
    variants[1].excludedKeywords += QStringLiteral("\nHoliday");
    qsizetype turn = 0;
    for (auto _ : state) {
        f.model->rules().setValue(variants[++turn % 2]);
        QCoreApplication::processEvents();
    }
}

// The engine calls of one steady tick, in its order, on the occurrences the tick hands them.
void engineShare(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    const AlertRules& r = f.model->rules().value();
    const AlertRules rulesBefore = r;
    QList<AlertOccurrence> sources;
    for (const auto& o : f.calendar.items)
        sources.append(f.classifier.applying(o));
    for (const auto& o : f.account.items)
        sources.append(f.classifier.applying(o));
    QList<AlertOccurrence> reminders;
    for (const auto& reminder : f.model->reminders())
        reminders.append(f.classifier.applying(reminder.occurrence(now, f.zone)));
    // Items with an alert time inside the grace, as the tick keeps them from one tick to the next.
    QList<AlertOccurrence> alerting;
    for (const auto& o : std::as_const(sources))
        for (const auto& d : r.deliveries({ o }, f.zone))
            if (now >= d.date && now - d.date <= 300) {
                alerting.append(o);
                break;
            }
    const auto automatic
        = [&](const AlertOccurrence& o) { return f.classifier.applying(o).resolvedPriority(); };
    const auto ready = [](const AlertOccurrence& o) { return o.isCalendarBacked(); };
    const DeliveryLedger start = f.model->ledger();
    QSet<QString> keys;
    for (const auto& d : r.deliveries(sources, f.zone))
        keys.insert(d.occurrenceKey());
    const auto firedAmong = [](const DeliveryLedger& ledger, const QList<AlertOccurrence>& items) {
        QSet<QString> fired;
        for (const auto& o : items)
            if (now >= o.date && now - o.date <= 300 && ledger.fired.contains(o.occurrenceKey()))
                fired.insert(o.occurrenceKey());
        return fired;
    };

    for (auto _ : state) {
        DeliveryLedger ledger = start;
        // The reminders with their overrides and their split; the calendar items' are kept
        // from one tick to the next.
        QList<AlertOccurrence> own = reminders;
        for (auto& o : own)
            o = r.applyingOverrides(o);
        for (const auto& o : std::as_const(own))
            benchmark::DoNotOptimize(r.eligibilityReason(o, f.zone));
        benchmark::DoNotOptimize(r == rulesBefore);
        // Reconciling the sources.
        ledger.reconcileBreaks(false);
        ledger.reconcileLocalRules(r, automatic, f.zone);
        ledger.remove([&](const AlertOccurrence& o) {
            return ready(o) && !o.id.contains(u":snooze:") && !keys.contains(o.occurrenceKey());
        });
        ledger.reconcile({}, ready);
        benchmark::DoNotOptimize(ledger == start);
        // Due deliveries, staging and pruning.
        const auto candidates = r.deliveries(alerting + own, f.zone) + ledger.snoozed;
        const auto due = Scheduler::due(candidates, now, 0, firedAmong(ledger, candidates), 300);
        const DeliveryLedger before = ledger;
        ledger.stageLatest(due, now);
        ledger.prune(now, 300);
        benchmark::DoNotOptimize(ledger == before);
    }
}

} // namespace

BENCHMARK(wholeTick)->ArgName("items")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(tickAfterRefresh)
    ->ArgNames({ "items", "changed" })
    ->ArgsProduct({ { 100, 1000, 10000 }, { 0, 1 } })
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(tickAfterRulesChange)
    ->ArgName("items")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(engineShare)->ArgName("items")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

namespace {

// Beside each run, how the ticks that judge items again grow from 1,000 to 10,000 items: ten
// times the items should cost at most ten times the time. Processor time first: on a shared
// machine the wall time says more of the other processes than of the tick.
class GrowthReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()] = { run.GetAdjustedCPUTime(), run.GetAdjustedRealTime() };
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* name : { "tickAfterRefresh/items:%1/changed:0", "tickAfterRefresh/items:%1/changed:1",
                 "tickAfterRulesChange/items:%1" }) {
            const auto small = m_times.find(QString::fromLatin1(name).arg(1000).toStdString());
            const auto large = m_times.find(QString::fromLatin1(name).arg(10000).toStdString());
            if (small == m_times.end() || large == m_times.end() || !(small->second.first > 0)) continue;
            const auto [smallCpu, smallWall] = small->second;
            const auto [largeCpu, largeWall] = large->second;
            std::printf("%s: CPU %.3f ms at 1000 items, %.3f ms at 10000, ratio %.1f (wall %.3f and %.3f ms)\n",
                QString::fromLatin1(name).arg(QStringLiteral("N")).toLatin1().constData(), smallCpu, largeCpu,
                largeCpu / smallCpu, smallWall, largeWall);
        }
    }

private:
    std::map<std::string, std::pair<double, double>> m_times; // CPU and wall time
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
