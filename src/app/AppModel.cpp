/*
 * Drives alerting for the application. A tick each second, aimed at the wall clock's whole
 * seconds, judges the calendar and account items (on a worker thread when there are many) and
 * brings the upcoming window and its grades up to date. When the session can present and alerts
 * are not paused, the tick stages due deliveries in the ledger and hands them to the overlay or to
 * chime notifications. Platform events, setting changes and feed signals are turned into queued
 * calls, so their work runs after the emitting code returns. Refreshes of both feeds go through
 * one coordinator and end with a reconcile and a tick. Reminders and the pause are saved to the
 * defaults before the model takes them up.
 */
#include "app/AppModel.h"

#include "app/AccountFeed.h"
#include "app/AlertPresenter.h"
#include "app/AppLog.h"
#include "app/OnWorker.h"
#include "app/CalendarFeed.h"
#include "app/ChimeNotifier.h"
#include "app/PriorityGrader.h"
#include "engine/AlertRules.h"
#include "engine/DateTexts.h"
#include "engine/Scheduler.h"
#include "engine/WorkHours.h"
#include "engine/Text.h"
#include "platform/Clock.h"
#include "platform/LoginItem.h"
#include "platform/PlatformEvents.h"
#include "platform/UserDefaults.h"
#include "platform/SettingsKeys.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QLocale>
#include <QScopeGuard>
#include <QThreadPool>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace vantorel {

namespace {

const QString preparingText = QStringLiteral("Preparing your calendars\u2026");
const QString heldText = QStringLiteral("Alerts resume when your display and session are active");

// An already finished task. The refresh operation runs it in place of refreshRun when the model is
// gone by the time the coordinator starts the operation.
QCoro::Task<> nothing()
{
    co_return;
}

} // namespace

// Stored state (pause, meeting settings, all-day hours, chimes, reminders, ledger) is read before
// observe() runs, because observe() arms the first tick and queues the first refresh, and both
// read that state.
AppModel::AppModel(Services services, QObject* parent)
    : QObject(parent)
    , m_defaults(services.defaults)
    , m_clock(services.clock)
    , m_events(services.events)
    , m_calendar(services.calendar)
    , m_account(services.account)
    , m_overlay(services.overlay)
    , m_priorityClassifier(services.priorityClassifier)
    , m_chimeNotifications(services.chimeNotifications)
    , m_screenAttached(std::move(services.screenAttached))
    , m_onboarding(services.defaults)
    , m_rules(&services.defaults)
    , m_chimes(services.defaults)
    , m_loginItem(services.loginItem)
    , m_status(QStringLiteral("Ready when you are."))
    , m_rulesInForce(m_rules.value())
    , m_ledgerKeeper(services.defaults, services.clock, graceSeconds)
    , m_window(services.priorityClassifier, this)
{
    // Read once here. refreshLoginStatus reads it again each time the application becomes active.
    m_launchAtLogin = m_loginItem && m_loginItem->status() == LoginItem::Status::enabled;
    // Range-checked like every stored time, and never beyond "until further notice": a pause
    // that could not be shown with its date would never end.
    if (const auto until = m_defaults.stored(UserSettings::pausedUntil);
        until && TimePoints::isRepresentable(*until) && *until <= distantFuture)
        m_pausedUntil = *until;

    // These copies let settingChanged tell whether a change of the defaults touched what the
    // calendar sources use.
    m_meetingPatterns = m_defaults.value(UserSettings::customMeetingPatterns);
    m_meetingDomains = m_defaults.value(UserSettings::customMeetingDomains);
    m_allDayHours
        = { m_defaults.value(UserSettings::allDayEventHour), m_defaults.value(UserSettings::allDayReminderHour) };

    // The schedules as they stand now. chimeSchedulesChanged compares against them later to find
    // removed or edited schedules.
    for (const auto& schedule : m_chimes.schedules())
        m_knownChimes.insert(schedule.id, schedule);

    // When the list decodes only in part, its unreadable entries are kept, and persistReminders
    // writes them back beside the readable ones.
    if (m_defaults.contains(UserSettings::customReminders)) {
        const auto data = m_defaults.stored(UserSettings::customReminders);
        if (auto stored = data ? CustomReminder::decodeList(*data) : std::nullopt) {
            m_reminders = std::move(stored->reminders);
            m_unreadableReminders = std::move(stored->unreadable);
        } else {
            // Kept aside, as stored, by the first save of the list.
            qCWarning(appLog) << "Stored reminders could not be read; the list starts empty";
            m_defaults.markUnreadable(UserSettings::customReminders);
        }
    }

    m_ledgerKeeper.restore();
    // When the window reports new grades, the lists are updated at once instead of at the next
    // tick. Nothing happens once shutdown has begun.
    m_window.onGraded = [this] {
        if (!m_isShuttingDown) updateWindowNow();
    };
    installCallbacks();
    observe();

    // Global shortcuts exist only when a key grabber is provided.
    if (services.keyGrabber) {
        m_shortcuts = std::make_unique<GlobalShortcuts>(m_defaults, *services.keyGrabber);
        m_shortcuts->onAction = [this](ShortcutAction action) { shortcutPressed(action); };
    }
}

void AppModel::scheduleTick()
{
    // The timer counts on the monotonic clock from now: aimed from the wall clock's reading each
    // time, the ticks keep to its seconds whatever the two clocks' offset. A millisecond at least,
    // the timer's own step.
    const TimePoint now = m_clock.now();
    // For example, at now = 100.25 the delay is 0.75 and the tick lands at 101.0; at exactly 100.0
    // it is a full second. The timer is armed again only after each tick returns, so ticks never
    // overlap, and re-arming stops once shutdown has begun.
    m_tickTimer = m_clock.after(std::max(std::floor(now) + 1 - now, 0.001), [this] {
        tick();
        if (!m_isShuttingDown) scheduleTick();
    });
}

void AppModel::shortcutPressed(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::openDashboard:
        setOpenDashboardRequested(true);
        return;
    case ShortcutAction::newReminder:
        requestNewReminder();
        return;
    case ShortcutAction::togglePause:
        // Any running pause, including one until further notice, is ended by pause(0). Otherwise a
        // 60-minute pause starts.
        pause(paused() ? 0 : 60);
        return;
    }
}

