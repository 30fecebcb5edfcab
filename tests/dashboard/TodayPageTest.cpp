/*
 * Tests the Today page through its widgets. Each test writes calendar events, opens the window,
 * finds rows, segment buttons, labels and menus by object name, and checks them against
 * app->model. The model's upcoming and filteredUpcoming lists feed the Upcoming and Filtered
 * segments, and dashboard().state() holds the chosen segment and the search text. Changes to the
 * model, the settings or the clock through at() reach the widgets only after events are handled,
 * so most steps that change them are followed by processEvents or a refresh before any check. Rows
 * are TodayRow widgets, and their updates() count shows whether a row was set again or kept as it
 * was.
 */
#include "DashboardFixture.h"

#include "alert/JoinFailureDialog.h"
#include "app/AppModel.h"
#include "dashboard/DashboardTexts.h"
#include "ui/IconTile.h"
#include "ui/InsetGroup.h"
#include "ui/RowDivider.h"
#include "ui/SetupRow.h"
#include "platform/DesktopNames.h"
#include "support/FullyShown.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

// writeWeek must run before launch so the model loads the events. dismissDesign must run after
// launch, since only a loaded model lists the occurrence to dismiss.
class TodayPageTest : public DashboardFixture {
protected:
    // Three meetings ahead; "Design sync" is dismissed, so it is listed under Filtered.
    void writeWeek()
    {
        writeEvent(QStringLiteral("standup"), QStringLiteral("Standup"), T + 3600, T + 4500);
        // The lowercase title lets the cases show that search ignores case: "PLANNING" still finds
        // it.
        writeEvent(QStringLiteral("planning"), QStringLiteral("sprint planning"), T + 7200, T + 9000);
        writeEvent(QStringLiteral("design"), QStringLiteral("Design sync"), T + 10800, T + 12600);
    }

    void dismissDesign()
    {
        const auto upcoming = app->model.upcoming(); // dismissing changes the list
    for (const auto& o : upcoming)
            if (o.title == QStringLiteral("Design sync")) app->model.dismissEvent(o);
        // Pending events are handled so the page shows the dismissal before the test goes on.
        QApplication::processEvents();
    }

    // Finds a button by object name; the result is null when no child has that name.
    QToolButton* button(const char* name) { return window->findChild<QToolButton*>(QString::fromLatin1(name)); }
};

