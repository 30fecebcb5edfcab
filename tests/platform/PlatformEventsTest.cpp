#include "platform/SingleInstance.h"
#include "platform/linux/ClockJumpDetector.h"
#include "platform/linux/SuspendDetector.h"
#include "platform/linux/LinuxPlatformEvents.h"
#include "support/LocalConnection.h"
#include "support/LogCapture.h"
#include "support/Patience.h"
#include "support/PrivateBus.h"
#include "support/TestPrinters.h"

#include <QBuffer>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vantorel;
using vantorel::test::LogCapture;

TEST(ClockJumpDetector, OnlyAJumpAgainstTheMonotonicClockCounts)
{
    ClockJumpDetector detector(30);
    const struct {
        double wall, monotonic;
        bool jumped;
    } readings[] = {
        { 1000, 10, false },  // first reading only primes
        { 1010, 20, false },  // both advanced alike
        { 1630, 30, true },   // wall clock leapt ten minutes ahead
        { 1640, 40, false },  // the new offset is the reference now
        { 1665, 50, false },  // 15 s drift stays under the threshold
        { 1000, 60, true },   // a jump backwards counts too
    };
    for (const auto& r : readings) {
        SCOPED_TRACE(r.wall);
        EXPECT_EQ(detector.sample(r.wall, r.monotonic), r.jumped);
    }
}

TEST(SuspendDetector, OnlyTimeSuspendedCounts)
{
    SuspendDetector detector(1);
    const struct {
        double boottime, monotonic;
        bool suspended;
    } readings[] = {
        { 100, 90, false },  // first reading only primes
        { 110, 100, false }, // both advanced alike
        { 710, 110, true },  // ten minutes asleep
        { 720, 120, false }, // the new gap is the reference now
        { 720.5, 120, false }, // under the threshold
        { 1000, 400, false }, // a long run awake
    };
    for (const auto& r : readings) {
        SCOPED_TRACE(r.boottime);
        EXPECT_EQ(detector.sample(r.boottime, r.monotonic), r.suspended);
    }
}

TEST(SingleInstance, ASecondLaunchHandsItsArgumentsOver)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("instance.socket");
    SingleInstance first(name);
    EXPECT_EQ(first.forwardToRunning({ "x" }, 200), SingleInstance::Handover::noneRunning);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);

    SingleInstance second(name);
    ASSERT_EQ(second.forwardToRunning({ "vantorel", "vantorel://auth?state=s&code=c" }), SingleInstance::Handover::taken);
    // Taken while the sender waited for the answer.
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0][0].toStringList(), (QStringList { "vantorel", "vantorel://auth?state=s&code=c" }));
}

// A launch socket that cannot be made is logged once, with its path and why: a later launch could
// otherwise only say that the running one could not be reached.
TEST(SingleInstance, ASocketThatCannotBeMadeIsLoggedWithWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        QString socket;
        QString why;
    } cases[] = {
        { "in a folder that is not there", dir.filePath("missing/vantorel.socket"),
            "No such file or directory" },
        { "a path too long for a socket", dir.filePath(QString(120, u'a') + "/vantorel.socket"),
            "its path is longer than 107 bytes" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        SingleInstance instance(c.socket);
        EXPECT_FALSE(instance.listen());
        EXPECT_FALSE(instance.listen());
        const QStringList said = log.containing(c.socket);
        ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said[0].startsWith("vantorel.platform: ")) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains("(" + c.why + ")")) << said[0].toStdString();
    }
}

// Where no socket can be made (a path too long for one), a later launch does not wait for one to
// come back: it hands over another way where there is one (the session bus), and otherwise says
// at once why the running instance cannot be reached.
TEST(SingleInstance, WhereNoSocketCanBeMadeALaunchGoesAnotherWayOrSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QString(120, u'r') + "/vantorel.socket");
    const QString settings = dir.filePath("settings");
    SingleInstance running(name);
    ASSERT_EQ(running.holdFolder(settings), SingleInstance::FolderHold::held);
    test::LogCapture log;
    EXPECT_FALSE(running.listen());
    EXPECT_EQ(SingleInstance::unusableName(name), QStringLiteral("its path is longer than 107 bytes"));
    EXPECT_EQ(SingleInstance::unusableName(dir.filePath("vantorel.socket")), QString());

    using Handover = SingleInstance::Handover;
    const QStringList link { QStringLiteral("vantorel://new-reminder") };
    const QString tooLong(int(SingleInstance::maximumArgumentBytes) + 1, u'x');
    const QString cannotBeMade = "its launch socket " + name + " cannot be made (its path is longer than 107 bytes)";
    const struct {
        const char* name;
        QStringList arguments;
        bool otherWay;
        std::optional<Handover> answer; // the other way's
        Handover handover;
        QString reason;
        QList<QStringList> handed; // to the other way
    } cases[] = {
        { "taken the other way", link, true, Handover::taken, Handover::taken, {}, { link } },
        { "refused the other way", link, true, Handover::refused, Handover::refused, {}, { link } },
        { "the other way reaches nobody", link, true, std::nullopt, Handover::unreachable, cannotBeMade, { link } },
        { "no other way", link, false, std::nullopt, Handover::unreachable, cannotBeMade, {} },
        { "too large for any way", { tooLong }, true, Handover::taken, Handover::refused, {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SingleInstance later(name);
        later.setSettingsFolder(settings);
        later.setAnotherRuns([&] { return later.holdFolder(settings) == SingleInstance::FolderHold::heldByAnother; });
        QList<QStringList> handed;
        if (c.otherWay)
            later.setOtherWay([&](const QStringList& arguments) {
                handed.append(arguments);
                return c.answer;
            });
        EXPECT_EQ(later.forwardToRunning(c.arguments), c.handover);
        EXPECT_EQ(later.unreachableReason(), c.reason);
        EXPECT_EQ(handed, c.handed);
    }
    // The running instance said it first, where only the bus reaches it.
    const QStringList said = log.containing(name);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].endsWith("a later launch can hand its link to this process only on the session bus"))
        << said[0].toStdString();
}

