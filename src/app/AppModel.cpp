#include "app/AppModel.h"

#include "app/AccountFeed.h"
#include "app/AlertPresenter.h"
#include "app/AppLog.h"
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
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QScopeGuard>
#include <QThreadPool>
#include <QFutureWatcher>
#include <QPromise>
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

std::optional<QMap<QString, TimePoint>> decodeFiredMap(const QByteArray& data)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    QMap<QString, TimePoint> fired;
    const auto object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isDouble()) return std::nullopt;
        fired.insert(it.key(), it.value().toDouble());
    }
    return fired;
}

std::optional<QList<AlertOccurrence>> decodeOccurrences(const QByteArray& data)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<AlertOccurrence> list;
    for (const auto& value : document.array()) {
        if (!value.isObject()) return std::nullopt;
        auto occurrence = AlertOccurrence::fromJson(value.toObject());
        if (!occurrence) return std::nullopt;
        list.append(std::move(*occurrence));
    }
    return list;
}

QCoro::Task<> nothing()
{
    co_return;
}

bool containsKey(const QList<AlertOccurrence>& list, const QString& key)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& o) { return o.occurrenceKey() == key; });
}

// The fired keys among the items that `Scheduler::due` with lead 0 and this grace asks about:
// only those whose time has come, so that no set of every fired key is built each tick.
QSet<QString> firedAmong(
    const DeliveryLedger& ledger, const QList<AlertOccurrence>& items, TimePoint now, double grace)
{
    QSet<QString> keys;
    for (const auto& o : items) {
        if (!(now >= o.date && now - o.date <= grace)) continue;
        if (auto key = o.occurrenceKey(); ledger.hasFired(key)) keys.insert(std::move(key));
    }
    return keys;
}

// Runs `work` on a worker, its result the future's, and `done` on the thread of `context` once
// the future says it ended: a watcher of its own, gone after, so that what it says is of this
// work only.
template <typename T, typename Work, typename Done>
QFuture<T> onWorker(QObject* context, Work work, Done done)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done();
    });
    watcher->setFuture(future);
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace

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
{
    m_launchAtLogin = m_loginItem && m_loginItem->status() == LoginItem::Status::enabled;
    // Range-checked like every stored time, and never beyond "until further notice": a pause
    // that could not be shown with its date would never end.
    if (const auto until = m_defaults.number(pausedUntilKey);
        until && TimePoints::isRepresentable(*until) && *until <= distantFuture)
        m_pausedUntil = *until;

    m_meetingPatterns = m_defaults.string(SettingsKeys::customMeetingPatterns).value_or(QString());
    m_meetingDomains = m_defaults.string(SettingsKeys::customMeetingDomains).value_or(QString());
    m_allDayHours = { m_defaults.integer(SettingsKeys::allDayEventHour).value_or(0),
        m_defaults.integer(SettingsKeys::allDayReminderHour).value_or(0) };

    for (const auto& schedule : m_chimes.schedules())
        m_knownChimes.insert(schedule.id, schedule);

    if (m_defaults.contains(remindersKey)) {
        const auto data = m_defaults.data(remindersKey);
        if (auto stored = data ? CustomReminder::decodeList(*data) : std::nullopt) {
            m_reminders = std::move(stored->reminders);
            m_unreadableReminders = std::move(stored->unreadable);
        } else {
            // Kept aside, as stored, by the first save of the list.
            qCWarning(appLog) << "Stored reminders could not be read; the list starts empty";
            m_defaults.markUnreadable(remindersKey);
        }
    }

    restoreLedger();
    installCallbacks();
    observe();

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
        pause(paused() ? 0 : 60);
        return;
    }
}

AppModel::~AppModel()
{
    for (const auto& connection : std::as_const(m_observers))
        disconnect(connection);
    m_overlay.onDismiss = nullptr;
    m_overlay.onSnooze = nullptr;
    m_overlay.onSnoozeUntil = nullptr;
    m_overlay.onCompleteReminder = nullptr;
    m_chimeNotifications.onOpenApp = nullptr;
}

