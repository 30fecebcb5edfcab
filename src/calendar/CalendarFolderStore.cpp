#include "calendar/CalendarFolderStore.h"

#include "calendar/CalendarItemParser.h"
#include "calendar/CalendarRecordItems.h"
#include "calendar/ReminderCompletion.h"
#include "platform/PlatformLog.h"
#include "platform/SmallFile.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <qcoro/qcorofuture.h>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <latch>
#include <libical/ical.h>
#include <pthread.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

namespace {

const QString eventPrefix = QStringLiteral("events/");
const QString taskPrefix = QStringLiteral("tasks/");
constexpr qsizetype maximumTitleBytes = 4096;
constexpr qsizetype maximumTitleCharacters = 256;

QString displayName(const QString& folder)
{
    const auto read = SmallFile::readSnapshot(folder + QStringLiteral("/displayname"), maximumTitleBytes);
    if (!read) return {};
    const QString text = QString::fromUtf8(read->bytes);
    QString line;
    for (QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) break;
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format) continue;
        line.append(c);
    }
    line = line.trimmed();
    if (line.size() > maximumTitleCharacters) line = line.left(maximumTitleCharacters);
    if (!line.isEmpty() && line.back().isHighSurrogate()) line.chop(1);
    return line;
}

QStringList entriesOf(const QString& folder)
{
    QStringList names;
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir) return names;
    while (const dirent* d = ::readdir(dir)) {
        if (d->d_name[0] == '.') continue;
        names.append(QFile::decodeName(d->d_name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<QString> resolveInside(const QString& root, const QString& path)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (canonicalRoot.isEmpty() || resolved.isEmpty()) return std::nullopt;
    if (!resolved.startsWith(canonicalRoot + u'/')) return std::nullopt;
    return resolved;
}

CalendarFolderStore::FileKey keyOf(const struct stat& info)
{
    return { qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
        qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec, quint64(info.st_ino) };
}

// The key a file keeps when it could not be read: a file too large or of another kind keeps the
// one it has now, so that it is looked at again only when it changes; none for a file that could
// not be opened or read, or kept changing, which the next look reads again.
std::optional<CalendarFolderStore::FileKey> keyAfterFailure(
    const QString& path, const SmallFile::ReadFailure& failure)
{
    if (failure.kind == SmallFile::ReadError::missing || failure.kind == SmallFile::ReadError::changing
        || failure.systemError != 0)
        return std::nullopt;
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return keyOf(info);
}

bool rootIsReadable(const QString& root)
{
    const QByteArray native = QFile::encodeName(root);
    struct stat info { };
    return ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && ::access(native.constData(), R_OK | X_OK) == 0;
}

// Instances are expanded for a day either side of the asked window, so that the refreshes of the
// next hours find them; a new look expands again before the window leaves that span.
constexpr double expansionMargin = 86'400;
constexpr double expandAhead = 6 * 3600;

bool covers(const CalendarFolderStore::Expanded* e, double from, double to, const QByteArray& zone)
{
    return e && e->expansion.complete && e->zone == zone && e->from <= from && e->to >= to;
}

std::atomic<quint64> nextRevision { 1 };

// Workers run under the batch policy: the scheduler treats them as processor-bound work that
// never preempts another thread when it wakes, so that a look never holds back the main thread's
// event loop, while they keep an ordinary share of the processor beside other programs (a lower
// nice value let a busy machine starve a cold read for seconds).
void yieldToTheMainThread()
{
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
    const sched_param unprioritised { };
    (void)::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &unprioritised);
}

// Runs `work(0 … count-1)` on this thread and the pool's threads at once; returns when all ran.
template <typename Work> void inParallel(QThreadPool& pool, qsizetype count, const Work& work)
{
    std::atomic<qsizetype> next { 0 };
    auto drain = [&] {
        for (qsizetype i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            work(i);
    };
    const qsizetype helpers = std::min<qsizetype>(pool.maxThreadCount(), count - 1);
    if (helpers <= 0) {
        drain();
        return;
    }
    std::latch done(helpers);
    for (qsizetype h = 0; h < helpers; ++h) {
        pool.start([&] {
            yieldToTheMainThread();
            drain();
            done.count_down();
        });
    }
    drain();
    done.wait();
}

// What an event keeps when every instance of it ended before the window: calendars gather years
// of past events, and the window only moves on. Called on the thread that may read the record's
// zones.
std::optional<CalendarFolderStore::FileEntry::Ended> endedBefore(
    const CalendarItemRecord& record, const std::optional<CalendarFolderStore::Window>& window)
{
    if (!window || record.isTodo) return std::nullopt;
    const auto end = record.finalEnd(window->zone);
    if (!end || *end >= window->from) return std::nullopt;
    return CalendarFolderStore::FileEntry::Ended { UidDigest::of(record.uid), *end };
}

// A record kept with the zones its times point into, so that the zones live as long as it does.
std::shared_ptr<const CalendarItemRecord> keptWith(CalendarItemRecord record, std::shared_ptr<const CalendarTimeZones> zones)
{
    struct Kept {
        std::shared_ptr<const CalendarTimeZones> zones; // first, so freed after the record
        CalendarItemRecord record;
    };
    const auto kept = std::make_shared<const Kept>(Kept { std::move(zones), std::move(record) });
    return { kept, &kept->record };
}

// The UID a file is judged by; none for a file that is not an item.
std::optional<UidDigest> uidOf(const CalendarFolderStore::FileEntry& entry)
{
    if (const auto& record = entry.record()) return UidDigest::of(record->uid);
    if (const auto* ended = entry.ended()) return ended->uid;
    return std::nullopt;
}

// Files a look puts in one block: the blocks of a folder of thousands stay many and small, so
// that a change copies little, and few enough that keeping a look's blocks costs little.
constexpr size_t blockFiles = 128;

// What a block says of its files, so that a look or an answer need not go through them all.
void summarizeBlock(CalendarFolderStore::FileBlock& block)
{
    block.endedThrough.reset();
    block.hasEvents = false;
    block.hasTodos = false;
    block.events.clear();
    for (size_t i = 0; i < block.files.size(); ++i) {
        const CalendarFolderStore::FileEntry& entry = block.files[i];
        if (const auto* ended = entry.ended())
            block.endedThrough = std::max(block.endedThrough.value_or(ended->end), ended->end);
        if (entry.duplicate || (!entry.record() && !entry.ended())) continue;
        const bool todo = entry.record() && entry.record()->isTodo;
        (todo ? block.hasTodos : block.hasEvents) = true;
        if (entry.record() && !todo) block.events.push_back(quint32(i));
    }
    block.events.shrink_to_fit();
}

// Puts the names of a block made by a look into one string that its entries view.
void poolNames(CalendarFolderStore::FileBlock& block)
{
    qsizetype size = 0;
    for (const auto& entry : block.files)
        if (!entry.further) size += entry.name.size();
    QString names;
    names.reserve(size);
    for (const auto& entry : block.files)
        if (!entry.further) names += entry.name;
    qsizetype at = 0;
    QString last;
    for (auto& entry : block.files) {
        if (entry.further) {
            entry.name = last; // the file's further items view its name
            continue;
        }
        const qsizetype length = entry.name.size();
        entry.name = QString::fromRawData(names.constData() + at, length);
        last = entry.name;
        at += length;
    }
    block.names = std::move(names);
}

// A name of its own for an entry taken from a block into one being made: the block it comes
// from, whose names it views, may go before the look is done.
QString ownName(const QString& name)
{
    return QString(name.constData(), name.size());
}

// Lets an event's record go when it ended before the window.
void letGoIfEnded(CalendarFolderStore::FileEntry& entry, const std::optional<CalendarFolderStore::Window>& window)
{
    if (!entry.record()) return;
    auto ended = endedBefore(*entry.record(), window);
    if (!ended) return;
    entry.state = std::move(*ended);
}

// How the store names an item: its calendar and file ("work/event-1.ics"); a file's further items
// add their UID ("work/export.ics#UID"), or their place in the file when they have none.
QString itemIdentifier(const CalendarFolderStore::Collection& c, const CalendarFolderStore::FileEntry& f)
{
    const QString file = c.name + u'/' + f.name;
    if (!f.further) return file;
    if (f.record() && !f.record()->uid.isEmpty()) return file + u'#' + f.record()->uid;
    qsizetype place = 0;
    for (const CalendarFolderStore::FileEntry* p = &f; p->further; --p)
        ++place;
    return file + u'#' + QString::number(place);
}

// Whether an entry of a file is the item named by `part` (see itemIdentifier); `place` is its
// place in the file.
bool isPart(const CalendarFolderStore::FileEntry& f, size_t place, QStringView part)
{
    if (f.record() && !f.record()->uid.isEmpty()) return f.record()->uid == part;
    return QString::number(place) == part;
}

} // namespace

const std::shared_ptr<const CalendarItemRecord>& CalendarFolderStore::Collection::recordOf(const FileEntry& f) const
{
    if (f.gathered && gathered && f.record()) {
        const auto found = gathered->constFind(UidDigest::of(f.record()->uid));
        if (found != gathered->cend()) return found->record;
    }
    return f.record();
}

quint64 CalendarFolderStore::Collection::revisionOf(const FileEntry& f) const
{
    if (f.gathered && gathered && f.record()) {
        const auto found = gathered->constFind(UidDigest::of(f.record()->uid));
        if (found != gathered->cend()) return found->revision;
    }
    return f.revision;
}

const QString& CalendarFolderStore::FileBlock::targetOf(size_t file) const
{
    static const QString none;
    const auto found = std::lower_bound(targets.cbegin(), targets.cend(), file,
        [](const std::pair<quint32, QString>& t, size_t index) { return t.first < index; });
    return found != targets.cend() && found->first == file ? found->second : none;
}

QString CalendarFolderStore::FileBlock::pathOf(const QString& folder, size_t file) const
{
    const QString& target = targetOf(file);
    return target.isEmpty() ? folder + u'/' + files[file].name : target;
}

// One look at the folder, made on a worker from copies: nothing in it is shared with the store
// but the records, which are only read.
struct CalendarFolderStore::Look {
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
    size_t m_room = blockFiles; // files a block made now takes
    // The UIDs whose files are judged again for duplicates (a few); none: every UID.
    std::optional<QList<UidDigest>> m_judged;
    QByteArray m_zoneId;
    bool m_windowMoved = true;
};

// The file as the listing finds it: a calendar file that is a regular file, or a link to one
// inside the root; none for anything else or a file that is gone.
std::optional<CalendarFolderStore::Look::Listed> CalendarFolderStore::Look::find(
    const QString& folder, int dirFd, const QString& fileName) const
{
    if (!fileName.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive)) return std::nullopt;
    const QByteArray nativeName = QFile::encodeName(fileName);
    struct stat info { };
    if (::fstatat(dirFd, nativeName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    Listed listed;
    if (S_ISLNK(info.st_mode)) {
        auto inside = resolveInside(root, folder + u'/' + fileName);
        if (!inside || ::stat(QFile::encodeName(*inside).constData(), &info) != 0) return std::nullopt;
        listed.target = *inside;
    }
    if (!S_ISREG(info.st_mode)) return std::nullopt;
    listed.key = keyOf(info);
    return listed;
}

// Adds the file found to `c` (the last of `collections`): the entry of the last look when nothing
// changed, else one to read.
void CalendarFolderStore::Look::add(Collection& c, const QString& fileName, const std::optional<Listed>& found,
    const FileBlock* sameBlock, size_t sameIndex)
{
    if (!found) return;
    const FileEntry* same = sameBlock ? &sameBlock->files[sameIndex] : nullptr;
    if (same && same->name == fileName && same->key == found->key && sameBlock->targetOf(sameIndex) == found->target) {
        keepFile(c, *sameBlock, sameIndex, fileName);
        return;
    }
    readAgain(c, fileName, found->target, found->key);
}

void CalendarFolderStore::Look::keepFile(Collection& c, const FileBlock& same, size_t index, const QString& name)
{
    const size_t end = same.fileEnd(index);
    const QString& target = same.targetOf(index);
    for (size_t i = index; i < end; ++i) {
        if (same.files[i].ended() && window && same.files[i].ended()->end >= window->from) {
            readAgain(c, name, target, same.files[index].key);
            return;
        }
    }
    for (size_t i = index; i < end; ++i)
        keep(c, same.files[i], name, target);
}

void CalendarFolderStore::Look::readAgain(Collection& c, const QString& name, const QString& target, FileKey key)
{
    FileEntry entry;
    entry.name = name;
    entry.key = key;
    FileBlock& block = blockFor(c);
    if (!target.isEmpty()) block.targets.emplace_back(quint32(block.files.size()), target);
    if (key.size <= CalendarItemParser::maximumFileBytes)
        m_toParse.push_back({ collections.size() - 1, &block, block.files.size() });
    block.files.push_back(std::move(entry));
}

// The block the next file of `c` (the last of `collections`) goes into: the last block while
// this look made it and it has room, else a new one.
CalendarFolderStore::FileBlock& CalendarFolderStore::Look::blockFor(Collection& c)
{
    if (!m_made.empty() && !c.blocks.empty() && c.blocks.back() == m_made.back().second
        && m_made.back().second->files.size() < m_room)
        return *m_made.back().second;
    auto block = std::make_shared<FileBlock>();
    block->files.reserve(blockFiles);
    c.blocks.push_back(block);
    m_made.push_back({ collections.size() - 1, block });
    m_mine.insert(block.get(), block.get());
    return *block;
}

// A block of collection `ci` this look may change: its own, or a copy of the previous look's
// put in its place.
CalendarFolderStore::FileBlock& CalendarFolderStore::Look::ownBlock(size_t ci, size_t bi)
{
    auto& slot = collections[ci].blocks[bi];
    if (FileBlock* mine = m_mine.value(slot.get())) return *mine;
    auto block = std::make_shared<FileBlock>(*slot);
    slot = block;
    m_made.push_back({ ci, block });
    m_mine.insert(block.get(), block.get());
    return *block;
}

// Keeps the entry of the last look, letting it go or expanding it again when the window moved;
// an event let go is read again when the window reaches back to it.
void CalendarFolderStore::Look::keep(Collection& c, const FileEntry& same, const QString& name, const QString& target)
{
    // A file's further items go where its first went, however full that block is.
    FileBlock& block = same.further ? *m_made.back().second : blockFor(c);
    if (!target.isEmpty()) block.targets.emplace_back(quint32(block.files.size()), target);
    block.files.push_back(same);
    FileEntry& entry = block.files.back();
    entry.name = name;
    if (!m_windowMoved) return;
    if (entry.record() && !entry.record()->usesFileZone() && !entry.gathered) letGoIfEnded(entry, window);
    if (window && entry.record() && !entry.record()->isTodo
        && !covers(entry.held()->expanded.get(), window->from, window->to, m_zoneId)
        && !entry.record()->usesFileZone())
        m_toExpand.push_back({ collections.size() - 1, &block, block.files.size() - 1 });
}

// Lists the root and every collection, and looks at each file.
void CalendarFolderStore::Look::listAll(QThreadPool& workers)
{
    QHash<QString, const Collection*> previousByName;
    for (const Collection& c : *previous)
        previousByName.insert(c.name, &c);
    for (const QString& name : entriesOf(root)) {
        if (cancelled->load()) return;
        const QString path = root + u'/' + name;
        struct stat link { };
        if (::lstat(QFile::encodeName(path).constData(), &link) != 0) continue;
        QString folder = path;
        if (S_ISLNK(link.st_mode)) {
            auto inside = resolveInside(root, path);
            if (!inside) continue;
            folder = *inside;
        }
        if (!QFileInfo(folder).isDir()) continue;
        const QByteArray nativeFolder = QFile::encodeName(folder);
        const int dirFd = ::open(nativeFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0) continue;
        collections.emplace_back();
        Collection& c = collections.back();
        c.name = name;
        c.path = folder;
        c.title = displayName(folder);
        if (c.title.isEmpty()) c.title = name;
        c.writable = ::access(nativeFolder.constData(), W_OK | X_OK) == 0;

        // Both listings are sorted by name: walk the old one alongside to find unchanged files.
        const Collection* old = previousByName.value(name);
        size_t oldBlock = 0;
        size_t oldIndex = 0;
        auto oldFile = [&]() -> const FileEntry* {
            return old && oldBlock < old->blocks.size() ? &old->blocks[oldBlock]->files[oldIndex] : nullptr;
        };
        const auto fileNames = entriesOf(folder);
        // The files are looked at on every thread: a folder holds thousands.
        std::vector<std::optional<Listed>> found(size_t(fileNames.size()));
        constexpr qsizetype batch = 256;
        inParallel(workers, (fileNames.size() + batch - 1) / batch, [&](qsizetype b) {
            const qsizetype end = std::min(fileNames.size(), (b + 1) * batch);
            for (qsizetype i = b * batch; i < end; ++i)
                found[size_t(i)] = find(folder, dirFd, fileNames[i]);
        });
        m_room = blockFiles;
        for (qsizetype i = 0; i < fileNames.size(); ++i) {
            const QString& fileName = fileNames[i];
            for (const FileEntry* f = oldFile(); f && f->name < fileName; f = oldFile()) {
                if (++oldIndex < old->blocks[oldBlock]->files.size()) continue;
                ++oldBlock;
                oldIndex = 0;
            }
            add(c, fileName, found[size_t(i)], oldFile() ? old->blocks[oldBlock].get() : nullptr, oldIndex);
        }
        ::close(dirFd);
    }
}

// Looks again only at the files the watch named (and at links, whose targets it does not
// watch); the rest is the last look's, and the blocks where none of them lies are kept as they
// are. False when a named collection is not known, for a look at everything.
bool CalendarFolderStore::Look::listChanged()
{
    m_judged.emplace();
    // A block is made again where the window moved, where a link is, and where an event let go
    // is to be read again.
    auto again = [&](const FileBlock& b) {
        return m_windowMoved || b.linked() || (window && b.endedThrough && *b.endedThrough >= window->from);
    };
    for (const Collection& old : *previous) {
        const auto named = only->constFind(old.name);
        const bool anyAgain
            = std::any_of(old.blocks.cbegin(), old.blocks.cend(), [&](const auto& b) { return again(*b); });
        if (named == only->cend() && !anyAgain) {
            collections.push_back(old);
            continue;
        }
        QStringList names = named != only->cend() ? QStringList(named->cbegin(), named->cend()) : QStringList();
        std::sort(names.begin(), names.end());
        const int dirFd = ::open(QFile::encodeName(old.path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0) return false;
        collections.emplace_back();
        Collection& c = collections.back();
        c.name = old.name;
        c.path = old.path;
        c.title = old.title;
        c.writable = old.writable;
        c.blocks.reserve(old.blocks.size() + 1);
        // A block made again takes the files added among its own: it splits only when it has
        // grown to twice the size a look at every file gives.
        m_room = 2 * blockFiles;
        // Both sorted by name: the named files take their place among the others. A block owns
        // the named files up to its last one; the last block those after every block.
        auto next = names.cbegin();
        for (size_t bi = 0; bi < old.blocks.size(); ++bi) {
            const FileBlock& b = *old.blocks[bi];
            const auto until = bi + 1 == old.blocks.size()
                ? names.cend()
                : std::upper_bound(next, names.cend(), b.files.back().name);
            if (next == until && !again(b)) {
                c.blocks.push_back(old.blocks[bi]);
                continue;
            }
            for (size_t fi = 0; fi < b.files.size(); fi = b.fileEnd(fi)) {
                const FileEntry& f = b.files[fi];
                const QString& target = b.targetOf(fi);
                for (; next != until && *next < f.name; ++next)
                    add(c, *next, find(c.path, dirFd, *next));
                const bool isNamed = next != until && *next == f.name;
                if (isNamed || !target.isEmpty()) {
                    // Changed or gone: its UIDs may leave other files the only ones.
                    for (size_t part = fi; part < b.fileEnd(fi); ++part)
                        if (const auto uid = uidOf(b.files[part])) m_judged->append(*uid);
                    add(c, ownName(f.name), find(c.path, dirFd, f.name), &b, fi);
                    if (isNamed) ++next;
                } else {
                    keepFile(c, b, fi, ownName(f.name));
                }
            }
            for (; next != until; ++next)
                add(c, *next, find(c.path, dirFd, *next));
        }
        for (; next != names.cend(); ++next)
            add(c, *next, find(c.path, dirFd, *next));
        ::close(dirFd);
    }
    for (auto it = only->cbegin(); it != only->cend(); ++it) {
        const bool known = std::any_of(
            collections.cbegin(), collections.cend(), [&](const Collection& c) { return c.name == it.key(); });
        if (!known) return false;
    }
    return true;
}

void CalendarFolderStore::Look::run(QThreadPool& workers)
{
    readable = rootIsReadable(root);
    if (!readable) return;
    list(workers);
    if (cancelled->load()) return;
    previous.reset();
    readListed(workers);
    if (cancelled->load()) return;
    expandKept(workers);
    judgeDuplicates();
}

// Finds what to read and what to expand again: only the files the watch named when it can,
// else every file.
void CalendarFolderStore::Look::list(QThreadPool& workers)
{
    m_zoneId = window ? window->zone.id() : QByteArray();
    m_windowMoved = !(window == previousWindow);
    if (only && listChanged()) return;
    collections.clear();
    m_toParse.clear();
    m_toExpand.clear();
    m_made.clear();
    m_mine.clear();
    m_judged.reset();
    listAll(workers);
    everyFile = true;
}

// Reads and parses the files to read on every thread. Each batch parses with zones of its own,
// kept alive by its records.
void CalendarFolderStore::Look::readListed(QThreadPool& workers)
{
    constexpr qsizetype batch = 64;
    const qsizetype batches = (qsizetype(m_toParse.size()) + batch - 1) / batch;
    std::vector<Read> reads(m_toParse.size());
    inParallel(workers, batches, [&](qsizetype b) {
        const auto zones = std::make_shared<CalendarTimeZones>();
        const qsizetype end = std::min<qsizetype>(qsizetype(m_toParse.size()), (b + 1) * batch);
        for (qsizetype i = b * batch; i < end && !cancelled->load(); ++i) {
            const Place& p = m_toParse[size_t(i)];
            reads[size_t(i)]
                = read(p.block->pathOf(collections[p.collection].path, p.file), p.block->files[p.file], zones);
        }
        zones->dropIndex();
    });
    for (size_t i = 0; i < reads.size(); ++i)
        for (const QByteArray& zone : reads[i].unknownZones)
            unknownZones.append({ collections[m_toParse[i].collection].name, zone });
    placeFurtherItems(reads);
}

// Puts the further items of the files read after their first, in the blocks that hold them; the
// places this look noted in those blocks move with their entries.
void CalendarFolderStore::Look::placeFurtherItems(std::vector<Read>& reads)
{
    QHash<FileBlock*, QList<size_t>> byBlock; // the reads with further items, by block
    for (size_t i = 0; i < reads.size(); ++i)
        if (!reads[i].further.empty()) byBlock[m_toParse[i].block].append(i);
    for (auto it = byBlock.begin(); it != byBlock.end(); ++it) {
        FileBlock& block = *it.key();
        QList<size_t>& placed = it.value();
        std::sort(placed.begin(), placed.end(), [&](size_t a, size_t b) { return m_toParse[a].file < m_toParse[b].file; });
        size_t added = 0;
        for (size_t i : placed)
            added += reads[i].further.size();
        std::vector<FileEntry> files;
        files.reserve(block.files.size() + added);
        std::vector<size_t> moved(block.files.size());
        std::vector<std::pair<quint32, QString>> targets;
        auto next = placed.cbegin();
        for (size_t fi = 0; fi < block.files.size(); ++fi) {
            moved[fi] = files.size();
            const QString& target = block.targetOf(fi);
            if (!target.isEmpty()) targets.emplace_back(quint32(files.size()), target);
            files.push_back(std::move(block.files[fi]));
            if (next == placed.cend() || m_toParse[*next].file != fi) continue;
            for (FileEntry& further : reads[*next].further) {
                if (!target.isEmpty()) targets.emplace_back(quint32(files.size()), target);
                files.push_back(std::move(further));
            }
            ++next;
        }
        block.files = std::move(files);
        block.targets = std::move(targets);
        for (std::vector<Place>* places : { &m_toParse, &m_toExpand })
            for (Place& p : *places)
                if (p.block == &block) p.file = moved[p.file];
    }
}

// Reads the file at `path` into its entry: its record and the window's instances, or only what it
// keeps when every instance ended before the window.
CalendarFolderStore::Look::Read CalendarFolderStore::Look::read(
    const QString& path, FileEntry& entry, const std::shared_ptr<CalendarTimeZones>& zones)
{
    Read out;
    const auto file = SmallFile::readSnapshot(path, CalendarItemParser::maximumFileBytes);
    if (!file) {
        entry.key = keyAfterFailure(path, file.error()).value_or(FileKey {});
        return out;
    }
    entry.key = keyOf(file->status);
    // Notes are deflated only for the records kept.
    auto parsed = CalendarItemParser::parse(file->bytes, *zones, user, CalendarItemParser::Notes::plain);
    out.unknownZones = std::move(parsed.unknownZones);
    if (parsed.items.isEmpty()) return out;
    out.further.reserve(size_t(parsed.items.size() - 1));
    for (qsizetype i = 0; i < parsed.items.size(); ++i) {
        FileEntry& item = i == 0 ? entry : out.further.emplace_back();
        if (i > 0) {
            item.name = entry.name;
            item.key = entry.key;
            item.further = true;
        }
        hold(item, std::move(parsed.items[i]), zones);
    }
    return out;
}

// Keeps a record read for an entry: its instances, or only what it keeps when every instance
// ended before the window.
void CalendarFolderStore::Look::hold(
    FileEntry& entry, CalendarItemRecord record, const std::shared_ptr<CalendarTimeZones>& zones) const
{
    entry.revision = nextRevision.fetch_add(1);
    if (auto ended = endedBefore(record, window)) {
        entry.state = std::move(*ended);
        return;
    }
    record.compactNotes();
    entry.state = FileEntry::Held { keptWith(std::move(record), zones), nullptr };
    if (window && !entry.record()->isTodo) expand(entry);
}

void CalendarFolderStore::Look::expand(FileEntry& entry) const
{
    entry.held()->expanded = std::make_shared<const Expanded>(Expanded {
        m_zoneId, window->from, window->to, entry.record()->expansion(window->from, window->to, window->zone) });
}

// Expands again the records kept from the last look whose instances do not cover the window.
void CalendarFolderStore::Look::expandKept(QThreadPool& workers)
{
    inParallel(workers, qsizetype(m_toExpand.size()), [&](qsizetype i) {
        if (cancelled->load()) return;
        const Place& p = m_toExpand[size_t(i)];
        expand(p.block->files[p.file]);
    });
}

// The first file of a UID in a collection stands for it, the others are duplicates. Judged again
// for every UID after a look at every file, else for the UIDs of the files read again or gone
// (the others keep their judgement).
void CalendarFolderStore::Look::judgeDuplicates()
{
    for (const auto& [ci, block] : m_made) {
        block->uids.clear();
        for (const FileEntry& entry : block->files)
            if (const auto uid = uidOf(entry)) block->uids.push_back(uid->shortHash());
        std::sort(block->uids.begin(), block->uids.end());
        block->uids.erase(std::unique(block->uids.begin(), block->uids.end()), block->uids.end());
    }
    if (m_judged) {
        QList<UidDigest> uids = *m_judged;
        for (const Place& p : m_toParse)
            if (const auto uid = uidOf(p.block->files[p.file])) uids.append(*uid);
        std::sort(uids.begin(), uids.end());
        uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
        judgeAgain(uids);
    } else {
        judgeEveryUid();
    }
    summarize();
}

void CalendarFolderStore::Look::judgeEveryUid()
{
    for (size_t ci = 0; ci < collections.size(); ++ci) {
        QHash<UidDigest, std::pair<size_t, size_t>> firstOf;
        QHash<UidDigest, std::vector<std::pair<size_t, size_t>>> several;
        for (size_t bi = 0; bi < collections[ci].blocks.size(); ++bi) {
            FileBlock& block = ownBlock(ci, bi);
            for (size_t fi = 0; fi < block.files.size(); ++fi) {
                FileEntry& entry = block.files[fi];
                entry.gathered = false;
                const auto uid = uidOf(entry);
                entry.duplicate = false;
                if (!uid || uid->isEmpty()) continue;
                const auto first = firstOf.constFind(*uid);
                if (first == firstOf.cend()) {
                    firstOf.insert(*uid, { bi, fi });
                    continue;
                }
                entry.duplicate = true;
                auto& members = several[*uid];
                if (members.empty()) members.push_back(*first);
                members.push_back({ bi, fi });
            }
        }
        QHash<UidDigest, Gathered> gathered;
        for (auto it = several.cbegin(); it != several.cend(); ++it)
            gathered.insert(it.key(), gather(ci, it.key(), it.value()));
        collections[ci].gathered
            = gathered.isEmpty() ? nullptr : std::make_shared<const QHash<UidDigest, Gathered>>(std::move(gathered));
    }
}

// Judges the files of these UIDs again, in the blocks that hold them.
void CalendarFolderStore::Look::judgeAgain(const QList<UidDigest>& uids)
{
    for (size_t ci = 0; ci < collections.size(); ++ci) {
        const Collection& c = collections[ci];
        std::optional<QHash<UidDigest, Gathered>> gathered; // once one changes
        for (const UidDigest& uid : uids) {
            const quint32 hash = uid.shortHash();
            std::vector<std::pair<size_t, size_t>> members;
            for (size_t bi = 0; bi < c.blocks.size(); ++bi) {
                if (!std::binary_search(c.blocks[bi]->uids.cbegin(), c.blocks[bi]->uids.cend(), hash))
                    continue;
                for (size_t fi = 0; fi < c.blocks[bi]->files.size(); ++fi) {
                    const FileEntry& entry = c.blocks[bi]->files[fi];
                    if (uidOf(entry) != uid) continue;
                    const bool duplicate = !uid.isEmpty() && !members.empty();
                    // Gathered again below when the UID still has several entries.
                    if (entry.duplicate != duplicate || entry.gathered) {
                        FileEntry& own = ownBlock(ci, bi).files[fi];
                        own.duplicate = duplicate;
                        own.gathered = false;
                    }
                    members.push_back({ bi, fi });
                }
            }
            const bool was = c.gathered && c.gathered->contains(uid);
            if (members.size() < 2 || uid.isEmpty()) {
                if (!was) continue;
                if (!gathered) gathered = *c.gathered;
                gathered->remove(uid);
                continue;
            }
            if (!gathered) gathered = c.gathered ? *c.gathered : QHash<UidDigest, Gathered>();
            gathered->insert(uid, gather(ci, uid, members));
        }
        if (gathered)
            collections[ci].gathered = gathered->isEmpty()
                ? nullptr
                : std::make_shared<const QHash<UidDigest, Gathered>>(std::move(*gathered));
    }
}

CalendarFolderStore::Gathered CalendarFolderStore::Look::gather(
    size_t ci, const UidDigest& uid, const std::vector<std::pair<size_t, size_t>>& members)
{
    // The entries of the item hold on to their records, which keep the zones they point into.
    struct Kept {
        std::vector<std::shared_ptr<const CalendarItemRecord>> parts;
        CalendarItemRecord record;
    };
    auto kept = std::make_shared<Kept>();
    bool first = true;
    for (const auto& [bi, fi] : members) {
        FileEntry& entry = ownBlock(ci, bi).files[fi];
        entry.gathered = true;
        if (entry.ended()) readAgainWhole(ci, bi, fi, uid);
        const auto& record = entry.record();
        if (!record) continue;
        if (first) {
            kept->record.isTodo = record->isTodo;
            kept->record.uid = record->uid;
            first = false;
        } else if (record->isTodo != kept->record.isTodo) {
            continue;
        }
        kept->parts.push_back(record);
        // In the order read: a later revision of an entry replaces an earlier one.
        if (record->main) kept->record.add(*record->main);
        for (const CalendarEntry& o : record->overrides)
            kept->record.add(o);
    }
    const CalendarItemRecord* record = &kept->record;
    return { std::shared_ptr<const CalendarItemRecord>(std::move(kept), record), nextRevision.fetch_add(1) };
}

// Reads the item of `uid` in a file again, where it was let go: an item gathered from several
// files is kept whole, whatever the window.
void CalendarFolderStore::Look::readAgainWhole(size_t ci, size_t bi, size_t fi, const UidDigest& uid)
{
    FileBlock& block = ownBlock(ci, bi);
    size_t first = fi;
    while (first > 0 && block.files[first].further)
        --first;
    const auto file = SmallFile::readSnapshot(block.pathOf(collections[ci].path, first), CalendarItemParser::maximumFileBytes);
    if (!file) return;
    auto zones = std::make_shared<CalendarTimeZones>();
    auto parsed = CalendarItemParser::parse(file->bytes, *zones, user);
    zones->dropIndex();
    for (CalendarItemRecord& item : parsed.items) {
        if (UidDigest::of(item.uid) != uid) continue;
        block.files[fi].state = FileEntry::Held { keptWith(std::move(item), zones), nullptr };
        return;
    }
}

// What the blocks made and their collections say, without going through the files again.
void CalendarFolderStore::Look::summarize()
{
    for (const auto& [ci, block] : m_made) {
        block->files.shrink_to_fit(); // held until a later look: no room to spare
        poolNames(*block);
        summarizeBlock(*block);
    }
    for (Collection& c : collections) {
        c.hasEvents = false;
        c.hasTodos = false;
        for (const auto& block : c.blocks) {
            c.hasEvents = c.hasEvents || block->hasEvents;
            c.hasTodos = c.hasTodos || block->hasTodos;
            if (block->endedThrough)
                endedThrough = std::max(endedThrough.value_or(*block->endedThrough), *block->endedThrough);
        }
    }
}

CalendarFolderStore::CalendarFolderStore(QString root, QObject* parent)
    : CalendarStore(parent)
    , m_root(QDir::cleanPath(root))
    , m_cancelled(std::make_shared<std::atomic_bool>(false))
{
    // libical sets up its zone table on first use without a lock that covers every reader; the
    // parser names its UTC zone for every time ending in Z, so it is set up here, before any
    // worker parses.
    (void)icaltimezone_get_utc_timezone();
    m_coordinator.setMaxThreadCount(1);
    m_workers.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    m_sourceTitle = QFileInfo(m_root).fileName();
    setUserAddresses(addressesFromEnvironment());
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(300);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        watch();
        emit changed();
    });
    m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_notify >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_notify, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &CalendarFolderStore::readNotices);
    }
    // Mounting over a watched folder raises no notice: the mount table tells (as an exceptional
    // condition on the file) when something is mounted or unmounted anywhere.
    m_mounts = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (m_mounts >= 0) {
        m_mountsNotifier = std::make_unique<QSocketNotifier>(m_mounts, QSocketNotifier::Exception);
        connect(m_mountsNotifier.get(), &QSocketNotifier::activated, this, &CalendarFolderStore::onMountsChanged);
    }
    watch();
}

