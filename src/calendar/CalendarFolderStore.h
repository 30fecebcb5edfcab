#pragma once

#include "platform/CalendarStore.h"
#include "calendar/CalendarFolderLook.h"
#include "calendar/CalendarFolderWayWatch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <variant>
#include <memory>
#include <vector>

namespace vantorel {

// The calendar store over a folder of iCalendar collections as calendar sync tools write them:
// one sub-folder per calendar or reminder list, one .ics file per item (or a file of many, as
// exports are), optional "displayname" file. Each file is parsed once and each item in it kept as
// a compact record until the file's size, time or inode changes. Files that cannot be read are
// skipped, and named with their calendar and once in the log; the rest is kept.
//
// Looking at the folder (listing, reading, parsing, and expanding the items for the window last
// asked) runs on a pool of worker threads; its result is taken over on the main thread. The
// workers read the folder and the records and share nothing they change. Every folder is
// watched for files written, moved, removed or changed in their attributes; after a notice only
// the files it named are looked at again. Every file is looked at when the watch cannot say
// what changed (a new calendar, lost notices, a folder that lies elsewhere after the mounts
// changed) and once the last such look has aged. While the root does not exist or cannot be
// opened, the nearest folder above it that can be is watched for the way to it
// (`CalendarFolderWayWatch`); a root that cannot be opened, or a folder on the way to it, is
// named with the reason, once in the log. A calendar whose folder cannot be opened is listed
// with the reason, and named once in the log. While the system has no room for a watch (another
// program took every inotify instance or watch the user may have), the folders' own times are
// looked at every second instead, and the watch is taken up again once there is room; that is
// said once in the log, and to whoever shows the store.
class CalendarFolderStore : public CalendarStore {
    Q_OBJECT
public:
    explicit CalendarFolderStore(QString root, QObject* parent = nullptr);
    ~CalendarFolderStore() override;

    // VANTOREL_CALENDAR_DIR when set, else $XDG_DATA_HOME/vantorel/calendars.
    static QString defaultRoot();
    // The folder to read at start: the default root, made (mode 0700) when it is the
    // application's own folder and missing. A folder named by the user is left to the user and
    // watched until it is made.
    static QString prepareRoot();
    // The user's own addresses from VANTOREL_USER_EMAILS (comma-separated).
    static QStringList addressesFromEnvironment();

    const QString& root() const { return m_root; }
    std::optional<QString> folder() const override { return m_root; }
    QStringList looseFiles() const override { return m_loose; }
    void setUserAddresses(const QStringList& addresses);
    // How long one look at every file serves further calls (a refresh asks several times).
    void setScanLifetime(int milliseconds) { m_scanLifetime = milliseconds; }
    // How long it serves while the watch covers every folder and has reported nothing.
    void setWatchedScanLifetime(int milliseconds) { m_watchedScanLifetime = milliseconds; }
    // Items held as a parsed record (the ones that ended before the window are not).
    qsizetype heldRecords() const;
    // Quiet time after the last change on disk before `changed` is sent.
    static constexpr int changeDelayMs = 300;
    // The workers that read files beside the coordinator, which reads too: one fewer than the
    // processors, and no more than this. Readers running side by side slow each other (the memory
    // and caches they share): on an idle 8-processor machine a first read of 10,000 files cost a
    // tenth to a third more processor time on seven workers than on three, to end about a tenth of
    // a second sooner.
    static constexpr int mostWorkers = 3;
    void setChangeDelay(int milliseconds) { m_debounce.setInterval(milliseconds); }

