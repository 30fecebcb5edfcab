#pragma once

#include "calendar/CalendarItemRecord.h"
#include "calendar/CalendarTimeZones.h"
#include "calendar/UidDigest.h"
#include "platform/SmallFile.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <variant>
#include <vector>

namespace vantorel {

// One calendar or reminder list of the folder store with the table of its files: each file's
// entries, in blocks that looks share.
struct CalendarFolderCollection {
    struct FileKey {
        qint64 size = -1;
        qint64 modified = 0;
        qint64 statusChanged = 0;
        quint64 inode = 0;
        bool operator==(const FileKey&) const = default;

        static FileKey of(const struct stat& info);
        // The key a file keeps when it could not be read: a file too large or of another kind keeps
        // the one it has now, so that it is looked at again only when it changes; none for a file
        // that could not be opened or read, or kept changing, which the next look reads again.
        static std::optional<FileKey> afterFailure(const QString& path, const SmallFile::ReadFailure& failure);
    };
    // An item's instances for a span around a window, in one zone.
    struct Expanded {
        QByteArray zone;
        double from = 0;
        double to = 0;
        ItemExpansion expansion;

        static bool covers(const Expanded* e, double from, double to, const QByteArray& zone);
    };
    // One item of a file. A file holding several items has an entry for each, one after another
    // in one block: the first as the file's own, the others marked `further`.
    struct FileEntry {
        QString name; // once its block is made, a view of the block's `names`
        FileKey key;
        // Ten thousand files keep an entry each: the bits share one word.
        quint64 revision : 60 = 0; // new at every parse
        bool duplicate : 1 = false; // an earlier entry of the collection has its UID
        bool further : 1 = false; // not the first item of its file
        // Other entries of the collection have its UID: the item is gathered from all of them
        // (the collection's `gathered`), and none is let go.
        bool gathered : 1 = false;
        // The file (on its first entry) is not read whole: too large, unreadable, not iCalendar,
        // or an item of it passes a bound. The look that read it says why.
        bool skipped : 1 = false;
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

        // A revision no entry had before.
        static quint64 newRevision();
        // Gives the entry a new revision, in the bits it keeps (2^60 parses are never reached).
        void revise();
        // A record kept with the zones its times point into, so that the zones live as long as it does.
        static std::shared_ptr<const CalendarItemRecord> keptWith(
            CalendarItemRecord record, std::shared_ptr<const CalendarTimeZones> zones);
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

        // Brings what the block says of its files up to date, so that a look or an answer need not
        // go through them all.
        void summarize();
    };
    // An item whose entries stand in several files of a collection, gathered from all of them.
    struct Gathered {
        std::shared_ptr<const CalendarItemRecord> record;
        quint64 revision = 0;
    };

    QString name;
    QString path;
    QString title;
    // Why its folder cannot be read, as a sentence naming it; empty while it can. Such a
    // collection has no files, and is listed as what it held when last read.
    QString unreadable;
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

} // namespace vantorel
