/*
 * Drives the alert controls, appearance and priority sections of the preferences against the
 * fixture's settings store, checking what each widget shows and what reaches the store. Every
 * section is built over `*defaults`. The checks read back through `writes`, `fileBytes()` and
 * `reopenedValue()`: a user action lands once and with its expected type, while building, showing
 * or refreshing a section writes nothing. The priority section also depends on a classifier built
 * over a fake language model and clock, so cases that vary the model rebuild the classifier before
 * building the section. The last test renders the section in each KitPalette scheme and measures
 * the legend symbols' contrast.
 */
#include "PreferencesFixture.h"
#include "app/AlertPriorityClassifier.h"
#include "platform/SettingsKeys.h"
#include "settings/AlertAppearancePreferences.h"
#include "settings/AlertControlsPreferences.h"
#include "settings/AlertPriorityPreferences.h"
#include "support/FakeClock.h"
#include "support/FakeLanguageModel.h"
#include "ui/NativeActionRow.h"
#include "support/KitPalette.h"
#include "support/Named.h"
#include "support/PixelContrast.h"
#include "support/TestPrinters.h"
#include "platform/DesktopNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <functional>
#include <optional>

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Adds a classifier to the preferences fixture. It is held in an optional because it needs the
// store, which exists only after the base SetUp, and because tests replace it with emplace.
class AlertBehaviourPreferencesTest : public PreferencesFixture {
protected:
    // Fake model whose supported flag and availability the tests set directly before a classifier
    // is built over it.
    FakeLanguageModel model;
    FakeClock clock;
    // Over the store the fixture opens.
    std::optional<AlertPriorityClassifier> classifier;

    void SetUp() override
    {
        // Must run first: it creates `defaults`, which the classifier below is built over.
        PreferencesFixture::SetUp();
        classifier.emplace(model, clock, *defaults);
    }
};

// Nothing is seeded, so each widget shows its built-in default, and constructing and showing all
// three sections must leave the store untouched.
TEST_F(AlertBehaviourPreferencesTest, AnEmptyStoreShowsTheDefaultsAndWritesNothing)
{
    AlertControlsPreferences controls(*defaults);
    AlertAppearancePreferences appearance(*defaults, DesktopNames(DesktopNames::Desktop::other));
    AlertPriorityPreferences priority(*classifier, *defaults);
    controls.show();
    appearance.show();
    priority.show();

    EXPECT_EQ(controls.displayPicker()->currentText(), "All screens");
    EXPECT_EQ(controls.snoozeStepper()->text(), "Custom snooze: 15 minutes");
    EXPECT_EQ(controls.delayPicker()->currentText(), "Off");
    EXPECT_FALSE(controls.autoDismissToggle()->isChecked());
    EXPECT_FALSE(controls.dismissStepper()->isEnabled());
    EXPECT_EQ(controls.dismissStepper()->text(), "Dismiss after 60 seconds");
    EXPECT_EQ(appearance.surfacePicker()->currentText(), "Translucent glass");
    EXPECT_TRUE(appearance.motionToggle()->isChecked());
    EXPECT_TRUE(priority.toggle()->isChecked());

    EXPECT_EQ(writes->count(), 0);
    // An empty file and an empty JSON object both count as untouched; the bytes are printed on
    // failure.
    EXPECT_TRUE(fileBytes().isEmpty() || QJsonDocument::fromJson(fileBytes()).object().isEmpty()) << fileBytes().constData();
}

