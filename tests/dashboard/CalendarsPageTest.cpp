/*
 * Tests of the Calendars page: which account row or hint it shows for each sign-in state and
 * provider list, what its Sign In and Manage buttons do, how cloud calendar switches track the
 * stored exclusion list, per-calendar alert times, and long names that must wrap. Each test
 * launches the app and calls makeCloud before openCalendars, because openCalendars otherwise
 * builds a signed-out account with no providers. The tests then find widgets by object name, click
 * them with QTest, and check texts, enabled states and the stored defaults.
 */
#include "CalendarsFixture.h"
#include "dashboard/CalendarPermissionRow.h"
#include "dashboard/CalendarTimingControl.h"
#include "dashboard/CalendarTimingPopover.h"
#include "dashboard/InternetAccountsHint.h"
#include "support/FullyShown.h"
#include "support/Named.h"
#include "support/Patience.h"
#include "ui/IconTile.h"
#include "ui/SetupRow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

// Reply for the events endpoint: no events and three calendars, two from Google and one from
// Microsoft. The Microsoft one is connected even when only Google is offered as a provider.
const QByteArray threeCalendars = R"({"events":[],"calendars":[{"id":"g1","name":"Team","provider":"google"},)"
                                  R"({"id":"g2","name":"Family","provider":"google"},)"
                                  R"({"id":"m1","name":"Office","provider":"microsoft"}]})";

// A name without a break of `bytes` bytes, from `first` on: a meeting's UID made into a file name
// is about 140 bytes, and a file system allows 255.
QString unbroken(int bytes, char16_t first, const QString& ending = QString())
{
    // Built only from ASCII letters and digits, so its length in characters equals its length in
    // UTF-8 bytes.
    QString name;
    // Counts up from `first` and wraps Z to 0 and 9 to A, so the text never contains a space or
    // other break point. Example: unbroken(140, u'0', ".ics") makes 136 characters
    // "0123456789ABC…" and adds ".ics", 140 in all.
    for (char16_t c = first; name.size() < bytes - ending.size(); c = c == u'Z' ? u'0' : c == u'9' ? u'A' : c + 1)
        name += QChar(c);
    return name + ending;
}

// Adds lookups on the Calendars page of whichever window is open at the moment.
class CalendarsPageTest : public CalendarsFixture {
protected:
    // Looks the page up again on each call, so it still works after a case replaces the window.
    CalendarsPage& page() { return *named<CalendarsPage>(&dashboard(), "calendarsPage"); }
    QLabel* label(const char* name) { return page().findChild<QLabel*>(QString::fromLatin1(name)); }
    // False for null. It checks visibility relative to the page, so it does not depend on the
    // window being on screen.
    bool shown(QWidget* w) { return w && w->isVisibleTo(&page()); }
    // Text of the first label findChild meets under the cloud section, which serves as its
    // heading; empty when the section or the label is absent.
    QString heading()
    {
        auto* section = page().findChild<QWidget*>(QStringLiteral("cloudSection"));
        auto* h = section ? section->findChild<QLabel*>() : nullptr;
        return h ? h->text() : QString();
    }
};

TEST_F(CalendarsPageTest, TheDashboardShowsThePageForItsDestination)
{
    launch();
    openCalendars();
    EXPECT_EQ(dashboard().page(Destination::calendars), named<CalendarsPage>(&dashboard(), "calendarsPage"));
    EXPECT_TRUE(named<CalendarsPage>(&dashboard(), "calendarsPage")->isVisible());
    EXPECT_EQ(text("pageSubtitle"), QStringLiteral("Choose the calendars and task lists that can alert you."));
}