CalendarFolderStore::~CalendarFolderStore()
{
    m_cancelled->store(true);
    m_coordinator.waitForDone();
    m_workers.waitForDone();
    m_notifier.reset();
    if (m_notify >= 0) ::close(m_notify);
    m_mountsNotifier.reset();
    if (m_mounts >= 0) ::close(m_mounts);
}

QString CalendarFolderStore::defaultRoot()
{
    const QString chosen = qEnvironmentVariable("VANTOREL_CALENDAR_DIR");
    if (!chosen.isEmpty()) return chosen;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/vantorel/calendars");
}

QStringList CalendarFolderStore::addressesFromEnvironment()
{
    return qEnvironmentVariable("VANTOREL_USER_EMAILS").split(u',', Qt::SkipEmptyParts);
}

void CalendarFolderStore::setUserAddresses(const QStringList& addresses)
{
    QSet<QString> normalized;
    for (const QString& a : addresses) {
        const QString n = CalendarItemParser::normalizedAddress(a);
        if (!n.isEmpty()) normalized.insert(n);
    }
    if (normalized == m_user) return;
    // Records hold who the user is; read everything again.
    finishRunningLook();
    m_user = normalized;
    m_collections = std::make_shared<const std::vector<Collection>>();
    changedEverything();
}

int CalendarFolderStore::authorizationStatus(CalendarEntityType) const
{
    // Asked every second. While the watch covers the root, its notices (attributes changed,
    // removed, moved) say when the answer may have changed; what they cannot see (a folder above
    // changed) is caught when the answer has aged.
    if (m_access && m_access->changes == m_changes && m_access->read.elapsed() < accessLifetimeMs
        && m_watches.key(m_root, -1) >= 0)
        return m_access->status;
    const QByteArray native = QFile::encodeName(m_root);
    struct stat info { };
    int status = CalendarAuthorizationStatus::fullAccess;
    if (::stat(native.constData(), &info) != 0)
        status = errno == ENOENT ? CalendarAuthorizationStatus::notDetermined : CalendarAuthorizationStatus::denied;
    else if (!S_ISDIR(info.st_mode) || ::access(native.constData(), R_OK | X_OK) != 0)
        status = CalendarAuthorizationStatus::denied;
    m_access = Access { status, m_changes, {} };
    m_access->read.start();
    return status;
}

