#include "calendar/CalendarFolderStore.h"

#include "calendar/CalendarItemParser.h"
#include "calendar/CalendarRecordItems.h"
#include "calendar/FolderWatchCalls.h"
#include "calendar/ReminderCompletion.h"
#include "engine/Text.h"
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
#include <fcntl.h>
#include <libical/ical.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vantorel {

namespace {

const QString eventPrefix = QStringLiteral("events/");
const QString taskPrefix = QStringLiteral("tasks/");

// Instances are expanded for a day either side of the asked window, so that the refreshes of the
// next hours find them; a new look expands again before the window leaves that span.
constexpr double expansionMarginSeconds = 86'400;
constexpr double expandAheadSeconds = 6 * 3600;

// How the store names an item: its calendar and file ("work/event-1.ics"); a file's further items
// add their UID ("work/export.ics#UID"), or their place in the file when they have none.
QString itemIdentifier(const CalendarFolderCollection& c, const CalendarFolderCollection::FileEntry& f)
{
    const QString file = c.name + u'/' + f.name;
    if (!f.further) return file;
    if (f.record() && !f.record()->uid.isEmpty()) return file + u'#' + f.record()->uid;
    qsizetype place = 0;
    for (const CalendarFolderCollection::FileEntry* p = &f; p->further; --p)
        ++place;
    return file + u'#' + QString::number(place);
}

// Whether an entry of a file is the item named by `part` (see itemIdentifier); `place` is its
// place in the file.
bool isPart(const CalendarFolderCollection::FileEntry& f, size_t place, QStringView part)
{
    if (f.record() && !f.record()->uid.isEmpty()) return f.record()->uid == part;
    return QString::number(place) == part;
}

// Makes a calendar folder, mode 0700, and the folders above it that are missing.
Fallible<> makeFolder(const QString& root)
{
    const QString parent = QFileInfo(root).absolutePath();
    if (!QDir().mkpath(parent) || (::mkdir(QFile::encodeName(root).constData(), 0700) != 0 && errno != EEXIST))
        return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

} // namespace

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
    m_workers.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, mostWorkers));
    m_sourceTitle = QFileInfo(m_root).fileName();
    setUserAddresses(addressesFromEnvironment());
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(changeDelayMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        watch();
        emit changed();
    });
    m_way = new CalendarFolderWayWatch(m_root, this);
    connect(m_way, &CalendarFolderWayWatch::wayChanged, this, [this] {
        m_pending.everything = true;
        onDiskChange();
    });
    m_unwatchedLook.setInterval(unwatchedLookMs);
    connect(&m_unwatchedLook, &QTimer::timeout, this, &CalendarFolderStore::lookWhileUnwatched);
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

