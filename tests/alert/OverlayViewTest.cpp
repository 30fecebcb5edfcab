/*
 * Checks OverlayView, built straight from an Inputs bundle with the fixture's fake wall clock, a
 * shared AlertInteractionState, and the AlertFixture's defaults, display preferences, window
 * material and sound device. Parameterized tables check the time line, break countdown, footer,
 * private titles and action row; the row test compares the view's action model with the buttons it
 * shows. Other tests press controls and read the dialogs and popover they open, resize the view to
 * change its layout, and change settings, contrast, transparency or the desktop's colour scheme
 * after construction. Changes to the shared interaction state or the defaults reach a view that is
 * already built.
 */
#include "alert/OverlayView.h"

#include "alert/AlertButton.h"
#include "alert/AlertInteractionState.h"
#include "alert/AlertSoundPreferences.h"
#include "alert/AlertThemeEnvironment.h"
#include "alert/AlertThemePalette.h"
#include "alert/JoinFailureDialog.h"
#include "alert/NativeWindowMaterial.h"
#include "platform/UserDefaults.h"
#include "platform/linux/PortalDisplayPrefs.h"
#include "support/AlertFixture.h"
#include "support/FakeClock.h"
#include "support/FakeSettingsPortal.h"
#include "support/Patience.h"
#include "support/PrivateBus.h"
#include "support/TestPrinters.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

// The fake clock starts here, and item dates are relative to it.
constexpr TimePoint start = 800'000'000;

// Dereferences the parse result unchecked, so every text must parse.
Url link(const char* text)
{
    return *Url::parse(QString::fromUtf8(text));
}

class OverlayViewTest : public AlertFixture {
protected:
    // Frosted glass behind the alert: its backdrop holds a window material only then.
    static bool glass(const OverlayView& view) { return view.findChild<NativeWindowMaterial*>() != nullptr; }
    // The custom theme the alert hands down to its controls.
    static bool themed(const OverlayView& view) { return AlertThemeEnvironment::theme(&view).has_value(); }

    // Builds a view at the clock's current time with no-op callbacks. readyAt sets when Return
    // becomes available, so the default of start means no delay. Passing withCompletion as false
    // leaves completeReminder unset, for rows without completion.
    std::unique_ptr<OverlayView> make(
        AlertOccurrence alert, qint64 pending = 0, TimePoint readyAt = start, bool withCompletion = true)
    {
        OverlayView::Inputs inputs;
        inputs.alert = std::move(alert);
        inputs.pendingCount = pending;
        inputs.dismiss = [] {};
        inputs.join = [](Url) -> QCoro::Task<Fallible<>> { co_return Fallible<> {}; };
        inputs.snooze = [](qint64) {};
        inputs.snoozeUntil = [](TimePoint) {};
        if (withCompletion) inputs.completeReminder = []() -> QCoro::Task<bool> { co_return true; };
        inputs.shortcutReadyAt = readyAt;
        inputs.interaction = interaction;
        inputs.clock = &wall;
        inputs.defaults = &defaults;
    inputs.prefs = displayPrefs;
    inputs.material = &material;
    inputs.sound = &device;
        inputs.prefs = displayPrefs;
        inputs.material = &material;
        inputs.sound = &device;
        return std::make_unique<OverlayView>(std::move(inputs), wall.now());
    }

    // A calendar-style occurrence whose alert date is 120 s before eventStart and which is
    // scheduled at eventStart.
    static AlertOccurrence item(const QString& id, TimePoint eventStart = start)
    {
        return AlertOccurrence { .id = id,
            .title = QStringLiteral("Quarterly planning"),
            .date = eventStart - 120,
            .source = QStringLiteral("Work"),
            .scheduledDate = eventStart };
    }

    FakeClock wall { start };
    // Shared with every view the fixture makes, so a test changes break and completion state
    // through it and the view sees the change.
    std::shared_ptr<AlertInteractionState> interaction = std::make_shared<AlertInteractionState>();
    // The display settings the views are built with: the fixture's own unless a test brings the desktop's.
    const DisplayPrefs* displayPrefs = &prefs;
};

// offset is negative before the event start and positive after it.
struct TimingCase {
    const char* name;
    double offset; // now minus the event start
    QString text;
};
// gtest prints a parameter through PrintTo, so a failure shows the case name instead of raw bytes.
void PrintTo(const TimingCase& c, std::ostream* os)
{
    *os << c.name;
}