QCoro::Task<CalendarAccessResult> CalendarFolderStore::requestFullAccess(CalendarEntityType type)
{
    const int status = authorizationStatus(type);
    if (status == CalendarAuthorizationStatus::fullAccess)
        co_return CalendarAccessResult { true, std::nullopt };
    if (status != CalendarAuthorizationStatus::notDetermined)
        co_return CalendarAccessResult { false, std::nullopt };
    const QString parent = QFileInfo(m_root).absolutePath();
    const QByteArray native = QFile::encodeName(m_root);
    if (!QDir().mkpath(parent) || (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)) {
        const int error = errno;
        co_return CalendarAccessResult { false,
            QStringLiteral("The calendar folder %1 could not be created: %2")
                .arg(m_root, QString::fromLocal8Bit(std::strerror(error))) };
    }
    changedEverything();
    watch();
    co_return CalendarAccessResult { authorizationStatus(type) == CalendarAuthorizationStatus::fullAccess,
        std::nullopt };
}

bool CalendarFolderStore::lookIsDue() const
{
    if (m_lookedChanges != m_changes || !m_lastLook.isValid() || !m_lastFullLook.isValid()) return true;
    const int lifetime = m_watchComplete ? std::max(m_scanLifetime, m_watchedScanLifetime) : m_scanLifetime;
    return m_lastFullLook.elapsed() >= lifetime;
}

