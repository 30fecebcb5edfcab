/*
 * Exercises the global shortcut manager against a fake key grabber and a shared set of user
 * defaults: how actions are named and numbered, which bindings are valid, and how assigning,
 * loading, suspending, resuming and shutting down keep the registrations, the stored JSON and the
 * error message in step. Each fixture test builds the manager through make(), which points
 * onAction at a list so a test can see which actions ran. Presses arrive either directly through
 * handlePress or through grabber.press, and the action only runs once the event loop is spun with
 * processEvents. Stored bindings are parsed back from the defaults, so a test can check what was
 * written as well as what is in force.
 */
#include "app/GlobalShortcuts.h"

#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "support/FakeKeyGrabber.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace vantorel;
using vantorel::test::FakeKeyGrabber;

namespace {

// Modifier bits that the tests combine with |. The decimal JSON further down writes the same sums,
// for example control | command = 0x1100 = 4352, command = 256 and shift = 512.
constexpr quint32 command = 0x0100;
constexpr quint32 shift = 0x0200;
constexpr quint32 option = 0x0800;
constexpr quint32 control = 0x1000;
// In the decimal JSON below, keyP is 35 and keyN is 45.
constexpr quint32 keyP = 0x23;
constexpr quint32 keyN = 0x2D;

// Most tests assign this binding to togglePause. That action's number, 3, is the id the grabber
// holds it under.
const ShortcutBinding controlCommandP { keyP, control | command, QStringLiteral("⌃⌘P") };

// A missing key becomes an empty byte array, and fromJson gives no object for it, so the result is
// an empty object rather than an error.
QJsonObject stored(const UserDefaults& defaults)
{
    // The key holds raw data; a value stored some other way gives no data here, and so also gives
    // an empty object.
    return QJsonDocument::fromJson(defaults.data(SettingsKeys::globalShortcuts).value_or(QByteArray())).object();
}

struct Fixture : ::testing::Test {
    // Every manager that a test makes shares this store, so a later make() loads whatever an
    // earlier manager wrote.
    UserDefaults defaults { QString() };
    FakeKeyGrabber grabber;
    // Every action passed to onAction, in order. The list lives in the fixture, so it outlives any
    // single manager.
    QList<ShortcutAction> actions;

    // Each call builds a new manager over the same defaults and grabber. The lambda captures the
    // fixture, so the fixture has to outlive the manager.
    std::unique_ptr<GlobalShortcuts> make()
    {
        auto shortcuts = std::make_unique<GlobalShortcuts>(defaults, grabber);
        shortcuts->onAction = [this](ShortcutAction action) { actions.append(action); };
        return shortcuts;
    }
};

using GlobalShortcutsTest = Fixture;

// The three actions map their raw names and their numbers 1 to 3 in both directions. Numbers 0 and
// 4 give nothing, and the raw-name lookup is case-sensitive, so "OpenDashboard" is rejected.
TEST(ShortcutActionTest, NamesTitlesAndNumbersInOrder)
{
    const struct {
        ShortcutAction action;
        const char* raw;
        const char* title;
        quint32 number;
    } rows[] = {
        { ShortcutAction::openDashboard, "openDashboard", "Open Vantorel", 1 },
        { ShortcutAction::newReminder, "newReminder", "New reminder", 2 },
        { ShortcutAction::togglePause, "togglePause", "Pause 1 hour / resume", 3 },
    };
    // Row i is compared with all[i], so the rows must stay in the same order as all.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(ShortcutActions::all[i], rows[i].action);
        EXPECT_EQ(ShortcutActions::rawValue(rows[i].action), QLatin1String(rows[i].raw));
        EXPECT_EQ(ShortcutActions::fromRawValue(QLatin1String(rows[i].raw)), rows[i].action);
        EXPECT_EQ(ShortcutActions::title(rows[i].action), QLatin1String(rows[i].title));
        EXPECT_EQ(ShortcutActions::number(rows[i].action), rows[i].number);
        EXPECT_EQ(ShortcutActions::fromNumber(rows[i].number), rows[i].action);
    }
    EXPECT_FALSE(ShortcutActions::fromNumber(0));
    EXPECT_FALSE(ShortcutActions::fromNumber(4));
    EXPECT_FALSE(ShortcutActions::fromRawValue(QStringLiteral("OpenDashboard")));
    // The four characters are packed big-endian into 32 bits, with 'V' in the top byte.
    EXPECT_EQ(GlobalShortcuts::signature, (quint32('V') << 24) | (quint32('N') << 16) | (quint32('L') << 8) | 'L');
}

