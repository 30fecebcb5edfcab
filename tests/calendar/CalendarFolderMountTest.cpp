// A calendar folder on a file system of its own (a network share, an encrypted or removable
// folder) that goes away and comes back. The tests run again in a mount namespace of their own,
// where they mount and unmount as they please without touching the machine's mounts.
#include "CalendarFolderFixture.h"
#include "support/ChildTest.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <sys/mount.h>
#include <unistd.h>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

const char* const childVariable = "VANTOREL_TEST_MOUNT_NAMESPACE";
const char* from = "2026-03-10T00:00:00Z";
const char* to = "2026-03-11T00:00:00Z";

bool mountTmpfs(const QString& where)
{
    return ::mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") == 0;
}

bool bind(const QString& what, const QString& where)
{
    return ::mount(QFile::encodeName(what).constData(), QFile::encodeName(where).constData(), nullptr, MS_BIND,
               nullptr)
        == 0;
}

bool detach(const QString& where)
{
    return ::umount2(QFile::encodeName(where).constData(), MNT_DETACH) == 0;
}

class CalendarFolderMountChild : public CalendarFolder { };

} // namespace

enum class MountAt { root, oneCalendar, aboveRoot };

// The folder mounted, unmounted (lazily, as a share that went away) and mounted again with its
// files: they are read again as soon as it is back, whether the store notices by itself or a
// refresh asks at once; the same when only one calendar's folder is the mount, and when the mount
// is a folder above the root, whose unmounting leaves no root at all.
TEST_F(CalendarFolderMountChild, AFolderThatComesBackIsReadAgain)
{
    if (qgetenv(childVariable) != "1") GTEST_SKIP() << "runs only inside the mount namespace CalendarFolderMounts makes";
    const QByteArray meeting = event("UID:m\r\nSUMMARY:Meeting\r\nDTSTART:20260310T090000Z\r\n");
    const QString share = dir.path() + QStringLiteral("/share");
    for (const MountAt place : { MountAt::root, MountAt::oneCalendar, MountAt::aboveRoot }) {
        for (const bool askedAtOnce : { false, true }) {
            const bool wholeRoot = place != MountAt::oneCalendar;
            SCOPED_TRACE(std::string(place == MountAt::root ? "the root is the mount"
                        : place == MountAt::oneCalendar  ? "one calendar is the mount"
                                                         : "a folder above the root is the mount")
                + (askedAtOnce ? ", a refresh asks at once" : ", noticed by the store"));
            root = place == MountAt::aboveRoot ? share + QStringLiteral("/calendars") : dir.path() + QStringLiteral("/calendars");
            // Beside the mount, another calendar.
            if (!wholeRoot) write(QStringLiteral("home/h.ics"), event("UID:h\r\nSUMMARY:Home\r\nDTSTART:20260310T080000Z\r\n"));
            const QString mountPoint = place == MountAt::root ? root
                : place == MountAt::oneCalendar             ? root + QStringLiteral("/work")
                                                            : share;
            QDir().mkpath(mountPoint);
            ASSERT_TRUE(mountTmpfs(mountPoint));
            write(QStringLiteral("work/m.ics"), meeting);
            // The share's files, ready to be put back in one step.
            QTemporaryDir staging;
            ASSERT_TRUE(staging.isValid());
            ASSERT_TRUE(mountTmpfs(staging.path()));
            const QString stagedFile = staging.path()
                + (place == MountAt::root ? QStringLiteral("/work/m.ics")
                        : place == MountAt::oneCalendar ? QStringLiteral("/m.ics")
                                                        : QStringLiteral("/calendars/work/m.ics"));
            QDir().mkpath(QFileInfo(stagedFile).absolutePath());
            {
                QFile f(stagedFile);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(meeting);
            }

            auto store = open();
            // Without a notice the last look serves for an hour, as a watched folder's does.
            store->setWatchedScanLifetime(3'600'000);
            store->setScanLifetime(3'600'000);
            store->setChangeDelay(20);
            await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
            const QStringList both { "Home", "Meeting" };
            EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), wholeRoot ? QStringList { "Meeting" } : both);

            QSignalSpy spy(store.get(), &CalendarStore::changed);
            ASSERT_TRUE(detach(mountPoint));
            ASSERT_TRUE(spy.wait(10'000));
            await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
            EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), wholeRoot ? QStringList {} : QStringList { "Home" });

            spy.clear();
            ASSERT_TRUE(bind(staging.path(), mountPoint));
            if (!askedAtOnce) {
                ASSERT_TRUE(spy.wait(10'000)) << "the folder's return was not noticed";
            }
            await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
            EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), wholeRoot ? QStringList { "Meeting" } : both);

            store.reset();
            ASSERT_TRUE(detach(mountPoint));
            ASSERT_TRUE(detach(staging.path()));
        }
    }
}