void AppModel::restoreLedger()
{
    // What could not be decoded is ignored; the log says so, since deliveries may then repeat.
    auto undecodable = [this](const QString& key) {
        if (m_defaults.contains(key))
            qCWarning(appLog).noquote() << "Stored" << key << "could not be decoded and is ignored";
    };
    if (const auto data = m_defaults.data(legacyFiredKey); auto fired = data ? decodeFiredMap(*data) : std::nullopt)
        m_ledger.fired = std::move(*fired);
    else
        undecodable(legacyFiredKey);
    if (const auto data = m_defaults.data(legacySnoozedKey); auto snoozed = data ? decodeOccurrences(*data) : std::nullopt)
        m_ledger.snoozed = std::move(*snoozed);
    else
        undecodable(legacySnoozedKey);
    if (const auto data = m_defaults.data(ledgerKey); auto ledger = data ? DeliveryLedger::decode(*data) : std::nullopt)
        m_ledger = std::move(*ledger);
    else
        undecodable(ledgerKey);
    const TimePoint now = m_clock.now();
    if (const qsizetype dropped = m_ledger.dropFutureStamps(now))
        qCWarning(appLog).noquote() << "Forgot" << dropped << "delivery stamps dated more than a day ahead";
    // Stamps age from the newest one kept, on the monotonic clock: a clock that is ahead at
    // start cannot make them old at once, and time spent with the application closed does not
    // count.
    m_stampsAgeFrom = { std::min(now, m_ledger.latestStamp().value_or(now)), m_clock.monotonic() };
    // Saved with the next change.
    m_ledger.prune(now, grace, stampAge());
}

TimePoint AppModel::stampAge() const
{
    return m_stampsAgeFrom.first + (m_clock.monotonic() - m_stampsAgeFrom.second);
}

void AppModel::pruneLedger(TimePoint now)
{
    const TimePoint steady = stampAge();
    m_ledger.pruneDeliveries(now, grace, steady);
    // New stamps are made at the time of staging, so none ages before the oldest held or, with
    // none held, before the retention from now (a clock set back keeps them a little longer).
    const TimePoint agedTo = std::min(now, steady);
    if (agedTo >= m_stampsExpireAt)
        m_stampsExpireAt = m_ledger.forgetStamps(agedTo).value_or(agedTo + DeliveryLedger::firedRetention);
    // An item that comes due every second stamps a delivery every tick: its stamps go into runs
    // now and then, so that the ledger, written at each change, stays small.
    if (m_ledger.fired.size() >= m_compactStampsAt) {
        m_ledger.compactStamps(agedTo, grace);
        m_compactStampsAt = m_ledger.fired.size() + compactStampsEvery;
    }
}

void AppModel::installCallbacks()
{
    // The destructor removes these, so none runs once the model is gone.
    m_chimeNotifications.onOpenApp = [this] { setOpenDashboardRequested(true); };
    m_overlay.onDismiss = [this](const AlertOccurrence& occurrence) {
        m_ledger.acknowledge(occurrence);
        persistLedger();
    };
    m_overlay.onSnooze
        = [this](const AlertOccurrence& occurrence, qint64 minutes) { snooze(occurrence, minutes); };
    m_overlay.onSnoozeUntil
        = [this](const AlertOccurrence& occurrence, TimePoint until) { snoozeUntil(occurrence, until); };
    m_overlay.onCompleteReminder
        = [this](AlertOccurrence occurrence) { return completeAppleReminder(std::move(occurrence)); };
}

void AppModel::snooze(const AlertOccurrence& occurrence, qint64 minutes)
{
    if (minutes < 1) return;
    // In doubles: minutes × 60 cannot overflow, and a date past the representable range is refused.
    const TimePoint until = m_clock.now() + double(minutes) * 60.0;
    if (!TimePoints::isRepresentable(until)) return;
    m_ledger.snooze(occurrence, until);
    persistLedger();
}

void AppModel::snoozeUntil(const AlertOccurrence& occurrence, TimePoint until)
{
    if (!std::isfinite(until) || !TimePoints::isRepresentable(until) || !(until > m_clock.now())) return;
    m_ledger.snooze(occurrence, until);
    persistLedger();
}