// Each case acts on the state the earlier cases left, so order matters: "delay off" presses Home
// after "delay" pressed End, and "dismiss seconds" steps only after "auto dismiss" has enabled a
// stepper that starts disabled.
TEST_F(AlertBehaviourPreferencesTest, EachControlWritesItsKeyWithItsTypeAndTheValueSurvivesAReopen)
{
    AlertControlsPreferences controls(*defaults);
    AlertAppearancePreferences appearance(*defaults, DesktopNames(DesktopNames::Desktop::other));
    AlertPriorityPreferences priority(*classifier, *defaults);
    struct Case {
        const char* name;
        std::function<void()> act;
        QLatin1StringView key;
        QVariant expected;
    };
    // Expected values carry their stored type. Snooze minutes are integers (15 stepped up once
    // gives 16), the delay and dismiss seconds are doubles (60 stepped up gives 70.0), and pickers
    // store a key string rather than their label.
    const Case cases[] = {
        { "display", [&] { QTest::keyClick(controls.displayPicker(), Qt::Key_Down); }, SettingsKeys::alertDisplay,
            QString("active") },
        { "snooze", [&] { QTest::keyClick(controls.snoozeStepper(), Qt::Key_Up); }, SettingsKeys::customSnoozeMinutes,
            qlonglong(16) },
        { "delay", [&] { QTest::keyClick(controls.delayPicker(), Qt::Key_End); }, SettingsKeys::alertShortcutDelay,
            10.0 },
        { "delay off", [&] { QTest::keyClick(controls.delayPicker(), Qt::Key_Home); }, SettingsKeys::alertShortcutDelay,
            0.0 },
        { "auto dismiss", [&] { controls.autoDismissToggle()->click(); }, SettingsKeys::alertAutoDismissEnabled, true },
        { "dismiss seconds", [&] { QTest::keyClick(controls.dismissStepper(), Qt::Key_Up); },
            SettingsKeys::alertAutoDismissSeconds, 70.0 },
        { "surface", [&] { QTest::keyClick(appearance.surfacePicker(), Qt::Key_Down); }, SettingsKeys::alertSurface,
            QString("solid") },
        { "motion", [&] { appearance.motionToggle()->click(); }, SettingsKeys::animatedAlertBackground, false },
        { "priority", [&] { priority.toggle()->click(); }, SettingsKeys::onDevicePriorityEnabled, false },
    };
    for (const Case& c : cases) {
        // Cleared before each action so that the single expected write belongs to this case alone.
        writes->clear();
        c.act();
        EXPECT_EQ(writes->count(), 1) << c.name;
        const QVariant stored = reopenedValue(c.key);
        // The type is compared on its own because QVariant equality would accept a numerically
        // equal value of another type; the stored type name is printed on failure.
        EXPECT_EQ(stored.typeId(), c.expected.typeId()) << c.name << ' ' << stored.typeName();
        EXPECT_EQ(stored, c.expected) << c.name;
    }
}

TEST_F(AlertBehaviourPreferencesTest, SteppersKeepTheirStepsAndStopAtTheirBounds)
{
    // Seeded at the limits: snooze at 1 minute and dismiss seconds at 600 with auto dismiss on, so
    // the dismiss stepper is enabled and stepping past either limit must write nothing.
    seed({ { SettingsKeys::customSnoozeMinutes, qlonglong(1) }, { SettingsKeys::alertAutoDismissEnabled, true },
        { SettingsKeys::alertAutoDismissSeconds, 600.0 } });
    AlertControlsPreferences controls(*defaults);
    QTest::keyClick(controls.snoozeStepper(), Qt::Key_Down);
    QTest::keyClick(controls.dismissStepper(), Qt::Key_Up);
    EXPECT_EQ(writes->count(), 0);
    // One minute takes the singular "minute".
    EXPECT_EQ(controls.snoozeStepper()->text(), "Custom snooze: 1 minute");

    // Seeding again while the section is open merges into the store, since auto dismiss stays
    // enabled. The steppers follow the new values, so the presses below start from the other
    // limits, 1440 and 10.
    seed({ { SettingsKeys::customSnoozeMinutes, qlonglong(1440) }, { SettingsKeys::alertAutoDismissSeconds, 10.0 } });
    QTest::keyClick(controls.snoozeStepper(), Qt::Key_Up);
    QTest::keyClick(controls.dismissStepper(), Qt::Key_Down);
    EXPECT_EQ(writes->count(), 0);

    // From the 10-second floor, two steps of 10 give 20 and then 30, each written to the store.
    QTest::keyClick(controls.dismissStepper(), Qt::Key_Up);
    QTest::keyClick(controls.dismissStepper(), Qt::Key_Up);
    EXPECT_EQ(defaults->object(SettingsKeys::alertAutoDismissSeconds), QVariant(30.0));
}

