#include "CalendarsFixture.h"
#include "dashboard/CalendarPermissionRows.h"
#include "dashboard/CalendarSwitchRow.h"
#include "dashboard/CalendarTimingControl.h"
#include "dashboard/CalendarTimingPopover.h"
#include "dashboard/DashboardTexts.h"
#include "dashboard/PermissionRowParts.h"
#include "dashboard/SubscriptionSheet.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeSystemHandoff.h"
#include "ui/InsetGroup.h"
#include "ui/NativeEditor.h"
#include "ui/PillButton.h"
#include "ui/RowDivider.h"
#include "support/Named.h"
#include "support/Patience.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class CalendarAccessViewTest : public CalendarsFixture {
protected:
    QLabel* label(const char* name) { return access().findChild<QLabel*>(QString::fromLatin1(name)); }
    bool shown(const char* name)
    {
        QWidget* w = access().findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isVisibleTo(&access());
    }
    void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    QPushButton* listButton(const char* section, const char* name)
    {
        auto* box = access().findChild<QWidget*>(QString::fromLatin1(section));
        return box ? box->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
    }
    SubscriptionSheet& openSheet()
    {
        click(named<QAbstractButton>(&access(), "subscribeRow"));
        EXPECT_NE(subscriptionSheet(), nullptr);
        return *subscriptionSheet();
    }
};

TEST_F(CalendarAccessViewTest, ListsCalendarsThenTaskListsWithTheirAccountsAndSwitchLabels)
{
    writeFolder();
    launch();
    openCalendars();
    const QString work = idOf(QStringLiteral("Work"));
    const QString errands = idOf(QStringLiteral("Errands"));
    ASSERT_NE(choiceSwitch(&access(), work), nullptr);
    ASSERT_NE(choiceSwitch(&access(), errands), nullptr);
    EXPECT_TRUE(shown("calendarsSection"));
    EXPECT_TRUE(shown("taskListsSection"));
    EXPECT_EQ(choiceSwitch(&access(), work)->accessibleName(), QStringLiteral("Work, calendars/work, calendar"));
    // Each row names the folder it comes from, and the page the folder they are all in.
    QStringList captions;
    for (const QString& id : { work, errands }) {
        QWidget* w = choiceSwitch(&access(), id);
        while (w && !qobject_cast<CalendarSwitchRow*>(w)) w = w->parentWidget();
        ASSERT_NE(w, nullptr);
        captions.append(static_cast<CalendarSwitchRow*>(w)->caption()->text());
    }
    EXPECT_EQ(captions, (QStringList { "calendars/work", "calendars/errands" }));
    ASSERT_NE(label("calendarFolderNote"), nullptr);
    EXPECT_EQ(label("calendarFolderNote")->text().remove(QChar(0x200B)),
        QStringLiteral("Vantorel reads the calendar folder ") + QDir::cleanPath(root)
            + QStringLiteral(", one folder of .ics files inside it per calendar."));
    EXPECT_TRUE(choiceSwitch(&access(), errands)->accessibleName().endsWith(QStringLiteral(", task list")));
    EXPECT_NE(timingControl(&access(), work), nullptr);
    EXPECT_EQ(timingControl(&access(), errands), nullptr); // task lists have no alert times of their own
    EXPECT_EQ(listButton("calendarsSection", "selectAll")->accessibleName(), QStringLiteral("Select all calendars"));
    EXPECT_EQ(listButton("taskListsSection", "deselectAll")->accessibleName(), QStringLiteral("Deselect all task lists"));
    // Drawn as buttons, like those of the rows, not as bare words beside the heading.
    for (const char* section : { "calendarsSection", "taskListsSection" })
        for (const char* name : { "selectAll", "deselectAll" }) {
            QPushButton* button = listButton(section, name);
            ASSERT_NE(button, nullptr) << section << name;
            EXPECT_FALSE(button->isFlat()) << section << name;
            EXPECT_TRUE(PillButton::isApplied(button)) << section << name;
        }
    EXPECT_FALSE(shown("noCalendarsOrLists"));
}