void AppModel::defer(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void AppModel::observe()
{
    using Reason = DeliverySession::Reason;
    auto add = [this](QMetaObject::Connection connection) { m_observers.append(connection); };

    add(connect(&m_account, &AccountFeed::alertPreferencesApplied, this,
        [this] { defer([this] { m_rules.setValue(AlertRuleStore(&m_defaults).value()); }); }));
    add(connect(&m_chimes, &ChimeStore::schedulesChanged, this,
        [this] { defer([this] { chimeSchedulesChanged(); }); }));
    add(connect(&m_rules, &AlertRuleStore::valueChanged, this, [this] {
        defer([this] {
            reconcileSources();
            tick();
        });
    }));
    add(connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::excludedCalendars || key == SettingsKeys::excludedCloudCalendars)
            m_excludedCalendars.reset();
        defer([this] { settingChanged(); });
    }));

    scheduleTick();

    auto refreshLater = [this] { defer([this] { startRefresh(); }); };
    add(connect(&m_calendar, &CalendarFeed::storeChanged, this, refreshLater));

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
    sourcesChanged(); // the first value counts too

    // The tick's second is the wall clock's: set again from the clock as it now reads.
    add(connect(&m_events, &PlatformEvents::clockChanged, this, [this, refreshLater] {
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
        m_screenKnown.reset();
        defer([this] { m_overlay.rebuild(); });
    }));

    refreshLater(); // start-up
}

void AppModel::settingChanged()
{
    const std::array<qint64, 2> hours { m_defaults.integer(SettingsKeys::allDayEventHour).value_or(0),
        m_defaults.integer(SettingsKeys::allDayReminderHour).value_or(0) };
    const auto domains = m_defaults.string(SettingsKeys::customMeetingDomains).value_or(QString());
    const auto patterns = m_defaults.string(SettingsKeys::customMeetingPatterns).value_or(QString());
    if (hours == m_allDayHours && domains == m_meetingDomains && patterns == m_meetingPatterns) return;
    m_allDayHours = hours;
    m_meetingDomains = domains;
    m_meetingPatterns = patterns;
    startRefresh();
}

void AppModel::chimeSchedulesChanged()
{
    QSet<QString> gone;
    const auto& schedules = m_chimes.schedules();
    for (auto it = m_knownChimes.cbegin(); it != m_knownChimes.cend(); ++it) {
        const auto found = std::find_if(
            schedules.begin(), schedules.end(), [&](const ChimeSchedule& s) { return s.id == it.key(); });
        if (found == schedules.end() || !(*found == it.value())) gone.insert(it.value().occurrenceID());
    }
    if (!gone.isEmpty())
        m_ledger.remove([&](const AlertOccurrence& o) { return gone.contains(o.originalID()); });
    m_knownChimes.clear();
    for (const auto& schedule : schedules)
        m_knownChimes.insert(schedule.id, schedule);
    persistLedger();
    reconcileSources();
    tick();
}

bool AppModel::paused() const
{
    return m_pausedUntil.value_or(-distantFuture) > m_clock.now();
}