// A socket whose file is removed under a running instance (a cleaner of the temporary folder)
// is made again, and a later launch that finds nobody on it while another process holds the
// settings folder waits for it rather than run as a second instance.
TEST(SingleInstance, ASocketRemovedIsMadeAgainAndALaunchNeverBecomesASecondInstance)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("instance.socket");
    const QString settings = dir.filePath("settings");
    SingleInstance running(name);
    ASSERT_EQ(running.holdFolder(settings), SingleInstance::FolderHold::held);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);

    auto laterLaunch = [&](SingleInstance& later) {
        later.setAnotherRuns([&] { return later.holdFolder(settings) == SingleInstance::FolderHold::heldByAnother; });
        return later.forwardToRunning({ "vantorel://auth?code=c" });
    };

    // Removed, and a launch at once: it waits for the socket to come back and hands over.
    ASSERT_TRUE(QFile::remove(name));
    SingleInstance later(name);
    EXPECT_EQ(laterLaunch(later), SingleInstance::Handover::taken);
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == 1; }));
    EXPECT_TRUE(QFileInfo(name).exists());

    // Removed again: made again by itself.
    ASSERT_TRUE(QFile::remove(name));
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(name); }));
    SingleInstance third(name);
    EXPECT_EQ(laterLaunch(third), SingleInstance::Handover::taken);

    // A process that holds the folder and never listens: the launch gives up, and says so.
    QTemporaryDir other;
    std::optional<SingleInstance> holder(std::in_place, other.filePath("never.socket"));
    ASSERT_EQ(holder->holdFolder(other.filePath("settings")), SingleInstance::FolderHold::held);
    SingleInstance blocked(other.filePath("never.socket"));
    blocked.setAnotherRuns(
        [&] { return blocked.holdFolder(other.filePath("settings")) == SingleInstance::FolderHold::heldByAnother; });
    EXPECT_EQ(blocked.forwardToRunning({ "x" }), SingleInstance::Handover::unreachable);

    // Once the holder has ended, the next launch takes over.
    holder.reset();
    SingleInstance next(other.filePath("never.socket"));
    next.setAnotherRuns(
        [&] { return next.holdFolder(other.filePath("settings")) == SingleInstance::FolderHold::heldByAnother; });
    EXPECT_EQ(next.forwardToRunning({ "x" }), SingleInstance::Handover::noneRunning);
    EXPECT_EQ(next.holdFolder(other.filePath("settings")), SingleInstance::FolderHold::held);
    // A folder that cannot be made holds nothing back.
    SingleInstance nowhere(dir.filePath("n.socket"));
    EXPECT_EQ(nowhere.holdFolder(dir.filePath("instance.socket/below")), SingleInstance::FolderHold::unavailable);
}

// A cleaner that removes the socket the moment it is there, again and again, also hits it between
// its making and its watch: each time it is made again all the same, and a launch then reaches it.
TEST(SingleInstance, ASocketRemovedAsSoonAsItIsMadeIsMadeAgainEachTime)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("instance.socket");
    SingleInstance running(name);
    test::LogCapture log; // one line per removal
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);

    constexpr int removals = 40;
    std::atomic<int> removed = 0;
    std::atomic<bool> stop = false;
    const QByteArray path = QFile::encodeName(name);
    std::thread cleaner([&] {
        while (removed < removals && !stop)
            if (::unlink(path.constData()) == 0) ++removed;
    });
    const auto joined = qScopeGuard([&] {
        stop = true;
        cleaner.join();
    });
    ASSERT_TRUE(test::waitUntil([&] { return removed == removals; })) << removed.load() << " removals";
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(name); })) << "not made again after the last removal";

    SingleInstance later(name);
    EXPECT_EQ(later.forwardToRunning({ "vantorel://auth?code=c" }, 10000), SingleInstance::Handover::taken);
    EXPECT_TRUE(test::waitUntil([&] { return received.size() == 1; }));
}

// A running instance takes a launch's arguments only when the launch has its settings folder (or
// names none); a launch with another folder learns the running one's, and hands nothing over,
// whether it reaches the socket or only learns from elsewhere that the instance runs.
TEST(SingleInstance, ALaunchWithOtherSettingsLearnsTheRunningFolderAndHandsNothingOver)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("instance.socket");
    const QString ours = dir.filePath("a/vantorel");
    ASSERT_TRUE(QDir().mkpath(ours));
    ASSERT_TRUE(QFile::link(dir.filePath("a"), dir.filePath("link-to-a")));
    SingleInstance running(name);
    running.setSettingsFolder(ours);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);

    const struct {
        const char* name;
        QString folder;
        SingleInstance::Handover handover;
    } cases[] = {
        { "the same folder", ours, SingleInstance::Handover::taken },
        { "the same folder through a link", dir.filePath("link-to-a/vantorel"), SingleInstance::Handover::taken },
        { "no folder named", QString(), SingleInstance::Handover::taken },
        { "another folder", dir.filePath("b/vantorel"), SingleInstance::Handover::otherFolder },
        { "a folder inside the running one's", ours + "/vantorel", SingleInstance::Handover::otherFolder },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SingleInstance later(name);
        later.setSettingsFolder(c.folder);
        ASSERT_EQ(later.forwardToRunning({ "vantorel://auth?code=c" }), c.handover);
        if (c.handover == SingleInstance::Handover::taken) {
            ASSERT_TRUE(test::waitUntil([&] { return received.size() == 1; }));
            // The folder is the launch's business with the instance, not an argument.
            EXPECT_EQ(received.takeFirst().first().toStringList(), QStringList { "vantorel://auth?code=c" });
        } else {
            EXPECT_EQ(later.runningFolder(), ours);
            QTest::qWait(50);
            EXPECT_TRUE(received.isEmpty());
        }
    }

    // Nobody on the socket, but one runs with other settings: said at once, without waiting for
    // a socket that is not this launch's to come back.
    SingleInstance elsewhere(dir.filePath("gone.socket"));
    elsewhere.setSettingsFolder(dir.filePath("b/vantorel"));
    elsewhere.setAnotherRuns([] { return true; });
    elsewhere.setFolderOfAnother([&] { return ours; });
    EXPECT_EQ(elsewhere.forwardToRunning({ "x" }), SingleInstance::Handover::otherFolder);
    EXPECT_EQ(elsewhere.runningFolder(), ours);
}

