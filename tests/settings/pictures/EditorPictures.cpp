// Pictures of the settings' editors and sheets with examples in them, light and dark, written into
// the build folder (tests/settings/screenshots) for people to look at.
#include "ChimeFixture.h"
#include "dashboard/AlertTimesEditor.h"
#include "dashboard/CalendarTimingPopover.h"
#include "settings/ChimeEditor.h"
#include "settings/ExclusionRulesEditor.h"
#include "settings/MeetingListPreferences.h"
#include "settings/WorkHoursEditor.h"
#include "support/Named.h"
#include "ui/NativeEditor.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class EditorPictures : public ChimeFixture { };

// Work hours that end the following day.
TEST_F(EditorPictures, WorkHours)
{
    AlertRules rules;
    rules.hours.startHour = 22;
    rules.hours.endHour = 6;
    store->setValue(rules);
    std::unique_ptr<WorkHoursEditor> editor(WorkHoursEditor::forRules(store.get()));
    editor->setContentsMargins(20, 20, 20, 20);
    shoot(editor.get(), QStringLiteral("work-hours-editor"), QSize(520, 240));
}

// A calendar's own alert times in their popover, and the list editor with four times.
TEST_F(EditorPictures, AlertTimes)
{
    AlertRules rules;
    rules.leadMinutes = { 0, 10 };
    rules.calendarLeadMinutes.insert(QStringLiteral("cal-1"), { 0, 15, 60 });
    store->setValue(rules);
    CalendarTimingPopover popover(QStringLiteral("cal-1"), QStringLiteral("Team calendar"), store.get());
    popover.setWindowFlags(Qt::Window); // a popup cannot be grabbed offscreen
    shoot(&popover, QStringLiteral("calendar-timing-popover"), popover.sizeHint());

    AlertTimesEditor editor({ 0, 5, 15, 60 });
    shoot(&editor, QStringLiteral("alert-times-editor"), QSize(360, editor.sizeHint().height()));
}

// The meeting domains with an address that is no domain, and a pattern.
TEST_F(EditorPictures, MeetingLists)
{
    MeetingDomainPreferences domains(defaults.get());
    domains.setContentsMargins(20, 20, 20, 20);
    domains.show(); // coming on screen loads the stored list into the field
    named<QPlainTextEdit>(&domains, "listText")->setPlainText(QStringLiteral("meet.example.com\nhttps://video.example.org"));
    shoot(&domains, QStringLiteral("meeting-domains-editor"), QSize(520, 300));
    MeetingPatternPreferences patterns(defaults.get());
    patterns.setContentsMargins(20, 20, 20, 20);
    patterns.show();
    named<QPlainTextEdit>(&patterns, "listText")->setPlainText(QStringLiteral("https://*.example.org/meeting/*"));
    shoot(&patterns, QStringLiteral("meeting-patterns-editor"), QSize(520, 300));
}

// Three rules, one off with a pattern long enough to be cut after two lines; the sheet with a
// pattern over the limit at its ideal and its smallest size.
TEST_F(EditorPictures, ExclusionRules)
{
    const auto rule = [](const QString& pattern) {
        EventExclusionRule r;
        r.pattern = pattern;
        return r;
    };
    AlertRules rules;
    EventExclusionRule a = rule(QStringLiteral("Lunch & learn"));
    EventExclusionRule b = rule(QStringLiteral("*Standup*"));
    b.comparison = EventExclusionRule::Comparison::wildcard;
    b.caseSensitive = true;
    EventExclusionRule c = rule(QStringLiteral("A very long location pattern that runs on and on so that the row has to cut it "
                                               "after two lines, which is what this picture should show in both palettes"));
    c.field = EventExclusionRule::Field::location;
    c.enabled = false;
    rules.exclusionRules = QList { a, b, c };
    store->setValue(rules);
    ExclusionRulesEditor editor(store.get());
    editor.setContentsMargins(20, 20, 20, 20);
    shoot(&editor, QStringLiteral("exclusion-rules-editor"), QSize(540, 360));

    ExclusionRuleForm form(b, [](const EventExclusionRule&) { return std::nullopt; });
    named<QPlainTextEdit>(&form, "rulePattern")->setPlainText(QString(260, u'x'));
    shoot(&form, QStringLiteral("exclusion-rule-sheet"), form.editor()->idealSize());
    shoot(&form, QStringLiteral("exclusion-rule-sheet-minimum"), NativeEditor::minimum);
}

// A chime shown as a notification the desktop does not allow, at the sheet's size and its
// smallest; an hourly chime scrolled to its grid of minutes.
TEST_F(EditorPictures, Chime)
{
    center.authorization = NotificationAuthorization::denied;
    ChimeSchedule denied = chime(QStringLiteral("Drink water"));
    denied.presentation = ChimeSchedule::Presentation::notification;
    auto editor = std::make_unique<ChimeEditor>(*chimes, *notifications, denied, handoff);
    editor->show();
    QCoreApplication::processEvents();
    shoot(editor.get(), QStringLiteral("chime-editor-notifications-denied"), QSize(ChimeEditor::width, ChimeEditor::height));
    shoot(editor.get(), QStringLiteral("chime-editor-minimum"), NativeEditor::minimum);

    ChimeSchedule hourly = chime(QStringLiteral("Stand up"));
    hourly.mode = ChimeSchedule::Mode::hourly;
    hourly.minutesOfHour = { 0, 15, 30, 45 };
    editor = std::make_unique<ChimeEditor>(*chimes, *notifications, hourly, handoff);
    editor->resize(ChimeEditor::width, ChimeEditor::height);
    editor->show();
    QCoreApplication::processEvents();
    named<QScrollArea>(editor, "editorForm")->ensureWidgetVisible(editor->minuteGrid(), 0, 60);
    shoot(editor.get(), QStringLiteral("chime-editor-hourly"), QSize(ChimeEditor::width, ChimeEditor::height));
}

} // namespace
} // namespace vantorel::test
