#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vantorel;

namespace {

const QString installer = QStringLiteral(VANTOREL_SOURCE_DIR "/scripts/install-desktop-entry");

// A home of its own for the installer and the openers: nothing of the machine's user is read.
struct Home {
    QTemporaryDir dir;
    QString runtime = dir.filePath("runtime");

    Home()
    {
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment e;
        e.insert("PATH", qEnvironmentVariable("PATH", "/usr/bin:/bin"));
        e.insert("HOME", dir.path());
        e.insert("XDG_DATA_HOME", dir.filePath("data"));
        e.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        e.insert("XDG_CACHE_HOME", dir.filePath("cache"));
        e.insert("XDG_RUNTIME_DIR", runtime);
        e.insert("LANG", "C.UTF-8");
        // No session bus: the application and the openers reach nothing outside the test.
        e.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("no-bus"));
        return e;
    }

    // Runs the installer for `binary`; the exit code, or -1 when it did not finish.
    int install(const QString& binary) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start("sh", { installer, binary });
        if (!p.waitForFinished(60000)) return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QString entryPath() const { return dir.filePath("data/applications/vantorel.desktop"); }

    QString execLine() const
    {
        QFile f(entryPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("Exec=")) return QString::fromUtf8(line);
        return {};
    }
};

// An X server of its own, without a desktop or even a window manager.
class BareXServer {
public:
    BareXServer()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) return;
        m_process.start("Xvfb", { "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24" });
        if (!m_process.waitForStarted(5000)) return;
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) { }
        const QByteArray number = m_process.readLine().trimmed();
        if (!number.isEmpty()) m_display = ':' + QString::fromLatin1(number);
    }
    ~BareXServer()
    {
        m_process.terminate();
        if (m_process.waitForFinished(5000)) return;
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    const QString& display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

} // namespace

TEST(DesktopEntry, ExecNamesThePathPlainlyUnlessItNeedsTheFormatsQuoting)
{
    Home home;
    const QString base = home.dir.filePath("apps");
    const struct {
        QString folder; // below `base`
        QString exec; // with BASE for `base`
    } cases[] = {
        { "plain", "Exec=BASE/plain/vantorel %u" },
        { "50%", "Exec=BASE/50%%/vantorel %u" },
        { "my apps", "Exec=\"BASE/my apps/vantorel\" %u" },
        { "it's", "Exec=\"BASE/it's/vantorel\" %u" },
        { "a\"b$c`d", "Exec=\"BASE/a\\\\\"b\\\\$c\\\\`d/vantorel\" %u" },
        { "back\\slash", "Exec=\"BASE/back\\\\\\\\slash/vantorel\" %u" },
        { "x%y z", "Exec=\"BASE/x%%y z/vantorel\" %u" },
    };
    const bool validator = !QStandardPaths::findExecutable("desktop-file-validate").isEmpty();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString folder = base + u'/' + c.folder;
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile binary(folder + "/vantorel");
        ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
        binary.close();

        ASSERT_EQ(home.install(binary.fileName()), 0);
        EXPECT_EQ(home.execLine(), QString(c.exec).replace("BASE", base));
        if (validator) {
            QProcess validate;
            validate.setProcessChannelMode(QProcess::MergedChannels);
            validate.start("desktop-file-validate", { home.entryPath() });
            ASSERT_TRUE(validate.waitForFinished(10000));
            EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
        }
    }

    // The launcher, title bars and task switchers show the application's icon in colour; the
    // tray's one-colour glyphs are installed as symbolic icons of their own.
    QFile icon(home.dir.filePath("data/icons/hicolor/scalable/apps/vantorel.svg"));
    QFile drawing(QStringLiteral(VANTOREL_SOURCE_DIR "/resources/vantorel.svg"));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    ASSERT_TRUE(drawing.open(QIODevice::ReadOnly));
    EXPECT_EQ(icon.readAll(), drawing.readAll());
    EXPECT_TRUE(QFile::exists(home.dir.filePath("data/icons/hicolor/symbolic/apps/vantorel-symbolic.svg")));

    // A line break cannot be written into the entry at all: refused, and no entry written.
    Home other;
    const QString broken = other.dir.filePath("line\nbreak");
    ASSERT_TRUE(QDir().mkpath(broken));
    QFile binary(broken + "/vantorel");
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    binary.close();
    EXPECT_NE(other.install(binary.fileName()), 0);
    EXPECT_FALSE(QFile::exists(other.entryPath()));
}

// The sign-in redirect as a browser hands it over on a desktop without an opener of its own:
// xdg-open finds the entry, starts the application, and that hands the link to the instance
// that runs already (here the test itself listens on the instance's socket).
TEST(DesktopEntry, XdgOpenOnABareXSessionHandsTheRedirectToTheRunningInstance)
{
    if (QStandardPaths::findExecutable("xdg-open").isEmpty()) GTEST_SKIP() << "xdg-open is not installed";
    BareXServer x;
    if (x.display().isEmpty()) GTEST_SKIP() << "Xvfb could not be started";
    const QString binary = QStringLiteral(VANTOREL_EXECUTABLE);
    Home home;
    ASSERT_EQ(home.install(binary), 0);
    ASSERT_FALSE(home.execLine().contains(u'"')) << home.execLine().toStdString();

    SingleInstance running(home.runtime + "/vantorel.socket");
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);

    const QString redirect = QStringLiteral("vantorel://auth/callback?code=c0de&state=s7a7e");
    QProcess open;
    QProcessEnvironment environment = home.environment();
    environment.insert("DISPLAY", x.display());
    open.setProcessEnvironment(environment);
    open.setProcessChannelMode(QProcess::MergedChannels);
    // A group of its own, so that whatever it started is ended with it, also when the test fails.
    open.setChildProcessModifier([] { ::setpgid(0, 0); });
    open.start("xdg-open", { redirect });
    ASSERT_TRUE(open.waitForStarted(5000));
    const pid_t group = pid_t(open.processId());
    const auto endGroup = qScopeGuard([group] { ::kill(-group, SIGKILL); });

    // The opener is a shell script that runs dozens of helpers before it starts the application:
    // on a loaded machine that alone takes most of a minute. The application waits for the
    // instance to take the link before it exits, and the opener waits for the application, so
    // the events are served until the opener is done.
    QTRY_VERIFY_WITH_TIMEOUT(open.state() == QProcess::NotRunning, 90000);
    EXPECT_EQ(open.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(open.exitCode(), 0) << open.readAll().toStdString();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().first().toStringList(), QStringList { redirect });
}