// A folder bound over another path is the same folder: a launch through it hands over to the one
// that runs, and the folder is seen held through either path.
TEST(SingleInstance, AFolderReachedThroughABindMountIsTheSameFolder)
{
    QTemporaryDir dir;
    const QString ours = dir.filePath("a/vantorel");
    const QString bound = dir.filePath("bound");
    ASSERT_TRUE(QDir().mkpath(ours));
    ASSERT_TRUE(QDir().mkpath(bound));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("b/vantorel")));
    if (::mount(QFile::encodeName(dir.filePath("a")).constData(), QFile::encodeName(bound).constData(), nullptr, MS_BIND,
            nullptr)
        != 0)
        GTEST_SKIP() << "a folder cannot be bound over another here (needs root): " << std::strerror(errno);
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(bound).constData(), MNT_DETACH); });
    const QString throughMount = bound + "/vantorel";
    ASSERT_NE(QFileInfo(throughMount).canonicalFilePath(), QFileInfo(ours).canonicalFilePath());

    EXPECT_TRUE(SingleInstance::sameFolder(ours, throughMount));
    EXPECT_TRUE(SingleInstance::sameFolder(throughMount + "/", ours));
    EXPECT_FALSE(SingleInstance::sameFolder(throughMount, dir.filePath("b/vantorel")));

    const QString name = dir.filePath("instance.socket");
    SingleInstance running(name);
    running.setSettingsFolder(ours);
    ASSERT_TRUE(running.listen());
    ASSERT_EQ(running.holdFolder(ours), SingleInstance::FolderHold::held);
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);
    SingleInstance later(name);
    later.setSettingsFolder(throughMount);
    EXPECT_EQ(later.forwardToRunning({ "vantorel://auth?code=c" }), SingleInstance::Handover::taken);
    EXPECT_TRUE(test::waitUntil([&] { return received.size() == 1; }));

    EXPECT_TRUE(SingleInstance::heldByAnother(throughMount));
    EXPECT_TRUE(SingleInstance::heldByAnother(ours));
    EXPECT_FALSE(SingleInstance::heldByAnother(dir.filePath("b/vantorel")));
    EXPECT_EQ(later.holdFolder(throughMount), SingleInstance::FolderHold::heldByAnother);
}

