/*
 * Tests the tray menu that MenuContent builds from a model harness, and the TrayBell's icon, tool
 * tip and click handling. The fixture builds the menu lazily from the model, the defaults and a
 * set of hooks. The helpers find items and submenus by objectName, so tests can trigger them as a
 * user would and then read back the model. The cases cover the upcoming and filtered event
 * submenus, the pause and status lines, Help items that depend on configuration, failure dialogs
 * and reports through the tray, how often the menu is rebuilt and which items it reuses, and the
 * colour contrast of the status lines and the bell.
 */
#include "alert/JoinFailureDialog.h"
#include "app/LinkFailureDialog.h"
#include "app/TrayBell.h"
#include "app/MenuContent.h"
#include "engine/AlertExclusionReason.h"
#include "platform/SettingsKeys.h"
#include "support/PackagedConfiguration.h"
#include "support/BlockableFolder.h"
#include "support/FakeSystemTray.h"
#include "support/KitPalette.h"
#include "support/PixelContrast.h"
#include "support/ModelHarness.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <cmath>
#include <QCursor>
#include <QSystemTrayIcon>

namespace vantorel::test {
namespace {

// The texts of a menu's items in order, separators as "-", and a submenu by its title.
QStringList texts(const QMenu* menu)
{
    // A separator becomes "-" so that order comparisons include it, and a submenu shows up as its
    // action text, which is its title.
    QStringList out;
    for (const QAction* action : menu->actions())
        out.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

// Matches on the submenu's own objectName, not its action's, and looks only at direct children. A
// null result lets tests assert that a submenu is absent.
QMenu* submenu(const QMenu* menu, const QString& objectName)
{
    for (QAction* action : menu->actions())
        if (action->menu() && action->menu()->objectName() == objectName) return action->menu();
    return nullptr;
}

// Searches direct children only, so callers pass the submenu that holds the item.
QAction* item(const QMenu* menu, const QString& objectName)
{
    for (QAction* action : menu->actions())
        if (action->objectName() == objectName) return action;
    return nullptr;
}

class MenuContentTest : public ModelFixture {
protected:
    // Built on first use and then cached. Tests reset menu before changing hooks or relaunching,
    // so the next call builds against the new state.
    MenuContent& content()
    {
        if (!menu) menu = std::make_unique<MenuContent>(app->model, defaults, hooks);
        return *menu;
    }
    QMenu* upcomingMenu() { return submenu(content().menu(), QStringLiteral("upcomingMenu")); }

    // Ids are zero-padded to two digits (e00, e01…). Event i starts an hour after T plus i
    // ten-minute steps and lasts half an hour, so i = 2 runs from T+4800 to T+6600.
    void writeEvents(int count, const QString& extra = QString())
    {
        for (int i = 0; i < count; ++i)
            writeEvent(QStringLiteral("e%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("Meeting %1").arg(i, 2, 10, QChar(u'0')),
                T + 3600 + i * 600, T + 5400 + i * 600, extra);
    }

    // The menu is destroyed first because it was built over app->model, which the base fixture
    // tears down.
    void TearDown() override
    {
        menu.reset();
        ModelFixture::TearDown();
    }

    int shownMain = 0;
    // quit does nothing, so triggering the quit item cannot end the test run.
    MenuContent::Hooks hooks { .showMain = [this] { ++shownMain; }, .quit = [] { } };
    std::unique_ptr<MenuContent> menu;
};

TEST_F(MenuContentTest, UpcomingListsAtMostTwentyAndCountsAll)
{
    const struct {
        int events;
        int listed;
    } rows[] = { { 0, 0 }, { 1, 1 }, { 20, 20 }, { 25, 20 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.events);
        // The work folder is emptied for each row so that only this row's events exist after the
        // relaunch.
        QDir(root + QStringLiteral("/work")).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/work"));
        writeEvents(row.events);
        menu.reset();
        launch();
        ASSERT_EQ(app->model.upcoming().size(), row.events);
        QMenu* upcoming = upcomingMenu();
        ASSERT_NE(upcoming, nullptr);
        EXPECT_EQ(upcoming->title(), QStringLiteral("Upcoming (%1)").arg(row.events));
        const QStringList items = texts(upcoming);
        // The placeholder item appears only when there are no events, and the last item is always
        // "Show all events…".
        EXPECT_EQ(items.count(QStringLiteral("No upcoming events")), row.events == 0 ? 1 : 0);
        EXPECT_EQ(items.last(), QStringLiteral("Show all events…"));
        int eventMenus = 0;
        // Only event entries carry submenus, so counting actions that have a menu counts the
        // listed events.
        for (const QAction* action : upcoming->actions())
            eventMenus += action->menu() != nullptr;
        EXPECT_EQ(eventMenus, row.listed);
        // No filtered events: no such submenu.
        EXPECT_EQ(submenu(content().menu(), QStringLiteral("filteredMenu")), nullptr);
    }
}

TEST_F(MenuContentTest, AnEventsSubmenu)
{
    // The title's leading, trailing and inner whitespace and newline collapse to single spaces,
    // and & is doubled so Qt does not treat it as a mnemonic.
    writeEvent(QStringLiteral("a"), QStringLiteral("  Team \n  sync & plan "), T + 3600, T + 5400);
    // This event has already started at T and is listed ahead of the team event, which is why the
    // team event is taken as last().
    writeEvent(QStringLiteral("b"), QStringLiteral("Running now"), T - 60, T + 1800);
    launch();
    QMenu* upcoming = upcomingMenu();
    ASSERT_NE(upcoming, nullptr);
    const AlertOccurrence team = app->model.upcoming().last();
    QMenu* event = submenu(upcoming, QStringLiteral("event:") + team.occurrenceKey());
    ASSERT_NE(event, nullptr);
    const QString date = MenuContent::dateText(team.date, app->model.timeZone());
    EXPECT_EQ(event->title(), date + QStringLiteral(" · Team sync && plan"));
    // The first entry, the date, is a disabled header. After the separator come the two pause and
    // dismiss actions.
    EXPECT_EQ(texts(event), (QStringList { date, QStringLiteral("Details && alert times…"), QStringLiteral("Preview alert"),
                                QStringLiteral("-"), QStringLiteral("Dismiss this event’s alerts"),
                                QStringLiteral("Pause until this event ends") }));
    EXPECT_FALSE(event->actions().first()->isEnabled());

    // Pausing until the event ends sets pausedUntil to its end, T+5400. pause(0) then clears the
    // pause for the next step.
    item(event, QStringLiteral("eventPauseUntilEnd"))->trigger();
    EXPECT_EQ(app->model.pausedUntil(), T + 5400);
    app->model.pause(0);

    // Details selects the event and asks the main window for the today destination.
    item(event, QStringLiteral("eventDetails"))->trigger();
    EXPECT_EQ(app->model.requestedDestination(), Destination::today);
    EXPECT_EQ(app->model.selectedEvent(), team);

    // A reminder has no end: no pause until it ends.
    app->model.addReminder(QStringLiteral("Stretch"), T + 600, 0, QString());
    settle();
    const auto reminder = std::find_if(app->model.upcoming().cbegin(), app->model.upcoming().cend(),
        [](const AlertOccurrence& o) { return o.title == u"Stretch"; });
    ASSERT_NE(reminder, app->model.upcoming().cend());
    ASSERT_FALSE(reminder->endDate);
    QMenu* stretch = submenu(upcomingMenu(), QStringLiteral("event:") + reminder->occurrenceKey());
    ASSERT_NE(stretch, nullptr);
    EXPECT_EQ(item(stretch, QStringLiteral("eventPauseUntilEnd")), nullptr);
    EXPECT_NE(item(stretch, QStringLiteral("eventDismiss")), nullptr);

    // Private titles everywhere.
    defaults.setBool(SettingsKeys::privateTitles, true);
    // The submenu is looked up again after the setting changes. The title keeps the date but shows
    // "Event" in place of the name.
    event = submenu(upcomingMenu(), QStringLiteral("event:") + team.occurrenceKey());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->title(), date + QStringLiteral(" · Event"));
}

TEST_F(MenuContentTest, FilteredEventsSayWhyAndOfferRestoreOnlyWhenDismissed)
{
    const struct {
        const char* name;
        const char* extra;
        const char* rules;
        // Each row sets one rule that excludes the single Standup event for a single reason. The
        // extra text for the free row marks the event transparent.
        AlertExclusionReason reason;
    } rows[] = {
        { "keyword", "", R"("excludedKeywords":"Standup")", AlertExclusionReason::keyword },
        { "no link", "", R"("conferenceOnly":true)", AlertExclusionReason::noMeetingLink },
        { "free", "TRANSP:TRANSPARENT\r\n", R"("excludeFreeEvents":true)", AlertExclusionReason::freeEvent },
        { "no alarm", "", R"("requireCalendarAlarm":true)", AlertExclusionReason::noCalendarAlarm },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(root + QStringLiteral("/work")).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/work"));
        writeEvent(QStringLiteral("s"), QStringLiteral("Standup"), T + 3600, T + 5400, QLatin1String(row.extra));
        // The default rules are serialised, then the row's keys are copied over them and the
        // result is stored under alertRules.
        AlertRules base;
        QJsonObject rules = base.toJson();
        // The row holds only object members, so braces are added to make it parse as an object.
        const QJsonObject extra = QJsonDocument::fromJson(QByteArray("{") + row.rules + "}").object();
        for (auto it = extra.begin(); it != extra.end(); ++it)
            rules.insert(it.key(), it.value());
        defaults.setData(QStringLiteral("alertRules"), QJsonDocument(rules).toJson());
        menu.reset();
        launch();
        ASSERT_EQ(app->model.filteredUpcoming().size(), 1);
        QMenu* filtered = submenu(content().menu(), QStringLiteral("filteredMenu"));
        ASSERT_NE(filtered, nullptr);
        EXPECT_EQ(filtered->title(), QStringLiteral("Filtered events (1)"));
        const AlertOccurrence standup = app->model.filteredUpcoming().first();
        QMenu* event = submenu(filtered, QStringLiteral("filtered:") + standup.occurrenceKey());
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->title(), QStringLiteral("Standup"));
        // A rule-filtered event shows its date, the reason's raw value and details, with no
        // restore item. Restore appears only after a dismissal.
        EXPECT_EQ(texts(event), (QStringList { MenuContent::dateText(standup.date, app->model.timeZone()),
                                    rawValue(row.reason), QStringLiteral("Details && alert times…") }));
    }

    // Dismissed from the menu: filtered with its reason and the restore item, which restores it.
    defaults.remove(QStringLiteral("alertRules"));
    // With the rules removed the event is upcoming again. Dismissing it from its submenu moves it
    // into the filtered list with the dismissed reason.
    menu.reset();
    launch();
    ASSERT_EQ(app->model.upcoming().size(), 1);
    const AlertOccurrence standup = app->model.upcoming().first();
    item(submenu(upcomingMenu(), QStringLiteral("event:") + standup.occurrenceKey()), QStringLiteral("eventDismiss"))->trigger();
    settle();
    QMenu* filtered = submenu(content().menu(), QStringLiteral("filteredMenu"));
    ASSERT_NE(filtered, nullptr);
    QMenu* event = submenu(filtered, QStringLiteral("filtered:") + standup.occurrenceKey());
    ASSERT_NE(event, nullptr);
    // mid(1) skips the date line, which depends on the time zone.
    EXPECT_EQ(texts(event).mid(1), (QStringList { QStringLiteral("Alerts dismissed for this occurrence"),
                                       QStringLiteral("Details && alert times…"), QStringLiteral("Restore this event’s alerts") }));
    item(event, QStringLiteral("eventRestore"))->trigger();
    settle();
    EXPECT_EQ(app->model.upcoming().size(), 1);
    // Restoring returns the event to upcoming, and with nothing filtered the filtered submenu
    // disappears.
    EXPECT_EQ(submenu(content().menu(), QStringLiteral("filteredMenu")), nullptr);
}

TEST_F(MenuContentTest, StatusAndPauseLines)
{
    launch();
    QMenu* top = content().menu();
    EXPECT_EQ(texts(top).first(), app->model.status());
    ASSERT_NE(submenu(top, QStringLiteral("pauseAlertsMenu")), nullptr);
    EXPECT_EQ(texts(submenu(top, QStringLiteral("pauseAlertsMenu"))),
        (QStringList { "5 minutes", "15 minutes", "30 minutes", "1 hour", "-", "Until tomorrow", "Until I resume" }));

    // Pausing until resumed replaces the first two lines with the paused status and its end, and
    // swaps the pause submenu for a resume item.
    item(submenu(top, QStringLiteral("pauseAlertsMenu")), QStringLiteral("pauseUntilResumed"))->trigger();
    EXPECT_EQ(texts(top).mid(0, 2), (QStringList { "Alerts paused", "Until you resume" }));
    EXPECT_EQ(submenu(top, QStringLiteral("pauseAlertsMenu")), nullptr);
    item(top, QStringLiteral("resumeAlerts"))->trigger();
    EXPECT_FALSE(app->model.paused());

    // 30 minutes from 12:53:20 end at 13:24:00, the minute the line shows.
    item(submenu(top, QStringLiteral("pauseAlertsMenu")), QStringLiteral("pause30"))->trigger();
    // 1840 s is the 30 minutes plus the 40 seconds up to the next whole minute.
    EXPECT_EQ(app->model.pausedUntil(), T + 1840);
    EXPECT_EQ(texts(top).mid(0, 2),
        (QStringList { "Alerts paused", QStringLiteral("Until ") + MenuContent::dateText(T + 1840, app->model.timeZone()) }));

    // The remaining items, in order.
    const QStringList all = texts(top);
    // The items from "Preview alert" to the end do not depend on the pause state, so they are
    // compared as one list.
    const qsizetype from = all.indexOf(QStringLiteral("Preview alert"));
    ASSERT_GE(from, 0);
    EXPECT_EQ(all.mid(from), (QStringList { "Preview alert", "Refresh calendars", "-", "Calendars…",
                                 "Settings…", "Help", "-", "Quit Vantorel" }));
    EXPECT_EQ(item(top, QStringLiteral("refreshCalendars"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(item(top, QStringLiteral("newReminder"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_FALSE(item(top, QStringLiteral("settings"))->isEnabled()); // no settings window given

    // The open item goes through the showMain hook, and the new-reminder item raises a request on
    // the model.
    item(top, QStringLiteral("openVantorel"))->trigger();
    EXPECT_EQ(shownMain, 1);
    item(top, QStringLiteral("newReminder"))->trigger();
    EXPECT_TRUE(app->model.newReminderRequested());
}

// The status line, the only place in the menu that says whether alerts are on, cannot be chosen
// but reads at 4.5:1 on the menu, light and dark; so do the lines under it. The symbol of "Preview
// alert" shows at 3:1 in the scheme that arrived after the menu was made.
TEST_F(MenuContentTest, TheStatusLineAndTheSymbolsReadInLightAndDark)
{
    // Each scheme builds the menu under the from palette and then switches to the to palette
    // before showing it. The drawn colours must therefore follow a palette that changed after the
    // menu was built.
    for (const auto& scheme : KitPalette::switches()) {
        SCOPED_TRACE(scheme.name);
        QApplication::setPalette(scheme.from);
        menu.reset();
        launch();
        QMenu* top = content().menu();
        // The menu is paused so that the paused-until line exists alongside the status line.
        item(submenu(top, QStringLiteral("pauseAlertsMenu")), QStringLiteral("pauseUntilResumed"))->trigger();
        QApplication::setPalette(scheme.to);
        top->popup(QPoint(0, 0));
        const QImage shown = picture(top);
        for (const char* name : { "statusLine", "pausedUntilLine" }) {
            SCOPED_TRACE(name);
            QAction* line = item(top, QLatin1String(name));
            ASSERT_NE(line, nullptr);
            EXPECT_FALSE(line->isEnabled());
            const QRect row = top->actionGeometry(line);
            // The row's most common colour is taken as its background. The strongest ink against
            // that background gives the text's contrast.
            const QColor fill(commonest(shown, row));
            const Ink text = strongest(shown, row, fill);
            EXPECT_GE(text.contrast, 4.5) << text.color.name().toStdString() << " on " << fill.name().toStdString();
        }
        QAction* preview = item(top, QStringLiteral("alertPreviewMenu"));
        // Preview may be a plain item or a submenu. Either way its row is measured through the
        // action.
        if (!preview) preview = submenu(top, QStringLiteral("alertPreviewMenu"))->menuAction();
        const QRect row = top->actionGeometry(preview);
        const QColor fill(commonest(shown, row));
        // The symbol is measured in a square at the row's left edge whose side equals the row
        // height.
        const Ink symbol = strongest(shown, QRect(row.topLeft(), QSize(row.height(), row.height())), fill);
        EXPECT_GE(symbol.contrast, 3.0) << symbol.color.name().toStdString() << " on " << fill.name().toStdString();
        top->hide();
        // Resuming alerts means the next scheme starts unpaused, like the first did.
        item(top, QStringLiteral("resumeAlerts"))->trigger();
    }
    // The light palette is restored so that later tests do not inherit a dark one.
    QApplication::setPalette(KitPalette::light());
}

// Help offers only what this build has somewhere to send: the support address and the web site's
// pages are a packager's to configure, and an item that could only fail is left out.
TEST_F(MenuContentTest, HelpOffersOnlyTheItemsThisBuildHasAddressesFor)
{
    // Menu text doubles &, so the expected title is escaped the same way.
    const QString terms = AppConfiguration::termsOfUseTitle().replace(u'&', QStringLiteral("&&"));
    const struct {
        const char* name;
        AppConfiguration::Values configuration;
        QStringList items;
    } cases[] = {
        { "nothing configured", {}, { "About Vantorel" } },
        { "a support address", packaged::supportAddress, { "About Vantorel", "Contact support" } },
        { "a web site", packaged::webSite, { "About Vantorel", "-", "Privacy Policy", terms } },
        { "both", packaged::both, { "About Vantorel", "Contact support", "-", "Privacy Policy", terms } },
    };
    hooks.opener = &opener;
    hooks.showAbout = [] { };
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The menu is rebuilt for each configuration. The separator and the web pages appear only
        // when a web site is configured, and the contact item only when a support address is.
        hooks.configuration = c.configuration;
        menu.reset();
        QMenu* help = submenu(content().menu(), QStringLiteral("helpMenu"));
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(texts(help), c.items);
        // No offered item is left disabled.
        for (QAction* a : help->actions()) EXPECT_TRUE(a->isSeparator() || a->isEnabled()) << a->text().toStdString();
    }
    // Each one offered opens where it was configured to go.
    const QStringList expected { "mailto:help@example.com", "https://www.example.com/privacy", "https://www.example.com/terms" };
    QMenu* help = submenu(content().menu(), QStringLiteral("helpMenu"));
    for (const char* name : { "contactSupport", "privacyPolicy", "termsOfUse" }) item(help, QString::fromLatin1(name))->trigger();
    // The opened addresses are read only after the event loop has run, and must appear in the
    // order the items were triggered.
    QApplication::processEvents();
    EXPECT_EQ(opener.opened, expected);
}

// The menu has closed by the time the desktop answers: a meeting link that did not open is said
// in a window of its own, as the alert says it, with the link to copy; a Help item's page or
// message in one that holds its address.
TEST_F(MenuContentTest, LinksThatDoNotOpenSayWhy)
{
    // A meeting link in the location gives the event a "Join meeting" item.
    writeEvent(QStringLiteral("a"), QStringLiteral("Team sync"), T + 3600, T + 5400,
        QStringLiteral("LOCATION:https://meet.google.com/abc-defg-hij\r\n"));
    QStringList reported;
    hooks.opener = &opener;
    hooks.configuration = packaged::both;
    hooks.reportFailure = [&](const QString& sentence) { reported.append(sentence); };
    launch();
    ASSERT_EQ(app->model.upcoming().size(), 1);
    // Only visible top-level failure dialogs are collected, so a closed one no longer counts.
    const auto dialogs = [] {
        QList<AddressFailureDialog*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AddressFailureDialog*>(w); d && d->isVisible()) found.append(d);
        return found;
    };
    QMenu* event = submenu(upcomingMenu(), QStringLiteral("event:") + app->model.upcoming().first().occurrenceKey());
    ASSERT_NE(event, nullptr);
    QAction* join = nullptr;
    for (QAction* a : event->actions())
        if (a->text() == QStringLiteral("Join meeting")) join = a;
    ASSERT_NE(join, nullptr);
    QMenu* help = submenu(content().menu(), QStringLiteral("helpMenu"));

    // Opened: nothing is said.
    join->trigger();
    item(help, QStringLiteral("privacyPolicy"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(opener.opened.size(), 2);
    EXPECT_TRUE(dialogs().isEmpty());

    // From here on, every open the fake opener attempts fails.
    opener.result = false;
    join->trigger();
    QApplication::processEvents();
    ASSERT_EQ(dialogs().size(), 1);
    // A failed join opens the same join-failure dialog that the alert uses, holding the link. Its
    // copy button replaces whatever was on the clipboard.
    auto* joinFailed = qobject_cast<JoinFailureDialog*>(dialogs().first());
    ASSERT_NE(joinFailed, nullptr);
    EXPECT_EQ(joinFailed->windowTitle(), JoinFailureDialog::title);
    EXPECT_EQ(joinFailed->message()->text(), QStringLiteral("No application was found for it. Check that an app is "
                                                            "available to open this meeting link, then try again."));
    EXPECT_EQ(joinFailed->address()->text(), QStringLiteral("https://meet.google.com/abc-defg-hij"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    joinFailed->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://meet.google.com/abc-defg-hij"));
    joinFailed->close();
    // Posted deferred deletes are handled now, so the closed dialog is destroyed before the next
    // step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    item(help, QStringLiteral("contactSupport"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(dialogs().size(), 1);
    // A failed support message opens a link-failure dialog holding the address and sends nothing
    // through the tray report hook.
    auto* dialog = qobject_cast<LinkFailureDialog*>(dialogs().first());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Contact support"));
    EXPECT_EQ(dialog->address()->text(), QStringLiteral("help@example.com"));
    EXPECT_TRUE(dialog->message()->text().startsWith(QStringLiteral("Couldn’t open a new email message. ")));
    EXPECT_TRUE(reported.isEmpty()) << "nothing through the tray";
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // While the mail program starts, the pointer says so.
    opener.hold = true;
    // While the opener is held, the busy cursor stays set. It is removed once the application has
    // started, before the result arrives, and a successful result then opens no dialog.
    item(help, QStringLiteral("contactSupport"))->trigger();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    opener.startApplication();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    opener.release(true);
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs().isEmpty());
}

// An item whose change cannot be saved changes nothing and says why through the tray, the menu
// being closed by then; one that is saved says nothing.
TEST_F(MenuContentTest, AnItemWhoseChangeCannotBeSavedSaysWhy)
{
    writeEvent(QStringLiteral("a"), QStringLiteral("Team sync"), T + 3600, T + 5400);
    // Saving into this folder can be made to fail. While it is blocked, the reported error
    // contains "Not a directory".
    BlockableFolder folder(dir.filePath(QStringLiteral("settings")));
    UserDefaults stored(folder.filePath(QStringLiteral("settings.json")));
    // The harness is rebuilt over settings in the blockable folder, and the first refresh is
    // awaited before the menu is used.
    app = std::make_unique<ModelHarness>(root, stored, wall, desktopServices(), &login);
    QCoro::waitFor(app->model.refresh());
    settle();
    ASSERT_EQ(app->model.upcoming().size(), 1);
    const QString eventMenu = QStringLiteral("event:") + app->model.upcoming().first().occurrenceKey();
    QStringList reported;
    hooks.reportFailure = [&](const QString& sentence) { reported.append(sentence); };
    const auto pauseItem = [&](const char* name) {
        return item(submenu(content().menu(), QStringLiteral("pauseAlertsMenu")), QString::fromLatin1(name));
    };
    const auto eventItem = [&](const char* name) {
        return item(submenu(upcomingMenu(), eventMenu), QString::fromLatin1(name));
    };
    // Checks the latest report: it starts with the save-failure sentence and carries the system's
    // error text.
    const auto expectReported = [&] {
        ASSERT_FALSE(reported.isEmpty());
        EXPECT_TRUE(reported.last().startsWith(QStringLiteral("Vantorel couldn\u2019t save this change: ")))
            << reported.last().toStdString();
        EXPECT_TRUE(reported.last().contains(QStringLiteral("Not a directory"))) << reported.last().toStdString();
    };

    ASSERT_TRUE(folder.block());
    const struct {
        const char* name;
        std::function<QAction*()> find;
    } items[] = {
        { "pause5", [&] { return pauseItem("pause5"); } },
        { "pauseUntilTomorrow", [&] { return pauseItem("pauseUntilTomorrow"); } },
        { "pauseUntilResumed", [&] { return pauseItem("pauseUntilResumed"); } },
        { "eventPauseUntilEnd", [&] { return eventItem("eventPauseUntilEnd"); } },
        { "eventDismiss", [&] { return eventItem("eventDismiss"); } },
    };
    // Each blocked item adds exactly one report and changes nothing: alerts stay unpaused and
    // nothing becomes filtered.
    for (const auto& i : items) {
        SCOPED_TRACE(i.name);
        const qsizetype before = reported.size();
        QAction* action = i.find();
        ASSERT_NE(action, nullptr);
        action->trigger();
        settle();
        EXPECT_EQ(reported.size(), before + 1);
        expectReported();
        EXPECT_FALSE(app->model.paused());
        EXPECT_TRUE(app->model.filteredUpcoming().isEmpty());
    }

    // Saved: nothing is said. Then resuming cannot be saved: still paused, and told.
    ASSERT_TRUE(folder.unblock());
    // Once unblocked, the pause is saved without any report. The folder is blocked again before
    // trying to resume.
    pauseItem("pause5")->trigger();
    settle();
    EXPECT_TRUE(app->model.paused());
    EXPECT_EQ(reported.size(), std::size(items));
    ASSERT_TRUE(folder.block());
    // update() brings the menu in line with the pause so that the resume item exists.
    content().update();
    QAction* resume = item(content().menu(), QStringLiteral("resumeAlerts"));
    ASSERT_NE(resume, nullptr);
    // The failed save leaves alerts paused and adds one more report.
    resume->trigger();
    settle();
    EXPECT_TRUE(app->model.paused());
    EXPECT_EQ(reported.size(), std::size(items) + 1);
    expectReported();
    // Both are reset here, while the local settings and folder they were built over still exist.
    menu.reset();
    app.reset();
}

TEST_F(MenuContentTest, TheMenuIsRebuiltOnlyWhenItsContentChanges)
{
    writeEvents(3);
    launch();
    // Clock ticks alone do not rebuild the menu, while a pause rebuilds it exactly once.
    const int builds = content().buildCount();
    for (int i = 1; i <= 5; ++i)
        at(T + i);
    EXPECT_EQ(content().buildCount(), builds);
    app->model.pause(5);
    EXPECT_EQ(content().buildCount(), builds + 1);

    // A refresh changes the text of the item shown, and back, without building the menu again.
    QAction* refreshItem = item(content().menu(), QStringLiteral("refreshCalendars"));
    ASSERT_NE(refreshItem, nullptr);
    // While refreshing, the same QAction shows the refreshing text and is disabled. Afterwards it
    // returns to normal without another build.
    app->model.refresh();
    ASSERT_TRUE(app->model.isRefreshing());
    EXPECT_EQ(refreshItem->text(), QStringLiteral("Refreshing calendars…"));
    EXPECT_FALSE(refreshItem->isEnabled());
    test::finishRefreshes(app->model);
    EXPECT_EQ(item(content().menu(), QStringLiteral("refreshCalendars")), refreshItem);
    EXPECT_EQ(refreshItem->text(), QStringLiteral("Refresh calendars"));
    EXPECT_TRUE(refreshItem->isEnabled());
    EXPECT_EQ(content().buildCount(), builds + 1);
}

// A refresh keeps the submenus of the events still listed, in the list's order; a kept item
// shows and does what its new entry says.
TEST_F(MenuContentTest, AnUpdateKeepsTheItemsOfTheEventsStillListed)
{
    writeEvents(3);
    launch();
    const auto eventMenus = [&] {
        QList<QMenu*> out;
        for (QAction* action : upcomingMenu()->actions())
            if (action->menu()) out.append(action->menu());
        return out;
    };
    const auto refresh = [&] {
        QCoro::waitFor(app->model.refresh());
        settle();
    };
    const QList<QMenu*> before = eventMenus();
    ASSERT_EQ(before.size(), 3);
    // The submenu names are captured in list order before anything changes.
    const QStringList keys = [&] {
        QStringList out;
        for (const AlertOccurrence& o : app->model.upcoming())
            out.append(QStringLiteral("event:") + o.occurrenceKey());
        return out;
    }();

    // The middle event renamed: the same three submenus, the renamed one with its new title, and
    // its details item opens the event as it is now.
    writeEvent(QStringLiteral("e01"), QStringLiteral("Renamed"), T + 3600 + 600, T + 5400 + 600);
    refresh();
    // The same submenu objects are kept in the same order. The renamed one gets its new title, and
    // its details item selects the event as it now reads.
    ASSERT_EQ(eventMenus(), before);
    EXPECT_TRUE(before[1]->title().endsWith(QStringLiteral(" · Renamed"))) << before[1]->title().toStdString();
    item(before[1], QStringLiteral("eventDetails"))->trigger();
    ASSERT_TRUE(app->model.selectedEvent());
    EXPECT_EQ(app->model.selectedEvent()->title, QStringLiteral("Renamed"));

    // The first event gone and one added last: the other two kept in order, the new one after.
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/work/e00.ics")));
    writeEvent(QStringLiteral("e09"), QStringLiteral("Added"), T + 9000, T + 9600);
    refresh();
    const QList<QMenu*> after = eventMenus();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[0], before[1]);
    EXPECT_EQ(after[1], before[2]);
    EXPECT_EQ(after[0]->objectName(), keys[1]);
    EXPECT_EQ(after[2]->objectName(), QStringLiteral("event:") + app->model.upcoming().last().occurrenceKey());
    // After the three event submenus come the separator and "Show all events…".
    EXPECT_EQ(texts(upcomingMenu()).mid(3), (QStringList { QStringLiteral("-"), QStringLiteral("Show all events…") }));
    EXPECT_EQ(upcomingMenu()->title(), QStringLiteral("Upcoming (3)"));
    // The dismiss item of the newly added submenu acts on its event, leaving two upcoming.
    item(after[2], QStringLiteral("eventDismiss"))->trigger();
    settle();
    EXPECT_EQ(app->model.upcoming().size(), 2);
}

// The drawn bell stands out from light, grey and dark panels in the desktop's light and dark
// colours: some part of it reaches a contrast of 3:1 against the panel.
TEST(TrayBell, TheDrawnBellReadsOnLightAndDarkPanels)
{
    // Relative luminance as defined for sRGB in WCAG: each channel is linearised, then weighted by
    // its share of perceived brightness.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        // The ratio runs from 1 to 21, for example black on white gives (1 + 0.05) / (0 + 0.05) =
        // 21.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    // Only the window text colour is set in each palette, so it is the colour the bell is drawn
    // from that varies here.
    QPalette light;
    light.setColor(QPalette::WindowText, QColor(0x1f, 0x1f, 0x1f));
    QPalette dark;
    dark.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf2));
    const struct {
        const char* name;
        QPalette palette;
    } desktops[] = { { "light desktop", light }, { "dark desktop", dark } };
    const QColor panels[] = { QColor(0xf6, 0xf5, 0xf4), QColor(0xd6, 0xd6, 0xd6), QColor(0xbe, 0xbe, 0xbe),
        QColor(0x30, 0x30, 0x30), QColor(0, 0, 0) };
    const FakeSystemTray x11Tray(SystemTray::Host::xembed);
    for (const auto& desktop : desktops) {
        for (const bool paused : { false, true }) {
            const QImage bell = TrayBell::icon(paused, desktop.palette, x11Tray).pixmap(22, 22).toImage().convertToFormat(
                QImage::Format_ARGB32);
            ASSERT_FALSE(bell.isNull());
            for (const QColor& panel : panels) {
                SCOPED_TRACE(std::string(desktop.name) + (paused ? ", paused, panel " : ", panel ")
                    + panel.name().toStdString());
                // Starts at 1, the lowest possible ratio. Some opaque pixel must reach 3.
                double best = 1;
                for (int y = 0; y < bell.height(); ++y)
                    for (int x = 0; x < bell.width(); ++x) {
                        const QColor c = bell.pixelColor(x, y);
                        // Pixels below alpha 200 are skipped so that faint anti-aliased edges do
                        // not count towards the best contrast.
                        if (c.alpha() < 200) continue;
                        best = std::max(best, contrast(c, panel));
                    }
                EXPECT_GE(best, 3.0);
            }
        }
    }
}

TEST_F(MenuContentTest, TheLabelsToolTipAndIcon)
{
    AlertOccurrence next;
    next.title = QStringLiteral("Quarterly planning with <b>design</b>");
    next.date = T + 90 * 60;
    const struct {
        bool paused;
        bool title;
        bool countdown;
        bool privateTitles;
        QString expected;
    } rows[] = {
        { false, false, false, false, QStringLiteral("Vantorel — Alerts on") },
        { false, true, false, false, QStringLiteral("Vantorel — Alerts on\nQuarterly planning with…") },
        { false, false, true, false, QStringLiteral("Vantorel — Alerts on\n1h 30m") },
        { false, true, true, true, QStringLiteral("Vantorel — Alerts on\nEvent · 1h 30m") },
        { true, true, true, false, QStringLiteral("Vantorel — Alerts paused") },
    };
    // A 90-minute lead shows as "1h 30m". A title shown on the tip is cut short with an ellipsis,
    // private titles read "Event", and when paused only the first line remains.
    for (const auto& row : rows)
        EXPECT_EQ(TrayBell::toolTip(row.paused, &next, row.title, row.countdown, row.privateTitles, T), row.expected);
    next.title = QStringLiteral("<b>1:1</b>");
    // The title is HTML-escaped before it goes into the tool tip.
    EXPECT_EQ(TrayBell::toolTip(false, &next, true, false, false, T), QStringLiteral("Vantorel — Alerts on\n&lt;b&gt;1:1&lt;/b&gt;"));
    // With no next event, the second line is left out even when title and countdown are asked for.
    EXPECT_EQ(TrayBell::toolTip(false, nullptr, true, true, false, T), QStringLiteral("Vantorel — Alerts on"));
    EXPECT_EQ(TrayBell::accessibleName(true), QStringLiteral("Vantorel, alerts paused"));
    EXPECT_EQ(TrayBell::accessibleName(false), QStringLiteral("Vantorel, alerts on"));
    // Drawn from our own resources where the theme has no such icon.
    const FakeSystemTray host;
    const QImage bell = TrayBell::icon(false, QGuiApplication::palette(), host).pixmap(16, 16).toImage();
    const QImage slashed = TrayBell::icon(true, QGuiApplication::palette(), host).pixmap(16, 16).toImage();
    ASSERT_FALSE(bell.isNull());
    ASSERT_FALSE(slashed.isNull());
    EXPECT_NE(bell, slashed);
    // Pixel (8, 12) of the 16-pixel icon lies inside the drawn bell.
    EXPECT_GT(bell.pixelColor(8, 12).alpha(), 0); // the bell's body

    // On a tray: follows the pause, and carries out an open request once.
    launch();
    QSystemTrayIcon tray;
    int opened = 0;
    // The label follows the model's pause state. An open request calls the callback once and
    // clears the request.
    TrayBell label(app->model, defaults, tray, host, [&opened] { ++opened; });
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Vantorel — Alerts on"));
    app->model.pause(10);
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Vantorel — Alerts paused"));
    app->model.setOpenDashboardRequested(true);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(app->model.openDashboardRequested());
}

// A left click on the bell (Trigger, from an X11 tray or a StatusNotifierItem host's Activate)
// opens its menu, as the right button does; the right button's menu is the tray's own to show.
TEST_F(MenuContentTest, AClickOnTheBellOpensItsMenu)
{
    launch();
    QSystemTrayIcon tray;
    QMenu* shown = content().menu();
    tray.setContextMenu(shown);
    const FakeSystemTray host;
    TrayBell label(app->model, defaults, tray, host, nullptr);

    // Context and MiddleClick leave the menu hidden, while Trigger and DoubleClick show it. A
    // repeated Trigger or DoubleClick while it is shown leaves it open.
    emit tray.activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(shown->isVisible());
    emit tray.activated(QSystemTrayIcon::MiddleClick);
    EXPECT_FALSE(shown->isVisible());
    for (const auto reason : { QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick }) {
        emit tray.activated(reason);
        EXPECT_TRUE(shown->isVisible()) << reason;
        // A second click while it is open leaves it as it is.
        emit tray.activated(reason);
        EXPECT_TRUE(shown->isVisible()) << reason;
        shown->close();
    }
}

TEST_F(MenuContentTest, TheLabelsCountdownMovesByTheMinuteAndBackWithTheClock)
{
    writeEvent(QStringLiteral("review"), QStringLiteral("Review"), T + 90 * 60, T + 120 * 60);
    defaults.set(SettingsKeys::showCountdown, true);
    launch();
    QSystemTrayIcon tray;
    const FakeSystemTray host;
    TrayBell label(app->model, defaults, tray, host, nullptr);
    const QString on = QStringLiteral("Vantorel — Alerts on");
    const struct {
        TimePoint at;
        QString shown;
    } rows[] = {
        { T, on + QStringLiteral("\n1h 30m") },
        { T + 59.5, on + QStringLiteral("\n1h 30m") },
        { T + 60, on + QStringLiteral("\n1h 29m") },
        { T + 30 * 60, on + QStringLiteral("\n1h") },
        { T + 89 * 60 + 1, on + QStringLiteral("\n1m") },
        { T + 90 * 60, on + QStringLiteral("\nNow") },
        { T + 30 * 60 - 1, on + QStringLiteral("\n1h 1m") }, // the clock set back
        { T + 60 * 60, on + QStringLiteral("\n30m") },
    };
    for (const auto& row : rows) {
        at(row.at);
        EXPECT_EQ(tray.toolTip(), row.shown) << qint64(row.at - T);
    }
    // With the countdown off, the second line disappears even as the clock moves. Turning it back
    // on at T+61 minutes shows the 29 minutes left.
    defaults.set(SettingsKeys::showCountdown, false);
    EXPECT_EQ(tray.toolTip(), on);
    at(T + 61 * 60);
    EXPECT_EQ(tray.toolTip(), on);
    defaults.set(SettingsKeys::showCountdown, true);
    EXPECT_EQ(tray.toolTip(), on + QStringLiteral("\n29m"));
}

} // namespace
} // namespace vantorel::test