bool CalendarFolderStore::windowIsExpanded(double from, double to, const QTimeZone& zone) const
{
    return m_expandedWindow && m_expandedWindow->zone == zone && m_expandedWindow->from <= from
        && m_expandedWindow->to - expandAhead >= to;
}

std::shared_ptr<CalendarFolderStore::Look> CalendarFolderStore::newLook()
{
    auto look = std::make_shared<Look>();
    look->root = m_root;
    look->user = m_user;
    look->previous = m_collections;
    // The span expanded last serves while the window lies well inside it.
    if (m_window && windowIsExpanded(m_window->from, m_window->to, m_window->zone))
        look->window = m_expandedWindow;
    else if (m_window)
        look->window
            = Window { m_window->zone, m_window->from - expansionMargin, m_window->to + expansionMargin };
    look->previousWindow = m_expandedWindow;
    // Only the files the watch named, while it covers every folder and the last look at every
    // file is young enough.
    const bool fresh = m_lastLook.isValid() && m_watchComplete
        && m_lastFullLook.isValid() && m_lastFullLook.elapsed() < std::max(m_scanLifetime, m_watchedScanLifetime);
    if (!m_pending.everything && fresh) look->only = std::move(m_pending.files);
    m_pending = {};
    look->cancelled = m_cancelled;
    look->changes = m_changes;
    return look;
}

