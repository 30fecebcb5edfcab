/*
 * Tests the settings window as a whole. It covers the sidebar's seven panes and their order, the
 * fallback for an unknown tag, that browsing panes never writes, which views each pane places, and
 * how odd stored values are shown. Most tests open the window through the fixture, switch panes
 * with `setSelection` and pump events so each pane is built and laid out before it is measured.
 * The contrast tests walk every pane through the light, dark and other kit schemes, checking text,
 * check-box edges, focus rings and a delete symbol with pixel helpers. They reset the palette to
 * light at the end because it is application-wide. Others cover dropping a recorder sheet when
 * leaving a pane and showing a failed Open Settings on its row.
 */
#include "SettingsWindowFixture.h"
#include "alert/AlertSoundPreferences.h"
#include "app/AppModel.h"
#include "app/ChimeStore.h"
#include "dashboard/CalendarPermissionRow.h"
#include "dashboard/PermissionRowParts.h"
#include "settings/ChimeEditor.h"
#include "settings/ChimeSchedulesView.h"
#include "settings/ExclusionRulesEditor.h"
#include "settings/GeneralPane.h"
#include "settings/GlobalShortcutPreferences.h"
#include "settings/ShortcutRecorderSheet.h"
#include "settings/WorkHoursEditor.h"
#include "support/FakeCalendarStore.h"
#include "support/ControlContrast.h"
#include "support/FakeSystemHandoff.h"
#include "support/FocusSteps.h"
#include "support/FullyShown.h"
#include "support/Named.h"
#include "support/PixelContrast.h"
#include "support/TextContrast.h"
#include "support/KitStyleInstalled.h"
#include "dashboard/PermissionRowParts.h"
#include "ui/KitLook.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

using namespace vantorel;
using namespace vantorel::test;

namespace {

class PreferencesViewTest : public SettingsWindowFixture { };

// Sidebar row texts, top to bottom.
QStringList sidebarLabels(PreferencesView& view)
{
    QStringList labels;
    for (int row = 0; row < view.sidebar()->count(); ++row) labels.append(view.sidebar()->item(row)->text());
    return labels;
}

TEST_F(PreferencesViewTest, OpensOnGeneralWithTheSevenPanesInOrder)
{
    auto& v = open();
    EXPECT_EQ(sidebarLabels(v),
        (QStringList { "General", "Calendars", "Alerts", "Sounds", "Appearance", "Chimes", "Privacy" }));
    ASSERT_EQ(v.sidebar()->selectedItems().size(), 1);
    EXPECT_EQ(v.sidebar()->selectedItems().first()->text(), "General");
    EXPECT_EQ(find<QLabel>("detailTitle")->text(), "General");
    EXPECT_NE(qobject_cast<GeneralPane*>(v.pane()), nullptr);
    // The window has a fixed minimum size, and the pane is capped at 660 px wide inside it.
    EXPECT_EQ(v.minimumSize(), QSize(760, 540));
    EXPECT_LE(v.pane()->maximumWidth(), 660);

    // Choosing a row shows that pane, titled by its tag.
    v.sidebar()->setCurrentRow(6);
    EXPECT_EQ(v.selection(), "privacy");
    EXPECT_EQ(find<QLabel>("detailTitle")->text(), "Privacy");
    EXPECT_EQ(v.pane()->objectName(), "privacyPane");
}

TEST_F(PreferencesViewTest, AnUnknownTagShowsTheGeneralPaneUnderItsOwnTitle)
{
    // "shortcuts" has no sidebar row: General is shown, the title is made from the tag, and no row
    // is selected.
    auto& v = open(QStringLiteral("shortcuts"));
    EXPECT_NE(qobject_cast<GeneralPane*>(v.pane()), nullptr);
    EXPECT_EQ(find<QLabel>("detailTitle")->text(), "Shortcuts");
    EXPECT_TRUE(v.sidebar()->selectedItems().isEmpty());
}

TEST_F(PreferencesViewTest, OpeningEveryPaneOnAnEmptyStoreWritesNothing)
{
    auto& v = open();
    for (const auto& pane : PreferencesView::panes()) {
        v.setSelection(pane.tag);
        // Pumping events lets anything a pane schedules on show run before the write count is
        // read.
        QApplication::processEvents();
    }
    EXPECT_EQ(writes->count(), 0);
}

// Every text each pane shows, captions and notes included, measured against what it is drawn on
// in the light and the dark palette.
TEST_F(PreferencesViewTest, EveryTextOfEveryPaneReadsInLightAndDark)
{
    auto& v = open();
    // The 2400 px height lets the longest pane lay out with every text on screen to measure.
    v.resize(PreferencesView::idealContentSize.width(), 2400);
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        for (const auto& pane : PreferencesView::panes()) {
            SCOPED_TRACE(pane.tag.toStdString() + (dark ? ", dark" : ", light"));
            v.setSelection(pane.tag);
            QApplication::processEvents();
            const TextContrast texts = TextContrast::of(&v);
            // The title must be among the measured texts, which shows the measurement actually ran
            // on this window.
            EXPECT_TRUE(texts.measured.contains(QStringLiteral("detailTitle")));
            EXPECT_TRUE(texts.unreadable.isEmpty()) << texts.unreadable.join(u'\n').toStdString();
        }
    }
    // The palette is application-wide, so light is restored for later tests.
    QApplication::setPalette(KitPalette::light());
}

