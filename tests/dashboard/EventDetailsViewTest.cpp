/*
 * Drives the event details sheet through the dashboard fixture. Each test writes calendar events
 * or tasks into the fixture's folder, opens the window, finds an occurrence in the model's
 * upcoming or filtered lists, and opens its sheet with details(). It then reads the sheet's
 * children by object name, presses its buttons, and compares the result with what the model's rule
 * store holds. That ties each widget of the sheet to a field of the stored per-event override.
 * Replies of the fake web service and of the fake link opener can be held, so tests can check the
 * sheet while an answer is still outstanding.
 */
#include "CloudDashboardFixture.h"
#include "alert/JoinFailureDialog.h"
#include "app/AppModel.h"
#include "dashboard/AlertTimesEditor.h"
#include "dashboard/AlertTimesRows.h"
#include "dashboard/DashboardTexts.h"
#include "platform/DesktopNames.h"
#include "sources/AlertRuleStore.h"
#include "support/KitPalette.h"
#include "support/Named.h"
#include "support/TestPrinters.h"
#include "support/TextContrast.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

// The three meeting links that writeThreeLinkMeeting puts in the description, in this order. Join
// buttons, picker entries, the opener's record and the clipboard are all compared against them.
const QString meet = QStringLiteral("https://meet.google.com/abc-defg-hij");
const QString zoom = QStringLiteral("https://zoom.us/j/123456789");
const QString teams = QStringLiteral("https://teams.microsoft.com/l/meetup-join/x");

// Helpers that write calendar data under root and look up occurrences and widgets. Lookups return
// an empty value or nullptr instead of stopping the test; only upcoming() also records a failure.
class EventDetailsTest : public CloudDashboardFixture {
protected:
    // A meeting with three links in its description and none in its title.
    void writeThreeLinkMeeting()
    {
        // Both the title and the notes carry a URL that is not one of the three meeting links, so
        // tests can show that only those three become join rows. The location holds markup to show
        // that labels display it literally.
        writeEvent(QStringLiteral("review"), QStringLiteral("Review https://title.example.org/not-a-link"), T + 3600,
            T + 5400,
            QStringLiteral("LOCATION:Room 4 <b>north</b>\r\nDESCRIPTION:Agenda https://docs.example.org/a\\n") + meet
                + u' ' + zoom + u' ' + teams + QStringLiteral("\r\n"));
    }

    // A task due in an hour, in its own task list.
    void writeTask(const QString& uid, const QString& summary)
    {
        // The task goes in a chores subfolder so it sits in its own task list. mkpath also
        // succeeds when the folder already exists, so a second task reuses it.
        QDir().mkpath(root + QStringLiteral("/chores"));
        QFile file(root + QStringLiteral("/chores/") + uid + QStringLiteral(".ics"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A minimal VTODO whose due time is 3600 seconds after T, with CRLF line ends, written as
        // UTF-8.
        file.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:%1\r\nSUMMARY:%2\r\nDUE:%3\r\n"
                                  "END:VTODO\r\nEND:VCALENDAR\r\n")
                       .arg(uid, summary, stamp(T + 3600))
                       .toUtf8());
    }

    // Searches the upcoming list and then the filtered one, so an occurrence in either list is
    // found. It returns the first with exactly this title, or a default occurrence after a
    // non-fatal failure, which is why callers then assert on the sheet they get.
    AlertOccurrence upcoming(const QString& title)
    {
        for (const AlertOccurrence& o : app->model.upcoming() + app->model.filteredUpcoming())
            if (o.title == title) return o;
        ADD_FAILURE() << "no upcoming " << title.toStdString();
        return {};
    }

    // The same search as upcoming() but without recording a failure, so a test can wait for an
    // occurrence to leave both lists.
    bool has(const QString& title)
    {
        for (const AlertOccurrence& o : app->model.upcoming() + app->model.filteredUpcoming())
            if (o.title == title) return true;
        return false;
    }

    // Finds a child by object name anywhere below the view. A null view gives nullptr, so a failed
    // details() shows up as a null check rather than a crash.
    template <class W> W* child(EventDetailsView* view, const char* name)
    {
        return view ? view->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    }
    // Empty unless the label exists and would be visible when the view is shown. A hidden reason
    // or error line therefore reads as empty, not as its old text.
    QString labelText(EventDetailsView* view, const char* name)
    {
        auto* label = child<QLabel>(view, name);
        return label && label->isVisibleTo(view) ? label->text() : QString();
    }

