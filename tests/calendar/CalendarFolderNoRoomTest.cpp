// A calendar folder the system has no room to watch (another program took every inotify instance
// or watch the user may have): read within seconds all the same, said once in the log and to
// whoever shows the store, and watched again once there is room.
#include "calendar/FolderWatchCalls.h"

#include "CalendarFolderFixture.h"
#include "support/LogCapture.h"
#include "support/Patience.h"

#include <QSignalSpy>
#include <cerrno>
#include <optional>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

const char* from = "2026-03-10T00:00:00Z";
const char* to = "2026-03-11T00:00:00Z";

struct NoRoom {
    const char* name;
    int openError; // what opening an inotify descriptor meets; 0: it opens
    int addError; // what watching a folder meets
    const char* why;
    const char* link; // under the test's folder, the root is a link to a folder not made yet; none: it is there
    const char* first; // the file written while there is no room, under the test's folder
};

const char* const noInstance
    = "every inotify instance the system allows a user is in use (fs.inotify.max_user_instances)";
const char* const noWatch = "every inotify watch the system allows a user is in use (fs.inotify.max_user_watches)";

const NoRoom noRoom[] = {
    { "no instance left, a file put into a calendar", EMFILE, 0, noInstance, nullptr, "calendars/Home/x.ics" },
    { "no watch left, a file put into a calendar", 0, ENOSPC, noWatch, nullptr, "calendars/Home/x.ics" },
    { "no watch left, a calendar made beside the others", 0, ENOSPC, noWatch, nullptr, "calendars/Work/x.ics" },
    { "no instance left, the target of a link made later", EMFILE, 0, noInstance, "sync/calendars",
        "sync/calendars/Home/x.ics" },
};

class UnwatchedFolder : public CalendarFolder, public ::testing::WithParamInterface<NoRoom> { };

void PrintTo(const NoRoom& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

TEST_P(UnwatchedFolder, IsReadWithinSecondsNamedAndWatchedAgainOnceThereIsRoom)
{
    const NoRoom& c = GetParam();
    test::LogCapture log;
    const auto put = [&](const QString& path, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    if (c.link) {
        ASSERT_TRUE(QDir(root).removeRecursively());
        ASSERT_TRUE(QFile::link(dir.path() + u'/' + QString::fromLatin1(c.link), root));
    } else {
        write(QStringLiteral("Home/h.ics"), event("UID:h\r\nSUMMARY:Home\r\nDTSTART:20260310T080000Z\r\n"));
    }
    const QStringList before = c.link ? QStringList {} : QStringList { "Home" };
    std::optional<FolderWatchCalls::Refusal> refusal;
    refusal.emplace(c.openError, c.addError);
    auto store = open();
    // Only the watch, or what stands in for it, tells.
    store->setScanLifetime(3'600'000);
    store->setWatchedScanLifetime(3'600'000);
    store->setChangeDelay(20);
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), before);
    const QString why = QString::fromLatin1(c.why);
    EXPECT_EQ(store->unwatchedReason(), why);
    const QString line = QStringLiteral("The calendar folder %1 cannot be watched for changes: %2.").arg(root, why);

    QSignalSpy changed(store.get(), &CalendarStore::changed);
    put(dir.path() + u'/' + QString::fromLatin1(c.first),
        event("UID:m\r\nSUMMARY:Meeting\r\nDTSTART:20260310T090000Z\r\n"));
    ASSERT_TRUE(test::signalled(changed)) << "the file was not noticed";
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), QStringList(before) << "Meeting");
    EXPECT_EQ(store->unwatchedReason(), why);
    EXPECT_EQ(log.containing(line).size(), 1) << "not said once: " << log.lines().join(u'\n').toStdString();

    // Written over in place, as some editors save: its folder's times stay as they were.
    changed.clear();
    QFile same(dir.path() + u'/' + QString::fromLatin1(c.first));
    ASSERT_TRUE(same.open(QIODevice::ReadWrite));
    const QByteArray moved = event("UID:m\r\nSUMMARY:Meeting moved\r\nDTSTART:20260310T110000Z\r\n");
    ASSERT_EQ(same.write(moved), moved.size());
    same.close();
    ASSERT_TRUE(test::signalled(changed)) << "the file written over was not noticed";
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), QStringList(before) << "Meeting moved");

    // Room again (the other program ended): watched again, and said.
    changed.clear();
    refusal.reset();
    ASSERT_TRUE(test::waitUntil([&] { return !store->unwatchedReason() && !changed.isEmpty(); }))
        << "the watch was not taken up again";
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    const QString again = QStringLiteral("The calendar folder %1 is watched for changes again.").arg(root);
    EXPECT_EQ(log.containing(again).size(), 1);
    EXPECT_EQ(log.containing(line).size(), 1);
    changed.clear();
    write(QStringLiteral("Home/later.ics"), event("UID:l\r\nSUMMARY:Later\r\nDTSTART:20260310T100000Z\r\n"));
    ASSERT_TRUE(test::signalled(changed)) << "a file written once watched again was not noticed";
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), QStringList(before) << "Later" << "Meeting moved");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwatchedFolder, ::testing::ValuesIn(noRoom),
    [](const auto& info) { return caseName(info.param.name); });
