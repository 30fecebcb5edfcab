// What the user asked to store either reaches the disk or is not done, and stored values that
// their owners cannot read are never written over: over real files and a real full disk.
#include "app/ChimeStore.h"
#include "app/GlobalShortcuts.h"
#include "app/OnboardingStore.h"
#include "sources/AlertRuleStore.h"
#include "support/FakeKeyGrabber.h"
#include "support/LogCapture.h"
#include "support/ModelHarness.h"
#include "support/SmallDisk.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

constexpr quint32 command = 0x0100;
constexpr quint32 control = 0x1000;
// Key code 0x23 with both modifier bits, and its display text; both tests that assign a shortcut
// use this binding.
const ShortcutBinding controlCommandP { 0x23, control | command, QStringLiteral("Ctrl+Super+P") };

// A file that cannot be opened reads as empty, so a missing file compares equal to an empty one.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The values are pasted verbatim into the version-1 envelope, so the caller writes the key:value
// pairs and the commas between them; a failed open fails the test and returns without writing.
void writeSettings(const QString& path, const QByteArray& values)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"version":1,"values":{)" + values + "}}");
}

TEST(StoredValues, WhatItsOwnerCannotReadIsKeptAsideByTheFirstSaveAndLogged)
{
    // Each row stores one value its owner cannot read, makes the user's first change of that key,
    // and names the log category expected to report it.
    const struct {
        const char* name;
        QString key;
        QByteArray stored; // as the settings file holds it
        const char* category;
        std::function<void(UserDefaults&)> change; // the user's first change of the key
    } rows[] = {
        { "rules of another shape", QStringLiteral("alertRules"), R"({"t":"data","v":"eyJhIjoxfQ=="})", "vantorel.sources",
            [](UserDefaults& d) {
                AlertRuleStore rules(&d);
                AlertRules changed = rules.value();
                changed.leadMinutes = { 5 };
                EXPECT_TRUE(rules.setValue(changed));
            } },
        { "chimes that are not a list", QStringLiteral("chimeSchedules"), R"({"t":"data","v":"eyJhIjoxfQ=="})", "vantorel.app",
            [](UserDefaults& d) {
                ChimeStore chimes(d);
                // Loading the stored value already reports an error; the remove writes the list
                // again and clears it.
                EXPECT_TRUE(chimes.error());
                chimes.remove(QUuid::createUuid());
                EXPECT_FALSE(chimes.error());
            } },
        { "shortcuts stored as text", QStringLiteral("globalShortcuts"), R"({"t":"string","v":"{}"})", "vantorel.app",
            [](UserDefaults& d) {
                FakeKeyGrabber grabber;
                GlobalShortcuts shortcuts(d, grabber);
                EXPECT_TRUE(shortcuts.assign(controlCommandP, ShortcutAction::togglePause, true));
                shortcuts.shutdown();
            } },
        { "a first-run flag that is text", QStringLiteral("onboardingCompleted"), R"({"t":"string","v":"yes"})", "vantorel.app",
            [](UserDefaults& d) { EXPECT_TRUE(OnboardingStore(d).finish()); } },
        { "a first-run step that is a list", QStringLiteral("onboardingStep"), R"({"t":"list","v":[]})", "vantorel.app",
            [](UserDefaults& d) { EXPECT_TRUE(OnboardingStore(d).next()); } },
        { "a value the store itself cannot read", QStringLiteral("onboardingStep"), R"({"t":"someday","v":3})", "vantorel.platform",
            [](UserDefaults& d) { EXPECT_TRUE(OnboardingStore(d).next()); } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        const QByteArray entry = '"' + row.key.toUtf8() + "\":" + row.stored;
        writeSettings(path, entry);
        // Created before UserDefaults so that messages logged while the file is loaded are
        // captured too.
        LogCapture log;
        UserDefaults defaults(path);

        // Nothing is set aside before this change; the change writes the file and moves the old
        // value away.
        row.change(defaults);

        // Exactly one key is set aside, named after the original key plus ".unreadable-" and a
        // suffix.
        const QStringList aside = defaults.keptAsideKeys();
        ASSERT_EQ(aside.size(), 1) << contentOf(path).toStdString();
        EXPECT_TRUE(aside.first().startsWith(row.key + QStringLiteral(".unreadable-")));
        // Byte for byte as it was stored, beside the new value.
        const QByteArray content = contentOf(path);
        EXPECT_TRUE(content.contains('"' + aside.first().toUtf8() + "\":" + row.stored)) << content.toStdString();
        // A fresh read of the file finds the user's new value under the original key.
        EXPECT_TRUE(UserDefaults(path).contains(row.key));
        const QStringList said = log.containing(QStringLiteral("could not be read"));
        ASSERT_FALSE(said.isEmpty()) << log.lines().join('\n').toStdString();
        // The log line starts with the owner's category, for example vantorel.platform when
        // UserDefaults itself cannot parse the type tag.
        EXPECT_TRUE(said.first().startsWith(QLatin1String(row.category))) << said.first().toStdString();
    }
}

TEST(StoredValues, OwnersThatCannotReadAValueLeaveItUntouchedUntilTheUserChangesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    // Three values their owners cannot read, next to one plain bool that the test changes.
    writeSettings(path, R"("alertRules":{"t":"data","v":"eyJhIjoxfQ=="},"chimeSchedules":{"t":"data","v":"e30="},)"
                        R"("onboardingStep":{"t":"string","v":"2"},"other":{"t":"bool","v":true})");
    UserDefaults defaults(path);
    AlertRuleStore rules(&defaults);
    ChimeStore chimes(defaults);
    // Constructing the stores reads the three values; none of them is changed.
    OnboardingStore onboarding(defaults);
    // Another key's change writes the file: the unread values go along untouched.
    ASSERT_TRUE(defaults.setBool(QStringLiteral("other"), false));
    const QByteArray content = contentOf(path);
    // Each unread entry is written back byte for byte.
    for (const char* kept : { R"("alertRules":{"t":"data","v":"eyJhIjoxfQ=="})", R"("chimeSchedules":{"t":"data","v":"e30="})",
             R"("onboardingStep":{"t":"string","v":"2"})" })
        EXPECT_TRUE(content.contains(kept)) << kept << "\n" << content.toStdString();
    // Nothing is set aside, because none of the unreadable keys was changed.
    EXPECT_TRUE(defaults.keptAsideKeys().isEmpty());
}

// On a full disk every store refuses the change and keeps what a restart would read.
TEST(FailedSave, EveryStoreKeepsWhatIsOnDiskAndSaysWhy)
{
    SmallDisk disk;
    // Without a mounted small file system there is no real full disk to write to, so the test is
    // skipped.
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    const QString path = disk.filePath(QStringLiteral("settings.json"));
    UserDefaults defaults(path);
    // Written before the disk is filled, so the file exists and holds a known content to compare
    // against at the end.
    ASSERT_TRUE(defaults.setBool(QStringLiteral("written"), true));
    ASSERT_TRUE(disk.fill());
    const QByteArray before = contentOf(path);

    AlertRuleStore rules(&defaults);
    AlertRules changed = rules.value();
    changed.leadMinutes = { 30 };
    // On failure the result carries the file system's error text, and the store's value stays the
    // default AlertRules, as the file holds it.
    const auto saved = rules.setValue(changed);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().contains(QStringLiteral("No space left on device"))) << saved.error().toStdString();
    EXPECT_EQ(rules.value(), AlertRules());

    OnboardingStore onboarding(defaults);
    // Both a next step and finishing are refused; step and completed stay as on disk, and
    // saveError gives the reason.
    EXPECT_FALSE(onboarding.next());
    EXPECT_EQ(onboarding.step(), 0);
    EXPECT_FALSE(onboarding.finish());
    EXPECT_FALSE(onboarding.completed());
    EXPECT_TRUE(onboarding.saveError().contains(QStringLiteral("No space left on device")))
        << onboarding.saveError().toStdString();

    FakeKeyGrabber grabber;
    GlobalShortcuts shortcuts(defaults, grabber);
    // The assignment is refused, no binding is kept, and the error is marked as not saved with
    // notSavedPrefix.
    EXPECT_FALSE(shortcuts.assign(controlCommandP, ShortcutAction::togglePause, true));
    EXPECT_TRUE(shortcuts.bindings().isEmpty());
    EXPECT_TRUE(grabber.registrations.isEmpty()); // let go again
    ASSERT_TRUE(shortcuts.error());
    EXPECT_TRUE(shortcuts.error()->startsWith(GlobalShortcuts::notSavedPrefix));
    shortcuts.shutdown();

    // No refused change touched the file.
    EXPECT_EQ(contentOf(path), before);
}