AppModel::~AppModel()
{
    // Observers are disconnected first, so no signal reaches a model being destroyed. shutdown may
    // already have disconnected them.
    for (const auto& connection : std::as_const(m_observers))
        disconnect(connection);
    m_overlay.onDismiss = nullptr;
    m_overlay.onSnooze = nullptr;
    m_overlay.onSnoozeUntil = nullptr;
    m_overlay.onCompleteReminder = nullptr;
    m_chimeNotifications.onOpenApp = nullptr;
}

void AppModel::installCallbacks()
{
    // The destructor removes these, so none runs once the model is gone.
    m_chimeNotifications.onOpenApp = [this] { setOpenDashboardRequested(true); };
    // A dismissal acknowledges the delivery in the ledger.
    m_overlay.onDismiss = [this](const AlertOccurrence& occurrence) { m_ledgerKeeper.acknowledge(occurrence); };
    m_overlay.onSnooze
        = [this](const AlertOccurrence& occurrence, qint64 minutes) { snooze(occurrence, minutes); };
    m_overlay.onSnoozeUntil
        = [this](const AlertOccurrence& occurrence, TimePoint until) { snoozeUntil(occurrence, until); };
    m_overlay.onCompleteReminder
        = [this](AlertOccurrence occurrence) { return completeCalendarReminder(std::move(occurrence)); };
}

void AppModel::snooze(const AlertOccurrence& occurrence, qint64 minutes)
{
    // Snoozes of less than one minute are ignored.
    if (minutes < 1) return;
    // In doubles: minutes × 60 cannot overflow, and a date past the representable range is refused.
    const TimePoint until = m_clock.now() + double(minutes) * 60.0;
    // For example, 10 minutes at now = 1000 gives until = 1600. An out-of-range result is dropped
    // without snoozing.
    if (!TimePoints::isRepresentable(until)) return;
    m_ledgerKeeper.snooze(occurrence, until);
}

void AppModel::snoozeUntil(const AlertOccurrence& occurrence, TimePoint until)
{
    // Refuses NaN, infinity, out-of-range times and any time that is not strictly after now.
    if (!std::isfinite(until) || !TimePoints::isRepresentable(until) || !(until > m_clock.now())) return;
    m_ledgerKeeper.snooze(occurrence, until);
}

void AppModel::defer(std::function<void()> work)
{
    // Queued on this object's thread, so the work runs from the event loop after the current call
    // returns. Because this object is the context, the work is dropped if the model is destroyed
    // first.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void AppModel::observe()
{
    using Reason = DeliverySession::Reason;
    auto add = [this](QMetaObject::Connection connection) { m_observers.append(connection); };

    // A fresh AlertRuleStore reads back the rules the account applied to the defaults, and the
    // model's own store then takes them up and signals.
    add(connect(&m_account, &AccountFeed::alertPreferencesApplied, this,
        [this] { defer([this] { m_rules.setValue(AlertRuleStore(&m_defaults).value()); }); }));
    add(connect(&m_chimes, &ChimeStore::schedulesChanged, this,
        [this] { defer([this] { chimeSchedulesChanged(); }); }));
    add(connect(&m_rules, &AlertRuleStore::valueChanged, this, [this] {
        // Noted at once, before any tick can stage what the new rules make.
        if (!(m_rules.value() == m_rulesInForce)) {
            m_ledgerKeeper.rulesChanged(m_rulesInForce, m_clock.now(), timeZone());
            m_rulesInForce = m_rules.value();
        }
        defer([this] {
            reconcileSources();
            tick();
        });
    }));
    add(connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        // Only the two exclusion lists drop the cached sets; verdicts() builds them again on next
        // use.
        if (key == SettingsKeys::excludedCalendars || key == SettingsKeys::excludedCloudCalendars)
            m_excludedCalendars.reset();
        defer([this] { settingChanged(); });
    }));

    // The first tick is armed here, after the rules, reminders and ledger have been restored.
    scheduleTick();

    auto refreshLater = [this] { defer([this] { startRefresh(); }); };
    add(connect(&m_calendar, &CalendarFeed::storeChanged, this, refreshLater));

    // Each notice suspends or resumes the delivery session for its own reason, so display sleep,
    // system sleep and an inactive session are held apart.
    add(connect(&m_events, &PlatformEvents::willSleep, this, [this] { departed(Reason::systemSleep); }));
    add(connect(&m_events, &PlatformEvents::didWake, this, [this] { returned(Reason::systemSleep); }));
    add(connect(
        &m_events, &PlatformEvents::screensDidSleep, this, [this] { departed(Reason::displaySleep); }));
    add(connect(
        &m_events, &PlatformEvents::screensDidWake, this, [this] { returned(Reason::displaySleep); }));
    add(connect(&m_events, &PlatformEvents::sessionDidResignActive, this,
        [this] { departed(Reason::inactiveSession); }));
    add(connect(&m_events, &PlatformEvents::sessionDidBecomeActive, this,
        [this] { returned(Reason::inactiveSession); }));

    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        add(connect(application, &QGuiApplication::applicationStateChanged, this,
            [this, refreshLater](Qt::ApplicationState state) {
                // Only becoming active counts. It refreshes the feeds and reads the login item's
                // status again.
                if (state != Qt::ApplicationActive) return;
                refreshLater();
                defer([this] { refreshLoginStatus(); });
            }));

    // Synchronous, so that shutdown has finished before the process exits.
    add(connect(&m_events, &PlatformEvents::terminateRequested, this, &AppModel::shutdown));

    auto sourcesChanged = [this] {
        defer([this] {
            reconcileSources();
            tick();
        });
    };
    add(connect(&m_account, &AccountFeed::eventsChanged, this, sourcesChanged));
    add(connect(&m_account, &AccountFeed::userIDChanged, this, sourcesChanged));
    add(connect(&m_account, &AccountFeed::identityKnownChanged, this, sourcesChanged));
    // Called once now, so sources are reconciled and a tick runs even before any of these signals
    // fires.
    sourcesChanged(); // the first value counts too

    // The tick's second is the wall clock's: set again from the clock as it now reads.
    add(connect(&m_events, &PlatformEvents::clockChanged, this, [this, refreshLater] {
        // The pending timer was aimed with the old reading, so it is aimed again at once.
        scheduleTick();
        refreshLater();
    }));
    // The system's zone is read again; the refresh expands the window again in it and ends with
    // a tick.
    add(connect(&m_events, &PlatformEvents::timeZoneChanged, this, [this, refreshLater] {
        m_systemZone = QTimeZone::systemTimeZone();
        refreshLater();
    }));
    add(connect(&m_events, &PlatformEvents::screensChanged, this, [this] {
        // The cached screen answer is dropped so that screenAttached() asks again. The overlay
        // rebuilds after this call returns.
        m_screenKnown.reset();
        defer([this] { m_overlay.rebuild(); });
    }));

    refreshLater(); // start-up
}

