#pragma once

#include "platform/CalendarStore.h"
#include "calendar/CalendarItemRecord.h"
#include "calendar/CalendarTimeZones.h"

#include <QHash>
#include <QSet>
#include <QTimer>

class QDBusServiceWatcher;
#include <memory>
#include <vector>

namespace vantorel {

struct EdsCalendarSource;

// The calendar store over the desktop's calendar service (Evolution Data Server), which the
// desktop's online accounts, its calendar application, imports and subscriptions feed. Every
// enabled calendar and task list is read through a client view that follows a window around
// the asked one (events) or every incomplete to-do (task lists); the view's signals keep the
// items current, each changed item being read again whole by its UID. Where the service neither
// runs nor holds anything of the user's, the store has no calendars and waits for it to start. Items are
// parsed and expanded as the calendar folder's are, so both stores give the same instances.
//
// Identifiers: a calendar is "eds:" and its source's UID, an item "eds:" followed by the
// source's UID, "/" and the item's UID.
//
// Calls to the service are asynchronous (connecting, asking for a view, reading items, their
// time zones and the calendar's address, the list of calendars), except:
// - `reminder` and `saveCompletedReminder` wait for the service, because `CalendarStore` gives
//   their answers at once (a reminder read again as it stands now, and whether it was saved);
//   they are made when the user completes a reminder, one item each;
// - starting and stopping a view, which the library offers in no asynchronous form.
class EdsCalendarStore : public CalendarStore {
    Q_OBJECT
public:
    explicit EdsCalendarStore(QObject* parent = nullptr);
    ~EdsCalendarStore() override;

    // The user's addresses to use instead of each calendar's own (an override; none: the
    // calendars' own).
    void setUserAddresses(const QStringList& addresses);
    // The addresses of the user's accounts the service knows (each calendar's own address).
    QStringList accountAddresses() const;

    // True once the service answered and every calendar finished its first read (or failed).
    bool isSettled() const;
    // Why the service cannot be read; none while it can, or before it answered.
    std::optional<QString> unavailableReason() const override;
    // Quiet time after the last change before `changed` is sent.
    void setChangeDelay(int milliseconds) { m_notify.setInterval(milliseconds); }

    CalendarAuthorizationStatus authorizationStatus(CalendarEntityType type) const override;
    // Only while the service runs: one that does not run refuses nothing, but offers nothing.
    bool isPresent() const override { return m_state == State::ready; }
    QCoro::Task<CalendarAccessResult> requestFullAccess(CalendarEntityType type) override;
    QList<CalendarStoreCalendar> calendars(CalendarEntityType type) override;
    QList<CalendarStoreEvent> events(TimePoint start, TimePoint end, const QStringList& calendarIdentifiers,
        const QTimeZone& localZone) override;
    QCoro::Task<QList<CalendarStoreReminder>> incompleteReminders(TimePoint start, TimePoint end,
        const QStringList& calendarIdentifiers, const QTimeZone& localZone) override;
    std::optional<CalendarStoreReminder> reminder(const QString& identifier) override;
    Fallible<> saveCompletedReminder(const QString& identifier, TimePoint completionDate) override;

signals:
    // The service answered, or every calendar finished its first read.
    void settledChanged();

private:
    void start();
    void serviceAppeared();
    void connectToService();
    void onRegistryReady(void* registry, const QString& error);
    void syncSources();
    void watchService();
    void serviceOwnerChanged(const QString& name, bool running);
    // The list of calendars lost: forgotten, and read again after a wait that doubles up to a
    // bound (or at once when it is back on the bus).
    void forgetRegistry();
    void reconnectRegistry();
    void reconnectRegistryLater();
    void startRegistry();
    void connectClient(EdsCalendarSource* s);
    // A calendar whose client went with the service: shown as it was, marked unreadable, and
    // connected again after a wait that doubles up to a bound.
    void lose(EdsCalendarSource* s, const QString& why);
    void retryLater(EdsCalendarSource* s);
    void ensureWindow(TimePoint start, TimePoint end);
    void scheduleNotify();
    void processRereads();
    EdsCalendarSource* sourceOf(const QString& calendarIdentifier) const;
    std::pair<EdsCalendarSource*, QString> itemOf(const QString& identifier) const;
    QSet<QString> addressesFor(const EdsCalendarSource& s) const;
    void checkSettled();

    // One calendar or task list each, with its client (GLib's types stay in their files), and
    // the callbacks of the service's answers.
    friend struct EdsCalendarSource;
    friend struct EdsCallbacks;

    void* m_registry = nullptr; // ESourceRegistry
    void* m_cancellable = nullptr; // GCancellable, cancelled when the store goes
    // unused: the service neither runs nor holds the user's sources, and is left unstarted.
    enum class State { idle, connecting, unused, ready, failed } m_state = State::idle;
    QDBusServiceWatcher* m_serviceWatcher = nullptr;
    bool m_registryGone = false; // the service's list of calendars has no owner on the bus
    bool m_registryConnecting = false; // the list is being read again
    int m_registryRetries = 0; // readings of the list tried since it was lost
    quint64 m_registryRetry = 0; // the wait under way; a newer one (or a reading) makes it moot
    quint64 m_registryReading = 0; // the reading of the list under way; answers to older ones are dropped
    QString m_failure;
    std::vector<std::unique_ptr<EdsCalendarSource>> m_sources;
    QSet<QString> m_override; // normalised addresses; empty: each calendar's own
    CalendarTimeZones m_zones;
    double m_windowStart = 0;
    double m_windowEnd = -1;
    bool m_wasSettled = false;
    QTimer m_notify;
    QTimer m_reread;
    std::vector<unsigned long> m_registrySignals;
    // The last answer to `events` and what it was made of: asked again with nothing changed,
    // the store answers with the same list rather than expanding every item again.
    struct Answer;
    std::unique_ptr<Answer> m_answer;
};

} // namespace vantorel