    CalendarAuthorizationStatus authorizationStatus(CalendarEntityType type) const override;
    // Why the root cannot be read, while it or a folder on the way to it cannot be opened.
    std::optional<QString> unavailableReason() const override;
    // Why the folder, or the way to it, is not watched, while the system has no room for it.
    std::optional<QString> unwatchedReason() const override;
    // How often the folders' own times are looked at while they are not watched.
    static constexpr int unwatchedLookMs = 1000;
    QCoro::Task<CalendarAccessResult> requestFullAccess(CalendarEntityType type) override;
    QList<CalendarStoreCalendar> calendars(CalendarEntityType type) override;
    // Looks at the folder on the workers when it may have changed, or when the window is not
    // expanded yet; the calls that follow at once then answer from what was taken over. Calls
    // made without it look at the folder themselves, on this thread and the workers.
    QCoro::Task<> prepareEvents(TimePoint start, TimePoint end, const QTimeZone& localZone) override;
    QList<CalendarStoreEvent> events(TimePoint start, TimePoint end, const QStringList& calendarIdentifiers,
        const QTimeZone& localZone) override;
    // The same answer, made on a worker from the folder as last looked at.
    QCoro::Task<QList<CalendarStoreEvent>> eventsElsewhere(TimePoint start, TimePoint end,
        QStringList calendarIdentifiers, QTimeZone localZone) override;
    QCoro::Task<QList<CalendarStoreReminder>> incompleteReminders(TimePoint start, TimePoint end,
        const QStringList& calendarIdentifiers, const QTimeZone& localZone) override;
    std::optional<CalendarStoreReminder> reminder(const QString& identifier) override;
    Fallible<> saveCompletedReminder(const QString& identifier, TimePoint completionDate) override;

    using Look = CalendarFolderLook;
    using Window = Look::Window;
    using Changes = Look::Changes;
    using Collection = Look::Collection;
    using FileKey = Look::FileKey;
    using Expanded = Look::Expanded;
    using FileEntry = Look::FileEntry;
    using FileBlock = Look::FileBlock;

signals:
    // A look at the folder was taken over.
    void looked();

private:
    struct Located {
        Collection* collection;
        FileBlock* block;
        FileEntry* file;
        // Where the file is read from.
        QString path() const { return block->pathOf(collection->path, size_t(file - block->files.data())); }
    };

    bool lookIsDue() const;
    // Brings the folder up to date for an answer about this window.
    void readyToAnswer(TimePoint start, TimePoint end, const QTimeZone& localZone);
    bool windowIsExpanded(double from, double to, const QTimeZone& zone) const;
    void ensureScanned();
    // A look at the folder from the last one; it takes over the changes reported meanwhile.
    std::shared_ptr<Look> newLook();
    void startLook();
    void finishRunningLook();
    void takeOver(const std::shared_ptr<Look>& look);
    // Logs each zone name a calendar's files use that nobody defines, once per calendar.
    void reportUnknownZones(const QList<std::pair<QString, QByteArray>>& zones);
    // Takes over why each file of the folder not read whole is not, and logs each file, and
    // each calendar whose folder cannot be read, once while it stays so.
    void noteSkipped(const Look& look);
    // Takes the calendar files a look at every file found at the root's top, and logs those not
    // named before.
    void noteLoose(QStringList loose);
    // Reads and parses one file found again; false when it could not be read whole (not kept).
    bool load(const Located& found);
    std::optional<Located> locate(const QString& identifier);
    CalendarStoreReminder reminderOf(const Collection& c, const FileEntry& f) const;
    // What lies at a folder's path: none, or the folder with its mount. Another folder there
    // (mounted over, bound over, unmounted, made anew) is another place.
    struct Place {
        quint64 mount = 0; // the mount's id where the system gives it
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Place&) const = default;
        static std::optional<Place> of(const QString& path);
    };
    void watch();
    // Opens the store's own inotify descriptor: 0, or the error of the refusal.
    int openNotices();
    // Takes over what the system refused last time the folders were watched (0: nothing), with
    // the folders whose times tell of a change meanwhile.
    void noteUnwatched(int refused, QStringList folders);
    // Every second while a watch is missing: takes it up where there is room now, and tells of a
    // change when a folder's times moved, or a file the last look read is no longer as it was
    // (written over in place, which leaves its folder's times as they were).
    void lookWhileUnwatched();
    // Whether a file of `collections` that was read is no longer as it was read. Runs on a worker.
    static bool filesChanged(const std::vector<Collection>& collections);
    // What lies at a folder's path, and when its names and attributes last changed: none, or the
    // folder's times.
    struct Times {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modified = 0; // in nanoseconds
        qint64 changed = 0;
        bool operator==(const Times&) const = default;
    };
    static QHash<QString, std::optional<Times>> timesOf(const QStringList& folders);
    void readNotices();
    // True when a folder watched, the root, or the folder watched while the root does not exist
    // lies elsewhere now (unmounted, mounted or bound over, made): the watch cannot say so.
    bool foldersMoved() const;
    void onMountsChanged();
    void onDiskChange();
    // Something changed that the watch did not name: the next look checks every file.
    void changedEverything();

