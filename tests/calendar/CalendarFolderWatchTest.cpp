// Calendar folders made after the store started: at once, whether the root itself, the folders
// above it or only a new calendar beside the others were missing, and again after the root was
// removed. The store is told to trust its last look for an hour, so only its watch can tell.
#include "CalendarFolderFixture.h"
#include "support/Patience.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

const char* from = "2026-03-10T00:00:00Z";
const char* to = "2026-03-11T00:00:00Z";
const QByteArray meeting = event("UID:m\r\nSUMMARY:Meeting\r\nDTSTART:20260310T090000Z\r\n");

struct MadeLater {
    const char* name;
    const char* root; // under the test's folder
    const char* file; // made under the root once the store runs
    bool rootAtStart;
};

const MadeLater madeLater[] = {
    { "the root and the folders above it", "share/vantorel/calendars", "Home/x.ics", false },
    { "the root, its parent there", "calendars", "Home/x.ics", false },
    { "a hidden folder above the root", ".local/share/calendars", "Home/x.ics", false },
    { "a calendar beside the others", "calendars", "Work/x.ics", true },
};

class FolderMadeLater : public CalendarFolder, public ::testing::WithParamInterface<MadeLater> { };

void PrintTo(const MadeLater& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

TEST_P(FolderMadeLater, IsReadAtOnce)
{
    const MadeLater& c = GetParam();
    root = dir.path() + u'/' + QString::fromLatin1(c.root);
    if (c.rootAtStart) {
        write(QStringLiteral("Home/h.ics"), event("UID:h\r\nSUMMARY:Home\r\nDTSTART:20260310T080000Z\r\n"));
    } else {
        ASSERT_TRUE(QDir(dir.path() + QStringLiteral("/calendars")).removeRecursively());
        ASSERT_FALSE(QFileInfo::exists(root));
    }
    auto store = open();
    store->setWatchedScanLifetime(3'600'000);
    store->setScanLifetime(3'600'000);
    store->setChangeDelay(20);
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    const QStringList before = sortedTitles(eventsIn(*store, at(from), at(to)));
    EXPECT_EQ(before, c.rootAtStart ? QStringList { "Home" } : QStringList {});

    QSignalSpy spy(store.get(), &CalendarStore::changed);
    write(QString::fromLatin1(c.file), meeting);
    ASSERT_TRUE(spy.wait(test::patienceMs)) << "the new folder was not noticed";
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), QStringList(before) << "Meeting");
    EXPECT_EQ(store->authorizationStatus(CalendarEntityType::event), CalendarAuthorizationStatus::fullAccess);

    // Removed, then made again: watched from above again meanwhile.
    spy.clear();
    ASSERT_TRUE(QDir(root).removeRecursively());
    ASSERT_TRUE(spy.wait(test::patienceMs));
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    EXPECT_TRUE(eventsIn(*store, at(from), at(to)).isEmpty());
    spy.clear();
    write(QString::fromLatin1(c.file), meeting);
    ASSERT_TRUE(spy.wait(test::patienceMs)) << "the folder made again was not noticed";
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), QStringList { "Meeting" });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderMadeLater, ::testing::ValuesIn(madeLater), [](const auto& info) { return caseName(info.param.name); });

// Names beside the way to the root do not count: a busy folder above it costs nothing.
TEST_F(CalendarFolder, OnlyTheWayToAMissingRootIsFollowed)
{
    root = dir.path() + QStringLiteral("/share/vantorel/calendars");
    auto store = open();
    store->setChangeDelay(20);
    QSignalSpy spy(store.get(), &CalendarStore::changed);
    QDir().mkpath(dir.path() + QStringLiteral("/other/place"));
    QFile f(dir.path() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(spy.wait(300));
    QDir().mkpath(dir.path() + QStringLiteral("/share"));
    EXPECT_TRUE(spy.wait(test::patienceMs));
}