// The application's own folder is made rather than awaited: the folder above it, where desktop
// programs keep their state, would be watched for it, and is written to all the time.
QString CalendarFolderStore::prepareRoot()
{
    const QString root = defaultRoot();
    if (!qEnvironmentVariable("VANTOREL_CALENDAR_DIR").isEmpty() || QFileInfo(root).isDir()) return root;
    if (const auto made = makeFolder(root); !made)
        qCWarning(platformLog, "The calendar folder %s could not be made: %s", qUtf8Printable(root),
            qUtf8Printable(made.error()));
    return root;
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

std::optional<QString> CalendarFolderStore::unavailableReason() const
{
    if (m_unreachable.isEmpty()) return std::nullopt;
    return m_unreachable;
}

std::optional<QString> CalendarFolderStore::unwatchedReason() const
{
    if (m_unwatched.isEmpty()) return std::nullopt;
    return m_unwatched;
}

CalendarAuthorizationStatus CalendarFolderStore::authorizationStatus(CalendarEntityType) const
{
    // Asked every second. While the watch covers the root, its notices (attributes changed,
    // removed, moved) say when the answer may have changed; what they cannot see (a folder above
    // changed) is caught when the answer has aged.
    if (m_access && m_access->changes == m_changes && m_access->read.elapsed() < accessLifetimeMs
        && m_watches.key(m_root, -1) >= 0)
        return m_access->status;
    const QByteArray native = QFile::encodeName(m_root);
    struct stat info { };
    CalendarAuthorizationStatus status = CalendarAuthorizationStatus::fullAccess;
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
    const CalendarAuthorizationStatus status = authorizationStatus(type);
    if (status == CalendarAuthorizationStatus::fullAccess)
        co_return CalendarAccessResult { true, std::nullopt };
    if (status != CalendarAuthorizationStatus::notDetermined)
        co_return CalendarAccessResult { false, std::nullopt };
    if (const auto made = makeFolder(m_root); !made) {
        co_return CalendarAccessResult { false,
            QStringLiteral("The calendar folder %1 could not be created: %2").arg(m_root, made.error()) };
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
        && m_expandedWindow->to - expandAheadSeconds >= to;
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
            = Window { m_window->zone, m_window->from - expansionMarginSeconds, m_window->to + expansionMarginSeconds };
    look->previousWindow = m_expandedWindow;
    // Only the files the watch named, while it covers every folder and the last look at every
    // file is young enough.
    const bool fresh = m_lastLook.isValid() && m_watchComplete
        && m_lastFullLook.isValid() && m_lastFullLook.elapsed() < std::max(m_scanLifetime, m_watchedScanLifetime);
    if (!m_pending.everything && fresh) look->only = std::move(m_pending.files);
    m_pending = {};
    look->cancelled = m_cancelled;
    look->changes = m_changes;
    // What changes from now on, the look may not see; what changed before, it does.
    if (!m_unwatched.isEmpty()) m_unwatchedTimes = timesOf(m_unwatchedFolders);
    return look;
}

void CalendarFolderStore::startLook()
{
    if (m_running) return;
    m_running = newLook();
    auto look = m_running;
    m_coordinator.start([this, look] {
        Look::yieldToTheMainThread();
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
    noteSkipped(*look);
    if (look->everyFile) noteLoose(look->loose);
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
        const QString name = Text::printable(QString::fromUtf8(zone.left(100)));
        qCWarning(platformLog,
            "The calendar %s names the time zone \"%s\", which neither the system nor the calendar's file "
            "defines: its times are read in the user's own zone.",
            qUtf8Printable(collection), qUtf8Printable(name));
    }
}

void CalendarFolderStore::noteSkipped(const Look& look)
{
    QHash<QString, QString> skipped;
    QHash<QString, QStringList> byCollection;
    for (const Collection& c : *m_collections) {
        // Logged with the files: its name holds no slash.
        if (!c.unreadable.isEmpty()) skipped.insert(c.name, c.unreadable);
        for (const auto& block : c.blocks) {
            for (const FileEntry& f : block->files) {
                if (!f.skipped || f.further) continue;
                const QString file = c.name + u'/' + f.name;
                // Said by the look that read it, or by an earlier one when it is kept unchanged.
                QString sentence = look.skipped.value(file, m_skipped.value(file));
                if (sentence.isEmpty()) sentence = file + QStringLiteral(" is not read.");
                byCollection[c.name].append(sentence);
                skipped.insert(file, std::move(sentence));
            }
        }
    }
    for (auto it = skipped.cbegin(); it != skipped.cend(); ++it) {
        if (m_skipped.value(it.key()) == it.value()) continue;
        qCWarning(platformLog, "In the calendar folder %s, %s", qUtf8Printable(m_root),
            qUtf8Printable(Text::printable(it.value())));
    }
    m_skipped = std::move(skipped);
    m_skippedByCollection = std::move(byCollection);
}

void CalendarFolderStore::noteLoose(QStringList loose)
{
    // Each name is said once while the application runs: a sync tool that removes a file and
    // writes it again does not say it again. A folder that keeps making new names stops being
    // heard after a bound.
    constexpr qsizetype mostNamesLogged = 1024;
    m_loose = std::move(loose);
    QStringList fresh;
    for (const QString& name : std::as_const(m_loose)) {
        if (m_looseLogged.size() >= mostNamesLogged) break;
        if (m_looseLogged.contains(name)) continue;
        m_looseLogged.insert(name);
        fresh.append(name);
    }
    if (fresh.isEmpty()) return;
    const bool one = fresh.size() == 1;
    qCWarning(platformLog,
        "In the calendar folder %s, %s %s at its top and %s not read: only the .ics files in the folders "
        "inside it are, one folder per calendar. Move %s into a folder of %s own there.",
        qUtf8Printable(m_root), qUtf8Printable(Text::fewNamed(fresh)), one ? "lies" : "lie", one ? "is" : "are",
        one ? "it" : "them", one ? "its" : "their");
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
        if (!c.unreadable.isEmpty()) result.back().unreadableReason = c.unreadable;
        // Its files not read whole are named once: with its events, else with its to-dos.
        const bool listedAsEvents = c.hasEvents || !c.hasTodos;
        if (type == CalendarEntityType::event || !listedAsEvents)
            result.back().skippedFiles = m_skippedByCollection.value(c.name);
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
        Look::yieldToTheMainThread();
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
                            Expanded { zoneId, start - expansionMarginSeconds, end + expansionMarginSeconds,
                                record->expansion(start - expansionMarginSeconds, end + expansionMarginSeconds, localZone) });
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
        const auto kept = FileKey::afterFailure(path, read.error());
        entry.key = kept.value_or(FileKey {});
        found.block->summarize();
        return kept.has_value();
    }
    entry.key = FileKey::of(read->status);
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
            entry.state = FileEntry::Held { FileEntry::keptWith(std::move(parsed.items[wanted]), std::move(zones)), nullptr };
            entry.revise();
        }
    }
    found.block->summarize();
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
    if (!(FileKey::of(read->status) == expected)) return std::unexpected(changedText);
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