// The rows show the rule that valid() keeps. The key code must be below 128, so 127 passes and 128
// fails. At least one of control or command must be set, because shift, option or both alone fail.
// No bit outside the four modifiers may be set, so 0x0400, 0x0001 and 0x10000 all fail.
TEST(ShortcutBindingTest, ValidCombinations)
{
    const struct {
        quint32 keyCode;
        quint32 modifiers;
        bool valid;
    } rows[] = {
        { keyP, command, true },
        { keyP, control, true },
        { keyP, control | command | shift | option, true },
        { 0, command, true },
        { 127, control, true },
        { 128, command, false },
        { keyP, shift, false },
        { keyP, option, false },
        { keyP, shift | option, false },
        { keyP, 0, false },
        { keyP, command | 0x0400, false }, // a bit outside the four
        { keyP, control | 0x0001, false },
        { keyP, control | 0x10000, false },
    };
    // Every row has an empty label, so here validity depends only on the key code and the modifier
    // mask.
    for (const auto& row : rows)
        EXPECT_EQ((ShortcutBinding { row.keyCode, row.modifiers, QString() }.valid()), row.valid)
            << row.keyCode << " " << row.modifiers;
}

TEST_F(GlobalShortcutsTest, AssigningRegistersStoresAndPressRunsTheAction)
{
    auto shortcuts = make();
    ASSERT_TRUE(shortcuts->assign(controlCommandP, ShortcutAction::togglePause, true));
    // The registration is looked up by the action's number.
    const auto registration = grabber.forId(3);
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->keyCode, keyP);
    EXPECT_EQ(registration->modifiers, control | command);
    EXPECT_EQ(registration->signature, GlobalShortcuts::signature);
    // The system receives the action's title as its description, not the binding's label.
    EXPECT_EQ(registration->description, QStringLiteral("Pause 1 hour / resume"));
    EXPECT_EQ(shortcuts->bindings().value(QStringLiteral("togglePause")), controlCommandP);
    EXPECT_FALSE(shortcuts->error());

    // Only the assigned action is stored, keyed by its raw name. Its key code and modifiers are
    // written as ints, together with the label.
    const QJsonObject object = stored(defaults);
    EXPECT_EQ(object.keys(), QStringList { QStringLiteral("togglePause") });
    EXPECT_EQ(object.value(QStringLiteral("togglePause")).toObject(),
        (QJsonObject { { QStringLiteral("keyCode"), int(keyP) }, { QStringLiteral("modifiers"), int(control | command) },
            { QStringLiteral("label"), QStringLiteral("⌃⌘P") } }));

    // The press is answered first; the action runs afterwards on the main thread.
    EXPECT_TRUE(shortcuts->handlePress(GlobalShortcuts::signature, 3));
    // handlePress answers true straight away but only queues the action, so the list stays empty
    // until processEvents runs it.
    EXPECT_TRUE(actions.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(actions, QList { ShortcutAction::togglePause });
}

