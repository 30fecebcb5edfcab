/*
 * Drives the main window through DashboardFixture and checks how its shell behaves. It covers
 * switching pages by sidebar, Ctrl+digit and model requests, requests that wait behind an open
 * sheet, the reminder deletion dialog, pause controls and their save failures, the menu bar and
 * Help items, and window sizes and placement through WindowController. Each test opens the window
 * with open(), which launches the model harness when needed, finds real widgets and actions by
 * object name, and runs processEvents before reading any state that changes in response to the
 * model. The Help tests use the fixture's opener double: its result decides whether an address
 * opens, and hold keeps each open waiting until release. Tests that change the application palette
 * or contrast setting put them back before they end.
 */
#include "DashboardFixture.h"

#include "app/AppModel.h"
#include "app/LinkFailureDialog.h"
#include "dashboard/AlertPauseControl.h"
#include "dashboard/DashboardTexts.h"
#include "dashboard/HandoffFailureLine.h"
#include "dashboard/RefreshCalendarsButton.h"
#include "dashboard/SidebarControls.h"
#include "dashboard/WindowController.h"
#include "platform/SettingsKeys.h"
#include "sources/AppConfiguration.h"
#include "support/ControlContrast.h"
#include "support/FocusSteps.h"
#include "support/PackagedConfiguration.h"
#include "support/BlockableFolder.h"
#include "support/KitPalette.h"
#include "support/RefreshWait.h"
#include "support/ScreenshotFolder.h"
#include "support/KitStyleInstalled.h"
#include "ui/KitLook.h"

#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QLayout>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QStyle>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class DashboardShellTest : public DashboardFixture {
protected:
    // Searches all descendants of the window, including the menu bar's actions, and returns null
    // when no action has that name.
    QAction* action(const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); }
    QListWidget* sidebar() { return window->findChild<QListWidget*>(QStringLiteral("sidebarList")); }

    // A build whose packager configured the support address and the web site.
    static DashboardSheets configured()
    {
        // packaged::both configures both the support address and the web site, so every Help item
        // that can link somewhere is present.
        DashboardSheets sheets;
        sheets.configuration = packaged::both;
        return sheets;
    }
};

TEST_F(DashboardShellTest, SidebarShortcutsAndRequestsSwitchPages)
{
    open();
    EXPECT_EQ(dashboard().selection(), Destination::today);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Today"));
    EXPECT_EQ(text("pageSubtitle"), QStringLiteral("Your meetings and reminders for the next seven days."));

    // The sidebar lists the pages in order, with their shortcut in the help text.
    ASSERT_EQ(sidebar()->count(), 4);
    const QStringList titles { "Today", "Calendars", "Reminders", "Account" };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sidebar()->item(i)->text(), titles[i]);
        // The tooltip pairs each title with its one-based position. For example, index 1 gives
        // "Calendars (Ctrl+2)".
        EXPECT_EQ(sidebar()->item(i)->toolTip(), QStringLiteral("%1 (Ctrl+%2)").arg(titles[i]).arg(i + 1));
    }
    EXPECT_EQ(sidebar()->item(3)->data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("navigation.account"));
    // Row 2 is the third page, Reminders. The selection and title follow at once, without running
    // the event loop.
    sidebar()->setCurrentRow(2);
    EXPECT_EQ(dashboard().selection(), Destination::reminders);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Reminders"));
    EXPECT_EQ(text("pageSubtitle"), QStringLiteral("Personal reminders, stored on this computer."));

    // Ctrl+1 ... Ctrl+4 through the menu bar's page items.
    window->activateWindow();
    // Window-scoped shortcuts only fire in the active window, so the window is made active before
    // the key presses.
    QApplication::setActiveWindow(window.get());
    const Destination pages[] = { Destination::today, Destination::calendars, Destination::reminders, Destination::account };
    for (int i = 0; i < 4; ++i) {
        // Each page action's object name is "page." followed by the destination's case name.
        QAction* page = action(("page." + Destinations::caseName(pages[i]).toStdString()).c_str());
        ASSERT_NE(page, nullptr);
        // Qt::Key_1 + i walks the digit keys. For example, i = 3 gives Ctrl+4 for Account.
        EXPECT_EQ(page->shortcut(), QKeySequence(Qt::CTRL | (Qt::Key_1 + i)));
        EXPECT_EQ(page->text(), titles[i]);
    }
    // Starts at Account because Reminders is the page on screen, so every press changes the page.
    // The last press returns to Reminders from Calendars.
    for (int i : { 3, 0, 1, 2 }) {
        QTest::keyClick(window.get(), Qt::Key(Qt::Key_1 + i), Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(dashboard().selection(), pages[i]) << "Ctrl+" << i + 1;
        EXPECT_EQ(sidebar()->currentRow(), i);
        // A shortcut switches the page directly and leaves no request pending in the model.
        EXPECT_FALSE(app->model.requestedDestination().has_value());
    }

    // Requests from elsewhere (the tray, a shortcut).
    app->model.navigate(Destination::account);
    QApplication::processEvents();
    EXPECT_EQ(dashboard().selection(), Destination::account);
    EXPECT_FALSE(app->model.requestedDestination().has_value());
    app->model.navigate(Destination::account); // the same page again still counts
    // With no reminderEditor among the sheets, the request only switches to Reminders and is then
    // cleared.
    app->model.requestNewReminder();
    QApplication::processEvents();
    EXPECT_EQ(dashboard().selection(), Destination::reminders);
    EXPECT_FALSE(app->model.newReminderRequested()) << "no editor yet: the request only switches the page";
}