class TimingTable : public OverlayViewTest, public ::testing::WithParamInterface<TimingCase> { };

// The view is built at start, then handed the new time through update before the label is read.
TEST_P(TimingTable, TheTimeLineCountsTowardsAndPastTheStart)
{
    const TimingCase& c = GetParam();
    auto view = make(item(QStringLiteral("apple:E")));
    wall.set(start + c.offset);
    view->update(wall.now());
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("alertTimeLine"))->text(), c.text);
}

// Time before the start rounds up to whole seconds, so 125.2 s shows 2m 06s and 0.4 s shows 0m
// 01s. Minutes are not folded into hours: 7200 s is 120m 00s. The first minute from the start
// reads Starting now, and whole minutes count after that, with 119.9 s still 1 minute. The last
// lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Timing, TimingTable,
    ::testing::Values(TimingCase { "TwoMinutesAhead", -125.2, "Starts in 2m 06s" },
        TimingCase { "LastSecond", -0.4, "Starts in 0m 01s" },
        TimingCase { "TwoHoursAhead", -7200, "Starts in 120m 00s" },
        TimingCase { "AtTheStart", 0, "Starting now" }, TimingCase { "AlmostAMinute", 59.9, "Starting now" },
        TimingCase { "OneMinute", 60, "Started 1 minute ago" },
        TimingCase { "AlmostTwo", 119.9, "Started 1 minute ago" },
        TimingCase { "TwoMinutes", 120, "Started 2 minutes ago" }),
    [](const auto& info) { return std::string(info.param.name); });

// The reminder and break tones ignore the time. The upcoming tone counts minutes without a limit,
// so 6e7 s before the start is 1,000,000 minutes.
TEST_F(OverlayViewTest, RemindersAndBreaksHaveFixedTimeLines)
{
    auto view = make(item(QStringLiteral("custom:R")));
    EXPECT_EQ(view->timing(start, AlertTone::reminder), QStringLiteral("A little nudge, right on time."));
    EXPECT_EQ(
        view->timing(start, AlertTone::breakTime), QStringLiteral("Rest your eyes. Stretch. Take a breath."));
    // Times far beyond any calendar still print.
    EXPECT_EQ(view->timing(start - 6e7, AlertTone::upcoming), QStringLiteral("Starts in 1000000m 00s"));
}

struct BreakCase {
    const char* name;
    double left;
    QString text;
};
void PrintTo(const BreakCase& c, std::ostream* os)
{
    *os << c.name;
}

class BreakTable : public OverlayViewTest, public ::testing::WithParamInterface<BreakCase> { };

// setBreakEndsAt is called after the view is built, and the label already shows the new countdown
// with no update call.
TEST_P(BreakTable, ARunningBreakReplacesTheTimeLine)
{
    const BreakCase& c = GetParam();
    auto view = make(item(QStringLiteral("apple:E"), start + 600));
    interaction->setBreakEndsAt(start + c.left);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("alertTimeLine"))->text(), c.text);
}

// The remaining time rounds up, so 0.5 s shows 0m 01s. Zero or less reads as complete. 7325 s is
// 122m 05s, with no hours.
INSTANTIATE_TEST_SUITE_P(Break, BreakTable,
    ::testing::Values(BreakCase { "Full", 245, "Break · 4m 05s remaining" },
        BreakCase { "LastSecond", 0.5, "Break · 0m 01s remaining" },
        BreakCase { "Over", 0, "Your break is complete" },
        BreakCase { "LongOver", -30, "Your break is complete" },
        BreakCase { "Hours", 7325, "Break · 122m 05s remaining" }),
    [](const auto& info) { return std::string(info.param.name); });

// readyIn is how long after start Return becomes available.
struct FooterCase {
    const char* name;
    QString id;
    qint64 pending;
    double readyIn;
    QString text;
};
void PrintTo(const FooterCase& c, std::ostream* os)
{
    *os << c.name;
}

class FooterTable : public OverlayViewTest, public ::testing::WithParamInterface<FooterCase> { };

