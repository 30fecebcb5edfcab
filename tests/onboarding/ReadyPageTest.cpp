/*
 * Tests the ready page that ends the first-run flow. Each test opens the flow on step 4 through
 * openReady, then reads the page's setup rows by title and by state. state turns a row's trailing
 * widget into a string that can be compared: in general the widget's object name, but for the
 * alert sound the label's text. The cases cover when the calendar rows count as connected, when
 * the cloud row is shown, how the sound row names its sound, and how the login switch follows the
 * fake login service.
 */
#include "OnboardingFixture.h"

#include "dashboard/SettingsTexts.h"
#include "onboarding/ReadyPage.h"
#include "platform/SettingsKeys.h"
#include "ui/IconTile.h"
#include "ui/RowDivider.h"
#include "ui/SetupRow.h"

#include <QCheckBox>
#include <QDir>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class Ready : public OnboardingFixture {
protected:
    ReadyPage& openReady()
    {
        defaults.setInteger(SettingsKeys::onboardingStep, 4);
        open();
        EXPECT_EQ(pageName(), QStringLiteral("readyPage"));
        return *pageAs<ReadyPage>();
    }

    QStringList titles(ReadyPage& page)
    {
        QStringList out;
        for (SetupRow* row : page.rows()) out << row->title();
        return out;
    }
    // "connected", "notConnected", or the text the row's trailing label shows.
    QString state(SetupRow* row)
    {
        const QString name = row->trailing()->objectName();
        // Only the sound row's trailing widget, named soundName, is read as a label; every other
        // trailing widget is told apart by its name alone.
        if (name == QStringLiteral("soundName")) return static_cast<QLabel*>(row->trailing())->text();
        return name;
    }
};

// Connected only with access and something to read: a calendar, a task list.
TEST_F(Ready, OnlyFullAccessCountsAsConnected)
{
    enum class Folder { missing, empty, readable, notADirectory };
    const struct {
        Folder folder;
        const char* state;
    } cases[] = {
        { Folder::missing, "notConnected" },
        { Folder::empty, "notConnected" },
        { Folder::readable, "connected" },
        { Folder::notADirectory, "notConnected" }, // refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.folder));
        window.reset();
        app.reset();
        // Both the folder and any plain file at root are removed, so each case starts with nothing
        // there, whatever the previous case left.
        QDir(root).removeRecursively();
        QFile::remove(root);
        if (c.folder == Folder::empty) {
            ASSERT_TRUE(QDir().mkpath(root));
        }
        if (c.folder == Folder::readable) {
            writeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
            QDir().mkpath(root + QStringLiteral("/chores"));
            QFile todo(root + QStringLiteral("/chores/t.ics"));
            ASSERT_TRUE(todo.open(QIODevice::WriteOnly));
            todo.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:T\r\n"
                       "END:VTODO\r\nEND:VCALENDAR\r\n");
        }
        if (c.folder == Folder::notADirectory) {
            // Opening for writing creates an empty file at root, so the calendar folder's path
            // names a file, not a directory.
            QFile file(root);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ReadyPage& page = openReady();
        const auto rows = page.rows();
        ASSERT_GE(rows.size(), 2);
        // In every case the first two rows carry the two access titles and share one state.
        EXPECT_EQ(rows[0]->title(), SettingsTexts::accessTitle(app->calendar.desktop(), false, true));
        EXPECT_EQ(rows[1]->title(), SettingsTexts::accessTitle(app->calendar.desktop(), true, true));
        EXPECT_EQ(state(rows[0]), QString::fromLatin1(c.state));
        EXPECT_EQ(state(rows[1]), QString::fromLatin1(c.state));
    }
}

TEST_F(Ready, TheCloudRowShowsOnlyWhereTheAccountOffersCloudCalendars)
{
    ReadyPage& page = openReady();
    EXPECT_EQ(titles(page), (QStringList { SettingsTexts::accessTitle(app->calendar.desktop(), false, true), SettingsTexts::accessTitle(app->calendar.desktop(), true, true),
                                 "Google & Microsoft", "Alert sound", "Open at login" }));
    // Before any providers are served, the cloud row is third and reads notConnected.
    EXPECT_EQ(state(page.rows()[2]), QStringLiteral("notConnected"));

    // Serving an empty provider list and refreshing the account removes the cloud row from the
    // page that is already open.
    serveProviders({});
    QCoro::waitFor(app->account.refresh());
    settle();
    EXPECT_EQ(titles(page), (QStringList { SettingsTexts::accessTitle(app->calendar.desktop(), false, true), SettingsTexts::accessTitle(app->calendar.desktop(), true, true),
                                 "Alert sound", "Open at login" }));
    // No divider is left over where the cloud row was.
    auto* group = page.findChild<QWidget*>(QStringLiteral("readyStatus"));
    // Four rows remain, so three dividers sit between them as direct children of the group.
    EXPECT_EQ(group->findChildren<RowDivider*>(QString(), Qt::FindDirectChildrenOnly).size(), 3);
}

TEST_F(Ready, TheAlertSoundRowNamesTheSoundOrSaysOff)
{
    const struct {
        std::optional<QString> sound;
        bool enabled;
        const char* shown;
        const char* symbol;
    } cases[] = {
        { std::nullopt, true, "Soft Arrival", "speaker.wave.2.fill" },
        { QStringLiteral("VNL_Soft_Logic"), true, "Soft Logic", "speaker.wave.2.fill" },
        { QStringLiteral("Glass"), true, "Glass", "speaker.wave.2.fill" },
        { QStringLiteral("Glass"), false, "Off", "speaker.slash.fill" },
    };
    ReadyPage& page = openReady();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // With no stored sound, the row names the default, Soft Arrival; a stored cue id such as
        // VNL_Soft_Logic is shown as Soft Logic.
        if (c.sound)
            defaults.setString(SettingsKeys::alertSound, *c.sound);
        else
            defaults.remove(SettingsKeys::alertSound);
        // With the sound switched off, the row shows Off and the slashed speaker even though Glass
        // is stored.
        defaults.setBool(SettingsKeys::soundEnabled, c.enabled);
        settle();
        SetupRow* row = page.findChild<SetupRow*>(QStringLiteral("soundRow"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(state(row), QString::fromLatin1(c.shown));
        EXPECT_EQ(row->tile()->symbol(), QString::fromLatin1(c.symbol));
    }
}

TEST_F(Ready, TheLoginSwitchShowsWhatTheSystemReports)
{
    ReadyPage& page = openReady();
    EXPECT_FALSE(page.loginSwitch()->isChecked());
    // Setting a failure makes the fake refuse the next registration.
    login.failure = QStringLiteral("The autostart folder is read-only.");
    page.loginSwitch()->click();
    settle();
    EXPECT_FALSE(page.loginSwitch()->isChecked()) << "a refused registration leaves the switch off";
    auto* row = page.findChild<SetupRow*>(QStringLiteral("loginRow"));
    EXPECT_EQ(row->subtitle(), QStringLiteral("Login item: The autostart folder is read-only."));

    login.failure.reset();
    page.loginSwitch()->click();
    settle();
    EXPECT_TRUE(page.loginSwitch()->isChecked());
    // Both clicks reached the login service, the refused one included.
    EXPECT_EQ(login.registerCalls, 2);
    EXPECT_EQ(page.findChild<SetupRow*>(QStringLiteral("loginRow"))->subtitle(), std::nullopt);
}

} // namespace
} // namespace vantorel::test
