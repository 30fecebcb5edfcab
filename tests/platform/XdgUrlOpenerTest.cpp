/*
 * Tests the URL opener in two setups. Without a portal, the parent test builds a private desktop
 * in a temporary folder: application entries, a type index and a defaults list. It then reruns
 * this binary, filtered to the child test, with the XDG variables pointing there. The child
 * rewrites the handler script for each case. It checks the result, whether the started callback
 * fired, whether the process outlives the answer, and that the address arrives as one argument.
 * With a fake portal on a private bus, each case sets the portal's response and delay and checks
 * the error text.
 */
#include "platform/linux/XdgUrlOpener.h"
#include "support/ChildTest.h"
#include "support/FakeOpenUriPortal.h"
#include "support/PrivateBus.h"
#include "support/TestPrinters.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

using namespace std::chrono_literals;

// Only the parent sets this, to the desktop folder. The child test skips when it is empty, so a
// plain run of the binary reaches the child half only through the parent.
const char* const desktopVariable = "VANTOREL_TEST_OPENER_DESKTOP";
// The ampersand and the dollar-parenthesis would be altered or run by any shell that saw the
// address.
const QString address = QStringLiteral("https://meet.example.com/a?b=1&c=$(id)");

// Creates the parent folders first, since bin does not exist yet. The owner-only permissions with
// execute are set just for scripts that must run.
void writeFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    if (executable) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Empty on failure; waitForEnd relies on this to return at once when no pid file was written.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the coroutine to its end with QCoro::waitFor. The text must parse as a Url, since the parse
// result is dereferenced. started may be null, and heard writes it only when given.
Fallible<> openWith(XdgUrlOpener::Options options, const QString& text, bool* started = nullptr)
{
    XdgUrlOpener opener(std::move(options));
    UrlOpener::Started heard = [started] {
        if (started) *started = true;
    };
    return QCoro::waitFor(opener.open(*Url::parse(text), std::move(heard)));
}

// Waits until the stand-in program that wrote `pidFile` has ended (ending it first when asked),
// and until the opener has tidied its watch away.
void waitForEnd(const QString& pidFile, bool end)
{
    const QByteArray pid = read(pidFile).trimmed();
    if (pid.isEmpty()) return;
    // SIGTERM is sent only to a process meant to keep running; others are expected to end by
    // themselves.
    if (end) ::kill(pid.toInt(), SIGTERM);
    // The process counts as gone once its /proc entry vanishes, allowing up to thirty seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)); }, 30'000));
    QTest::qWait(50);
    // Objects released with deleteLater are destroyed only when their DeferredDelete events are
    // sent, which this forces before the next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The half that runs in the private desktop that the test below prepares: the desktop's
// application for https is a stand-in program that the cases rewrite.
TEST(XdgUrlOpenerChild, StartsTheDesktopsApplicationAndReadsHowItWent)
{
    const QString desktop = qEnvironmentVariable(desktopVariable);
    if (desktop.isEmpty())
        GTEST_SKIP() << "runs only inside the desktop that XdgUrlOpener.StartsTheApplicationForTheAddress prepares";
    // A session without a portal.
    test::PrivateBus bus;
    // No portal service is registered on this bus, so the opener has to start the desktop's
    // application itself.
    ASSERT_TRUE(bus.isRunning());
    const QString handler = desktop + QStringLiteral("/bin/handler");
    const QString seen = desktop + QStringLiteral("/seen");
    const QString pidFile = desktop + QStringLiteral("/pid");
    struct Case {
        const char* name;
        const char* url;
        QByteArray script; // after it has noted its process and its address
        std::chrono::milliseconds settle, probation;
        std::optional<QString> failure;
        bool started; // the caller heard that it was at work
        bool runsOn; // still running when the opener answers
    };
    const char* meeting = "https://meet.example.com/a?b=1&c=$(id)";
    const QString quit = QStringLiteral("Stand-in Browser quit with an error.");
    const QString none = QStringLiteral("No application was found for it.");
    // The cases show how the timings act. After settle, a process still running is reported as
    // started. A failing exit within probation becomes the error, while one after probation counts
    // as opened. With settle 1s and probation 60s, a script sleeping 6s is heard as started after
    // about a second, then its exit 1 at six seconds gives the quit error.
    const Case cases[] = {
        { "hands the address to its running instance", meeting, "exit 0", 30s, 60s, std::nullopt, false, false },
        { "goes on running, as a browser does", meeting, "exec sleep 600", 300ms, 600ms, std::nullopt, true, true },
        { "quits with an error at once", meeting, "exit 3", 30s, 60s, quit, false, false },
        { "is killed at once", meeting, "kill -9 $$", 30s, 60s, quit, false, false },
        // At work after a moment, then gone with an error: the caller heard that it started, and
        // then that it did not open the address.
        { "fails after six seconds", meeting, "sleep 6; exit 1", 1s, 60s, quit, true, false },
        // Past its probation an application that fails had opened the address.
        { "fails after its probation", meeting, "sleep 6; exit 1", 300ms, 600ms, std::nullopt, true, true },
        { "declares the scheme without being chosen", "ftp://files.example.com/agenda.txt", "exit 0", 30s, 60s,
            std::nullopt, false, false },
        { "nothing for the scheme", "vantorel-test://x", "exit 0", 30s, 60s, none, false, false },
        { "the chosen application is not installed", "webcal://example.com/team.ics", "exit 0", 30s, 60s, none, false,
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the files left by the previous case ensures the waits below see only this
        // case's files.
        QFile::remove(seen);
        QFile::remove(pidFile);
        // printf '%s' records the first argument with no newline or escape added, before the
        // case's own script runs.
        writeFile(handler,
            "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nprintf '%s' \"$1\" > '" + seen.toUtf8() + "'\n" + c.script + "\n",
            true);
        const QString url = QString::fromUtf8(c.url);
        bool started = false;
        const auto opened = openWith(
            { .bus = bus.connection(QStringLiteral("client")), .settle = c.settle, .probation = c.probation }, url,
            &started);
        // Success is expected exactly when no failure text is given, and the text is compared only
        // when the open failed.
        EXPECT_EQ(opened.has_value(), !c.failure);
        EXPECT_EQ(started, c.started);
        if (c.failure && !opened) {
            EXPECT_EQ(opened.error(), *c.failure);
        }
        // When no application is found, nothing may have run, so the pid file must be absent and
        // the later checks do not apply.
        if (c.failure == none) {
            EXPECT_FALSE(QFile::exists(pidFile)) << "nothing is started";
            continue;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pidFile); }, 10'000));
        EXPECT_EQ(QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(read(pidFile).trimmed())), c.runsOn);
        // The address arrives as one argument, untouched by any shell.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(seen); }, 10'000));
        EXPECT_EQ(QString::fromUtf8(read(seen)), url);
        // Ends a handler that is still running, so the next case starts with none left over.
        waitForEnd(pidFile, c.runsOn);
    }
}