// The text footer() returns and the label on screen must agree.
TEST_P(FooterTable, TheFooterTellsTheQueueAndTheKeys)
{
    const FooterCase& c = GetParam();
    auto view = make(item(c.id), c.pending, start + c.readyIn);
    EXPECT_EQ(view->footer(start), c.text);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("alertFooter"))->text(), c.text);
}

// The queue count comes first and is singular only for 1. The preview note appears for preview ids
// only when nothing is queued. A pending Return delay replaces Press Esc to dismiss with Esc
// always dismisses and a countdown rounded up: 2.3 s shows 3s and 0.2 s shows 1s.
INSTANTIATE_TEST_SUITE_P(Footer, FooterTable,
    ::testing::Values(FooterCase { "Plain", "apple:E", 0, 0, "Press Esc to dismiss" },
        FooterCase { "OneQueued", "apple:E", 1, 0, "1 more alert queued · Press Esc to dismiss" },
        FooterCase { "TwoQueued", "apple:E", 2, 0, "2 more alerts queued · Press Esc to dismiss" },
        FooterCase { "Preview", "preview:meeting:X", 0, 0,
            "Preview only · Snooze won’t schedule an alert · Press Esc to dismiss" },
        FooterCase { "BreakPreview", "break:preview:X", 0, 0,
            "Preview only · Snooze won’t schedule an alert · Press Esc to dismiss" },
        FooterCase { "QueueWinsOverPreview", "preview:meeting:X", 3, 0,
            "3 more alerts queued · Press Esc to dismiss" },
        FooterCase { "Delay", "apple:E", 0, 2.3, "Esc always dismisses · Return available in 3s" },
        FooterCase { "DelayAndQueue", "apple:E", 1, 0.2,
            "1 more alert queued · Esc always dismisses · Return available in 1s" }),
    [](const auto& info) { return std::string(info.param.name); });

// hidden is the privateTitles setting, and title is what the title label must show.
struct TitleCase {
    const char* name;
    QString id;
    bool hidden;
    QString title;
};
void PrintTo(const TitleCase& c, std::ostream* os)
{
    *os << c.name;
}

class TitleTable : public OverlayViewTest, public ::testing::WithParamInterface<TitleCase> { };

// privateTitles is set before the view is built.
TEST_P(TitleTable, PrivateTitlesHideTheTitleByKind)
{
    const TitleCase& c = GetParam();
    defaults.setBool(QStringLiteral("privateTitles"), c.hidden);
    auto view = make(item(c.id));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("alertTitle"))->text(), c.title);
}

// With titles hidden, the two calendar ids show Calendar event, and the reminder, custom, chime
// and bare break ids all show Reminder.
INSTANTIATE_TEST_SUITE_P(Titles, TitleTable,
    ::testing::Values(TitleCase { "Shown", "apple:E", false, "Quarterly planning" },
        TitleCase { "Meeting", "apple:E", true, "Calendar event" },
        TitleCase { "CloudMeeting", "google:E", true, "Calendar event" },
        TitleCase { "Reminder", "reminder:R", true, "Reminder" },
        TitleCase { "Custom", "custom:R", true, "Reminder" },
        TitleCase { "Chime", "break:chime:C", true, "Reminder" },
        TitleCase { "Break", "break", true, "Reminder" }),
    [](const auto& info) { return std::string(info.param.name); });

// The setting changes after the view exists, and the label is read with no other call in between,
// so the view reacts to the defaults change by itself.
TEST_F(OverlayViewTest, TurningPrivateTitlesOnRetitlesTheAlertAtOnce)
{
    auto view = make(item(QStringLiteral("apple:E")));
    defaults.setBool(QStringLiteral("privateTitles"), true);
    EXPECT_EQ(
        view->findChild<QLabel*>(QStringLiteral("alertTitle"))->text(), QStringLiteral("Calendar event"));
}

// Markup in the title and source must reach the labels verbatim: every label uses plain text, and
// the title matches exactly.
TEST_F(OverlayViewTest, CalendarTextIsShownAsPlainText)
{
    AlertOccurrence alert = item(QStringLiteral("apple:E"));
    alert.title = QStringLiteral("<b>Budget</b> & <a href='x'>plans</a>");
    alert.source = QStringLiteral("<i>Team</i>");
    auto view = make(alert);
    for (QLabel* label : view->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("alertTitle"))->text(), alert.title);
    EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("alertSource"))
                    ->text()
                    .startsWith(QStringLiteral("<i>Team</i> · ")));
}