void AppModel::persistLedger()
{
    m_defaults.setData(ledgerKey, m_ledger.encoded());
    m_defaults.remove(legacyFiredKey);
    m_defaults.remove(legacySnoozedKey);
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

const SourceVerdicts& AppModel::verdicts(const QTimeZone& zone)
{
    takeUpVerdicts();
    if (m_judging) return m_verdicts;
    // Read once, not at every tick: the lists are settings the user rarely changes.
    if (!m_excludedCalendars) {
        const auto strings = [this](const QString& key) {
            QSet<QString> set;
            if (const auto list = m_defaults.list(key))
                for (const auto& value : *list)
                    if (value.typeId() == QMetaType::QString) set.insert(value.toString());
            return set;
        };
        m_excludedCalendars = { strings(SettingsKeys::excludedCalendars), strings(SettingsKeys::excludedCloudCalendars) };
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
    QFuture<SourceVerdicts> future = std::move(m_judging->future);
    m_judging.reset();
    if (future.resultCount() < 1) return;
    // Those before hold every item's verdicts and texts: let go on a worker.
    QThreadPool::globalInstance()->start([before = std::exchange(m_verdicts, future.takeResult())]() mutable {
        before = SourceVerdicts();
    });
}

void AppModel::judgedOnWorker(quint64 number)
{
    // Taken up already (see `gradedOnWorker`), or the model is going.
    if (m_isShuttingDown || !m_judging || m_judging->number != number) return;
    reconcileSources();
    tick();
}

const AppModel::UpcomingItems& AppModel::upcomingItems(
    const QTimeZone& zone, const QList<AlertOccurrence>& reminders)
{
    const SourceVerdicts& enabled = verdicts(zone);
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
    const auto earlier = [](const UpcomingItems::Span& a, const UpcomingItems::Span& b) {
        return a.date < b.date || (!(b.date < a.date) && a.index < b.index);
    };
    QList<UpcomingItems::Span> byDate;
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
        for (const UpcomingItems::Span& span : std::as_const(m_items.byDate)) {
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

AlertOccurrence AppModel::graded(const UpcomingItems& items, qsizetype i, const AlertRules& rules,
    const std::function<AlertOccurrence(const AlertOccurrence&)>& grade)
{
    if (i >= items.calendarCount) return *items.items[i];
    AlertOccurrence graded = grade(*items.items[i]);
    // Without overrides there is nothing to apply; spares a copy.
    return rules.overrides.isEmpty() ? graded : rules.applyingOverrides(graded);
}

QList<AlertOccurrence> AppModel::gradedList(const UpcomingItems& items, const QList<qsizetype>& indexes,
    const AlertRules& rules, const std::function<AlertOccurrence(const AlertOccurrence&)>& grade)
{
    QList<AlertOccurrence> list;
    list.reserve(indexes.size());
    for (const qsizetype i : indexes)
        list.append(graded(items, i, rules, grade));
    return list;
}

AlertOccurrence AppModel::graded(const UpcomingItems& items, qsizetype i) const
{
    return graded(items, i, m_rules.value(), [this](const AlertOccurrence& o) { return m_priorityClassifier.applying(o); });
}

AppModel::Patch AppModel::patchOf(const QList<AlertOccurrence>& list, const QList<qsizetype>& picksBefore,
    quint64 beforeRevision, const QList<qsizetype>& after, const UpcomingItems& items) const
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

bool AppModel::patched(
    QList<AlertOccurrence>& list, const Patch& patch, const QList<qsizetype>& after, const UpcomingItems& items) const
{
    if (patch.anew) list.clear();
    const QList<qsizetype>& dropped = patch.dropped;
    const QList<qsizetype>& added = patch.added;
    if (dropped.isEmpty() && added.isEmpty()) return false;
    // Only items changed where they stand: each is graded again in its place, the rest stay.
    if (dropped == added) {
        for (const qsizetype p : std::as_const(added))
            list[p] = graded(items, after[p]);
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
            list.append(graded(items, i));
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
            list[p] = graded(items, after[p]);
            --k;
        } else {
            list[p] = std::move(list[from--]);
        }
    }
    return true;
}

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

    const QList<AlertOccurrence> reminders = reminderOccurrences(now, zone);
    upcomingItems(zone, reminders);
    // Shared copies, as brought up to date just above: the lists the items point into stay
    // while the status step reconciles the sources.
    const SourceVerdicts verdicts = m_verdicts;
    const UpcomingItems items = m_items;
    updateWindow(now, zone, verdicts, items);

    if (!updateStatus(isPaused, zone)) return;
    stage(dueDeliveries(now, zone, verdicts, items, reminders), now);
    dispatch();
}

void AppModel::expirePause()
{
    if (!m_pausedUntil || *m_pausedUntil > m_clock.now()) return;
    m_pausedUntil.reset();
    m_defaults.remove(pausedUntilKey);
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
    for (const auto& reminder : std::as_const(m_reminders))
        occurrences.append(rules.applyingOverrides(m_priorityClassifier.applying(reminder.occurrence(now, zone))));
    return occurrences;
}

void AppModel::updateWindow(
    TimePoint now, const QTimeZone& zone, const SourceVerdicts& verdicts, const UpcomingItems& items)
{
    if (m_session.canPresent())
        m_priorityClassifier.prepare(items.items, now);
    else
        m_priorityClassifier.cancel();

    const quint64 grades = m_priorityClassifier.revision();
    const auto& rules = m_rules.value();
    ListsChanged changed;
    const auto announce = qScopeGuard([&] {
        if (changed.upcoming) emit upcomingChanged();
        if (changed.filtered) emit filteredUpcomingChanged();
    });
    // Taken up here as well as when its worker says so: a tick that comes first uses it at once.
    takeUpGrading(items, grades, rules, changed);
    // The lists of a grading under way take their place first: a second grading of thousands
    // of items would only start over what the first is doing.
    if (m_grading) return;

    // Positions in `items`, in order of start, so that only the lists that changed are built. The
    // picks of the same items change only when an item crosses an edge of the window: until then
    // the last ones stand, and a tick does not look at every item.
    if (m_picks && m_picks->items == items.revision && m_picks->verdicts == verdicts.revision()
        && m_picks->grades == grades && now >= m_picks->from && now < m_picks->until)
        return;
    QList<qsizetype> window;
    window.reserve(items.byDate.size());
    TimePoint change = std::numeric_limits<TimePoint>::infinity();
    for (const auto& o : std::as_const(items.byDate)) {
        const bool ended = o.endDate && !(*o.endDate > now);
        const bool recent = o.date > now - grace || (o.endDate && *o.endDate > now);
        if (recent && !(o.date > now + windowAhead) && !ended) window.append(o.index);
        for (const TimePoint edge : { o.date + grace, o.endDate.value_or(now), o.date - windowAhead })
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
        filteredPatch = patchOf(m_filteredUpcoming, m_picks->filtered, m_picks->items, picks.filtered, items);
        toGrade = upcomingPatch.added.size() + filteredPatch.added.size();
    }
    // Counts only, for whoever follows the main thread's work (vantorel.app.debug=true).
    if (toGrade >= gradeOnWorkerFrom) {
        qCDebug(appLog, "grading %lld items on a worker", qlonglong(toGrade));
        gradeOnWorker(verdicts, items, std::move(picks));
        return;
    }
    if (toGrade > 0) qCDebug(appLog, "grading %lld items on the main thread", qlonglong(toGrade));
    if (regrade) {
        const std::function<AlertOccurrence(const AlertOccurrence&)> grade
            = [this](const AlertOccurrence& o) { return m_priorityClassifier.applying(o); };
        const auto regraded = [&](const QList<qsizetype>& picks, QList<AlertOccurrence>& list) {
            QList<AlertOccurrence> fresh = gradedList(items, picks, rules, grade);
            if (fresh == list) return false;
            list = std::move(fresh);
            return true;
        };
        changed.upcoming = regraded(picks.eligible, m_upcoming) || changed.upcoming;
        changed.filtered = regraded(picks.filtered, m_filteredUpcoming) || changed.filtered;
    } else {
        changed.upcoming = patched(m_upcoming, upcomingPatch, picks.eligible, items) || changed.upcoming;
        changed.filtered = patched(m_filteredUpcoming, filteredPatch, picks.filtered, items) || changed.filtered;
    }
    m_picks = std::move(picks);
}

void AppModel::updateWindowNow()
{
    const TimePoint now = m_clock.now();
    const QTimeZone zone = timeZone();
    upcomingItems(zone, reminderOccurrences(now, zone));
    // Shared copies, as in a tick.
    const SourceVerdicts verdicts = m_verdicts;
    const UpcomingItems items = m_items;
    updateWindow(now, zone, verdicts, items);
}

void AppModel::gradeOnWorker(const SourceVerdicts& verdicts, const UpcomingItems& items, Picks picks)
{
    const quint64 number = ++m_gradings;
    // The worker holds the lists the items point into (not the verdicts: a change of those while
    // it runs would copy them whole), the rules for their overrides, the grades as they stand
    // and the lists published now, to tell whether they change.
    m_grading = Grading { number,
        onWorker<WorkerGrading>(
            this,
            [lists = verdicts.lists(), items, picks = std::move(picks), rules = m_rules.value(),
                grade = m_priorityClassifier.snapshot(), upcoming = m_upcoming, filtered = m_filteredUpcoming]() mutable {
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

void AppModel::takeUpGrading(const UpcomingItems& items, quint64 grades, const AlertRules& rules, ListsChanged& changed)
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
    letGo(std::exchange(m_upcoming, std::move(done.upcoming)), std::exchange(m_filteredUpcoming, std::move(done.filtered)));
    m_picks = std::move(done.picks);
    changed.upcoming = changed.upcoming || done.upcomingChanged;
    changed.filtered = changed.filtered || done.filteredChanged;
}

void AppModel::gradedOnWorker(quint64 number)
{
    // A tick took it up already (its future may even say so twice: once its result is taken, Qt
    // counts it unfinished again, and the worker letting go of it finishes it once more), or the
    // model is going.
    if (m_isShuttingDown || !m_grading || m_grading->number != number) return;
    updateWindowNow();
}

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
        if (*m_pausedUntil == distantFuture)
            setStatus(QStringLiteral("Alerts paused indefinitely"));
        else
            setStatus(QStringLiteral("Paused until ") + DateTexts::dateTime(TimePoints::toDateTime(*m_pausedUntil, zone)));
        return false;
    }
    setStatus(QStringLiteral("Alerts are on"));
    return true;
}

QList<AlertOccurrence> AppModel::dueDeliveries(TimePoint now, const QTimeZone& zone, const SourceVerdicts& verdicts,
    const UpcomingItems& items, const QList<AlertOccurrence>& reminders)
{
    // Only items with an alert time inside the grace can give a due delivery; the order of the
    // rest is kept, so the result is the one of every delivery of every item.
    QList<AlertOccurrence> alerting;
    for (const qsizetype i : verdicts.alertingWithin(now, grace))
        alerting.append(graded(items, i));
    alerting += reminders;
    const auto candidates = m_rules.value().deliveries(alerting, zone) + m_ledger.snoozed;
    auto due = Scheduler::due(candidates, now, 0, firedAmong(m_ledger, candidates, now, grace), grace);

    if (m_defaults.value(UserSettings::breaksEnabled)) {
        const auto minutes = m_defaults.value(UserSettings::breakMinutes);
        const auto breaks = Scheduler::breaks(now, minutes, breakHours(), zone);
        due += Scheduler::due(breaks, now, 0, firedAmong(m_ledger, breaks, now, shortGrace), shortGrace);
    }
    if (!m_chimes.schedules().isEmpty()) { // spares reading the system zone each tick
        const auto chimes = m_chimes.occurrences(now);
        due += Scheduler::due(chimes, now, 0, firedAmong(m_ledger, chimes, now, shortGrace), shortGrace);
    }
    return due;
}

WorkHours AppModel::breakHours() const
{
    WorkHours hours;
    hours.enabled = m_defaults.value(UserSettings::workHoursEnabled);
    hours.startHour = m_defaults.value(UserSettings::workStart);
    hours.endHour = m_defaults.value(UserSettings::workEnd);
    hours.weekdays = WorkHours::storedWeekdays(m_defaults.list(SettingsKeys::workdays));
    return hours;
}

void AppModel::stage(const QList<AlertOccurrence>& due, TimePoint now)
{
    const DeliveryLedger before = m_ledger;
    m_ledger.stageLatest(due, now);
    // Compared after staging: a copy that staging itself replaced must not come back.
    const QList<AlertOccurrence> staged = m_ledger.pending;
    const auto current = m_overlay.current();
    pruneLedger(now);
    if (current && !current->isPreview() && (!current->endDate || *current->endDate > now)) {
        const auto key = current->occurrenceKey();
        if (containsKey(staged, key) && !containsKey(m_ledger.pending, key)) m_ledger.pending.prepend(*current);
    }
    if (!(m_ledger == before)) persistLedger();
    m_overlay.reconcileScheduled(m_ledger.pending);
}

void AppModel::dispatch()
{
    if (m_ledger.pending.isEmpty()) {
        m_notificationFallbacks.clear();
        return;
    }
    QSet<QString> pendingKeys;
    for (const auto& p : std::as_const(m_ledger.pending))
        pendingKeys.insert(p.occurrenceKey());
    m_notificationFallbacks.intersect(pendingKeys);

    const auto& schedules = m_chimes.schedules();
    const auto pending = m_ledger.pending;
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
    if (m_notificationInFlight.contains(occurrence.occurrenceKey())) return;
    m_notificationInFlight.insert(occurrence.occurrenceKey());
    deliverTask(occurrence);
}

QCoro::Task<> AppModel::deliverTask(AlertOccurrence occurrence)
{
    const QPointer<AppModel> model(this);
    const auto key = occurrence.occurrenceKey();
    const bool delivered = co_await model->m_chimeNotifications.deliver(occurrence);
    if (!model) co_return;
    if (!model->m_isShuttingDown && model->m_session.canPresent() && !model->paused()
        && containsKey(model->m_ledger.pending, key)) {
        if (delivered) {
            model->m_ledger.acknowledge(occurrence);
            model->persistLedger();
        } else {
            model->m_notificationFallbacks.insert(key);
            model->m_overlay.enqueue(occurrence);
        }
    } else {
        model->m_chimeNotifications.remove(occurrence);
    }
    model->m_notificationInFlight.remove(key);
}

QCoro::Task<> AppModel::startRefresh()
{
    co_await refresh();
}

QCoro::Task<> AppModel::refresh()
{
    if (m_isShuttingDown) co_return;
    QPointer<AppModel> self(this);
    // Named, not a temporary of the co_await expression: g++ 12 destroys those twice.
    const RefreshCoordinator::Operation operation = [self] { return self ? self->refreshRun() : nothing(); };
    co_await m_refreshCoordinator.perform(operation);
}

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
    // Every step below works on the pending and snoozed deliveries: with none, an idle tick
    // has nothing to bring up to date.
    if (m_ledger.pending.isEmpty() && m_ledger.snoozed.isEmpty()) {
        m_overlay.reconcileScheduled(m_ledger.pending);
        return;
    }
    const DeliveryLedger before = m_ledger;
    const QTimeZone zone = timeZone();

    const auto enabledChimes = m_chimes.enabledOccurrenceIDs();
    m_ledger.remove([&](const AlertOccurrence& o) {
        const auto originalID = o.originalID();
        return originalID.startsWith(u"break:chime:") && !enabledChimes.contains(originalID);
    });
    m_ledger.reconcileBreaks(m_defaults.value(UserSettings::breaksEnabled));

    const auto& rules = m_rules.value();
    const SourceVerdicts& verdicts = this->verdicts(zone);

    m_ledger.reconcileLocalRules(
        rules,
        [this](const AlertOccurrence& o) { return m_priorityClassifier.applying(o).resolvedPriority(); },
        zone);

    m_ledger.remove([&](const AlertOccurrence& o) {
        return sourceReady(o) && !o.id.contains(u":snooze:") && !verdicts.delivers(o);
    });

    // Fresh copies only of the items the ledger holds: the reconciliation looks for no others.
    QSet<QString> held;
    for (const auto* list : { &m_ledger.pending, &m_ledger.snoozed })
        for (const auto& o : *list)
            if (sourceReady(o)) held.insert(o.originalID());
    QList<qsizetype> heldItems;
    for (const QString& original : std::as_const(held))
        for (const qsizetype i : verdicts.itemsOf(original))
            if (!verdicts.exclusionReason(i) && verdicts.occurrence(i).id == original) heldItems.append(i);
    std::sort(heldItems.begin(), heldItems.end()); // in the sources' order
    QList<AlertOccurrence> eligible;
    for (const qsizetype i : std::as_const(heldItems))
        eligible.append(rules.applyingOverrides(m_priorityClassifier.applying(verdicts.occurrence(i))));
    m_ledger.reconcile(eligible, [this](const AlertOccurrence& o) { return sourceReady(o); });

    if (!(m_ledger == before)) persistLedger();
    m_overlay.reconcileScheduled(m_ledger.pending);
}

void AppModel::departed(DeliverySession::Reason reason)
{
    defer([this, reason] {
        ++m_sessionRefreshGeneration;
        m_session.suspend(reason);
        m_overlay.hideAll();
        m_chimeNotifications.setEnabledIDs({});
        persistLedger();
        if (reason == DeliverySession::Reason::systemSleep) m_events.sleepPrepared();
    });
}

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
    if (!model || model->m_sessionRefreshGeneration != generation) co_return;
    model->m_session.resume(DeliverySession::Reason::calendarRefresh);
    model->tick();
}

QCoro::Task<bool> AppModel::completeAppleReminder(AlertOccurrence occurrence)
{
    QPointer<AppModel> self(this);
    const bool ok = co_await m_calendar.completeReminder(occurrence);
    if (!self) co_return ok;
    if (ok) {
        const auto originalID = occurrence.originalID();
        m_ledger.remove([&](const AlertOccurrence& o) { return o.originalID() == originalID; });
        persistLedger();
        co_await refresh();
    }
    co_return ok;
}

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
    persistLedger();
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
    removePendingReminder(id);
    tick();
    return {};
}

