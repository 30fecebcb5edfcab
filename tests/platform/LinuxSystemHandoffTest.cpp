#include "platform/linux/LinuxSystemHandoff.h"
#include "support/ChildTest.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

struct CommandCase {
    const char* name;
    QString exec;
    QList<QUrl> urls;
    std::optional<QStringList> expected;
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/my cal;rm -rf ~.ics"));
const QUrl feed = QUrl(QStringLiteral("webcal://example.com/feed.ics"));

const CommandCase commandCases[] = {
    { "address list", "cal %U", { file }, QStringList { "cal", "file:///tmp/my%20cal;rm%20-rf%20~.ics" } },
    { "file path stays one argument", "cal %f", { file }, QStringList { "cal", "/tmp/my cal;rm -rf ~.ics" } },
    { "file code inside an argument", "cal --import=%f", { file },
        QStringList { "cal", "--import=/tmp/my cal;rm -rf ~.ics" } },
    { "address given to a file-only entry", "cal %f", { feed }, std::nullopt },
    { "address given to a file-list entry", "cal %F", { feed }, std::nullopt },
    { "entry that takes nothing", "cal --new", { file }, std::nullopt },
    { "starting without addresses drops the codes", "\"/opt/My Cal/cal\" --new %U %i %c %k", {},
        QStringList { "/opt/My Cal/cal", "--new" } },
    { "quoted escapes and percent", "cal \"say \\\"hi\\\"\" 100%%", {},
        QStringList { "cal", "say \"hi\"", "100%" } },
    { "unbalanced quote", "cal \"open", {}, std::nullopt },
    { "empty", "", {}, std::nullopt },
};

class CommandLines : public ::testing::TestWithParam<CommandCase> { };

} // namespace

