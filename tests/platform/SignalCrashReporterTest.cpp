/*
 * Checks SignalCrashReporter from end to end. A death-test child starts a reporter and raises a
 * fatal signal, and the parent then parses the report file the handler wrote and checks its fields
 * and its private permissions. A later reporter on the same folder, given an HttpClient and a
 * loopback server, passes the pending report through the options' hook, posts it as JSON, deletes
 * the file and emits pendingReportHandled. Further tests cover refused and malformed files,
 * handlers that are installed by start and restored by close, and the exact format that
 * parseReport accepts.
 */
#include "platform/linux/SignalCrashReporter.h"

#include "platform/HttpClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/Patience.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantorel;
using vantorel::test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

// The parent sets this variable; a child that finds it set reuses the parent's folder instead of
// making its own.
const char* const folderVariable = "VANTOREL_TEST_CRASH_FOLDER";

// The death test's child runs the test again from the start; both must use the same folder,
// so the parent names it in the environment the child inherits.
class CrashFolder {
public:
    // A set variable means this is the death-test child. The child takes the folder without owning
    // it, so only the parent's QTemporaryDir removes it.
    CrashFolder()
    {
        if (qEnvironmentVariableIsSet(folderVariable)) {
            m_path = qEnvironmentVariable(folderVariable) + "/reports";
            return;
        }
        m_owner = std::make_unique<QTemporaryDir>();
        qputenv(folderVariable, m_owner->path().toLocal8Bit());
        m_path = m_owner->path() + "/reports";
    }
    // Only the owner unsets the variable, so the next test's parent makes a fresh folder.
    ~CrashFolder()
    {
        if (m_owner) qunsetenv(folderVariable);
    }
    const QString& path() const { return m_path; }
    QString report() const { return m_path + "/crash-report"; }

private:
    std::unique_ptr<QTemporaryDir> m_owner;
    QString m_path;
};

// The reporter is heap-allocated and never freed, so nothing destroys it before raise.
[[noreturn]] void crash(const QString& folder, int signal)
{
    auto* reporter = new SignalCrashReporter(folder);
    reporter->start(CrashReporterOptions { "https://reports.example/crash", "test-build 1.0", nullptr });
    ::raise(signal);
    ::_exit(0); // not reached when the signal is fatal
}

// Killed by the signal, or (under the sanitizers, whose handler came first) ended with an error.
bool diedAbnormally(int status)
{
    // A zero exit means the signal did not end the process (for example, raise returned and
    // _exit(0) ran), and that counts as failure.
    return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

// Creates the parent folder first, since the reporter's folder may not exist yet.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns whichever handler field the flags mark as in use, so a comparison with an earlier value
// detects any change.
void* currentHandler(int signal)
{
    struct sigaction action { };
    ::sigaction(signal, nullptr, &action);
    return (action.sa_flags & SA_SIGINFO) ? reinterpret_cast<void*>(action.sa_sigaction)
                                          : reinterpret_cast<void*>(action.sa_handler);
}

} // namespace

// One death test per test: the child runs the test body again up to its death test.
class SignalCrashReporterCapture : public testing::TestWithParam<int> { };

TEST_P(SignalCrashReporterCapture, RecordsTheFatalSignalInAPrivateFile)
{
    // The threadsafe style runs the test body again from the start in the child, which is why
    // CrashFolder passes the folder through the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int signal = GetParam();
    CrashFolder folder;
    // A report left behind by an earlier parameter would otherwise pass the checks below.
    QFile::remove(folder.report());
    EXPECT_EXIT(crash(folder.path(), signal), diedAbnormally, "");

    QFile file(folder.report());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Group and others may neither read nor write the report, others may not list or enter its
    // folder, and the group may not read it.
    EXPECT_EQ(
        file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
        0);
    EXPECT_EQ(
        QFileInfo(folder.path()).permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup), 0);
    const auto report = SignalCrashReporter::parseReport(file.readAll());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->value("signal").toInt(), signal);
    EXPECT_EQ(report->value("release").toString(), "test-build 1.0");
    EXPECT_TRUE(report->value("base").toString().startsWith("0x"));
    EXPECT_GE(report->value("frames").toArray().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    FatalSignals, SignalCrashReporterCapture, testing::Values(SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT));

