#include "support/ApplicationEnvironment.h"
#include "support/LocalConnection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace vantorel;

// The built application with few descriptors (as under `ulimit -n 128`, with no room to raise
// it), while another local process holds two hundred connections to its launch socket that
// send nothing: it keeps running, and a launch with a sign-in link hands the link over. The
// connections are closed by the application one after the other; the test keeps its ends.
TEST(LaunchSocket, HeldIdleConnectionsNeitherEndTheApplicationNorKeepALinkOut)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const char* folder : { "config/vantorel", "data", "cache", "runtime", "calendars" })
        ASSERT_TRUE(QDir(home.path()).mkpath(folder));
    QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile settings(home.filePath("config/vantorel/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"values":{"onboardingCompleted":{"t":"bool","v":true}},"version":1})");
    settings.close();
    const QProcessEnvironment environment
        = test::applicationEnvironment(home.path(), "unix:path=" + home.filePath("no-session-bus"));

    QProcess running;
    running.setProcessEnvironment(environment);
    running.setProcessChannelMode(QProcess::MergedChannels);
    running.setChildProcessModifier([] {
        const rlimit few { 128, 128 };
        ::setrlimit(RLIMIT_NOFILE, &few);
    });
    running.start(QStringLiteral(VANTOREL_EXECUTABLE), {});
    ASSERT_TRUE(running.waitForStarted(10000));
    const auto end = qScopeGuard([&] {
        if (running.state() == QProcess::NotRunning) return;
        running.kill();
        running.waitForFinished(10000);
    });
    const QString socket = home.filePath("runtime/vantorel.socket");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 60000)) << running.readAll().toStdString();

    std::vector<int> idle;
    const auto closeIdle = qScopeGuard([&] {
        for (int fd : idle) ::close(fd);
    });
    // As many as it takes up within three seconds, trying again while its queue is full.
    QDeadlineTimer crowding(3000);
    while (idle.size() < 200 && !crowding.hasExpired()) {
        if (const int fd = test::idleConnection(socket); fd >= 0)
            idle.push_back(fd);
        else
            QThread::msleep(10);
    }
    ASSERT_FALSE(idle.empty());

    QProcess launch;
    launch.setProcessEnvironment(environment);
    launch.setProcessChannelMode(QProcess::MergedChannels);
    launch.start(QStringLiteral(VANTOREL_EXECUTABLE), { QStringLiteral("vantorel://auth?code=c0de&state=s7a7e") });
    ASSERT_TRUE(launch.waitForStarted(10000));
    const bool ended = launch.waitForFinished(120000);
    if (!ended) {
        launch.kill();
        launch.waitForFinished(10000);
    }
    ASSERT_TRUE(ended) << "the launch neither handed its link over nor gave up";
    EXPECT_EQ(launch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(launch.exitCode(), 0) << launch.readAll().toStdString();

    EXPECT_EQ(running.state(), QProcess::Running) << running.readAll().toStdString();
    EXPECT_TRUE(QFileInfo::exists(socket));
    running.terminate();
    ASSERT_TRUE(running.waitForFinished(15000));
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0) << running.readAll().toStdString();
}