// One table of cases covers every pairing of account state and provider list. Each case gets a
// fresh window and a fresh account.
TEST_F(CalendarsPageTest, AccountStatesAndProvidersChooseTheRowTheHintAndTheNote)
{
    const QString note = QStringLiteral("Choose alert times, all-day behavior and filters in Settings. Calendar changes "
                                        "refresh automatically");
    const QString never = QStringLiteral(". Declined and cancelled meetings never alert.");
    const QString connected
        = QStringLiteral("Connected through your Vantorel account. Disconnect providers there at any time.");
    // The error state comes from a sign-in whose browser fails to open. The signingIn state is a
    // sign-in that stays pending.
    enum class State { signedOut, signingIn, signedIn, error };
    struct Case {
        const char* name;
        State state;
        QStringList providers;
        // With no heading the hint replaces the account row, and the section heading falls back to
        // "Google & Outlook".
        const char* heading; // null: the hint
        const char* title;
        const char* subtitle;
        const char* button;
        bool enabled;
    };
    // The "both" cases list their providers in either order, yet the heading is always "Google &
    // Microsoft".
    const Case cases[] = {
        { "no providers", State::signedOut, {}, nullptr, nullptr, nullptr, nullptr, false },
        { "no providers, signed in", State::signedIn, {}, nullptr, nullptr, nullptr, nullptr, false },
        { "no providers, error", State::error, {}, nullptr, nullptr, nullptr, nullptr, false },
        { "google, signed out", State::signedOut, { "google" }, "Google", "Google Calendar",
            "Sign in to connect your Google calendars directly.", "Sign In", true },
        { "microsoft, signed out", State::signedOut, { "microsoft" }, "Microsoft", "Outlook",
            "Sign in to connect your Microsoft calendars directly.", "Sign In", true },
        { "both, signed out", State::signedOut, { "microsoft", "google" }, "Google & Microsoft",
            "Google Calendar & Outlook", "Sign in to connect your Google and Microsoft calendars directly.", "Sign In",
            true },
        { "both, signing in", State::signingIn, { "google", "microsoft" }, "Google & Microsoft",
            "Google Calendar & Outlook", "Sign in to connect your Google and Microsoft calendars directly.", "Sign In",
            false },
        { "google, signed in", State::signedIn, { "google" }, "Google", "Google Calendar", nullptr, "Manage", true },
        { "both, error", State::error, { "google", "microsoft" }, "Google & Microsoft", "Google Calendar & Outlook",
            "Sign in to connect your Google and Microsoft calendars directly.", "Sign In", true },
    };
    launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window holds a raw pointer to the account (sheets.account), so the window is
        // destroyed before the account.
        window.reset();
        cloud.reset();
        makeCloud(c.state == State::signedIn ? std::optional(IdentityUser { "u1", std::nullopt }) : std::nullopt,
            c.providers);
        // The harness's openInBrowser answers with browserOpens, so signIn fails and leaves an
        // error on the account.
        if (c.state == State::error) cloud->browserOpens = false;
        openCalendars();
        if (c.state == State::signingIn || c.state == State::error) {
            cloud->account->signIn();
            // Sign-in runs asynchronously. The wait ends once the error is set or loading starts,
            // and the event pass then lets the page redraw.
            ASSERT_TRUE(test::waitUntil(
                [&] {
                    return c.state == State::error ? cloud->account->error().has_value()
                                                   : cloud->account->loading();
                }));
            QApplication::processEvents();
        }
        // The hint and the account row are never shown together.
        EXPECT_EQ(shown(page().hint()), c.heading == nullptr);
        EXPECT_EQ(page().findChild<SetupRow*>(QStringLiteral("cloudAccountRow")) != nullptr, c.heading != nullptr);
        if (!c.heading) {
            EXPECT_EQ(heading(), QStringLiteral("Google & Outlook"));
            // With only the hint shown, the note leaves out the two-minute cloud refresh clause.
            EXPECT_EQ(label("calendarsNote")->text(), note + never);
        } else {
            EXPECT_EQ(heading(), QString::fromUtf8(c.heading));
            EXPECT_EQ(named<SetupRow>(&page(), "cloudAccountRow")->title(), QString::fromUtf8(c.title));
            // Signed in, the row shows the connected text instead of a sign-in prompt.
            EXPECT_EQ(named<SetupRow>(&page(), "cloudAccountRow")->subtitle(), c.subtitle ? QString::fromUtf8(c.subtitle) : connected);
            EXPECT_EQ(named<SetupRow>(&page(), "cloudAccountRow")->tile()->symbol(), QStringLiteral("cloud.fill"));
            EXPECT_EQ(page().accountButton()->text(), QString::fromUtf8(c.button));
            EXPECT_EQ(page().accountButton()->isEnabled(), c.enabled);
            EXPECT_EQ(label("calendarsNote")->text(),
                note + QStringLiteral("; cloud calendars refresh every two minutes") + never);
        }
        QLabel* error = label("accountError");
        EXPECT_EQ(shown(error), c.state == State::error);
        if (c.state == State::error) {
            EXPECT_EQ(error->text(), QStringLiteral("Couldn’t open your browser. Try again after choosing a default browser."));
            // Plain text, so a failure reason is never read as markup.
            EXPECT_EQ(error->textFormat(), Qt::PlainText);
        }
        // Ends the pending sign-in before the next case resets the account.
        if (c.state == State::signingIn) cloud->account->cancelSignIn();
    }
}