    QString m_root;
    QString m_sourceTitle;
    QSet<QString> m_user;
    // The last look taken over; only read once made, so that looks and answers may share it.
    std::shared_ptr<const std::vector<Collection>> m_collections
        = std::make_shared<const std::vector<Collection>>();
    // Expansions made on this thread for records a look did not expand.
    QHash<const CalendarItemRecord*, std::shared_ptr<const Expanded>> m_extraExpanded;
    QHash<QString, QSet<QByteArray>> m_unknownZonesLogged; // by collection
    // Why each file not read whole is not, as a sentence, by collection and name ("work/a.ics"),
    // and why each collection whose folder cannot be read is not, by its name.
    QHash<QString, QString> m_skipped;
    QHash<QString, QStringList> m_skippedByCollection; // the same sentences, by collection
    QStringList m_loose; // calendar files at the root's top, as the last look at every file found
    QSet<QString> m_looseLogged; // the names of those the log has named
    QHash<QString, FileKey> m_handedOut; // file state of each reminder when `reminder` last read it

    // Looks: a change notice raises the change count; a look taken over records the count at its
    // start. The folder is current while they match and the look is young enough.
    quint64 m_changes = 1;
    quint64 m_lookedChanges = 0;
    Changes m_pending { true, {} }; // since the last look started
    QElapsedTimer m_lastLook;
    QElapsedTimer m_lastFullLook; // the last look at every file
    std::optional<Window> m_window; // the window last asked for
    std::optional<Window> m_expandedWindow; // the span the last look expanded
    std::optional<double> m_endedThrough; // the latest end of an event the last look let go
    std::shared_ptr<Look> m_running;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    QThreadPool m_coordinator;
    QThreadPool m_workers;

    // The last answer of `events`, given again while nothing in it changed.
    struct Chosen {
        const Collection* collection;
        const FileEntry* file;
        const CalendarItemRecord* record; // the entry's, or the item gathered from several
        ItemInstance instance;
    };
    struct LastEvents {
        std::shared_ptr<const std::vector<Collection>> snapshot; // keeps `chosen` valid
        QStringList calendars;
        QByteArray zone;
        std::vector<Chosen> chosen;
        QList<CalendarStoreEvent> events;
    } m_lastEvents;
    using ExtraExpanded = QHash<const CalendarItemRecord*, std::shared_ptr<const Expanded>>;
    // One answer of `events`, made from a snapshot with what the last answer kept.
    struct Answer {
        std::shared_ptr<const std::vector<Collection>> collections;
        LastEvents last;
        ExtraExpanded extra;
        QList<CalendarStoreEvent> make(
            TimePoint start, TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone& localZone);
    };
    quint64 m_answersAsked = 0;

    // The folder's access as last read, at the change count of then.
    static constexpr qint64 accessLifetimeMs = 10'000;
    struct Access {
        CalendarAuthorizationStatus status = CalendarAuthorizationStatus::notDetermined;
        quint64 changes = 0;
        QElapsedTimer read;
    };
    mutable std::optional<Access> m_access;

    int m_scanLifetime = 1000;
    int m_watchedScanLifetime = 10 * 60 * 1000;
    int m_notify = -1;
    QHash<int, QString> m_watches; // watch descriptor to folder
    QHash<int, QStringList> m_watchedCollections; // watch descriptor to the collections it shows
    // The place of the root and of each folder watched, as last watched (none: nothing there).
    QHash<QString, std::optional<Place>> m_places;
    // While the root does not exist or cannot be opened: the nearest folder above it that can be,
    // watched for the name that leads to the root.
    CalendarFolderWayWatch* m_way = nullptr;
    QString m_unreachable; // why the root cannot be read, as the way to it last said
    // While the system refuses a watch, why; the folders looked at instead, and their times as
    // last looked at (or at the start of the last look, which saw what came before).
    QString m_unwatched;
    QStringList m_unwatchedFolders;
    QHash<QString, std::optional<Times>> m_unwatchedTimes;
    QTimer m_unwatchedLook;
    bool m_filesLooked = false; // a worker looks at the files' times
    int m_mounts = -1; // the mount table, which signals its changes
    std::unique_ptr<QSocketNotifier> m_mountsNotifier;
    bool m_watchComplete = false;
    bool m_lookedPosted = false; // a report of a finished look is on its way
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_debounce;
};

} // namespace vantorel