    // Reads the override stored under the occurrence's event key directly from the rule store,
    // bypassing the sheet. No entry gives nullopt, which tests expect whenever nothing should be
    // stored.
    std::optional<EventAlertOverride> stored(const AlertOccurrence& event)
    {
        const auto& overrides = app->model.rules().value().overrides;
        const auto found = overrides.constFind(event.eventKey());
        if (found == overrides.constEnd()) return std::nullopt;
        return *found;
    }
};

TEST_F(EventDetailsTest, FactsAndLinksComeFromTheOccurrenceOnly)
{
    writeThreeLinkMeeting();
    // With private titles switched on, rows hide titles; the title check below proves the sheet
    // ignores that setting.
    defaults.setBool(SettingsKeys::privateTitles, true);
    openWindow();
    const AlertOccurrence review = upcoming(QStringLiteral("Review https://title.example.org/not-a-link"));
    ASSERT_EQ(review.meetingLinks().size(), 3);
    EventDetailsView* view = details(review);
    ASSERT_NE(view, nullptr);

    // The real title, as plain text, although rows hide titles.
    EXPECT_EQ(labelText(view, "eventTitle"), review.title);
    // Every label with text must use plain text format, so the location's <b> markup is shown as
    // characters and not rendered.
    for (auto* label : view->findChildren<QLabel*>())
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    EXPECT_EQ(labelText(view, "eventLocationText"), QStringLiteral("Room 4 <b>north</b>"));
    EXPECT_EQ(labelText(view, "eventSource"), review.source);

    // One row per meeting link, in order, with its numbered title; nothing from the title or notes.
    const QStringList links { meet, zoom, teams };
    // A numbered title uses only the link's host: the second link, the zoom one, gives "Join 2.
    // zoom.us".
    const QStringList titles { "Join 1. meet.google.com", "Join 2. zoom.us", "Join 3. teams.microsoft.com" };
    for (int i = 0; i < 3; ++i) {
        // Buttons carry one-based numbers, joinLink1 to joinLink3 and copyLink1 to copyLink3.
        auto* join = child<QPushButton>(view, ("joinLink" + std::to_string(i + 1)).c_str());
        auto* copy = child<QPushButton>(view, ("copyLink" + std::to_string(i + 1)).c_str());
        ASSERT_NE(join, nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(join->accessibleName(), titles[i]);
        EXPECT_EQ(copy->text(), QStringLiteral("Copy link"));
        EXPECT_EQ(copy->accessibleName(), QStringLiteral("Copy meeting link %1").arg(i + 1));
    }
    // A fourth join row would mean a URL from the title or the notes was taken as a meeting link.
    EXPECT_EQ(child<QPushButton>(view, "joinLink4"), nullptr);

    child<QPushButton>(view, "joinLink2")->click();
    QApplication::processEvents();
    // Join goes through the fake opener, which records every URL it is asked to open.
    EXPECT_EQ(opener.opened, QStringList { zoom });
    // The clipboard is set to other text first, so the next check proves that Copy wrote the link.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    child<QPushButton>(view, "copyLink3")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), teams);
    EXPECT_NE(openSheet(), nullptr) << "joining or copying closed the sheet";

    // The preferred-link picker: automatic, then the links by their numbered titles.
    auto* picker = child<QComboBox>(view, "preferredLinkPicker");
    ASSERT_NE(picker, nullptr);
    QStringList entries;
    // Each entry is read as text=data. Automatic has empty data, which is how a saved choice of no
    // preferred link differs from a real link.
    for (int i = 0; i < picker->count(); ++i)
        entries << picker->itemText(i) + u'=' + picker->itemData(i).toString();
    EXPECT_EQ(entries, (QStringList { "Automatic=", "1. meet.google.com=" + meet, "2. zoom.us=" + zoom,
                           "3. teams.microsoft.com=" + teams }));
    auto* priority = child<QComboBox>(view, "priorityPicker");
    QStringList priorities;
    // The data values are the priority names kept in the override. Index 0 is Automatic, and a
    // later test selects index 0 to clear the priority.
    for (int i = 0; i < priority->count(); ++i)
        priorities << priority->itemText(i) + u'=' + priority->itemData(i).toString();
    EXPECT_EQ(priorities, (QStringList { "Automatic=automatic", "Informational=informational", "Gentle reminder=gentle",
                              "Time-sensitive=timeSensitive", "High priority=urgent" }));
}

TEST_F(EventDetailsTest, OneLinkOrNoneShowsNoLinkPicker)
{
    // One event has its only link in the location; the other has no link at all.
    writeEvent(QStringLiteral("one"), QStringLiteral("One link"), T + 3600, T + 5400, QStringLiteral("LOCATION:") + meet + "\r\n");
    writeEvent(QStringLiteral("none"), QStringLiteral("No link"), T + 3600, T + 5400);
    openWindow();
    EventDetailsView* one = details(upcoming(QStringLiteral("One link")));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(child<QPushButton>(one, "joinLink1"), nullptr);
    // A single link has nothing to be told apart from: no number.
    EXPECT_EQ(child<QPushButton>(one, "joinLink1")->accessibleName(), QStringLiteral("Join meet.google.com"));
    EXPECT_EQ(child<QPushButton>(one, "joinLink2"), nullptr);
    // Named like the other sheets.
    EXPECT_EQ(one->window()->windowTitle(), QStringLiteral("Event details"));
    EXPECT_EQ(child<QComboBox>(one, "preferredLinkPicker"), nullptr);
    // cancel() closes this sheet, and processing events lets it close before details() opens the
    // next one.
    one->cancel();
    QApplication::processEvents();
    EventDetailsView* none = details(upcoming(QStringLiteral("No link")));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(child<QPushButton>(none, "joinLink1"), nullptr);
    EXPECT_EQ(child<QComboBox>(none, "preferredLinkPicker"), nullptr);
}

// The desktop turns dark or light with the sheet open: its texts, the links to join among them,
// take the new colours at once.
TEST_F(EventDetailsTest, TheSheetFollowsAChangeOfTheColourSchemeAtOnce)
{
    writeThreeLinkMeeting();
    // Each named pair of palettes opens the window in the "from" palette and switches to the "to"
    // palette while the sheet is open.
    for (const auto& change : KitPalette::switches()) {
        SCOPED_TRACE(change.name);
        QApplication::setPalette(change.from);
        openWindow();
        EventDetailsView* view
            = details(upcoming(QStringLiteral("Review https://title.example.org/not-a-link")));
        ASSERT_NE(view, nullptr);
        // The sheet is made 1400 pixels tall so the join rows are laid out. The check below
        // requires joinLink1 to be among the measured texts.
        view->window()->resize(view->window()->width(), 1400);
        QApplication::processEvents();
        QApplication::setPalette(change.to);
        QApplication::processEvents();
        // Measures the texts in the sheet's window against their backgrounds in the new palette,
        // listing what was measured and what was found unreadable.
        const TextContrast texts = TextContrast::of(view->window());
        EXPECT_TRUE(texts.measured.contains(QStringLiteral("joinLink1")))
            << texts.measured.join(u' ').toStdString();
        EXPECT_TRUE(texts.unreadable.isEmpty()) << texts.unreadable.join(u'\n').toStdString();
        view->cancel();
        QApplication::processEvents();
        window.reset();
    }
    // Puts the light palette back so later tests do not start in the last switch's target palette.
    QApplication::setPalette(KitPalette::light());
}

// The time under the title: the start, and where the event ends after it, the end (its time
// alone on the same day) and how long it lasts.
TEST(EventDetailsTimeLine, StartEndAndDuration)
{
    // The default locale is saved and set to US English so month names and AM/PM match the
    // expected texts. It is restored after the loop.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QTimeZone utc = QTimeZone::utc();
    const TimePoint start = TimePoints::fromDateTime(QDateTime(QDate(2026, 12, 15), QTime(10, 0), utc));
    // When the end is missing, at the start or before it, only the start is shown. Otherwise the
    // end follows an en dash and the length follows a middle dot. An end on a later day repeats
    // the date: 86400 + 7200 seconds after 10:00 AM gives Dec 16, 12:00 PM and "1 day 2 hours".
    const struct {
        const char* name;
        std::optional<TimePoint> end;
        const char* text;
    } cases[] = {
        { "no end", std::nullopt, "Dec 15, 2026 10:00 AM" },
        { "an end at the start", start, "Dec 15, 2026 10:00 AM" },
        { "an end before the start", start - 60, "Dec 15, 2026 10:00 AM" },
        { "half an hour", start + 1800, "Dec 15, 2026 10:00 AM \u2013 10:30 AM \u00B7 30 minutes" },
        { "one hour", start + 3600, "Dec 15, 2026 10:00 AM \u2013 11:00 AM \u00B7 1 hour" },
        { "an hour and a half", start + 5400, "Dec 15, 2026 10:00 AM \u2013 11:30 AM \u00B7 1 hour 30 minutes" },
        { "one minute", start + 60, "Dec 15, 2026 10:00 AM \u2013 10:01 AM \u00B7 1 minute" },
        { "into the next day", start + 86400 + 7200,
            "Dec 15, 2026 10:00 AM \u2013 Dec 16, 2026 12:00 PM \u00B7 1 day 2 hours" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // date is 300 seconds before start, but every expected text begins at 10:00 AM, not 9:55
        // AM. So the line is built from scheduledDate, not from date.
        AlertOccurrence event { .id = QStringLiteral("e"), .title = QStringLiteral("Review"), .date = start - 300,
            .endDate = c.end, .source = QStringLiteral("Work"), .scheduledDate = start };
        // Narrow no-break spaces that locale formatting may put before AM/PM become plain spaces
        // before the texts are compared.
        EXPECT_EQ(EventDetailsView::timeLine(event, utc).replace(QChar(0x202F), u' '), QString::fromUtf8(c.text));
    }
    QLocale::setDefault(before);
}

TEST_F(EventDetailsTest, TheSavedChoicesBecomeTheStoredOverride)
{
    writeThreeLinkMeeting();
    openWindow();
    const AlertOccurrence review = upcoming(QStringLiteral("Review https://title.example.org/not-a-link"));
    const Url meetURL = *Url::parse(meet);
    const Url zoomURL = *Url::parse(zoom);
    // An override that sets every field. As the starting state, it shows that an untouched sheet
    // keeps it and that resetting every control removes it.
    const EventAlertOverride everything { .hidden = true, .leadMinutes = QList<qint64> { 5, 10 },
        .preferredMeetingURL = meetURL, .priority = AlertPriority::gentle };

    struct Case {
        const char* what;
        std::optional<EventAlertOverride> before;
        std::function<void(EventDetailsView*)> edit;
        std::optional<EventAlertOverride> after;
    };
    // pick selects the picker entry whose data equals the given value; click toggles a checkbox by
    // name. Each returns an edit to run on a view.
    auto pick = [this](const char* name, const QString& data) {
        return [this, name, data](EventDetailsView* v) {
            auto* box = child<QComboBox>(v, name);
            box->setCurrentIndex(box->findData(data));
        };
    };
    auto click = [this](const char* name) { return [this, name](EventDetailsView* v) { child<QCheckBox>(v, name)->click(); }; };
    // Each case stores its "before" override, applies its edit, saves, and expects its "after"
    // override; nullopt on either side means no entry under the event key. Switching custom times
    // on stores the times that apply at that moment, here { 0 }. A stored link the event lacks is
    // dropped even without any edit.
    const Case cases[] = {
        { "nothing changed, nothing stored", std::nullopt, {}, std::nullopt },
        { "priority", std::nullopt, pick("priorityPicker", "urgent"), EventAlertOverride { .priority = AlertPriority::urgent } },
        { "dismissed", std::nullopt, click("dismissSwitch"), EventAlertOverride { .hidden = true } },
        { "custom times switched on keep the times that apply now", std::nullopt, click("customTimesSwitch"),
            EventAlertOverride { .leadMinutes = QList<qint64> { 0 } } },
        { "custom times on, then off again", std::nullopt,
            [&](EventDetailsView* v) {
                click("customTimesSwitch")(v);
                click("customTimesSwitch")(v);
            },
            std::nullopt },
        { "preferred link", std::nullopt, pick("preferredLinkPicker", zoom),
            EventAlertOverride { .preferredMeetingURL = zoomURL } },
        { "an untouched override stays as it is", everything, {}, everything },
        { "every choice back to its default removes the override", everything,
            [&](EventDetailsView* v) {
                pick("priorityPicker", "automatic")(v);
                pick("preferredLinkPicker", "")(v);
                click("dismissSwitch")(v);
                click("customTimesSwitch")(v);
            },
            std::nullopt },
        { "a stored link the event no longer has loads as automatic and is cleared",
            EventAlertOverride { .hidden = true, .preferredMeetingURL = *Url::parse("https://zoom.us/j/999") }, {},
            EventAlertOverride { .hidden = true } },
        { "custom times kept, priority changed",
            EventAlertOverride { .leadMinutes = QList<qint64> { 15 } }, pick("priorityPicker", "informational"),
            EventAlertOverride { .leadMinutes = QList<qint64> { 15 }, .priority = AlertPriority::informational } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entry is removed and then reinserted in every round, so no case sees what the
        // previous case saved.
        AlertRules rules = app->model.rules().value();
        rules.overrides.remove(review.eventKey());
        if (c.before) rules.overrides.insert(review.eventKey(), *c.before);
        app->model.rules().setValue(rules);
        EventDetailsView* view = details(review);
        ASSERT_NE(view, nullptr);
        if (c.edit) c.edit(view);
        // Save must close the sheet every time, even when nothing changed.
        child<QPushButton>(view, "saveButton")->click();
        QApplication::processEvents();
        EXPECT_EQ(openSheet(), nullptr) << "Save left the sheet open";
        EXPECT_EQ(stored(review), c.after);
    }
}

TEST_F(EventDetailsTest, AlertTimesEditedInTheSheetAreStoredCleaned)
{
    writeThreeLinkMeeting();
    openWindow();
    const AlertOccurrence review = upcoming(QStringLiteral("Review https://title.example.org/not-a-link"));
    using Times = QList<qint64>;
    // An add step types text into the editor's minutes field and presses add. A remove step
    // presses the row button for that value, but only when the button exists and is enabled.
    struct Step {
        enum { add, remove } kind;
        QString text; // what is typed into the minutes field, for add
        qint64 value; // the row removed, for remove
    };
    // Stored times are shown without repeats and without anything above 1440 minutes. Removing a
    // row removes its value from the cleaned list, so { 10, 10, 5 } minus 10 saves { 5 }, and
    // typing 1441 adds nothing. The last row cannot be removed, so a stored [30, 30] keeps 30.
    const struct {
        const char* what;
        std::optional<Times> before; // the stored override's lead minutes; none: no override
        QList<Step> steps;
        QStringList rows; // shown after the steps
        Times after;
    } cases[] = {
        { "switched on: the times that apply now, then one added", std::nullopt, { { Step::add, "30", 0 } },
            { "At start time", "30 minutes before" }, { 0, 30 } },
        { "the same time twice is added once", std::nullopt, { { Step::add, "30", 0 }, { Step::add, "30", 0 } },
            { "At start time", "30 minutes before" }, { 0, 30 } },
        { "text that is no number is not added", std::nullopt, { { Step::add, "half", 0 }, { Step::add, "", 0 } },
            { "At start time" }, { 0 } },
        { "a stored [30, 30] shows one row that stays", Times { 30, 30 }, { { Step::remove, {}, 30 } },
            { "30 minutes before" }, { 30 } },
        { "removing one of two", Times { 5, 10 }, { { Step::remove, {}, 10 } }, { "5 minutes before" }, { 5 } },
        { "removing a repeated time removes it once from the clean list", Times { 10, 10, 5 },
            { { Step::remove, {}, 10 } }, { "5 minutes before" }, { 5 } },
        { "a time beyond a day is never shown, so the one beside it stays", Times { 2000, 15 },
            { { Step::remove, {}, 15 } }, { "15 minutes before" }, { 15 } },
        { "beyond a day is not added", Times { 15 }, { { Step::add, "1441", 0 } }, { "15 minutes before" }, { 15 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AlertRules rules = app->model.rules().value();
        rules.overrides.remove(review.eventKey());
        if (c.before) rules.overrides.insert(review.eventKey(), EventAlertOverride { .leadMinutes = *c.before });
        app->model.rules().setValue(rules);
        EventDetailsView* view = details(review);
        ASSERT_NE(view, nullptr);
        auto* custom = child<QCheckBox>(view, "customTimesSwitch");
        // The switch starts checked exactly when the case stored lead minutes.
        EXPECT_EQ(custom->isChecked(), c.before.has_value());
        // Cases without stored times switch custom times on here, which fills the editor with the
        // times that apply now, { 0 }.
        if (!custom->isChecked()) custom->click();
        auto* editor = child<AlertTimesEditor>(view, "alertTimesEditor");
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->isVisibleTo(view));
        for (const Step& step : c.steps) {
            if (step.kind == Step::add) {
                named<QLineEdit>(editor, "minutes")->setText(step.text);
                editor->addButton()->click();
            } else if (QToolButton* remove = alertTimeRemoveButton(editor, step.value); remove && remove->isEnabled()) {
                remove->click();
            }
            QApplication::processEvents();
        }
        EXPECT_EQ(alertTimeTexts(editor), c.rows);
        child<QPushButton>(view, "saveButton")->click();
        QApplication::processEvents();
        const auto saved = stored(review);
        ASSERT_TRUE(saved.has_value());
        // Only the lead minutes are compared, in their cleaned form, for example { 0, 30 } after
        // adding 30 to the starting time.
        EXPECT_EQ(saved->leadMinutes, std::optional(c.after));
    }
}

TEST_F(EventDetailsTest, TheSheetLoadsTheStoredChoicesAndCancelStoresNothing)
{
    writeThreeLinkMeeting();
    openWindow();
    const AlertOccurrence review = upcoming(QStringLiteral("Review https://title.example.org/not-a-link"));
    // dismissEvent creates the stored override. A priority and a preferred link are then added to
    // it, so the sheet has three choices to load.
    app->model.dismissEvent(review);
    const auto dismissed = stored(review);
    ASSERT_TRUE(dismissed.has_value());
    EventAlertOverride choices = *dismissed;
    choices.priority = AlertPriority::timeSensitive;
    choices.preferredMeetingURL = Url::parse(teams);
    // setEventOverride reports success, and the stored value must equal the choices exactly before
    // the sheet opens.
    ASSERT_TRUE(app->model.rules().setEventOverride(review, choices));
    const auto before = stored(review);
    ASSERT_EQ(before, choices);

    EventDetailsView* view = details(review);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(child<QCheckBox>(view, "dismissSwitch")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(view, "customTimesSwitch")->isChecked());
    EXPECT_EQ(child<QComboBox>(view, "priorityPicker")->currentData().toString(), QStringLiteral("timeSensitive"));
    EXPECT_EQ(child<QComboBox>(view, "preferredLinkPicker")->currentData().toString(), teams);
    EXPECT_EQ(labelText(view, "exclusionReasonText"), QStringLiteral("Alerts dismissed for this occurrence"));

    // The reason follows the stored rules, not the unsaved switch.
    child<QCheckBox>(view, "dismissSwitch")->click();
    EXPECT_EQ(labelText(view, "exclusionReasonText"), QStringLiteral("Alerts dismissed for this occurrence"));
    // Priority is changed as well, so Escape has two unsaved edits to discard.
    child<QComboBox>(view, "priorityPicker")->setCurrentIndex(0);
    QDialog* sheet = openSheet();
    // The sheet is made the active window before Escape is sent. The stored override must then
    // still equal the one read before the edits.
    QApplication::setActiveWindow(sheet);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(until([&] { return openSheet() == nullptr; }));
    EXPECT_EQ(stored(review), before);
    // Closing the sheet also clears the model's selected event.
    EXPECT_FALSE(app->model.selectedEvent().has_value());

    // Restored elsewhere while no sheet is open: the next sheet shows no reason.
    app->model.restoreEventAlerts(review);
    view = details(review);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(child<QLabel>(view, "exclusionReasonText")->isVisibleTo(view));
}

TEST_F(EventDetailsTest, EachKindOfItemGetsItsOwnButtons)
{
    writeEvent(QStringLiteral("sync"), QStringLiteral("Sync"), T + 3600, T + 5400);
    writeTask(QStringLiteral("bins"), QStringLiteral("Take out the bins"));
    launch();
    app->model.addReminder(QStringLiteral("Water the plants"), T + 7200, 0, QString());
    openWindow();
    AlertOccurrence cloud = upcoming(QStringLiteral("Sync"));
    // The Sync occurrence given a google: id and an account ID. It must get neither button, while
    // the plain Sync gets Open calendar.
    cloud.id = QStringLiteral("google:evt-1");
    cloud.accountID = QStringLiteral("uid-1");
    // Only a desktop calendar event offers Open calendar, and only a task offers Mark completed. A
    // reminder added through the model gets neither.
    const struct {
        const char* what;
        AlertOccurrence event;
        bool openCalendar;
        bool markCompleted;
    } cases[] = {
        { "calendar event", upcoming(QStringLiteral("Sync")), true, false },
        { "task", upcoming(QStringLiteral("Take out the bins")), false, true },
        { "reminder made here", upcoming(QStringLiteral("Water the plants")), false, false },
        { "cloud event", cloud, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventDetailsView* view = details(c.event);
        ASSERT_NE(view, nullptr);
        auto* open = child<QPushButton>(view, "openCalendarButton");
        auto* complete = child<QPushButton>(view, "markCompletedButton");
        EXPECT_EQ(open != nullptr, c.openCalendar);
        EXPECT_EQ(complete != nullptr, c.markCompleted);
        if (open) {
            // Button texts come from DashboardTexts for the current desktop, so these checks hold
            // whatever the desktop is.
            EXPECT_EQ(open->text(), DashboardTexts::openCalendarTitle(app->calendar.desktop()));
        }
        if (complete) {
            EXPECT_EQ(complete->text(), DashboardTexts::markCompleted(app->calendar.desktop()));
        }
        view->cancel();
        QApplication::processEvents();
    }
}

// A link waits while it opens; one that did not open is said as the alert says it, in a dialog over
// the sheet with the reason, what to do and that link to copy; the sheet stays.
TEST_F(EventDetailsTest, AJoinThatFailsSaysWhyWithTheLinkToCopy)
{
    writeThreeLinkMeeting();
    openWindow();
    EventDetailsView* view = details(upcoming(QStringLiteral("Review https://title.example.org/not-a-link")));
    ASSERT_NE(view, nullptr);
    // Returns the last visible join-failure dialog under the sheet's window. Dialogs that are
    // closed but not yet deleted are hidden, so they are skipped.
    const auto shownDialog = [view] {
        JoinFailureDialog* shown = nullptr;
        for (JoinFailureDialog* d : view->window()->findChildren<JoinFailureDialog*>())
            if (d->isVisible()) shown = d;
        return shown;
    };
    // A held opener leaves the open outstanding, so the button can be seen disabled until
    // release(false) answers with a failure.
    opener.hold = true;
    auto* second = child<QPushButton>(view, "joinLink2");
    second->click();
    EXPECT_FALSE(second->isEnabled());
    opener.release(false);
    QApplication::processEvents();
    EXPECT_TRUE(second->isEnabled());
    JoinFailureDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog is window modal, so it blocks only the sheet while it shows.
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->message()->text(), QStringLiteral("No application was found for it. Check that an app is available "
                                                        "to open this meeting link, then try again."));
    // The dialog shows the link the opener was last asked to open: the zoom link, since joinLink2
    // was pressed.
    EXPECT_EQ(dialog->address()->text(), opener.opened.last());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    dialog->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), opener.opened.last());
    dialog->close();
    // Posted deferred deletions are flushed so that a dialog deleted on close is gone before the
    // later checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(openSheet(), nullptr) << "the sheet stays";

    // An open that succeeds without being held must show no dialog.
    opener.hold = false;
    opener.result = true;
    child<QPushButton>(view, "joinLink1")->click();
    QApplication::processEvents();
    EXPECT_EQ(shownDialog(), nullptr);
    view->cancel();
    QApplication::processEvents();
}

// "Open your calendar app" is offered only where the desktop has one; one that went meanwhile says
// why in the sheet, under the button, and nowhere else; the next try that works clears it.
TEST_F(EventDetailsTest, OpeningTheCalendarAppSaysInTheSheetWhenItFails)
{
    writeEvent(QStringLiteral("sync"), QStringLiteral("Sync"), T + 3600, T + 5400);
    launch();
    openWindow();
    // Marking the calendar application absent before the sheet opens means the sheet never creates
    // the button.
    app->handoff->absent = { SystemHandoff::Application::calendar };
    EventDetailsView* none = details(upcoming(QStringLiteral("Sync")));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(child<QPushButton>(none, "openCalendarButton"), nullptr) << "no calendar application, no button";
    none->cancel();
    QApplication::processEvents();
    app->handoff->absent.clear();

    EventDetailsView* view = details(upcoming(QStringLiteral("Sync")));
    ASSERT_NE(view, nullptr);
    auto* open = child<QPushButton>(view, "openCalendarButton");
    auto* failure = child<QLabel>(view, "openCalendarFailure");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->isVisible());
    // Clearing calendarApplication after the sheet has opened makes the start fail while the
    // button still exists.
    app->handoff->calendarApplication = std::nullopt;
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(),
        QStringLiteral("Could not open ") + app->calendar.desktop().calendarApp() + QStringLiteral(": No application was found for it."));
    // The failure is shown only on the sheet; the calendar's shared error, which other pages read,
    // must stay empty.
    EXPECT_EQ(app->calendar.error(), std::nullopt) << "not for the other pages";

    // With an application set again, the next click starts it and hides the failure line.
    app->handoff->calendarApplication = QStringLiteral("calendar.desktop");
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_FALSE(failure->isVisible());
    EXPECT_EQ(app->handoff->startedApplications.last(), QStringLiteral("calendar.desktop"));
    view->cancel();
    QApplication::processEvents();
}