TEST_F(TodayPageTest, SegmentSearchAndPrivateTitlesChooseTheRowsAndTheEmptyTexts)
{
    writeWeek();
    launch();
    dismissDesign();
    struct Case {
        bool filtered;
        const char* search;
        bool privateTitles;
        QStringList rows;
        const char* emptyTitle;
        const char* emptyDescription;
    };
    // With private titles on, every row reads this same text, so the cases count rows instead of
    // naming them.
    const QString hidden = QStringLiteral("Calendar event or reminder");
    // Upcoming holds Standup and sprint planning, and Filtered holds Design sync. A search of one
    // space keeps only titles that contain a space: "sprint planning" in Upcoming and "Design
    // sync" in Filtered. "PLANNING" with private titles still keeps one hidden row, and "zzz" with
    // private titles finds none, so the search matches the real titles, not the hidden text.
    const Case cases[] = {
        { false, "", false, { "Standup", "sprint planning" }, nullptr, nullptr },
        { false, "STAND", false, { "Standup" }, nullptr, nullptr },
        { false, " ", false, { "sprint planning" }, nullptr, nullptr },
        { false, "zzz", false, {}, "No matching events", "Try another search or clear the search field." },
        { false, "", true, { hidden, hidden }, nullptr, nullptr },
        { false, "PLANNING", true, { hidden }, nullptr, nullptr },
        { true, "", false, { "Design sync" }, nullptr, nullptr },
        { true, "STAND", false, {}, "No filtered events", "Try another search or clear the search field." },
        { true, " ", false, { "Design sync" }, nullptr, nullptr },
        { true, "zzz", true, {}, "No filtered events", "Try another search or clear the search field." },
        { true, "", true, { hidden }, nullptr, nullptr },
    };
    open();
    for (const Case& c : cases) {
        // The name labels each failure with its case's segment, search and privacy.
        const std::string name = std::string(c.filtered ? "Filtered" : "Upcoming") + " '" + c.search + "'"
            + (c.privateTitles ? " private" : "");
        // The setting, the segment click and the search text are all applied before the one
        // processEvents below, so the checks see all three together.
        defaults.setBool(QStringLiteral("privateTitles"), c.privateTitles);
        (c.filtered ? button("filteredSegment") : button("upcomingSegment"))->click();
        auto* search = window->findChild<QLineEdit*>(QStringLiteral("searchField"));
        search->setText(QString::fromLatin1(c.search));
        QApplication::processEvents();
        EXPECT_EQ(dashboard().state().showFiltered(), c.filtered) << name;
        EXPECT_EQ(rowTitles(), c.rows) << name;
        // The counts are the whole lists', whatever the search.
        EXPECT_EQ(button("upcomingSegment")->text(), QStringLiteral("Upcoming (2)")) << name;
        EXPECT_EQ(button("filteredSegment")->text(), QStringLiteral("Filtered (1)")) << name;
        // The clear button shows only while the search is not empty; *c.search != 0 tests for an
        // empty C string.
        EXPECT_EQ(button("clearSearchButton")->isVisible(), *c.search != 0) << name;
        EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("filteredNote"))->isVisible(), c.filtered) << name;
        // A case that names an empty title expects the empty state. The same search "STAND" gives
        // a list in Upcoming but the empty Filtered text in Filtered.
        const bool empty = c.emptyTitle != nullptr;
        EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("emptyState"))->isVisible(), empty) << name;
        if (empty) {
            EXPECT_EQ(text("emptyTitle"), QString::fromUtf8(c.emptyTitle)) << name;
            EXPECT_EQ(text("emptyDescription"), QString::fromUtf8(c.emptyDescription)) << name;
        }
    }
    button("clearSearchButton")->click();
    QApplication::processEvents();
    EXPECT_EQ(dashboard().state().searchText(), QString());
    EXPECT_TRUE(window->findChild<QLineEdit*>(QStringLiteral("searchField"))->text().isEmpty());
}

// With no events written, both segments are empty, and each shows its own title and description.
TEST_F(TodayPageTest, EmptyListsExplainThemselves)
{
    open();
    EXPECT_EQ(text("emptyTitle"), QStringLiteral("A little breathing room"));
    EXPECT_EQ(text("emptyDescription"),
        QStringLiteral("Connect a calendar or add a reminder. Your next seven days will appear here."));
    button("filteredSegment")->click();
    QApplication::processEvents();
    EXPECT_EQ(text("emptyTitle"), QStringLiteral("No filtered events"));
    EXPECT_EQ(text("emptyDescription"), DashboardTexts::filteredEmptyDescription);
}

TEST_F(TodayPageTest, AtMostAHundredRowsAreShownWithoutACutOffLine)
{
    // The counts sit around the limit of 100. A count of 0 shows the empty list, 100 fills the
    // list, and 101 and 1500 show only 100 rows while the segment label still counts every event.
    for (const int count : { 0, 1, 100, 101, 1500 }) {
        SCOPED_TRACE(count);
        // The window is dropped before the app, and the work folder is emptied. Each count then
        // starts with only its own events.
        window.reset();
        app.reset();
        QDir(root + QStringLiteral("/work")).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/work"));
        for (int i = 0; i < count; ++i)
            writeEvent(QStringLiteral("e%1").arg(i), QStringLiteral("Event %1").arg(i), T + 600 + i * 60, T + 900 + i * 60);
        launch();
        open();
        const auto rows = today().rows();
        EXPECT_EQ(rows.size(), std::min(count, 100));
        EXPECT_EQ(button("upcomingSegment")->text(), QStringLiteral("Upcoming (%1)").arg(count));
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i]->findChild<RowDivider*>()->isVisible(), i + 1 < rows.size()) << i;
        if (!rows.isEmpty()) {
            EXPECT_EQ(rows.last()->findChild<QLabel*>(QStringLiteral("rowTitle"))->text(),
                QStringLiteral("Event %1").arg(rows.size() - 1));
        }
        // Nothing says how many are left out.
        for (QLabel* label : today().findChildren<QLabel*>())
            EXPECT_FALSE(label->isVisible() && label->text().contains(QStringLiteral("more"))) << label->text().toStdString();
    }
}

