// The way to a calendar folder that cannot be read yet: a root the user may not open, or a folder
// above it, is named with the reason and read as soon as it can be, as is one behind a link whose
// target is made later; and a busy folder watched for the way costs a few wake-ups a second,
// however often it is written to.
#include "calendar/CalendarFolderWayWatch.h"

#include "CalendarFolderFixture.h"
#include "support/LogCapture.h"
#include "support/Patience.h"
#include "support/Unprivileged.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

const char* from = "2026-03-10T00:00:00Z";
const char* to = "2026-03-11T00:00:00Z";

// A root that cannot be opened at start, as a sync tool run with sudo leaves it, or one behind a
// folder that cannot be.
struct Locked {
    const char* name;
    const char* root; // under the test's folder
    // Folders under the test's folder and their modes at start, set in this order; the first is
    // given back (0700) once the store runs.
    std::vector<std::pair<const char*, mode_t>> modes;
    const char* blocked; // the folder named, under the test's folder
};

const Locked lockedRoots[] = {
    { "the root, no permission at all", "calendars", { { "calendars", 0 } }, "calendars" },
    { "the root, searched, not listed", "calendars", { { "calendars", 0100 } }, "calendars" },
    { "the root, listed, not searched", "calendars", { { "calendars", 0400 } }, "calendars" },
    { "a folder above a named root", "locked/sync/calendars", { { "locked", 0 } }, "locked" },
    // Given back behind a folder that cannot be watched: no notice comes.
    { "a folder above, behind one that cannot be listed", "outer/inner/calendars",
        { { "outer/inner", 0 }, { "outer", 0100 } }, "outer" },
};

class LockedRoot : public CalendarFolder, public ::testing::WithParamInterface<Locked> { };

void PrintTo(const Locked& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

// Named with the reason, once in the log and to whoever shows the store; read as soon as it can
// be, long before the store would look again of its own accord.
TEST_P(LockedRoot, IsNamedAndReadOnceGivenBack)
{
    if (test::Unprivileged::ranInChild()) return;
    const Locked& c = GetParam();
    test::LogCapture log;
    root = dir.path() + u'/' + QString::fromLatin1(c.root);
    write(QStringLiteral("Home/h.ics"), event("UID:h\r\nSUMMARY:Home\r\nDTSTART:20260310T090000Z\r\n"));
    const auto pathOf
        = [&](const char* relative) { return dir.path() + u'/' + QString::fromLatin1(relative); };
    for (const auto& [folder, mode] : c.modes)
        ASSERT_EQ(::chmod(QFile::encodeName(pathOf(folder)).constData(), mode), 0);
    auto store = open();
    // Only the watch, or looking at the way again, tells.
    store->setScanLifetime(3'600'000);
    store->setWatchedScanLifetime(3'600'000);
    store->setChangeDelay(20);

    const QString why = c.blocked == std::string_view(c.root)
        ? QStringLiteral("it could not be opened (Permission denied)")
        : pathOf(c.blocked) + QStringLiteral(", on the way to it, could not be opened (Permission denied)");
    const QString line = QStringLiteral("The calendar folder %1 cannot be read: %2.").arg(root, why);
    EXPECT_TRUE(eventsIn(*store, at(from), at(to)).isEmpty());
    EXPECT_EQ(store->authorizationStatus(CalendarEntityType::event), CalendarAuthorizationStatus::denied);
    EXPECT_EQ(store->unavailableReason(), why);
    EXPECT_EQ(log.containing(line).size(), 1) << line.toStdString();

    QSignalSpy changed(store.get(), &CalendarStore::changed);
    ASSERT_EQ(::chmod(QFile::encodeName(pathOf(c.modes.front().first)).constData(), 0700), 0);
    ASSERT_TRUE(test::signalled(changed)) << "the folder given back was not noticed";
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), QStringList { "Home" });
    EXPECT_EQ(store->authorizationStatus(CalendarEntityType::event), CalendarAuthorizationStatus::fullAccess);
    EXPECT_EQ(store->unavailableReason(), std::nullopt);
    EXPECT_EQ(log.containing(line).size(), 1) << "said more than once";
    for (const auto& [folder, mode] : c.modes)
        ::chmod(QFile::encodeName(pathOf(folder)).constData(), 0700);
}

INSTANTIATE_TEST_SUITE_P(Cases, LockedRoot, ::testing::ValuesIn(lockedRoots),
    [](const auto& info) { return caseName(info.param.name); });