// A lock file that cannot be used leaves the folder itself locked: a later process sees the
// folder held all the same, and the trouble is logged once however often the folder is asked for.
TEST(SingleInstance, AFolderWhoseLockFileCannotBeUsedIsHeldThroughTheFolderItself)
{
    const struct {
        const char* name;
        std::function<bool(const QString&)> spoil;
    } cases[] = {
        { "a folder named instance.lock", [](const QString& lock) { return QDir().mkpath(lock + "/inside"); } },
        { "a link named instance.lock", [](const QString& lock) { return QFile::link(lock + ".nowhere", lock); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString settings = dir.filePath("settings");
        ASSERT_TRUE(QDir().mkpath(settings));
        ASSERT_TRUE(c.spoil(settings + "/instance.lock"));
        LogCapture log;
        std::optional<SingleInstance> first(std::in_place, dir.filePath("first.socket"));
        EXPECT_EQ(first->holdFolder(settings), SingleInstance::FolderHold::held);
        EXPECT_EQ(first->holdFolder(settings), SingleInstance::FolderHold::held);
        SingleInstance second(dir.filePath("second.socket"));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(second.holdFolder(settings), SingleInstance::FolderHold::heldByAnother);
        EXPECT_EQ(log.containing(settings + "/instance.lock").size(), 1) << log.lines().join(u'\n').toStdString();

        // Once the first has ended, the folder is the next one's.
        first.reset();
        EXPECT_EQ(second.holdFolder(settings), SingleInstance::FolderHold::held);
    }

    // A folder where no lock can be taken, asked for again and again while a launch waits: said
    // once.
    QTemporaryDir dir;
    QFile file(dir.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    LogCapture log;
    SingleInstance nowhere(dir.filePath("nowhere.socket"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(nowhere.holdFolder(dir.filePath("file/settings")), SingleInstance::FolderHold::unavailable);
    EXPECT_EQ(log.containing(dir.filePath("file/settings")).size(), 1) << log.lines().join(u'\n').toStdString();
}

// An instance listening on a socket of the test's own, and what it receives.
struct Listening {
    QTemporaryDir dir;
    QString name = dir.filePath("instance.socket");
    SingleInstance running { name };
    bool listens = running.listen();
    QSignalSpy received { &running, &SingleInstance::argumentsReceived };
};

TEST(SingleInstance, AMessageThatIsNoListOfTextsIsDroppedAndTheNextOneArrives)
{
    Listening instance;
    ASSERT_TRUE(instance.listens);
    const QString& name = instance.name;
    QSignalSpy& received = instance.received;

    const struct {
        const char* name;
        QByteArray bytes;
    } messages[] = {
        // A count of texts far beyond what any message can carry: nothing may be set aside for it.
        { "huge count", QByteArray::fromHex("fffffff0") + QByteArray::fromHex("00000002") + QByteArray("\0x", 2) },
        { "count of 2^31", QByteArray::fromHex("80000000") },
        { "odd text length", QByteArray::fromHex("00000001") + QByteArray::fromHex("00000003") + "abc" },
    };
    for (const auto& m : messages) {
        SCOPED_TRACE(m.name);
        QLocalSocket hostile;
        hostile.connectToServer(name);
        ASSERT_TRUE(hostile.waitForConnected(2000));
        hostile.write(m.bytes);
        ASSERT_TRUE(hostile.waitForBytesWritten(2000));
        QTest::qWait(50);
        hostile.disconnectFromServer();

        SingleInstance later(name);
        ASSERT_EQ(later.forwardToRunning({ "vantorel://auth?code=c" }), SingleInstance::Handover::taken);
        ASSERT_TRUE(test::waitUntil([&] { return received.size() == 1; }));
        EXPECT_EQ(received.takeFirst().first().toStringList(), QStringList { "vantorel://auth?code=c" });
        EXPECT_TRUE(received.isEmpty());
    }
}

namespace {

// The bytes a later process sends for `arguments`.
QByteArray messageOf(const QStringList& arguments)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << arguments;
    return bytes;
}

// A link of exactly `bytes` bytes in UTF-8, its code made of `unit` repeated.
QString linkOf(qsizetype bytes, const QString& unit)
{
    const QString prefix = QStringLiteral("vantorel://auth?code=");
    const qsizetype unitBytes = unit.toUtf8().size();
    const qsizetype rest = bytes - prefix.size();
    return prefix + unit.repeated(rest / unitBytes) + QString(rest % unitBytes, u'c');
}

} // namespace

// A link is measured in the bytes of its UTF-8 text: up to 64 KB it is taken, beyond it the
// later process learns that it was refused, whether it stopped itself or the instance refused.
TEST(SingleInstance, ALinkIsTakenUpTo64KilobytesOfTextAndRefusedBeyond)
{
    Listening instance;
    ASSERT_TRUE(instance.listens);
    QSignalSpy& received = instance.received;
    constexpr qsizetype limit = SingleInstance::maximumArgumentBytes;
    static_assert(limit == 65536);

    const struct {
        const char* name;
        QString link;
        bool taken;
    } cases[] = {
        { "40,000 letters", linkOf(40000, "c"), true },
        { "64 KB of letters", linkOf(limit, "c"), true },
        { "a byte over 64 KB of letters", linkOf(limit + 1, "c"), false },
        { "64 KB of three-byte characters", linkOf(limit, "\u20ac"), true },
        { "three-byte characters a byte over 64 KB", linkOf(limit + 1, "\u20ac"), false },
        { "128 KB of letters", linkOf(2 * limit, "c"), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.link.toUtf8().size() <= limit, c.taken);
        SingleInstance later(instance.name);
        EXPECT_EQ(later.forwardToRunning({ c.link }),
            c.taken ? SingleInstance::Handover::taken : SingleInstance::Handover::refused);
        if (c.taken) {
            ASSERT_TRUE(test::waitUntil([&] { return received.size() == 1; }));
            EXPECT_EQ(received.takeFirst().first().toStringList(), QStringList { c.link });
        }

        // Sent regardless, as a hostile sender would: refused with the answer byte, or, beyond
        // what the socket takes at all, closed unread while the sender still writes.
        if (c.taken) continue;
        QLocalSocket raw;
        raw.connectToServer(instance.name);
        ASSERT_TRUE(raw.waitForConnected(2000));
        QByteArray answer;
        QObject::connect(&raw, &QLocalSocket::readyRead, [&] { answer += raw.readAll(); });
        const QByteArray message = messageOf({ c.link });
        raw.write(message);
        const bool fitsTheSocket = message.size() <= SingleInstance::maximumMessageBytes;
        EXPECT_TRUE(test::waitUntil(
            [&] { return !answer.isEmpty() || raw.state() != QLocalSocket::ConnectedState; }));
        if (fitsTheSocket) {
            EXPECT_EQ(answer, "0");
        }
        QTest::qWait(50);
        EXPECT_TRUE(received.isEmpty());
    }
}

TEST(SingleInstance, ReadsWholeMessagesOneAfterTheOther)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QStringList { "a", "b" } << QStringList {};
    }
    QByteArray partial = bytes.left(bytes.size() - 3);
    QBuffer buffer(&partial);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(SingleInstance::readMessage(buffer), (QStringList { "a", "b" }));
    EXPECT_EQ(SingleInstance::readMessage(buffer), std::unexpected(SingleInstance::MessageError::incomplete));
    EXPECT_EQ(buffer.pos(), bytes.size() - 4); // nothing of the incomplete one taken

    QByteArray corrupt = QByteArray::fromHex("00000001") + QByteArray::fromHex("00000003") + "abc";
    QBuffer broken(&corrupt);
    broken.open(QIODevice::ReadOnly);
    EXPECT_EQ(SingleInstance::readMessage(broken), std::unexpected(SingleInstance::MessageError::corrupt));

    // A count of texts that no message within the size limit can hold is refused at once,
    // before anything is set aside for it, rather than waited on.
    const quint32 most = SingleInstance::maximumMessageBytes / 4;
    const auto bigEndian = [](quint32 n) {
        QByteArray bytes;
        QDataStream(&bytes, QIODevice::WriteOnly) << n;
        return bytes;
    };
    for (const QByteArray& count : { QByteArray::fromHex("babababa"), bigEndian(most + 1), QByteArray::fromHex("ffffffff") }) {
        SCOPED_TRACE(count.toHex().toStdString());
        QByteArray claim = count + QByteArray::fromHex("00000002") + QByteArray("\0x", 2);
        QBuffer buffer(&claim);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(SingleInstance::readMessage(buffer), std::unexpected(SingleInstance::MessageError::corrupt));
    }
    QByteArray mostTexts = bigEndian(most) + QByteArray::fromHex("ffffffff").repeated(most);
    QBuffer mostBuffer(&mostTexts);
    mostBuffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(SingleInstance::readMessage(mostBuffer).value_or(QStringList()).size(), most);
}

namespace {

using test::idleConnection;

// Whether the instance has closed its end of `fd`.
bool closedByInstance(int fd)
{
    char byte = 0;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

struct Descriptors {
    std::vector<int> open;
    ~Descriptors() { closeAll(); }
    void closeAll()
    {
        for (int fd : open) ::close(fd);
        open.clear();
    }
};

} // namespace

// Connections that send nothing are taken up a few at a time and each closed after a while;
// a launch that comes while a crowd of them waits still hands its link over.
TEST(SingleInstance, IdleConnectionsAreServedAFewAtATimeAndClosedWhileALinkGetsThrough)
{
    Listening instance;
    ASSERT_TRUE(instance.listens);
    Descriptors idle;
    for (int i = 0; i < 3 * SingleInstance::maximumConnections; ++i) {
        idle.open.push_back(idleConnection(instance.name));
        ASSERT_GE(idle.open.back(), 0) << i;
    }
    qsizetype most = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            most = std::max(most, instance.running.connectionCount());
            return std::ranges::all_of(idle.open, closedByInstance);
        },
        30000));
    EXPECT_EQ(most, SingleInstance::maximumConnections);
    EXPECT_TRUE(instance.received.isEmpty());

    idle.closeAll();
    for (int i = 0; i < 3 * SingleInstance::maximumConnections; ++i) idle.open.push_back(idleConnection(instance.name));
    SingleInstance later(instance.name);
    ASSERT_EQ(later.forwardToRunning({ "vantorel://auth?code=c" }), SingleInstance::Handover::taken);
    ASSERT_TRUE(test::waitUntil([&] { return instance.received.size() == 1; }));
    EXPECT_EQ(instance.received.first().first().toStringList(), QStringList { "vantorel://auth?code=c" });
    EXPECT_LE(instance.running.connectionCount(), SingleInstance::maximumConnections);
}

