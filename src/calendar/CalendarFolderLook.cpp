#include "calendar/CalendarFolderLook.h"

#include "calendar/CalendarItemParser.h"
#include "platform/SmallFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <dirent.h>
#include <expected>
#include <fcntl.h>
#include <latch>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

namespace {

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

std::optional<QString> resolveInside(const QString& root, const QString& path)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (canonicalRoot.isEmpty() || resolved.isEmpty()) return std::nullopt;
    if (!resolved.startsWith(canonicalRoot + u'/')) return std::nullopt;
    return resolved;
}

bool rootIsReadable(const QString& root)
{
    const QByteArray native = QFile::encodeName(root);
    struct stat info { };
    return ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && ::access(native.constData(), R_OK | X_OK) == 0;
}

// The end of a sentence that begins with a file's name.
QString notRead(const QString& why)
{
    return QStringLiteral(" is not read: ") + why + u'.';
}

QString tooLarge()
{
    return notRead(QStringLiteral("it is larger than %1 MiB").arg(CalendarItemParser::maximumFileBytes / (1024 * 1024)));
}

// A collection's folder open to list and to look at its files, or why not (an errno).
std::expected<int, int> openFolder(const QByteArray& folder)
{
    if (::access(folder.constData(), R_OK | X_OK) != 0) return std::unexpected(errno);
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return std::unexpected(errno);
    return dirFd;
}

// None for a file that went or kept changing while read: the next look reads it again.
QString notReadBecause(const SmallFile::ReadFailure& failure)
{
    switch (failure.kind) {
    case SmallFile::ReadError::missing:
    case SmallFile::ReadError::changing:
        return {};
    case SmallFile::ReadError::tooLarge:
        return tooLarge();
    case SmallFile::ReadError::unreadable:
        break;
    }
    if (failure.systemError == 0) return notRead(QStringLiteral("it is not a regular file"));
    return notRead(QStringLiteral("it could not be read (%1)").arg(qt_error_string(failure.systemError)));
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
            CalendarFolderLook::yieldToTheMainThread();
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
std::optional<CalendarFolderCollection::FileEntry::Ended> endedBefore(
    const CalendarItemRecord& record, const std::optional<CalendarFolderLook::Window>& window)
{
    if (!window || record.isTodo) return std::nullopt;
    const auto end = record.finalEnd(window->zone);
    if (!end || *end >= window->from) return std::nullopt;
    return CalendarFolderCollection::FileEntry::Ended { UidDigest::of(record.uid), *end };
}

// The UID a file is judged by; none for a file that is not an item.
std::optional<UidDigest> uidOf(const CalendarFolderCollection::FileEntry& entry)
{
    if (const auto& record = entry.record()) return UidDigest::of(record->uid);
    if (const auto* ended = entry.ended()) return ended->uid;
    return std::nullopt;
}

// Puts the names of a block made by a look into one string that its entries view.
void poolNames(CalendarFolderCollection::FileBlock& block)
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
void letGoIfEnded(CalendarFolderCollection::FileEntry& entry, const std::optional<CalendarFolderLook::Window>& window)
{
    if (!entry.record()) return;
    auto ended = endedBefore(*entry.record(), window);
    if (!ended) return;
    entry.state = std::move(*ended);
}

} // namespace

QStringList CalendarFolderLook::entriesOf(const QString& folder)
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

// Workers run under the batch policy: the scheduler treats them as processor-bound work that
// never preempts another thread when it wakes, so that a look never holds back the main thread's
// event loop, while they keep an ordinary share of the processor beside other programs (a lower
// nice value let a busy machine starve a cold read for seconds).
void CalendarFolderLook::yieldToTheMainThread()
{
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
    const sched_param unprioritised { };
    (void)::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &unprioritised);
}

// The file as the listing finds it: a calendar file that is a regular file, or a link to one
// inside the root; none for anything else or a file that is gone.
std::optional<CalendarFolderLook::Listed> CalendarFolderLook::find(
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
    listed.key = FileKey::of(info);
    return listed;
}