// What the action row shows, written as "text*" for the control that answers Return and
// "[text]" for a prominent one.
struct RowCase {
    const char* name;
    QString id;
    // How many of three fixed links the alert gets: the first as joinURL, the rest in joinURLs.
    int links;
    std::optional<qint64> breakSeconds;
    // Whether make gives the view a completeReminder callback.
    bool completion;
    std::optional<double> breakEndsIn; // running break: end minus now
    // Whether the interaction state says a completion is under way.
    bool completing;
    QStringList row;
};
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

class ActionRowTable : public OverlayViewTest, public ::testing::WithParamInterface<RowCase> { };

// Renders actions in the RowCase notation, adding " (off)" for a disabled one, so the action model
// and the buttons compare as the same strings.
QStringList describe(const QList<OverlayView::Action>& actions)
{
    QStringList row;
    for (const OverlayView::Action& a : actions) {
        QString text = a.prominent ? QStringLiteral("[%1]").arg(a.text) : a.text;
        if (a.isDefault) text += u'*';
        if (!a.enabled) text += QStringLiteral(" (off)");
        row.append(text);
    }
    return row;
}

TEST_P(ActionRowTable, TheRowFollowsTheKindLinksBreakAndCompletion)
{
    const RowCase& c = GetParam();
    // The event starts 300 s after start, so the meeting is still ahead when the view is built.
    AlertOccurrence alert = item(c.id, start + 300);
    const QList<Url> links { link("https://meet.example.com/a"), link("https://video.example.org/b"),
        link("zoommtg://zoom.example.com/join?c=1") };
    if (c.links > 0) alert.joinURL = links[0];
    // mid(1, links - 1) takes the links after the first: two for three links, none for one.
    if (c.links > 1) alert.joinURLs = links.mid(1, c.links - 1);
    alert.breakDurationSeconds = c.breakSeconds;
    // Break and completion state are set before make, so the view starts in them.
    if (c.breakEndsIn) interaction->setBreakEndsAt(start + *c.breakEndsIn);
    interaction->setCompletingReminder(c.completing);
    auto view = make(alert, 0, start, c.completion);

    EXPECT_EQ(describe(view->actions(start)), c.row);

    // The widgets show the same controls, in the same order and state.
    QStringList shown;
    // Only direct AlertButton children of the row count, and hidden ones are skipped, so the list
    // holds what the row actually shows.
    for (AlertButton* button : view->findChild<QWidget*>(QStringLiteral("alertActions"))
                                   ->findChildren<AlertButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (button->isHidden()) continue;
        // The dismiss button is matched by object name and written as Dismiss, whatever its label
        // says.
        QString text = button->objectName() == u"dismissButton" ? QStringLiteral("Dismiss") : button->text();
        if (button->isProminent()) text = QStringLiteral("[%1]").arg(text);
        // The defaultAction property marks the button that Return presses.
        if (button->property("defaultAction").toBool()) text += u'*';
        if (!button->isEnabled()) text += QStringLiteral(" (off)");
        shown.append(text);
    }
    EXPECT_EQ(shown, c.row);
}

