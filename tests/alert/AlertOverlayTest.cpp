/*
 * Exercises the alert overlay, which shows one alert occurrence at a time as panels on the chosen
 * screens and keeps later ones in a queue. Each test builds on OverlayFixture and drives the
 * overlay through enqueue, rebuild, reconcileScheduled, hideAll and the named controls of the
 * shown view, then reads back currentOccurrence, queue, panels and the fixture's log of dismiss
 * and snooze calls. Time moves only through advance, in seconds, plus a hand-driven tick where a
 * label must refresh. Table suites give each row a name, and PrintTo uses that name so failures
 * identify the case. The last block checks the alert sound against the fake audio device.
 */
#include "OverlayFixture.h"
#include "alert/AlertSoundPlayer.h"
#include "alert/AlertTicker.h"
#include "alert/JoinFailureDialog.h"
#include "platform/linux/XdgUrlOpener.h"
#include "support/FakeOpenUriPortal.h"
#include "support/Named.h"
#include "support/Patience.h"
#include "support/PrivateBus.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <qcoro/qcorosignal.h>

namespace vantorel::test {
namespace {

// Fixture for the single tests. Its only addition is a handle to the overlay's ticker, so a test
// can advance the clock and refresh the texts at once instead of waiting a real second.
class AlertOverlayTest : public OverlayFixture {
protected:
    // The overlay's one-second beat, driven by hand where a test needs the next second now.
    AlertTicker& ticker() { return *named<AlertTicker>(overlay.get(), "alertTicker"); }
};

// A failed lookup yields a marker string, so EXPECT_EQ reports a readable mismatch instead of
// dereferencing null.
QString textOf(QLabel* label)
{
    return label ? label->text() : QStringLiteral("<missing>");
}

// Counts the key presses that reach a widget past the application's filters.
class KeyRecorder : public QObject {
public:
    // Installed on the target widget, so it sees only keys that nothing earlier in the chain
    // consumed.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) keys.append(static_cast<QKeyEvent*>(event)->key());
        // Returning false lets the widget still handle the key, so recording never changes the
        // outcome under test.
        return false;
    }
    QList<int> keys;
};

// With no display setting stored, the first alert goes on all three fixture screens and the second
// waits in the queue.
TEST_F(AlertOverlayTest, ShowsTheFirstAlertOnEveryScreenAndQueuesTheRest)
{
    overlay->enqueue(reminder(QStringLiteral("custom:A")));
    overlay->enqueue(reminder(QStringLiteral("custom:B")));

    ASSERT_TRUE(overlay->currentOccurrence());
    EXPECT_EQ(overlay->currentOccurrence()->id, QStringLiteral("custom:A"));
    EXPECT_EQ(panelScreens(), (QStringList { "DP-1", "DP-2", "HDMI-1" }));
    EXPECT_EQ(overlay->queue().count(), 1);
    for (AlertPanel* panel : overlay->panels())
        EXPECT_TRUE(panel->isVisible());
    // The waiting count was taken when the panels were built, before B arrived.
    EXPECT_EQ(textOf(control<QLabel>("alertFooter")), QStringLiteral("Press Esc to dismiss"));
    // A rebuild recreates the panels and recounts the queue, so the footer now reports B.
    overlay->rebuild();
    EXPECT_EQ(
        textOf(control<QLabel>("alertFooter")), QStringLiteral("1 more alert queued · Press Esc to dismiss"));
}

// An id equal to the one on screen is dropped, and A keeps the title "first". A queued id is
// replaced at its own position, so B keeps slot 0 with the title "new" and C stays behind it.
TEST_F(AlertOverlayTest, EnqueueIgnoresTheAlertOnScreenAndReplacesAQueuedOneInPlace)
{
    overlay->enqueue(reminder(QStringLiteral("custom:A"), QStringLiteral("first")));
    overlay->enqueue(reminder(QStringLiteral("custom:B"), QStringLiteral("old")));
    overlay->enqueue(reminder(QStringLiteral("custom:C")));
    overlay->enqueue(reminder(QStringLiteral("custom:A"), QStringLiteral("changed")));
    overlay->enqueue(reminder(QStringLiteral("custom:B"), QStringLiteral("new")));

    EXPECT_EQ(overlay->currentOccurrence()->title, QStringLiteral("first"));
    ASSERT_EQ(overlay->queue().count(), 2);
    EXPECT_EQ(overlay->queue().items()[0].title, QStringLiteral("new"));
    EXPECT_EQ(overlay->queue().items()[1].id, QStringLiteral("custom:C"));
}

// One keyboard scenario: which key, when, in which window, and what must follow.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double after; // seconds after the alert appeared
    // True sends the key to an unrelated top-level widget instead of the alert's view.
    bool otherWindow;
    // Whether the alert must be gone and a dismiss logged afterwards.
    bool dismissed;
    // Whether the key must still arrive at the target, meaning the overlay did not swallow it.
    bool reachesWidget;
};
// Gives gtest the case name to print instead of a raw dump of the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeyTable : public OverlayFixture, public ::testing::WithParamInterface<KeyCase> { };

// Every case uses a 3-second shortcut delay, so the timing columns in the table are read against
// 3.
TEST_P(KeyTable, KeysActOnlyOnTheAlertsWindowsAndWaitForTheShortcutDelay)
{
    const KeyCase& c = GetParam();
    defaults.setDouble(QStringLiteral("alertShortcutDelay"), 3);
    // A separate shown window, to prove that keys typed outside the alert are left alone.
    QWidget other;
    other.show();
    overlay->enqueue(reminder(QStringLiteral("custom:A")));
    advance(c.after);

    // The cast gives both branches of the conditional the common type QWidget*.
    QWidget* target = c.otherWindow ? &other : static_cast<QWidget*>(view());
    KeyRecorder recorder;
    target->installEventFilter(&recorder);
    QTest::keyClick(target, c.key, c.modifiers);

    // The dismissal is checked twice, once by the missing occurrence and once by the logged
    // callback.
    EXPECT_EQ(!overlay->currentOccurrence(), c.dismissed);
    EXPECT_EQ(log.contains(QStringLiteral("dismiss custom:A")), c.dismissed);
    EXPECT_EQ(recorder.keys.contains(c.key), c.reachesWidget);
    target->removeEventFilter(&recorder);
}