// Adds the file found to `c` (the last of `collections`): the entry of the last look when nothing
// changed, else one to read.
void CalendarFolderLook::add(Collection& c, const QString& fileName, const std::optional<Listed>& found,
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

void CalendarFolderLook::keepFile(Collection& c, const FileBlock& same, size_t index, const QString& name)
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

void CalendarFolderLook::readAgain(Collection& c, const QString& name, const QString& target, FileKey key)
{
    FileEntry entry;
    entry.name = name;
    entry.key = key;
    FileBlock& block = blockFor(c);
    if (!target.isEmpty()) block.targets.emplace_back(quint32(block.files.size()), target);
    if (key.size <= CalendarItemParser::maximumFileBytes) {
        m_toParse.push_back({ collections.size() - 1, &block, block.files.size() });
    } else {
        entry.skipped = true;
        skipped.insert(c.name + u'/' + name, c.name + u'/' + name + tooLarge());
    }
    block.files.push_back(std::move(entry));
}

// The block the next file of `c` (the last of `collections`) goes into: the last block while
// this look made it and it has room, else a new one.
CalendarFolderCollection::FileBlock& CalendarFolderLook::blockFor(Collection& c)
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
CalendarFolderCollection::FileBlock& CalendarFolderLook::ownBlock(size_t ci, size_t bi)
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
void CalendarFolderLook::keep(Collection& c, const FileEntry& same, const QString& name, const QString& target)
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
        && !Expanded::covers(entry.held()->expanded.get(), window->from, window->to, m_zoneId)
        && !entry.record()->usesFileZone())
        m_toExpand.push_back({ collections.size() - 1, &block, block.files.size() - 1 });
}

// Lists the root and every collection, and looks at each file.
void CalendarFolderLook::listAll(QThreadPool& workers)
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
        if (!QFileInfo(folder).isDir()) {
            // One folder per calendar: a file beside them belongs to none.
            if (name.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive) && QFileInfo(folder).isFile())
                loose.append(name);
            continue;
        }
        const QByteArray nativeFolder = QFile::encodeName(folder);
        const auto opened = openFolder(nativeFolder);
        collections.emplace_back();
        Collection& c = collections.back();
        c.name = name;
        c.path = folder;
        c.title = displayName(folder);
        if (c.title.isEmpty()) c.title = name;
        const Collection* old = previousByName.value(name);
        if (!opened) {
            // Listed, with the reason, where it was listed while it could be read.
            c.unreadable = name
                + notRead(QStringLiteral("its folder could not be opened (%1)").arg(qt_error_string(opened.error())));
            c.hasEvents = old && old->hasEvents;
            c.hasTodos = old && old->hasTodos;
            continue;
        }
        const int dirFd = *opened;
        c.writable = ::access(nativeFolder.constData(), W_OK | X_OK) == 0;

        // Both listings are sorted by name: walk the old one alongside to find unchanged files.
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
bool CalendarFolderLook::listChanged()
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
        // A folder that could not be read, or can no longer be, is looked at whole.
        if (!old.unreadable.isEmpty()) return false;
        QStringList names = named != only->cend() ? QStringList(named->cbegin(), named->cend()) : QStringList();
        std::sort(names.begin(), names.end());
        const auto opened = openFolder(QFile::encodeName(old.path));
        if (!opened) return false;
        const int dirFd = *opened;
        collections.emplace_back();
        Collection& c = collections.back();
        c.name = old.name;
        c.path = old.path;
        c.title = old.title;
        c.writable = old.writable;
        // The items gathered from several files stand until their UIDs are judged again: only
        // those of the files this look reads again are.
        c.gathered = old.gathered;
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

void CalendarFolderLook::run(QThreadPool& workers)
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
void CalendarFolderLook::list(QThreadPool& workers)
{
    m_zoneId = window ? window->zone.id() : QByteArray();
    m_windowMoved = !(window == previousWindow);
    if (only && listChanged()) return;
    collections.clear();
    loose.clear();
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
void CalendarFolderLook::readListed(QThreadPool& workers)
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
    for (size_t i = 0; i < reads.size(); ++i) {
        const Place& p = m_toParse[i];
        const QString& collection = collections[p.collection].name;
        for (const QByteArray& zone : reads[i].unknownZones)
            unknownZones.append({ collection, zone });
        if (reads[i].skipped.isEmpty()) continue;
        const QString file = collection + u'/' + p.block->files[p.file].name;
        skipped.insert(file, file + reads[i].skipped);
    }
    placeFurtherItems(reads);
}