// Other meeting links appears only with more than one link. Complete reminder needs a reminder:
// id, snoozed ones included, and a completion callback. Start break needs a chime id with a
// positive break duration; it turns into Restart break once the break has ended and is absent
// while the break runs. The bare break id gets no break control. Dismiss is the prominent default
// only when no control precedes it.
INSTANTIATE_TEST_SUITE_P(Rows, ActionRowTable,
    ::testing::Values(RowCase { "MeetingThreeLinks", "apple:E", 3, {}, true, {}, false,
                          { "[Join meeting]*", "Other meeting links", "Dismiss", "Snooze" } },
        RowCase {
            "MeetingOneLink", "apple:E", 1, {}, true, {}, false, { "[Join meeting]*", "Dismiss", "Snooze" } },
        RowCase { "MeetingNoLink", "apple:E", 0, {}, true, {}, false, { "[Dismiss]*", "Snooze" } },
        RowCase { "CustomReminder", "custom:R", 0, {}, true, {}, false, { "[Dismiss]*", "Snooze" } },
        RowCase { "SystemReminder", "reminder:R", 0, {}, true, {}, false,
            { "[Complete reminder]*", "Dismiss", "Snooze" } },
        RowCase { "SnoozedSystemReminder", "reminder:R:snooze:ABC", 0, {}, true, {}, false,
            { "[Complete reminder]*", "Dismiss", "Snooze" } },
        RowCase {
            "ReminderWithoutCompletion", "reminder:R", 0, {}, false, {}, false, { "[Dismiss]*", "Snooze" } },
        RowCase { "ReminderCompleting", "reminder:R", 0, {}, true, {}, true,
            { "[Completing…]* (off)", "Dismiss", "Snooze" } },
        RowCase { "ReminderWithLinks", "reminder:R", 2, {}, true, {}, false,
            { "[Complete reminder]*", "[Join meeting]*", "Other meeting links", "Dismiss", "Snooze" } },
        RowCase { "ChimeWithoutBreak", "break:chime:C", 0, {}, true, {}, false, { "[Dismiss]*", "Snooze" } },
        RowCase { "ChimeZeroBreak", "break:chime:C", 0, 0, true, {}, false, { "[Dismiss]*", "Snooze" } },
        RowCase { "ChimeBreak", "break:chime:C", 0, 300, true, {}, false,
            { "[Start break]*", "Dismiss", "Snooze" } },
        RowCase { "BreakRunning", "break:chime:C", 0, 300, true, 120, false, { "[Dismiss]*", "Snooze" } },
        RowCase { "BreakOver", "break:chime:C", 0, 300, true, 0, false,
            { "[Restart break]*", "Dismiss", "Snooze" } },
        RowCase { "BareBreakIdentifier", "break", 0, 300, true, {}, false, { "[Dismiss]*", "Snooze" } },
        RowCase { "BreakWithLink", "break:chime:C", 1, 300, true, {}, false,
            { "[Start break]*", "[Join meeting]*", "Dismiss", "Snooze" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverlayViewTest, ReturnPressesTheDefaultControl)
{
    // dismiss is the only callback given, and the custom id leaves Dismiss as the default control.
    int dismissed = 0;
    OverlayView::Inputs inputs;
    inputs.alert = item(QStringLiteral("custom:R"));
    inputs.dismiss = [&dismissed] { ++dismissed; };
    inputs.interaction = interaction;
    inputs.clock = &wall;
    inputs.defaults = &defaults;
    inputs.prefs = displayPrefs;
    inputs.material = &material;
    inputs.sound = &device;
    OverlayView view(std::move(inputs), start);
    // triggerDefaultAction reports that it pressed something, and dismiss runs exactly once.
    EXPECT_TRUE(view.triggerDefaultAction());
    EXPECT_EQ(dismissed, 1);
}

TEST_F(OverlayViewTest, TheControlsGoIntoAColumnWhenARowDoesNotFit)
{
    AlertOccurrence alert = item(QStringLiteral("reminder:R"), start + 300);
    alert.joinURL = link("https://meet.example.com/a");
    alert.joinURLs = QList<Url> { link("https://video.example.org/b") };
    // A reminder with two links gives the widest row: Complete reminder, Join meeting, Other
    // meeting links, Dismiss, Snooze.
    auto view = make(alert);
    QWidget* row = view->findChild<QWidget*>(QStringLiteral("alertActions"));
    const QList<QPushButton*> buttons
        = row->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);

    view->resize(1920, 1080);
    // Layout runs once the view is shown and its events are processed, so geometry is read only
    // after that.
    view->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(buttons[1]->geometry().top(), buttons[2]->geometry().top()) << "wide screen: one row";
    view->resize(360, 800);
    QCoreApplication::processEvents();
    // At 360 px wide, the second button must end above the top of the third.
    EXPECT_LT(buttons[1]->geometry().bottom(), buttons[2]->geometry().top()) << "narrow screen: one column";
}

} // namespace
} // namespace vantorel::test