// With no descriptor left for a connection, it waits in the queue and the socket keeps
// listening: once there is room again, the waiting connections are served and a launch gets
// through.
TEST(SingleInstance, AConnectionThatFindsNoDescriptorWaitsAndTheSocketKeepsListening)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime opens a pipe of its own to check memory it reports on; with every
    // descriptor used up it finds none and reports a fault of its own. The plain build runs it.
    GTEST_SKIP() << "needs descriptors the sanitizers' runtime takes";
#endif
    Listening instance;
    ASSERT_TRUE(instance.listens);
    LogCapture log;
    Descriptors idle;
    for (int i = 0; i < 3; ++i) idle.open.push_back(idleConnection(instance.name));
    ASSERT_TRUE(std::ranges::all_of(idle.open, [](int fd) { return fd >= 0; }));

    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &before); });
    rlimit low = before;
    low.rlim_cur = std::min<rlim_t>(before.rlim_cur, 1024);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    Descriptors filler;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.open.push_back(fd);
    ASSERT_EQ(errno, EMFILE);

    // Tried at once and again a second later, said once.
    QTest::qWait(1500);
    EXPECT_EQ(instance.running.connectionCount(), 0);
    EXPECT_EQ(log.containing("waits").size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(instance.name));

    filler.closeAll();
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_TRUE(test::waitUntil([&] { return std::ranges::all_of(idle.open, closedByInstance); }));
    SingleInstance later(instance.name);
    ASSERT_EQ(later.forwardToRunning({ "vantorel://auth?code=c" }), SingleInstance::Handover::taken);
    ASSERT_TRUE(test::waitUntil([&] { return instance.received.size() == 1; }));
}

namespace {

// A running instance made of bare system calls in a thread of its own, that takes its time.
class ScriptedInstance {
public:
    enum class Script {
        answersAfterThreeSeconds,
        queueFullForTwoSeconds, // its queue is full until then
        endsWithoutAnswering,
    };

    ScriptedInstance(const QString& path, Script script)
        : m_path(path)
    {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = test::localAddress(path);
        m_listening = m_listener >= 0
            && ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
            && ::listen(m_listener, script == Script::queueFullForTwoSeconds ? 0 : 8) == 0;
        if (script == Script::queueFullForTwoSeconds)
            for (int fd; m_filler.open.size() < 16 && (fd = idleConnection(path)) >= 0;) m_filler.open.push_back(fd);
        m_thread = std::thread([this, script] { run(script); });
    }
    ~ScriptedInstance()
    {
        m_thread.join();
        if (m_listener >= 0) ::close(m_listener);
        ::unlink(QFile::encodeName(m_path).constData());
    }

