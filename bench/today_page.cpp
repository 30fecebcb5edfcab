// What the Today page costs the one-second tick with 1,500 upcoming items: a tick that changes
// nothing (the page only checks the phase of its rows), and a tick in which one item changed
// (only its row is set again). Each measured beside the same tick without a window.
// And what the main window costs when reminders are added one by one, 300 over the coming four
// days, each change followed by the event loop's pass as between two bus calls: with the window
// open on the Today page or on the Reminders page, beside the same changes without a window.
// Processor time of the whole process.
#include "app/AccountFeed.h"
#include "app/AlertPresenter.h"
#include "app/AlertPriorityClassifier.h"
#include "app/AppModel.h"
#include "app/CalendarFeed.h"
#include "app/ChimeNotifier.h"
#include "app/Destination.h"
#include "dashboard/DashboardView.h"
#include "dashboard/DashboardWindow.h"
#include "dashboard/TodayPage.h"
#include "dashboard/TodayRow.h"
#include "platform/PlatformEvents.h"
#include "platform/UserDefaults.h"
#include "platform/linux/UnavailableLanguageModel.h"
#include "support/FakeClock.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace vantorel;

namespace {

constexpr TimePoint now = 819'000'000;
constexpr int itemCount = 1500;

class Calendar final : public CalendarFeed {
public:
    QList<AlertOccurrence> items;
    const QList<AlertOccurrence>& occurrences() const override { return items; }
    bool hasRefreshed() const override { return true; }
    bool hasAccess(bool) const override { return true; }
    QCoro::Task<> refresh() override { co_return; }
    QCoro::Task<bool> completeReminder(AlertOccurrence) override { co_return false; }
};

class Account final : public AccountFeed {
public:
    QList<AlertOccurrence> none;
    std::optional<QString> userID() const override { return std::nullopt; }
    bool identityKnown() const override { return true; }
    const QList<AlertOccurrence>& events() const override { return none; }
    bool hasRefreshedCalendars() const override { return true; }
    QCoro::Task<> refresh() override { co_return; }
    void shutdown() override { }
};

class Presenter final : public AlertPresenter {
public:
    void enqueue(const AlertOccurrence&) override { }
    void reconcileScheduled(const QList<AlertOccurrence>&) override { }
    std::optional<AlertOccurrence> current() const override { return std::nullopt; }
    void rebuild() override { }
    void hideAll() override { }
};

class Notifier final : public ChimeNotifier {
public:
    void setEnabledIDs(const QSet<QString>&) override { }
    QCoro::Task<bool> deliver(AlertOccurrence) override { co_return true; }
    void remove(const AlertOccurrence&) override { }
};

struct Fixture {
    explicit Fixture(bool withWindow, int items = itemCount)
    {
        for (int i = 0; i < items; ++i) {
            AlertOccurrence o;
            o.id = QStringLiteral("apple:item-%1").arg(i);
            o.title = QStringLiteral("Meeting %1").arg(i);
            o.date = now + 600 + i * 300;
            o.endDate = o.date + 1800;
            o.source = QStringLiteral("Work");
            o.calendarID = QStringLiteral("work");
            calendar.items.append(o);
        }
        model = std::make_unique<AppModel>(AppModel::Services { defaults, clock, events, calendar, account, presenter,
            classifier, notifier, [] { return true; } });
        model->setTimeZone(QTimeZone::utc());
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        model->tick();
        if (withWindow) {
            window = std::make_unique<DashboardWindow>(*model, defaults);
            window->show();
            QCoreApplication::processEvents();
        }
    }
    ~Fixture()
    {
        window.reset();
        model.reset();
    }

    UserDefaults defaults { QString() };
    test::FakeClock clock { now };
    PlatformEvents events;
    Calendar calendar;
    Account account;
    Presenter presenter;
    UnavailableLanguageModel languageModel;
    AlertPriorityClassifier classifier { languageModel, clock, defaults };
    Notifier notifier;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<DashboardWindow> window;

    // The window's Today page.
    const TodayPage& today() const { return *window->dashboard()->findChild<TodayPage*>(QStringLiteral("todayPage")); }
};

// The page's own share of a tick that changes nothing: everything the window does on `ticked`.
void pageOnSteadyTick(benchmark::State& state)
{
    Fixture f(true);
    for (auto _ : state) emit f.model->ticked();
    state.counters["rows"] = double(f.today().rows().size());
}

void steadyTick(benchmark::State& state)
{
    Fixture f(state.range(0) != 0);
    for (auto _ : state) {
        f.clock.advance(0.001);
        f.model->tick();
    }
}

void tickWithOneItemChanged(benchmark::State& state)
{
    Fixture f(state.range(0) != 0);
    const QString titles[] = { QStringLiteral("Meeting 3"), QStringLiteral("Meeting 3, moved") };
    int flip = 0;
    int updatesBefore = 0;
    if (f.window)
        for (TodayRow* row : f.today().rows()) updatesBefore += row->updates();
    for (auto _ : state) {
        f.calendar.items[3].title = titles[++flip % 2];
        f.model->tick();
    }
    if (f.window) {
        int updates = 0;
        for (TodayRow* row : f.today().rows()) updates += row->updates();
        // Row updates per changed tick: 1 when only the changed row is set again.
        state.counters["rowUpdatesPerTick"] = double(updates - updatesBefore) / double(state.iterations());
    }
}

// window: 0 none, 1 open on the Today page, 2 open on the Reminders page.
void remindersAddedOneByOne(benchmark::State& state)
{
    constexpr int reminders = 300;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Fixture f(state.range(0) != 0, 0);
            if (state.range(0) == 2) f.window->dashboard()->setSelection(Destination::reminders);
            QCoreApplication::processEvents();
            state.ResumeTiming();
            for (int i = 0; i < reminders; ++i) {
                f.model->addReminder(
                    QStringLiteral("Reminder %1").arg(i + 1), now + 3600 + i * 1200, 0, QString());
                QCoreApplication::processEvents();
            }
            state.PauseTiming();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["perReminder"] = benchmark::Counter(
        double(reminders), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(remindersAddedOneByOne)
    ->ArgName("window")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(pageOnSteadyTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(steadyTick)->ArgName("window")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(tickWithOneItemChanged)->ArgName("window")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