namespace vantorel::test {
namespace {

TEST_F(OverlayViewTest, TheSoundButtonStopsTheSoundThenOpensItsSettings)
{
    QStringList calls;
    OverlayView::Inputs inputs;
    inputs.alert = item(QStringLiteral("apple:E"));
    inputs.interaction = interaction;
    inputs.clock = &wall;
    inputs.defaults = &defaults;
    inputs.prefs = displayPrefs;
    inputs.material = &material;
    inputs.sound = &device;
    inputs.onConfigureSound = [&calls] { calls.append(QStringLiteral("configure")); };
    OverlayView view(std::move(inputs), start);
    auto* button = view.findChild<QPushButton*>(QStringLiteral("soundButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Sound"));
    // A single click both calls onConfigureSound and opens the settings popover.
    button->click();
    EXPECT_EQ(calls, QStringList { "configure" });
    auto* popover = view.findChild<QWidget*>(QStringLiteral("soundPopover"));
    ASSERT_TRUE(popover);
    // The popover has a fixed width of 500 px.
    EXPECT_EQ(popover->width(), 500);
    EXPECT_TRUE(popover->findChild<AlertSoundPreferences*>());
    // The settings fill the popover: no empty space below them.
    auto* group = popover->findChild<QWidget*>(QStringLiteral("soundGroup"));
    ASSERT_TRUE(group);
    EXPECT_LE(popover->height() - group->geometry().bottom(), 24) << popover->height();
    // Drawn like the alert: no window frame, rounded corners.
    EXPECT_TRUE(popover->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The mask is checked at two points: it excludes the top-left corner and includes the centre.
    EXPECT_FALSE(popover->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(popover->mask().contains(popover->rect().center()));
    // The popover takes the alert's window colour.
    EXPECT_EQ(popover->palette().color(QPalette::Window), view.palette().color(QPalette::Window));
    popover->findChild<QPushButton*>(QStringLiteral("soundDone"))->click();
    // Done hides the popover.
    EXPECT_FALSE(popover->isVisible());
}

// A style under which dialog buttons carry icons, as on desktops whose theme says so: where the
// icon theme has none for a button, the toolkit would draw its own dated picture.
class IconButtonsStyle : public QProxyStyle {
public:
    // Wraps a fresh instance of the current style, made by name, so everything but the icon hint
    // draws as the application already does.
    IconButtonsStyle()
        : QProxyStyle(QApplication::style()->name())
    {
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override
    {
        // Any non-zero answer turns dialog button icons on.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// A join that failed says why (as the desktop said it) and gives the link to copy; a completion
// that failed says what to check. Their OK is the desktop's button, without a picture of the
// toolkit's own.
TEST_F(OverlayViewTest, FailuresAreReportedInADialogWithTheirOwnWords)
{
    // Installs the icon style for this test and restores the previous style by name when the scope
    // ends, including when an ASSERT returns early. QApplication owns the style passed to
    // setStyle.
    struct StyleForTheTest {
        QString before = QApplication::style()->name();
        StyleForTheTest() { QApplication::setStyle(new IconButtonsStyle); }
        ~StyleForTheTest() { QApplication::setStyle(before); }
    } iconButtons;
    OverlayView::Inputs inputs;
    AlertOccurrence alert = item(QStringLiteral("reminder:R"));
    alert.joinURL = link("https://meet.example.com/a?pwd=1");
    inputs.alert = alert;
    inputs.interaction = interaction;
    inputs.clock = &wall;
    inputs.defaults = &defaults;
    inputs.prefs = displayPrefs;
    inputs.material = &material;
    inputs.sound = &device;
    // The join fails with a reason and the completion reports false, so both buttons open their
    // failure dialogs.
    inputs.join = [](Url) -> QCoro::Task<Fallible<>> {
        co_return std::unexpected(QStringLiteral("Stand-in failnow quit with an error."));
    };
    inputs.completeReminder = []() -> QCoro::Task<bool> { co_return false; };
    OverlayView view(std::move(inputs), start);
    // Whether OK must carry an icon depends on the icon theme having dialog-ok; without one, the
    // button must have none.
    const bool themeHasOk = QIcon::hasThemeIcon(QStringLiteral("dialog-ok"));

    view.findChild<QPushButton*>(QStringLiteral("joinButton"))->click();
    auto* joinFailed = view.findChild<JoinFailureDialog*>(QStringLiteral("joinFailedDialog"));
    ASSERT_TRUE(joinFailed);
    EXPECT_TRUE(joinFailed->isVisible());
    EXPECT_EQ(joinFailed->findChild<QLabel*>(QStringLiteral("addressFailureHeading"))->text(),
        QStringLiteral("Couldn’t open this meeting"));
    // The message is the reason followed by the advice, shown as plain text.
    EXPECT_EQ(joinFailed->message()->text(),
        QStringLiteral("Stand-in failnow quit with an error. Check that an app is available to open this meeting "
                       "link, then try again."));
    EXPECT_EQ(joinFailed->message()->textFormat(), Qt::PlainText);
    EXPECT_EQ(joinFailed->address()->text(), QStringLiteral("https://meet.example.com/a?pwd=1"));
    EXPECT_TRUE(joinFailed->address()->isReadOnly());
    // The clipboard is set first, so its new text proves that the copy happened.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    joinFailed->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://meet.example.com/a?pwd=1"));
    EXPECT_TRUE(joinFailed->isVisible()) << "copying keeps the link in sight";
    QPushButton* ok = joinFailed->buttons()->button(QDialogButtonBox::Ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->icon().isNull(), !themeHasOk);
    ok->click();
    EXPECT_FALSE(joinFailed->isVisible());

    view.findChild<QPushButton*>(QStringLiteral("completeButton"))->click();
    auto* completionFailed = view.findChild<QMessageBox*>(QStringLiteral("completionFailedDialog"));
    ASSERT_TRUE(completionFailed);
    EXPECT_EQ(completionFailed->text(), QStringLiteral("Couldn’t complete this reminder"));
    EXPECT_EQ(completionFailed->informativeText(),
        QStringLiteral("The reminder hasn’t been dismissed. Check that the calendar folder can be written "
                       "and try again."));
    ASSERT_EQ(completionFailed->buttons().size(), 1);
    // The & mnemonic marker is removed before the label is compared.
    EXPECT_EQ(completionFailed->buttons().first()->text().remove(u'&'), QStringLiteral("OK"));
    EXPECT_EQ(completionFailed->buttons().first()->icon().isNull(), !themeHasOk);
}

// Without a reason from the desktop the dialog still says what to do.
TEST(JoinFailureDialog, TheReasonComesFirstWhenThereIsOne)
{
    // An empty or whitespace-only reason gives the advice alone; otherwise the message is the
    // reason, a space, then the advice.
    const QString advice = QStringLiteral("Check that an app is available to open this meeting link, then try again.");
    EXPECT_EQ(JoinFailureDialog::message(QString()), advice);
    EXPECT_EQ(JoinFailureDialog::message(QStringLiteral("  ")), advice);
    EXPECT_EQ(JoinFailureDialog::message(QStringLiteral("No application was found for it.")),
        QStringLiteral("No application was found for it. ") + advice);
}

TEST_F(OverlayViewTest, ACustomThemeOrIncreasedContrastChangesTheLookAtOnce)
{
    // By default the alert is on glass and has no theme.
    auto view = make(item(QStringLiteral("apple:E")));
    EXPECT_TRUE(glass(*view));
    EXPECT_FALSE(themed(*view));

    // presets() must hold at least two themes. The data is stored before the theme is switched on,
    // and the view picks up both without being rebuilt.
    const AlertThemeDefinition daylight = AlertThemeDefinition::presets().at(1);
    defaults.setData(QStringLiteral("alertThemeData"), daylight.encoded().value_or(QByteArray()));
    defaults.setBool(QStringLiteral("customAlertThemeEnabled"), true);
    EXPECT_TRUE(themed(*view));
    EXPECT_EQ(view->palette().color(QPalette::WindowText), AlertThemePalette { daylight }.foreground());

    // Increased contrast turns off both the theme and the glass.
    prefs.setIncreasedContrast(true);
    EXPECT_FALSE(themed(*view)) << "increased contrast keeps a custom theme";
    EXPECT_FALSE(glass(*view));

    prefs.setIncreasedContrast(false);
    // Unparseable theme data leaves the alert unthemed, and the stored bytes must stay as they
    // were.
    defaults.setData(QStringLiteral("alertThemeData"), QByteArray("{not json"));
    EXPECT_FALSE(themed(*view));
    EXPECT_EQ(defaults.data(QStringLiteral("alertThemeData")), QByteArray("{not json"))
        << "the stored theme was touched";

    defaults.setString(QStringLiteral("alertSurface"), QStringLiteral("solid"));
    EXPECT_FALSE(glass(*view));
    // frosted counts as glass like the default, and reduced transparency turns the glass off.
    defaults.setString(QStringLiteral("alertSurface"), QStringLiteral("frosted"));
    EXPECT_TRUE(glass(*view));
    prefs.setReduceTransparency(true);
    EXPECT_FALSE(glass(*view));
    prefs.setReduceTransparency(false);
    EXPECT_TRUE(glass(*view));
    // A compositor that cannot blur behind the window gets the solid card too: the windows behind
    // would show through the text sharp.
    for (const auto support : { WindowMaterial::Support::translucent, WindowMaterial::Support::opaque }) {
        // m_support is written directly on the fixture's material; neither translucent nor opaque
        // support yields glass.
        material.m_support = support;
        // Another value of the setting, so that the look is worked out again.
        defaults.setString(QStringLiteral("alertSurface"),
            support == WindowMaterial::Support::opaque ? QStringLiteral("glass") : QStringLiteral("frosted"));
        EXPECT_FALSE(glass(*view)) << int(support);
    }
}

TEST_F(OverlayViewTest, TheAppearanceSettingFixesTheSchemeWithoutATheme)
{
    auto view = make(item(QStringLiteral("apple:E")));
    // With no theme, dark and light set the scheme directly.
    defaults.setString(QStringLiteral("alertAppearance"), QStringLiteral("dark"));
    EXPECT_TRUE(view->isDark());
    defaults.setString(QStringLiteral("alertAppearance"), QStringLiteral("light"));
    EXPECT_FALSE(view->isDark());
}

// The desktop's settings portal on a private bus switches its colour scheme while an alert on the
// "system" appearance is open: the alert follows, and one set to "light" does not.
TEST_F(OverlayViewTest, TheSystemAppearanceFollowsThePortalsColourScheme)
{
    // PrivateBus gives the test its own bus, with separate connections for the fake portal and the
    // client.
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection service = bus.connection("portal");
    FakeSettingsPortal portal;
    portal.connection = &service;
    // In the portal's appearance settings, color-scheme 2 asks for light and 1 for dark, so the
    // alert starts light.
    portal.values["org.freedesktop.appearance"]["color-scheme"] = 2u;
    ASSERT_TRUE(service.registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.portal.Desktop"));
    // displayPrefs points at the prefs read over the bus before make, so the view is built with
    // them.
    PortalDisplayPrefs desktop(bus.connection("client"), QDBusConnection("none"));
    displayPrefs = &desktop;

    defaults.setString(QStringLiteral("alertAppearance"), QStringLiteral("system"));
    auto view = make(item(QStringLiteral("apple:S")));
    EXPECT_FALSE(view->isDark());
    const QColor lightText = view->palette().color(QPalette::WindowText);

    portal.change("org.freedesktop.appearance", "color-scheme", 1u);
    // The change arrives as a bus signal, so the test waits for it instead of checking at once.
    ASSERT_TRUE(test::waitUntil([&] { return view->isDark(); }));
    EXPECT_NE(view->palette().color(QPalette::WindowText), lightText);
    EXPECT_LT(view->palette().color(QPalette::Window).lightnessF(), 0.5);

    portal.change("org.freedesktop.appearance", "color-scheme", 2u);
    ASSERT_TRUE(test::waitUntil([&] { return !view->isDark(); }));
    // Back on light, the text colour returns exactly to the first one.
    EXPECT_EQ(view->palette().color(QPalette::WindowText), lightText);

    // A fixed appearance ignores the desktop.
    defaults.setString(QStringLiteral("alertAppearance"), QStringLiteral("light"));
    portal.change("org.freedesktop.appearance", "color-scheme", 1u);
    // Waiting on the prefs themselves shows that the signal arrived, so the view staying light
    // comes from the fixed setting and not from a late signal.
    ASSERT_TRUE(test::waitUntil([&] { return desktop.darkAppearance(); }));
    EXPECT_FALSE(view->isDark());
    // The view and the fixture's pointer both let go of the local prefs before those go out of
    // scope.
    view.reset();
    displayPrefs = &prefs;
}

} // namespace
} // namespace vantorel::test