void CalendarFolderStore::startLook()
{
    if (m_running) return;
    m_running = newLook();
    auto look = m_running;
    m_coordinator.start([this, look] {
        yieldToTheMainThread();
        look->run(m_workers);
        // The store waits for this task before it goes, so it is still there to receive.
        QMetaObject::invokeMethod(
            this, [this, look] { takeOver(look); }, Qt::QueuedConnection);
    });
}

void CalendarFolderStore::finishRunningLook()
{
    if (!m_running) return;
    m_coordinator.waitForDone();
    // A copy: taking the look over resets `m_running`, which must not drop the look meanwhile.
    const std::shared_ptr<Look> running = m_running;
    takeOver(running);
}

void CalendarFolderStore::takeOver(const std::shared_ptr<Look>& look)
{
    if (look->applied) return;
    look->applied = true;
    if (m_running == look) m_running.reset();
    if (look->cancelled->load()) return;
    m_collections = std::make_shared<const std::vector<Collection>>(std::move(look->collections));
    m_extraExpanded.clear();
    reportUnknownZones(look->unknownZones);
    m_lookedChanges = look->changes;
    m_lastLook.start();
    if (look->everyFile) m_lastFullLook.start();
    m_expandedWindow = look->window;
    m_endedThrough = look->endedThrough;
    // A look at only the files the watch named found the folders as the watch knows them (a
    // folder added or gone has every file looked at, and the notice itself renewed the watch).
    if (look->everyFile) watch();
    // Told once per turn of the event loop: a waiting read resumes through a queued call, and a
    // second report before it has resumed would reach a waiter that is gone.
    if (m_lookedPosted) return;
    m_lookedPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_lookedPosted = false;
            emit looked();
        },
        Qt::QueuedConnection);
}

