/*
 * Turns a file's stat into a key that tells whether it changed, hands out revisions from one
 * counter shared by every thread, and keeps records alive together with the zones they point into.
 * Blocks summarize their entries so a look can skip walking files, and link targets are found by
 * binary search over index-sorted pairs. Gathered entries answer with the collection's merged
 * record and revision instead of their own.
 */
#include "calendar/CalendarFolderCollection.h"

#include <QFile>
#include <algorithm>
#include <atomic>

namespace vantorel {

namespace {

// Starts at 1, so no revision handed out equals the 0 of an entry never parsed.
std::atomic<quint64> nextRevision { 1 };

} // namespace

CalendarFolderCollection::FileKey CalendarFolderCollection::FileKey::of(const struct stat& info)
{
    // Times are in nanoseconds: 2 s and 5 ns give 2000000005. The change time and inode catch a
    // file replaced with the same size and modification time.
    return { qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
        qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec, quint64(info.st_ino) };
}

std::optional<CalendarFolderCollection::FileKey> CalendarFolderCollection::FileKey::afterFailure(
    const QString& path, const SmallFile::ReadFailure& failure)
{
    // None makes the next look read the file again; a too-large file or a non-regular one keeps
    // its current key.
    if (failure.kind == SmallFile::ReadError::missing || failure.kind == SmallFile::ReadError::changing
        || failure.systemError != 0)
        return std::nullopt;
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return of(info);
}

bool CalendarFolderCollection::Expanded::covers(const Expanded* e, double from, double to, const QByteArray& zone)
{
    // False for no expansion, an incomplete one, another zone or a narrower span: a span of 10 to
    // 20 covers 12 to 18 but not 5 to 18.
    return e && e->expansion.complete && e->zone == zone && e->from <= from && e->to >= to;
}

quint64 CalendarFolderCollection::FileEntry::newRevision()
{
    return nextRevision.fetch_add(1);
}

void CalendarFolderCollection::FileEntry::revise()
{
    // Masked to the low 60 bits so it fits the bit-field.
    revision = newRevision() & ((quint64(1) << 60) - 1);
}

std::shared_ptr<const CalendarItemRecord> CalendarFolderCollection::FileEntry::keptWith(
    CalendarItemRecord record, std::shared_ptr<const CalendarTimeZones> zones)
{
    struct Kept {
        std::shared_ptr<const CalendarTimeZones> zones; // first, so freed after the record
        CalendarItemRecord record;
    };
    const auto kept = std::make_shared<const Kept>(Kept { std::move(zones), std::move(record) });
    // The pointer shows the record but owns all of Kept, so the zones outlive it.
    return { kept, &kept->record };
}

void CalendarFolderCollection::FileBlock::summarize()
{
    endedThrough.reset();
    hasEvents = false;
    hasTodos = false;
    events.clear();
    for (size_t i = 0; i < files.size(); ++i) {
        const FileEntry& entry = files[i];
        if (const auto* ended = entry.ended())
            endedThrough = std::max(endedThrough.value_or(ended->end), ended->end);
        if (entry.duplicate || (!entry.record() && !entry.ended())) continue;
        const bool todo = entry.record() && entry.record()->isTodo;
        (todo ? hasTodos : hasEvents) = true;
        if (entry.record() && !todo) events.push_back(quint32(i));
    }
    events.shrink_to_fit();
}

const std::shared_ptr<const CalendarItemRecord>& CalendarFolderCollection::recordOf(const FileEntry& f) const
{
    if (f.gathered && gathered && f.record()) {
        const auto found = gathered->constFind(UidDigest::of(f.record()->uid));
        if (found != gathered->cend()) return found->record;
    }
    return f.record();
}

quint64 CalendarFolderCollection::revisionOf(const FileEntry& f) const
{
    if (f.gathered && gathered && f.record()) {
        const auto found = gathered->constFind(UidDigest::of(f.record()->uid));
        if (found != gathered->cend()) return found->revision;
    }
    return f.revision;
}

const QString& CalendarFolderCollection::FileBlock::targetOf(size_t file) const
{
    static const QString none;
    // Needs `targets` sorted by file index.
    const auto found = std::lower_bound(targets.cbegin(), targets.cend(), file,
        [](const std::pair<quint32, QString>& t, size_t index) { return t.first < index; });
    return found != targets.cend() && found->first == file ? found->second : none;
}

QString CalendarFolderCollection::FileBlock::pathOf(const QString& folder, size_t file) const
{
    const QString& target = targetOf(file);
    return target.isEmpty() ? folder + u'/' + files[file].name : target;
}

} // namespace vantorel
