/*
 * Tests how the model answers requests from outside its windows: global shortcuts delivered
 * through a fake key grabber, and automation actions run through an intent runtime that points at
 * the model. Before each launch the fixture installs the fake grabber and stores three shortcut
 * bindings. A press is handed to the grabber under the shortcuts' signature and the action's
 * number, and the event loop then runs. The tests check the command each shortcut carries out,
 * that shutdown releases the grabs but keeps the stored combinations, that there are no shortcuts
 * without a grabber, and that actions report unavailable once the model is gone.
 */
#include "app/AlertIntents.h"
#include "platform/SettingsKeys.h"
#include "support/FakeKeyGrabber.h"
#include "support/ModelHarness.h"

namespace vantorel::test {
namespace {

// The model's answers to its global shortcuts and to the automation actions.
class AppModelShortcuts : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The fixture's key grabber pointer is aimed at this fake before any launch, so a launched
        // model registers its shortcuts with it.
        keyGrabber = &grabber;
        // One binding per action, stored before launch so the model reads all three at start.
        defaults.setData(SettingsKeys::globalShortcuts,
            R"({"openDashboard":{"keyCode":2,"modifiers":4352,"label":"D"},)"
            R"("newReminder":{"keyCode":45,"modifiers":4352,"label":"N"},)"
            R"("togglePause":{"keyCode":35,"modifiers":4352,"label":"P"}})");
    }

    // Simulates a press of one action's binding, then lets the queued handling run before the test
    // checks.
    void press(ShortcutAction action)
    {
        grabber.press(GlobalShortcuts::signature, ShortcutActions::number(action));
        settle();
    }

    // Owned by the fixture; it records the registrations the model makes and the removals at
    // shutdown.
    FakeKeyGrabber grabber;
};

TEST_F(AppModelShortcuts, EachShortcutCarriesOutItsCommand)
{
    AppModel& model = launch().model;
    // All three stored bindings are read, and each is registered with the grabber.
    ASSERT_NE(model.shortcuts(), nullptr);
    EXPECT_EQ(model.shortcuts()->bindings().size(), 3);
    EXPECT_EQ(grabber.registrations.size(), 3);

    // The first toggle pauses for an hour: T + 3600, rounded up to the next whole minute from 20 s
    // past one, gives T + 3640.
    press(ShortcutAction::togglePause);
    EXPECT_TRUE(model.paused());
    EXPECT_EQ(model.pausedUntil(), T + 3640); // the whole minute after the hour
    // Ten minutes later the same shortcut resumes and clears the end.
    wall.advance(600);
    press(ShortcutAction::togglePause);
    EXPECT_FALSE(model.paused());
    EXPECT_FALSE(model.pausedUntil());

    EXPECT_FALSE(model.openDashboardRequested());
    // openDashboard only asks to open the dashboard; it requests neither a destination nor a new
    // reminder.
    press(ShortcutAction::openDashboard);
    EXPECT_TRUE(model.openDashboardRequested());
    EXPECT_FALSE(model.requestedDestination());
    EXPECT_FALSE(model.newReminderRequested());

    // The request is cleared first, so the next press is seen to set it again.
    model.setOpenDashboardRequested(false);
    press(ShortcutAction::newReminder);
    EXPECT_TRUE(model.openDashboardRequested());
    EXPECT_EQ(model.requestedDestination(), Destination::reminders);
    EXPECT_TRUE(model.newReminderRequested());
}

TEST_F(AppModelShortcuts, ShutdownReleasesTheShortcuts)
{
    AppModel& model = launch().model;
    model.shutdown();
    // Shutdown removes the grabs in a single removal, after which a press no longer reaches the
    // model.
    EXPECT_TRUE(grabber.registrations.isEmpty());
    EXPECT_EQ(grabber.removeCount, 1);
    press(ShortcutAction::togglePause);
    EXPECT_FALSE(model.paused());
    // The stored combinations stay for the next start.
    EXPECT_TRUE(defaults.data(SettingsKeys::globalShortcuts));
}

TEST_F(AppModelShortcuts, WithoutAKeyGrabLayerThereAreNoShortcuts)
{
    // Without a grabber the model offers no shortcuts object at all, not an empty one.
    keyGrabber = nullptr;
    EXPECT_EQ(launch().model.shortcuts(), nullptr);
}

TEST_F(AppModelShortcuts, AutomationActionsReachTheModel)
{
    AppModel& model = launch().model;
    // The runtime is given the model and its intent target; the actions reach the model only
    // through them.
    ModelIntentTarget target(model);
    AlertIntentRuntime runtime;
    runtime.set(&model, &target);

    // Thirty minutes from T, which stands 20 s past a minute, end at T + 1800 + 40 = T + 1840.
    ASSERT_TRUE(AlertIntents::pauseAlerts(runtime, 30));
    EXPECT_EQ(model.pausedUntil(), T + 1840);
    ASSERT_TRUE(AlertIntents::resumeAlerts(runtime));
    EXPECT_FALSE(model.pausedUntil());

    // Checked against a moment that has passed by the time the model checks: not created.
    const auto late = AlertIntents::createReminder(runtime, QStringLiteral("Stretch"), T - 1, T - 10);
    // The date T - 1 lies after the moment passed in, T - 10, but before the model's own now, T,
    // so the reminder is refused as invalidReminder.
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error(), IntentFailure::invalidReminder);
    EXPECT_TRUE(model.reminders().isEmpty());

    // Accepted with its title trimmed; the action makes a one-off reminder without notes.
    ASSERT_TRUE(AlertIntents::createReminder(runtime, QStringLiteral("  Stretch \n"), T + 60, T));
    ASSERT_EQ(model.reminders().size(), 1);
    EXPECT_EQ(model.reminders()[0].title, QStringLiteral("Stretch"));
    EXPECT_EQ(model.reminders()[0].date, T + 60);
    EXPECT_EQ(model.reminders()[0].repeatDays, 0);
    EXPECT_EQ(model.reminders()[0].notes.value_or(QString()), QString());

    // Once the model is gone the actions are unavailable.
    app.reset();
    // With the app destroyed, an action fails with unavailable instead of reaching a dead model.
    EXPECT_EQ(AlertIntents::resumeAlerts(runtime).error(), IntentFailure::unavailable);
}

} // namespace
} // namespace vantorel::test