// Called for every change of the defaults. Only a change of the all-day hours or of the custom
// meeting domains or patterns refreshes the feeds; other settings wait for the next tick.
void AppModel::settingChanged()
{
    // Read as the calendar sources read them: a change of what they would use starts a refresh.
    const std::array<qint64, 2> hours { m_defaults.value(UserSettings::allDayEventHour),
        m_defaults.value(UserSettings::allDayReminderHour) };
    const auto domains = m_defaults.value(UserSettings::customMeetingDomains);
    const auto patterns = m_defaults.value(UserSettings::customMeetingPatterns);
    if (hours == m_allDayHours && domains == m_meetingDomains && patterns == m_meetingPatterns) return;
    m_allDayHours = hours;
    m_meetingDomains = domains;
    m_meetingPatterns = patterns;
    startRefresh();
}

// Deliveries of schedules that were removed or edited leave the ledger. The known set is then
// replaced by the current schedules, followed by a reconcile and a tick.
void AppModel::chimeSchedulesChanged()
{
    QSet<QString> gone;
    const auto& schedules = m_chimes.schedules();
    for (auto it = m_knownChimes.cbegin(); it != m_knownChimes.cend(); ++it) {
        const auto found = std::find_if(
            schedules.begin(), schedules.end(), [&](const ChimeSchedule& s) { return s.id == it.key(); });
        // Matched by id. An edited schedule counts as gone, like a removed one, so deliveries made
        // under its old value are dropped.
        if (found == schedules.end() || !(*found == it.value())) gone.insert(it.value().occurrenceID());
    }
    if (!gone.isEmpty())
        m_ledgerKeeper.remove([&](const AlertOccurrence& o) { return gone.contains(o.originalID()); });
    else
        m_ledgerKeeper.persist();
    m_knownChimes.clear();
    for (const auto& schedule : schedules)
        m_knownChimes.insert(schedule.id, schedule);
    reconcileSources();
    tick();
}

bool AppModel::paused() const
{
    // With no pause the end reads as the most distant past, so this is false. A pause ending
    // exactly now already counts as over.
    return m_pausedUntil.value_or(-distantFuture) > m_clock.now();
}

void AppModel::setStatus(const QString& text)
{
    if (m_status == text) return;
    m_status = text;
    emit statusChanged();
}

void AppModel::setOpenDashboardRequested(bool value)
{
    if (m_openDashboardRequested == value) return;
    m_openDashboardRequested = value;
    emit openDashboardRequestedChanged();
}

// A finished worker result is taken up first. While a judging still runs on a worker, the last
// verdicts are returned unchanged. Otherwise the sources are gathered and the verdicts kept if
// judged() accepts them for these sources, rules and zone. If not, judgeOnWorkerFrom items or more
// go to a worker, and fewer are judged in place.
const SourceVerdicts& AppModel::verdicts(const QTimeZone& zone)
{
    takeUpVerdicts();
    if (m_judging) return m_verdicts;
    // Read once, not at every tick: the lists are settings the user rarely changes.
    if (!m_excludedCalendars) {
        const auto strings = [this](const Setting<QVariantList>& setting) {
            QSet<QString> set;
            // Entries that are not strings are skipped.
            for (const auto& value : m_defaults.value(setting))
                if (value.typeId() == QMetaType::QString) set.insert(value.toString());
            return set;
        };
        m_excludedCalendars
            = { strings(UserSettings::excludedCalendars), strings(UserSettings::excludedCloudCalendars) };
    }
    SourceVerdicts::Sources sources {
        .calendar = m_calendar.occurrences(),
        .cloud = m_account.events(),
        .userID = m_account.userID(),
        .eventAccess = m_calendar.hasAccess(false),
        .reminderAccess = m_calendar.hasAccess(true),
        .excluded = m_excludedCalendars->first,
        .excludedCloud = m_excludedCalendars->second,
        .calendarFormer = m_calendar.formerIndexes(),
        .calendarFormerList = m_calendar.formerList(),
    };
    if (m_verdicts.judged(sources, m_rules.value(), zone)) return m_verdicts;
    if (sources.calendar.size() + sources.cloud.size() >= judgeOnWorkerFrom)
        judgeOnWorker(std::move(sources), zone);
    else
        m_verdicts.update(std::move(sources), m_rules.value(), zone);
    return m_verdicts;
}

void AppModel::judgeOnWorker(SourceVerdicts::Sources sources, const QTimeZone& zone)
{
    // Each judging gets a number, so only the latest one's completion is acted on.
    const quint64 number = ++m_judgings;
    // A copy: items, verdicts and folded texts are shared with those standing meanwhile, and
    // the worker copies only what the change touches.
    m_judging = Judging { number,
        onWorker<SourceVerdicts>(
            this,
            [verdicts = m_verdicts, sources = std::move(sources), rules = m_rules.value(), zone]() mutable {
                verdicts.update(std::move(sources), rules, zone);
                return std::move(verdicts);
            },
            [this, number] { judgedOnWorker(number); }) };
}

void AppModel::takeUpVerdicts()
{
    if (!m_judging || !m_judging->future.isFinished()) return;
    // The future is moved out and the judging cleared before the result is read, so the next
    // verdicts() call may start another judging.
    QFuture<SourceVerdicts> future = std::move(m_judging->future);
    m_judging.reset();
    // A worker that produced no result leaves the current verdicts in place.
    if (future.resultCount() < 1) return;
    // Those before hold every item's verdicts and texts: let go on a worker.
    QThreadPool::globalInstance()->start([before = std::exchange(m_verdicts, future.takeResult())]() mutable {
        before = SourceVerdicts();
    });
}