std::optional<CalendarFolderStore::Place> CalendarFolderStore::Place::of(const QString& path)
{
    struct statx info { };
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_MNT_ID, &info)
        != 0)
        return std::nullopt;
    return Place { (info.stx_mask & STATX_MNT_ID) ? quint64(info.stx_mnt_id) : 0,
        quint64(makedev(info.stx_dev_major, info.stx_dev_minor)), quint64(info.stx_ino) };
}

int CalendarFolderStore::openNotices()
{
    m_notify = FolderWatchCalls::open();
    if (m_notify < 0) return errno;
    m_notifier = std::make_unique<QSocketNotifier>(m_notify, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &CalendarFolderStore::readNotices);
    return 0;
}

void CalendarFolderStore::watch()
{
    // The root and every collection folder: files written in place (closed after writing),
    // moved in or out, removed, or changed in their attributes.
    constexpr uint32_t folderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE
        | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    QStringList wanted;
    // Until the root is there and can be opened, the way to it is watched, so that a folder made
    // or opened at any time is read at once; the links on the way are watched in any case.
    const CalendarFolderWayWatch::Way way = CalendarFolderWayWatch::to(m_root);
    const QString& ancestor = way.folder;
    if (way.reached()) {
        wanted.append(m_root);
        for (const QString& name : Look::entriesOf(m_root)) {
            const QString path = m_root + u'/' + name;
            if (QFileInfo(path).isDir()) wanted.append(path);
        }
    }
    // What keeps the root from being read is said once while it stays so.
    if (!way.why.isEmpty() && way.why != m_unreachable)
        qCWarning(platformLog, "The calendar folder %s cannot be read: %s.", qUtf8Printable(m_root),
            qUtf8Printable(way.why));
    m_unreachable = way.why;
    // A call refused for want of room: nothing tells of a change where it was refused.
    int refused = 0;
    if (!wanted.isEmpty() && m_notify < 0) refused = openNotices();
    // Where each folder lies now; one that lies elsewhere than it did is watched anew.
    const QHash<QString, std::optional<Place>> before = std::exchange(m_places, {});
    m_places.insert(m_root, Place::of(m_root));
    for (const QString& folder : wanted)
        m_places.insert(folder, Place::of(folder));
    if (!ancestor.isEmpty()) m_places.insert(ancestor, Place::of(ancestor));
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        const bool kept = wanted.contains(it.value()) && before.value(it.value()) == m_places.value(it.value());
        if (!kept) {
            ::inotify_rm_watch(m_notify, it.key());
            m_watchedCollections.remove(it.key());
            it = m_watches.erase(it);
        } else {
            ++it;
        }
    }
    bool complete = !wanted.isEmpty() && m_notify >= 0;
    m_watchedCollections.clear();
    for (const QString& folder : wanted) {
        if (m_notify < 0) break;
        // Adding a folder again gives its descriptor again; a folder replaced gets a new one.
        const int wd = FolderWatchCalls::add(m_notify, QFile::encodeName(folder), folderEvents);
        if (wd < 0) {
            if (FolderWatchCalls::ranOut(errno) && !refused) refused = errno;
            complete = false;
            continue;
        }
        m_watches.insert(wd, folder);
        // Two names may lead to one folder: its notices are about both collections.
        if (folder != m_root) m_watchedCollections[wd].append(QFileInfo(folder).fileName());
    }
    if (!m_way->follow(way) && FolderWatchCalls::ranOut(m_way->refusal()) && !refused)
        refused = m_way->refusal();
    m_watchComplete = complete && !refused;
    // Instead of the watch: the folders watched, and those on the way to the root.
    QStringList folders = wanted;
    if (!ancestor.isEmpty()) folders.append(ancestor);
    for (const CalendarFolderWayWatch::Name& link : way.links)
        if (!folders.contains(link.folder)) folders.append(link.folder);
    noteUnwatched(refused, std::move(folders));
    // Made or opened between the look for it and the watch: the watch will not tell.
    if (!(way == CalendarFolderWayWatch::Way {}) && !(CalendarFolderWayWatch::to(m_root) == way)) {
        changedEverything();
        m_debounce.start();
    }
}