// Every check box of every pane, drawn in one scheme and switched through the others: its edge
// and, when on, its mark show at 3:1 on what they are drawn on; and at every stop of Tab through
// each pane the control with the keyboard focus shows a ring at 3:1 round it.
TEST_F(PreferencesViewTest, EveryControlOfEveryPaneShowsItsEdgeStateAndFocusInEveryScheme)
{
    auto& v = open();
    v.resize(PreferencesView::idealContentSize.width(), 2400);
    QStringList measured;
    for (const auto& scheme : KitPalette::schemes()) {
        // Each scheme sets its increased-contrast flag before its palette is applied.
        KitEnvironment::standard().setIncreasedContrast(scheme.increasedContrast);
        QApplication::setPalette(scheme.palette);
        for (const auto& pane : PreferencesView::panes()) {
            SCOPED_TRACE(pane.tag.toStdString() + ", " + scheme.name);
            v.setSelection(pane.tag);
            QApplication::processEvents();
            const ControlContrast controls = ControlContrast::of(&v);
            // Collected across all panes and schemes, so the check after the loops shows each
            // named box was measured at least once.
            measured += controls.measured;
            EXPECT_TRUE(controls.faint.isEmpty()) << controls.faint.join(u'\n').toStdString();
            const FocusSteps focus = FocusSteps::of(&v);
            // At least two stops, so Tab really moves through the pane's controls.
            EXPECT_GE(focus.stops.size(), 2) << focus.stops.join(u' ').toStdString();
            EXPECT_TRUE(focus.unseen.isEmpty()) << focus.unseen.join(u'\n').toStdString();
        }
    }
    for (const char* box : { "startAtLogin", "motionToggle", "autoDismissToggle", "artworkToggle" })
        EXPECT_TRUE(measured.contains(QString::fromLatin1(box))) << box;
    // Both the contrast flag and the palette are global, so both are reset.
    KitEnvironment::standard().setIncreasedContrast(false);
    QApplication::setPalette(KitPalette::light());
}

