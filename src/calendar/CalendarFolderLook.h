#pragma once

#include "calendar/CalendarFolderCollection.h"

#include <QSet>
#include <QThreadPool>
#include <QTimeZone>
#include <atomic>

namespace vantorel {

// One look at the folder, made on a worker from copies: nothing in it is shared with the store
// but the records, which are only read.
struct CalendarFolderLook {
    using Collection = CalendarFolderCollection;
    using FileKey = Collection::FileKey;
    using Expanded = Collection::Expanded;
    using FileEntry = Collection::FileEntry;
    using FileBlock = Collection::FileBlock;
    using Gathered = Collection::Gathered;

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

    // The names in a folder but its hidden ones, sorted.
    static QStringList entriesOf(const QString& folder);
    // Lowers the thread calling to the policy of a look's workers.
    static void yieldToTheMainThread();

    QString root;
    QSet<QString> user;
    std::shared_ptr<const std::vector<Collection>> previous;
    std::optional<Window> window; // with the margins added
    std::optional<Window> previousWindow; // the one the previous look expanded
    // The files the watch named since the previous look; none when every file is to be checked.
    std::optional<QHash<QString, QSet<QString>>> only;
    std::shared_ptr<std::atomic_bool> cancelled;
    quint64 changes = 0;
    bool applied = false;

    bool readable = false;
    bool everyFile = false; // every file was looked at
    std::vector<Collection> collections;
    std::optional<double> endedThrough;
    // The zones named in files read that neither the system nor the file knows, by collection.
    QList<std::pair<QString, QByteArray>> unknownZones;
    // Why each file this look read is not read whole, as a sentence, by its collection and name
    // ("work/export.ics").
    QHash<QString, QString> skipped;
    // The calendar files at the root's top, which no calendar holds (a look at every file).
    QStringList loose;

    void run(QThreadPool& workers);

private:
    // A file's place in a block this look made.
    struct Place {
        size_t collection;
        FileBlock* block;
        size_t file;
    };
    void list(QThreadPool& workers);
    void readListed(QThreadPool& workers);
    // What reading a file gives besides its first item's entry.
    struct Read {
        std::vector<FileEntry> further; // the file's other items
        QList<QByteArray> unknownZones;
        QString skipped; // why the file is not read whole, the end of a sentence about it
    };
    Read read(const QString& path, FileEntry& entry, const std::shared_ptr<CalendarTimeZones>& zones);
    void hold(FileEntry& entry, CalendarItemRecord record, const std::shared_ptr<CalendarTimeZones>& zones) const;
    void placeFurtherItems(std::vector<Read>& reads);
    void expand(FileEntry& entry) const;
    void expandKept(QThreadPool& workers);
    void judgeDuplicates();
    void judgeEveryUid();
    void judgeAgain(const QList<UidDigest>& uids);
    // Gathers the item of a UID from its entries in collection `ci` (block and file indices, in
    // the collection's order), reading again those let go.
    Gathered gather(size_t ci, const UidDigest& uid, const std::vector<std::pair<size_t, size_t>>& members);
    void readAgainWhole(size_t ci, size_t bi, size_t fi, const UidDigest& uid);
    void summarize();
    FileBlock& blockFor(Collection& c);
    FileBlock& ownBlock(size_t ci, size_t bi);
    struct Listed {
        QString target;
        FileKey key;
    };
    void listAll(QThreadPool& workers);
    bool listChanged();
    std::optional<Listed> find(const QString& folder, int dirFd, const QString& fileName) const;
    // `fileName` is a string of its own (see ownName); the file's entries of the last look, if
    // any, start at `sameIndex` of `sameBlock`.
    void add(Collection& c, const QString& fileName, const std::optional<Listed>& found,
        const FileBlock* sameBlock = nullptr, size_t sameIndex = 0);
    // Keeps the entries of a file from the last look, or reads it again where one of its events
    // let go is to be read again. `name` is the file's name as a string of its own (see ownName).
    void keepFile(Collection& c, const FileBlock& same, size_t index, const QString& name);
    void keep(Collection& c, const FileEntry& same, const QString& name, const QString& target);
    void readAgain(Collection& c, const QString& name, const QString& target, FileKey key);

    // Files to parse and records to expand.
    std::vector<Place> m_toParse;
    std::vector<Place> m_toExpand;
    // The blocks this look made (the others are the previous look's), by collection index.
    std::vector<std::pair<size_t, std::shared_ptr<FileBlock>>> m_made;
    QHash<const FileBlock*, FileBlock*> m_mine;
    // Files a look puts in one block: the blocks of a folder of thousands stay many and small, so
    // that a change copies little, and few enough that keeping a look's blocks costs little.
    static constexpr size_t blockFiles = 128;
    size_t m_room = blockFiles; // files a block made now takes
    // The UIDs whose files are judged again for duplicates (a few); none: every UID.
    std::optional<QList<UidDigest>> m_judged;
    QByteArray m_zoneId;
    bool m_windowMoved = true;
};

} // namespace vantorel