// Escape dismisses at any time and is consumed. Return and keypad Enter act only once the delay
// has passed: at 2.9 s they are swallowed, and from 3 s they dismiss and still pass on. Space
// never dismisses, but after the delay it reaches the widget. A letter always passes through. In
// the other window nothing is dismissed and every key arrives.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTable,
    ::testing::Values(KeyCase { "EscapeAtOnce", Qt::Key_Escape, Qt::NoModifier, 0, false, true, false },
        KeyCase { "EscapeLater", Qt::Key_Escape, Qt::NoModifier, 5, false, true, false },
        KeyCase { "ReturnTooEarly", Qt::Key_Return, Qt::NoModifier, 2.9, false, false, false },
        KeyCase { "ReturnWhenReady", Qt::Key_Return, Qt::NoModifier, 3, false, true, true },
        KeyCase { "SpaceTooEarly", Qt::Key_Space, Qt::NoModifier, 1, false, false, false },
        KeyCase { "SpaceWhenReady", Qt::Key_Space, Qt::NoModifier, 3, false, false, true },
        KeyCase { "KeypadEnterTooEarly", Qt::Key_Enter, Qt::KeypadModifier, 0, false, false, false },
        KeyCase { "KeypadEnterWhenReady", Qt::Key_Enter, Qt::KeypadModifier, 4, false, true, true },
        KeyCase { "LetterAtOnce", Qt::Key_A, Qt::NoModifier, 0, false, false, true },
        KeyCase { "EscapeInOtherWindow", Qt::Key_Escape, Qt::NoModifier, 0, true, false, true },
        KeyCase { "ReturnInOtherWindowTooEarly", Qt::Key_Return, Qt::NoModifier, 0, true, false, true },
        KeyCase { "SpaceInOtherWindowTooEarly", Qt::Key_Space, Qt::NoModifier, 0, true, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

// stored is the raw preference, and an invalid QVariant means it is left unset. effective is the
// delay in seconds that the overlay must apply.
struct DelayCase {
    const char* name;
    QVariant stored;
    double effective;
};
void PrintTo(const DelayCase& c, std::ostream* os)
{
    *os << c.name;
}

class DelayTable : public OverlayFixture, public ::testing::WithParamInterface<DelayCase> { };

// Return is pressed 0.01 s before the expected delay, must do nothing, and then must act exactly
// at the delay. For an effective delay of 0, Return acts at once.
TEST_P(DelayTable, TheStoredDelayIsClampedAndJunkReadsAsNone)
{
    const DelayCase& c = GetParam();
    // Set with the untyped setter, so non-numeric values reach the overlay unchanged.
    if (c.stored.isValid()) defaults.set(QStringLiteral("alertShortcutDelay"), c.stored);
    overlay->enqueue(reminder(QStringLiteral("custom:A")));
    if (c.effective > 0) {
        advance(c.effective - 0.01);
        QTest::keyClick(view(), Qt::Key_Return);
        EXPECT_TRUE(overlay->currentOccurrence()) << "Return acted before the delay";
        advance(0.01);
    }
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_FALSE(overlay->currentOccurrence()) << "Return did not act once the delay had passed";
}

// A missing value gives 0. A value of 25 is clamped to 10, and a negative one is raised to 0. The
// text "5" is not taken as a number and reads as 0.
INSTANTIATE_TEST_SUITE_P(Delays, DelayTable,
    ::testing::Values(DelayCase { "Missing", QVariant(), 0 }, DelayCase { "Three", QVariant(3.0), 3 },
        DelayCase { "TooLong", QVariant(25.0), 10 }, DelayCase { "Negative", QVariant(-1.0), 0 },
        DelayCase { "Text", QVariant(QStringLiteral("5")), 0 }),
    [](const auto& info) { return std::string(info.param.name); });

// enabled and seconds are raw preferences, and an invalid QVariant leaves them unset.
struct AutoDismissCase {
    const char* name;
    QVariant enabled;
    QVariant seconds;
    double effective; // 0: no timer
};
void PrintTo(const AutoDismissCase& c, std::ostream* os)
{
    *os << c.name;
}

class AutoDismissTable : public OverlayFixture, public ::testing::WithParamInterface<AutoDismissCase> { };

// A zero expectation is checked by waiting 10,000 s with the alert still up. Otherwise the alert
// must survive until 0.05 s before the limit and be dismissed, exactly once, at the limit.
TEST_P(AutoDismissTable, TheTimerIsClampedAndRunsOnlyWhenEnabled)
{
    const AutoDismissCase& c = GetParam();
    if (c.enabled.isValid()) defaults.set(QStringLiteral("alertAutoDismissEnabled"), c.enabled);
    if (c.seconds.isValid()) defaults.set(QStringLiteral("alertAutoDismissSeconds"), c.seconds);
    overlay->enqueue(reminder(QStringLiteral("custom:A")));
    if (c.effective == 0) {
        advance(10'000);
        EXPECT_TRUE(overlay->currentOccurrence());
        return;
    }
    advance(c.effective - 0.05);
    EXPECT_TRUE(overlay->currentOccurrence());
    advance(0.05);
    EXPECT_FALSE(overlay->currentOccurrence());
    EXPECT_EQ(log, QStringList { "dismiss custom:A" });
}

// Auto-dismiss is off unless the stored flag is true. With it on, a missing number gives 60 s, 5
// is raised to the minimum of 10, and 1000 is lowered to the maximum of 600. The text "20" is not
// taken as a number and falls back to 60.
INSTANTIATE_TEST_SUITE_P(AutoDismiss, AutoDismissTable,
    ::testing::Values(AutoDismissCase { "Off", QVariant(), QVariant(30.0), 0 },
        AutoDismissCase { "OffExplicitly", QVariant(false), QVariant(30.0), 0 },
        AutoDismissCase { "Default", QVariant(true), QVariant(), 60 },
        AutoDismissCase { "Thirty", QVariant(true), QVariant(30.0), 30 },
        AutoDismissCase { "TooShort", QVariant(true), QVariant(5.0), 10 },
        AutoDismissCase { "TooLong", QVariant(true), QVariant(1000.0), 600 },
        AutoDismissCase { "Text", QVariant(true), QVariant(QStringLiteral("20")), 60 }),
    [](const auto& info) { return std::string(info.param.name); });

// The 30-second timer must neither close an alert whose break has started nor count time that a
// queued alert spent waiting.
TEST_F(AlertOverlayTest, AutoDismissSparesAReplacedAlertAndAStartedBreak)
{
    defaults.setBool(QStringLiteral("alertAutoDismissEnabled"), true);
    defaults.setDouble(QStringLiteral("alertAutoDismissSeconds"), 30);
    AlertOccurrence chime = reminder(QStringLiteral("break:chime:1"));
    chime.breakDurationSeconds = 300;
    overlay->enqueue(chime);
    overlay->enqueue(reminder(QStringLiteral("custom:B")));
    // Starting the break exempts the chime from the timer, so it is still current after 40 s.
    control("breakButton")->click();
    advance(40);
    EXPECT_EQ(overlay->currentOccurrence()->id, QStringLiteral("break:chime:1"));

    // B gets its own timer, 30 s after it appeared.
    QTest::keyClick(view(), Qt::Key_Escape);
    // B appeared when Escape was pressed, so its own 30 s end 29 + 1 s later.
    advance(29);
    EXPECT_EQ(overlay->currentOccurrence()->id, QStringLiteral("custom:B"));
    advance(1);
    EXPECT_FALSE(overlay->currentOccurrence());
}

// While a completion is in flight the 10-second timer must hold off, even 11 s in.
TEST_F(AlertOverlayTest, AutoDismissWaitsWhileAReminderCompletes)
{
    defaults.setBool(QStringLiteral("alertAutoDismissEnabled"), true);
    defaults.setDouble(QStringLiteral("alertAutoDismissSeconds"), 10);
    PendingAnswer answer;
    // The callback suspends until the test emits PendingAnswer::answered, so the completion stays
    // pending for as long as the test needs.
    overlay->onCompleteReminder = [&answer](AlertOccurrence) -> QCoro::Task<bool> {
        co_return co_await qCoro(&answer, &PendingAnswer::answered);
    };
    overlay->enqueue(reminder(QStringLiteral("reminder:R")));
    control("completeButton")->click();
    advance(11);
    EXPECT_TRUE(overlay->currentOccurrence()) << "auto-dismiss closed an alert whose completion was running";
    // A failed answer keeps the alert, and the timer that was held back does not close it in the
    // same event pass.
    answer.give(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(overlay->currentOccurrence());
}

// pointer is where the mouse is placed, panels lists the screens that must receive a panel, and
// key names the screen whose panel must become the key window.
struct ScreenCase {
    const char* name;
    QVariant display;
    QPoint pointer;
    QStringList panels;
    QString key;
};
void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScreenTable : public OverlayFixture, public ::testing::WithParamInterface<ScreenCase> { };

TEST_P(ScreenTable, TheDisplaySettingChoosesTheScreens)
{
    const ScreenCase& c = GetParam();
    if (c.display.isValid()) defaults.set(QStringLiteral("alertDisplay"), c.display);
    screens.setPointer(c.pointer);
    overlay->enqueue(reminder(QStringLiteral("custom:A")));
    EXPECT_EQ(panelScreens(), c.panels);
    ASSERT_TRUE(desktop.keyPanel);
    // keyPanel is stored as a generic widget pointer, so it is cast to read the screen name.
    EXPECT_EQ(static_cast<AlertPanel*>(desktop.keyPanel.data())->screenName(), c.key);
}

// In the fixture's layout x 10 falls on DP-1, x 1300 on DP-2 and x 3000 on HDMI-1. A pointer off
// every screen falls back to DP-1. "all", a missing value, an unknown spelling such as "Main" and
// a non-text value all show every screen, with the key panel under the pointer. "main" gives DP-1
// alone, and "active" gives the pointer's screen alone.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenTable,
    ::testing::Values(
        ScreenCase { "MissingIsAll", QVariant(), { 1300, 10 }, { "DP-1", "DP-2", "HDMI-1" }, "DP-2" },
        ScreenCase {
            "All", QVariant(QStringLiteral("all")), { 3000, 10 }, { "DP-1", "DP-2", "HDMI-1" }, "HDMI-1" },
        ScreenCase { "AllPointerOutside", QVariant(QStringLiteral("all")), { -50, -50 },
            { "DP-1", "DP-2", "HDMI-1" }, "DP-1" },
        ScreenCase { "Main", QVariant(QStringLiteral("main")), { 3000, 10 }, { "DP-1" }, "DP-1" },
        ScreenCase { "Active", QVariant(QStringLiteral("active")), { 3000, 10 }, { "HDMI-1" }, "HDMI-1" },
        ScreenCase {
            "ActivePointerOutside", QVariant(QStringLiteral("active")), { -50, -50 }, { "DP-1" }, "DP-1" },
        ScreenCase {
            "Junk", QVariant(QStringLiteral("Main")), { 1300, 10 }, { "DP-1", "DP-2", "HDMI-1" }, "DP-2" },
        ScreenCase { "NotText", QVariant(qlonglong(2)), { 10, 10 }, { "DP-1", "DP-2", "HDMI-1" }, "DP-1" }),
    [](const auto& info) { return std::string(info.param.name); });

// The screen chosen for "active" is remembered, so moving the pointer to DP-1 and rebuilding keeps
// DP-2.
TEST_F(AlertOverlayTest, TheActiveScreenIsKeptAcrossRebuildsUntilItIsUnplugged)
{
    defaults.setString(QStringLiteral("alertDisplay"), QStringLiteral("active"));
    screens.setPointer({ 1300, 10 });
    overlay->enqueue(reminder(QStringLiteral("custom:A")));
    screens.setPointer({ 10, 10 });
    overlay->rebuild();
    EXPECT_EQ(panelScreens(), QStringList { "DP-2" });

    // Replacing the screen set drops DP-2, so the remembered screen is gone and the choice falls
    // back to DP-1, where the pointer now is.
    screens.set({ { QStringLiteral("DP-1"), QRect(0, 0, 1280, 800) },
        { QStringLiteral("HDMI-1"), QRect(1280, 0, 1280, 800) } });
    QCoreApplication::processEvents(); // the overlay rebuilds on its own when displays change
    EXPECT_EQ(panelScreens(), QStringList { "DP-1" });
}

// With no screens the alert still becomes current but has no panels. It can still be ended, for
// example by a schedule that no longer contains it.
TEST_F(AlertOverlayTest, WithoutScreensTheAlertStaysCurrentWithoutPanels)
{
    screens.set({});
    overlay->enqueue(reminder(QStringLiteral("custom:A")));
    EXPECT_TRUE(overlay->currentOccurrence());
    EXPECT_TRUE(overlay->panels().isEmpty());
    overlay->reconcileScheduled({});
    EXPECT_EQ(log, QStringList { "dismiss custom:A" });
}

// Escape only hides the panel, because deleting a panel from within its own key handler would
// destroy the object still handling the event. The deletion takes effect at flushDeletes, after
// which B has three fresh panels.
TEST_F(AlertOverlayTest, DismissedPanelsAreDeletedLaterAndTheNextAlertFollows)
{
    overlay->enqueue(reminder(QStringLiteral("custom:A")));
    overlay->enqueue(reminder(QStringLiteral("custom:B")));
    QPointer<AlertPanel> first = overlay->panels().first();
    QTest::keyClick(view(), Qt::Key_Escape);
    ASSERT_TRUE(first) << "a panel was deleted inside its own key handler";
    EXPECT_FALSE(first->isVisible());
    flushDeletes();
    EXPECT_FALSE(first);
    EXPECT_EQ(overlay->currentOccurrence()->id, QStringLiteral("custom:B"));
    EXPECT_EQ(overlay->panels().size(), 3);
}

// B ended 60 s after the start. After 120 s, dismissing A skips B and goes straight to C.
TEST_F(AlertOverlayTest, EndedQueuedAlertsAreSkipped)
{
    overlay->enqueue(reminder(QStringLiteral("custom:A")));
    AlertOccurrence ended = reminder(QStringLiteral("custom:B"));
    ended.endDate = start + 60;
    overlay->enqueue(ended);
    overlay->enqueue(reminder(QStringLiteral("custom:C")));
    advance(120);
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_EQ(overlay->currentOccurrence()->id, QStringLiteral("custom:C"));
}

// The range is 1 to 1440 minutes, so 0 and 1441 are refused without logging. A valid snooze logs
// the snooze before the dismiss.
TEST_F(AlertOverlayTest, SnoozeReportsBeforeDismissAndRefusesOutOfRangeMinutes)
{
    overlay->enqueue(reminder(QStringLiteral("custom:A")));
    const OverlayView::Inputs inputs = view()->inputs();
    inputs.snooze(0);
    inputs.snooze(1441);
    EXPECT_TRUE(log.isEmpty());
    control("snoozeButton")->menu()->findChild<QAction*>(QStringLiteral("snooze5"))->trigger();
    EXPECT_EQ(log, (QStringList { "snooze custom:A 5", "dismiss custom:A" }));
}

// Inputs copied while A was shown stay bound to A, so once A is gone they neither log anything nor
// affect B.
TEST_F(AlertOverlayTest, ActionsOfAReplacedAlertDoNothing)
{
    overlay->enqueue(meeting(QStringLiteral("apple:A"), start + 600));
    overlay->enqueue(reminder(QStringLiteral("reminder:B")));
    const OverlayView::Inputs stale = view()->inputs();
    QTest::keyClick(view(), Qt::Key_Escape);
    log.clear();

    stale.snooze(5);
    stale.snoozeUntil(start + 600);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(overlay->currentOccurrence()->id, QStringLiteral("reminder:B"));
}

// A time before now is refused. The menu entry snoozes until the meeting's start, which is logged
// as 600, the offset given to meeting().
TEST_F(AlertOverlayTest, SnoozeUntilTheStartNeedsAFutureTimeAndTheCallback)
{
    overlay->enqueue(meeting(QStringLiteral("apple:A"), start + 600));
    QMenu* menu = control("snoozeButton")->menu();
    QAction* until = menu->findChild<QAction*>(QStringLiteral("snoozeUntilStart"));
    ASSERT_TRUE(until);
    view()->inputs().snoozeUntil(start - 1);
    EXPECT_TRUE(log.isEmpty());
    until->trigger();
    EXPECT_EQ(log, (QStringList { "snoozeUntil apple:A 600", "dismiss apple:A" }));

    log.clear();
    // Without the callback the input is empty and the menu offers no such entry.
    overlay->onSnoozeUntil = nullptr;
    overlay->enqueue(meeting(QStringLiteral("apple:B"), start + 600));
    EXPECT_FALSE(view()->inputs().snoozeUntil);
    EXPECT_FALSE(control("snoozeButton")->menu()->findChild<QAction*>(QStringLiteral("snoozeUntilStart")));
}

// The meeting began 30 s ago, so the entry is disabled. The enabled state is checked when the menu
// is about to show.
TEST_F(AlertOverlayTest, UntilEventStartsIsDisabledOnceTheMeetingHasBegunAndAbsentForReminders)
{
    overlay->enqueue(meeting(QStringLiteral("apple:A"), start - 30));
    QMenu* menu = control("snoozeButton")->menu();
    emit menu->aboutToShow();
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("snoozeUntilStart"))->isEnabled());
    QTest::keyClick(view(), Qt::Key_Escape);

    // Reminders have no start to snooze until, so their menu has no such entry at all.
    overlay->enqueue(reminder(QStringLiteral("reminder:B")));
    EXPECT_FALSE(control("snoozeButton")->menu()->findChild<QAction*>(QStringLiteral("snoozeUntilStart")));
}

// stored is the raw remembered value, and an invalid QVariant leaves it unset. shown is the
// prefilled text, typed is what the user enters, and accepted says whether submitting must go
// through.
struct CustomSnoozeCase {
    const char* name;
    QVariant stored;
    QString shown;
    QString typed;
    bool accepted;
};
void PrintTo(const CustomSnoozeCase& c, std::ostream* os)
{
    *os << c.name;
}

class CustomSnoozeTable : public OverlayFixture, public ::testing::WithParamInterface<CustomSnoozeCase> { };

// The field is prefilled from the remembered minutes, clamped to the allowed range. Submitting is
// enabled only for a valid number, and an accepted value both snoozes and becomes the new
// remembered value.
TEST_P(CustomSnoozeTable, CustomMinutesAreBoundedAndRemembered)
{
    const CustomSnoozeCase& c = GetParam();
    if (c.stored.isValid()) defaults.set(QStringLiteral("customSnoozeMinutes"), c.stored);
    overlay->enqueue(reminder(QStringLiteral("custom:A")));
    control("snoozeButton")->menu()->findChild<QAction*>(QStringLiteral("snoozeCustom"))->trigger();
    auto* field = view()->findChild<QLineEdit*>(QStringLiteral("customMinutesField"));
    auto* submit = view()->findChild<QPushButton*>(QStringLiteral("customSnoozeSubmit"));
    ASSERT_TRUE(field && submit);
    EXPECT_EQ(field->text(), c.shown);

    field->setText(c.typed);
    EXPECT_EQ(submit->isEnabled(), c.accepted);
    submit->click();
    if (c.accepted) {
        // The expected minutes are parsed with the default locale, so grouped input such as
        // "1,200" gives 1200 when that locale groups with commas.
        const qint64 minutes = QLocale().toLongLong(c.typed);
        EXPECT_EQ(
            log, (QStringList { QStringLiteral("snooze custom:A %1").arg(minutes), "dismiss custom:A" }));
        EXPECT_EQ(defaults.integer(QStringLiteral("customSnoozeMinutes")), minutes);
    } else {
        EXPECT_TRUE(log.isEmpty());
        // A refused value leaves the stored preference exactly as it was, including unset.
        EXPECT_EQ(defaults.object(QStringLiteral("customSnoozeMinutes")), c.stored);
    }
}

// A missing value starts at 15. A stored 5000 shows the maximum of 1440 with grouping, 0 shows 1,
// and the text "30" is ignored in favor of 15. Typed 0, 1441 and "soon" are refused, and "1,200"
// is accepted.
INSTANTIATE_TEST_SUITE_P(CustomSnooze, CustomSnoozeTable,
    ::testing::Values(CustomSnoozeCase { "MissingStartsAt15", QVariant(), "15", "20", true },
        CustomSnoozeCase { "StoredTooLargeStartsAtMax", QVariant(qlonglong(5000)), "1,440", "1440", true },
        CustomSnoozeCase { "StoredTooSmall", QVariant(qlonglong(0)), "1", "1", true },
        CustomSnoozeCase { "StoredText", QVariant(QStringLiteral("30")), "15", "30", true },
        CustomSnoozeCase { "Zero", QVariant(qlonglong(30)), "30", "0", false },
        CustomSnoozeCase { "OverTheMaximum", QVariant(qlonglong(30)), "30", "1441", false },
        CustomSnoozeCase { "NotANumber", QVariant(qlonglong(30)), "30", "soon", false },
        CustomSnoozeCase { "Grouped", QVariant(qlonglong(30)), "30", "1,200", true }),
    [](const auto& info) { return std::string(info.param.name); });

// The 1440 submitted for A prefills the field for B, formatted with a group separator.
TEST_F(AlertOverlayTest, TheNextCustomSnoozeOpensWithTheLastChoice)
{
    overlay->enqueue(reminder(QStringLiteral("custom:A")));
    control("snoozeButton")->menu()->findChild<QAction*>(QStringLiteral("snoozeCustom"))->trigger();
    view()->findChild<QLineEdit*>(QStringLiteral("customMinutesField"))->setText(QStringLiteral("1440"));
    view()->findChild<QPushButton*>(QStringLiteral("customSnoozeSubmit"))->click();
    overlay->enqueue(reminder(QStringLiteral("custom:B")));
    control("snoozeButton")->menu()->findChild<QAction*>(QStringLiteral("snoozeCustom"))->trigger();
    EXPECT_EQ(
        view()->findChild<QLineEdit*>(QStringLiteral("customMinutesField"))->text(), QStringLiteral("1,440"));
}

// Reconciling against the current schedule keeps A and updates queued B in place. A preview
// occurrence is exempt from reconciling.
TEST_F(AlertOverlayTest, ReconcileDismissesAVanishedAlertAndRedrawsAChangedOne)
{
    const AlertOccurrence a = meeting(QStringLiteral("apple:A"), start + 600);
    AlertOccurrence b = meeting(QStringLiteral("apple:B"), start + 900);
    const AlertOccurrence preview = reminder(QStringLiteral("preview:reminder:P"));
    overlay->enqueue(a);
    overlay->enqueue(preview);
    overlay->enqueue(b);
    b.title = QStringLiteral("Renamed review");

    // Both scheduled alerts are present, so nothing is dismissed. Only the queued B takes its new
    // title, and the preview stays between them.
    overlay->reconcileScheduled({ a, b });
    EXPECT_TRUE(log.isEmpty());
    ASSERT_EQ(overlay->queue().count(), 2);
    EXPECT_EQ(overlay->queue().items()[1].title, QStringLiteral("Renamed review"));

    AlertOccurrence renamed = a;
    renamed.title = QStringLiteral("Moved to room 4");
    QPointer<AlertPanel> before = overlay->panels().first();
    // A changed current alert is redrawn on new panels rather than dismissed, which is why the
    // first panel pointer differs.
    overlay->reconcileScheduled({ renamed, b });
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(textOf(control<QLabel>("alertTitle")), QStringLiteral("Moved to room 4"));
    EXPECT_NE(overlay->panels().first(), before.data());

    // Once A has left the schedule it is dismissed and logged, and the queue's head, the preview,
    // takes over.
    overlay->reconcileScheduled({ b });
    EXPECT_EQ(log, QStringList { "dismiss apple:A" });
    EXPECT_EQ(overlay->currentOccurrence()->id, QStringLiteral("preview:reminder:P"));
    // An empty schedule drops B from the queue but leaves the preview on screen.
    overlay->reconcileScheduled({});
    EXPECT_EQ(overlay->currentOccurrence()->id, QStringLiteral("preview:reminder:P"))
        << "a preview was reconciled";
    EXPECT_TRUE(overlay->queue().isEmpty());
}

// A redraw after 2 s must keep the break that was started and the time the shortcut delay has
// already run. The break shows 300 − 2 = 298 s, which is 4m 58s, and Return waits 5 − 2 = 3 s
// more.
TEST_F(AlertOverlayTest, ARedrawKeepsTheShortcutDelayAndTheBreak)
{
    defaults.setDouble(QStringLiteral("alertShortcutDelay"), 5);
    AlertOccurrence chime = reminder(QStringLiteral("break:chime:1"));
    chime.breakDurationSeconds = 300;
    overlay->enqueue(chime);
    control("breakButton")->click();
    advance(2);
    chime.title = QStringLiteral("Stretch");
    overlay->reconcileScheduled({ chime });
    ticker().tick();
    // Index 2 reads the third panel, so the preserved state is checked beyond the first display.
    EXPECT_EQ(textOf(control<QLabel>("alertTimeLine", 2)), QStringLiteral("Break · 4m 58s remaining"));
    EXPECT_EQ(textOf(control<QLabel>("alertFooter")),
        QStringLiteral("Esc always dismisses · Return available in 3s"));
}

// A pending completion disables the button on every panel. A second request returns false without
// calling the callback again, and an answer that arrives after the alert has left must change
// nothing.
TEST_F(AlertOverlayTest, CompletionIsGuardedAgainstASecondPressAndALateAnswer)
{
    PendingAnswer answer;
    int calls = 0;
    overlay->onCompleteReminder = [&answer, &calls](AlertOccurrence) -> QCoro::Task<bool> {
        ++calls;
        co_return co_await qCoro(&answer, &PendingAnswer::answered);
    };
    overlay->enqueue(reminder(QStringLiteral("reminder:R")));
    overlay->enqueue(reminder(QStringLiteral("custom:B")));
    control("completeButton")->click();
    // Panel 1 is checked to show that the busy state reaches the other displays too.
    EXPECT_EQ(control("completeButton", 1)->text(), QStringLiteral("Completing…"));
    EXPECT_FALSE(control("completeButton", 1)->isEnabled());

    bool second = true;
    // The handler has already set the result to false before the next line runs, so the second
    // request returns at once without waiting for the answer.
    QCoro::connect(view()->inputs().completeReminder(), &answer, [&second](bool result) { second = result; });
    EXPECT_FALSE(second);
    EXPECT_EQ(calls, 1);

    // Escape while the completion runs: the alert leaves; the late answer touches nothing.
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_EQ(overlay->currentOccurrence()->id, QStringLiteral("custom:B"));
    answer.give(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay->currentOccurrence()->id, QStringLiteral("custom:B"));
    EXPECT_EQ(log, QStringList { "dismiss reminder:R" });
}

// The callback returns immediately with whatever result holds at the time. False keeps the alert,
// opens the failure dialog and restores the button. True closes the alert with one dismiss.
TEST_F(AlertOverlayTest, ACompletedReminderClosesAndAFailedOneStaysWithADialog)
{
    bool result = false;
    overlay->onCompleteReminder = [&result](AlertOccurrence) -> QCoro::Task<bool> { co_return result; };
    overlay->enqueue(reminder(QStringLiteral("reminder:R")));
    control("completeButton")->click();
    EXPECT_TRUE(overlay->currentOccurrence());
    EXPECT_TRUE(view()->findChild<QMessageBox*>(QStringLiteral("completionFailedDialog")));
    EXPECT_TRUE(control("completeButton")->isEnabled());
    EXPECT_EQ(control("completeButton")->text(), QStringLiteral("Complete reminder"));

    result = true;
    control("completeButton")->click();
    EXPECT_FALSE(overlay->currentOccurrence());
    EXPECT_EQ(log, QStringList { "dismiss reminder:R" });
}

// The frontmost application is recorded before the alert appears. After a join, the focus is not
// handed back to it, because the meeting's window should keep it.
TEST_F(AlertOverlayTest, JoinOpensTheFirstLinkAndLeavesTheFocusWithTheMeeting)
{
    desktop.frontmost = DesktopWindows::Application { .window = 42, .processId = 999'999 };
    overlay->enqueue(meeting(QStringLiteral("apple:A"), start + 60,
        { url("https://meet.example.com/abc"), url("https://video.example.org/x") }));
    desktop.active = true;
    control("joinButton")->click();
    // Of two links, only the first is opened.
    EXPECT_EQ(opener.opened, QStringList { "https://meet.example.com/abc" });
    EXPECT_EQ(log, QStringList { "dismiss apple:A" });
    EXPECT_TRUE(desktop.activated.isEmpty());
}

// The opener fails at once. The other-links menu lists the remaining links, so its first entry
// opens the second address.
TEST_F(AlertOverlayTest, AJoinThatFailsKeepsTheAlertAndSaysSo)
{
    opener.result = false;
    overlay->enqueue(meeting(QStringLiteral("apple:A"), start + 60,
        { url("https://meet.example.com/abc"), url("https://video.example.org/x") }));
    control("otherLinksButton")->menu()->actions().first()->trigger();
    EXPECT_EQ(opener.opened, QStringList { "https://video.example.org/x" });
    EXPECT_TRUE(overlay->currentOccurrence());
    // The reason the desktop gave, and the link that did not open, to copy.
    auto* dialog = view()->findChild<JoinFailureDialog*>(QStringLiteral("joinFailedDialog"));
    ASSERT_TRUE(dialog);
    // The dialog opens with the opener's reason and separately shows the address that failed, so
    // it can be copied.
    EXPECT_TRUE(dialog->message()->text().startsWith(QStringLiteral("No application was found for it. ")));
    EXPECT_EQ(dialog->address()->text(), QStringLiteral("https://video.example.org/x"));
}

// While the desktop starts the meeting's application the join controls wait on every display, so
// a second press starts nothing twice; the answer decides whether the alert goes.
TEST_F(AlertOverlayTest, TheJoinControlsWaitForTheOpeningAndOnlyASuccessClosesTheAlert)
{
    // Run once with a failing and once with a successful opening, on the same overlay.
    for (const bool opens : { false, true }) {
        SCOPED_TRACE(opens ? "opened" : "failed");
        // hold keeps the opener's answer back until release, so the waiting state can be observed.
        opener.hold = true;
        opener.opened.clear();
        overlay->enqueue(meeting(QStringLiteral("apple:A"), start + 60,
            { url("https://meet.example.com/abc"), url("https://video.example.org/x") }));
        control("joinButton")->click();
        for (qsizetype panel = 0; panel < overlay->panels().size(); ++panel) {
            EXPECT_FALSE(control("joinButton", panel)->isEnabled());
            EXPECT_FALSE(control("otherLinksButton", panel)->isEnabled());
        }
        // A press on another panel while waiting opens nothing a second time.
        control("joinButton", 1)->click();
        EXPECT_EQ(opener.opened, QStringList { "https://meet.example.com/abc" });
        EXPECT_TRUE(overlay->currentOccurrence()) << "the alert stays until the answer";

        opener.release(opens);
        QCoreApplication::processEvents();
        EXPECT_EQ(bool(overlay->currentOccurrence()), !opens);
        if (opens) continue;
        EXPECT_TRUE(view()->findChild<JoinFailureDialog*>(QStringLiteral("joinFailedDialog")));
        for (qsizetype panel = 0; panel < overlay->panels().size(); ++panel) {
            EXPECT_TRUE(control("joinButton", panel)->isEnabled()) << "the user may try again";
            EXPECT_TRUE(control("otherLinksButton", panel)->isEnabled());
        }
        // Clearing the failed run leaves the final log holding only the successful run's dismiss.
        QTest::keyClick(view(), Qt::Key_Escape);
        log.clear();
    }
    EXPECT_EQ(log, QStringList { "dismiss apple:A" });
}

// Once the meeting's application is at work the alert makes way for its window; if it then quits
// with an error the alert comes back and says so, and if it holds, the alert goes for good.
TEST_F(AlertOverlayTest, TheAlertMakesWayForTheApplicationAndComesBackWhenItFails)
{
    // An application that is not this process is frontmost, so a handback would be visible in
    // desktop.activated.
    desktop.frontmost = DesktopWindows::Application { .window = 42, .processId = 999'999 };
    desktop.active = true;
    // The failure text the opener reports when the application quits, which the dialog must quote
    // first.
    opener.failure = QStringLiteral("Stand-in failnow quit with an error.");
    for (const bool holds : { false, true }) {
        SCOPED_TRACE(holds ? "the application holds" : "it quits with an error");
        log.clear();
        opener.hold = true;
        overlay->enqueue(meeting(QStringLiteral("apple:A"), start + 60, { url("https://meet.example.com/abc") }));
        control("joinButton")->click();
        ASSERT_EQ(overlay->panels().size(), 3);
        // Once the application has started, all panels go but the alert stays current until the
        // opening is decided.
        opener.startApplication();
        EXPECT_TRUE(overlay->panels().isEmpty()) << "out of the application's way";
        EXPECT_TRUE(overlay->currentOccurrence()) << "not gone until the opening is known";
        // Screens that change meanwhile bring nothing back.
        overlay->rebuild();
        EXPECT_TRUE(overlay->panels().isEmpty());
        EXPECT_TRUE(log.isEmpty());

        // release(false) stands for the application quitting with an error, and release(true) for
        // it staying up.
        opener.release(holds);
        QCoreApplication::processEvents();
        EXPECT_EQ(bool(overlay->currentOccurrence()), !holds);
        if (holds) {
            EXPECT_EQ(log, QStringList { "dismiss apple:A" });
            EXPECT_TRUE(desktop.activated.isEmpty()) << "the meeting keeps the focus";
            continue;
        }
        // After a failure all three panels return, with the dialog and a usable join button.
        ASSERT_EQ(overlay->panels().size(), 3);
        auto* dialog = view()->findChild<JoinFailureDialog*>(QStringLiteral("joinFailedDialog"));
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->message()->text().startsWith(QStringLiteral("Stand-in failnow quit with an error. ")));
        EXPECT_EQ(dialog->address()->text(), QStringLiteral("https://meet.example.com/abc"));
        EXPECT_TRUE(control("joinButton")->isEnabled()) << "the user may try again";
        EXPECT_TRUE(log.isEmpty());
        QTest::keyClick(view(), Qt::Key_Escape);
        EXPECT_FALSE(overlay->currentOccurrence());
        // Cleared so the next iteration starts with no recorded activations.
        desktop.activated.clear();
    }
}

// Joined through the desktop's portal, the alert goes only once the portal says the meeting's
// application was started, however long its answer takes; any other answer, or none, keeps it.
TEST_F(AlertOverlayTest, ThroughTheDesktopTheAlertGoesOnlyWhenTheApplicationStarted)
{
    using namespace std::chrono_literals;
    // A private session bus, so the fake portal never reaches the real desktop's services.
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection service = bus.connection(QStringLiteral("portal"));
    // The fake portal answers with the response and delay set for each case, or not at all when
    // the response is unset.
    FakeOpenUriPortal portal(service);
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    // The opener talks to the portal over its own client connection and waits up to 3 s for it.
    XdgUrlOpener desktopOpener({ .bus = bus.connection(QStringLiteral("client")), .portalPatience = 3s });
    // A second overlay that shares the fixture's fakes but joins through the real opener, with its
    // dismissals collected here.
    AlertOverlay onDesktop(clock(), defaults,
        { .screens = screens, .windows = desktop, .opener = desktopOpener, .prefs = prefs, .material = material, .sound = device });
    QStringList dismissed;
    onDesktop.onDismiss = [&](const AlertOccurrence& o) { dismissed.append(o.id); };
    struct Case {
        const char* name;
        std::optional<uint> response;
        std::chrono::milliseconds delay;
        bool closes;
    };
    // A response of 2 means failure, whether it comes at once or after 6 s. An unset response
    // means no answer. A response of 0 after 1 s means started, and only that case closes the
    // alert.
    const Case cases[] = {
        { "fails at once", 2u, 0ms, false },
        { "fails after six seconds", 2u, 6s, false },
        { "never answers", std::nullopt, 0ms, false },
        { "starts it after a moment", 0u, 1s, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        portal.response = c.response;
        portal.delay = c.delay;
        const QString id = QStringLiteral("apple:") + QString::fromLatin1(c.name);
        onDesktop.enqueue(meeting(id, start + 60, { url("https://meet.example.com/abc") }));
        OverlayView* shown = onDesktop.panels().first()->view();
        shown->findChild<QPushButton*>(QStringLiteral("joinButton"))->click();
        QPointer<OverlayView> watched(shown);
        // Waits up to 30 s until the view is destroyed, meaning the alert closed, or until a
        // failure dialog appears.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !watched || watched->findChild<JoinFailureDialog*>(QStringLiteral("joinFailedDialog")); }, 30'000));
        EXPECT_EQ(!onDesktop.currentOccurrence(), c.closes);
        if (!c.closes) {
            EXPECT_TRUE(dismissed.isEmpty());
            // A kept alert is dismissed by hand, so every case ends with exactly its own id in
            // dismissed.
            QTest::keyClick(shown, Qt::Key_Escape);
        }
        EXPECT_EQ(dismissed, QStringList { id });
        dismissed.clear();
        // The old panels are deleted now, so the next case's first panel is a new one.
        flushDeletes();
    }
}

// The failure is said in a frameless dialog drawn like the alert; Escape there closes only the
// dialog, and then the keyboard is back on the alert, where Escape dismisses it.
TEST_F(AlertOverlayTest, AfterAFailedJoinTheDialogClosesAndEscapeDismissesTheAlert)
{
    // The join fails immediately, so the dialog appears within the click.
    opener.result = false;
    overlay->enqueue(meeting(QStringLiteral("apple:A"), start + 60, { url("https://meet.example.com/abc") }));
    AlertPanel* panel = overlay->panels().first();
    // The panel must be the active window first, so the test can check that the keyboard returns
    // to it.
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    control("joinButton")->click();
    auto* box = view()->findChild<JoinFailureDialog*>(QStringLiteral("joinFailedDialog"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The dialog is drawn like the alert, frameless and with the same window color.
    EXPECT_EQ(box->palette().color(QPalette::Window), view()->palette().color(QPalette::Window));
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));

    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(overlay->currentOccurrence()) << "Escape in the dialog closes only the dialog";
    // After the dialog closes, activation must come back to the panel, and the focus widget must
    // be inside it.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == panel; }));
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->window(), panel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(overlay->currentOccurrence());
    EXPECT_EQ(log, QStringList { "dismiss apple:A" });
}

// A join request for a local file address is refused without opening anything. A join that is
// still pending when its alert is dismissed must not close the next alert once it succeeds.
TEST_F(AlertOverlayTest, JoinNeverOpensAnUnsafeLinkAndALateAnswerClosesNothingElse)
{
    overlay->enqueue(meeting(QStringLiteral("apple:A"), start + 60, { url("https://meet.example.com/abc") }));
    overlay->enqueue(reminder(QStringLiteral("custom:B")));
    bool unsafe = true;
    // The result reports whether the join succeeded. It must hold no value for this address.
    QCoro::connect(view()->inputs().join(url("file:///etc/passwd")), &opener,
        [&unsafe](const Fallible<>& r) { unsafe = r.has_value(); });
    EXPECT_FALSE(unsafe);
    EXPECT_TRUE(opener.opened.isEmpty());

    opener.hold = true;
    // Holding the opener keeps this join pending while Escape removes A.
    control("joinButton")->click();
    QTest::keyClick(view(), Qt::Key_Escape);
    // The late success arrives after B has become current, and only A's dismiss is logged.
    opener.release(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay->currentOccurrence()->id, QStringLiteral("custom:B"));
    EXPECT_EQ(log, QStringList { "dismiss apple:A" });
}

// frontmost is the application that had the focus when the chain began, active is whether the
// desktop still reports this process as active, hideInstead ends the chain through hideAll, and
// handedBack is whether focus must return to frontmost.
struct FocusCase {
    const char* name;
    std::optional<DesktopWindows::Application> frontmost;
    bool active;
    bool hideInstead;
    bool handedBack;
};
void PrintTo(const FocusCase& c, std::ostream* os)
{
    *os << c.name;
}

class FocusTable : public OverlayFixture, public ::testing::WithParamInterface<FocusCase> { };

// Focus is returned only when the last alert of a chain is dismissed, and only to the application
// recorded when the first alert appeared.
TEST_P(FocusTable, TheFocusGoesBackAtTheEndOfAChain)
{
    const FocusCase& c = GetParam();
    // The application recorded for the chain, or none when unset.
    desktop.frontmost = c.frontmost;
    overlay->enqueue(reminder(QStringLiteral("custom:A")));
    desktop.frontmost
        = DesktopWindows::Application { .window = 7, .processId = 7 }; // later arrivals do not count
    // B arrives while A is shown, so A and B form one chain.
    overlay->enqueue(reminder(QStringLiteral("custom:B")));
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_TRUE(desktop.activated.isEmpty()) << "the focus went back in the middle of a chain";
    // Set only now, so the state that counts is the one at the end of the chain.
    desktop.active = c.active;
    if (c.hideInstead)
        overlay->hideAll();
    else
        QTest::keyClick(view(), Qt::Key_Escape);
    if (c.handedBack)
        EXPECT_EQ(desktop.activated, QList<DesktopWindows::Application> { *c.frontmost });
    else
        EXPECT_TRUE(desktop.activated.isEmpty());
}

// The focus goes back only to another process that was frontmost while this one is still active.
// Our own process, a desktop that is no longer active, an unknown application or an ending by
// hideAll hands nothing back.
INSTANTIATE_TEST_SUITE_P(Focus, FocusTable,
    ::testing::Values(FocusCase { "Other", DesktopWindows::Application { 42, 999'999 }, true, false, true },
        FocusCase { "Ourselves", DesktopWindows::Application { 42, QCoreApplication::applicationPid() }, true,
            false, false },
        FocusCase { "NotActiveAnyMore", DesktopWindows::Application { 42, 999'999 }, false, false, false },
        FocusCase { "Unknown", std::nullopt, true, false, false },
        FocusCase { "HiddenAll", DesktopWindows::Application { 42, 999'999 }, true, true, false }),
    [](const auto& info) { return std::string(info.param.name); });

// hideAll clears the current alert, the queue and the panels, and stops the ticker, all without
// logging a dismiss.
TEST_F(AlertOverlayTest, HideAllRemovesEverythingSilently)
{
    overlay->enqueue(reminder(QStringLiteral("custom:A")));
    overlay->enqueue(reminder(QStringLiteral("custom:B")));
    QPointer<AlertPanel> panel = overlay->panels().first();
    overlay->hideAll();
    EXPECT_FALSE(overlay->currentOccurrence());
    EXPECT_TRUE(overlay->panels().isEmpty());
    EXPECT_TRUE(overlay->queue().isEmpty());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(ticker().isRunning());
    // The panel object still exists but is hidden, so the key below really reaches it.
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());

    // Escape no longer reaches anything of the overlay.
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_TRUE(log.isEmpty());
    // The overlay stays usable, and the next enqueue shows a new alert at once.
    overlay->enqueue(reminder(QStringLiteral("custom:C")));
    EXPECT_EQ(overlay->currentOccurrence()->id, QStringLiteral("custom:C"));
}

// A break of 245 s shows as 4m 05s on every panel, whichever panel started it, and the break
// button hides.
TEST_F(AlertOverlayTest, ABreakShowsItsCountdownOnEveryDisplay)
{
    AlertOccurrence chime = reminder(QStringLiteral("break:chime:1"));
    chime.breakDurationSeconds = 245;
    overlay->enqueue(chime);
    // The break is started from panel 1 to show that every display follows.
    control("breakButton", 1)->click();
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(textOf(control<QLabel>("alertTimeLine", i)), QStringLiteral("Break · 4m 05s remaining"));
        EXPECT_TRUE(control("breakButton", i)->isHidden());
    }
    // Once the full 245 s have passed, the next tick shows completion and offers a restart.
    advance(245);
    ticker().tick();
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(textOf(control<QLabel>("alertTimeLine", i)), QStringLiteral("Your break is complete"));
        EXPECT_EQ(control("breakButton", i)->text(), QStringLiteral("Restart break"));
    }
}

TEST_F(AlertOverlayTest, ATickChangesTextsInPlace)
{
    overlay->enqueue(
        meeting(QStringLiteral("apple:A"), start + 125.2, { url("https://meet.example.com/abc") }));
    QLabel* line = control<QLabel>("alertTimeLine");
    const QList<QWidget*> before = view()->findChildren<QWidget*>();
    EXPECT_EQ(line->text(), QStringLiteral("Starts in 2m 06s"));
    advance(1);
    ticker().tick();
    EXPECT_EQ(line->text(), QStringLiteral("Starts in 2m 05s"));
    // 75 s past the start reads as 1 minute ago, and the tone label switches to meeting time.
    advance(200);
    ticker().tick();
    EXPECT_EQ(line->text(), QStringLiteral("Started 1 minute ago"));
    EXPECT_EQ(textOf(control<QLabel>("alertTone")), QStringLiteral("Meeting time"));
    // The same widget list proves that ticks change label texts without rebuilding the view.
    EXPECT_EQ(view()->findChildren<QWidget*>(), before);
}

} // namespace
} // namespace vantorel::test

namespace vantorel::test {
namespace {

// enabled is the raw soundEnabled preference, and an invalid QVariant leaves it unset. plays is
// whether showing an alert must start one output.
struct SoundCase {
    const char* name;
    QVariant enabled;
    bool plays;
};
void PrintTo(const SoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoundTable : public OverlayFixture, public ::testing::WithParamInterface<SoundCase> { };

// Only a stored boolean false mutes the alert. Any other stored value leaves the sound on.
TEST_P(SoundTable, OnlyAStoredFalseSilencesTheAlert)
{
    const SoundCase& c = GetParam();
    if (c.enabled.isValid()) defaults.set(QStringLiteral("soundEnabled"), c.enabled);
    overlay->enqueue(reminder(QStringLiteral("custom:A")));
    // One output per played alert, started exactly once.
    EXPECT_EQ(device.m_outputs.size(), c.plays ? 1 : 0);
    if (c.plays) {
        ASSERT_TRUE(device.last());
        EXPECT_EQ(device.last()->m_starts, 1);
    }
}

// The text "false" and the number 0 are not booleans, so they do not silence the alert.
INSTANTIATE_TEST_SUITE_P(Sound, SoundTable,
    ::testing::Values(SoundCase { "Missing", QVariant(), true }, SoundCase { "True", QVariant(true), true },
        SoundCase { "False", QVariant(false), false },
        SoundCase { "Text", QVariant(QStringLiteral("false")), true },
        SoundCase { "Zero", QVariant(qlonglong(0)), true }),
    [](const auto& info) { return std::string(info.param.name); });

// The sound starts once per alert. A rename redraw and a rebuild must not start it again, the
// sound settings button must stop or fade it, and hideAll must end it.
TEST_F(AlertOverlayTest, TheSoundStopsWithTheAlertAndIsNotReplayedByARedraw)
{
    AlertOccurrence a = meeting(QStringLiteral("apple:A"), start + 600);
    overlay->enqueue(a);
    ASSERT_EQ(device.m_outputs.size(), 1);
    a.title = QStringLiteral("Renamed");
    overlay->reconcileScheduled({ a });
    overlay->rebuild();
    EXPECT_EQ(device.m_outputs.size(), 1) << "a redraw played the sound again";
    EXPECT_EQ(device.last()->m_starts, 1);

    control("soundButton")->click();
    // A stop and a fade both count, so either way of ending the sound satisfies the check.
    EXPECT_GE(device.last()->m_stops + int(device.last()->m_fades.size()), 1)
        << "the sound kept playing while its settings opened";

    overlay->enqueue(reminder(QStringLiteral("custom:B")));
    QTest::keyClick(view(), Qt::Key_Escape);
    // Dismissing A shows B, and B gets its own second output.
    ASSERT_EQ(device.m_outputs.size(), 2);
    const QPointer<FakeSoundOutput> second = device.last();
    ASSERT_TRUE(second && second->isPlaying());
    overlay->hideAll();
    // The output may already be deleted, which also counts as stopped.
    EXPECT_TRUE(!second || !second->isPlaying()) << "the sound outlived the alerts";
    EXPECT_FALSE(AlertSoundPlayer::active());
}

} // namespace
} // namespace vantorel::test