TEST(SignalCrashReporter, SendsTheReportOnTheNextStartAndDeletesIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CrashFolder folder;
    EXPECT_EXIT(crash(folder.path(), SIGABRT), diedAbnormally, "");
    ASSERT_TRUE(QFile::exists(folder.report()));

    LoopbackHttpServer server;
    // The server answers 202 with an empty body, after which the file is expected to be gone.
    server.reply("POST", "/crash", Reply::empty(202));
    HttpClient http;
    SignalCrashReporter reporter(folder.path(), &http);
    QSignalSpy handled(&reporter, &SignalCrashReporter::pendingReportHandled);
    // The hook sees the report before it leaves.
    CrashReporterOptions options { server.url("/crash").toString(), "test-build 1.0", [](QJsonObject event) {
                                      // The object the hook returns is what gets sent, so the
                                      // added checked field must appear in the request body.
                                      event.insert("checked", true);
                                      return std::optional<QJsonObject>(event);
                                  } };
    reporter.start(options);
    ASSERT_TRUE(test::waitUntil([&handled] { return handled.size() == 1; }));

    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("content-type"), "application/json");
    const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(sent.value("signal").toInt(), SIGABRT);
    EXPECT_EQ(sent.value("release").toString(), "test-build 1.0");
    // platform is not a line in the file; parseReport adds it, as the format test at the end
    // shows.
    EXPECT_EQ(sent.value("platform").toString(), "linux");
    EXPECT_FALSE(sent.value("frames").toArray().isEmpty());
    EXPECT_TRUE(sent.value("checked").toBool());
    EXPECT_FALSE(QFile::exists(folder.report()));

    // Started again (consent switched on twice): nothing left to send.
    reporter.start(options);
    // Waits long enough for any second send to arrive; none must, since the file is already gone.
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size(), 1);
    reporter.close();
}

TEST(SignalCrashReporter, DropsReportsTheHookRefusesAndFilesThatAreNotReports)
{
    struct Case {
        const char* name;
        QByteArray file;
        bool refuse;
    };
    // Each file must be deleted without any request: the hook refuses the valid report by
    // returning nullopt, and the other three fail to parse.
    const Case cases[] = {
        { "refused by the hook", "vantorel-crash 1\nsignal 11\nrelease r\nbase 0x1000\nframe 0x1234\n",
            true },
        { "not a report", "hello\n", false },
        { "bad signal", "vantorel-crash 1\nsignal eleven\n", false },
        { "empty", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.path() + "/crash-report";
        writeFile(path, c.file);
        LoopbackHttpServer server;
        HttpClient http;
        SignalCrashReporter reporter(folder.path(), &http);
        QSignalSpy handled(&reporter, &SignalCrashReporter::pendingReportHandled);
        reporter.start(CrashReporterOptions {
            server.url("/crash").toString(), "r", [refuse = c.refuse](QJsonObject event) {
                return refuse ? std::nullopt : std::optional(event);
            } });
        ASSERT_TRUE(test::waitUntil([&handled] { return handled.size() == 1; }));
        // Leaves time for a request sent after the handled signal to arrive before asserting that
        // none did.
        QTest::qWait(20);
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_FALSE(QFile::exists(path));
        reporter.close();
    }
}

TEST(SignalCrashReporter, InstallsHandlersOnlyWhileStarted)
{
    QTemporaryDir folder;
    // Recorded before construction, since constructing the reporter alone must not install
    // handlers.
    void* const before = currentHandler(SIGSEGV);
    SignalCrashReporter reporter(folder.path());
    EXPECT_EQ(currentHandler(SIGSEGV), before);
    EXPECT_FALSE(reporter.isStarted());

    reporter.start(CrashReporterOptions { "https://reports.example/crash", "r", nullptr });
    EXPECT_TRUE(reporter.isStarted());
    for (int signal : { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT })
        EXPECT_NE(currentHandler(signal), before);

    // Closing (consent withdrawn) restores the earlier handlers and forgets an unsent report.
    writeFile(reporter.reportPath(), "vantorel-crash 1\nsignal 6\n");
    reporter.close();
    EXPECT_FALSE(reporter.isStarted());
    EXPECT_EQ(currentHandler(SIGSEGV), before);
    EXPECT_FALSE(QFile::exists(reporter.reportPath()));
    // A second close must leave the restored handler in place.
    reporter.close(); // harmless twice
    EXPECT_EQ(currentHandler(SIGSEGV), before);
}

TEST(SignalCrashReporter, ParsesOnlyWhatTheHandlerWrites)
{
    // Each line maps to a JSON field: signal becomes a number, base and frames stay strings in
    // file order, and platform "linux" is added.
    const auto report
        = SignalCrashReporter::parseReport("vantorel-crash 1\nsignal 11\nrelease vantorel@1 (direct)\nbase "
                                           "0x55d0\nframe 0x55d1\nframe 0x7f00\n");
    ASSERT_TRUE(report);
    EXPECT_EQ(*report,
        (QJsonObject { { "platform", "linux" }, { "signal", 11 }, { "release", "vantorel@1 (direct)" },
            { "base", "0x55d0" }, { "frames", QJsonArray { "0x55d1", "0x7f00" } } }));

    // Rejected inputs: empty text, another format number, a missing signal or one with no value, a
    // frame that is not hex or has no digits, and an unknown key.
    for (const char* text : { "", "vantorel-crash 2\nsignal 11\n", "vantorel-crash 1\n",
             "vantorel-crash 1\nsignal\n", "vantorel-crash 1\nsignal 11\nframe zz\n",
             "vantorel-crash 1\nsignal 11\nuser someone\n", "vantorel-crash 1\nsignal 11\nframe 0x\n" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(SignalCrashReporter::parseReport(text));
    }
}