TEST_F(CalendarsPageTest, SignInStartsTheBrowserSignIn)
{
    launch();
    makeCloud(std::nullopt, { "google" });
    openCalendars();
    QTest::mouseClick(page().accountButton(), Qt::LeftButton);
    // The button stays disabled only while the sign-in is pending. Cancelling enables it again.
    EXPECT_TRUE(test::waitUntil([&] { return cloud->account->signInPending(); }));
    QApplication::processEvents();
    EXPECT_FALSE(page().accountButton()->isEnabled());
    cloud->account->cancelSignIn();
    QApplication::processEvents();
    EXPECT_TRUE(page().accountButton()->isEnabled());
}

TEST_F(CalendarsPageTest, ManageOpensTheAccountPageAndSaysWhenNoBrowserTookIt)
{
    launch();
    makeCloud(IdentityUser { "u1", std::nullopt }, { "google" });
    openCalendars();
    QPushButton* manage = page().accountButton();
    ASSERT_EQ(manage->text(), QStringLiteral("Manage"));
    EXPECT_TRUE(manage->toolTip().startsWith(QStringLiteral("Manage connected calendars on ")));
    QTest::mouseClick(manage, Qt::LeftButton);
    QApplication::processEvents();
    // Manage goes through the fixture's opener, which records each URL, not through the harness's
    // openInBrowser.
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened[0].endsWith(QStringLiteral("/account"))) << opener.opened[0].toStdString();
    EXPECT_FALSE(shown(label("accountError")));

    // A refusal from the opener makes the page show the error with the desktop's reason.
    opener.result = false;
    QTest::mouseClick(manage, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(shown(label("accountError")));
    // The desktop's reason between the failure and the advice.
    EXPECT_EQ(label("accountError")->text(), QStringLiteral("Couldn’t open your browser. No application was found for it. "
                                                            "Try again after choosing a default browser."));
}