// Each change writes the stored set as it stands at that moment: identifiers of calendars no
// longer listed stay, and nothing but the touched identifiers moves.
TEST_F(CalendarAccessViewTest, SwitchesAndSelectAllChangeOnlyTheirOwnIdentifiers)
{
    writeFolder();
    defaults.setList(QStringLiteral("excludedCalendars"), { QStringLiteral("gone-calendar") });
    launch();
    openCalendars();
    const QString work = idOf(QStringLiteral("Work"));
    const QString team = idOf(QStringLiteral("Team"));
    const QString errands = idOf(QStringLiteral("Errands"));
    const QString gone = QStringLiteral("gone-calendar");
    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList stored;
    };
    const Step steps[] = {
        { "work off", [&] { click(choiceSwitch(&access(), work)); }, { gone, work } },
        { "errands off", [&] { click(choiceSwitch(&access(), errands)); }, { errands, gone, work } },
        { "deselect all calendars", [&] { click(listButton("calendarsSection", "deselectAll")); },
            { errands, gone, team, work } },
        { "select all calendars", [&] { click(listButton("calendarsSection", "selectAll")); }, { errands, gone } },
        { "select all task lists", [&] { click(listButton("taskListsSection", "selectAll")); }, { gone } },
        { "team off", [&] { click(choiceSwitch(&access(), team)); }, { gone, team } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QStringList expected = step.stored;
        expected.sort();
        EXPECT_EQ(stored("excludedCalendars"), expected);
        EXPECT_EQ(access().excluded(), QSet<QString>(expected.cbegin(), expected.cend()));
        for (const QString& id : { work, team, errands }) {
            EXPECT_EQ(choiceSwitch(&access(), id)->isChecked(), !expected.contains(id)) << id.toStdString();
            if (CalendarTimingControl* timing = timingControl(&access(), id)) {
                EXPECT_EQ(timing->isVisibleTo(&access()), !expected.contains(id)) << id.toStdString();
            }
        }
    }
    // The refresh each change started leaves the switched-off calendar's events out.
    settleAll();
    app->model.tick();
    QStringList calendars;
    for (const AlertOccurrence& o : app->model.upcoming()) calendars.append(o.calendarID.value_or(QString()));
    EXPECT_EQ(calendars, QStringList { work });
}

// Another window, the first-run flow or a sign-out may write the set while the page is shown: the
// switches follow it, and the next switch starts from it rather than from the copy read earlier.
TEST_F(CalendarAccessViewTest, AnotherWritersChangeIsShownAndNeverOverwritten)
{
    writeFolder();
    launch();
    openCalendars();
    const QString work = idOf(QStringLiteral("Work"));
    const QString team = idOf(QStringLiteral("Team"));
    defaults.setList(QStringLiteral("excludedCalendars"), { team, QStringLiteral("elsewhere") });
    QApplication::processEvents();
    EXPECT_FALSE(choiceSwitch(&access(), team)->isChecked());
    EXPECT_FALSE(timingControl(&access(), team)->isVisibleTo(&access()));
    click(choiceSwitch(&access(), work));
    QStringList expected { team, work, QStringLiteral("elsewhere") };
    expected.sort();
    EXPECT_EQ(stored("excludedCalendars"), expected);

    defaults.remove(QStringLiteral("excludedCalendars"));
    QApplication::processEvents();
    EXPECT_TRUE(choiceSwitch(&access(), work)->isChecked());
    EXPECT_TRUE(choiceSwitch(&access(), team)->isChecked());
    settleAll();
}