TEST_F(TodayPageTest, TheRowMenuOffersTheEventsOwnActionsAndLinks)
{
    // One link sits in LOCATION and the three links sit in DESCRIPTION, so both properties are
    // read for links.
    const QString oneLink = QStringLiteral("LOCATION:https://meet.google.com/abc-defg-hij\r\n");
    const QString threeLinks = QStringLiteral(
        "DESCRIPTION:https://meet.google.com/abc-defg-hij https://zoom.us/j/123456789 https://teams.microsoft.com/l/meetup-join/x\r\n");
    writeEvent(QStringLiteral("none"), QStringLiteral("No links"), T + 600, T + 1200);
    writeEvent(QStringLiteral("one"), QStringLiteral("One link"), T + 700, T + 1200, oneLink);
    writeEvent(QStringLiteral("three"), QStringLiteral("Three links"), T + 800, T + 1200, threeLinks);
    launch();
    // All three events must be upcoming before any override changes them.
    ASSERT_EQ(app->model.upcoming().size(), 3);
    open();

    struct OverrideCase {
        const char* name;
        std::function<void(const AlertOccurrence&)> arrange;
        const char* third;
    };
    // The third menu entry follows the event's override. Custom alert times still offer to
    // dismiss, and a dismissed event offers to restore instead.
    const OverrideCase overrides[] = {
        { "no override", [](const AlertOccurrence&) {}, "Dismiss this event\u2019s alerts" },
        { "own times", [this](const AlertOccurrence& o) { app->model.rules().update(o, false, QList<qint64> { 5 }); },
            "Dismiss this event\u2019s alerts" },
        { "hidden", [this](const AlertOccurrence& o) { app->model.dismissEvent(o); }, "Restore this event\u2019s alerts" },
    };
    struct LinkCase {
        const char* title;
        int links;
    };
    // The link count decides the fourth entry: none adds nothing, one adds a plain Join meeting
    // action, and three add a submenu with one entry per link.
    const LinkCase linkCases[] = { { "No links", 0 }, { "One link", 1 }, { "Three links", 3 } };
    for (const OverrideCase& o : overrides)
        for (const LinkCase& l : linkCases) {
            SCOPED_TRACE(std::string(o.name) + ", " + l.title);
            // Find the row in whichever list holds it, starting from a clean override.
            AlertRules rules = app->model.rules().value();
            // Dropping every override also undoes a dismissal made in an earlier pass, so find can
            // locate the event in upcoming again.
            rules.overrides.clear();
            app->model.rules().setValue(rules);
            QApplication::processEvents();
            const auto find = [&](const QList<AlertOccurrence>& list) -> std::optional<AlertOccurrence> {
                for (const auto& e : list)
                    if (e.title == QString::fromLatin1(l.title)) return e;
                return std::nullopt;
            };
            const auto event = find(app->model.upcoming());
            ASSERT_TRUE(event);
            o.arrange(*event);
            QApplication::processEvents();
            // Filtered is shown only when the arrangement moved the event there, so its row is
            // among the rows on screen.
            dashboard().state().setShowFiltered(find(app->model.filteredUpcoming()).has_value());
            QApplication::processEvents();
            TodayRow* row = nullptr;
            for (TodayRow* r : today().rows())
                if (r->occurrence().title == QString::fromLatin1(l.title)) row = r;
            ASSERT_NE(row, nullptr);
            // The row builds the menu and this scope owns it, so the menu is deleted at the end of
            // the pass.
            std::unique_ptr<QMenu> menu(row->buildContextMenu());
            const auto actions = menu->actions();
            // Three fixed actions, plus one join entry when the event has any link.
            ASSERT_EQ(actions.size(), l.links == 0 ? 3 : 4);
            EXPECT_EQ(actions[0]->text(), QStringLiteral("Preview alert"));
            EXPECT_EQ(actions[1]->text(), QStringLiteral("Event details && alert times\u2026"));
            EXPECT_EQ(actions[2]->text(), QString::fromUtf8(o.third));
            // The row's join button matches the menu: hidden with no links, a plain button for one
            // link, and a menu of the same links for three.
            auto* join = row->findChild<QToolButton*>(QStringLiteral("joinMeetingButton"));
            EXPECT_EQ(join->isVisible(), l.links > 0);
            if (l.links == 1) {
                EXPECT_EQ(actions[3]->text(), QStringLiteral("Join meeting"));
                EXPECT_EQ(actions[3]->menu(), nullptr);
                EXPECT_EQ(join->menu(), nullptr);
            }
            if (l.links == 3) {
                ASSERT_NE(actions[3]->menu(), nullptr);
                EXPECT_EQ(actions[3]->menu()->actions().size(), 3);
                ASSERT_NE(join->menu(), nullptr);
                EXPECT_EQ(join->menu()->actions().size(), 3);
            }
            EXPECT_TRUE(row->findChild<QPushButton*>(QStringLiteral("detailsButton"))->isVisible());
        }
}