// The desktop turns dark or light while a pane and its sheet are open: every text of both takes
// the new colours at once, not when they are next opened. The chime sheet shows the warning of a
// schedule that never runs, whose orange is made from the scheme.
TEST_F(PreferencesViewTest, EveryPaneAndItsSheetFollowAChangeOfTheColourSchemeAtOnce)
{
    // For each scheme change and each pane, the window is reopened under the old palette and its
    // sheets are opened; the palette then changes while they are on screen.
    for (const auto& change : KitPalette::switches())
        for (const auto& pane : PreferencesView::panes()) {
            SCOPED_TRACE(pane.tag.toStdString() + ", " + change.name);
            QApplication::setPalette(change.from);
            auto& v = open(pane.tag);
            v.resize(PreferencesView::idealContentSize.width(), 2400);
            QApplication::processEvents();
            QStringList wanted { QStringLiteral("detailTitle") };
            // An empty name matches any chime list, so this branch runs only on a pane that shows
            // one.
            if (auto* chimes = find<ChimeSchedulesView>(QString())) {
                // A saved schedule gives the list a row, which brings up the delete button checked
                // below.
                ChimeSchedule stretch;
                stretch.id = QUuid::createUuid();
                stretch.title = QStringLiteral("Stretch");
                ASSERT_TRUE(app->model.chimes().save(stretch));
                chimes->addButton()->click();
                ASSERT_NE(chimes->editor(), nullptr);
                if (auto* only = named<QCheckBox>(chimes->editor(), "scheduledHours"); !only->isChecked())
                    only->click();
                auto* hours = named<WorkHoursEditor>(chimes->editor(), "chimeHours");
                // Making "until" equal "from" gives an empty span, which shows the never-runs
                // warning in `hoursCaption`.
                hours->untilPicker()->setTime(hours->fromPicker()->time());
                // The sheet is no taller than its window allows: its form scrolls to the warning.
                QApplication::processEvents();
                named<QScrollArea>(chimes->editor(), "editorForm")
                    ->ensureWidgetVisible(named<QLabel>(hours, "hoursCaption"));
                wanted.append(QStringLiteral("hoursCaption"));
            }
            // Panes without these controls get null here and skip opening a sheet.
            if (auto* rules = find<ExclusionRulesEditor>(QString())) rules->addButton()->click();
            if (auto* record = find<QPushButton>(QStringLiteral("togglePauseRecord"))) record->click();
            QApplication::processEvents();
            QList<QWidget*> windows { &v };
            // Every visible dialog joins the window in the list, so each sheet's text is measured
            // after the switch.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<QDialog*>(top) && top->isVisible()) windows.append(top);
            // Chimes opens its editor and General its recorder, so each must show one sheet beside
            // the window.
            if (pane.tag == u"chimes" || pane.tag == u"general") {
                EXPECT_EQ(windows.size(), 2) << "the pane's sheet is open";
            }

            QApplication::setPalette(change.to);
            QApplication::processEvents();
            QStringList measured;
            for (QWidget* window : std::as_const(windows)) {
                const TextContrast texts = TextContrast::of(window);
                measured += texts.measured;
                EXPECT_TRUE(texts.unreadable.isEmpty()) << window->objectName().toStdString() << ":\n"
                                                        << texts.unreadable.join(u'\n').toStdString();
            }
            // The red bin of a chime's row, a symbol a user must make out: 3:1 on its button.
            if (auto* remove = find<QToolButton>(QStringLiteral("delete"))) {
                // The face is sampled 3 px in from the button's left edge at half height. The
                // strongest ink within a 3 px inset must reach 3:1 against it.
                const QImage picture = v.grab().toImage();
                const QRect area(remove->mapTo(&v, QPoint()), remove->size());
                const QColor face = picture.pixelColor(area.left() + 3, area.center().y());
                const Ink bin = strongest(picture, area.adjusted(3, 3, -3, -3), face);
                EXPECT_GE(bin.contrast, 3.0)
                    << bin.color.name().toStdString() << " on " << face.name().toStdString();
            }
            for (const QString& name : std::as_const(wanted)) {
                EXPECT_TRUE(measured.contains(name))
                    << name.toStdString() << " not among " << measured.join(u' ').toStdString();
            }
            // Sheets are closed and the window dropped, so the next pane opens afresh under the
            // next starting palette.
            for (QWidget* window : std::as_const(windows))
                if (window != &v) window->close();
            view.reset();
        }
    QApplication::setPalette(KitPalette::light());
}

TEST_F(PreferencesViewTest, SeededOddValuesShowTheirDefaultWithoutBeingRewritten)
{
    // Wrong-typed values: a string and an integer under boolean keys, and NaN as the volume;
    // `showNextEventTitle` alone holds a real boolean.
    defaults.setString(SettingsKeys::showCountdown, QStringLiteral("yes"));
    defaults.setInteger(SettingsKeys::privateTitles, 1);
    defaults.setBool(SettingsKeys::showNextEventTitle, true);
    defaults.setDouble(SettingsKeys::alertSoundVolume, std::nan(""));
    auto& v = open();
    // Wrong-typed values show as the default, off, while the real boolean shows as stored.
    EXPECT_FALSE(find<QCheckBox>(SettingsKeys::showCountdown)->isChecked());
    EXPECT_FALSE(find<QCheckBox>(SettingsKeys::privateTitles)->isChecked());
    EXPECT_TRUE(find<QCheckBox>(SettingsKeys::showNextEventTitle)->isChecked());
    // Showing Sounds makes the volume control load the NaN.
    v.setSelection(QStringLiteral("sounds"));
    QApplication::processEvents();
    // Nothing is rewritten: the odd values stay as seeded, the string and NaN included.
    EXPECT_EQ(writes->count(), 0);
    EXPECT_EQ(defaults.string(SettingsKeys::showCountdown), QStringLiteral("yes"));
    EXPECT_TRUE(std::isnan(*defaults.number(SettingsKeys::alertSoundVolume)));
}

