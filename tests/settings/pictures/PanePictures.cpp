// Pictures of the settings panes' sections with examples in them, light and dark, written into the
// build folder (tests/settings/screenshots) for people to look at.
#include "ChimeFixture.h"
#include "FakeThemeDialogs.h"
#include "PreferencesFixture.h"
#include "alert/SampleAlerts.h"
#include "app/AlertPriorityClassifier.h"
#include "dashboard/CalendarPermissionRows.h"
#include "dashboard/PermissionRowParts.h"
#include "platform/DesktopNames.h"
#include "settings/AlertControlsPreferences.h"
#include "settings/AlertPriorityPreferences.h"
#include "settings/AlertThemePreferences.h"
#include "settings/AppearancePane.h"
#include "settings/ColorWell.h"
#include "settings/CalendarAlertPreferences.h"
#include "settings/CalendarPermissionPreferences.h"
#include "settings/ChimeSettings.h"
#include "settings/DisclosureGroup.h"
#include "settings/MeetingListPreferences.h"
#include "sources/CalendarService.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeClock.h"
#include "support/FakeDisplayPrefs.h"
#include "support/FakeLanguageModel.h"
#include "support/FakeSystemHandoff.h"
#include "support/Named.h"
#include "ui/InsetGroup.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class PanePictures : public ChimeFixture { };

// Two schedules, one of them off, and the warning of work hours that never run.
TEST_F(PanePictures, Chimes)
{
    ChimeSchedule water = chime(QStringLiteral("Drink water"));
    water.intervalMinutes = 45;
    water.hours.enabled = false;
    ChimeSchedule stretch = chime(QStringLiteral("Stretch & stand up"));
    stretch.mode = ChimeSchedule::Mode::hourly;
    stretch.minutesOfHour = { 50, 20 };
    stretch.presentation = ChimeSchedule::Presentation::notification;
    stretch.enabled = false;
    seed({ water, stretch });
    defaults->setBool(SettingsKeys::breaksEnabled, true);
    defaults->setInteger(SettingsKeys::workStart, 9);
    defaults->setInteger(SettingsKeys::workEnd, 9);

    QScrollArea frame;
    auto* p = new ChimeSettings(*chimes, *notifications, defaults.get(), clock, handoff);
    frame.setWidget(p);
    frame.setWidgetResizable(true);
    shoot(&frame, QStringLiteral("chimes-pane"), QSize(640, 980));
}

// Samples are not shown: nothing in the pictures is pressed.
class NoSamples : public SampleAlerts {
public:
    void demoInformation() override { }
    void demo(AlertTone) override { }
};

// The pane with the desktop's dark mode beside the dark palette, as on a real desktop; the theme
// editor with a valid theme, then with text too close to its background.
TEST_F(PanePictures, AppearanceAndTheThemeEditor)
{
    FakeDisplayPrefs display;
    FakeThemeDialogs dialogs;
    NoSamples samples;
    AppearancePane pane(samples, *defaults, display, dialogs, DesktopNames(DesktopNames::Desktop::other));
    for (const bool dark : { false, true }) {
        display.setDarkAppearance(dark);
        shoot(&pane, QStringLiteral("appearance-pane"), QSize(760, pane.sizeHint().height()), dark);
    }
    QApplication::setPalette(KitPalette::light());

    AlertThemePreferences theme(*defaults, display, dialogs, DesktopNames(DesktopNames::Desktop::other));
    theme.show();
    theme.disclosure()->click();
    shoot(&theme, QStringLiteral("theme-editor-valid"), QSize(640, theme.sizeHint().height()));
    theme.well(AlertThemePreferences::ColorField::text)->click();
    dialogs.colorChosen(QColor("#202830"));
    theme.toggle()->click();
    shoot(&theme, QStringLiteral("theme-editor-invalid"), QSize(640, theme.sizeHint().height()));
}