    bool listening() const { return m_listening; }
    bool queueFilled() const { return !m_filler.open.empty(); }

private:
    void run(Script script)
    {
        if (!m_listening) return;
        const int busyMs = script == Script::endsWithoutAnswering ? 500
            : script == Script::queueFullForTwoSeconds              ? 2000
                                                                    : 3000;
        std::this_thread::sleep_for(std::chrono::milliseconds(busyMs));
        // Served one by one: a connection that sends nothing within a while is closed.
        for (int served = 0; served < 32; ++served) {
            pollfd waiting { m_listener, POLLIN, 0 };
            if (::poll(&waiting, 1, 10000) <= 0) return;
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            pollfd message { fd, POLLIN, 0 };
            char bytes[4096];
            const bool sent = ::poll(&message, 1, 300) > 0 && ::recv(fd, bytes, sizeof bytes, 0) > 0;
            if (sent && script != Script::endsWithoutAnswering) (void)!::write(fd, "1", 1);
            ::close(fd);
            if (!sent) continue;
            if (script == Script::endsWithoutAnswering) {
                ::close(m_listener);
                m_listener = -1;
            }
            return;
        }
    }

    QString m_path;
    int m_listener = -1;
    bool m_listening = false;
    Descriptors m_filler;
    std::thread m_thread;
};

} // namespace

// A launch waits for a running instance as long as it lives: one that answers only after
// seconds, or whose queue is full meanwhile, takes the link; when it ends unanswered, nobody
// listens any more and the launch becomes the instance itself.
TEST(SingleInstance, ALaunchWaitsForABusyInstanceAndTakesOverFromOneThatEnded)
{
    using Script = ScriptedInstance::Script;
    const struct {
        const char* name;
        Script script;
        SingleInstance::Handover handover;
    } cases[] = {
        { "answers after three seconds", Script::answersAfterThreeSeconds, SingleInstance::Handover::taken },
        { "its queue full for two seconds", Script::queueFullForTwoSeconds, SingleInstance::Handover::taken },
        { "ends without answering", Script::endsWithoutAnswering, SingleInstance::Handover::noneRunning },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString name = dir.filePath("instance.socket");
        ScriptedInstance running(name, c.script);
        ASSERT_TRUE(running.listening());
        ASSERT_EQ(running.queueFilled(), c.script == Script::queueFullForTwoSeconds);
        SingleInstance later(name);
        // With the limit a launch has.
        EXPECT_EQ(later.forwardToRunning({ "vantorel://auth?code=c" }), c.handover);
    }
}

namespace {

// A stand-in for logind on the test's own bus.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
    Q_PROPERTY(bool PreparingForSleep READ preparingForSleep)
public:
    std::atomic<int> inhibitCalls = 0;
    std::atomic<bool> preparing = false;
    std::atomic<int> preparingReads = 0;
    bool preparingForSleep()
    {
        ++preparingReads;
        return preparing;
    }
public slots:
    QDBusUnixFileDescriptor Inhibit(const QString&, const QString&, const QString&, const QString&)
    {
        ++inhibitCalls;
        int fds[2];
        if (::pipe(fds) != 0)
            return {};
        QDBusUnixFileDescriptor fd(fds[0]);
        ::close(fds[0]);
        ::close(fds[1]);
        return fd;
    }
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath("/org/freedesktop/login1/session/c1"); }
};

void emitSignal(QDBusConnection& bus, const QString& path, const QString& interface, const QString& name,
    const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    bus.send(message);
}

// The stand-in logind on a private bus. The application calls logind synchronously: the fake
// answers from a thread of its own.
struct LogindOnBus {
    test::PrivateBus bus;
    QDBusConnection service = bus.connection("fake-logind");
    QThread thread;
    FakeLogind logind;

    bool start()
    {
        if (!bus.isRunning()) return false;
        logind.moveToThread(&thread);
        thread.start();
        return service.registerObject("/org/freedesktop/login1", &logind,
                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
            && service.registerService("org.freedesktop.login1");
    }
    ~LogindOnBus()
    {
        thread.quit();
        thread.wait();
    }
};

} // namespace