// A desktop of the test's own: the stand-in is the chosen application for https, another entry
// declares ftp, and the chosen application for webcal is not installed.
TEST(XdgUrlOpener, StartsTheApplicationForTheAddress)
{
    QTemporaryDir desktop;
    ASSERT_TRUE(desktop.isValid());
    // encodeName gives the path's local 8-bit form for the Exec lines below.
    const QByteArray bin = QFile::encodeName(desktop.filePath(QStringLiteral("bin")));
    const QString applications = desktop.filePath(QStringLiteral("data/applications/"));
    writeFile(applications + QStringLiteral("stand-in-browser.desktop"),
        "[Desktop Entry]\nType=Application\nName=Stand-in Browser\nExec=" + bin
            + "/handler %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n");
    // ftp is declared here but has no default in mimeapps.list. Its case still expects success, so
    // a declared entry is enough.
    writeFile(applications + QStringLiteral("declared.desktop"),
        "[Desktop Entry]\nType=Application\nName=Declared Viewer\nExec=" + bin + "/handler %U\nMimeType=x-scheme-handler/ftp;\n");
    // The default for webcal points at a program that does not exist, which must be reported as no
    // application found.
    writeFile(applications + QStringLiteral("gone.desktop"),
        "[Desktop Entry]\nType=Application\nName=Gone\nExec=" + bin + "/not-installed %u\nMimeType=x-scheme-handler/webcal;\n");
    // The index of declared types that the desktop's tools keep beside the entries.
    writeFile(applications + QStringLiteral("mimeinfo.cache"),
        "[MIME Cache]\nx-scheme-handler/https=stand-in-browser.desktop;\nx-scheme-handler/http=stand-in-browser.desktop;\n"
        "x-scheme-handler/ftp=declared.desktop;\nx-scheme-handler/webcal=gone.desktop;\n");
    writeFile(desktop.filePath(QStringLiteral("config/mimeapps.list")),
        "[Default Applications]\nx-scheme-handler/https=stand-in-browser.desktop\nx-scheme-handler/webcal=gone.desktop\n");
    // This empty folder serves as both system data and config dirs, so no system-wide entries or
    // defaults are seen.
    QDir().mkpath(desktop.filePath(QStringLiteral("none")));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(desktopVariable), desktop.path());
    environment.insert(QStringLiteral("HOME"), desktop.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), desktop.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), desktop.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), desktop.filePath(QStringLiteral("none")));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), desktop.filePath(QStringLiteral("none")));
    // Removed so the lookup does not depend on the desktop the test was started from.
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    // Passes only if the rerun of this binary, filtered to the child half, passes in that
    // environment.
    EXPECT_TRUE(test::childPasses(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=XdgUrlOpenerChild.*") }, environment));
}

// Where the portal runs it opens the address, and its answer is the outcome.
TEST(XdgUrlOpener, ThePortalsAnswerSaysWhetherTheLinkOpened)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection service = bus.connection(QStringLiteral("portal"));
    test::FakeOpenUriPortal portal(service);
    // Registered under the portal's object path and service name, where the opener looks for it on
    // the bus.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    const QDBusConnection client = bus.connection(QStringLiteral("client"));
    struct Case {
        const char* name;
        std::optional<uint> response;
        std::chrono::milliseconds delay;
        std::optional<QString> failure;
    };
    // As the cases show, response 0 means opened, 1 means the user chose nothing and 2 means
    // failure. No response means the portal never answers.
    const Case cases[] = {
        { "opened", 0u, 0ms, std::nullopt },
        { "opened after a while", 0u, 1500ms, std::nullopt },
        { "fails at once", 2u, 0ms, QStringLiteral("The desktop could not open it.") },
        { "fails after six seconds", 2u, 6s, QStringLiteral("The desktop could not open it.") },
        { "the user chose nothing", 1u, 0ms, QStringLiteral("No application was chosen for it.") },
        { "never answers", std::nullopt, 0ms, QStringLiteral("The desktop did not answer.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        portal.response = c.response;
        portal.delay = c.delay;
        portal.opened.clear();
        // When no answer will come, one second of patience keeps the case short. Sixty seconds
        // covers even the six-second delay. Either way the portal must have received the address
        // exactly once.
        const auto opened = openWith({ .bus = client, .portalPatience = c.response ? 60s : 1s }, address);
        EXPECT_EQ(portal.opened, QStringList { address });
        EXPECT_EQ(opened.has_value(), !c.failure);
        if (c.failure && !opened) {
            EXPECT_EQ(opened.error(), *c.failure);
        }
    }
}

} // namespace vantorel