void CalendarFolderStore::noteUnwatched(int refused, QStringList folders)
{
    const QString why = refused ? FolderWatchCalls::why(refused) : QString();
    if (why != m_unwatched) {
        if (!why.isEmpty())
            qCWarning(platformLog,
                "The calendar folder %s cannot be watched for changes: %s. It is looked at every second until it "
                "can be.",
                qUtf8Printable(m_root), qUtf8Printable(why));
        else
            qCWarning(platformLog, "The calendar folder %s is watched for changes again.", qUtf8Printable(m_root));
        // Whatever changed while nothing could tell is read; and whoever shows the store hears of
        // it, once it has read the folder.
        m_unwatched = why;
        changedEverything();
        if (m_lastLook.isValid()) m_debounce.start();
    }
    if (why.isEmpty()) {
        m_unwatchedLook.stop();
        m_unwatchedFolders.clear();
        m_unwatchedTimes.clear();
        return;
    }
    // A folder that joins is looked at from now on: what came before, the look it leads to reads.
    const QHash<QString, std::optional<Times>> times = timesOf(folders);
    for (auto it = times.cbegin(); it != times.cend(); ++it)
        if (!m_unwatchedTimes.contains(it.key())) m_unwatchedTimes.insert(it.key(), it.value());
    m_unwatchedFolders = std::move(folders);
    if (!m_unwatchedLook.isActive()) m_unwatchedLook.start();
}

void CalendarFolderStore::lookWhileUnwatched()
{
    watch();
    if (m_unwatched.isEmpty()) return;
    QHash<QString, std::optional<Times>> times = timesOf(m_unwatchedFolders);
    bool moved = false;
    for (auto it = times.cbegin(); it != times.cend() && !moved; ++it)
        moved = m_unwatchedTimes.value(it.key(), it.value()) != it.value();
    m_unwatchedTimes = std::move(times);
    if (moved) {
        m_pending.everything = true;
        onDiskChange();
        return;
    }
    // Thousands of files: looked at on a worker, one look at a time.
    if (m_filesLooked) return;
    m_filesLooked = true;
    m_workers.start([this, collections = m_collections] {
        Look::yieldToTheMainThread();
        const bool changed = filesChanged(*collections);
        QMetaObject::invokeMethod(
            this,
            [this, changed] {
                m_filesLooked = false;
                if (!changed || m_unwatched.isEmpty()) return;
                m_pending.everything = true;
                onDiskChange();
            },
            Qt::QueuedConnection);
    });
}

bool CalendarFolderStore::filesChanged(const std::vector<Collection>& collections)
{
    for (const Collection& c : collections) {
        for (const auto& block : c.blocks) {
            for (size_t fi = 0; fi < block->files.size(); fi = block->fileEnd(fi)) {
                const FileEntry& f = block->files[fi];
                // A file that could not be read keeps no key: the next look at every file tries it.
                if (f.key.size < 0) continue;
                struct stat info { };
                if (::stat(QFile::encodeName(block->pathOf(c.path, fi)).constData(), &info) != 0
                    || !(FileKey::of(info) == f.key))
                    return true;
            }
        }
    }
    return false;
}

QHash<QString, std::optional<CalendarFolderStore::Times>> CalendarFolderStore::timesOf(const QStringList& folders)
{
    QHash<QString, std::optional<Times>> times;
    for (const QString& folder : folders) {
        struct stat info { };
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0) {
            times.insert(folder, std::nullopt);
            continue;
        }
        constexpr qint64 second = 1'000'000'000;
        times.insert(folder,
            Times { quint64(info.st_dev), quint64(info.st_ino),
                qint64(info.st_mtim.tv_sec) * second + info.st_mtim.tv_nsec,
                qint64(info.st_ctim.tv_sec) * second + info.st_ctim.tv_nsec });
    }
    return times;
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
            const QByteArray name = event->len ? QByteArray(event->name) : QByteArray();
            // Temporary files of sync tools (hidden names) count only once renamed.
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
    for (auto it = m_places.cbegin(); it != m_places.cend(); ++it)
        if (Place::of(it.key()) != it.value()) return true;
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