// Turning auto dismiss on shows the seeded 120 seconds. Turning it off only disables the stepper:
// 120 stays stored and the switch is written as false.
TEST_F(AlertBehaviourPreferencesTest, AutomaticDismissalEnablesTheSecondsAndKeepsThemWhenOff)
{
    seed({ { SettingsKeys::alertAutoDismissSeconds, 120.0 } });
    AlertControlsPreferences controls(*defaults);
    controls.autoDismissToggle()->click();
    EXPECT_TRUE(controls.dismissStepper()->isEnabled());
    EXPECT_EQ(controls.dismissStepper()->text(), "Dismiss after 120 seconds");
    controls.autoDismissToggle()->click();
    EXPECT_FALSE(controls.dismissStepper()->isEnabled());
    EXPECT_EQ(defaults->object(SettingsKeys::alertAutoDismissSeconds), QVariant(120.0));
    EXPECT_EQ(defaults->object(SettingsKeys::alertAutoDismissEnabled), QVariant(false));
}

TEST_F(AlertBehaviourPreferencesTest, OddStoredValuesAreShownWithoutBeingWrittenBack)
{
    // Every key gets a value the sections cannot show as stored: unknown picker strings, 5000
    // minutes above the 1440 limit, a delay that matches no picker entry, a string or integer
    // where a bool belongs, and NaN seconds.
    seed({
        { SettingsKeys::alertDisplay, QString("left") },
        { SettingsKeys::customSnoozeMinutes, qlonglong(5000) },
        { SettingsKeys::alertShortcutDelay, 4.0 },
        { SettingsKeys::alertAutoDismissEnabled, QString("yes") },
        { SettingsKeys::alertAutoDismissSeconds, std::nan("") },
        { SettingsKeys::alertSurface, QString("frosted") },
        { SettingsKeys::animatedAlertBackground, qlonglong(0) },
        { SettingsKeys::onDevicePriorityEnabled, QString("no") },
    });
    const QByteArray before = fileBytes();
    AlertControlsPreferences controls(*defaults);
    AlertAppearancePreferences appearance(*defaults, DesktopNames(DesktopNames::Desktop::other));
    AlertPriorityPreferences priority(*classifier, *defaults);
    controls.show();
    appearance.show();
    priority.show();
    // Lets queued events run, so any deferred write-back would be caught by the checks below.
    QCoreApplication::processEvents();

    // Pickers with no matching entry select nothing (index -1). Snooze displays the 1440 limit,
    // and the other wrong-typed values display their defaults.
    EXPECT_EQ(controls.displayPicker()->currentIndex(), -1);
    EXPECT_EQ(controls.snoozeStepper()->value(), 1440);
    EXPECT_EQ(controls.delayPicker()->currentIndex(), -1);
    EXPECT_FALSE(controls.autoDismissToggle()->isChecked());
    EXPECT_EQ(controls.dismissStepper()->value(), 60);
    EXPECT_EQ(appearance.surfacePicker()->currentIndex(), -1);
    EXPECT_TRUE(appearance.motionToggle()->isChecked());
    EXPECT_TRUE(priority.toggle()->isChecked());
    EXPECT_EQ(writes->count(), 0);
    // A byte comparison catches any rewrite of the file, not only counted writes.
    EXPECT_EQ(fileBytes(), before);

    // Another writer's value is followed at once.
    defaults->setString(SettingsKeys::alertDisplay, QStringLiteral("main"));
    EXPECT_EQ(controls.displayPicker()->currentText(), "Main display");
}

TEST_F(AlertBehaviourPreferencesTest, PrioritySectionFollowsTheClassifierStatusAndShowsTheLegendInOrder)
{
    AlertPriorityPreferences priority(*classifier, *defaults);
    priority.toggle()->click();
    // The classifier is prepared with no occurrences so the label can be compared with its
    // refreshed status.
    classifier->prepare(QList<AlertOccurrence>(), 0);
    EXPECT_EQ(named<QLabel>(&priority, "priorityStatus")->text(), classifier->status());
    EXPECT_EQ(named<QLabel>(&priority, "priorityStatus")->text(), "On-device intelligence is off. Local rules set alert colors.");

    priority.toggle()->click();
    model.modelAvailability = LanguageModel::Availability::modelNotReady;
    classifier->prepare(QList<AlertOccurrence>(), 0);
    EXPECT_EQ(named<QLabel>(&priority, "priorityStatus")->text(), "Local rules are active while the on-device model becomes ready.");

    // Only labels with text are kept, and the names are compared in the order findChildren returns
    // them.
    QStringList legend;
    for (QLabel* label : priority.legend()->findChildren<QLabel*>())
        if (!label->text().isEmpty()) legend << label->text();
    // The four names run from the least to the most urgent priority.
    EXPECT_EQ(legend, QStringList({ "Informational", "Gentle reminder", "Time-sensitive", "High priority" }));
}