// Puts the further items of the files read after their first, in the blocks that hold them; the
// places this look noted in those blocks move with their entries.
void CalendarFolderLook::placeFurtherItems(std::vector<Read>& reads)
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
CalendarFolderLook::Read CalendarFolderLook::read(
    const QString& path, FileEntry& entry, const std::shared_ptr<CalendarTimeZones>& zones)
{
    Read out;
    // Files near the bound are read one at a time: each holds many times its size while parsed.
    static std::mutex largeFiles;
    std::unique_lock<std::mutex> large(largeFiles, std::defer_lock);
    if (entry.key.size > CalendarItemParser::maximumFileBytes / 8) large.lock();
    const auto file = SmallFile::readSnapshot(path, CalendarItemParser::maximumFileBytes);
    if (!file) {
        entry.key = FileKey::afterFailure(path, file.error()).value_or(FileKey {});
        out.skipped = notReadBecause(file.error());
        entry.skipped = !out.skipped.isEmpty();
        return out;
    }
    entry.key = FileKey::of(file->status);
    // A single event that ended long before the window is known to have ended from its lines
    // alone: most files of a calendar that gathered years of events are such, and their records
    // would be let go at once.
    if (window) {
        if (auto lone = CalendarItemParser::loneEvent(file->bytes); lone && lone->endsBy < window->from) {
            entry.revise();
            entry.state = FileEntry::Ended { UidDigest::of(lone->uid), lone->endsBy };
            return out;
        }
    }
    // Notes are deflated only for the records kept.
    auto parsed = CalendarItemParser::parse(file->bytes, *zones, user, CalendarItemParser::Notes::plain);
    if (large.owns_lock()) large.unlock();
    out.unknownZones = std::move(parsed.unknownZones);
    if (!parsed.calendar) {
        out.skipped = notRead(QStringLiteral("it is not an iCalendar file"));
    } else if (!parsed.leftOut.isEmpty()) {
        const qsizetype n = parsed.leftOut.size();
        out.skipped = (n == 1 ? QStringLiteral(" is read without one of its items, which ")
                              : QStringLiteral(" is read without %1 of its items; the first ").arg(n))
            + CalendarItemParser::describe(parsed.leftOut.front()) + u'.';
    }
    entry.skipped = !out.skipped.isEmpty();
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
void CalendarFolderLook::hold(
    FileEntry& entry, CalendarItemRecord record, const std::shared_ptr<CalendarTimeZones>& zones) const
{
    entry.revise();
    if (auto ended = endedBefore(record, window)) {
        entry.state = std::move(*ended);
        return;
    }
    record.compactNotes();
    entry.state = FileEntry::Held { FileEntry::keptWith(std::move(record), zones), nullptr };
    if (window && !entry.record()->isTodo) expand(entry);
}

void CalendarFolderLook::expand(FileEntry& entry) const
{
    entry.held()->expanded = std::make_shared<const Expanded>(Expanded {
        m_zoneId, window->from, window->to, entry.record()->expansion(window->from, window->to, window->zone) });
}

// Expands again the records kept from the last look whose instances do not cover the window.
void CalendarFolderLook::expandKept(QThreadPool& workers)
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
void CalendarFolderLook::judgeDuplicates()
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

void CalendarFolderLook::judgeEveryUid()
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
void CalendarFolderLook::judgeAgain(const QList<UidDigest>& uids)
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

CalendarFolderCollection::Gathered CalendarFolderLook::gather(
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
    return { std::shared_ptr<const CalendarItemRecord>(std::move(kept), record), FileEntry::newRevision() };
}

// Reads the item of `uid` in a file again, where it was let go: an item gathered from several
// files is kept whole, whatever the window.
void CalendarFolderLook::readAgainWhole(size_t ci, size_t bi, size_t fi, const UidDigest& uid)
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
        block.files[fi].state = FileEntry::Held { FileEntry::keptWith(std::move(item), zones), nullptr };
        return;
    }
}

// What the blocks made and their collections say, without going through the files again.
void CalendarFolderLook::summarize()
{
    for (const auto& [ci, block] : m_made) {
        block->files.shrink_to_fit(); // held until a later look: no room to spare
        poolNames(*block);
        block->summarize();
    }
    for (Collection& c : collections) {
        if (!c.unreadable.isEmpty()) continue; // as it was listed before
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

} // namespace vantorel