void AppModel::judgedOnWorker(quint64 number)
{
    // Taken up already (see `UpcomingWindow::gradedOnWorker`), or the model is going.
    if (m_isShuttingDown || !m_judging || m_judging->number != number) return;
    // The new verdicts are taken up by the next verdicts() call, in reconcileSources or in the
    // tick's window update.
    reconcileSources();
    tick();
}

const AppModel::UpcomingItems& AppModel::upcomingItems(
    const QTimeZone& zone, const QList<AlertOccurrence>& reminders)
{
    return m_window.updateItems(verdicts(zone), reminders);
}

// The order of steps matters. The pause is expired before it is read, the window and grades are
// brought up to date before the status is decided, and staging and dispatch run only when
// updateStatus allows them. The guard emits ticked on every return after the shutdown check.
void AppModel::tick()
{
    if (m_isShuttingDown) return;
    const auto announce = qScopeGuard([this] { emit ticked(); });

    expirePause();
    refreshNowAndThen();
    const TimePoint now = m_clock.now();
    const QTimeZone zone = timeZone();
    const bool isPaused = paused();
    publishChimeIdentifiers(isPaused);

    // Custom reminders, computed for this tick. Their ids never pass through the verdicts.
    const QList<AlertOccurrence> reminders = reminderOccurrences(now, zone);
    upcomingItems(zone, reminders);
    // Shared copies, as brought up to date just above: the lists the items point into stay
    // while the status step reconciles the sources.
    const SourceVerdicts verdicts = m_verdicts;
    const UpcomingItems items = m_window.items();
    updateWindow(now, zone, verdicts, items);

    if (!updateStatus(isPaused, zone)) return;
    stage(dueDeliveries(now, zone, verdicts, items, reminders), now);
    dispatch();
}

void AppModel::expirePause()
{
    // Nothing happens without a pause or while it still runs. An ended pause is also removed from
    // the defaults, and its change is signalled.
    if (!m_pausedUntil || *m_pausedUntil > m_clock.now()) return;
    m_pausedUntil.reset();
    m_defaults.remove(UserSettings::pausedUntil);
    emit pausedUntilChanged();
}

void AppModel::refreshNowAndThen()
{
    // Started once this tick has returned: stores that answer at once would otherwise run the
    // whole refresh, and the tick that ends it, inside this tick.
    if (++m_tickCount % refreshEveryTicks == 0) defer([this] { startRefresh(); });
}

void AppModel::publishChimeIdentifiers(bool isPaused)
{
    QSet<QString> notificationIDs;
    // Chime notifications are enabled only while the session can present and alerts are not
    // paused. Otherwise the enabled set is emptied.
    if (m_session.canPresent() && !isPaused)
        for (const auto& schedule : m_chimes.schedules())
            if (schedule.enabled && schedule.presentation == ChimeSchedule::Presentation::notification)
                notificationIDs.insert(schedule.occurrenceID());
    m_chimeNotifications.setEnabledIDs(notificationIDs);
}

QList<AlertOccurrence> AppModel::reminderOccurrences(TimePoint now, const QTimeZone& zone) const
{
    const auto& rules = m_rules.value();
    QList<AlertOccurrence> occurrences;
    occurrences.reserve(m_reminders.size());
    // Each reminder is graded by the classifier first and then passed through the rules'
    // overrides.
    for (const auto& reminder : std::as_const(m_reminders))
        occurrences.append(rules.applyingOverrides(m_priorityClassifier.applying(reminder.occurrence(now, zone))));
    return occurrences;
}

void AppModel::updateWindow(
    TimePoint now, const QTimeZone& zone, const SourceVerdicts& verdicts, const UpcomingItems& items)
{
    // Grading runs only while the session can present. Otherwise any running pass is abandoned.
    if (m_session.canPresent())
        m_priorityClassifier.prepare(items.items, now);
    else
        m_priorityClassifier.cancel();
    const UpcomingWindow::ListsChanged changed = m_window.update(now, zone, verdicts, items, m_rules.value());
    // Each list emits its own signal, and only when it changed.
    if (changed.upcoming) emit upcomingChanged();
    if (changed.filtered) emit filteredUpcomingChanged();
}

// The window part of a tick, without the status, staging or dispatch. It runs when grades arrive
// between ticks.
void AppModel::updateWindowNow()
{
    const TimePoint now = m_clock.now();
    const QTimeZone zone = timeZone();
    upcomingItems(zone, reminderOccurrences(now, zone));
    // Shared copies, as in a tick.
    const SourceVerdicts verdicts = m_verdicts;
    const UpcomingItems items = m_window.items();
    updateWindow(now, zone, verdicts, items);
}

// Returns whether deliveries may be staged. They may not be before the calendar's first refresh,
// while the session cannot present or no screen is attached, or while paused. Sources are
// reconciled in every case except the first.
bool AppModel::updateStatus(bool isPaused, const QTimeZone& zone)
{
    if (!m_calendar.hasRefreshed()) {
        setStatus(preparingText);
        return false;
    }
    reconcileSources();
    if (!m_session.canPresent() || !screenAttached()) {
        setStatus(heldText);
        return false;
    }
    if (isPaused) {
        // distantFuture marks a pause until further notice. Any other end is shown as a date and
        // time in the zone.
        if (*m_pausedUntil == distantFuture)
            setStatus(QStringLiteral("Alerts paused indefinitely"));
        else
            setStatus(QStringLiteral("Paused until ") + DateTexts::dateTime(TimePoints::toDateTime(*m_pausedUntil, zone)));
        return false;
    }
    setStatus(QStringLiteral("Alerts are on"));
    return true;
}