class FailedSaveModel : public ModelFixture { };

// The model's reminders and pause on a full disk: refused with the reason, memory as the disk
// holds it, and done once the disk has room again.
TEST_F(FailedSaveModel, RemindersAndPauseAreNotMadeUntilTheyCanBeSaved)
{
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    const QString path = disk.filePath(QStringLiteral("settings.json"));
    UserDefaults onDisk(path);
    ModelHarness harness(root, onDisk, wall, desktopServices(), &login);
    AppModel& model = harness.model;
    // Added while there is still room, so the reminder to rename and delete exists and the list is
    // not empty.
    ASSERT_TRUE(model.addReminder(QStringLiteral("Kept"), T + 3600, 0, QString()));
    ASSERT_TRUE(disk.fill());
    // The spies count signals; a refused change must emit none.
    QSignalSpy remindersChanged(&model, &AppModel::remindersChanged);
    QSignalSpy pausedChanged(&model, &AppModel::pausedUntilChanged);

    const struct {
        const char* name;
        std::function<AppModel::Change()> change;
    } rows[] = {
        { "add", [&] { return model.addReminder(QStringLiteral("New"), T + 7200, 0, QString()); } },
        { "change", [&] { return model.updateReminder(model.reminders().first().id, QStringLiteral("Renamed"), T + 3600, 0, QString()); } },
        { "delete", [&] { return model.deleteReminder(model.reminders().first().id); } },
        { "pause", [&] { return model.pause(5); } },
    };
    // After each refused change the model still holds only Kept and is not paused, so later rows
    // start from the same state.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto change = row.change();
        ASSERT_FALSE(change);
        EXPECT_EQ(change.error().kind, ChangeError::Kind::notSaved);
        EXPECT_TRUE(change.error().reason.contains(QStringLiteral("No space left on device")));
        ASSERT_EQ(model.reminders().size(), 1);
        EXPECT_EQ(model.reminders().first().title, QStringLiteral("Kept"));
        EXPECT_FALSE(model.paused());
    }
    EXPECT_EQ(remindersChanged.size(), 0);
    EXPECT_EQ(pausedChanged.size(), 0);

    // Removing the .filler file, after which the same changes succeed.
    ASSERT_TRUE(QFile::remove(disk.filePath(QStringLiteral(".filler"))));
    EXPECT_TRUE(model.addReminder(QStringLiteral("New"), T + 7200, 0, QString()));
    EXPECT_TRUE(model.pause(5));
    // A new UserDefaults over the same file stands for a restart and sees both changes saved.
    const UserDefaults restarted(path);
    EXPECT_TRUE(restarted.data(QStringLiteral("customReminders")).value_or(QByteArray()).contains("New"));
    EXPECT_TRUE(restarted.contains(QStringLiteral("pausedUntil")));
}

} // namespace
} // namespace vantorel::test