void CalendarFolderStore::reportUnknownZones(const QList<std::pair<QString, QByteArray>>& zones)
{
    // A calendar's files name few zones; a folder written to name thousands is not logged whole.
    constexpr qsizetype mostPerCalendar = 32;
    for (const auto& [collection, zone] : zones) {
        QSet<QByteArray>& logged = m_unknownZonesLogged[collection];
        if (logged.contains(zone) || logged.size() >= mostPerCalendar) continue;
        logged.insert(zone);
        QString name = QString::fromUtf8(zone.left(100));
        for (QChar& c : name)
            if (!c.isPrint()) c = u'?';
        qCWarning(platformLog,
            "The calendar %s names the time zone \"%s\", which neither the system nor the calendar's file "
            "defines: its times are read in the user's own zone.",
            qUtf8Printable(collection), qUtf8Printable(name));
    }
}

void CalendarFolderStore::ensureScanned()
{
    if (m_running) finishRunningLook();
    if (!lookIsDue()) return;
    auto look = newLook();
    look->run(m_workers);
    takeOver(look);
}

QCoro::Task<> CalendarFolderStore::prepareEvents(TimePoint start, TimePoint end, const QTimeZone& localZone)
{
    QPointer<CalendarFolderStore> self(this);
    // Every refresh looks whether the folders are still the ones watched (a few calls to stat).
    if (foldersMoved()) changedEverything();
    m_window = Window { localZone, start, end };
    const quint64 wanted = m_changes;
    // A look running from before the last change is followed by one more; a few rounds at most.
    for (int round = 0; round < 3; ++round) {
        const bool current = m_lookedChanges >= wanted && m_lastLook.isValid() && !lookIsDue();
        if (current && windowIsExpanded(start, end, localZone)) co_return;
        if (!m_running) startLook();
        co_await qCoro(this, &CalendarFolderStore::looked);
        if (!self) co_return;
    }
}

qsizetype CalendarFolderStore::heldRecords() const
{
    qsizetype held = 0;
    for (const Collection& c : *m_collections)
        for (const auto& block : c.blocks)
            held += std::count_if(block->files.cbegin(), block->files.cend(),
                [](const FileEntry& f) { return bool(f.record()); });
    return held;
}

QList<CalendarStoreCalendar> CalendarFolderStore::calendars(CalendarEntityType type)
{
    ensureScanned();
    QList<CalendarStoreCalendar> result;
    for (const Collection& c : *m_collections) {
        // A collection without items is offered as a calendar.
        const bool listed = type == CalendarEntityType::event ? (c.hasEvents || !c.hasTodos) : c.hasTodos;
        if (!listed) continue;
        // Named by the folder it comes from: every collection shares the root's account.
        result.append({ (type == CalendarEntityType::event ? eventPrefix : taskPrefix) + c.name, c.title,
            m_sourceTitle + u'/' + c.name, false, c.writable });
    }
    return result;
}

QList<CalendarStoreEvent> CalendarFolderStore::events(
    TimePoint start, TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone& localZone)
{
    readyToAnswer(start, end, localZone);
    ++m_answersAsked;
    Answer answer { m_collections, std::move(m_lastEvents), std::move(m_extraExpanded) };
    QList<CalendarStoreEvent> result = answer.make(start, end, calendarIdentifiers, localZone);
    m_lastEvents = std::move(answer.last);
    m_extraExpanded = std::move(answer.extra);
    return result;
}

QCoro::Task<QList<CalendarStoreEvent>> CalendarFolderStore::eventsElsewhere(
    TimePoint start, TimePoint end, QStringList calendarIdentifiers, QTimeZone localZone)
{
    QPointer<CalendarFolderStore> self(this);
    readyToAnswer(start, end, localZone);
    const quint64 asked = ++m_answersAsked;
    // What the last answer kept goes with this one while it is made; a call meanwhile makes its
    // own answer from scratch.
    auto answer = std::make_shared<Answer>(
        Answer { m_collections, std::move(m_lastEvents), m_extraExpanded });
    m_lastEvents = {};
    auto promise = std::make_shared<QPromise<QList<CalendarStoreEvent>>>();
    QFuture<QList<CalendarStoreEvent>> future = promise->future();
    promise->start();
    m_workers.start([promise, answer, start, end, calendarIdentifiers, localZone] {
        yieldToTheMainThread();
        promise->addResult(answer->make(start, end, calendarIdentifiers, localZone));
        promise->finish();
    });
    QList<CalendarStoreEvent> result = co_await future;
    if (!self) co_return result;
    // Kept for the next answer unless a later one was asked for meanwhile; expansions only while
    // they are of the records the store holds.
    if (asked == m_answersAsked) {
        m_lastEvents = std::move(answer->last);
        if (answer->collections == m_collections) m_extraExpanded = std::move(answer->extra);
    }
    co_return result;
}