AppModel::Change AppModel::deleteReminder(const QString& reminderID)
{
    // Callers may pass the id of the very record this removes; keep a copy of it.
    const QString id = reminderID;
    QList<CustomReminder> reminders = m_reminders;
    reminders.removeIf([&](const CustomReminder& r) { return r.id == id; });
    if (auto saved = persistReminders(reminders); !saved) return saved;
    removePendingReminder(id);
    tick();
    return {};
}

void AppModel::removePendingReminder(const QString& id)
{
    const QString target = QStringLiteral("custom:") + id;
    m_ledger.remove([&](const AlertOccurrence& o) { return o.originalID() == target; });
    persistLedger();
    m_overlay.reconcileScheduled(m_ledger.pending);
}

AppModel::Change AppModel::persistReminders(const QList<CustomReminder>& reminders)
{
    const auto saved = m_defaults.setData(remindersKey, CustomReminder::encodeList(reminders, m_unreadableReminders));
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
    if (minutes < 1) return pauseUntil(std::nullopt);
    // Checked before any arithmetic, whoever asks.
    if (minutes > maximumPauseMinutes) return std::unexpected(ChangeError {});
    // The end is shown to the minute ("Until 13:09"), so it falls on that minute: the first whole
    // minute at or after the span asked for, never a pause shorter than chosen.
    return pauseUntil(std::ceil((m_clock.now() + double(minutes * 60)) / 60.0) * 60.0);
}

AppModel::Change AppModel::pauseUntil(std::optional<TimePoint> until)
{
    if (until && (!std::isfinite(*until) || !TimePoints::isRepresentable(*until))) return std::unexpected(ChangeError {});
    // Saved first: a pause a restart would forget is not taken.
    const auto saved = until ? m_defaults.setDouble(pausedUntilKey, *until) : m_defaults.remove(pausedUntilKey);
    if (!saved) return std::unexpected(ChangeError { ChangeError::Kind::notSaved, saved.error() });
    if (m_pausedUntil != until) {
        m_pausedUntil = until;
        emit pausedUntilChanged();
    }
    if (paused()) {
        m_ledger.pending.clear();
        persistLedger();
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
        m_overlay.enqueue(sample(QStringLiteral("break:preview:"), QStringLiteral("Step away. Come back refreshed."), now));
        return;
    case AlertTone::upcoming:
        m_overlay.enqueue(sample(QStringLiteral("preview:meeting:"), QStringLiteral("Your daily standup"), now + 60));
        return;
    case AlertTone::startingNow:
        m_overlay.enqueue(sample(QStringLiteral("preview:meeting:"), QStringLiteral("Important customer call"), now));
        return;
    }
}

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
