// Calendar folders made after the store started: at once, whether the root itself, the folders
// above it or only a new calendar beside the others were missing, and again after the root was
// removed. The store is told to trust its last look for an hour, so only its watch can tell.
#include "CalendarFolderFixture.h"
#include "support/Patience.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>
#include <atomic>
#include <sys/stat.h>
#include <thread>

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
    ASSERT_TRUE(test::signalled(spy)) << "the new folder was not noticed";
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), QStringList(before) << "Meeting");
    EXPECT_EQ(store->authorizationStatus(CalendarEntityType::event), CalendarAuthorizationStatus::fullAccess);

    // Removed, then made again: watched from above again meanwhile.
    spy.clear();
    ASSERT_TRUE(QDir(root).removeRecursively());
    ASSERT_TRUE(test::signalled(spy));
    await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
    EXPECT_TRUE(eventsIn(*store, at(from), at(to)).isEmpty());
    spy.clear();
    write(QString::fromLatin1(c.file), meeting);
    ASSERT_TRUE(test::signalled(spy)) << "the folder made again was not noticed";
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
    EXPECT_TRUE(test::signalled(spy));
}

namespace {

// Counts what wakes this thread for a store: a notifier's socket ready (any notifier: the store
// keeps its own out of sight) and calls queued to the store or its parts.
class WakeCounter : public QObject {
public:
    WakeCounter(const QObject& store, std::atomic_bool& counting)
        : m_store(store)
        , m_counting(counting)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~WakeCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int wakes = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!m_counting) return false;
        if (event->type() == QEvent::SockAct && qobject_cast<QSocketNotifier*>(receiver)) ++wakes;
        if (event->type() == QEvent::MetaCall)
            for (const QObject* o = receiver; o; o = o->parent())
                if (o == &m_store) ++wakes;
        return false;
    }

private:
    const QObject& m_store;
    std::atomic_bool& m_counting;
};

} // namespace

// The folder above a missing root is where desktop programs keep their state, written to all the
// time: its other names never wake the main thread, and the way to the root is still followed.
TEST_F(CalendarFolder, NamesBesideTheWayToAMissingRootNeverWakeTheMainThread)
{
    root = dir.path() + QStringLiteral("/share/vantorel/calendars");
    auto store = open();
    store->setChangeDelay(20);
    QSignalSpy spy(store.get(), &CalendarStore::changed);
    std::atomic_bool beside { true };
    WakeCounter counter(*store, beside);
    // Saved as desktop programs save: a new file renamed over the old one; and folders of their own.
    std::thread programs([&] {
        const std::string folder = QFile::encodeName(dir.path()).toStdString();
        for (int n = 0; n < 100; ++n) {
            const std::string temporary = folder + "/.state.tmp";
            if (FILE* f = std::fopen(temporary.c_str(), "w")) {
                std::fputs("state", f);
                std::fclose(f);
            }
            std::rename(temporary.c_str(), (folder + "/state").c_str());
            ::mkdir((folder + "/cache-" + std::to_string(n)).c_str(), 0700);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        beside = false;
        ::mkdir((folder + "/share").c_str(), 0700);
    });
    const bool noticed = test::signalled(spy);
    programs.join();
    EXPECT_TRUE(noticed) << "the way to the root was not followed";
    EXPECT_EQ(counter.wakes, 0);
}

namespace {

struct StartRoot {
    const char* name;
    const char* named; // VANTOREL_CALENDAR_DIR under the test's folder; none: not set
    const char* expected; // the root, under the test's folder
    bool made;
};

const StartRoot startRoots[] = {
    { "the application's own folder, and the folders above it, are made", nullptr, "data/vantorel/calendars", true },
    { "a folder the user named is awaited", "sync/calendars", "sync/calendars", false },
};

class RootAtStart : public CalendarFolder, public ::testing::WithParamInterface<StartRoot> { };

void PrintTo(const StartRoot& c, std::ostream* os)
{
    *os << c.name;
}

// Sets an environment variable for the test's time.
class Variable {
public:
    Variable(const char* name, const QString& value)
        : m_name(name)
        , m_was(qgetenv(name))
        , m_set(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, QFile::encodeName(value));
    }
    ~Variable()
    {
        if (m_set) qputenv(m_name, m_was);
        else qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_was;
    bool m_set;
};

} // namespace

TEST_P(RootAtStart, IsMadeOnlyWhenItIsTheApplicationsOwn)
{
    const StartRoot& c = GetParam();
    const Variable data("XDG_DATA_HOME", dir.path() + QStringLiteral("/data"));
    const Variable named("VANTOREL_CALENDAR_DIR", c.named ? dir.path() + u'/' + QString::fromLatin1(c.named) : QString());
    const QString expected = dir.path() + u'/' + QString::fromLatin1(c.expected);
    EXPECT_EQ(CalendarFolderStore::prepareRoot(), expected);
    EXPECT_EQ(QFileInfo(expected).isDir(), c.made);
    if (c.made) {
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(expected).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RootAtStart, ::testing::ValuesIn(startRoots), [](const auto& info) { return caseName(info.param.name); });