// "Join meeting" waits while the desktop starts the meeting's application; a link that did not
// open, from the button or the row's menu, is said as the alert says it: a dialog over the window
// with the reason, what to do, and the link that failed to copy.
TEST_F(TodayPageTest, AJoinThatFailsSaysWhyWithTheLinkToCopy)
{
    writeEvent(QStringLiteral("one"), QStringLiteral("One link"), T + 700, T + 1200,
        QStringLiteral("LOCATION:https://meet.google.com/abc-defg-hij\r\n"));
    writeEvent(QStringLiteral("three"), QStringLiteral("Three links"), T + 800, T + 1200,
        QStringLiteral("DESCRIPTION:https://meet.google.com/abc-defg-hij https://zoom.us/j/123456789\r\n"));
    open();
    ASSERT_EQ(today().rows().size(), 2);
    TodayRow* one = today().rows()[0];
    TodayRow* several = today().rows()[1];
    const auto join = [](TodayRow* row) { return row->findChild<QToolButton*>(QStringLiteral("joinMeetingButton")); };
    // Closed dialogs may still exist as children until deferred deletion runs, so only a visible
    // one counts.
    const auto shownDialog = [this] {
        JoinFailureDialog* shown = nullptr;
        for (JoinFailureDialog* d : window->findChildren<JoinFailureDialog*>())
            if (d->isVisible()) shown = d;
        return shown;
    };
    const QString advice = QStringLiteral("Check that an app is available to open this meeting link, then try again.");

    // With hold set, the opener keeps the open pending. The button is disabled, and a second press
    // opens nothing more until the release.
    opener.hold = true;
    join(one)->click();
    EXPECT_FALSE(join(one)->isEnabled());
    join(one)->click();
    EXPECT_EQ(opener.opened, QStringList { "https://meet.google.com/abc-defg-hij" }) << "a second press waits";
    // Releasing with false makes the open fail, which enables the button again and shows the
    // dialog.
    opener.release(false);
    QApplication::processEvents();
    EXPECT_TRUE(join(one)->isEnabled());
    JoinFailureDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog is window-modal, so it blocks only the dashboard window it sits over.
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), JoinFailureDialog::title);
    EXPECT_EQ(dialog->message()->text(), QStringLiteral("No application was found for it. ") + advice);
    // Plain text shows the reason exactly as given, not as markup.
    EXPECT_EQ(dialog->message()->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog->address()->text(), QStringLiteral("https://meet.google.com/abc-defg-hij"));
    // The clipboard is filled first, so the check below proves the copy button wrote the link.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    dialog->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://meet.google.com/abc-defg-hij"));
    dialog->close();
    // Posted deferred deletions run here, so the dialog deleted on close is gone before the next
    // search for a shown one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownDialog(), nullptr);

    // From the row's menu, the second of several links: the dialog holds that link.
    opener.hold = false;
    // Without hold, the opener answers at once with the failure given here. That failure becomes
    // the first sentence of the message, ahead of the advice.
    opener.result = false;
    opener.failure = QStringLiteral("Stand-in Browser quit with an error.");
    std::unique_ptr<QMenu> menu(several->buildContextMenu());
    // The last menu action is the join submenu. Its entry 1 is the second link, so the dialog must
    // name that link, not the first.
    menu->actions().last()->menu()->actions()[1]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(opener.opened.last(), QStringLiteral("https://zoom.us/j/123456789"));
    dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->message()->text(), QStringLiteral("Stand-in Browser quit with an error. ") + advice);
    EXPECT_EQ(dialog->address()->text(), QStringLiteral("https://zoom.us/j/123456789"));
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A link that opens says nothing.
    opener.result = true;
    // When the open succeeds, no dialog appears.
    join(one)->click();
    QApplication::processEvents();
    EXPECT_EQ(shownDialog(), nullptr);
}