void CalendarFolderStore::readyToAnswer(TimePoint start, TimePoint end, const QTimeZone& localZone)
{
    ensureScanned();
    m_window = Window { localZone, start, end };
    if (m_endedThrough && start <= *m_endedThrough) {
        // The window reaches back to events the last look let go (the clock went back): read
        // them again.
        auto look = newLook();
        look->run(m_workers);
        takeOver(look);
    }
}

// Runs on any thread: reads only the snapshot, and changes only what the answer holds.
QList<CalendarStoreEvent> CalendarFolderStore::Answer::make(
    TimePoint start, TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone& localZone)
{
    const QSet<QString> wanted(calendarIdentifiers.cbegin(), calendarIdentifiers.cend());
    const QByteArray zoneId = localZone.id();

    // Which instance of which file falls in the window: items expanded for a span around an
    // earlier window are only filtered; the others are expanded here.
    std::vector<Chosen> chosen;
    chosen.reserve(last.chosen.size());
    for (const Collection& c : *collections) {
        if (!wanted.contains(eventPrefix + c.name)) continue;
        for (const auto& block : c.blocks) {
            for (const quint32 held : block->events) {
                const FileEntry& f = block->files[held];
                const CalendarItemRecord* record = c.recordOf(f).get();
                const Expanded* e = f.gathered ? nullptr : f.held()->expanded.get();
                if (!e || e->zone != zoneId || e->from > start || e->to < end) {
                    // Not expanded by a look (a zone only the file defines, or a window that moved
                    // far): expanded here, and kept for the next windows as a look would.
                    auto& made = extra[record];
                    e = made.get();
                    if (!e || e->zone != zoneId || e->from > start || e->to < end) {
                        made = std::make_shared<const Expanded>(
                            Expanded { zoneId, start - expansionMargin, end + expansionMargin,
                                record->expansion(start - expansionMargin, end + expansionMargin, localZone) });
                        e = made.get();
                    }
                }
                if (e->expansion.complete) {
                    for (const ItemInstance& i : e->expansion.instances)
                        if (i.within(start, end)) chosen.push_back({ &c, &f, record, i });
                } else {
                    // Cut short by the bounds: the window's own instances, the same on every call.
                    for (const ItemInstance& i : record->expansion(start, end, localZone).instances)
                        chosen.push_back({ &c, &f, record, i });
                }
            }
        }
    }
    // The same records (a record is replaced whenever its file changes), instances, names and
    // titles as last time: the same answer.
    // Files and collections kept from the last look are the same objects: their texts need no
    // comparing.
    auto same = [](const Chosen& a, const Chosen& b) {
        return a.instance == b.instance
            && (a.file == b.file || a.file->name == b.file->name) && a.record == b.record
            && (a.collection == b.collection
                || (a.collection->name == b.collection->name && a.collection->title == b.collection->title));
    };
    if (last.zone == zoneId && last.calendars == calendarIdentifiers
        && std::equal(chosen.cbegin(), chosen.cend(), last.chosen.cbegin(), last.chosen.cend(), same))
        return last.events;

    // The events of the last answer that are given again are taken as they were: after one file
    // changed, only its events are made anew.
    using Given = std::pair<const CalendarItemRecord*, std::pair<int, double>>;
    QHash<Given, qsizetype> earlier;
    if (last.zone == zoneId) {
        earlier.reserve(qsizetype(last.chosen.size()));
        for (size_t n = 0; n < last.chosen.size(); ++n) {
            const Chosen& was = last.chosen[n];
            earlier.insert({ was.record, { was.instance.entry, was.instance.start } }, qsizetype(n));
        }
    }
    QList<CalendarStoreEvent> result;
    result.reserve(qsizetype(chosen.size()));
    QString calendarID;
    const Collection* calendarOf = nullptr;
    for (const Chosen& chose : chosen) {
        const Collection& c = *chose.collection;
        const FileEntry& f = *chose.file;
        const ItemInstance& i = chose.instance;
        const auto found = earlier.constFind({ chose.record, { i.entry, i.start } });
        if (found != earlier.cend() && same(chose, last.chosen[size_t(*found)])) {
            result.append(last.events.at(*found)); // never a detached copy of the whole list
            continue;
        }
        if (calendarOf != &c) {
            calendarOf = &c;
            calendarID = eventPrefix + c.name;
        }
        CalendarStoreEvent ev
            = CalendarRecordItems::event(*chose.record, i, { itemIdentifier(c, f), calendarID, c.title, c.writable });
        // Distinct for each entry of each parse of the file (or of each gathering of the item).
        ev.edit().revision = (c.revisionOf(f) << 11) | quint64(i.entry + 1);
        result.append(std::move(ev));
    }
    // The snapshot is kept with the answer: the records compared next time are still there.
    last = { collections, calendarIdentifiers, zoneId, std::move(chosen), result };
    return result;
}

CalendarStoreReminder CalendarFolderStore::reminderOf(const Collection& c, const FileEntry& f) const
{
    return CalendarRecordItems::reminder(
        *c.recordOf(f), { itemIdentifier(c, f), taskPrefix + c.name, c.title, c.writable });
}

QCoro::Task<QList<CalendarStoreReminder>> CalendarFolderStore::incompleteReminders(
    TimePoint start, TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone& localZone)
{
    ensureScanned();
    const QSet<QString> wanted(calendarIdentifiers.cbegin(), calendarIdentifiers.cend());
    QList<CalendarStoreReminder> result;
    for (const Collection& c : *m_collections) {
        if (!wanted.contains(taskPrefix + c.name)) continue;
        for (const auto& block : c.blocks) {
            for (const FileEntry& f : block->files) {
                const auto& record = c.recordOf(f);
                if (!record || !record->isTodo || f.duplicate || !record->main) continue;
                const CalendarEntry& e = *record->main;
                if (e.completed || e.cancelled || !e.due) continue;
                const auto due = e.due->moment(localZone);
                if (due && *due >= start && *due <= end) result.append(reminderOf(c, f));
            }
        }
    }
    co_return result;
}

std::optional<CalendarFolderStore::Located> CalendarFolderStore::locate(const QString& identifier)
{
    ensureScanned();
    const qsizetype slash = identifier.indexOf(u'/');
    if (slash <= 0) return std::nullopt;
    const QStringView collection = QStringView(identifier).left(slash);
    const QStringView rest = QStringView(identifier).mid(slash + 1);
    // The one look is shared with the answers given and with a running look: a file read again
    // here goes into a copy of its block.
    for (size_t ci = 0; ci < m_collections->size(); ++ci) {
        const Collection& c = (*m_collections)[ci];
        if (c.name != collection) continue;
        // The file's name, and for a further item of it what follows the '#' after the name.
        auto lookUp = [&](QStringView file, std::optional<QStringView> part) -> std::optional<std::pair<size_t, size_t>> {
            // The first block whose last file is not before the name holds it, if any does.
            const auto b = std::lower_bound(c.blocks.cbegin(), c.blocks.cend(), file,
                [](const auto& block, QStringView name) { return QStringView(block->files.back().name) < name; });
            if (b == c.blocks.cend()) return std::nullopt;
            const FileBlock& block = **b;
            auto it = std::lower_bound(block.files.cbegin(), block.files.cend(), file,
                [](const FileEntry& f, QStringView name) { return QStringView(f.name) < name; });
            if (it == block.files.cend() || it->name != file) return std::nullopt;
            const size_t first = size_t(it - block.files.cbegin());
            const size_t bi = size_t(b - c.blocks.cbegin());
            if (!part) return std::pair { bi, first };
            for (size_t fi = first + 1; fi < block.fileEnd(first); ++fi)
                if (isPart(block.files[fi], fi - first, *part)) return std::pair { bi, fi };
            return std::nullopt;
        };
        auto found = lookUp(rest, std::nullopt);
        for (qsizetype hash = rest.indexOf(u'#'); !found && hash > 0; hash = rest.indexOf(u'#', hash + 1))
            found = lookUp(rest.left(hash), rest.mid(hash + 1));
        if (!found) return std::nullopt;
        // Where it lies, taken before the look it was found in may go.
        const auto [bi, fi] = *found;
        auto block = std::make_shared<FileBlock>(*c.blocks[bi]);
        auto copy = std::make_shared<std::vector<Collection>>(*m_collections);
        (*copy)[ci].blocks[bi] = block;
        m_collections = copy;
        return Located { &(*copy)[ci], block.get(), &block->files[fi] };
    }
    return std::nullopt;
}