TEST_F(CalendarAccessViewTest, ListsOrTheirSentencesFollowAccessAndContent)
{
    struct Case {
        const char* name;
        bool folder; // the calendar folder exists (access)
        bool calendars;
        bool tasks;
        bool calendarsSection, tasksSection, noCalendars, noTasks, noneAtAll;
    };
    const Case cases[] = {
        { "no access", false, false, false, false, false, false, false, false },
        { "access, nothing to list", true, false, false, false, false, false, false, true },
        { "calendars, no task lists", true, true, false, true, false, false, true, false },
        { "task lists only", true, false, true, false, true, true, false, false },
        { "both", true, true, true, true, true, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        app.reset();
        QDir(root).removeRecursively();
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(root));
        }
        if (c.calendars) writeCollection(QStringLiteral("work"), QStringLiteral("Work"), false);
        if (c.tasks) writeCollection(QStringLiteral("errands"), QStringLiteral("Errands"), true);
        launch();
        openCalendars();
        EXPECT_EQ(shown("calendarsSection"), c.calendarsSection);
        EXPECT_EQ(shown("taskListsSection"), c.tasksSection);
        EXPECT_EQ(shown("noCalendars"), c.noCalendars);
        EXPECT_EQ(shown("noTaskLists"), c.noTasks);
        EXPECT_EQ(shown("noCalendarsOrLists"), c.noneAtAll);
        EXPECT_TRUE(shown("accessGroup"));
        EXPECT_TRUE(shown("addCalendarsGroup"));
    }
    EXPECT_EQ(label("noTaskLists"), nullptr); // the last case has both lists
    window.reset();
    app.reset();
    QDir(root).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(root));
    writeCollection(QStringLiteral("work"), QStringLiteral("Work"), false);
    launch();
    openCalendars();
    EXPECT_EQ(label("noTaskLists")->text(),
        QStringLiteral("No task lists are available. Create a list in the tasks app, let it sync, then refresh."));
}

// A store with a subscribed calendar, and access to one kind only.
TEST_F(CalendarAccessViewTest, ASubscribedCalendarSaysSoAndEachKindNeedsItsOwnAccess)
{
    launch();
    auto store = std::make_unique<vantorel::testing::FakeCalendarStore>();
    auto* fake = store.get();
    fake->eventCalendars = { { "holidays", "Holidays", "Feeds", true, false } };
    fake->reminderStatus = CalendarAuthorizationStatus::denied;
    CalendarService service(
        std::move(store), std::make_unique<vantorel::testing::FakeSystemHandoff>(), defaults, wall, desktopNames);
    QCoro::waitFor(service.refresh());
    CalendarAccessView view(service, app->model, defaults, &files);
    auto* row = view.findChild<QWidget*>(QStringLiteral("calendarSwitchRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("calendarCaption"))->text(), QStringLiteral("Feeds · Subscription"));
    EXPECT_EQ(choiceSwitch(&view, QStringLiteral("holidays"))->accessibleName(), QStringLiteral("Holidays, Feeds, calendar"));
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("calendarsSection"))->isVisibleTo(&view));
    // No access to task lists: neither their section nor the sentence that there are none.
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("taskListsSection")), nullptr);
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("noTaskLists")), nullptr);
}

