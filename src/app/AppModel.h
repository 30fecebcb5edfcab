#pragma once

#include "alert/SampleAlerts.h"
#include "app/ChangeError.h"
#include "app/ChimeStore.h"
#include "app/CustomReminder.h"
#include "app/Destination.h"
#include "app/GlobalShortcuts.h"
#include "app/LedgerKeeper.h"
#include "app/OnboardingStore.h"
#include "app/SourceVerdicts.h"
#include "app/UpcomingWindow.h"
#include "engine/AlertOccurrence.h"
#include "engine/AlertRules.h"
#include "engine/AlertTone.h"
#include "engine/ChimeSchedule.h"
#include "engine/DeliveryLedger.h"
#include "engine/DeliverySession.h"
#include "engine/RefreshCoordinator.h"
#include "engine/TimePoint.h"
#include "sources/AlertRuleStore.h"
#include "platform/Clock.h"
#include "platform/SettingsKeys.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <array>
#include <expected>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace vantorel {

class AccountFeed;
class KeyGrabber;
class AlertPresenter;
class CalendarFeed;
class ChimeNotifier;
class Clock;
class LoginItem;
class PlatformEvents;
class PriorityGrader;
class UserDefaults;
struct WorkHours;
struct AlertRules;

// The one coordinator of the running application: owns the stores, the delivery ledger and the
// delivery session, ticks once a second, keeps the sources fresh and follows the machine's
// sleep, screens and session. Main thread only.
class AppModel : public QObject, public SampleAlerts {
    Q_OBJECT
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
public:
    // Everything the model talks to; each must outlive the model.
    struct Services {
        UserDefaults& defaults;
        const Clock& clock;
        PlatformEvents& events;
        CalendarFeed& calendar;
        AccountFeed& account;
        AlertPresenter& overlay;
        PriorityGrader& priorityClassifier;
        ChimeNotifier& chimeNotifications;
        // Whether a real screen is attached.
        std::function<bool()> screenAttached;
        // The login item; none: the application cannot be opened at login.
        LoginItem* loginItem = nullptr;
        // The system's global key combinations; none: no global shortcuts.
        KeyGrabber* keyGrabber = nullptr;
    };

    // A pause "until further notice".
    static constexpr TimePoint distantFuture = 63113904000.0;
    // How long after its time an alert is still due.
    static constexpr double graceSeconds = UpcomingWindow::graceSeconds;
    // How long after its time a break or a chime is still due.
    static constexpr double shortGraceSeconds = 10;
    static constexpr double windowAheadSeconds = UpcomingWindow::windowAheadSeconds;
    static constexpr int refreshEveryTicks = 120;
    static constexpr qsizetype gradeOnWorkerFrom = UpcomingWindow::gradeOnWorkerFrom;
    // From so many source items, new sources, rules or zone are judged on a worker while the
    // verdicts before stand: a tick does not wait for tens of thousands of items to be compared
    // and judged.
    static constexpr qsizetype judgeOnWorkerFrom = 16384;
    // The longest pause a number of minutes can ask for: one day.
    static constexpr qint64 maximumPauseMinutes = 1440;

    explicit AppModel(Services services, QObject* parent = nullptr);
    ~AppModel() override;

    OnboardingStore& onboarding() { return m_onboarding; }
    AlertRuleStore& rules() { return m_rules; }
    ChimeStore& chimes() { return m_chimes; }

    // None when the model was built without a key-grab layer.
    GlobalShortcuts* shortcuts() { return m_shortcuts.get(); }

    bool isRefreshing() const { return m_isRefreshing; }
    bool isShuttingDown() const { return m_isShuttingDown; }
    const QString& status() const { return m_status; }
    const QList<AlertOccurrence>& upcoming() const { return m_window.upcoming(); }
    const QList<AlertOccurrence>& filteredUpcoming() const { return m_window.filtered(); }
    const QList<CustomReminder>& reminders() const { return m_reminders; }
    const std::optional<TimePoint>& pausedUntil() const { return m_pausedUntil; }
    bool paused() const;
    bool openDashboardRequested() const { return m_openDashboardRequested; }
    // The window that opens the dashboard clears the request.
    void setOpenDashboardRequested(bool value);
    bool dashboardVisibleDuringSetup() const { return m_dashboardVisibleDuringSetup; }
    void setDashboardVisibleDuringSetup(bool value);
    const std::optional<Destination>& requestedDestination() const { return m_requestedDestination; }
    void setRequestedDestination(std::optional<Destination> destination);
    bool newReminderRequested() const { return m_newReminderRequested; }
    void setNewReminderRequested(bool value);
    const std::optional<AlertOccurrence>& selectedEvent() const { return m_selectedEvent; }
    void setSelectedEvent(std::optional<AlertOccurrence> event);
    bool launchAtLogin() const { return m_launchAtLogin; }
    const std::optional<QString>& loginMessage() const { return m_loginMessage; }
    // The model's clock, for views that show times relative to now.
    TimePoint now() const;
    // The local midnight that begins tomorrow in the model's zone; none when there is no such day.
    std::optional<TimePoint> startOfTomorrow() const;
    const DeliveryLedger& ledger() const { return m_ledgerKeeper.ledger(); }
    const DeliverySession& session() const { return m_session; }
    qint64 tickCount() const { return m_tickCount; }