bool CalendarFolderStore::load(const Located& found)
{
    FileEntry& entry = *found.file;
    const QString path = found.path();
    const auto read = SmallFile::readSnapshot(path, CalendarItemParser::maximumFileBytes);
    const QString uid = entry.record() ? entry.record()->uid : QString();
    m_extraExpanded.remove(entry.record().get());
    entry.state = FileEntry::Held {};
    if (!read) {
        const auto kept = keyAfterFailure(path, read.error());
        entry.key = kept.value_or(FileKey {});
        summarizeBlock(*found.block);
        return kept.has_value();
    }
    entry.key = keyOf(read->status);
    {
        // The same item of the file: its first, or the further one of the UID or place wanted.
        auto zones = std::make_shared<CalendarTimeZones>();
        auto parsed = CalendarItemParser::parse(read->bytes, *zones, m_user);
        qsizetype wanted = 0;
        if (entry.further) {
            const size_t index = size_t(found.file - found.block->files.data());
            size_t first = index;
            while (first > 0 && found.block->files[first].further)
                --first;
            wanted = -1;
            for (qsizetype i = 1; i < parsed.items.size() && wanted < 0; ++i)
                if (parsed.items[i].uid.isEmpty() ? i == qsizetype(index - first) : parsed.items[i].uid == uid)
                    wanted = i;
        }
        if (wanted >= 0 && wanted < parsed.items.size()) {
            zones->dropIndex();
            entry.state = FileEntry::Held { keptWith(std::move(parsed.items[wanted]), std::move(zones)), nullptr };
            entry.revision = nextRevision.fetch_add(1);
        }
    }
    summarizeBlock(*found.block);
    return true;
}

std::optional<CalendarStoreReminder> CalendarFolderStore::reminder(const QString& identifier)
{
    const auto found = locate(identifier);
    if (!found) return std::nullopt;
    FileEntry& f = *found->file;
    const FileKey before = f.key;
    if (!load(*found)) {
        changedEverything();
        return std::nullopt;
    }
    if (!(f.key == before)) changedEverything();
    const auto& record = found->collection->recordOf(f);
    if (!record || !record->isTodo || !record->main || f.duplicate) return std::nullopt;
    m_handedOut.insert(identifier, f.key);
    return reminderOf(*found->collection, f);
}

Fallible<> CalendarFolderStore::saveCompletedReminder(const QString& identifier, TimePoint completionDate)
{
    const QString changedText = QStringLiteral("The reminder’s file changed since it was read.");
    const auto found = locate(identifier);
    if (!found) return std::unexpected(QStringLiteral("The reminder is no longer in the calendar folder."));
    FileEntry& f = *found->file;
    const QString path = found->path();
    // The reminder must still be the one the caller last read, not merely the one last scanned.
    const FileKey expected = m_handedOut.value(identifier, f.key);
    const auto read = SmallFile::readSnapshot(path, CalendarItemParser::maximumFileBytes);
    if (!read) return std::unexpected(QStringLiteral("The reminder’s file could not be read."));
    if (!(keyOf(read->status) == expected)) return std::unexpected(changedText);
    auto text = ReminderCompletion::completed(read->bytes, completionDate, f.record() ? f.record()->uid : QString());
    if (!text) return std::unexpected(text.error());

    if (const auto replaced = SmallFile::replaceAsRead(path, *text, *read); !replaced) {
        if (replaced.error().changed) return std::unexpected(changedText);
        return std::unexpected(
            QStringLiteral("The reminder’s file could not be written: %1").arg(replaced.error().reason));
    }
    load(*found);
    m_handedOut.remove(identifier);
    changedEverything();
    return {};
}

void CalendarFolderStore::watch()
{
    if (m_notify < 0) {
        m_watchComplete = false;
        return;
    }
    // The root and every collection folder: files written in place (closed after writing),
    // moved in or out, removed, or changed in their attributes.
    constexpr uint32_t folderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE
        | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    QStringList wanted;
    if (QFileInfo(m_root).isDir()) {
        wanted.append(m_root);
        for (const QString& name : entriesOf(m_root)) {
            const QString path = m_root + u'/' + name;
            if (QFileInfo(path).isDir()) wanted.append(path);
        }
    }
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (!wanted.contains(it.value())) {
            ::inotify_rm_watch(m_notify, it.key());
            it = m_watches.erase(it);
        } else {
            ++it;
        }
    }
    bool complete = !wanted.isEmpty();
    m_watchedCollections.clear();
    m_watchedDevices.clear();
    for (const QString& folder : wanted) {
        // Adding a folder again gives its descriptor again; a folder replaced gets a new one.
        const int wd = ::inotify_add_watch(m_notify, QFile::encodeName(folder).constData(), folderEvents);
        if (wd < 0) {
            complete = false;
            continue;
        }
        m_watches.insert(wd, folder);
        struct stat info { };
        if (::stat(QFile::encodeName(folder).constData(), &info) == 0) m_watchedDevices.insert(folder, quint64(info.st_dev));
        // Two names may lead to one folder: its notices are about both collections.
        if (folder != m_root) m_watchedCollections[wd].append(QFileInfo(folder).fileName());
    }
    m_watchComplete = complete;
}

void CalendarFolderStore::readNotices()
{
    alignas(inotify_event) char buffer[16 * 1024];
    bool relevant = false;
    bool everything = false;
    for (;;) {
        const ssize_t n = ::read(m_notify, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + event->len;
            if (event->mask & IN_IGNORED) {
                m_watches.remove(event->wd);
                m_watchedCollections.remove(event->wd);
                everything = true;
                continue;
            }
            // Notices were lost.
            if (event->mask & IN_Q_OVERFLOW) {
                everything = true;
                continue;
            }
            // Temporary files of sync tools (hidden names) count only once renamed.
            const QByteArray name = event->len ? QByteArray(event->name) : QByteArray();
            if (name.startsWith('.')) continue;
            relevant = true;
            // A calendar file in a collection: only that name is looked at again. Anything else
            // (the root, a folder itself, a collection's name file) has every file looked at.
            const QString fileName = QFile::decodeName(name);
            const auto collections = m_watchedCollections.constFind(event->wd);
            if (collections == m_watchedCollections.cend() || name.isEmpty() || (event->mask & IN_ISDIR)
                || !fileName.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive)) {
                everything = true;
                continue;
            }
            for (const QString& collection : *collections)
                m_pending.files[collection].insert(fileName);
        }
    }
    if (everything) m_pending.everything = true;
    if (relevant || everything) onDiskChange();
}

bool CalendarFolderStore::foldersMoved() const
{
    for (auto it = m_watchedDevices.cbegin(); it != m_watchedDevices.cend(); ++it) {
        struct stat info { };
        if (::stat(QFile::encodeName(it.key()).constData(), &info) != 0 || quint64(info.st_dev) != it.value())
            return true;
    }
    return false;
}

void CalendarFolderStore::onMountsChanged()
{
    if (!foldersMoved()) return;
    // Read again at once, and watched where the folders are now.
    changedEverything();
    m_debounce.start();
}

void CalendarFolderStore::changedEverything()
{
    m_pending.everything = true;
    ++m_changes;
}

void CalendarFolderStore::onDiskChange()
{
    // Anything read from now on looks at the folder again; the notice waits for quiet.
    ++m_changes;
    m_debounce.start();
}

} // namespace vantorel