// The Alerts pane's sections.
TEST_F(PanePictures, Alerts)
{
    FakeLanguageModel model;
    AlertPriorityClassifier classifier(model, clock, *defaults);
    classifier.prepare(QList<AlertOccurrence>(), 0);
    QWidget alerts;
    auto* column = new QVBoxLayout(&alerts);
    column->addWidget(new AlertControlsPreferences(*defaults, &alerts));
    column->addWidget(new AlertPriorityPreferences(classifier, *defaults, &alerts));
    column->addStretch();
    shoot(&alerts, QStringLiteral("alerts-pane"), QSize(760, alerts.sizeHint().height()));
}

// The calendar alert settings with overrides, an invalid list of domains and work hours that
// never run.
TEST_F(PanePictures, CalendarAlertsWithOverridesAndAnError)
{
    AlertRules rules;
    EventAlertOverride hidden;
    hidden.hidden = true;
    rules.overrides.insert(QStringLiteral("event-a"), hidden);
    rules.overrides.insert(QStringLiteral("event-b"), EventAlertOverride { .leadMinutes = QList<qint64> { 10 } });
    rules.acceptedOnly = true;
    rules.leadMinutes = { 0, 5, 15 };
    rules.useWorkHours = true;
    rules.hours.startHour = 9;
    rules.hours.endHour = 9;
    rules.excludedKeywords = QStringLiteral("Focus time\n<b>Lunch</b> & break");
    rules.includeAllDayEvents = true;
    store->setValue(rules);
    auto* shown = new CalendarAlertPreferences(store.get(), defaults.get());
    named<DisclosureGroup>(shown, "meetingDomainsGroup")->setOpen(true);
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setWidget(shown);
    shown->setContentsMargins(20, 20, 20, 20);
    area.show(); // the domains editor loads its draft when shown; the invalid text comes after
    named<QPlainTextEdit>(shown->domains(), "listText")->setPlainText(QStringLiteral("https://meet.example.com"));
    shoot(&area, QStringLiteral("calendar-alert-settings"), QSize(620, shown->sizeHint().height() + 4));
}

// The access rows in three states, and the section while a request runs and after it was refused.
TEST_F(PanePictures, CalendarAccess)
{
    using Status = CalendarAuthorizationStatus;
    auto owned = std::make_unique<vantorel::testing::FakeCalendarStore>();
    vantorel::testing::FakeCalendarStore* calendars = owned.get();
    CalendarService service(std::move(owned), std::make_unique<vantorel::testing::FakeSystemHandoff>(), *defaults, clock,
        DesktopNames(DesktopNames::Desktop::gnome));
    const auto refresh = []() -> QCoro::Task<> { co_return; };
    const auto setStates = [&](Status events, Status reminders) {
        calendars->eventStatus = events;
        calendars->reminderStatus = reminders;
        QCoro::waitFor(service.refresh());
    };
    const struct {
        Status events, reminders;
        const char* name;
    } states[] = {
        { Status::notDetermined, Status::notDetermined, "permission-rows-ask" },
        { Status::fullAccess, Status::denied, "permission-rows-allowed-denied" },
    };
    for (const auto& s : states) {
        setStates(s.events, s.reminders);
        InsetGroup group;
        group.addRow(new CalendarPermissionRows(&service, refresh));
        shoot(&group, QString::fromLatin1(s.name), QSize(560, group.sizeHint().height()));
    }
    calendars->holdAccessRequests = true;
    setStates(Status::notDetermined, Status::notDetermined);
    CalendarPermissionPreferences section(&service, refresh);
    QTest::mouseClick(requestButton(section.calendarRow()), Qt::LeftButton);
    shoot(&section, QStringLiteral("permission-section-requesting"), QSize(560, section.sizeHint().height()));
    calendars->accessAnswer = { false, std::nullopt };
    calendars->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.requestingCalendars(); }, 30000));
    QCoreApplication::processEvents();
    shoot(&section, QStringLiteral("permission-section-error"), QSize(560, section.sizeHint().height()));
}

} // namespace
} // namespace vantorel::test