// The candidates are the alerting items graded by the window, the reminders and the snoozed
// deliveries, turned into deliveries by the rules. Breaks and chimes, when enabled, are checked on
// their own with the shorter grace.
QList<AlertOccurrence> AppModel::dueDeliveries(TimePoint now, const QTimeZone& zone, const SourceVerdicts& verdicts,
    const UpcomingItems& items, const QList<AlertOccurrence>& reminders)
{
    // Only items with an alert time inside the grace can give a due delivery; the order of the
    // rest is kept, so the result is the one of every delivery of every item.
    QList<AlertOccurrence> alerting;
    for (const qsizetype i : verdicts.alertingWithin(now, graceSeconds))
        alerting.append(m_window.graded(items, i, m_rules.value()));
    alerting += reminders;
    const auto candidates = m_rules.value().deliveries(alerting, zone) + m_ledgerKeeper.ledger().snoozed;
    // The candidates that already fired within the grace are handed to the scheduler with them, so
    // a delivery that fired is not due again.
    auto due = Scheduler::due(candidates, now, 0, m_ledgerKeeper.firedAmong(candidates, now, graceSeconds), graceSeconds);

    if (m_defaults.value(UserSettings::breaksEnabled)) {
        const auto minutes = m_defaults.value(UserSettings::breakMinutes);
        // The work hours passed here come from breakHours, read afresh from the defaults at each
        // tick.
        const auto breaks = Scheduler::breaks(now, minutes, breakHours(), zone);
        due += Scheduler::due(breaks, now, 0, m_ledgerKeeper.firedAmong(breaks, now, shortGraceSeconds), shortGraceSeconds);
    }
    if (!m_chimes.schedules().isEmpty()) { // spares reading the system zone each tick
        const auto chimes = m_chimes.occurrences(now);
        due += Scheduler::due(chimes, now, 0, m_ledgerKeeper.firedAmong(chimes, now, shortGraceSeconds), shortGraceSeconds);
    }
    return due;
}

// The work hours as stored: whether they apply, the start and end hours and the weekdays.
WorkHours AppModel::breakHours() const
{
    WorkHours hours;
    hours.enabled = m_defaults.value(UserSettings::workHoursEnabled);
    hours.startHour = m_defaults.value(UserSettings::workStart);
    hours.endHour = m_defaults.value(UserSettings::workEnd);
    hours.weekdays = WorkHours::storedWeekdays(m_defaults.stored(UserSettings::workdays));
    return hours;
}

// The delivery now on screen is passed to the ledger. The overlay's scheduled queue is then
// matched to the new pending list.
void AppModel::stage(const QList<AlertOccurrence>& due, TimePoint now)
{
    m_ledgerKeeper.stage(due, now, m_overlay.current());
    m_overlay.reconcileScheduled(m_ledgerKeeper.ledger().pending);
}

// Each pending delivery goes either to a system notification or to the overlay. A notification is
// used when its chime schedule asks for one and no notification for that delivery has failed;
// everything else goes to the overlay.
void AppModel::dispatch()
{
    const auto& ledger = m_ledgerKeeper.ledger();
    if (ledger.pending.isEmpty()) {
        m_notificationFallbacks.clear();
        return;
    }
    QSet<QString> pendingKeys;
    for (const auto& p : std::as_const(ledger.pending))
        pendingKeys.insert(p.occurrenceKey());
    // Fallback marks are kept only for keys still pending, so a delivery staged again later tries
    // a notification first.
    m_notificationFallbacks.intersect(pendingKeys);

    const auto& schedules = m_chimes.schedules();
    // A copy, so the loop is not disturbed when a delivery changes the ledger while it runs.
    const auto pending = ledger.pending;
    for (const auto& p : pending) {
        const auto originalID = p.originalID();
        const auto schedule = std::find_if(schedules.begin(), schedules.end(),
            [&](const auto& s) { return s.occurrenceID() == originalID; });
        if (schedule != schedules.end() && schedule->presentation == ChimeSchedule::Presentation::notification
            && !m_notificationFallbacks.contains(p.occurrenceKey()))
            deliverChimeNotification(p);
        else
            m_overlay.enqueue(p);
    }
}

void AppModel::deliverChimeNotification(const AlertOccurrence& occurrence)
{
    // At most one notification per occurrence key is in flight. Later dispatches of the same key
    // are skipped until the first one settles.
    if (m_notificationInFlight.contains(occurrence.occurrenceKey())) return;
    m_notificationInFlight.insert(occurrence.occurrenceKey());
    deliverTask(occurrence);
}

// After the notification settles, a shown one acknowledges the delivery, and a failed one marks
// the key for fallback and puts the delivery on the overlay. This happens only while the model
// presents, is not paused and still holds the delivery pending; otherwise the notification is
// withdrawn. The in-flight mark is cleared last in each case.
QCoro::Task<> AppModel::deliverTask(AlertOccurrence occurrence)
{
    const QPointer<AppModel> model(this);
    const auto key = occurrence.occurrenceKey();
    const bool delivered = co_await model->m_chimeNotifications.deliver(occurrence);
    if (!model) co_return;
    if (!model->m_isShuttingDown && model->m_session.canPresent() && !model->paused()
        && model->m_ledgerKeeper.isPending(key)) {
        if (delivered) {
            model->m_ledgerKeeper.acknowledge(occurrence);
        } else {
            model->m_notificationFallbacks.insert(key);
            model->m_overlay.enqueue(occurrence);
        }
    } else {
        model->m_chimeNotifications.remove(occurrence);
    }
    model->m_notificationInFlight.remove(key);
}

// Starts a refresh for callers that do not wait for it.
QCoro::Task<> AppModel::startRefresh()
{
    co_await refresh();
}

// The operation checks the model again when it is run, so if the coordinator runs it after the
// model is gone, it does nothing.
QCoro::Task<> AppModel::refresh()
{
    if (m_isShuttingDown) co_return;
    QPointer<AppModel> self(this);
    // Named, not a temporary of the co_await expression: g++ 12 destroys those twice.
    const RefreshCoordinator::Operation operation = [self] { return self ? self->refreshRun() : nothing(); };
    co_await m_refreshCoordinator.perform(operation);
}

// The calendar refreshes first, then the account, then come a reconcile and a tick. isRefreshing
// brackets the run, but the flag is not reset when the model is destroyed midway.
QCoro::Task<> AppModel::refreshRun()
{
    QPointer<AppModel> self(this);
    m_isRefreshing = true;
    emit isRefreshingChanged();
    co_await m_calendar.refresh();
    if (!self) co_return;
    co_await m_account.refresh();
    if (!self) co_return;
    if (!m_isShuttingDown) {
        reconcileSources();
        tick();
    }
    m_isRefreshing = false;
    emit isRefreshingChanged();
}