TEST_P(CommandLines, FromDesktopEntries)
{
    EXPECT_EQ(LinuxSystemHandoff::commandLine(GetParam().exec, GetParam().urls), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLines, ::testing::ValuesIn(commandCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

namespace {

// A desktop with a calendar application and a settings program that write their arguments to
// files.
class FakeDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        bin = dir.path() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        QDir().mkpath(dir.path() + QStringLiteral("/data/applications"));
        savedPath = qgetenv("PATH");
        savedData = qgetenv("XDG_DATA_DIRS");
        savedHome = qgetenv("XDG_DATA_HOME");
        savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
        qputenv("XDG_DATA_DIRS", QFile::encodeName(dir.path() + QStringLiteral("/data")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/home")));
        script(QStringLiteral("fakecal"),
            QStringLiteral("printf '%s\\n' \"$@\" > '%1/cal.args'").arg(dir.path()));
        script(QStringLiteral("gnome-control-center"),
            QStringLiteral("printf '%s\\n' \"$@\" > '%1/settings.args'").arg(dir.path()));
        // The online accounts pages of both desktops' settings.
        for (const char* page : { "gnome-online-accounts-panel.desktop", "kcm_kaccounts.desktop" })
            settingsEntry(QString::fromLatin1(page));
        QFile entry(dir.path() + QStringLiteral("/data/applications/test-calendar.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Calendar\nExec=" + QFile::encodeName(bin)
            + "/fakecal %U\n[Desktop Action New]\nExec=wrong\n");
    }

    void TearDown() override
    {
        qputenv("PATH", savedPath);
        qputenv("XDG_DATA_DIRS", savedData);
        qputenv("XDG_DATA_HOME", savedHome);
        qputenv("XDG_CURRENT_DESKTOP", savedDesktop);
    }

    void script(const QString& name, const QString& body)
    {
        QFile f(bin + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body.toUtf8() + "\n");
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }

    void settingsEntry(const QString& id)
    {
        QFile f(dir.path() + QStringLiteral("/data/applications/") + id);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Online Accounts\nNoDisplay=true\nExec=settings\n");
    }

    QStringList argumentsWritten(const QString& name)
    {
        QFile f(dir.path() + u'/' + name);
        if (!QTest::qWaitFor([&] { return f.exists() && f.size() > 0; }, 5000) && !f.exists())
            return { QStringLiteral("<not started>") };
        QTest::qWait(50);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QString bin;
    QByteArray savedPath, savedData, savedHome, savedDesktop;
};

} // namespace

namespace {

const char* const expectVariable = "VANTOREL_TEST_CALENDAR_APP";

void writeEntry(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

// The half that runs in the desktop the test below prepares: the desktop's application for
// calendar files, or none, stands for both the calendar and the tasks application.
TEST(DesktopCalendarApplicationChild, IsTheOneThatDeclaresCalendarFiles)
{
    if (!qEnvironmentVariableIsSet(expectVariable))
        GTEST_SKIP() << "runs only inside the desktops that FakeDesktop.TheDesktopsCalendarApplication prepares";
    const QString expected = qEnvironmentVariable(expectVariable);
    const auto wanted = expected.isEmpty() ? std::nullopt : std::optional(expected);
    LinuxSystemHandoff handoff;
    EXPECT_EQ(handoff.applicationFor(SystemHandoff::Application::calendar), wanted);
    EXPECT_EQ(handoff.applicationFor(SystemHandoff::Application::tasks), wanted);
}

// The user's choice among the applications that declare calendar files; none where only an
// editor takes them as plain text, or where the chosen one is not installed.
TEST_F(FakeDesktop, TheDesktopsCalendarApplication)
{
    const QString desktopRoot = dir.path() + QStringLiteral("/gio");
    const QByteArray exec = QFile::encodeName(bin) + "/fakecal %U";
    struct Case {
        const char* name;
        QStringList calendars; // entries that declare text/calendar
        const char* chosen; // in mimeapps.list
        const char* expected;
    };
    const Case cases[] = {
        { "the user's choice", { "first-calendar.desktop", "chosen-calendar.desktop" }, "chosen-calendar.desktop",
            "chosen-calendar.desktop" },
        { "the only one, chosen or not", { "first-calendar.desktop" }, nullptr, "first-calendar.desktop" },
        { "an editor chosen for calendar files", { "first-calendar.desktop" }, "editor.desktop", "first-calendar.desktop" },
        { "only an editor for plain text", {}, nullptr, "" },
        { "the chosen one is not installed", {}, "gone.desktop", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(desktopRoot).removeRecursively();
        const QString applications = desktopRoot + QStringLiteral("/data/applications/");
        QByteArray cache = "[MIME Cache]\ntext/plain=editor.desktop;\n";
        for (const QString& id : c.calendars) {
            writeEntry(applications + id, "[Desktop Entry]\nType=Application\nName=Calendar\nExec=" + exec + "\nMimeType=text/calendar;\n");
            cache += "text/calendar=" + id.toUtf8() + ";\n";
        }
        writeEntry(applications + QStringLiteral("editor.desktop"),
            "[Desktop Entry]\nType=Application\nName=Editor\nExec=" + exec + "\nMimeType=text/plain;\n");
        writeEntry(applications + QStringLiteral("mimeinfo.cache"), cache);
        // The type database says that calendar files are plain text too.
        writeEntry(desktopRoot + QStringLiteral("/share/mime/subclasses"), "text/calendar text/plain\n");
        writeEntry(desktopRoot + QStringLiteral("/config/mimeapps.list"),
            c.chosen ? "[Default Applications]\ntext/calendar=" + QByteArray(c.chosen) + "\n" : QByteArray());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(expectVariable), QString::fromLatin1(c.expected));
        environment.insert(QStringLiteral("HOME"), desktopRoot);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), desktopRoot + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), desktopRoot + QStringLiteral("/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), desktopRoot + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), desktopRoot + QStringLiteral("/none"));
        environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        EXPECT_TRUE(test::childPasses(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=DesktopCalendarApplicationChild.*") }, environment));
    }
}

TEST_F(FakeDesktop, OpensTheApplicationAndAddressesWithIt)
{
    LinuxSystemHandoff handoff;
    // The entry takes addresses and files; one that takes neither can only be started.
    EXPECT_TRUE(handoff.opens(QStringLiteral("test-calendar.desktop"), feed));
    EXPECT_TRUE(handoff.opens(QStringLiteral("test-calendar.desktop"), file));
    EXPECT_FALSE(handoff.opens(QStringLiteral("missing.desktop"), file));
    EXPECT_FALSE(handoff.opens(QStringLiteral("gnome-online-accounts-panel.desktop"), file));
    ASSERT_TRUE(handoff.openApplication(QStringLiteral("test-calendar.desktop")));
    EXPECT_EQ(argumentsWritten(QStringLiteral("cal.args")), QStringList());
    QFile::remove(dir.path() + QStringLiteral("/cal.args"));

    const auto opened = QCoro::waitFor(handoff.open({ feed }, QStringLiteral("test-calendar.desktop")));
    EXPECT_TRUE(opened.has_value());
    EXPECT_EQ(argumentsWritten(QStringLiteral("cal.args")),
        QStringList({ QStringLiteral("webcal://example.com/feed.ics") }));

    for (const QString& entry : { QStringLiteral("missing.desktop"), QStringLiteral("../applications/test-calendar.desktop") }) {
        SCOPED_TRACE(entry.toStdString());
        const auto started = handoff.openApplication(entry);
        ASSERT_FALSE(started.has_value());
        EXPECT_FALSE(started.error().isEmpty());
    }
    const auto missing = QCoro::waitFor(handoff.open({ feed }, QStringLiteral("missing.desktop")));
    ASSERT_FALSE(missing.has_value());
    EXPECT_FALSE(missing.error().isEmpty());
}

TEST_F(FakeDesktop, SettingsPanes)
{
    using Settings = SystemHandoff::Settings;
    LinuxSystemHandoff handoff;
    EXPECT_FALSE(handoff.openSettings(Settings::calendarPrivacy));
    EXPECT_FALSE(handoff.openSettings(Settings::remindersPrivacy));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/settings.args")));
    EXPECT_TRUE(handoff.openSettings(Settings::onlineAccounts));
    EXPECT_EQ(argumentsWritten(QStringLiteral("settings.args")),
        QStringList({ QStringLiteral("online-accounts") }));
    QFile::remove(dir.path() + QStringLiteral("/settings.args"));
    EXPECT_TRUE(handoff.openSettings(Settings::notifications));
    EXPECT_EQ(argumentsWritten(QStringLiteral("settings.args")),
        QStringList({ QStringLiteral("notifications") }));
    QFile::remove(bin + QStringLiteral("/gnome-control-center"));
    const auto unopened = handoff.openSettings(Settings::onlineAccounts);
    ASSERT_FALSE(unopened.has_value());
    EXPECT_FALSE(unopened.error().isEmpty());
}

TEST_F(FakeDesktop, OnlineAccountsOfTheRunningDesktop)
{
    script(QStringLiteral("systemsettings"),
        QStringLiteral("printf '%s\\n' \"$@\" > '%1/kde.args'").arg(dir.path()));
    const auto pane = SystemHandoff::Settings::onlineAccounts;
    struct Case {
        const char* desktop;
        const char* started;
        QStringList arguments;
    };
    const Case cases[] = {
        { "KDE", "kde.args", { QStringLiteral("kcm_kaccounts") } },
        { "ubuntu:GNOME", "settings.args", { QStringLiteral("online-accounts") } },
        { "", "settings.args", { QStringLiteral("online-accounts") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        LinuxSystemHandoff handoff;
        EXPECT_TRUE(handoff.openSettings(pane));
        EXPECT_EQ(argumentsWritten(QString::fromLatin1(c.started)), c.arguments);
        EXPECT_FALSE(QFile::exists(dir.path() + u'/'
            + (QLatin1String(c.started) == QLatin1String("kde.args") ? QStringLiteral("settings.args")
                                                                    : QStringLiteral("kde.args"))));
        QFile::remove(dir.path() + QStringLiteral("/kde.args"));
        QFile::remove(dir.path() + QStringLiteral("/settings.args"));
    }
    // On KDE without its settings program, GNOME's is the next best.
    QFile::remove(bin + QStringLiteral("/systemsettings"));
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    LinuxSystemHandoff handoff;
    EXPECT_TRUE(handoff.openSettings(pane));
    EXPECT_EQ(argumentsWritten(QStringLiteral("settings.args")), QStringList({ QStringLiteral("online-accounts") }));
}

// The online accounts are offered only where a desktop's settings program and its page for
// them are both installed: the program alone may come without the page.
TEST_F(FakeDesktop, OnlineAccountsAreOfferedWhereTheirSettingsAreInstalled)
{
    const auto pane = SystemHandoff::Settings::onlineAccounts;
    struct Case {
        const char* name;
        bool gnomeProgram, gnomePage, kdeProgram, kdePage;
        bool offered;
    };
    const Case cases[] = {
        { "GNOME's", true, true, false, false, true },
        { "KDE's", false, false, true, true, true },
        { "GNOME's program without its page", true, false, false, false, false },
        { "KDE's page without its program", false, false, false, true, false },
        { "neither", false, false, false, false, false },
    };
    const QString applications = dir.path() + QStringLiteral("/data/applications/");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(bin + QStringLiteral("/gnome-control-center"));
        QFile::remove(bin + QStringLiteral("/systemsettings"));
        QFile::remove(applications + QStringLiteral("gnome-online-accounts-panel.desktop"));
        QFile::remove(applications + QStringLiteral("kcm_kaccounts.desktop"));
        if (c.gnomeProgram) script(QStringLiteral("gnome-control-center"), QStringLiteral("exit 0"));
        if (c.kdeProgram) script(QStringLiteral("systemsettings"), QStringLiteral("exit 0"));
        if (c.gnomePage) settingsEntry(QStringLiteral("gnome-online-accounts-panel.desktop"));
        if (c.kdePage) settingsEntry(QStringLiteral("kcm_kaccounts.desktop"));
        LinuxSystemHandoff handoff;
        EXPECT_EQ(handoff.offersOnlineAccounts(), c.offered);
        EXPECT_EQ(handoff.openSettings(pane).has_value(), c.offered);
    }
}

TEST_F(FakeDesktop, ApplicationsThatFeedTheCalendarServiceComeFirst)
{
    auto entry = [&](const QString& id) {
        QFile f(dir.path() + QStringLiteral("/data/applications/") + id);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=App\nExec=" + QFile::encodeName(bin) + "/fakecal %U\n");
    };
    LinuxSystemHandoff handoff;
    entry(QStringLiteral("org.gnome.Evolution.desktop"));
    EXPECT_EQ(handoff.applicationFor(SystemHandoff::Application::calendar), QStringLiteral("org.gnome.Evolution.desktop"));
    EXPECT_EQ(
        handoff.applicationFor(SystemHandoff::Application::tasks), QStringLiteral("org.gnome.Evolution.desktop"));
    entry(QStringLiteral("org.gnome.Calendar.desktop"));
    entry(QStringLiteral("org.gnome.Todo.desktop"));
    EXPECT_EQ(handoff.applicationFor(SystemHandoff::Application::calendar), QStringLiteral("org.gnome.Calendar.desktop"));
    EXPECT_EQ(handoff.applicationFor(SystemHandoff::Application::tasks), QStringLiteral("org.gnome.Todo.desktop"));
}

TEST(LinuxClipboard, ReplacesTheText)
{
    LinuxSystemHandoff handoff;
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    handoff.setClipboardText(QStringLiteral("https://example.com/feed.ics"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.com/feed.ics"));
}
