#pragma once

#include "platform/CalendarStore.h"
#include "platform/linux/CalendarItemRecord.h"
#include "platform/linux/CalendarTimeZones.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <memory>
#include <vector>

namespace vantorel {

// The calendar store over a folder of iCalendar collections as calendar sync tools write them:
// one sub-folder per calendar or reminder list, one .ics file per item, optional "displayname"
// file. Each file is parsed once and kept as a compact record until its size, time or inode
// changes. Files that cannot be read are skipped; the rest is kept.
class LinuxCalendarStore : public CalendarStore {
    Q_OBJECT
public:
    explicit LinuxCalendarStore(QString root, QObject* parent = nullptr);
    ~LinuxCalendarStore() override;

    // VANTOREL_CALENDAR_DIR when set, else $XDG_DATA_HOME/vantorel/calendars.
    static QString defaultRoot();
    // The user's own addresses from VANTOREL_USER_EMAILS (comma-separated).
    static QStringList addressesFromEnvironment();

    const QString& root() const { return m_root; }
    void setUserAddresses(const QStringList& addresses);
    // How long one look at every file serves further calls (a refresh asks several times).
    void setScanLifetime(int milliseconds) { m_scanLifetime = milliseconds; }
    // How long it serves while the folder watch covers every folder and has reported nothing: a
    // file rewritten in place (not replaced) is not reported by the watch, so it is seen at the
    // next full look at most this late.
    void setWatchedScanLifetime(int milliseconds) { m_watchedScanLifetime = milliseconds; }
    // Quiet time after the last change on disk before `changed` is sent.
    void setChangeDelay(int milliseconds) { m_debounce.setInterval(milliseconds); }

    int authorizationStatus(CalendarEntityType type) const override;
    QCoro::Task<CalendarAccessResult> requestFullAccess(CalendarEntityType type) override;
    QList<CalendarStoreCalendar> calendars(CalendarEntityType type) override;
    QList<CalendarStoreEvent> events(TimePoint start, TimePoint end, const QStringList& calendarIdentifiers,
        const QTimeZone& localZone) override;
    QCoro::Task<QList<CalendarStoreReminder>> incompleteReminders(TimePoint start, TimePoint end,
        const QStringList& calendarIdentifiers, const QTimeZone& localZone) override;
    std::optional<CalendarStoreReminder> reminder(const QString& identifier) override;
    std::expected<void, QString> saveCompletedReminder(
        const QString& identifier, TimePoint completionDate) override;

private:
    struct FileKey {
        qint64 size = -1;
        qint64 modified = 0;
        qint64 statusChanged = 0;
        quint64 inode = 0;
        bool operator==(const FileKey&) const = default;
    };
    struct FileEntry {
        QString name;
        QString path; // resolved
        FileKey key;
        std::shared_ptr<const CalendarItemRecord> record; // none when unreadable or not an item
        bool duplicate = false; // another file of the collection has its UID
    };
    struct Collection {
        QString name;
        QString path;
        QString title;
        bool writable = false;
        bool hasEvents = false;
        bool hasTodos = false;
        std::vector<FileEntry> files;
    };
    struct Located {
        Collection* collection;
        FileEntry* file;
    };

    void ensureScanned();
    void scan();
    // Reads and parses one file; false when it could not be read whole (not kept).
    bool load(FileEntry& entry);
    std::optional<QString> resolveInside(const QString& path) const;
    std::optional<Located> locate(const QString& identifier);
    CalendarStoreReminder reminderOf(const Collection& c, const FileEntry& f) const;
    void watch();
    void onDiskChange();

    QString m_root;
    QString m_sourceTitle;
    QSet<QString> m_user;
    CalendarTimeZones m_zones;
    std::vector<Collection> m_collections;
    QHash<QString, std::pair<size_t, size_t>> m_index;
    QHash<QString, FileKey> m_handedOut; // file state of each reminder when `reminder` last read it
    QElapsedTimer m_lastScan;
    bool m_dirty = true;
    bool m_watchComplete = false;
    int m_scanLifetime = 1000;
    int m_watchedScanLifetime = 10 * 60 * 1000;
    QFileSystemWatcher m_watcher;
    QTimer m_debounce;
};

} // namespace vantorel