TEST_F(DashboardShellTest, ARequestRaisedBeforeTheWindowOpensIsTakenWhenItComesOnScreen)
{
    launch();
    // The request is raised before any window exists. The model holds it until the window comes on
    // screen.
    app->model.requestNewReminder();
    int editors = 0;
    DashboardSheets sheets;
    // The editor factory counts its calls and expects no subject, meaning a new reminder. The bare
    // widget it returns serves as the sheet's content.
    sheets.reminderEditor = [&](AppModel&, const std::optional<CustomReminder>& r) {
        ++editors;
        EXPECT_FALSE(r.has_value());
        return new QWidget;
    };
    open(sheets);
    EXPECT_EQ(dashboard().selection(), Destination::reminders);
    // A single open(), which runs the event loop once after show, is enough for the waiting
    // request to open exactly one editor.
    EXPECT_EQ(editors, 1);
    EXPECT_FALSE(app->model.newReminderRequested());
    EXPECT_FALSE(app->model.requestedDestination().has_value());
    EXPECT_NE(openSheet(), nullptr);
}

TEST_F(DashboardShellTest, AnOpenSheetKeepsItsSubjectAndRequestsWaitUntilItCloses)
{
    writeEvent(QStringLiteral("sync"), QStringLiteral("Sync"), T + 3600, T + 4000);
    launch();
    app->model.addReminder(QStringLiteral("Pay rent"), T + 7200, 0, QString());
    const CustomReminder rent = app->model.reminders().first();
    QList<std::optional<CustomReminder>> editorSubjects;
    QStringList detailSubjects;
    DashboardSheets sheets;
    sheets.reminderEditor = [&](AppModel&, const std::optional<CustomReminder>& r) {
        editorSubjects.append(r);
        return new QWidget;
    };
    sheets.eventDetails = [&](AppModel&, const AlertOccurrence& e) {
        detailSubjects.append(e.title);
        return new QWidget;
    };
    open(sheets);
    dashboard().setSelection(Destination::reminders);
    dashboard().editReminder(rent);
    QDialog* editor = openSheet();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editorSubjects.size(), 1);

    // Requests arriving while the editor of "Pay rent" is open.
    app->model.requestNewReminder();
    app->model.navigate(Destination::account);
    app->model.setSelectedEvent(app->model.upcoming().first());
    QApplication::processEvents();
    EXPECT_EQ(editorSubjects.size(), 1) << "the open editor's subject was swapped";
    EXPECT_EQ(editorSubjects.first(), rent);
    EXPECT_EQ(openSheet(), editor) << "the open editor was closed or replaced";
    EXPECT_EQ(dashboard().selection(), Destination::reminders);
    EXPECT_TRUE(detailSubjects.isEmpty());

    // Closing it lets them through: the page, then the new reminder's editor.
    openSheet()->reject();
    QApplication::processEvents();
    EXPECT_EQ(dashboard().selection(), Destination::account);
    ASSERT_EQ(editorSubjects.size(), 2);
    EXPECT_FALSE(editorSubjects[1].has_value());
    EXPECT_TRUE(detailSubjects.isEmpty()) << "details opened over the editor";
    openSheet()->reject();
    QApplication::processEvents();
    EXPECT_EQ(detailSubjects, QStringList { QStringLiteral("Sync") });
    openSheet()->reject();
    QApplication::processEvents();
    // Closing the details sheet also clears the model's selected event, so no further sheet opens.
    EXPECT_FALSE(app->model.selectedEvent().has_value());
    EXPECT_EQ(openSheet(), nullptr);
}