TEST_F(GlobalShortcutsTest, ForeignPressesAreIgnored)
{
    auto shortcuts = make();
    ASSERT_TRUE(shortcuts->assign(controlCommandP, ShortcutAction::togglePause, true));
    // A press carrying a different signature is not claimed and returns false. The next two carry
    // our signature and are claimed, yet run nothing: id 4 has no action, and openDashboard (1)
    // has no combination.
    EXPECT_FALSE(shortcuts->handlePress(0x41424344, 3)); // someone else's signature
    EXPECT_TRUE(shortcuts->handlePress(GlobalShortcuts::signature, 4)); // ours, no such action
    EXPECT_TRUE(shortcuts->handlePress(GlobalShortcuts::signature, 1)); // an action without a combination
    // Id 0 sent through the grabber's own path runs nothing either.
    grabber.press(GlobalShortcuts::signature, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(actions.isEmpty());

    grabber.press(GlobalShortcuts::signature, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(actions, QList { ShortcutAction::togglePause });
}

// Every refusal must leave exactly one binding, one registration and the same stored bytes, and
// must set the error listed in its row.
TEST_F(GlobalShortcutsTest, RefusalsKeepWhatWasInForce)
{
    auto shortcuts = make();
    ASSERT_TRUE(shortcuts->assign(controlCommandP, ShortcutAction::togglePause, true));
    // Snapshot of the stored bytes. Each refusal below must leave them byte-for-byte unchanged.
    const QByteArray before = defaults.data(SettingsKeys::globalShortcuts).value();

    const struct {
        ShortcutBinding binding;
        ShortcutAction action;
        QString error;
    } rows[] = {
        // The same keys for another action clash, whatever the label.
        { { keyP, control | command, QStringLiteral("other") }, ShortcutAction::newReminder, GlobalShortcuts::clashMessage },
        { { keyN, shift, QStringLiteral("⇧N") }, ShortcutAction::newReminder, GlobalShortcuts::invalidMessage },
        { { keyN, option, QStringLiteral("⌥N") }, ShortcutAction::newReminder, GlobalShortcuts::invalidMessage },
        { { 200, command, QStringLiteral("?") }, ShortcutAction::newReminder, GlobalShortcuts::invalidMessage },
        { { keyN, command | 0x0080, QStringLiteral("?") }, ShortcutAction::newReminder, GlobalShortcuts::invalidMessage },
        // The system refuses the new keys: the old ones stay registered.
        { { keyN, command, QStringLiteral("⌘N") }, ShortcutAction::togglePause, GlobalShortcuts::refusedMessage },
    };
    // Only keyN with command is marked as taken. That makes the last row a refusal by the grabber,
    // whereas the earlier keyN rows already fail validation because of their modifiers.
    grabber.taken.insert({ keyN, command });
    for (const auto& row : rows) {
        // The last row asks for ⌘N on togglePause itself. Its old ⌃⌘P registration must survive
        // the refusal.
        EXPECT_FALSE(shortcuts->assign(row.binding, row.action, true)) << row.binding.label.toStdString();
        EXPECT_EQ(shortcuts->error(), row.error) << row.binding.label.toStdString();
        EXPECT_EQ(shortcuts->bindings().size(), 1);
        EXPECT_EQ(shortcuts->bindings().value(QStringLiteral("togglePause")), controlCommandP);
        // A refused attempt leaves no extra registration behind.
        EXPECT_EQ(grabber.registrations.size(), 1);
        EXPECT_TRUE(grabber.forId(3));
        EXPECT_EQ(defaults.data(SettingsKeys::globalShortcuts), before);
    }

    // An unchanged assignment succeeds, writes nothing and leaves the error as it was.
    defaults.remove(SettingsKeys::globalShortcuts);
    // The key was removed just before, so if it is still absent afterwards, reassigning the same
    // binding wrote nothing. The earlier refusal message is also kept.
    EXPECT_TRUE(shortcuts->assign(controlCommandP, ShortcutAction::togglePause, true));
    EXPECT_FALSE(defaults.contains(SettingsKeys::globalShortcuts));
    EXPECT_EQ(shortcuts->error(), GlobalShortcuts::refusedMessage);
    // Clearing an action that has no binding is likewise an unchanged assignment.
    EXPECT_TRUE(shortcuts->assign(std::nullopt, ShortcutAction::openDashboard, true));
    EXPECT_FALSE(defaults.contains(SettingsKeys::globalShortcuts));

    // The next success clears the error.
    EXPECT_TRUE(shortcuts->assign(ShortcutBinding { keyN, control, QStringLiteral("⌃N") }, ShortcutAction::newReminder, true));
    EXPECT_FALSE(shortcuts->error());
}

TEST_F(GlobalShortcutsTest, NewKeysAreRegisteredBeforeTheOldOnesGo)
{
    auto shortcuts = make();
    ASSERT_TRUE(shortcuts->assign(controlCommandP, ShortcutAction::togglePause, true));
    // This is the grabber's registration key, which is separate from the action id 3. After the
    // relabel it must be the only key released, while one registration remains, which shows that a
    // new one replaced it.
    const quint64 first = grabber.registrations.firstKey();

    // The same keys with a new label: registered again, then the old registration released.
    ShortcutBinding relabelled = controlCommandP;
    // The key and modifiers are the same and only the label differs. Unlike an identical
    // assignment, this counts as a change and is stored.
    relabelled.label = QStringLiteral("Ctrl+Super+P");
    ASSERT_TRUE(shortcuts->assign(relabelled, ShortcutAction::togglePause, true));
    EXPECT_EQ(grabber.unregistered, QList<quint64> { first });
    EXPECT_EQ(grabber.registrations.size(), 1);
    EXPECT_EQ(stored(defaults).value(QStringLiteral("togglePause")).toObject().value(QStringLiteral("label")).toString(),
        relabelled.label);

    grabber.press(GlobalShortcuts::signature, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(actions, QList { ShortcutAction::togglePause });
}

TEST_F(GlobalShortcutsTest, ClearingRemovesTheMemberAndTheLastLeavesAnEmptyObject)
{
    auto shortcuts = make();
    ASSERT_TRUE(shortcuts->assign(controlCommandP, ShortcutAction::togglePause, true));
    ASSERT_TRUE(shortcuts->assign(ShortcutBinding { keyN, command, QStringLiteral("⌘N") }, ShortcutAction::newReminder, true));
    // Both actions are stored as separate members of one object.
    EXPECT_EQ(stored(defaults).size(), 2);

    ASSERT_TRUE(shortcuts->assign(std::nullopt, ShortcutAction::togglePause, true));
    EXPECT_EQ(stored(defaults).keys(), QStringList { QStringLiteral("newReminder") });
    // Clearing an action releases its registration, so a later press with id 3 finds nothing to
    // run.
    EXPECT_FALSE(grabber.forId(3));
    grabber.press(GlobalShortcuts::signature, 3);
    QCoreApplication::processEvents();
    EXPECT_TRUE(actions.isEmpty());

    ASSERT_TRUE(shortcuts->assign(std::nullopt, ShortcutAction::newReminder, true));
    // Clearing the last binding writes an empty object rather than removing the key.
    EXPECT_EQ(defaults.data(SettingsKeys::globalShortcuts), QByteArray("{}"));
    EXPECT_TRUE(grabber.registrations.isEmpty());
}

TEST_F(GlobalShortcutsTest, StoredValuesLoadWholeOrNotAtAll)
{
    // Holds togglePause (35, 4352 = control | command), openDashboard (2, 256 = command) and an
    // unknown member. The loader skips the unknown member instead of rejecting the whole object.
    const QByteArray good = R"({"togglePause":{"keyCode":35,"modifiers":4352,"label":"⌃⌘P"},)"
                            R"("openDashboard":{"keyCode":2,"modifiers":256,"label":"⌘D"},"somethingElse":1})";
    const struct {
        const char* name;
        QByteArray data;
        int loaded;
    } rows[] = {
        { "two members and an unknown one", good, 2 },
        { "empty object", "{}", 0 },
        { "a member without a label", R"({"togglePause":{"keyCode":35,"modifiers":4352,"label":"P"},"openDashboard":{"keyCode":2,"modifiers":256}})", 0 },
        { "a label of the wrong type", R"({"togglePause":{"keyCode":35,"modifiers":4352,"label":5}})", 0 },
        { "a negative key code", R"({"togglePause":{"keyCode":-1,"modifiers":4352,"label":"P"}})", 0 },
        { "a fractional modifier mask", R"({"togglePause":{"keyCode":35,"modifiers":4352.5,"label":"P"}})", 0 },
        { "a modifier mask over 32 bits", R"({"togglePause":{"keyCode":35,"modifiers":4294967296,"label":"P"}})", 0 },
        { "a member that is not an object", R"({"togglePause":[35,4352,"P"]})", 0 },
        { "an array", "[]", 0 },
        { "not JSON", "togglePause", 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The grabber's registrations are cleared for each row, so the count below reflects only
        // this row's manager.
        defaults.setData(SettingsKeys::globalShortcuts, row.data);
        grabber.registrations.clear();
        auto shortcuts = make();
        EXPECT_EQ(shortcuts->bindings().size(), row.loaded);
        EXPECT_EQ(grabber.registrations.size(), row.loaded);
        // Stored data that is rejected is not reported as an error.
        EXPECT_FALSE(shortcuts->error());
        // Loading never writes.
        EXPECT_EQ(defaults.data(SettingsKeys::globalShortcuts), row.data);
        shortcuts->shutdown();
    }

    // Stored but not data: ignored.
    defaults.setString(SettingsKeys::globalShortcuts, QString::fromUtf8(good));
    EXPECT_TRUE(make()->bindings().isEmpty());
}

TEST_F(GlobalShortcutsTest, StoredCombinationsTheSystemNowRefusesAreLeftOut)
{
    // Three members: togglePause ⌃⌘P; newReminder 45/256, which is keyN with command; and
    // openDashboard 2/512, which has shift alone and so fails valid().
    const QByteArray data = R"({"togglePause":{"keyCode":35,"modifiers":4352,"label":"⌃⌘P"},)"
                            R"("newReminder":{"keyCode":45,"modifiers":256,"label":"⌘N"},)"
                            R"("openDashboard":{"keyCode":2,"modifiers":512,"label":"⇧D"}})";
    defaults.setData(SettingsKeys::globalShortcuts, data);
    // The grabber now refuses togglePause's combination at load time.
    grabber.taken.insert({ keyP, control | command });
    auto shortcuts = make();
    // Loaded in the order of the actions: the unusable one and the refused one are left out,
    // and the last word is the refusal of togglePause.
    EXPECT_EQ(shortcuts->bindings().keys(), QStringList { QStringLiteral("newReminder") });
    // Actions load in the order openDashboard, newReminder, togglePause. The invalid openDashboard
    // sets no error, and togglePause's refusal comes last, so it is the error left in place.
    EXPECT_EQ(shortcuts->error(), GlobalShortcuts::refusedMessage);
    // Load leaves the stored data as it was, including the two members that are not in force.
    EXPECT_EQ(defaults.data(SettingsKeys::globalShortcuts), data);

    // The next successful change writes what is in force.
    ASSERT_TRUE(shortcuts->assign(std::nullopt, ShortcutAction::newReminder, true));
    EXPECT_FALSE(shortcuts->error());
    // The write stores only what is in force. After clearing newReminder, nothing is, so the
    // result is "{}" and the stale members are gone.
    EXPECT_EQ(defaults.data(SettingsKeys::globalShortcuts), QByteArray("{}"));
}

TEST_F(GlobalShortcutsTest, WithoutAHandlerNothingLoadsAndAssignmentsAreRefused)
{
    // encode produces the same stored format that the manager reads at start.
    defaults.setData(SettingsKeys::globalShortcuts, GlobalShortcuts::encode({ { QStringLiteral("togglePause"), controlCommandP } }));
    // With installs false, the grabber fails to install the press handler.
    grabber.installs = false;
    auto shortcuts = make();
    EXPECT_FALSE(shortcuts->isInstalled());
    EXPECT_EQ(shortcuts->error(), GlobalShortcuts::startFailedMessage);
    EXPECT_TRUE(shortcuts->bindings().isEmpty());
    EXPECT_FALSE(shortcuts->assign(controlCommandP, ShortcutAction::openDashboard, true));
    // Without a handler, an assignment is refused with the invalid message rather than the refused
    // one.
    EXPECT_EQ(shortcuts->error(), GlobalShortcuts::invalidMessage);
    // Clearing what is not there succeeds.
    EXPECT_TRUE(shortcuts->assign(std::nullopt, ShortcutAction::openDashboard, true));
}

TEST_F(GlobalShortcutsTest, ShutdownReleasesEverythingAndIgnoresLaterPresses)
{
    auto shortcuts = make();
    ASSERT_TRUE(shortcuts->assign(controlCommandP, ShortcutAction::togglePause, true));
    // A press answered before shutdown whose action would run after it.
    EXPECT_TRUE(shortcuts->handlePress(GlobalShortcuts::signature, 3));
    shortcuts->shutdown();
    QCoreApplication::processEvents();
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_TRUE(grabber.registrations.isEmpty());
    // The handler is removed exactly once. The second shutdown at the end leaves the count at 1.
    EXPECT_EQ(grabber.removeCount, 1);
    // Shutdown keeps both the bindings in memory and the stored settings.
    EXPECT_EQ(shortcuts->bindings().size(), 1);
    EXPECT_TRUE(defaults.contains(SettingsKeys::globalShortcuts));
    // After shutdown, a new assignment is refused as invalid.
    EXPECT_FALSE(shortcuts->assign(ShortcutBinding { keyN, command, QString() }, ShortcutAction::newReminder, true));
    EXPECT_EQ(shortcuts->error(), GlobalShortcuts::invalidMessage);
    shortcuts->shutdown();
    EXPECT_EQ(grabber.removeCount, 1);
}

TEST_F(GlobalShortcutsTest, APressAfterTheObjectIsGoneDoesNothing)
{
    auto shortcuts = make();
    ASSERT_TRUE(shortcuts->assign(controlCommandP, ShortcutAction::togglePause, true));
    EXPECT_TRUE(shortcuts->handlePress(GlobalShortcuts::signature, 3));
    // The manager is destroyed while a press is still queued. The queued run must not reach the
    // destroyed object, so no action is recorded.
    shortcuts.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(actions.isEmpty());
}

} // namespace

namespace {

TEST_F(GlobalShortcutsTest, SuspendingLetsGoOfOurCombinationsAndResumingTakesThemAgain)
{
    auto shortcuts = make();
    ASSERT_TRUE(shortcuts->assign(controlCommandP, ShortcutAction::togglePause, true));
    const ShortcutBinding controlN { keyN, control, QStringLiteral("Ctrl+N") };
    ASSERT_TRUE(shortcuts->assign(controlN, ShortcutAction::newReminder, true));
    const QJsonObject before = stored(defaults);

    // Suspending releases every registration but keeps both bindings. A press for id 3 therefore
    // runs nothing.
    shortcuts->suspend();
    EXPECT_TRUE(grabber.registrations.isEmpty());
    grabber.press(GlobalShortcuts::signature, 3);
    QCoreApplication::processEvents();
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_EQ(shortcuts->bindings().size(), 2);

    // Meanwhile another application took Ctrl+N: it is dropped as at start-up, the stored value stays.
    grabber.taken.insert({ keyN, control });
    // Resuming registers each binding again. newReminder is refused by the grabber and dropped
    // from the bindings, the error becomes the refusal, and the stored value still holds both
    // members.
    shortcuts->resume();
    ASSERT_TRUE(grabber.forId(3));
    EXPECT_EQ(grabber.forId(3)->modifiers, control | command);
    // Id 2 is newReminder's number. It must not be registered.
    EXPECT_FALSE(grabber.forId(2));
    EXPECT_FALSE(shortcuts->bindings().contains(QStringLiteral("newReminder")));
    EXPECT_EQ(shortcuts->error(), GlobalShortcuts::refusedMessage);
    EXPECT_EQ(stored(defaults), before);
    grabber.press(GlobalShortcuts::signature, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(actions, QList<ShortcutAction> { ShortcutAction::togglePause });
}

TEST_F(GlobalShortcutsTest, AnAssignmentWhileSuspendedIsCheckedButTakenOnlyOnResuming)
{
    auto shortcuts = make();
    shortcuts->suspend();
    // While suspended, the assignment is accepted and stored, but nothing is registered yet.
    EXPECT_TRUE(shortcuts->assign(controlCommandP, ShortcutAction::togglePause, true));
    EXPECT_TRUE(grabber.registrations.isEmpty());
    EXPECT_TRUE(stored(defaults).contains(QStringLiteral("togglePause")));
    grabber.taken.insert({ keyN, control });
    // A combination the grabber marks as taken is still refused while suspended.
    EXPECT_FALSE(shortcuts->assign(ShortcutBinding { keyN, control, QStringLiteral("Ctrl+N") }, ShortcutAction::newReminder, true));
    EXPECT_EQ(shortcuts->error(), GlobalShortcuts::refusedMessage);
    shortcuts->resume();
    // Resuming registers the binding that was stored during the suspension.
    ASSERT_TRUE(grabber.forId(3));
    EXPECT_EQ(grabber.forId(3)->keyCode, keyP);
}

} // namespace