    // The zone for calendar arithmetic; the system's unless set. The system's is read once and
    // again when the desktop says it changed: reading it stats several files, several times a tick.
    QTimeZone timeZone() const { return m_zone ? *m_zone : m_systemZone; }
    // None: the system's again.
    void setTimeZone(std::optional<QTimeZone> zone) { m_zone = std::move(zone); }

    void tick();

    // What became of a change the user asked for. A change that cannot be saved is not made:
    // memory keeps what a restart would read.
    using Change = std::expected<void, ChangeError>;

    // Reminders made in the application. Refused input (an empty title, a date not in the
    // future, an unknown id) changes nothing.
    Change addReminder(const QString& title, TimePoint date, qint64 repeatDays, const QString& notes);
    Change updateReminder(const QString& id, const QString& title, TimePoint date, qint64 repeatDays, const QString& notes);
    Change deleteReminder(const QString& id);

    // Below 1 resumes; 1 ... 1,440 pauses that many minutes from now; anything larger is refused.
    Change pause(qint64 minutes);
    // None resumes; `distantFuture` pauses until resumed.
    Change pauseUntil(std::optional<TimePoint> until);

    void navigate(Destination destination);
    void requestNewReminder();

    // Sample alerts, straight to the overlay; never stored in the ledger.
    void demoInformation() override;
    void demo(AlertTone tone) override;
    void preview(const AlertOccurrence& occurrence);

    // Hides or restores the alerts of one event through its override.
    Change dismissEvent(const AlertOccurrence& occurrence);
    Change restoreEventAlerts(const AlertOccurrence& occurrence);

    void setLogin(bool enabled);
    // Reads the login item's status again (the application became active).
    void refreshLoginStatus();
    // Re-reads every source and reconciles; ends when the run covering this request has ended.
    QCoro::Task<> refresh();
    // Marks the reminder done in its calendar; once it is, its deliveries are dropped and the
    // sources read again.
    QCoro::Task<bool> completeCalendarReminder(AlertOccurrence occurrence);
    // Runs once; later calls do nothing.
    void shutdown();

signals:
    void isRefreshingChanged();
    void statusChanged();
    void upcomingChanged();
    void filteredUpcomingChanged();
    void pausedUntilChanged();
    void openDashboardRequestedChanged();
    void dashboardVisibleDuringSetupChanged();
    void requestedDestinationChanged();
    void newReminderRequestedChanged();
    void selectedEventChanged();
    void remindersChanged();
    void launchAtLoginChanged();
    void loginMessageChanged();
    // Every tick, also one that changed nothing: views that show times relative to now follow it.
    void ticked();

private:
    using UpcomingItems = UpcomingWindow::Items;

    // The steps of a tick, in order.
    // 1. A pause whose end has come ends.
    void expirePause();
    // 2. Every so many ticks, a refresh of the sources.
    void refreshNowAndThen();
    // 3. The chimes shown as desktop notifications, for the notification service.
    void publishChimeIdentifiers(bool isPaused);
    // 4. The window's events: `upcoming` and `filteredUpcoming`, over the items and verdicts
    // brought up to date for this tick, with the reminders' occurrences graded and overridden.
    QList<AlertOccurrence> reminderOccurrences(TimePoint now, const QTimeZone& zone) const;
    void updateWindow(TimePoint now, const QTimeZone& zone, const SourceVerdicts& verdicts, const UpcomingItems& items);
    // 5. The status line, after reconciling the ledger with the sources; whether deliveries go on.
    bool updateStatus(bool isPaused, const QTimeZone& zone);
    // 6. The deliveries due now: the items' and reminders' alert times, snoozed copies, breaks
    // and chimes, less those that fired.
    QList<AlertOccurrence> dueDeliveries(TimePoint now, const QTimeZone& zone, const SourceVerdicts& verdicts,
        const UpcomingItems& items, const QList<AlertOccurrence>& reminders);
    // The work hours of the break reminders, from the settings.
    WorkHours breakHours() const;
    // 7. Staging in the ledger, pruning it, and the overlay's schedule following it.
    void stage(const QList<AlertOccurrence>& due, TimePoint now);
    // 8. Each pending delivery to the notification service or the overlay.
    void dispatch();

    // Sets the model's own tick for the wall clock's next whole second: an alert due at a second
    // comes as that second begins, not some part of a second later.
    void scheduleTick();