// A calendar whose items cannot be read says why on its own row, in the store's words, wrapped and
// whole at a narrow width; the sentence goes once the calendar can be read again.
TEST_F(CalendarAccessViewTest, ACalendarThatCannotBeReadSaysWhyOnItsRow)
{
    launch();
    auto store = std::make_unique<vantorel::testing::FakeCalendarStore>();
    auto* fake = store.get();
    const QString reason = QStringLiteral(
        "Failed to connect to the server <b>caldav.example.com</b>: the certificate has expired, so the calendar "
        "cannot be read until it is renewed.");
    fake->eventCalendars = { { "team", "Team", "Work account", false, true, std::nullopt, reason },
        { "home", "Home", "Personal", false, true } };
    CalendarService service(
        std::move(store), std::make_unique<vantorel::testing::FakeSystemHandoff>(), defaults, wall, desktopNames);
    QCoro::waitFor(service.refresh());
    CalendarAccessView view(service, app->model, defaults, &files);
    view.setFixedWidth(420);
    view.show();
    QApplication::processEvents();
    const auto rowOf = [&](const char* id) -> CalendarSwitchRow* {
        for (auto* row : view.findChildren<CalendarSwitchRow*>())
            if (row->property("calendarId").toString() == QLatin1String(id)) return row;
        return nullptr;
    };
    ASSERT_NE(rowOf("team"), nullptr);
    QLabel* note = rowOf("team")->unreadable();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), reason);
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    EXPECT_TRUE(note->isVisibleTo(&view));
    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "the sentence is cut";
    EXPECT_TRUE(rowOf("team")->rect().contains(note->geometry()));
    EXPECT_EQ(choiceSwitch(&view, QStringLiteral("team"))->accessibleDescription(), reason);
    ASSERT_NE(rowOf("home"), nullptr);
    EXPECT_EQ(rowOf("home")->unreadable(), nullptr);

    fake->eventCalendars[0].unreadableReason.reset();
    QCoro::waitFor(service.refresh());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the rows built before
    ASSERT_NE(rowOf("team"), nullptr);
    EXPECT_EQ(rowOf("team")->unreadable(), nullptr);
}

