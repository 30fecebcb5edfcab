#pragma once

#include "platform/CalendarStore.h"
#include "calendar/CalendarItemRecord.h"
#include "calendar/CalendarTimeZones.h"
#include "calendar/UidDigest.h"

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
// skipped; the rest is kept.
//
// Looking at the folder (listing, reading, parsing, and expanding the items for the window last
// asked) runs on a pool of worker threads; its result is taken over on the main thread. The
// workers read the folder and the records and share nothing they change. Every folder is
// watched for files written, moved, removed or changed in their attributes; after a notice only
// the files it named are looked at again. Every file is looked at when the watch cannot say
// what changed (a new calendar, lost notices) and once the last such look has aged.
class CalendarFolderStore : public CalendarStore {
    Q_OBJECT
public:
    explicit CalendarFolderStore(QString root, QObject* parent = nullptr);
    ~CalendarFolderStore() override;

    // VANTOREL_CALENDAR_DIR when set, else $XDG_DATA_HOME/vantorel/calendars.
    static QString defaultRoot();
    // The user's own addresses from VANTOREL_USER_EMAILS (comma-separated).
    static QStringList addressesFromEnvironment();

    const QString& root() const { return m_root; }
    std::optional<QString> folder() const override { return m_root; }
    void setUserAddresses(const QStringList& addresses);
    // How long one look at every file serves further calls (a refresh asks several times).
    void setScanLifetime(int milliseconds) { m_scanLifetime = milliseconds; }
    // How long it serves while the watch covers every folder and has reported nothing.
    void setWatchedScanLifetime(int milliseconds) { m_watchedScanLifetime = milliseconds; }
    // Items held as a parsed record (the ones that ended before the window are not).
    qsizetype heldRecords() const;
    // Quiet time after the last change on disk before `changed` is sent.
    void setChangeDelay(int milliseconds) { m_debounce.setInterval(milliseconds); }

    int authorizationStatus(CalendarEntityType type) const override;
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

    struct FileKey {
        qint64 size = -1;
        qint64 modified = 0;
        qint64 statusChanged = 0;
        quint64 inode = 0;
        bool operator==(const FileKey&) const = default;
    };
    // An item's instances for a span around a window, in one zone.
    struct Expanded {
        QByteArray zone;
        double from = 0;
        double to = 0;
        ItemExpansion expansion;
    };
    // One item of a file. A file holding several items has an entry for each, one after another
    // in one block: the first as the file's own, the others marked `further`.
    struct FileEntry {
        QString name; // once its block is made, a view of the block's `names`
        FileKey key;
        // Ten thousand files keep an entry each: the bits share one word.
        quint64 revision : 61 = 0; // new at every parse
        bool duplicate : 1 = false; // an earlier entry of the collection has its UID
        bool further : 1 = false; // not the first item of its file
        // Other entries of the collection have its UID: the item is gathered from all of them
        // (the collection's `gathered`), and none is let go.
        bool gathered : 1 = false;
        // A file read and kept as its record (which keeps the zones it points into alive) and
        // its instances.
        struct Held {
            std::shared_ptr<const CalendarItemRecord> record; // none when unreadable or not an item
            std::shared_ptr<const Expanded> expanded;
        };
        // An event whose every instance ended before the window a look expanded keeps no
        // record, only what the listing needs; it is read again when a window reaches back.
        // Most files of a calendar gathered over years are such: kept small.
        struct Ended {
            UidDigest uid;
            double end = 0;
        };
        std::variant<Held, Ended> state;