namespace {

// Times this process's thread of the given name gave up the processor or was made to, so far.
qint64 switchesOf(const QByteArray& thread)
{
    qint64 total = 0;
    QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        const QString task = tasks.next();
        QFile comm(task + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != thread) continue;
        QFile status(task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& l : status.readAll().split('\n'))
            if (l.contains("ctxt_switches")) total += l.mid(l.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

} // namespace

// Notices that keep coming are read together: the thread wakes a few times, not once for each
// save of the busy folder, and the way is still followed.
TEST_F(CalendarFolder, TheWayWatchReadsABusyFolderInBatches)
{
    root = dir.path() + QStringLiteral("/share/calendars");
    CalendarFolderWayWatch watch(root);
    watch.setBatchWait(1000);
    const auto way = CalendarFolderWayWatch::to(root);
    EXPECT_EQ(way.folder, dir.path());
    EXPECT_EQ(way.next, "share");
    ASSERT_TRUE(watch.follow(way));
    QSignalSpy spy(&watch, &CalendarFolderWayWatch::wayChanged);
    ASSERT_TRUE(test::waitUntil([] { return switchesOf("way watch") > 0; }));
    const qint64 before = switchesOf("way watch");
    constexpr int saves = 200;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    for (int n = 0; n < saves; ++n) {
        const std::string temporary = folder + "/.state.tmp";
        if (FILE* f = std::fopen(temporary.c_str(), "w")) {
            std::fputs("state", f);
            std::fclose(f);
        }
        std::rename(temporary.c_str(), (folder + "/state").c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const qint64 woken = switchesOf("way watch") - before;
    EXPECT_LE(woken, saves / 10) << "the way watch woke " << woken << " times for " << saves << " saves";
    ::mkdir((folder + "/share").c_str(), 0700);
    EXPECT_TRUE(test::signalled(spy)) << "the way to the root was not followed";
}

namespace {

// A calendar folder behind a symbolic link whose target is made later, as a sync tool's folder
// linked into the home before the tool first runs. A target that starts with '/' lies under the
// test's folder; any other is written in the link as it stands.
struct Linked {
    const char* name;
    const char* root; // under the test's folder
    std::vector<std::pair<const char*, const char*>> links; // made at start: the link, its target
    std::vector<std::pair<const char*, const char*>> relinked; // pointed elsewhere once the store runs
    const char* made; // the calendar file written then, with the folders above it, through no link
};

const Linked linkedRoots[] = {
    { "the root, a link to a folder not made yet", "calendars", { { "calendars", "/sync/calendars" } }, {},
        "sync/calendars/Home/x.ics" },
    { "a folder on the way, a link to a folder not made yet", "home/share/calendars", { { "home/share", "/sync" } },
        {}, "sync/calendars/Home/x.ics" },
    { "the root, a relative link", "calendars", { { "calendars", "sync/calendars" } }, {},
        "sync/calendars/Home/x.ics" },
    { "the root, a relative link out of its folder", "home/calendars", { { "home/calendars", "../sync/calendars" } },
        {}, "sync/calendars/Home/x.ics" },
    { "the root, a chain of two links", "calendars", { { "calendars", "hop" }, { "hop", "/sync/calendars" } }, {},
        "sync/calendars/Home/x.ics" },
    { "the root, a link pointed elsewhere before its target is made", "calendars",
        { { "calendars", "/sync/calendars" } }, { { "calendars", "/other/calendars" } }, "other/calendars/Home/x.ics" },
    { "a loop of links, one then pointed at a folder made later", "calendars",
        { { "calendars", "loop" }, { "loop", "calendars" } }, { { "loop", "/sync/calendars" } },
        "sync/calendars/Home/x.ics" },
};

// The test's folder with links in it, as the tables write them.
class LinkFolder : public CalendarFolder {
protected:
    QString pathOf(const char* relative) const { return dir.path() + u'/' + QString::fromLatin1(relative); }
    QString targetOf(const char* target) const
    {
        return target[0] == '/' ? dir.path() + QString::fromLatin1(target) : QString::fromLatin1(target);
    }
    void makeLinks(const std::vector<std::pair<const char*, const char*>>& links)
    {
        for (const auto& [link, target] : links) {
            QDir().mkpath(QFileInfo(pathOf(link)).absolutePath());
            ASSERT_TRUE(QFile::link(targetOf(target), pathOf(link))) << link;
        }
    }
    // Replaced at once, as `ln -sfn` or `ln -s` and `mv -T` do: a new link renamed over the old.
    void replaceLink(const char* link, const char* target)
    {
        const QString temporary = pathOf(link) + QStringLiteral(".new");
        ASSERT_TRUE(QFile::link(targetOf(target), temporary));
        ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(pathOf(link)).constData()), 0);
    }
    // A calendar file with the folders above it, through no link.
    void put(const char* relative, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(pathOf(relative)).absolutePath()));
        QFile f(pathOf(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

class LinkedRoot : public LinkFolder, public ::testing::WithParamInterface<Linked> { };

// The way to `root` is found: in a child of its own, which an alarm ends when the way through
// the links does not (a loop followed for ever), so that the test fails at once rather than
// holding the whole program until its time runs out. The child runs the test again from its start,
// so it removes the test's folder it made (`made`) before it ends.
void wayEnds(const QString& root, const QString& made)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EXIT(
        {
            ::alarm(10);
            (void)CalendarFolderWayWatch::to(root);
            QDir(made).removeRecursively();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << "the way through the links did not end";
}

void PrintTo(const Linked& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

// Read as soon as the folder the link leads to is made, long before the store would look again
// of its own accord; a link pointed elsewhere meanwhile is followed to where it points now.
TEST_P(LinkedRoot, IsReadOnceItsTargetIsMade)
{
    const Linked& c = GetParam();
    ASSERT_TRUE(QDir(root).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(makeLinks(c.links));
    root = pathOf(c.root);
    ASSERT_FALSE(QFileInfo(root).isDir());
    ASSERT_NO_FATAL_FAILURE(wayEnds(root, dir.path()));
    auto store = open();
    // Only the watch tells.
    store->setScanLifetime(3'600'000);
    store->setWatchedScanLifetime(3'600'000);
    store->setChangeDelay(20);
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    EXPECT_TRUE(eventsIn(*store, at(from), at(to)).isEmpty());

    QSignalSpy changed(store.get(), &CalendarStore::changed);
    for (const auto& [link, target] : c.relinked) {
        ASSERT_NO_FATAL_FAILURE(replaceLink(link, target));
        ASSERT_TRUE(test::signalled(changed)) << "the link pointed elsewhere was not noticed";
        await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
        EXPECT_TRUE(eventsIn(*store, at(from), at(to)).isEmpty());
        changed.clear();
    }
    ASSERT_NO_FATAL_FAILURE(put(c.made, event("UID:m\r\nSUMMARY:Meeting\r\nDTSTART:20260310T090000Z\r\n")));
    ASSERT_TRUE(test::signalled(changed)) << "the folder the link leads to was not noticed";
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), QStringList { "Meeting" });
    EXPECT_EQ(store->authorizationStatus(CalendarEntityType::event), CalendarAuthorizationStatus::fullAccess);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkedRoot, ::testing::ValuesIn(linkedRoots),
    [](const auto& info) { return caseName(info.param.name); });

namespace {

// A link on the way to a calendar folder that is there, pointed at another folder that is there
// too, as a sync tool switches to a new version of what it keeps (a new link renamed over the
// old one, `ln -s` and `mv -T`). Targets as in `Linked`, under the test's folder.
struct Repointed {
    const char* name;
    const char* root; // under the test's folder
    std::vector<std::pair<const char*, const char*>> links; // made at start: the link, its target
    std::pair<const char*, const char*> switched; // the link pointed elsewhere, and where
};

const Repointed repointedLinks[] = {
    { "the root's own link", "calendars", { { "calendars", "/v1/calendars" } }, { "calendars", "/v2/calendars" } },
    { "a link in the middle of the chain, outside the home", "home/calendars",
        { { "home/calendars", "/opt/sync/current/calendars" }, { "opt/sync/current", "/v1" } },
        { "opt/sync/current", "/v2" } },
    { "a relative link in the middle of the chain", "home/calendars",
        { { "home/calendars", "../versions/current/calendars" }, { "versions/current", "../v1" } },
        { "versions/current", "../v2" } },
};

class RepointedLink : public LinkFolder, public ::testing::WithParamInterface<Repointed> { };

void PrintTo(const Repointed& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

// The folder it points at now is read as soon as the link is replaced, long before the store
// would look again of its own accord.
TEST_P(RepointedLink, IsFollowedAtOnce)
{
    const Repointed& c = GetParam();
    ASSERT_TRUE(QDir(root).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(
        put("v1/calendars/Home/old.ics", event("UID:o\r\nSUMMARY:Old\r\nDTSTART:20260310T090000Z\r\n")));
    ASSERT_NO_FATAL_FAILURE(
        put("v2/calendars/Home/new.ics", event("UID:n\r\nSUMMARY:New\r\nDTSTART:20260310T100000Z\r\n")));
    ASSERT_NO_FATAL_FAILURE(makeLinks(c.links));
    root = pathOf(c.root);
    ASSERT_TRUE(QFileInfo(root).isDir());
    auto store = open();
    // Only the watch tells.
    store->setScanLifetime(3'600'000);
    store->setWatchedScanLifetime(3'600'000);
    store->setChangeDelay(20);
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), QStringList { "Old" });

    QSignalSpy changed(store.get(), &CalendarStore::changed);
    ASSERT_NO_FATAL_FAILURE(replaceLink(c.switched.first, c.switched.second));
    ASSERT_TRUE(test::signalled(changed)) << "the link pointed elsewhere was not noticed";
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), QStringList { "New" });

    // Watched where it points now: a file written there is read too.
    changed.clear();
    ASSERT_NO_FATAL_FAILURE(
        put("v2/calendars/Home/later.ics", event("UID:l\r\nSUMMARY:Later\r\nDTSTART:20260310T110000Z\r\n")));
    ASSERT_TRUE(test::signalled(changed)) << "a file where the link points now was not noticed";
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), (QStringList { "Later", "New" }));
}

INSTANTIATE_TEST_SUITE_P(Cases, RepointedLink, ::testing::ValuesIn(repointedLinks),
    [](const auto& info) { return caseName(info.param.name); });