TEST_F(AlertBehaviourPreferencesTest, WithoutAModelTheSwitchIsOffAndDisabledAndTheStoredChoiceStays)
{
    using A = LanguageModel::Availability;
    // `supported` and `availability` are fed to the fake model; `usable` is whether the switch is
    // expected to be enabled.
    const struct {
        const char* name;
        bool supported;
        A availability;
        bool usable;
        // Beside a switch that cannot be used: why, in this system's words.
        const char* why;
    } cases[] = {
        { "no model on this system", false, A::available, false, "Local rules are active. Linux offers no on-device model." },
        { "not eligible", true, A::deviceNotEligible, false,
            "Local rules are active. Linux offers no on-device model on this computer." },
        { "not enabled", true, A::modelNotEnabled, false,
            "Local rules are active. Linux offers no on-device model to use for classification." },
        { "other", true, A::other, false, "Local rules are active. On-device intelligence is unavailable." },
        { "getting ready", true, A::modelNotReady, true, nullptr },
        { "available", true, A::available, true, nullptr },
    };
    // Each pass seeds the stored choice, and the write count is checked only after all six cases
    // for that value.
    for (const bool stored : { true, false }) {
        seed({ { SettingsKeys::onDevicePriorityEnabled, stored } });
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (stored ? ", stored on" : ", stored off"));
            model.supported = c.supported;
            model.modelAvailability = c.availability;
            // A fresh classifier for each case reads the model's new state, and the section is
            // then built over it.
            classifier.emplace(model, clock, *defaults);
            AlertPriorityPreferences priority(*classifier, *defaults);
            auto* status = named<QLabel>(&priority, "priorityStatus");
            // Said at once, before the classifier has looked at the model, and after.
            if (c.why) {
                EXPECT_EQ(status->text(), QString::fromUtf8(c.why));
            }
            classifier->prepare(QList<AlertOccurrence>(), 0);
            EXPECT_EQ(priority.toggle()->isEnabled(), c.usable);
            // The switch shows on only when it is usable and the stored value is true; an unusable
            // switch shows off while the store still holds true.
            EXPECT_EQ(priority.toggle()->isChecked(), c.usable && stored);
            EXPECT_EQ(status->text(), c.why ? QString::fromUtf8(c.why) : classifier->status());
            EXPECT_EQ(defaults->object(SettingsKeys::onDevicePriorityEnabled), QVariant(stored));
        }
        EXPECT_EQ(writes->count(), 0);
    }
}

// Each symbol of the priority legend, beside its name, shows on the pane in every scheme: the
// priorities' colours are the desktop's, a pale silver and yellow among them.
TEST_F(AlertBehaviourPreferencesTest, TheLegendsSymbolsShowInEveryScheme)
{
    // Each scheme's palette is set on a fresh top-level window, and the section is created as its
    // child so it inherits that palette.
    for (const auto& scheme : KitPalette::schemes()) {
        SCOPED_TRACE(scheme.name);
        QWidget window;
        window.setPalette(scheme.palette);
        // Owned by the window through its parent, so it is destroyed with the window at the end of
        // each iteration.
        auto* priority = new AlertPriorityPreferences(*classifier, *defaults, &window);
        // The width is at least 640, or the size hint if wider, and the section is resized to fill
        // the window before capture.
        window.resize(priority->sizeHint().expandedTo(QSize(640, 0)));
        priority->resize(window.size());
        window.show();
        const QImage picture = test::picture(&window);
        const QList<QLabel*> symbols = named<QWidget>(&window, "priorityLegend")->findChildren<QLabel*>(QStringLiteral("legendSymbol"));
        // One symbol is expected for each entry of allAlertPriorities.
        EXPECT_EQ(symbols.size(), qsizetype(std::size(allAlertPriorities)));
        for (const QLabel* symbol : symbols) {
            SCOPED_TRACE(symbol->parentWidget()->objectName().toStdString());
            // Measures the area under each symbol in the captured picture; its ink must reach
            // markContrast.
            const Mark seen = mark(picture, areaIn(&window, symbol));
            EXPECT_GE(seen.ink.contrast, markContrast) << seen.said();
        }
    }
}

} // namespace