        // The record held; none when the file is not kept as one.
        const std::shared_ptr<const CalendarItemRecord>& record() const
        {
            static const std::shared_ptr<const CalendarItemRecord> none;
            const Held* h = std::get_if<Held>(&state);
            return h ? h->record : none;
        }
        const Held* held() const { return std::get_if<Held>(&state); }
        Held* held() { return std::get_if<Held>(&state); }
        const Ended* ended() const { return std::get_if<Ended>(&state); }
    };
    // A run of a collection's files, shared between looks: a look after a notice makes new
    // blocks only where the files it names lie and keeps the others, so that one file changed
    // among thousands costs what that file and its block cost.
    struct FileBlock {
        std::vector<FileEntry> files; // sorted by name
        // The files' names one after another, which their entries' names view: ten thousand
        // files then make no string each. Never changed once made; copies of the block share it.
        QString names;
        // What a look reads of the block without going through its files.
        std::vector<quint32> uids; // hashes of the files' UIDs, sorted
        std::vector<quint32> events; // the events held as records and not duplicates, by index
        std::optional<double> endedThrough; // the latest end of an event let go
        // The resolved path of each file that is a link inside the root, by index: few files are,
        // and ten thousand entries would each keep room for one.
        std::vector<std::pair<quint32, QString>> targets;
        // Empty when the file is not a link.
        const QString& targetOf(size_t file) const;
        // Where the file is read from: its target, or its name in `folder`.
        QString pathOf(const QString& folder, size_t file) const;
        // The index after the last entry of the file whose first entry is at `first`.
        size_t fileEnd(size_t first) const
        {
            size_t end = first + 1;
            while (end < files.size() && files[end].further)
                ++end;
            return end;
        }
        // A file is a link, whose target the watch does not see.
        bool linked() const { return !targets.empty(); }
        bool hasEvents = false;
        bool hasTodos = false;
    };
    // An item whose entries stand in several files of a collection, gathered from all of them.
    struct Gathered {
        std::shared_ptr<const CalendarItemRecord> record;
        quint64 revision = 0;
    };
    struct Collection {
        QString name;
        QString path;
        QString title;
        bool writable = false;
        bool hasEvents = false;
        bool hasTodos = false;
        std::vector<std::shared_ptr<const FileBlock>> blocks; // in name order, none empty
        // The items of UIDs held by several entries; none while there are none (most folders).
        std::shared_ptr<const QHash<UidDigest, Gathered>> gathered;
        // The record an entry's item is read from: the gathered one where the entry is gathered.
        const std::shared_ptr<const CalendarItemRecord>& recordOf(const FileEntry& f) const;
        quint64 revisionOf(const FileEntry& f) const;
    };
    struct Window {
        QTimeZone zone;
        double from = 0;
        double to = 0;
        bool operator==(const Window&) const = default;
    };
    // What changed on disk since the last look started, as the watch reported it: the names of
    // files in each collection, or anything at all.
    struct Changes {
        bool everything = false;
        QHash<QString, QSet<QString>> files; // by collection name
    };
    struct Look;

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
    // Reads and parses one file found again; false when it could not be read whole (not kept).
    bool load(const Located& found);
    std::optional<Located> locate(const QString& identifier);
    CalendarStoreReminder reminderOf(const Collection& c, const FileEntry& f) const;
    void watch();
    void readNotices();
    // True when a folder watched is gone or another file system lies there now (unmounted, or
    // mounted over): the watch cannot say so.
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
        int status = 0;
        quint64 changes = 0;
        QElapsedTimer read;
    };
    mutable std::optional<Access> m_access;

    int m_scanLifetime = 1000;
    int m_watchedScanLifetime = 10 * 60 * 1000;
    int m_notify = -1;
    QHash<int, QString> m_watches; // watch descriptor to folder
    QHash<int, QStringList> m_watchedCollections; // watch descriptor to the collections it shows
    QHash<QString, quint64> m_watchedDevices; // the device of each folder watched, when watched
    int m_mounts = -1; // the mount table, which signals its changes
    std::unique_ptr<QSocketNotifier> m_mountsNotifier;
    bool m_watchComplete = false;
    bool m_lookedPosted = false; // a report of a finished look is on its way
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_debounce;
};

} // namespace vantorel