// Files of the folder that are not read whole are named on their calendar's row with the reason:
// a file over the bound and an item cut short by one; past a few, how many more there are.
TEST_F(CalendarAccessViewTest, FilesNotReadWholeAreNamedOnTheirCalendarsRow)
{
    writeFolder();
    const auto put = [&](const QString& name, const QByteArray& text) {
        QFile f(root + QStringLiteral("/work/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    {
        QFile f(root + QStringLiteral("/work/year.ics"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(40 * 1024 * 1024));
    }
    QByteArray excluded = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:x\r\n"
                          "DTSTART:20260101T100000Z\r\nRRULE:FREQ=HOURLY\r\n";
    for (int n = 0; n <= 10'000; ++n)
        excluded += "EXDATE:" + QDateTime(QDate(2026, 1, 1), QTime(10, 0), QTimeZone::utc()).addSecs(3600 * n)
            .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1() + "\r\n";
    put(QStringLiteral("series.ics"), excluded + "END:VEVENT\r\nEND:VCALENDAR\r\n");
    launch();
    openCalendars();
    const auto noteOf = [&](const char* id) -> QString {
        for (auto* row : access().findChildren<CalendarSwitchRow*>())
            if (row->property("calendarId").toString() == QLatin1String(id) && row->isVisibleTo(&access()))
                return row->unreadable() ? row->unreadable()->text() : QStringLiteral("<no note>");
        return QStringLiteral("<no row>");
    };
    EXPECT_EQ(noteOf("events/work"),
        QStringLiteral("work/series.ics is read without one of its items, which excludes more than 10,000 dates.\n"
                       "work/year.ics is not read: it is larger than 32 MiB."));
    EXPECT_EQ(noteOf("events/team"), QStringLiteral("<no note>"));

    for (const char* name : { "a.ics", "b.ics", "c.ics" })
        put(QString::fromLatin1(name), "not a calendar");
    settleAll();
    QCoro::waitFor(app->model.refresh());
    settleAll();
    const QStringList lines = noteOf("events/work").split(u'\n');
    EXPECT_EQ(lines, (QStringList { "work/a.ics is not read: it is not an iCalendar file.",
                         "work/b.ics is not read: it is not an iCalendar file.",
                         "work/c.ics is not read: it is not an iCalendar file.",
                         "2 more files are not read whole." }));
}

// Granting access from its row reads the calendars again: the sentence for an empty folder shows
// without another refresh.
TEST_F(CalendarAccessViewTest, AnAccessRequestRefreshesTheLists)
{
    QDir(root).removeRecursively();
    launch();
    openCalendars();
    EXPECT_FALSE(shown("noCalendarsOrLists"));
    QPushButton* allow = requestButton(named<CalendarPermissionRow>(&access(), "calendar-permission"));
    ASSERT_TRUE(allow->isVisibleTo(&access()));
    click(allow);
    EXPECT_TRUE(test::waitUntil([&] { return shown("noCalendarsOrLists"); }));
    // The request's own read of the calendars ends before the service goes.
    EXPECT_TRUE(test::waitUntil([&] { return !app->calendar.requestingCalendars(); }));
    settleAll();
}

TEST_F(CalendarAccessViewTest, SubscriptionAddressesDecideTheButtonAndTheSecureNote)
{
    launch();
    openCalendars();
    SubscriptionSheet& sheet = openSheet();
    EXPECT_EQ(sheet.editor()->title(), QStringLiteral("Subscribe to a calendar"));
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    const QString copy = QStringLiteral("Copy address & open Calendar");
    named<QLineEdit>(&sheet, "calendarAddress")->setText(QStringLiteral("https://example.com/cal.ics"));
    EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Copy address && open Calendar")); // no mnemonic
    const struct {
        const char* address;
        bool accepted;
        const char* label;
        bool secure;
    } cases[] = {
        { "webcal://example.com/cal.ics", true, "Open in Calendar", false },
        { "webcals://example.com/cal.ics", true, nullptr, true },
        { "https://example.com/cal.ics", true, nullptr, true },
        { "  https://example.com/cal.ics  ", true, nullptr, true },
        { "http://example.com/cal.ics", false, nullptr, false },
        { "ftp://example.com/cal.ics", false, nullptr, false },
        { "https://user@example.com/cal.ics", false, nullptr, false },
        { "https://user:secret@example.com/cal.ics", false, nullptr, false },
        { "https://example.com/my cal.ics", false, nullptr, false },
        { "https://example.com/cal.ics#week", false, nullptr, false },
        { "https:///cal.ics", false, nullptr, false },
        { "", false, nullptr, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        named<QLineEdit>(&sheet, "calendarAddress")->setText(QString::fromUtf8(c.address));
        EXPECT_EQ(sheet.primaryButton()->isEnabled(), c.accepted);
        EXPECT_EQ(sheet.primaryButton()->accessibleName(), c.label ? QString::fromUtf8(c.label) : copy);
        const auto* secure = sheet.findChild<QLabel*>(QStringLiteral("secureAddressNote"));
        ASSERT_NE(secure, nullptr);
        EXPECT_EQ(secure->isVisibleTo(&sheet), c.secure);
        EXPECT_EQ(access().address(), QString::fromUtf8(c.address));
        // Return in the field is the primary button: with a refused address it does nothing.
        if (!c.accepted) {
            QTest::keyClick(named<QLineEdit>(&sheet, "calendarAddress"), Qt::Key_Return);
            EXPECT_TRUE(app->handoff->openedWithApplication.isEmpty());
            EXPECT_TRUE(app->handoff->clipboard.isEmpty());
            EXPECT_NE(subscriptionSheet(), nullptr);
        }
    }
}

TEST_F(CalendarAccessViewTest, AWebcalAddressOpensInCalendarOnceAndClosesTheSheet)
{
    launch();
    openCalendars();
    SubscriptionSheet& sheet = openSheet();
    QTest::keyClicks(named<QLineEdit>(&sheet, "calendarAddress"), QStringLiteral("webcal://example.com/team.ics"));
    // Return twice in quick succession hands the address over once.
    QTest::keyClick(named<QLineEdit>(&sheet, "calendarAddress"), Qt::Key_Return);
    QTest::keyClick(named<QLineEdit>(&sheet, "calendarAddress"), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(app->handoff->openedWithApplication.size(), 1);
    EXPECT_EQ(app->handoff->openedWithApplication[0], QList<QUrl> { QUrl(QStringLiteral("webcal://example.com/team.ics")) });
    EXPECT_TRUE(test::waitUntil([&] { return subscriptionSheet() == nullptr; }));
    EXPECT_EQ(access().address(), QString());
    EXPECT_FALSE(access().opening());
    EXPECT_EQ(label("handoffStatus")->text(),
        QStringLiteral("Finish subscribing in Calendar, then return here and choose the new calendar."));
    EXPECT_TRUE(label("handoffStatus")->isVisibleTo(&access()));
    // Opened again, the sheet starts empty.
    EXPECT_EQ(named<QLineEdit>(&openSheet(), "calendarAddress")->text(), QString());
}

TEST_F(CalendarAccessViewTest, AnHttpsAddressIsCopiedAndAFailureKeepsTheSheetWithTheSentence)
{
    launch();
    openCalendars();
    app->handoff->applicationStarts = false;
    SubscriptionSheet& sheet = openSheet();
    named<QLineEdit>(&sheet, "calendarAddress")->setText(QStringLiteral("webcals://example.com/team.ics"));
    click(sheet.primaryButton());
    EXPECT_EQ(app->handoff->clipboard, QStringLiteral("https://example.com/team.ics"));
    ASSERT_EQ(subscriptionSheet(), &sheet);
    const QString failure = QStringLiteral("Could not open Calendar: It did not start.");
    EXPECT_EQ(sheet.errorLabel()->text(), failure);
    EXPECT_TRUE(sheet.errorLabel()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.errorLabel()->textFormat(), Qt::PlainText);
    // Said in the sheet alone: not on the page under it, nor to the other pages.
    EXPECT_FALSE(label("calendarError")->isVisibleTo(&access()));
    EXPECT_FALSE(label("handoffFailure")->isVisibleTo(&access()));
    EXPECT_EQ(app->calendar.error(), std::nullopt);
    EXPECT_TRUE(sheet.primaryButton()->isEnabled()); // the user may correct it and try again

    // Cancel keeps the typed address for the next opening; the sentence goes with the sheet.
    click(sheet.cancelButton());
    EXPECT_TRUE(test::waitUntil([&] { return subscriptionSheet() == nullptr; }));
    EXPECT_EQ(access().address(), QStringLiteral("webcals://example.com/team.ics"));
    SubscriptionSheet& again = openSheet();
    EXPECT_EQ(named<QLineEdit>(&again, "calendarAddress")->text(), QStringLiteral("webcals://example.com/team.ics"));
    EXPECT_FALSE(again.errorLabel()->isVisibleTo(&again));

    // Failed again, then it works: the sheet closes with the guidance on the page.
    click(again.primaryButton());
    ASSERT_TRUE(again.errorLabel()->isVisibleTo(&again));
    app->handoff->applicationStarts = true;
    click(again.primaryButton());
    EXPECT_TRUE(test::waitUntil([&] { return subscriptionSheet() == nullptr; }));
    EXPECT_TRUE(label("handoffStatus")->isVisibleTo(&access()));
    EXPECT_EQ(app->calendar.error(), std::nullopt);
}

TEST_F(CalendarAccessViewTest, AChosenFileGoesToTheCalendarApplicationAndACancelChangesNothing)
{
    launch();
    openCalendars();
    const QString file = dir.path() + QStringLiteral("/holidays.ics");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    }

    // Cancelled: nothing is handed over and nothing is said.
    click(named<QAbstractButton>(&access(), "importRow"));
    ASSERT_TRUE(files.isOpen());
    EXPECT_EQ(files.requests.last().filterPattern, QStringLiteral("*.ics"));
    EXPECT_FALSE(files.requests.last().save);
    files.cancel();
    QApplication::processEvents();
    EXPECT_TRUE(app->handoff->openedWithApplication.isEmpty());
    EXPECT_FALSE(label("calendarError")->isVisibleTo(&access()));
    EXPECT_FALSE(label("handoffFailure")->isVisibleTo(&access()));

    click(named<QAbstractButton>(&access(), "importRow"));
    ASSERT_TRUE(files.isOpen());
    files.answer(file);
    QApplication::processEvents();
    ASSERT_EQ(app->handoff->openedWithApplication.size(), 1);
    EXPECT_EQ(app->handoff->openedWithApplication[0], QList<QUrl> { QUrl::fromLocalFile(file) });
    EXPECT_EQ(label("handoffStatus")->text(),
        QStringLiteral("Finish importing in Calendar. Imported events appear here when Calendar finishes syncing."));
}

// A hand-off that fails says so under the rows that offer them, in red and selectable, and
// nowhere else; one that works clears it, and so does leaving the page.
TEST_F(CalendarAccessViewTest, FailedHandOffsSayWhyWhereTheyWerePressed)
{
    launch();
    openCalendars();
    // A sentence the service holds for everyone stays as it is.
    QCoro::waitFor(app->calendar.completeReminder(AlertOccurrence()));
    const auto standing = app->calendar.error();
    ASSERT_TRUE(standing.has_value());
    const QString file = dir.path() + QStringLiteral("/holidays.ics");
    struct Case {
        const char* row;
        std::function<void()> prepare;
        const char* sentence;
    };
    const Case cases[] = {
        { "addAccountRow", [] {}, "Could not open Online Accounts. Open Settings → Online Accounts to add your calendar account." },
        // The desktop's reason: the application did not start, or went since the page was shown.
        { "openCalendarRow", [&] { app->handoff->applicationStarts = false; }, "Could not open Calendar: It did not start." },
        { "openTasksRow", [&] { app->handoff->calendarApplication = std::nullopt; },
            "Could not open the tasks app: No application was found for it." },
        { "openCalendarRow", [&] {
             app->handoff->applicationStarts = true;
             app->handoff->calendarApplication = QStringLiteral("calendar.desktop");
         },
            nullptr },
        { "importRow", [&] { app->handoff->openError = QStringLiteral("It refused."); }, "Could not open Calendar: It refused." },
        { "importRow", [&] { app->handoff->openError.reset(); }, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        c.prepare();
        click(named<QAbstractButton>(&access(), c.row));
        // The import asks for its file first.
        if (files.isOpen()) {
            files.answer(file);
            QApplication::processEvents();
        }
        QLabel* failure = label("handoffFailure");
        EXPECT_EQ(failure->isVisibleTo(&access()), c.sentence != nullptr);
        if (c.sentence) {
            EXPECT_EQ(failure->text(), QString::fromUtf8(c.sentence));
        }
        EXPECT_EQ(failure->textFormat(), Qt::PlainText);
        EXPECT_TRUE(failure->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_EQ(app->calendar.error(), standing);
    }
    EXPECT_EQ(app->handoff->startedApplications.last(), QStringLiteral("calendar.desktop"));

    // Failed, then the user goes to another page and back: the sentence went with the visit.
    app->handoff->applicationStarts = false;
    click(named<QAbstractButton>(&access(), "openCalendarRow"));
    ASSERT_TRUE(label("handoffFailure")->isVisibleTo(&access()));
    dashboard().setSelection(Destination::reminders);
    QApplication::processEvents();
    dashboard().setSelection(Destination::calendars);
    QApplication::processEvents();
    EXPECT_FALSE(label("handoffFailure")->isVisibleTo(&access()));
}

// Each hand-off is offered only where the desktop has something to take it; an application
// installed meanwhile is offered when the page is shown again.
TEST_F(CalendarAccessViewTest, EachHandOffIsOfferedOnlyWhereTheDesktopCanTakeIt)
{
    using App = SystemHandoff::Application;
    struct Case {
        const char* name;
        bool accounts;
        QList<App> absent;
        bool takesFiles;
        QStringList rows; // shown, in order
    };
    const Case cases[] = {
        { "everything", true, {}, true, { "addAccountRow", "subscribeRow", "importRow", "openCalendarRow", "openTasksRow" } },
        { "a calendar application that takes no files", true, {}, false,
            { "addAccountRow", "subscribeRow", "openCalendarRow", "openTasksRow" } },
        { "no calendar application", true, { App::calendar }, true, { "addAccountRow", "openTasksRow" } },
        { "no tasks application", false, { App::tasks }, true, { "subscribeRow", "importRow", "openCalendarRow" } },
        { "nothing", false, { App::calendar, App::tasks }, true, {} },
    };
    launch();
    openCalendars();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->handoff->onlineAccounts = c.accounts;
        app->handoff->absent = c.absent;
        app->handoff->takesFiles = c.takesFiles;
        dashboard().setSelection(Destination::today);
        QApplication::processEvents();
        dashboard().setSelection(Destination::calendars);
        QApplication::processEvents();
        QStringList shown;
        QStringList dividers;
        auto* group = named<InsetGroup>(&access(), "addCalendarsGroup");
        for (int i = 0; i < group->rows()->count(); ++i) {
            QWidget* w = group->rows()->itemAt(i)->widget();
            if (!w || !w->isVisibleTo(&access())) continue;
            dividers.append(qobject_cast<RowDivider*>(w) ? QStringLiteral("-") : w->objectName());
            if (!qobject_cast<RowDivider*>(w)) shown.append(w->objectName());
        }
        EXPECT_EQ(shown, c.rows);
        // One divider between each two rows shown, none at either end.
        EXPECT_EQ(dividers, c.rows.isEmpty() ? QStringList() : c.rows.join(QStringLiteral(",-,")).split(u','));
        // With nothing to offer, no section.
        EXPECT_EQ(group->isVisibleTo(&access()), !c.rows.isEmpty());
    }
}

TEST_F(CalendarAccessViewTest, WithoutOnlineAccountsSettingsNoRowOffersThem)
{
    launch();
    app->handoff->onlineAccounts = false;
    openCalendars();
    EXPECT_FALSE(named<QAbstractButton>(&access(), "addAccountRow")->isVisibleTo(&access()));
    for (const char* row : { "subscribeRow", "importRow", "openCalendarRow", "openTasksRow" })
        EXPECT_TRUE(named<QAbstractButton>(&access(), row)->isVisibleTo(&access())) << row;
}

TEST_F(CalendarAccessViewTest, ACalendarsOwnAlertTimesAreStoredUnderItsIdentifier)
{
    writeFolder();
    launch();
    openCalendars();
    const QString work = idOf(QStringLiteral("Work"));
    CalendarTimingControl* timing = timingControl(&access(), work);
    ASSERT_NE(timing, nullptr);
    timing->open();
    ASSERT_NE(timing->popover(), nullptr);
    EXPECT_EQ(timing->popover()->titleLabel()->text(), QStringLiteral("Work"));
    click(named<QCheckBox>(timing->popover(), "ownTimes"));
    EXPECT_TRUE(app->model.rules().value().calendarLeadMinutes.contains(work));
    timing->close();
}

// A long run without a space, as names from outside are, may break between any two of its
// characters (never inside one); words and ordinary names keep breaking between words only.
TEST(ShownNames, LongRunsMayBreakBetweenCharacters)
{
    const QChar mark(0x200B);
    const QString thirty(30, u'x');
    const QString accented = QString::fromUtf8("e\u0301");
    QString accentedRun;
    QString accentedBroken;
    for (int i = 0; i < 31; ++i) {
        accentedRun += accented;
        accentedBroken += (i ? QString(mark) : QString()) + accented;
    }
    QString broken;
    for (int i = 0; i < 31; ++i) broken += (i ? QStringLiteral("\u200By") : QStringLiteral("y"));
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        { QStringLiteral("Your meetings will alert you."), QStringLiteral("Your meetings will alert you.") },
        { thirty + QStringLiteral(" is short enough"), thirty + QStringLiteral(" is short enough") },
        { QStringLiteral("a ") + QString(31, u'y') + QStringLiteral(" b"), QStringLiteral("a ") + broken + QStringLiteral(" b") },
        { accentedRun, accentedBroken },
        { QString(), QString() },
    };
    for (const auto& c : cases) EXPECT_EQ(DashboardTexts::wrappable(c.text), c.shown) << c.text.toStdString();
}

} // namespace
} // namespace vantorel::test