TEST_F(PreferencesViewTest, EachPanePlacesItsViewsInOrder)
{
    auto& v = open();
    const struct {
        const char* tag;
        QStringList views; // class names, top to bottom
    } cases[] = {
        { "calendars", { "vantorel::CalendarPermissionPreferences", "vantorel::CalendarAlertPreferences" } },
        { "alerts", { "vantorel::AlertControlsPreferences", "vantorel::AlertPriorityPreferences" } },
        { "sounds", { "vantorel::NativeSection" } },
        { "appearance", { "vantorel::AppearancePane" } },
        { "chimes", { "vantorel::ChimeSettings" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        v.setSelection(QString::fromLatin1(c.tag));
        QStringList placed;
        // Only the pane's direct widget children count, in the order they were added, so nested
        // views do not appear.
        for (QObject* child : v.pane()->children())
            if (auto* w = qobject_cast<QWidget*>(child)) placed.append(QString::fromLatin1(w->metaObject()->className()));
        EXPECT_EQ(placed, c.views);
    }
    v.setSelection(QStringLiteral("sounds"));
    // The sound preferences sit inside the Sounds section, not directly in the pane.
    EXPECT_NE(v.pane()->findChild<AlertSoundPreferences*>(), nullptr);
}

TEST_F(PreferencesViewTest, SwitchingPanesDiscardsAnOpenRecorderAndSavesNothing)
{
    auto& v = open();
    // A saved Ctrl+K for the dashboard gives the grabber a combination to release and take back.
    // Writes are then cleared so this assignment is not counted.
    ASSERT_TRUE(app->model.shortcuts()->assign(
        ShortcutBinding { keyK, KeyGrabber::controlKey, "Ctrl+K" }, ShortcutAction::openDashboard, true));
    writes->clear();
    auto* shortcuts = qobject_cast<GeneralPane*>(v.pane())->shortcuts();
    // Recording a shortcut for a new reminder opens the recorder sheet.
    shortcuts->record(ShortcutAction::newReminder);
    QPointer<ShortcutRecorderSheet> sheet = shortcuts->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(grabber.registrations.isEmpty()); // ours let go while recording

    // Leaving the pane and coming back must discard the open recorder.
    v.setSelection(QStringLiteral("alerts"));
    v.setSelection(QStringLiteral("general"));
    QApplication::processEvents();
    // The `QPointer` reads null, so the sheet was destroyed, not just hidden.
    EXPECT_FALSE(sheet);
    EXPECT_FALSE(qobject_cast<GeneralPane*>(v.pane())->shortcuts()->sheet());
    EXPECT_EQ(writes->count(), 0);
    // Our combination is taken again.
    ASSERT_TRUE(grabber.forId(1));
    EXPECT_EQ(grabber.forId(1)->keyCode, keyK);
}

// "Open Settings" that opened nothing says so on its own row of the Calendars pane, and the whole
// sentence is on screen at the ideal and the smallest size, light and dark.
TEST_F(PreferencesViewTest, AFailedOpenSettingsIsSaidOnItsRowAtTheIdealAndTheSmallestSize)
{
    launch();
    auto store = std::make_unique<vantorel::testing::FakeCalendarStore>();
    // Events are denied while reminders have full access, so only the calendar row should report a
    // problem.
    store->eventStatus = CalendarAuthorizationStatus::denied;
    store->reminderStatus = CalendarAuthorizationStatus::fullAccess;
    CalendarService service(
        std::move(store), std::make_unique<vantorel::testing::FakeSystemHandoff>(), defaults, wall, DesktopNames(DesktopNames::Desktop::other));
    // The refresh finishes before the window is built, so both rows start from the statuses above.
    QCoro::waitFor(service.refresh());
    view = std::make_unique<PreferencesView>(app->model, defaults, QStringLiteral("calendars"),
        services(service));
    view->show();
    QApplication::processEvents();
    auto* row = view->findChild<CalendarPermissionRow*>(QStringLiteral("calendar-permission"));
    auto* reminders = view->findChild<CalendarPermissionRow*>(QStringLiteral("reminders-permission"));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(reminders, nullptr);
    // Open Settings is clicked once, on the calendar row; its failure must stay on that row
    // through every size and palette below.
    QTest::mouseClick(settingsButton(row), Qt::LeftButton);
    for (const bool dark : { false, true })
        for (const QSize size : { PreferencesView::idealContentSize, PreferencesView::minimumContentSize }) {
            SCOPED_TRACE(QStringLiteral("%1 at %2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height()).toStdString());
            // One picture per size, named after it, in light and dark.
            shoot(size == PreferencesView::minimumContentSize ? QStringLiteral("settings-calendars-open-settings-failed-minimum")
                                                                : QStringLiteral("settings-calendars-open-settings-failed"),
                size, dark);
            EXPECT_EQ(view->size(), size);
            // The whole sentence must be on screen, not cut off, even at the minimum size.
            EXPECT_TRUE(fullyShown(settingsFailure(row)));
            EXPECT_EQ(settingsFailure(row)->text(),
                QStringLiteral("There are no privacy settings to open here. Check that the calendar folder can be read."));
            // The reminders row was not clicked, so it shows no failure.
            EXPECT_FALSE(settingsFailure(reminders)->isVisible());
        }
    // The palette is application-wide, so light is restored before the window is dropped.
    QApplication::setPalette(KitPalette::light());
    view.reset();
}

} // namespace