// Tells whether an item's source has loaded enough for the item's absence to be meaningful. Cloud
// items of another account count as ready, those of the signed-in user once its calendars have
// refreshed, and calendar-backed ones once the calendar has refreshed. Any other kind never counts
// as ready.
bool AppModel::sourceReady(const AlertOccurrence& occurrence) const
{
    if (occurrence.isCloud()) {
        // Until the account knows its user, an absent user is not a sign-out.
        if (!m_account.identityKnown()) return false;
        if (occurrence.accountID != m_account.userID()) return true;
        return m_account.hasRefreshedCalendars();
    }
    if (occurrence.isCalendarBacked()) return m_calendar.hasRefreshed();
    return false;
}

bool AppModel::screenAttached() const
{
    // Asking lists the screens; the answer stands until the desktop says they changed.
    if (!m_screenKnown) m_screenKnown = m_screenAttached();
    return *m_screenKnown;
}

void AppModel::reconcileSources()
{
    // Every step of reconciling works on the pending, snoozed and withdrawn deliveries: with none,
    // an idle tick has nothing to bring up to date.
    if (m_ledgerKeeper.holdsDeliveries()) {
        const QTimeZone zone = timeZone();
        m_ledgerKeeper.reconcile({
            .enabledChimes = m_chimes.enabledOccurrenceIDs(),
            .breaksEnabled = m_defaults.value(UserSettings::breaksEnabled),
            .rules = m_rules.value(),
            .verdicts = verdicts(zone),
            .zone = zone,
            .grade = [this](const AlertOccurrence& o) { return m_priorityClassifier.applying(o); },
            .sourceReady = [this](const AlertOccurrence& o) { return sourceReady(o); },
        });
    }
    // The overlay is matched to the pending list even when the ledger held no deliveries.
    m_overlay.reconcileScheduled(m_ledgerKeeper.ledger().pending);
}

// Deferred like every event. The refresh generation is bumped so that a return still refreshing
// does not resume presenting. The overlay and notifications are hidden and the ledger is saved.
void AppModel::departed(DeliverySession::Reason reason)
{
    defer([this, reason] {
        ++m_sessionRefreshGeneration;
        m_session.suspend(reason);
        m_overlay.hideAll();
        m_chimeNotifications.setEnabledIDs({});
        m_ledgerKeeper.persist();
        // The platform is told that sleep is prepared only after the ledger has been saved.
        if (reason == DeliverySession::Reason::systemSleep) m_events.sleepPrepared();
    });
}

// The session is held for a calendar refresh before it resumes for the reason that ended.
// Deliveries therefore wait until afterReturn's refresh has finished.
void AppModel::returned(DeliverySession::Reason reason)
{
    defer([this, reason] {
        const int generation = ++m_sessionRefreshGeneration;
        m_session.suspend(DeliverySession::Reason::calendarRefresh);
        m_session.resume(reason);
        afterReturn(generation);
    });
}

QCoro::Task<> AppModel::afterReturn(int generation)
{
    const QPointer<AppModel> model(this);
    co_await model->refresh();
    // A later departure or return bumped the generation. That call now owns the session, so this
    // one leaves the calendar-refresh hold in place.
    if (!model || model->m_sessionRefreshGeneration != generation) co_return;
    model->m_session.resume(DeliverySession::Reason::calendarRefresh);
    model->tick();
}

// Completes the to-do behind an alert through the calendar, then drops its deliveries and
// refreshes. Returns whether the calendar completed it.
QCoro::Task<bool> AppModel::completeCalendarReminder(AlertOccurrence occurrence)
{
    QPointer<AppModel> self(this);
    // An alert keeps the identity it was shown under when its to-do's file is renamed or moved
    // to another list: the to-do is completed where it is now.
    const QString shownAs = occurrence.originalID();
    const QList<AlertOccurrence>& current = m_calendar.occurrences();
    const auto same = [&](const AlertOccurrence& o) { return o.originalID() == shownAs; };
    // This runs only when the shown id no longer exists. A to-do from the reminders source with
    // the same uid, date and account lends its current original id and list, and any part of the
    // id beyond the shown original id is kept as a suffix.
    if (occurrence.uid && std::none_of(current.cbegin(), current.cend(), same)) {
        for (const AlertOccurrence& o : current) {
            if (o.uid != occurrence.uid || o.eventDate() != occurrence.eventDate() || o.accountID != occurrence.accountID
                || !o.originalID().startsWith(QLatin1String("reminder:")))
                continue;
            occurrence.id = o.originalID() + occurrence.id.mid(shownAs.size());
            occurrence.calendarID = o.calendarID;
            break;
        }
    }
    const bool ok = co_await m_calendar.completeReminder(occurrence);
    if (!self) co_return ok;
    if (ok) {
        const auto originalID = occurrence.originalID();
        // Deliveries under both the new and the shown identity leave the ledger before the
        // refresh.
        m_ledgerKeeper.remove(
            [&](const AlertOccurrence& o) { return o.originalID() == originalID || o.originalID() == shownAs; });
        co_await refresh();
    }
    co_return ok;
}

// Runs once, synchronously. It stops notifications, shortcuts, grading and the timer, and
// disconnects the observers. It then saves the ledger, hides the overlay and shuts the account
// down.
void AppModel::shutdown()
{
    if (m_isShuttingDown) return;
    m_isShuttingDown = true;
    m_chimeNotifications.setEnabledIDs({});
    if (m_shortcuts) m_shortcuts->shutdown();
    m_priorityClassifier.cancel();
    m_tickTimer.reset();
    for (const auto& connection : std::as_const(m_observers))
        disconnect(connection);
    m_observers.clear();
    m_ledgerKeeper.persist();
    m_overlay.hideAll();
    m_account.shutdown();
}

} // namespace vantorel