TEST_F(CalendarsPageTest, CloudCalendarsHaveSwitchesAndTheirOwnAlertTimes)
{
    launch();
    makeCloud(IdentityUser { "u1", std::nullopt }, { "google" }, threeCalendars);
    openCalendars();
    QStringList ids;
    for (const QWidget* row : named<QWidget>(&page(), "cloudSection")->findChildren<QWidget*>(QStringLiteral("calendarSwitchRow")))
        ids.append(row->property("calendarId").toString());
    // Rows follow the order the service returned them.
    EXPECT_EQ(ids, (QStringList { "g1", "g2", "m1" }));
    EXPECT_EQ(heading(), QStringLiteral("Google & Microsoft")); // a connected provider is listed too
    EXPECT_EQ(page().cloudSwitch(QStringLiteral("m1"))->accessibleName(), QStringLiteral("Office, Microsoft calendar"));
    const auto rows = page().findChild<QWidget*>(QStringLiteral("cloudSection"))->findChildren<QLabel*>(QStringLiteral("calendarCaption"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->text(), QStringLiteral("Google"));
    // Capitalizes each word of the provider, as "google workspace" to "Google Workspace".
    EXPECT_EQ(CalendarsPage::providerLabel(QStringLiteral("google workspace")), QStringLiteral("Google Workspace"));

    CalendarTimingControl* timing = page().cloudTiming(QStringLiteral("g2"));
    ASSERT_NE(timing, nullptr);
    timing->open();
    ASSERT_NE(timing->popover(), nullptr);
    EXPECT_EQ(timing->popover()->titleLabel()->text(), QStringLiteral("Family"));
    // Checking "ownTimes" adds an entry for that calendar to the model's calendarLeadMinutes.
    QTest::mouseClick(named<QCheckBox>(timing->popover(), "ownTimes"), Qt::LeftButton);
    EXPECT_TRUE(app->model.rules().value().calendarLeadMinutes.contains(QStringLiteral("g2")));
    timing->close();
}

// A switch flips only its own identifier in the set as stored now: a sign-out, the account's
// preferences or another window may have changed it since the page was drawn.
TEST_F(CalendarsPageTest, CloudSwitchesFollowTheStoredSetAndChangeOnlyTheirOwnIdentifier)
{
    // Stored before launch, so the page starts from an exclusion set that names a calendar it
    // never lists.
    defaults.setList(QStringLiteral("excludedCloudCalendars"), { QStringLiteral("old") });
    launch();
    makeCloud(IdentityUser { "u1", std::nullopt }, { "google" }, threeCalendars);
    openCalendars();
    auto toggle = [&](const char* id) {
        QTest::mouseClick(page().cloudSwitch(QString::fromLatin1(id)), Qt::LeftButton);
        QApplication::processEvents();
    };
    toggle("g1");
    // stored() sorts the list. "old" survives because the switch adds only its own id.
    EXPECT_EQ(stored("excludedCloudCalendars"), (QStringList { "g1", "old" }));
    EXPECT_FALSE(page().cloudSwitch(QStringLiteral("g1"))->isChecked());
    EXPECT_EQ(dashboard().state().excludedCloud(), (QSet<QString> { "g1", "old" }));

    // Written elsewhere: the switches show it at once.
    defaults.setList(QStringLiteral("excludedCloudCalendars"), { QStringLiteral("m1"), QStringLiteral("x") });
    QApplication::processEvents();
    EXPECT_TRUE(page().cloudSwitch(QStringLiteral("g1"))->isChecked());
    EXPECT_FALSE(page().cloudSwitch(QStringLiteral("m1"))->isChecked());
    toggle("g2");
    EXPECT_EQ(stored("excludedCloudCalendars"), (QStringList { "g2", "m1", "x" }));

    // Removed (a sign-out): every switch is on, and the next change starts from nothing.
    defaults.remove(QStringLiteral("excludedCloudCalendars"));
    QApplication::processEvents();
    for (const char* id : { "g1", "g2", "m1" }) EXPECT_TRUE(page().cloudSwitch(QString::fromLatin1(id))->isChecked()) << id;
    toggle("m1");
    EXPECT_EQ(stored("excludedCloudCalendars"), QStringList { "m1" });
    toggle("m1");
    EXPECT_EQ(stored("excludedCloudCalendars"), QStringList {});
    // Lets any refresh started by these changes finish before teardown.
    settleAll();
}

// Names from outside never widen the page, however long and unbroken: files at the folder's top,
// a calendar's name and folder, and a file of it that is not read all wrap within the window, whose
// controls stay in sight without a sideways scroll. The files at the top are named once, on the
// calendars' row.
TEST_F(CalendarsPageTest, LongNamesWrapWithinTheWindow)
{
    // Five names: a top-level file of typical meeting-UID length, one of 255 bytes, and a calendar
    // title, a folder and an unreadable file name of 255 characters each.
    const QString short_ = unbroken(140, u'0', QStringLiteral(".ics"));
    const QString longest = unbroken(255, u'A', QStringLiteral(".ics"));
    const QString title = unbroken(255, u'K');
    const QString folder = unbroken(255, u'P');
    const QString skipped = unbroken(255, u'F', QStringLiteral(".ics"));
    writeFolder();
    // A fourth calendar whose folder name and title are both 255 characters long.
    writeCollection(folder, title, false);
    const auto put = [&](const QString& path, const QByteArray& text) {
        QFile f(root + u'/' + path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(text);
    };
    const QByteArray meeting = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:top\r\n"
                               "SUMMARY:Top\r\nDTSTART:20261204T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    put(short_, meeting);
    put(longest, meeting);
    // Its contents are not iCalendar, so the page lists it as unreadable under "work".
    put(QStringLiteral("work/") + skipped, "not a calendar");
    launch();
    openCalendars();
    // Strips zero-width spaces, which labels may place between characters as break points, before
    // comparing text.
    const auto shownText = [](const QLabel* label) { return label->text().remove(QChar(0x200B)); };
    auto* calendarsRow = named<CalendarPermissionRow>(&page(), "calendar-permission");
    // Folder scanning is asynchronous. The wait ends once the calendars row names the longest
    // top-level file and the long-titled calendar has a switch.
    ASSERT_TRUE(waitUntil([&] {
        QApplication::processEvents();
        return calendarsRow->subtitle().value_or(QString()).remove(QChar(0x200B)).contains(longest)
            && choiceSwitch(&access(), idOf(title));
    }));
    auto* scroll = named<QScrollArea>(window.get(), "detailScroll");

    // Rebuilt at each width because rows may be replaced. It gives four switches, three timing
    // controls (the Errands task list has none) and the select and deselect buttons of both
    // sections, eleven in all.
    const auto controls = [&] {
        QList<QWidget*> found;
        for (const QString& name : { QStringLiteral("Work"), QStringLiteral("Team"), QStringLiteral("Errands"), title }) {
            found.append(choiceSwitch(&access(), idOf(name)));
            if (name != QStringLiteral("Errands")) found.append(timingControl(&access(), idOf(name)));
        }
        for (const char* section : { "calendarsSection", "taskListsSection" })
            for (const char* button : { "selectAll", "deselectAll" })
                found.append(named<QWidget>(named<QWidget>(&access(), section), button));
        return found;
    };
    // At each width atEveryWindowWidth applies, the page must be no wider than the viewport and
    // each control must lie within it.
    atEveryWindowWidth(scroll, [&] {
        EXPECT_LE(page().width(), scroll->viewport()->width());
        for (QWidget* control : controls()) {
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(withinWidthOf(control, scroll->viewport()))
                << control->objectName().toStdString() << " at " << control->mapTo(scroll->viewport(), QPoint()).x();
        }
    });

    // Every name is shown whole, each where it belongs; the files at the top once.
    const auto saying = [&](const QString& name) {
        QStringList labels;
        for (const QLabel* label : page().findChildren<QLabel*>())
            if (label->isVisibleTo(&page()) && shownText(label).contains(name)) labels.append(label->objectName());
        return labels;
    };
    // Both top-level files appear only in the calendars row's subtitle, not again in a calendar's
    // row.
    EXPECT_EQ(saying(short_), QStringList { "subtitle" });
    EXPECT_EQ(saying(longest), QStringList { "subtitle" });
    EXPECT_EQ(saying(title), QStringList { "calendarTitle" });
    // The caption shows the folder as a path that begins with "calendars/".
    EXPECT_EQ(saying(QStringLiteral("calendars/") + folder), QStringList { "calendarCaption" });
    // The unreadable file appears only in its calendar's unreadable label, with its folder in
    // front.
    EXPECT_EQ(saying(QStringLiteral("work/") + skipped), QStringList { "calendarUnreadable" });
}

} // namespace
} // namespace vantorel::test