    // Carries out a global shortcut's command.
    void shortcutPressed(ShortcutAction action);
    void installCallbacks();
    void observe();
    void reconcileSources();
    bool sourceReady(const AlertOccurrence& occurrence) const;
    bool screenAttached() const;
    // The enabled calendar events, then `reminders`.
    const UpcomingItems& upcomingItems(const QTimeZone& zone, const QList<AlertOccurrence>& reminders);
    // The enabled sources and the rules' verdicts on them, brought up to date, or the verdicts
    // before while new ones are judged on a worker.
    const SourceVerdicts& verdicts(const QTimeZone& zone);
    // The one judging under way on a worker, numbered as the gradings are.
    struct Judging {
        quint64 number = 0;
        QFuture<SourceVerdicts> future;
    };
    std::optional<Judging> m_judging;
    quint64 m_judgings = 0;
    void judgeOnWorker(SourceVerdicts::Sources sources, const QTimeZone& zone);
    // The verdicts judged on the worker, if it is done, in place of those before.
    void takeUpVerdicts();
    void judgedOnWorker(quint64 number);
    void setStatus(const QString& text);
    void removePendingReminder(const QString& id);
    // Saves `reminders` as the stored list; on success it becomes the model's list.
    Change persistReminders(const QList<CustomReminder>& reminders);
    void setLaunchAtLogin(bool value);
    void setLoginMessage(const std::optional<QString>& message);
    void snooze(const AlertOccurrence& occurrence, qint64 minutes);
    void snoozeUntil(const AlertOccurrence& occurrence, TimePoint until);
    void deliverChimeNotification(const AlertOccurrence& occurrence);
    void chimeSchedulesChanged();
    void settingChanged();
    void departed(DeliverySession::Reason reason);
    void returned(DeliverySession::Reason reason);
    // Runs `work` later on the main thread, unless the model is gone by then.
    void defer(std::function<void()> work);
    QCoro::Task<> refreshRun();

    // Coroutines keep a guard of the model as a local, never as a parameter: g++ 12 mishandles
    // the reference count of such a parameter.
    QCoro::Task<> startRefresh();
    QCoro::Task<> afterReturn(int generation);
    QCoro::Task<> deliverTask(AlertOccurrence occurrence);

    UserDefaults& m_defaults;
    const Clock& m_clock;
    PlatformEvents& m_events;
    CalendarFeed& m_calendar;
    AccountFeed& m_account;
    AlertPresenter& m_overlay;
    PriorityGrader& m_priorityClassifier;
    ChimeNotifier& m_chimeNotifications;
    std::function<bool()> m_screenAttached;
    // Whether a screen is attached, as last asked; asked again when the screens change.
    mutable std::optional<bool> m_screenKnown;
    // The calendars the user switched off, as stored; read again when the setting changes.
    std::optional<std::pair<QSet<QString>, QSet<QString>>> m_excludedCalendars;
    OnboardingStore m_onboarding;
    AlertRuleStore m_rules;
    ChimeStore m_chimes;

    bool m_openDashboardRequested = false;
    bool m_dashboardVisibleDuringSetup = false;
    std::optional<Destination> m_requestedDestination;
    bool m_newReminderRequested = false;
    std::optional<AlertOccurrence> m_selectedEvent;
    LoginItem* m_loginItem = nullptr;
    std::unique_ptr<GlobalShortcuts> m_shortcuts;
    bool m_launchAtLogin = false;
    std::optional<QString> m_loginMessage;
    QSet<QString> m_notificationInFlight;
    QSet<QString> m_notificationFallbacks;
    QHash<QUuid, ChimeSchedule> m_knownChimes;
    bool m_isRefreshing = false;
    QList<CustomReminder> m_reminders;
    // Stored reminders that could not be read; every save of the list writes them back.
    QJsonArray m_unreadableReminders;
    std::optional<TimePoint> m_pausedUntil;
    QString m_status;
    // The rules as the last change left them, to tell the ledger what a change replaced.
    AlertRules m_rulesInForce;
    LedgerKeeper m_ledgerKeeper;
    DeliverySession m_session;
    QList<QMetaObject::Connection> m_observers;
    bool m_isShuttingDown = false;
    // The next tick of the model's own, on the wall clock's next whole second.
    std::unique_ptr<Clock::Timer> m_tickTimer;
    qint64 m_tickCount = 0;
    int m_sessionRefreshGeneration = 0;
    QString m_meetingPatterns;
    QString m_meetingDomains;
    std::array<qint64, 2> m_allDayHours {};
    RefreshCoordinator m_refreshCoordinator;
    std::optional<QTimeZone> m_zone;
    QTimeZone m_systemZone = QTimeZone::systemTimeZone();
    mutable SourceVerdicts m_verdicts;

    UpcomingWindow m_window;
    // The window's step of a tick alone, over the items brought up to date.
    void updateWindowNow();
};

} // namespace vantorel