// A folder of the same file system bound over the root or over one calendar's folder: the device
// stays the same, the folder is another, and what it holds is read at once.
TEST_F(CalendarFolderMountChild, AFolderBoundOverTheCalendarsIsRead)
{
    if (qgetenv(childVariable) != "1") GTEST_SKIP() << "runs only inside the mount namespace CalendarFolderMounts makes";
    for (const bool wholeRoot : { true, false }) {
        for (const bool askedAtOnce : { false, true }) {
            SCOPED_TRACE(std::string(wholeRoot ? "bound over the root" : "bound over one calendar")
                + (askedAtOnce ? ", a refresh asks at once" : ", noticed by the store"));
            QTemporaryDir other(dir.path() + QStringLiteral("/other-XXXXXX"));
            ASSERT_TRUE(other.isValid());
            write(QStringLiteral("work/old.ics"), event("UID:o\r\nSUMMARY:Old\r\nDTSTART:20260310T080000Z\r\n"));
            const QString bound = other.path() + (wholeRoot ? QStringLiteral("/work/m.ics") : QStringLiteral("/m.ics"));
            QDir().mkpath(QFileInfo(bound).absolutePath());
            {
                QFile f(bound);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(event("UID:m\r\nSUMMARY:Meeting\r\nDTSTART:20260310T090000Z\r\n"));
            }
            auto store = open();
            store->setWatchedScanLifetime(3'600'000);
            store->setScanLifetime(3'600'000);
            store->setChangeDelay(20);
            await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
            EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), QStringList { "Old" });

            QSignalSpy spy(store.get(), &CalendarStore::changed);
            const QString over = wholeRoot ? root : root + QStringLiteral("/work");
            ASSERT_TRUE(bind(other.path(), over));
            if (!askedAtOnce) {
                ASSERT_TRUE(spy.wait(10'000)) << "the folder bound over it was not noticed";
            }
            await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
            EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), QStringList { "Meeting" });

            // Files written in the folder bound over it are seen as those of the folder itself.
            spy.clear();
            {
                QFile f(root + QStringLiteral("/work/n.ics"));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(event("UID:n\r\nSUMMARY:Next\r\nDTSTART:20260310T100000Z\r\n"));
            }
            ASSERT_TRUE(spy.wait(10'000)) << "a file written in the folder bound over it was not noticed";
            await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
            EXPECT_EQ(sortedTitles(eventsIn(*store, at(from), at(to))), (QStringList { "Meeting", "Next" }));

            store.reset();
            ASSERT_TRUE(detach(over));
            QFile::remove(root + QStringLiteral("/work/old.ics"));
        }
    }
}

// Runs a test above in a mount namespace of its own; skipped where one cannot be made.
static void runInMountNamespace(const char* test)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (::geteuid() != 0 || unshare.isEmpty())
        GTEST_SKIP() << "needs root and unshare: the folder is mounted and unmounted in a mount namespace of the "
                        "test's own";
    const QStringList namespaceArguments { QStringLiteral("--mount"), QStringLiteral("--propagation"),
        QStringLiteral("private") };
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(unshare, namespaceArguments + QStringList { QStringLiteral("true") });
    ASSERT_TRUE(probe.waitForFinished(30'000));
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "a mount namespace cannot be made here: " << probe.readAll().toStdString();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    EXPECT_TRUE(test::childPasses(unshare,
        namespaceArguments
            + QStringList { QCoreApplication::applicationFilePath(),
                QStringLiteral("--gtest_filter=CalendarFolderMountChild.") + QString::fromLatin1(test) },
        environment));
}

TEST(CalendarFolderMounts, AFolderThatComesBackIsReadAgain)
{
    runInMountNamespace("AFolderThatComesBackIsReadAgain");
}

TEST(CalendarFolderMounts, AFolderBoundOverTheCalendarsIsRead)
{
    runInMountNamespace("AFolderBoundOverTheCalendarsIsRead");
}