TEST_F(DashboardShellTest, TheDeletionDialogDeletesOrCancels)
{
    launch();
    // A title with markup and an ampersand. It must appear as typed in the dialog's informative
    // text.
    app->model.addReminder(QStringLiteral("<b>Pay</b> & rent"), T + 7200, 0, QString());
    const CustomReminder rent = app->model.reminders().first();
    open();
    dashboard().askToDeleteReminder(rent);
    auto* dialog = qobject_cast<QMessageBox*>(openSheet());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(), QStringLiteral("Delete this reminder?"));
    EXPECT_EQ(dialog->informativeText(), rent.title);
    // qt_msgbox_informativelabel is the object name QMessageBox gives the label for its
    // informative text. Checking its format proves the title is not parsed as rich text.
    auto* message = dialog->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    dialog->findChild<QPushButton*>(QStringLiteral("cancelDeletionButton"))->click();
    QApplication::processEvents();
    EXPECT_EQ(app->model.reminders().size(), 1);
    EXPECT_FALSE(dashboard().deletingReminder().has_value());
    // After a cancel, nothing is pending, so asking to confirm the deletion does nothing and
    // returns false.
    EXPECT_FALSE(dashboard().confirmReminderDeletion());

    // Deleted elsewhere meanwhile: nothing is removed, the list is still stored and ticked.
    dashboard().askToDeleteReminder(rent);
    app->model.deleteReminder(rent.id);
    // Between the request and the confirmation, the reminder is deleted through the model and the
    // stored list is removed from the defaults.
    defaults.remove(SettingsKeys::customReminders);
    const qint64 ticks = app->model.tickCount();
    dialog = qobject_cast<QMessageBox*>(openSheet());
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(QStringLiteral("deleteReminderButton"))->click();
    // Read before the event loop runs: the model's own one-second tick may come due in it.
    EXPECT_EQ(app->model.tickCount(), ticks + 1);
    QApplication::processEvents();
    // Confirming a reminder that is already gone still writes the list back to the settings.
    EXPECT_TRUE(defaults.data(SettingsKeys::customReminders).has_value());
    EXPECT_FALSE(dashboard().deletingReminder().has_value());
}

TEST_F(DashboardShellTest, PauseControlsChooseTheirEndWhenChosen)
{
    launch();
    const QTimeZone berlin("Europe/Berlin");
    app->model.setTimeZone(berlin);
    // 23:59 on the day the clocks go back.
    const TimePoint lateEvening = TimePoints::fromDateTime(QDateTime(QDate(2026, 10, 25), QTime(23, 59), berlin));
    // At 23:59 on the day the clocks go back, the local day has 25 hours. A 24-hour step from the
    // start of the day would end at 23:00, but local midnight is exactly 60 seconds away.
    wall.set(lateEvening);
    open();
    auto* control = window->findChild<AlertPauseControl*>(QStringLiteral("pauseControl"));
    ASSERT_NE(control, nullptr);
    auto* menu = control->menu();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* a : menu->actions()) items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList { "5 minutes", "15 minutes", "30 minutes", "1 hour", "-", "Until tomorrow", "Until I resume" }));
    EXPECT_EQ(control->toolTip(), QStringLiteral("Choose how long to pause scheduled alerts"));

    menu->findChild<QAction*>(QStringLiteral("pause60"))->trigger();
    // The pause is stored synchronously when the action fires: 3600 seconds after the clock's
    // current time.
    EXPECT_EQ(app->model.pausedUntil(), lateEvening + 3600);
    QApplication::processEvents();
    // While paused every control offers only "Resume alerts".
    for (auto* c : window->findChildren<AlertPauseControl*>()) {
        EXPECT_EQ(c->text(), QStringLiteral("Resume alerts"));
        EXPECT_EQ(c->menu(), nullptr);
        EXPECT_EQ(c->accessibleName(), QStringLiteral("Resume alerts"));
    }
    // The pause submenu is either absent or hidden while alerts are paused.
    EXPECT_FALSE(action("pauseAlertsMenu") && action("pauseAlertsMenu")->isVisible());
    EXPECT_TRUE(action("resumeAlertsAction")->isVisible());
    control->click();
    EXPECT_FALSE(app->model.paused());
    QApplication::processEvents();

    // menu() is null while paused, so it is fetched again once the resume has been processed.
    menu = control->menu();
    ASSERT_NE(menu, nullptr);
    menu->findChild<QAction*>(QStringLiteral("pauseUntilTomorrow"))->trigger();
    EXPECT_EQ(app->model.pausedUntil(), lateEvening + 60) << "one minute to the next local midnight";
    control->click();
    QApplication::processEvents();

    control->menu()->findChild<QAction*>(QStringLiteral("pauseUntilResumed"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(app->model.pausedUntil(), AppModel::distantFuture);
    EXPECT_EQ(text("sidebarStatusText"), QStringLiteral("Alerts paused"));
    EXPECT_EQ(text("sidebarPauseEnd"), QStringLiteral("Until you resume"));
    action("resumeAlertsAction")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(text("sidebarStatusText"), QStringLiteral("Alerts on"));
    EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("sidebarPauseEnd"))->isVisible());
}