TEST(LinuxPlatformEvents, TranslatesTheDesktopsSignals)
{
    LogindOnBus system;
    ASSERT_TRUE(system.start());
    test::PrivateBus& bus = system.bus;
    QDBusConnection& service = system.service;
    FakeLogind& logind = system.logind;

    LinuxPlatformEvents events(bus.connection("app-system"), bus.connection("app-session"));
    EXPECT_EQ(logind.inhibitCalls, 1); // a delay lock is held from the start

    QSignalSpy sleep(&events, &PlatformEvents::willSleep);
    QSignalSpy wake(&events, &PlatformEvents::didWake);
    QSignalSpy screensOff(&events, &PlatformEvents::screensDidSleep);
    QSignalSpy screensOn(&events, &PlatformEvents::screensDidWake);
    QSignalSpy away(&events, &PlatformEvents::sessionDidResignActive);
    QSignalSpy back(&events, &PlatformEvents::sessionDidBecomeActive);

    const QString manager = "org.freedesktop.login1.Manager";
    logind.preparing = true; // as logind says while it prepares
    emitSignal(service, "/org/freedesktop/login1", manager, "PrepareForSleep", { true });
    ASSERT_TRUE(test::signalled(sleep));
    events.sleepPrepared();
    emitSignal(service, "/org/freedesktop/login1", manager, "PrepareForSleep", { false });
    ASSERT_TRUE(test::signalled(wake));
    EXPECT_EQ(logind.inhibitCalls, 2); // taken again for the next sleep

    emitSignal(service, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", { true });
    ASSERT_TRUE(test::signalled(screensOff));
    emitSignal(service, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", { false });
    ASSERT_TRUE(test::signalled(screensOn));

    const QString properties = "org.freedesktop.DBus.Properties";
    const QString session = "/org/freedesktop/login1/session/c1";
    emitSignal(service, session, properties, "PropertiesChanged",
        { "org.freedesktop.login1.Session", QVariantMap { { "Active", false } }, QStringList() });
    ASSERT_TRUE(test::signalled(away));
    // Another interface's property and an unchanged value are ignored.
    emitSignal(service, session, properties, "PropertiesChanged",
        { "org.example.Other", QVariantMap { { "Active", true } }, QStringList() });
    emitSignal(service, session, properties, "PropertiesChanged",
        { "org.freedesktop.login1.Session", QVariantMap { { "Active", false } }, QStringList() });
    emitSignal(service, session, properties, "PropertiesChanged",
        { "org.freedesktop.login1.Session", QVariantMap { { "Active", true } }, QStringList() });
    ASSERT_TRUE(test::signalled(back));
    EXPECT_EQ(away.size(), 1);
    EXPECT_EQ(back.size(), 1);
    EXPECT_EQ(sleep.size(), 1);
    EXPECT_EQ(wake.size(), 1);
}

// When logind announces a sleep and never announces its end, the alerts are held only until the
// machine is evidently awake: logind says it no longer prepares for sleep, or it is gone.
TEST(LinuxPlatformEvents, ASleepWhoseEndIsNeverAnnouncedEndsOnceTheMachineIsEvidentlyAwake)
{
    enum class Then { doneWithoutSaying, logindGone };
    for (const Then then : { Then::doneWithoutSaying, Then::logindGone }) {
        SCOPED_TRACE(int(then));
        LogindOnBus system;
        ASSERT_TRUE(system.start());
        test::PrivateBus& bus = system.bus;
        QDBusConnection& service = system.service;
        FakeLogind& logind = system.logind;

        LinuxPlatformEvents events(bus.connection("app-system"), bus.connection("app-session"));
        events.setWakeCheckInterval(std::chrono::milliseconds(20));
        QSignalSpy sleep(&events, &PlatformEvents::willSleep);
        QSignalSpy wake(&events, &PlatformEvents::didWake);
        logind.preparing = true;
        emitSignal(service, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", { true });
        ASSERT_TRUE(test::signalled(sleep));
        events.sleepPrepared();

        // While logind says it prepares, the sleep holds, however often it is asked.
        ASSERT_TRUE(test::waitUntil([&] { return logind.preparingReads >= 3; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(wake.isEmpty());

        const int inhibitorsBefore = logind.inhibitCalls;
        if (then == Then::doneWithoutSaying)
            logind.preparing = false;
        else
            ASSERT_TRUE(service.unregisterService("org.freedesktop.login1"));
        ASSERT_TRUE(test::signalled(wake));
        EXPECT_EQ(wake.size(), 1);
        // Ready for the next sleep, where logind is there to be asked.
        if (then == Then::doneWithoutSaying) {
            EXPECT_EQ(logind.inhibitCalls, inhibitorsBefore + 1);
        }
        // Once awake, nothing more is asked.
        const int reads = logind.preparingReads;
        QTest::qWait(100);
        EXPECT_EQ(logind.preparingReads, reads);
    }
}

namespace {

// GNOME's screensaver, whose state the test sets and whose signals it may leave out.
class FakeGnomeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.ScreenSaver")
public:
    std::atomic<bool> active = false;
public slots:
    bool GetActive() { return active; }
};

// The user's logind session with its LockedHint property.
class FakeLogindSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)
    Q_PROPERTY(bool Active READ isActive)
public:
    std::atomic<bool> locked = false;
    bool lockedHint() const { return locked; }
    bool isActive() const { return true; }
};

// logind, GNOME's screensaver and the session on a private bus, answering from their own thread.
struct LockDesktop {
    test::PrivateBus bus;
    QThread thread;
    FakeLogind logind;
    FakeLogindSession session;
    FakeGnomeScreenSaver gnome;
    QDBusConnection system = bus.connection("fake-system");
    QDBusConnection desktop = bus.connection("fake-desktop");

    bool start()
    {
        if (!bus.isRunning())
            return false;
        for (QObject* object : { static_cast<QObject*>(&logind), static_cast<QObject*>(&session),
                 static_cast<QObject*>(&gnome) })
            object->moveToThread(&thread);
        thread.start();
        return system.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportAllSlots)
            && system.registerObject("/org/freedesktop/login1/session/c1", &session,
                QDBusConnection::ExportAllProperties)
            && system.registerService("org.freedesktop.login1")
            && desktop.registerObject("/org/gnome/ScreenSaver", &gnome, QDBusConnection::ExportAllSlots)
            && desktop.registerService("org.gnome.ScreenSaver");
    }
    ~LockDesktop()
    {
        thread.quit();
        thread.wait();
    }
    void gnomeActive(bool on, bool announce)
    {
        gnome.active = on;
        if (announce)
            emitSignal(desktop, "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", { on });
    }
    void lockedHint(bool on, bool announce)
    {
        session.locked = on;
        if (announce)
            emitSignal(system, "/org/freedesktop/login1/session/c1", "org.freedesktop.DBus.Properties",
                "PropertiesChanged",
                { "org.freedesktop.login1.Session", QVariantMap { { "LockedHint", on } }, QStringList() });
    }
};

} // namespace

TEST(LinuxPlatformEvents, GnomeLockAndLogindLockedHintHoldTheScreensAsleepUntilBothReturn)
{
    LockDesktop desktop;
    ASSERT_TRUE(desktop.start());
    LinuxPlatformEvents events(desktop.bus.connection("app-system"), desktop.bus.connection("app-session"));
    QSignalSpy asleep(&events, &PlatformEvents::screensDidSleep);
    QSignalSpy awake(&events, &PlatformEvents::screensDidWake);

    // GNOME locks, then logind's hint follows: one sleep.
    desktop.gnomeActive(true, true);
    ASSERT_TRUE(test::signalled(asleep));
    desktop.lockedHint(true, true);
    QTest::qWait(200);
    EXPECT_EQ(asleep.size(), 1);
    EXPECT_TRUE(events.screensAsleep());

    // The screensaver leaves, but the session still says locked: the screens stay asleep.
    desktop.gnomeActive(false, true);
    QTest::qWait(300);
    EXPECT_TRUE(events.screensAsleep());
    EXPECT_EQ(awake.size(), 0);

    desktop.lockedHint(false, true);
    ASSERT_TRUE(test::signalled(awake));
    EXPECT_FALSE(events.screensAsleep());

    // Locked by logind alone, the other way round.
    desktop.lockedHint(true, true);
    ASSERT_TRUE(test::signalled(asleep));
    EXPECT_EQ(asleep.size(), 2);
    desktop.lockedHint(false, true);
    ASSERT_TRUE(test::signalled(awake));
    EXPECT_EQ(awake.size(), 2);
}

TEST(LinuxPlatformEvents, ALockFoundAtStartAndALostUnlockSignalAreReadFromTheRealState)
{
    LockDesktop desktop;
    ASSERT_TRUE(desktop.start());
    desktop.gnomeActive(true, false); // locked before the application starts
    LinuxPlatformEvents events(desktop.bus.connection("app-system"), desktop.bus.connection("app-session"));
    QSignalSpy asleep(&events, &PlatformEvents::screensDidSleep);
    QSignalSpy awake(&events, &PlatformEvents::screensDidWake);
    ASSERT_TRUE(test::signalled(asleep));
    EXPECT_TRUE(events.screensAsleep());

    // The unlock happens but its signal never arrives; nothing changes until the next read.
    desktop.gnomeActive(false, false);
    QTest::qWait(300);
    EXPECT_TRUE(events.screensAsleep());

    events.setLockRereadInterval(std::chrono::milliseconds(100));
    ASSERT_TRUE(test::signalled(awake));
    EXPECT_FALSE(events.screensAsleep());
    EXPECT_EQ(asleep.size(), 1);
    EXPECT_EQ(awake.size(), 1);
}

namespace {

// The screensaver questions the bus carries, as a monitor of the whole bus sees them.
class GetActiveCalls {
public:
    explicit GetActiveCalls(const QString& address)
    {
        m_monitor.start(QStringLiteral("dbus-monitor"),
            { QStringLiteral("--address"), address, QStringLiteral("type='method_call',member='GetActive'") });
        // It prints the name it was given and lost once it watches.
        while (!m_seen.contains("NameLost") && m_monitor.waitForReadyRead(5000))
            m_seen += m_monitor.readAll();
    }
    ~GetActiveCalls()
    {
        m_monitor.kill();
        m_monitor.waitForFinished(2000);
    }
    bool watching() const { return m_seen.contains("NameLost"); }
    int to(const QString& service)
    {
        m_monitor.waitForReadyRead(100);
        m_seen += m_monitor.readAll();
        return int(m_seen.count(("destination=" + service + " ").toUtf8()));
    }

private:
    QProcess m_monitor;
    QByteArray m_seen;
};

} // namespace

TEST(LinuxPlatformEvents, AScreensaverAbsentFromTheBusIsAskedOnlyOnceItsNameAppears)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    GetActiveCalls calls(bus.address());
    ASSERT_TRUE(calls.watching());
    LinuxPlatformEvents events(bus.connection("app-system"), bus.connection("app-session"));
    QSignalSpy asleep(&events, &PlatformEvents::screensDidSleep);
    events.setLockRereadInterval(std::chrono::milliseconds(50));
    // Each name is asked once at start, and not at every read after it: nobody answers.
    ASSERT_TRUE(test::waitUntil(
        [&] { return calls.to("org.gnome.ScreenSaver") > 0 && calls.to("org.freedesktop.ScreenSaver") > 0; }));
    QTest::qWait(600); // a dozen rereads
    EXPECT_EQ(calls.to("org.gnome.ScreenSaver"), 1);
    EXPECT_EQ(calls.to("org.freedesktop.ScreenSaver"), 1);

    // GNOME's screensaver comes, locked already, and says nothing: it is read as it appears.
    QThread thread;
    FakeGnomeScreenSaver gnome;
    gnome.active = true;
    gnome.moveToThread(&thread);
    thread.start();
    auto stopThread = qScopeGuard([&] {
        thread.quit();
        thread.wait();
    });
    QDBusConnection desktop = bus.connection("fake-desktop");
    ASSERT_TRUE(desktop.registerObject("/org/gnome/ScreenSaver", &gnome, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService("org.gnome.ScreenSaver"));
    ASSERT_TRUE(test::signalled(asleep));
    // Read again at every reread now.
    EXPECT_TRUE(test::waitUntil([&] { return calls.to("org.gnome.ScreenSaver") > 2; }));
    EXPECT_EQ(calls.to("org.freedesktop.ScreenSaver"), 1);
    EXPECT_TRUE(events.screensAsleep());
}

#include "PlatformEventsTest.moc"