TEST_F(TodayPageTest, RowActionsReachTheModel)
{
    writeEvent(QStringLiteral("sync"), QStringLiteral("Sync"), T + 3600, T + 4000);
    open();
    // value(0) gives null when there are no rows, which the next line catches.
    TodayRow* row = today().rows().value(0);
    ASSERT_NE(row, nullptr);
    row->findChild<QPushButton*>(QStringLiteral("detailsButton"))->click();
    // Without a details sheet yet, the request is taken back at once.
    EXPECT_FALSE(app->model.selectedEvent().has_value());

    std::unique_ptr<QMenu> menu(row->buildContextMenu());
    // Entry 2 dismisses the event, which moves the only event from upcoming to filtered.
    menu->actions()[2]->trigger(); // dismiss
    QApplication::processEvents();
    EXPECT_TRUE(app->model.upcoming().isEmpty());
    ASSERT_EQ(app->model.filteredUpcoming().size(), 1);
    // The page stays on Upcoming after the dismissal; the user has to switch to Filtered to see
    // the event.
    EXPECT_FALSE(dashboard().state().showFiltered()) << "the segment changed by itself";
    button("filteredSegment")->click();
    QApplication::processEvents();
    row = today().rows().value(0);
    ASSERT_NE(row, nullptr);
    // In Filtered, the reason label tells why the row is there.
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("rowReason"))->text(), QStringLiteral("Alerts dismissed for this occurrence"));
    menu.reset(row->buildContextMenu());
    EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("Restore this event\u2019s alerts"));
    menu->actions()[2]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(app->model.upcoming().size(), 1);

    menu.reset(today().rows().isEmpty() ? nullptr : today().rows()[0]->buildContextMenu());
    button("upcomingSegment")->click();
    QApplication::processEvents();
    menu.reset(today().rows()[0]->buildContextMenu());
    // Preview puts the event in the overlay at once. The shown occurrence has an id with the
    // preview: prefix and the event's title.
    menu->actions()[0]->trigger(); // preview
    const auto shown = app->overlay.currentOccurrence();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->id.startsWith(QStringLiteral("preview:")));
    EXPECT_EQ(shown->title, QStringLiteral("Sync"));
}

TEST_F(TodayPageTest, HostileTitlesAreReadBackLiterally)
{
    // Titles that would turn into markup or an entity if a label read them as rich text.
    const QString titles[] = { QStringLiteral("<b>x</b>"), QStringLiteral("<img src=file:///etc/passwd>"),
        QStringLiteral("a & b") };
    for (int i = 0; i < int(std::size(titles)); ++i)
        writeEvent(QStringLiteral("h%1").arg(i), titles[i], T + 600 + 60 * i, T + 3000);
    open();
    EXPECT_EQ(rowTitles(), QStringList(std::begin(titles), std::end(titles)));
    // Every window label with text must be plain text, so no title is read as markup.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    // A source or an exclusion sentence is outside text too, and a row's tooltip shows nothing of it.
    for (TodayRow* row : today().rows()) {
        // Each row's source is the calendar name work, and no row has a tooltip that could render
        // a title.
        EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("rowSource"))->text(), QStringLiteral("work"));
        EXPECT_TRUE(row->toolTip().isEmpty());
    }
}