namespace vantorel {

// Published requests and state that views set and clear.

void AppModel::setDashboardVisibleDuringSetup(bool value)
{
    if (m_dashboardVisibleDuringSetup == value) return;
    m_dashboardVisibleDuringSetup = value;
    emit dashboardVisibleDuringSetupChanged();
}

void AppModel::setRequestedDestination(std::optional<Destination> destination)
{
    if (m_requestedDestination == destination) return;
    m_requestedDestination = destination;
    emit requestedDestinationChanged();
}

void AppModel::setNewReminderRequested(bool value)
{
    if (m_newReminderRequested == value) return;
    m_newReminderRequested = value;
    emit newReminderRequestedChanged();
}

void AppModel::setSelectedEvent(std::optional<AlertOccurrence> event)
{
    if (m_selectedEvent == event) return;
    m_selectedEvent = std::move(event);
    emit selectedEventChanged();
}

TimePoint AppModel::now() const
{
    return m_clock.now();
}

std::optional<TimePoint> AppModel::startOfTomorrow() const
{
    const QTimeZone zone = timeZone();
    const QDate today = TimePoints::localDate(m_clock.now(), zone);
    // There is no tomorrow when today's date cannot be read in the zone.
    if (!today.isValid()) return std::nullopt;
    // Midnight of the next calendar day, not 24 hours on: days of 23 and 25 hours exist.
    return TimePoints::wallTime(today.addDays(1), QTime(0, 0), zone);
}

// Reminders made in the application.

namespace {

QString trimmedTitle(const QString& title)
{
    return title.trimmed();
}

} // namespace

// Refuses an empty trimmed title and any date that is not finite, representable and after now. The
// list is saved before the model takes it up, so a failed save leaves both the model and the
// defaults unchanged. The new reminder gets a fresh UUID as its id.
AppModel::Change AppModel::addReminder(const QString& title, TimePoint date, qint64 repeatDays, const QString& notes)
{
    const QString trimmed = trimmedTitle(title);
    if (trimmed.isEmpty()) return std::unexpected(ChangeError {});
    if (!std::isfinite(date) || !TimePoints::isRepresentable(date) || !(date > m_clock.now()))
        return std::unexpected(ChangeError {});
    QList<CustomReminder> reminders = m_reminders;
    reminders.append(CustomReminder {
        .id = Text::uuidText(QUuid::createUuid()),
        .title = trimmed,
        .date = date,
        .repeatDays = repeatDays,
        .notes = notes,
    });
    if (auto saved = persistReminders(reminders); !saved) return saved;
    tick();
    return {};
}

AppModel::Change AppModel::updateReminder(
    const QString& reminderID, const QString& title, TimePoint date, qint64 repeatDays, const QString& notes)
{
    // Callers may pass the id of the very record this changes; keep a copy of it.
    const QString id = reminderID;
    const QString trimmed = trimmedTitle(title);
    if (trimmed.isEmpty()) return std::unexpected(ChangeError {});
    if (!std::isfinite(date) || !TimePoints::isRepresentable(date)) return std::unexpected(ChangeError {});
    QList<CustomReminder> reminders = m_reminders;
    const auto found
        = std::find_if(reminders.begin(), reminders.end(), [&](const CustomReminder& r) { return r.id == id; });
    if (found == reminders.end()) return std::unexpected(ChangeError {});
    // A repeating reminder that stays repeating may keep its first due time, however long ago:
    // the editor hands it back unchanged so that an edit never moves the reminder's time of day.
    const bool keepsFirstDate = repeatDays > 0 && found->repeatDays > 0 && date == found->date;
    if (!keepsFirstDate && !(date > m_clock.now())) return std::unexpected(ChangeError {});
    found->title = trimmed;
    found->date = date;
    found->repeatDays = repeatDays;
    found->notes = notes;
    if (auto saved = persistReminders(reminders); !saved) return saved;
    // Deliveries of the old version leave the ledger, and the tick below stages whatever the
    // edited reminder makes due.
    removePendingReminder(id);
    tick();
    return {};
}

AppModel::Change AppModel::deleteReminder(const QString& reminderID)
{
    // Callers may pass the id of the very record this removes; keep a copy of it.
    const QString id = reminderID;
    QList<CustomReminder> reminders = m_reminders;
    // An id that is not in the list still saves the unchanged list and succeeds.
    reminders.removeIf([&](const CustomReminder& r) { return r.id == id; });
    if (auto saved = persistReminders(reminders); !saved) return saved;
    removePendingReminder(id);
    tick();
    return {};
}

void AppModel::removePendingReminder(const QString& id)
{
    // Deliveries of custom reminders carry "custom:" followed by the reminder id as their original
    // id.
    const QString target = QStringLiteral("custom:") + id;
    m_ledgerKeeper.remove([&](const AlertOccurrence& o) { return o.originalID() == target; });
    m_overlay.reconcileScheduled(m_ledgerKeeper.ledger().pending);
}

// The unreadable stored entries are written back beside the list. Only a changed list replaces
// m_reminders and signals.
AppModel::Change AppModel::persistReminders(const QList<CustomReminder>& reminders)
{
    const auto saved
        = m_defaults.set(UserSettings::customReminders, CustomReminder::encodeList(reminders, m_unreadableReminders));
    if (!saved) return std::unexpected(ChangeError { ChangeError::Kind::notSaved, saved.error() });
    if (reminders != m_reminders) {
        m_reminders = reminders;
        emit remindersChanged();
    }
    return {};
}

// Pause.

AppModel::Change AppModel::pause(qint64 minutes)
{
    // Less than one minute ends the pause. For example, now = 1000.5 with 30 minutes gives (1000.5
    // + 1800) / 60 = 46.675, rounded up to 47, so the end is 2820.
    if (minutes < 1) return pauseUntil(std::nullopt);
    // Checked before any arithmetic, whoever asks.
    if (minutes > maximumPauseMinutes) return std::unexpected(ChangeError {});
    // The end is shown to the minute ("Until 13:09"), so it falls on that minute: the first whole
    // minute at or after the span asked for, never a pause shorter than chosen.
    return pauseUntil(std::ceil((m_clock.now() + double(minutes * 60)) / 60.0) * 60.0);
}

AppModel::Change AppModel::pauseUntil(std::optional<TimePoint> until)
{
    // No end lifts the pause. A given end must be finite and representable.
    if (until && (!std::isfinite(*until) || !TimePoints::isRepresentable(*until))) return std::unexpected(ChangeError {});
    // Saved first: a pause a restart would forget is not taken.
    const auto saved
        = until ? m_defaults.set(UserSettings::pausedUntil, *until) : m_defaults.remove(UserSettings::pausedUntil);
    if (!saved) return std::unexpected(ChangeError { ChangeError::Kind::notSaved, saved.error() });
    if (m_pausedUntil != until) {
        m_pausedUntil = until;
        emit pausedUntilChanged();
    }
    // A running pause drops the pending deliveries, hides the overlay and disables chime
    // notifications. The tick then shows the paused status.
    if (paused()) {
        m_ledgerKeeper.clearPending();
        m_overlay.hideAll();
        m_chimeNotifications.setEnabledIDs({});
    }
    tick();
    return {};
}

// Navigation requests.

void AppModel::navigate(Destination destination)
{
    setDashboardVisibleDuringSetup(true);
    // A request for the page already requested still counts as a new one.
    if (m_requestedDestination == destination) {
        emit requestedDestinationChanged();
    } else {
        setRequestedDestination(destination);
    }
    // Emitted again when already set, as for the destination, so a repeat request still reaches
    // the views.
    if (m_openDashboardRequested)
        emit openDashboardRequestedChanged();
    else
        setOpenDashboardRequested(true);
}

void AppModel::requestNewReminder()
{
    navigate(Destination::reminders);
    if (m_newReminderRequested)
        emit newReminderRequestedChanged();
    else
        setNewReminderRequested(true);
}

// Samples and previews.

namespace {

const QString previewSource = QStringLiteral("Preview \u00B7 Vantorel");

// A preview item stamped with the preview source. Each call gives a new id under the given prefix.
AlertOccurrence sample(const QString& prefix, const QString& title, TimePoint date)
{
    AlertOccurrence o;
    o.id = prefix + Text::uuidText(QUuid::createUuid());
    o.title = title;
    o.date = date;
    o.source = previewSource;
    return o;
}

} // namespace

void AppModel::demoInformation()
{
    // Marked informational here. The other demos keep the default priority.
    AlertOccurrence o = sample(QStringLiteral("preview:reminder:"), QStringLiteral("A little heads-up."), m_clock.now());
    o.priority = AlertPriority::informational;
    m_overlay.enqueue(o);
}

void AppModel::demo(AlertTone tone)
{
    const TimePoint now = m_clock.now();
    switch (tone) {
    case AlertTone::reminder:
        m_overlay.enqueue(sample(QStringLiteral("preview:reminder:"), QStringLiteral("A moment for what matters."), now));
        return;
    case AlertTone::breakTime:
        // Its id begins with "break", as break items' ids do.
        m_overlay.enqueue(sample(QStringLiteral("break:preview:"), QStringLiteral("Step away. Come back refreshed."), now));
        return;
    case AlertTone::upcoming:
        // The item starts a minute from now.
        m_overlay.enqueue(sample(QStringLiteral("preview:meeting:"), QStringLiteral("Your daily standup"), now + 60));
        return;
    case AlertTone::startingNow:
        m_overlay.enqueue(sample(QStringLiteral("preview:meeting:"), QStringLiteral("Important customer call"), now));
        return;
    }
}

// The copy gets a fresh preview id, chosen as meeting or reminder by the item's kind, and its end
// date is dropped.
void AppModel::preview(const AlertOccurrence& occurrence)
{
    AlertOccurrence copy = occurrence;
    copy.id = (occurrence.isMeeting() ? QStringLiteral("preview:meeting:") : QStringLiteral("preview:reminder:"))
        + Text::uuidText(QUuid::createUuid());
    copy.endDate.reset();
    m_overlay.enqueue(copy);
}

// Per-event operations.

AppModel::Change AppModel::dismissEvent(const AlertOccurrence& event)
{
    // Callers may pass an item of `upcoming`, which the tick below replaces.
    const AlertOccurrence occurrence = event;
    // The override's existing lead times are kept, so a dismissal only sets the hidden flag.
    const auto& overrides = m_rules.value().overrides;
    const auto existing = overrides.constFind(occurrence.eventKey());
    const std::optional<QList<qint64>> times
        = existing != overrides.constEnd() ? existing->leadMinutes : std::nullopt;
    if (const auto saved = m_rules.update(occurrence, true, times); !saved)
        return std::unexpected(ChangeError { ChangeError::Kind::notSaved, saved.error() });
    reconcileSources();
    tick();
    return {};
}

// Clears the hidden flag on an existing override only. The rules are saved whether or not an
// override existed.
AppModel::Change AppModel::restoreEventAlerts(const AlertOccurrence& event)
{
    const AlertOccurrence occurrence = event;
    AlertRules rules = m_rules.value();
    if (auto found = rules.overrides.find(occurrence.eventKey()); found != rules.overrides.end())
        found->hidden = false;
    if (const auto saved = m_rules.setValue(rules); !saved)
        return std::unexpected(ChangeError { ChangeError::Kind::notSaved, saved.error() });
    tick();
    return {};
}

// The login item.

void AppModel::setLaunchAtLogin(bool value)
{
    if (m_launchAtLogin == value) return;
    m_launchAtLogin = value;
    emit launchAtLoginChanged();
}

void AppModel::setLoginMessage(const std::optional<QString>& message)
{
    if (m_loginMessage == message) return;
    m_loginMessage = message;
    emit loginMessageChanged();
}

void AppModel::refreshLoginStatus()
{
    setLaunchAtLogin(m_loginItem && m_loginItem->status() == LoginItem::Status::enabled);
}

// The message is cleared first. The toggle follows the item's status as read after the call, not
// the value asked for. A failure shows its error, and an item that needs approval opens the
// autostart settings.
void AppModel::setLogin(bool enabled)
{
    setLoginMessage(std::nullopt);
    if (!m_loginItem) {
        setLoginMessage(QStringLiteral("Login item: autostart is not available."));
        setLaunchAtLogin(false);
        return;
    }
    const auto result = enabled ? m_loginItem->registerItem() : m_loginItem->unregisterItem();
    const LoginItem::Status status = m_loginItem->status();
    setLaunchAtLogin(status == LoginItem::Status::enabled);
    if (!result) {
        setLoginMessage(QStringLiteral("Login item: ") + result.error());
        return;
    }
    if (status == LoginItem::Status::requiresApproval) {
        setLoginMessage(QStringLiteral("Approve Vantorel in your desktop\u2019s Autostart settings."));
        m_loginItem->openLoginItemsSettings();
    }
}

} // namespace vantorel