// A pause or resume that cannot be saved changes nothing and says why under the control that was
// used (the menu bar's under the sidebar's control), and there alone; the next one saved, or
// leaving the page, clears it.
TEST_F(DashboardShellTest, APauseThatCannotBeSavedSaysSoWhereItWasChosen)
{
    BlockableFolder folder(dir.filePath(QStringLiteral("settings")));
    UserDefaults stored(folder.filePath(QStringLiteral("settings.json")));
    // Settings live in a folder that can be blocked, and the harness is rebuilt over those
    // settings. Saving a pause can then fail on demand once the model has refreshed.
    app = std::make_unique<ModelHarness>(root, stored, wall, desktopServices(), &login);
    QCoro::waitFor(app->model.refresh());
    open();
    AlertPauseControl* sidebar = dashboard().sidebarControls()->pauseControl();
    AlertPauseControl* onToday = nullptr;
    // Keeps the last pause control found on the Today page. The next two asserts require that one
    // exists and that it is not the sidebar's.
    for (auto* c : today().findChildren<AlertPauseControl*>()) onToday = c;
    ASSERT_NE(onToday, nullptr);
    ASSERT_NE(onToday, sidebar);
    // isVisibleTo measures visibility relative to the window, so a line counts as shown only if it
    // would appear when the window is shown.
    const auto shown = [&](AlertPauseControl* c) { return c->failureLine()->isVisibleTo(window.get()); };
    const auto expectSaid = [&](AlertPauseControl* c) {
        ASSERT_TRUE(shown(c));
        const QString sentence = c->failureLine()->text();
        EXPECT_TRUE(sentence.startsWith(QStringLiteral("Vantorel couldn\u2019t save this change: "))) << sentence.toStdString();
        EXPECT_TRUE(sentence.contains(QStringLiteral("Not a directory"))) << sentence.toStdString();
        // The failure sentence carries the system's reason text and is shown as plain text.
        EXPECT_EQ(c->failureLine()->textFormat(), Qt::PlainText);
    };
    ASSERT_TRUE(folder.block());

    // Each use names where its failure must appear and where it must not. The menu bar's choice
    // reports under the sidebar's control.
    const struct {
        const char* name;
        std::function<void()> choose;
        AlertPauseControl* where;
        AlertPauseControl* elsewhere;
    } uses[] = {
        { "today's control", [&] { onToday->menu()->findChild<QAction*>(QStringLiteral("pause5"))->trigger(); }, onToday, sidebar },
        { "the sidebar's control", [&] { sidebar->menu()->findChild<QAction*>(QStringLiteral("pauseUntilResumed"))->trigger(); },
            sidebar, onToday },
        { "the menu bar",
            [&] {
                window->menuBar()->findChild<QMenu*>(QStringLiteral("pauseAlertsMenu"))->findChild<QAction*>(
                    QStringLiteral("pauseUntilTomorrow"))->trigger();
            },
            sidebar, onToday },
    };
    for (const auto& use : uses) {
        SCOPED_TRACE(use.name);
        // Both lines are cleared before each use, so a sentence left over from the previous case
        // cannot satisfy the checks.
        use.where->failureLine()->report(std::nullopt);
        use.elsewhere->failureLine()->report(std::nullopt);
        use.choose();
        QApplication::processEvents();
        EXPECT_FALSE(app->model.paused());
        expectSaid(use.where);
        EXPECT_FALSE(shown(use.elsewhere));
    }

    // Leaving the page clears today's sentence; a pause that is saved clears the sidebar's.
    onToday->menu()->findChild<QAction*>(QStringLiteral("pause5"))->trigger();
    ASSERT_TRUE(shown(onToday));
    dashboard().setSelection(Destination::reminders);
    QApplication::processEvents();
    dashboard().setSelection(Destination::today);
    QApplication::processEvents();
    // Switching to Reminders and back clears the Today control's failure line, even though the
    // save is still failing.
    EXPECT_FALSE(shown(onToday));
    ASSERT_TRUE(folder.unblock());
    sidebar->menu()->findChild<QAction*>(QStringLiteral("pause5"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(app->model.paused());
    // Once the folder is unblocked, a pause that saves clears the sidebar's earlier sentence.
    EXPECT_FALSE(shown(sidebar));

    // Resuming, from the control or the menu bar, that cannot be saved: still paused, and said.
    ASSERT_TRUE(folder.block());
    // Clicking while paused asks for a resume. With the folder blocked, the resume fails, so
    // alerts stay paused.
    onToday->click();
    QApplication::processEvents();
    EXPECT_TRUE(app->model.paused());
    expectSaid(onToday);
    action("resumeAlertsAction")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(app->model.paused());
    expectSaid(sidebar);
    // The window goes first, then the harness whose model it shows.
    window.reset();
    app.reset();
}

TEST_F(DashboardShellTest, TheMenuBarCarriesTheCommands)
{
    open();
    EXPECT_EQ(action("newReminderAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(action("newReminderAction")->text(), QStringLiteral("New reminder\u2026"));
    EXPECT_EQ(action("refreshCalendarsAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(action("settingsAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    auto* settings = window->findChild<QToolButton*>(QStringLiteral("openSettingsButton"));
    EXPECT_EQ(settings->accessibleName(), QStringLiteral("Open Settings"));
    EXPECT_EQ(settings->toolTip(), QStringLiteral("Settings (Ctrl+,)"));
    EXPECT_EQ(settings->toolButtonStyle(), Qt::ToolButtonIconOnly);
    auto* refresh = window->findChild<QToolButton*>(QStringLiteral("refreshCalendarsButton"));
    EXPECT_EQ(refresh->toolTip(), QStringLiteral("Refresh calendars (Ctrl+R)"));
    EXPECT_EQ(window->findChild<QToolButton*>(QStringLiteral("newReminderButton"))->toolTip(),
        QStringLiteral("Create a reminder (Ctrl+N)"));

    action("newReminderAction")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(dashboard().selection(), Destination::reminders);
}

TEST_F(DashboardShellTest, TheRefreshButtonShowsAProgressMarkWhileBusy)
{
    open();
    auto* refresh = window->findChild<RefreshCalendarsButton*>(QStringLiteral("refreshCalendarsButton"));
    ASSERT_NE(refresh, nullptr);
    // Lets the refresh started by launching finish, so the progress animation starts out stopped.
    finishRefreshes(app->model);
    EXPECT_NE(refresh->progress().state(), QAbstractAnimation::Running);

    // The click starts a refresh synchronously. The button and its menu action are disabled until
    // the refresh finishes.
    refresh->click();
    ASSERT_TRUE(app->model.isRefreshing());
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_EQ(refresh->text(), QStringLiteral("Refreshing calendars\u2026"));
    EXPECT_EQ(refresh->progress().state(), QAbstractAnimation::Running);
    // The busy button keeps an icon next to its busy title.
    EXPECT_FALSE(refresh->icon().isNull()) << "no progress mark beside the busy title";
    EXPECT_FALSE(action("refreshCalendarsAction")->isEnabled());

    finishRefreshes(app->model);
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(refresh->text(), QStringLiteral("Refresh calendars"));
    EXPECT_NE(refresh->progress().state(), QAbstractAnimation::Running);
    EXPECT_FALSE(refresh->icon().isNull());
}

// Help offers only what this build has somewhere to send, each to where it was configured to go:
// an item that could only fail is left out.
TEST_F(DashboardShellTest, TheHelpMenuOffersOnlyTheItemsThisBuildHasAddressesFor)
{
    // The title for terms of use comes from AppConfiguration and is compared as-is, together with
    // the separators written as "-".
    const QString terms = AppConfiguration::termsOfUseTitle();
    const struct {
        const char* name;
        AppConfiguration::Values configuration;
        QStringList items;
    } cases[] = {
        { "nothing configured", {}, { "About Vantorel" } },
        { "a support address", packaged::supportAddress, { "Contact support", "-", "About Vantorel" } },
        { "a web site", packaged::webSite, { "Privacy Policy", terms, "-", "About Vantorel" } },
        { "both", packaged::both, { "Contact support", "-", "Privacy Policy", terms, "-", "About Vantorel" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DashboardSheets sheets;
        sheets.configuration = c.configuration;
        // Each case opens a new window. Assigning the window replaces and destroys the previous
        // one.
        open(std::move(sheets));
        auto* help = window->findChild<QMenu*>(QStringLiteral("helpMenu"));
        ASSERT_NE(help, nullptr);
        QStringList items;
        for (QAction* a : help->actions()) items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_EQ(items, c.items);
    }

    const struct {
        const char* action;
        const char* address;
    } links[] = {
        { "contactSupportAction", "mailto:help@example.com" },
        { "privacyPolicyAction", "https://www.example.com/privacy" },
        { "termsOfUseAction", "https://www.example.com/terms" },
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.action);
        // Cleared before each trigger, so the check sees only the address that this action handed
        // over.
        opener.opened.clear();
        action(l.action)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(opener.opened, QStringList { l.address });
    }
}

// A Help item whose page or message did not open says why over the window whose menu offered it,
// and holds its address to copy: the support address alone for "Contact support".
TEST_F(DashboardShellTest, AHelpItemThatDoesNotOpenSaysWhyAndHoldsItsAddress)
{
    open(configured());
    // Every open now fails, so each Help item shows a LinkFailureDialog.
    opener.result = false;
    const QString page = QStringLiteral(
        "Couldn’t open your browser. No application was found for it. Try again after choosing a default browser.");
    const struct {
        const char* action;
        QString title;
        QString message;
        QString address;
    } cases[] = {
        { "contactSupportAction", QStringLiteral("Contact support"),
            QStringLiteral("Couldn’t open a new email message. No application was found for it. Write to the address below "
                           "from any email app."),
            QStringLiteral("help@example.com") },
        { "privacyPolicyAction", QStringLiteral("Privacy Policy"), page, QStringLiteral("https://www.example.com/privacy") },
        { "termsOfUseAction", AppConfiguration::termsOfUseTitle(), page, QStringLiteral("https://www.example.com/terms") },
    };
    // The support case expects a bare mail address, not the mailto form that opener receives.
    ASSERT_TRUE(cases[0].address.contains(u'@'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        action(c.action)->trigger();
        QApplication::processEvents();
        auto* dialog = window->findChild<LinkFailureDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->windowTitle(), c.title);
        EXPECT_EQ(dialog->message()->text(), c.message);
        EXPECT_EQ(dialog->message()->textFormat(), Qt::PlainText);
        EXPECT_EQ(dialog->address()->text(), c.address);
        EXPECT_TRUE(dialog->address()->isReadOnly());
        // The clipboard is seeded with different text first, so the check proves that Copy wrote
        // the address.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        dialog->copyButton()->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.address);
        EXPECT_TRUE(dialog->isVisible()) << "copying keeps the address in sight";
        dialog->close();
        // Runs deferred deletions so the closed dialog is gone before the next findChild, which
        // would otherwise find it again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // One that opens says nothing.
    opener.result = true;
    action("privacyPolicyAction")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(window->findChild<LinkFailureDialog*>(), nullptr);
}

// A mail program may take seconds to show itself: from the choice of the item until the desktop
// has its application at work, or says that it failed, the pointer shows that it is starting.
TEST_F(DashboardShellTest, WhileAHelpItemsApplicationStartsThePointerIsBusy)
{
    open(configured());
    // Busy means an override cursor is set and its shape is the busy cursor.
    const auto busy = [] { return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor; };
    ASSERT_FALSE(busy());
    // With hold set, each open stays pending until startApplication or release is called.
    opener.hold = true;
    const struct {
        const char* what;
        bool starts;
        bool opens;
    } cases[] = {
        { "the application starts and holds", true, true },
        { "it starts, then quits with an error", true, false },
        { "nothing takes the address", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        action("contactSupportAction")->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(busy());
        if (c.starts) {
            opener.startApplication();
            // The busy pointer ends as soon as the application starts, before the open's result is
            // known.
            EXPECT_FALSE(busy()) << "its own window is on its way";
        }
        opener.release(c.opens);
        QApplication::processEvents();
        EXPECT_FALSE(busy());
        // No override cursor is left at all, so the busy cursor was set and restored in pairs.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "taken back exactly once";
        auto* dialog = window->findChild<LinkFailureDialog*>();
        // A dialog appears only in the case where the open fails.
        EXPECT_EQ(dialog != nullptr, !c.opens);
        if (dialog) dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Where a Linux user looks for them: About at the end of Help, Quit at the end of File. About
// shows the application's icon, name, version and copyright with the standard Close button.
TEST_F(DashboardShellTest, AboutIsInTheHelpMenuAndQuitInTheFileMenu)
{
    // Sets the application version, so the About text must show "Version 1.2.3".
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    open();
    auto* file = window->findChild<QMenu*>(QStringLiteral("fileMenu"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->actions().last(), action("quitAction"));
    EXPECT_EQ(action("quitAction")->text(), QStringLiteral("Quit Vantorel"));
    EXPECT_EQ(action("quitAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QSignalSpy quit(window.get(), &DashboardWindow::quitRequested);
    action("quitAction")->trigger();
    // trigger() delivers the signal synchronously, so one emission is counted without running the
    // event loop.
    EXPECT_EQ(quit.count(), 1);

    action("aboutAction")->trigger();
    QApplication::processEvents();
    QMessageBox* about = nullptr;
    // The About box is a visible top-level widget named aboutDialog, found among all top-level
    // widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"aboutDialog" && w->isVisible()) about = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Vantorel"));
    EXPECT_TRUE(about->text().contains(QStringLiteral("Vantorel")));
    EXPECT_TRUE(about->text().contains(QStringLiteral("Version 1.2.3")));
    EXPECT_TRUE(about->informativeText().contains(QStringLiteral("Copyright \u00A9 2026")));
    EXPECT_FALSE(about->iconPixmap().isNull());
    EXPECT_EQ(about->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Close));
    for (const bool dark : { false, true }) {
        // Only the box's own palette changes for each picture. The application palette stays as it
        // was.
        about->setPalette(dark ? KitPalette::dark() : KitPalette::light());
        QApplication::processEvents();
        EXPECT_TRUE(about->grab().save(screenshotFile(QStringLiteral("about-box"), dark)));
    }
    // Asked again, the open box comes forward instead of a second one.
    action("aboutAction")->trigger();
    QApplication::processEvents();
    int open = 0;
    // Counts visible About boxes after a second request. Exactly one must remain.
    for (QWidget* w : QApplication::topLevelWidgets()) open += w->objectName() == u"aboutDialog" && w->isVisible();
    EXPECT_EQ(open, 1);
    about->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DashboardShellTest, TheWindowKeepsItsMinimumAndTheColumnItsWidth)
{
    open();
    EXPECT_EQ(window->size(), QSize(980, 700));
    EXPECT_EQ(window->objectName(), QStringLiteral("main"));
    // A resize below the minimum still leaves the dashboard at least 760 by 540.
    window->resize(300, 200);
    QApplication::processEvents();
    EXPECT_GE(dashboard().width(), 760);
    EXPECT_GE(dashboard().height(), 540);
    window->resize(1600, 900);
    QApplication::processEvents();
    auto* column = window->findChild<QWidget*>(QStringLiteral("detailColumn"));
    // In a wide window, the detail column keeps its fixed width of 880 + 48.
    EXPECT_EQ(column->width(), 880 + 48);
    const QWidget* area = column->parentWidget();
    // The column is centred in its parent. For example, a parent 1400 wide gives x = (1400 − 928)
    // / 2 = 236, with one pixel allowed for rounding.
    EXPECT_NEAR(column->x(), (area->width() - column->width()) / 2, 1);
}

// The application's top-level window of type W named `name` (the window controller's windows
// have no parent); null when there is none.
template <class W> W* topLevel(const QString& name)
{
    // Returns the first top-level widget with that object name that casts to W.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name)
            if (auto* found = qobject_cast<W*>(window)) return found;
    return nullptr;
}

DashboardWindow* mainWindow()
{
    return topLevel<DashboardWindow>(QStringLiteral("main"));
}

QWidget* settingsWindow()
{
    return topLevel<QWidget>(QStringLiteral("settings"));
}

TEST_F(DashboardShellTest, TheModelsRequestOpensAndRaisesTheMainWindow)
{
    launch();
    // The controller lives on the stack and responds to the model's requests for as long as the
    // test runs.
    WindowController windows(app->model, defaults);
    EXPECT_EQ(mainWindow(), nullptr);
    app->model.setOpenDashboardRequested(true);
    QApplication::processEvents();
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_TRUE(mainWindow()->isVisible());
    // Opening the window consumes the model's request.
    EXPECT_FALSE(app->model.openDashboardRequested());
    mainWindow()->close();
    app->model.navigate(Destination::calendars);
    QApplication::processEvents();
    // A page request reopens the closed main window and selects that page.
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_EQ(mainWindow()->dashboard()->selection(), Destination::calendars);

    // The settings window exists right after the trigger, without running the event loop.
    mainWindow()->findChild<QAction*>(QStringLiteral("settingsAction"))->trigger();
    ASSERT_NE(settingsWindow(), nullptr);
    EXPECT_TRUE(settingsWindow()->isVisible());
}

// Each window opens with its frame inside the free area of its screen (here the test platform's
// 800×600 screen), shrunk from its default size where that is larger.
TEST_F(DashboardShellTest, EveryWindowOpensInsideTheFreeAreaOfItsScreen)
{
    launch();
    WindowController windows(app->model, defaults);
    // The settings content has a minimum of 760 by 540, close to the test screen's size, so the
    // window may need shrinking to fit.
    windows.setSettingsContent([] {
        auto* content = new QWidget;
        content->setMinimumSize(760, 540);
        return content;
    });
    windows.showSettings();
    windows.showDashboard();
    const struct {
        const char* name;
        QWidget* window;
        QSize preferred;
    } cases[] = {
        { "settings", settingsWindow(), WindowController::settingsSize },
        { "main", mainWindow(), DashboardWindow::defaultSize },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.window, nullptr);
        const QRect available = c.window->screen()->availableGeometry();
        const QRect placed = c.window->geometry();
        const QRect frame = c.window->frameGeometry();
        EXPECT_GE(frame.top(), available.top());
        EXPECT_GE(frame.left(), available.left());
        EXPECT_LE(frame.right(), available.right());
        // The bottom edge is checked only when the minimum height fits with 32 pixels to spare.
        // Otherwise the window cannot be made short enough to fit.
        if (c.window->minimumSizeHint().height() <= available.height() - 32) {
            EXPECT_LE(frame.bottom(), available.bottom());
        }
        // The client width is the preferred width, capped at the free width minus what the frame
        // adds. For example, with an 800-wide free area and 10 pixels of frame, a preferred 980
        // becomes 790.
        EXPECT_EQ(placed.width(), std::min(c.preferred.width(), available.width() - (frame.width() - placed.width())));
    }
}

TEST_F(DashboardShellTest, TheSettingsWindowIsBuiltAfreshEachTimeItOpens)
{
    launch();
    WindowController windows(app->model, defaults);
    int built = 0;
    windows.setSettingsContent([&built] {
        ++built;
        auto* content = new QWidget;
        content->setMinimumSize(760, 540);
        return content;
    });
    windows.showSettings();
    // A QPointer becomes null when the window it points to is deleted. That is how the deletion
    // after close is observed.
    QPointer<QWidget> first = settingsWindow();
    ASSERT_NE(first, nullptr);
    // The second call brings the open window forward, so the content factory still has only one
    // call.
    windows.showSettings(); // already open: brought forward, not built again
    EXPECT_EQ(built, 1);

    // Closing drops the window with whatever was open in it; the next opening starts over.
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(first, nullptr);
    windows.showSettings();
    // After the close and deletion, opening again calls the factory a second time.
    EXPECT_EQ(built, 2);
    EXPECT_TRUE(settingsWindow()->isVisible());
}

} // namespace
} // namespace vantorel::test

namespace vantorel::test {
namespace {

// The colour of the most opaque pixel, without its alpha.
QColor inkOf(const QIcon& icon)
{
    // Renders the icon at 32 by 32 and keeps the pixel with the highest alpha, taking the first
    // one found on ties. The alpha is then forced to 255 so the result compares with opaque
    // colours. An icon with nothing drawn yields opaque black.
    const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor best(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > best.alpha()) best = image.pixelColor(x, y);
    best.setAlpha(255);
    return best;
}

TEST_F(DashboardShellTest, SymbolsFollowAChangeOfThePalette)
{
    open();
    QPalette light = QApplication::palette();
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::ButtonText, Qt::black);
    // Sets the text colours only. The icons must repaint in the new colour once events have run,
    // for both the sidebar item and the settings button.
    QApplication::setPalette(light);
    QApplication::processEvents();
    EXPECT_EQ(inkOf(sidebar()->item(0)->icon()), QColor(Qt::black));
    auto* settings = window->findChild<QToolButton*>(QStringLiteral("openSettingsButton"));
    EXPECT_EQ(inkOf(settings->icon()), QColor(Qt::black));

    QPalette dark = light;
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    QApplication::setPalette(dark);
    QApplication::processEvents();
    EXPECT_EQ(inkOf(sidebar()->item(0)->icon()), QColor(Qt::white));
    EXPECT_EQ(inkOf(settings->icon()), QColor(Qt::white));
    // Restores the style's standard palette, so the white text colours do not carry into later
    // tests.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

// On every page, in each scheme the desktop switches to under it, Tab stops show a ring at 3:1
// round the control with the keyboard focus, and any switch its edge and state.
TEST_F(DashboardShellTest, EveryPageShowsTheKeyboardFocusInEveryScheme)
{
    writeMixedWeek();
    open();
    window->resize(1000, 900);
    for (const auto& scheme : KitPalette::schemes()) {
        // Each scheme sets both the increased-contrast flag and the palette. Every page is then
        // checked under that combination.
        KitEnvironment::standard().setIncreasedContrast(scheme.increasedContrast);
        QApplication::setPalette(scheme.palette);
        for (const Destination d : { Destination::today, Destination::calendars, Destination::reminders,
                 Destination::account }) {
            SCOPED_TRACE(Destinations::rawValue(d).toStdString() + ", " + scheme.name);
            dashboard().setSelection(d);
            QApplication::processEvents();
            // faint lists controls whose edges fall below the contrast the check requires. It must
            // be empty on every page.
            const ControlContrast controls = ControlContrast::of(window.get());
            EXPECT_TRUE(controls.faint.isEmpty()) << controls.faint.join(u'\n').toStdString();
            const FocusSteps focus = FocusSteps::of(window.get());
            // At least two Tab stops must be found, so an empty walk cannot pass the check for
            // unseen focus rings.
            EXPECT_GE(focus.stops.size(), 2) << focus.stops.join(u' ').toStdString();
            EXPECT_TRUE(focus.unseen.isEmpty()) << focus.unseen.join(u'\n').toStdString();
        }
    }
    // The contrast flag and palette are restored after the last scheme.
    KitEnvironment::standard().setIncreasedContrast(false);
    QApplication::setPalette(KitPalette::light());
}

TEST_F(DashboardShellTest, AShortPageHasNoScrollBarWhateverTheTallestPageNeeds)
{
    launch();
    open();
    window->resize(1000, 760);
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("detailScroll"));
    ASSERT_NE(scroll, nullptr);
    auto* calendars = dashboard().page(Destination::calendars);
    ASSERT_NE(calendars, nullptr);
    // Content taller than the window: the page behind would lengthen every other page.
    ASSERT_NE(calendars->layout(), nullptr);
    // Adds a widget 2000 pixels tall to the Calendars page, making it much taller than the window.
    auto* tall = new QWidget(calendars);
    tall->setMinimumHeight(2000);
    calendars->layout()->addWidget(tall);
    // Reminders is visited both before and after Calendars. A scroll range left over from the tall
    // page would therefore show on the second visit.
    for (const Destination d : { Destination::reminders, Destination::today, Destination::calendars,
             Destination::reminders }) {
        SCOPED_TRACE(Destinations::rawValue(d).toStdString());
        dashboard().setSelection(d);
        QApplication::processEvents();
        if (d == Destination::calendars)
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        else
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    }
}

} // namespace
} // namespace vantorel::test