// A title or a calendar's name without a break (an address, a name made of a UID) never widens
// the page: the rows' actions stay in the window, at its size and at its smallest, and the names
// are shown whole but for the breaks they may take.
TEST_F(TodayPageTest, LongNamesWrapWithinTheWindow)
{
    // A 200-character title and a 255-character calendar name, neither with any break in it.
    const QString title = QString(200, u'T');
    const QString calendar = QString(255, u'C');
    // The calendar's display name goes into a displayname file in its folder before the page
    // opens, so the page reads that name.
    QFile name(root + QStringLiteral("/work/displayname"));
    ASSERT_TRUE(name.open(QIODevice::WriteOnly));
    name.write(calendar.toUtf8());
    name.close();
    writeEvent(QStringLiteral("long"), title, T + 3600, T + 5400);
    writeEvent(QStringLiteral("short"), QStringLiteral("Standup"), T + 7200, T + 8000);
    open();
    ASSERT_EQ(today().rows().size(), 2);
    auto* scroll = named<QScrollArea>(window.get(), "detailScroll");
    // atEveryWindowWidth runs the checks once for each width it sets, and both the details button
    // and the source must stay within the scroll viewport each time.
    atEveryWindowWidth(scroll, [&] {
        for (TodayRow* row : today().rows()) {
            const auto* details = row->findChild<QPushButton*>(QStringLiteral("detailsButton"));
            EXPECT_TRUE(withinWidthOf(details, scroll->viewport()))
                << "Details at " << details->mapTo(scroll->viewport(), QPoint()).x();
            const auto* source = row->findChild<QLabel*>(QStringLiteral("rowSource"));
            EXPECT_TRUE(withinWidthOf(source, scroll->viewport()));
            // Removing zero-width spaces (U+200B) from the shown text must give back the calendar
            // name whole.
            EXPECT_EQ(source->text().remove(QChar(0x200B)), calendar);
        }
    });
    EXPECT_EQ(rowTitles().first().remove(QChar(0x200B)), title);
}

// A row's day is written as the user's locale writes a month and day, in its order and words.
TEST_F(TodayPageTest, ARowWritesItsDayAsTheLocaleDoes)
{
    writeEvent(QStringLiteral("call"), QStringLiteral("Call"), T + 3600, T + 5400); // 3 December 2026
    // The default locale is saved and restored after the loop, so later tests keep it.
    const QLocale before;
    const struct {
        const char* locale;
        const char* day;
    } cases[] = { { "C", "3 Dec" }, { "en_US", "Dec 3" }, { "de_DE", "3. Dez." }, { "ja_JP", "12月3日" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // The default locale is set before each open, so the row's day is written in that locale.
        // For example, C gives "3 Dec" and en_US gives "Dec 3".
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        open();
        TodayRow* row = today().rows().value(0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("rowDay"))->text(), QString::fromUtf8(c.day));
    }
    QLocale::setDefault(before);
}

TEST_F(TodayPageTest, ThePhaseFollowsTheTick)
{
    // The event starts at T + 30, so at(T + 31) moves the clock just past its start.
    writeEvent(QStringLiteral("call"), QStringLiteral("Call"), T + 30, T + 1800);
    open();
    TodayRow* row = today().rows().value(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->tone(), AlertTone::upcoming);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("rowPhase"))->property("symbol").toString(),
        QStringLiteral("calendar.badge.clock"));
    // The row pointer and its update count are compared after the tick. The same row changes its
    // tone and phase symbol while updates() stays the same.
    const int updates = row->updates();
    at(T + 31);
    EXPECT_EQ(today().rows().value(0), row);
    EXPECT_EQ(row->tone(), AlertTone::startingNow);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("rowPhase"))->property("symbol").toString(),
        QStringLiteral("calendar.badge.exclamationmark"));
    EXPECT_EQ(row->updates(), updates) << "the row was rebuilt, not followed";
}

TEST_F(TodayPageTest, RowsAreKeptByOccurrenceKeyAndOnlyAChangedOneIsSetAgain)
{
    for (int i = 0; i < 5; ++i)
        writeEvent(QStringLiteral("k%1").arg(i), QStringLiteral("Item %1").arg(i), T + 600 + 60 * i, T + 3000);
    open();
    const QList<TodayRow*> before = today().rows();
    QList<int> counts;
    for (TodayRow* row : before) counts.append(row->updates());
    // Two ticks that change no occurrence keep every row and every update count.
    at(T + 1);
    at(T + 2);
    EXPECT_EQ(today().rows(), before);
    for (qsizetype i = 0; i < before.size(); ++i) EXPECT_EQ(before[i]->updates(), counts[i]);

    // k2 is rewritten with a new title and a start of T + 720, which still lies between k1 at T +
    // 660 and k3 at T + 780. Rows are matched by occurrence key, so only row 2 counts one more
    // update and keeps its place.
    writeEvent(QStringLiteral("k2"), QStringLiteral("Item 2, moved on"), T + 600 + 120, T + 3000);
    QCoro::waitFor(app->model.refresh());
    QApplication::processEvents();
    EXPECT_EQ(today().rows(), before);
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i]->updates(), counts[i] + (i == 2 ? 1 : 0)) << i;
    EXPECT_EQ(rowTitles()[2], QStringLiteral("Item 2, moved on"));
}

