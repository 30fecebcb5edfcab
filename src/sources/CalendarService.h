#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/Url.h"
#include "platform/CalendarStore.h"
#include "platform/Clock.h"
#include "platform/DesktopNames.h"
#include "platform/SystemHandoff.h"
#include "sources/CalendarChoice.h"
#include "sources/CalendarPermission.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimeZone>
#include <QUrl>
#include <memory>
#include <optional>

namespace vantorel {

class UserDefaults;

// One store the service reads, and the words that name it in a sentence ("the calendar folder").
struct CalendarServiceStore {
    std::unique_ptr<CalendarStore> store;
    QString name;
};

// The one object that reads and writes the user's calendars and reminder lists: permissions,
// the calendar list, the week's events and reminders as occurrences, reminder completion and
// the hand-offs to the calendar application. Main thread only.
class CalendarService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<vantorel::CalendarChoice> calendars READ calendars NOTIFY calendarsChanged)
    Q_PROPERTY(QList<vantorel::AlertOccurrence> occurrences READ occurrences NOTIFY occurrencesChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(std::optional<QString> handoffStatus READ handoffStatus NOTIFY handoffStatusChanged)
    Q_PROPERTY(vantorel::CalendarPermission calendarPermission READ calendarPermission NOTIFY
            calendarPermissionChanged)
    Q_PROPERTY(vantorel::CalendarPermission remindersPermission READ remindersPermission NOTIFY
            remindersPermissionChanged)
    Q_PROPERTY(bool requestingCalendars READ requestingCalendars NOTIFY requestingCalendarsChanged)
    Q_PROPERTY(bool requestingReminders READ requestingReminders NOTIFY requestingRemindersChanged)
    Q_PROPERTY(std::optional<QString> storeNotice READ storeNotice NOTIFY storeNoticeChanged)
public:
    // `defaults` (the user's settings it reads) and `clock` must outlive the service; `desktop`
    // names the desktop's applications and places its sentences send the user to.
    CalendarService(std::unique_ptr<CalendarStore> store, std::unique_ptr<SystemHandoff> handoff,
        const UserDefaults& defaults, const Clock& clock, DesktopNames desktop, QObject* parent = nullptr);
    // Several stores read side by side. Their calendars are listed together (a calendar whose
    // identifier an earlier store already gave is left out); access is granted while at least
    // one store can be read.
    CalendarService(std::vector<CalendarServiceStore> stores, std::unique_ptr<SystemHandoff> handoff,
        const UserDefaults& defaults, const Clock& clock, DesktopNames desktop, QObject* parent = nullptr);
    ~CalendarService() override;

    // The desktop's names, for the windows that word texts beside the service's.
    const DesktopNames& desktop() const { return m_desktop; }

    const QList<CalendarChoice>& calendars() const { return m_calendars; }
    const QList<AlertOccurrence>& occurrences() const { return m_occurrences; }
    // Where each of `occurrences` stood, unchanged, in the list published before it (the one
    // whose data `formerList` points at); -1 where it is new or changed.
    const QList<qsizetype>& formerIndexes() const { return m_former; }
    const AlertOccurrence* formerList() const { return m_formerList; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& handoffStatus() const { return m_handoffStatus; }
    CalendarPermission calendarPermission() const { return m_calendarPermission; }
    CalendarPermission remindersPermission() const { return m_remindersPermission; }
    bool requestingCalendars() const { return m_requestingCalendars; }
    bool requestingReminders() const { return m_requestingReminders; }
    bool hasRefreshed() const { return m_hasRefreshed; }
    // Says which store cannot be read, and why, while another one can; none otherwise.
    const std::optional<QString>& storeNotice() const { return m_storeNotice; }
    // The calendar folder read, when a store reads one.
    std::optional<QString> calendarFolder() const;

    // Full access right now, asked of the store each time.
    bool calendarAccess() const;
    bool remindersAccess() const;

    // The user's zone for dates and all-day times; the system's unless set (tests).
    QTimeZone timeZone() const;
    // None: the system's again.
    void setTimeZone(std::optional<QTimeZone> zone) { m_zone = std::move(zone); }

    QCoro::Task<> requestCalendars();
    QCoro::Task<> requestReminders();

    QCoro::Task<> refresh();
    static std::optional<TimePoint> reminderDueDate(
        const DueDateComponents& components, qint64 allDayHour, const QTimeZone& zone);

    QCoro::Task<bool> completeReminder(AlertOccurrence occurrence);
    // Whether the desktop's online accounts can be opened at all.
    bool offersOnlineAccounts() const { return m_handoff->offersOnlineAccounts(); }
    // Whether the desktop has a calendar (or tasks) application to hand work to, and whether that
    // application takes calendar files.
    bool offersApplication(bool reminders) const;
    bool offersImport() const;
    // What one store holds of a kind, for the access rows: whether it is there at all, and how
    // many calendars (or task lists) of it the last refresh listed.
    struct StoreReach {
        enum class State { absent, unreadable, present };
        QString name; // as it reads in a sentence
        bool folder = false; // a folder (else a service)
        State state = State::absent;
        qsizetype calendars = 0; // those that can be read
        qsizetype unreadable = 0; // listed, but their items cannot be read
        std::optional<QString> why; // while it cannot be read, why, where the store says
        QStringList loose; // calendar files at the top of a folder, which nothing reads
        std::optional<QString> unwatched; // while its changes are looked for instead of told, why
        bool operator==(const StoreReach&) const = default;
    };
    QList<StoreReach> reach(bool reminders) const;
    // Whether the last refresh listed any calendar (or task list) that can be read.
    bool readsAny(bool reminders) const;
    // Hand-offs to the desktop. Each gives its failure sentence (none when it worked), for the
    // view that offered it to show in place; the service's own error is left as it is.
    std::optional<QString> openPrivacy(bool reminders);
    std::optional<QString> openInternetAccounts();
    std::optional<QString> openCalendarApplication(bool reminders);
    std::optional<QString> openEvent(const AlertOccurrence& occurrence);
    // On success the service's guidance says how to finish in the calendar application.
    QCoro::Task<std::optional<QString>> importCalendarFile(QUrl url);
    static std::optional<Url> subscriptionURL(const QString& text);
    QCoro::Task<std::optional<QString>> subscribe(QString address);

signals:
    void calendarsChanged();
    void occurrencesChanged();
    void errorChanged();
    void handoffStatusChanged();
    void calendarPermissionChanged();
    void remindersPermissionChanged();
    void requestingCalendarsChanged();
    void requestingRemindersChanged();
    void storeNoticeChanged();
    // The store's content changed on disk.
    void storeChanged();

private:
    QCoro::Task<> requestAccess(CalendarEntityType type);
    QCoro::Task<std::optional<QString>> openInCalendar(QUrl url);
    void updatePermissions();
    CalendarAuthorizationStatus authorizationStatus(CalendarEntityType type) const;
    CalendarStore* ownerOf(const std::optional<QString>& calendarIdentifier) const;
    void setError(std::optional<QString> error);
    void setHandoffStatus(const QString& status);
    TimePoint now() const;
    // What the meeting links of an item depend on: its item and revision where the store names
    // one, else its texts, held as the item holds them, never joined into a copy (notes run to
    // kilobytes, and a repeating event shares them).
    struct LinkSource {
        QString item;
        quint64 revision = 0;
        std::optional<QString> direct;
        std::optional<QString> location;
        std::optional<CompactText> notes;
        QString domains;
        QString patterns;
        bool operator==(const LinkSource&) const = default;
        friend size_t qHash(const LinkSource& s, size_t seed)
        {
            return qHashMulti(seed, s.item, s.revision, s.direct.value_or(QString()),
                s.location.value_or(QString()), s.notes.value_or(CompactText()), s.domains, s.patterns);
        }
    };
    using LinkAnswers = QHash<LinkSource, QList<Url>>;
    // The settings an occurrence is made with, read once per refresh.
    struct OccurrenceSettings {
        qint64 allDayEventHour = 0;
        qint64 allDayReminderHour = 0;
        QString domains;
        QString patterns;
        bool operator==(const OccurrenceSettings&) const = default;
    };
    // What the stores answered to one refresh, and what it was read with.
    struct StoreAnswers {
        QList<QList<CalendarStoreEvent>> events;
        QList<QList<CalendarStoreReminder>> reminders;
        QByteArray zone;
        OccurrenceSettings settings;
        bool eventsReadable = false;
        bool remindersReadable = false;
        // The same answers: event lists are compared by identity (a store answers an unchanged
        // read with the list it gave before), the few reminders by value.
        bool same(const StoreAnswers& other) const;
    };

    // The occurrences made of one refresh's answers, and what they were made from: the
    // occurrence of each event of each list (-1 for none), and where each occurrence was in the
    // list before (-1 where new or changed).
    struct Made {
        QList<AlertOccurrence> occurrences;
        QList<qsizetype> former;
        QList<QList<qsizetype>> ofEvent;
        qsizetype eventCount = 0; // the reminders' follow
        LinkAnswers links;
    };

    // The calendars a refresh lists, and the store that gave each.
    struct Listing {
        QSet<QString> excluded;
        QList<CalendarChoice> choices;
        QHash<QString, CalendarStore*> owners;
        QStringList keep(CalendarStore* store, CalendarEntityType type);
    };

    OccurrenceSettings occurrenceSettings() const;
    QStringList storeNotices() const;
    QCoro::Task<> prepareStores(TimePoint start, TimePoint end, QTimeZone zone);
    QCoro::Task<QList<QList<CalendarStoreEvent>>> readEvents(
        TimePoint start, TimePoint end, QTimeZone zone, Listing& listing);
    QCoro::Task<QList<QList<CalendarStoreReminder>>> readReminders(
        TimePoint start, TimePoint end, QTimeZone zone, Listing& listing);
    void publishStoreNotice(const QStringList& notices);
    void publishCalendars(const QList<CalendarChoice>& choices, bool events, bool reminders);
    QFuture<Made> makeOccurrences(const StoreAnswers& answers, const QTimeZone& zone);
    void publishOccurrences(Made made);
    // Runs on a worker: touches nothing of the service. The occurrences of events that are
    // given again unchanged are taken from `before`; only the others are made.
    static Made occurrencesOf(
        const StoreAnswers& answers, const QTimeZone& zone, const std::optional<StoreAnswers>& earlier, const Made& before);
    static QList<Url> meetingURLs(const CalendarStoreEvent& event, const OccurrenceSettings& settings,
        const LinkAnswers& earlier, LinkAnswers& used);
    static AlertOccurrence occurrence(const CalendarStoreEvent& event, const QTimeZone& zone,
        const OccurrenceSettings& settings, const LinkAnswers& earlier, LinkAnswers& links);
    static std::optional<AlertOccurrence> occurrence(
        const CalendarStoreReminder& reminder, const QTimeZone& zone, const OccurrenceSettings& settings);

    std::vector<CalendarServiceStore> m_stores;
    QHash<QString, CalendarStore*> m_owners; // the store of each calendar the last refresh listed
    std::optional<QString> m_storeNotice;
    std::unique_ptr<SystemHandoff> m_handoff;
    const UserDefaults& m_defaults;
    const Clock& m_clock;
    DesktopNames m_desktop;
    std::optional<QTimeZone> m_zone;
    QList<CalendarChoice> m_calendars;
    QList<AlertOccurrence> m_occurrences; // the same list as `m_made.occurrences`
    std::optional<QString> m_error;
    std::optional<QString> m_handoffStatus;
    CalendarPermission m_calendarPermission = CalendarPermission::notRequested;
    CalendarPermission m_remindersPermission = CalendarPermission::notRequested;
    bool m_requestingCalendars = false;
    bool m_requestingReminders = false;
    bool m_hasRefreshed = false;
    qint64 m_refreshGeneration = 0;
    std::optional<StoreAnswers> m_answers; // what the published occurrences were made from
    Made m_made; // the published occurrences, and the meeting links they found
    QList<qsizetype> m_former;
    const AlertOccurrence* m_formerList = nullptr;
    // Makes the occurrences; waited for when the service goes.
    QThreadPool m_workers;
};

} // namespace vantorel