// Completion waits on the model's refresh, which waits on the account's: a held reply of the web
// service holds the answer until the test releases it.
TEST_F(EventDetailsTest, MarkCompletedWaitsDisabledAndALateAnswerActsOnItsOwnSheetOnly)
{
    writeTask(QStringLiteral("bins"), QStringLiteral("Take out the bins"));
    writeTask(QStringLiteral("post"), QStringLiteral("Post the letters"));
    openWindow();
    const AlertOccurrence bins = upcoming(QStringLiteral("Take out the bins"));
    const AlertOccurrence post = upcoming(QStringLiteral("Post the letters"));
    // Only the providers reply is held, so the first completion stays outstanding while the test
    // moves to another sheet. heldCount() above zero shows the request has reached the server.
    server.reply("GET", "/v1/calendar/providers", Reply::json(200, R"({"providers":[]})").held());

    EventDetailsView* first = details(bins);
    ASSERT_NE(first, nullptr);
    auto* complete = child<QPushButton>(first, "markCompletedButton");
    complete->click();
    EXPECT_FALSE(complete->isEnabled()) << "a second press would complete it twice";
    ASSERT_TRUE(until([&] { return server.heldCount() > 0; }));
    // Later refreshes (the folder's own change report) are answered at once.
    server.reply("GET", "/v1/calendar/providers", Reply::json(200, R"({"providers":[]})"));

    // The user leaves that sheet and opens another task's before the answer comes.
    first->cancel();
    QApplication::processEvents();
    EventDetailsView* second = details(post);
    ASSERT_NE(second, nullptr);
    // The reply is released while the second sheet is open. The bins task must leave both lists,
    // and the second sheet must stay open with its button still enabled.
    server.releaseHeld();
    ASSERT_TRUE(until([&] { return !has(QStringLiteral("Take out the bins")); }));
    QApplication::processEvents();
    ASSERT_NE(openSheet(), nullptr) << "the late answer closed another occurrence's sheet";
    EXPECT_EQ(openSheet()->findChild<EventDetailsView*>(), second);
    EXPECT_TRUE(child<QPushButton>(second, "markCompletedButton")->isEnabled());

    // On its own sheet, a completion closes it when done.
    server.reply("GET", "/v1/calendar/providers", Reply::json(200, R"({"providers":[]})").held());
    auto* secondComplete = child<QPushButton>(second, "markCompletedButton");
    secondComplete->click();
    EXPECT_FALSE(secondComplete->isEnabled());
    ASSERT_TRUE(until([&] { return server.heldCount() > 0; }));
    server.reply("GET", "/v1/calendar/providers", Reply::json(200, R"({"providers":[]})"));
    // Until the held reply is released, the second sheet stays open.
    EXPECT_NE(openSheet(), nullptr);
    server.releaseHeld();
    EXPECT_TRUE(until([&] { return openSheet() == nullptr; }));
}

TEST_F(EventDetailsTest, AFailedCompletionKeepsTheSheetOpenWithTheReason)
{
    writeTask(QStringLiteral("bins"), QStringLiteral("Take out the bins"));
    openWindow();
    const AlertOccurrence bins = upcoming(QStringLiteral("Take out the bins"));
    EventDetailsView* view = details(bins);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(child<QLabel>(view, "calendarError")->isVisibleTo(view));
    // Gone from the list since the sheet opened.
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/chores/bins.ics")));
    // The refresh drops the deleted task from the model while the sheet still shows it, so the
    // completion that follows fails.
    QCoro::waitFor(app->model.refresh());
    auto* complete = child<QPushButton>(view, "markCompletedButton");
    complete->click();
    // The button is enabled again once the attempt ends. The sheet stays open, and its error line
    // shows the calendar's error text.
    ASSERT_TRUE(until([&] { return complete->isEnabled(); }));
    EXPECT_NE(openSheet(), nullptr);
    EXPECT_TRUE(app->calendar.error().has_value());
    EXPECT_EQ(labelText(view, "calendarError"), app->calendar.error().value_or(QString()));
}

} // namespace
} // namespace vantorel::test