// A row's layout item holds the heights measured for it: rows that stay keep theirs when others
// leave or come, so that a list that shifts every second does not measure every row again.
TEST_F(TodayPageTest, RowsThatStayKeepTheirLayoutItemsWhenOthersLeaveOrCome)
{
    for (int i = 0; i < 5; ++i)
        writeEvent(QStringLiteral("s%1").arg(i), QStringLiteral("Item %1").arg(i), T + 600 + 60 * i, T + 660 + 60 * i);
    open();
    QVBoxLayout* layout = window->findChild<InsetGroup*>(QStringLiteral("eventList"))->rows();
    // Maps each row widget to the layout item that holds it, so the items can be compared across
    // the change.
    const auto itemsOf = [&] {
        QHash<TodayRow*, QLayoutItem*> items;
        for (int i = 0; i < layout->count(); ++i)
            items.insert(qobject_cast<TodayRow*>(layout->itemAt(i)->widget()), layout->itemAt(i));
        return items;
    };
    const auto before = itemsOf();
    const QList<TodayRow*> rows = today().rows();
    ASSERT_EQ(rows.size(), 5);

    // The first item ends and leaves; one comes between the third and the fourth.
    writeEvent(QStringLiteral("s2b"), QStringLiteral("Item 2b"), T + 750, T + 800);
    QCoro::waitFor(app->model.refresh());
    at(T + 661);
    EXPECT_EQ(rowTitles(), (QStringList { "Item 1", "Item 2", "Item 2b", "Item 3", "Item 4" }));
    const auto after = itemsOf();
    ASSERT_EQ(layout->count(), 5);
    // The layout's order must match the page's row list item by item.
    for (int i = 0; i < layout->count(); ++i)
        EXPECT_EQ(layout->itemAt(i)->widget(), today().rows()[i]) << i;
    // Rows 1 to 4 remain. Each must appear once and keep the same layout item.
    for (TodayRow* row : rows.mid(1)) {
        EXPECT_EQ(today().rows().count(row), 1);
        EXPECT_EQ(after.value(row), before.value(row)) << "the row of " << row->occurrence().title.toStdString()
                                                       << " was put into the layout again";
    }
}

TEST_F(TodayPageTest, TheStatusCardShowsThePause)
{
    open();
    auto* status = window->findChild<SetupRow*>(QStringLiteral("statusRow"));
    ASSERT_NE(status, nullptr);
    // When alerts are not paused, the title is the model's status text and the tile shows the
    // bell.
    EXPECT_EQ(status->title(), app->model.status());
    EXPECT_EQ(status->subtitle(), DashboardTexts::statusSubtitle);
    EXPECT_EQ(status->tile()->symbol(), QStringLiteral("bell.badge.fill"));
    // Pausing changes the title and the tile symbol.
    app->model.pause(60);
    QApplication::processEvents();
    EXPECT_EQ(status->title(), QStringLiteral("Alerts paused"));
    EXPECT_EQ(status->tile()->symbol(), QStringLiteral("pause.fill"));
    // Moving the clock to the end of the pause brings back the model's status text and the bell
    // symbol.
    at(*app->model.pausedUntil());
    EXPECT_EQ(status->title(), app->model.status());
    EXPECT_EQ(status->tile()->symbol(), QStringLiteral("bell.badge.fill"));
}

// Every text, for each of the two desktops listed, is checked against words that belong to other
// systems' places.
TEST(DashboardTextsTest, NoTextNamesAnotherSystemsPlaces)
{
    // KDE's own settings are "System Settings": checked on the other desktops.
    for (const auto desktop : { DesktopNames::Desktop::gnome, DesktopNames::Desktop::other })
        for (const QString& text : DashboardTexts::all(DesktopNames(desktop)))
            for (const char* word : { "Mac", "macOS", "System Settings", "\u2318", "Reminders list", "reminder list" })
                EXPECT_FALSE(text.contains(QString::fromUtf8(word))) << text.toStdString();
}

} // namespace
} // namespace vantorel::test
