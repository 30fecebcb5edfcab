/*
 * Checks the sheet that edits one chime schedule. On opening it focuses the title and reads
 * notification access. Its labelled fields line up in one column. The presentation picker shows or
 * hides the notification part, and the permission controls follow the authorization. The tests
 * also cover the hourly minute grid and its layout, the title length rule, scheduled hours,
 * colour-scheme changes and the break countdown and its steppers. Each test opens an editor over a
 * schedule from the ChimeFixture with open(), changes its widgets as a user would, and checks the
 * editor's schedule(), its save button, and what reopened() and storedJson() read back after a
 * save.
 */
#include "settings/ChimeEditor.h"

#include "ChimeFixture.h"
#include "SettingsFixture.h"
#include "settings/WorkHoursEditor.h"
#include "support/FullyShown.h"
#include "support/Named.h"
#include "support/PixelContrast.h"
#include "support/TextContrast.h"
#include "ui/NativeEditor.h"
#include "ui/NativeWeekdayPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTimeZone>

using namespace vantorel;
using namespace vantorel::test;

namespace {

using Auth = NotificationAuthorization;

class ChimeEditorTest : public ChimeFixture {
public:
    std::unique_ptr<ChimeEditor> open(const ChimeSchedule& schedule)
    {
        // Built over the fixture's chime store, notifications and handoff. Showing it and
        // processing events lets opening finish, including focus and the permission read, before
        // anything is asserted.
        auto editor = std::make_unique<ChimeEditor>(*chimes, *notifications, schedule, handoff);
        editor->show();
        QCoreApplication::processEvents();
        return editor;
    }

    // The way a user types or pastes: the text replaces the field's and counts as an edit.
    static void type(ChimeEditor& editor, const QString& text)
    {
        editor.titleField()->selectAll();
        editor.titleField()->insert(text);
    }

    static void pick(QComboBox* picker, int index)
    {
        // setCurrentIndex does not emit activated, which Qt emits only for a user's choice.
        // Emitting it by hand makes the editor react as it would to a pick.
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    }
};

TEST_F(ChimeEditorTest, OpeningFocusesTheTitleAndReadsThePermission)
{
    center.authorization = Auth::denied;
    // Cleared so the check below sees only calls the editor made while opening.
    center.calls.clear();
    auto editor = open(chime(QStringLiteral("Stretch")));
    EXPECT_EQ(editor->editor()->title(), QStringLiteral("Chime schedule"));
    EXPECT_EQ(editor->focusWidget(), editor->titleField());
    EXPECT_TRUE(center.calls.contains(QStringLiteral("status")));
    EXPECT_EQ(notifications->authorization(), Auth::denied);
    // Opening writes nothing to the store.
    EXPECT_EQ(writes->count(), 0);
}

// Every labelled field of every section starts at the same distance from the sheet's edge.
TEST_F(ChimeEditorTest, TheFieldsOfAllSectionsLineUpInOneColumn)
{
    // Both modes, with scheduled hours on, so every optional section's rows are present in one or
    // the other.
    for (const auto mode : { ChimeSchedule::Mode::interval, ChimeSchedule::Mode::hourly }) {
        ChimeSchedule schedule = chime(QStringLiteral("Stretch"));
        schedule.mode = mode;
        schedule.hours.enabled = true;
        auto editor = open(schedule);
        // At its ideal size the layout settles where fields are not squeezed.
        editor->resize(editor->editor()->idealSize());
        QCoreApplication::processEvents();
        // Keyed by left edge, so more than one key means the fields do not line up.
        QMap<int, QStringList> columns; // left edge of the field -> the labels of its rows
        for (QFormLayout* form : editor->findChildren<QFormLayout*>()) {
            for (int row = 0; row < form->rowCount(); ++row) {
                QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
                QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
                // Rows without a label widget or a field are skipped, and so are rows whose field
                // is hidden, such as the other mode's part.
                if (!label || !label->widget() || !field || !field->widget() || !field->widget()->isVisible()) continue;
                // Mapped into the editor's coordinates, so forms nested at different depths can be
                // compared.
                const int left = field->widget()->mapTo(editor.get(), QPoint(0, 0)).x();
                columns[left].append(qobject_cast<QLabel*>(label->widget())->text());
            }
        }
        QStringList found;
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            found << QStringLiteral("%1: %2").arg(it.key()).arg(it.value().join(u','));
        // The message lists each edge with the labels found there.
        EXPECT_EQ(columns.size(), 1) << "mode " << int(mode) << ": " << found.join(QStringLiteral(" | ")).toStdString();
    }
}

// "Present as" shows a full-screen alert while the value is absent, and the value stays absent
// unless the picker is used; a value the picker does not know shows no choice and is kept.
TEST_F(ChimeEditorTest, PresentAsStaysAbsentUnlessPicked)
{
    ChimeSchedule absent = chime(QStringLiteral("Absent"));
    auto editor = open(absent);
    // With no value stored, the picker shows the full-screen choice and the notification part
    // stays hidden.
    EXPECT_EQ(named<QComboBox>(editor, "presentation")->currentText(), QStringLiteral("Fullscreen alert"));
    EXPECT_TRUE(named<QWidget>(editor, "notificationPart")->isHidden());
    EXPECT_FALSE(named<QWidget>(editor, "breakSection")->isHidden());
    editor->saveButton()->click();
    // Saving untouched leaves the key out of the stored JSON, and the schedule reads back with no
    // presentation.
    EXPECT_FALSE(storedJson().at(0).toObject().contains(u"presentation"));
    EXPECT_FALSE(reopened().at(0).presentation);

    editor = open(reopened().at(0));
    // Index 1 is the notification choice and index 0 the full-screen one, as the part's visibility
    // shows.
    pick(named<QComboBox>(editor, "presentation"), 1);
    EXPECT_FALSE(named<QWidget>(editor, "notificationPart")->isHidden());
    pick(named<QComboBox>(editor, "presentation"), 0);
    EXPECT_TRUE(named<QWidget>(editor, "notificationPart")->isHidden());
    editor->saveButton()->click();
    // Any use of the picker sets the value, even one that ends on the choice an absent value
    // already showed.
    EXPECT_EQ(storedJson().at(0).toObject().value(u"presentation"), QJsonValue(QStringLiteral("fullscreen")));

    ChimeSchedule unknown = chime(QStringLiteral("Unknown"));
    // A value the picker does not know: the picker shows no choice (index -1) and schedule() keeps
    // the value.
    unknown.unknownPresentation = QStringLiteral("banner");
    editor = open(unknown);
    EXPECT_EQ(named<QComboBox>(editor, "presentation")->currentIndex(), -1);
    EXPECT_TRUE(named<QWidget>(editor, "notificationPart")->isHidden());
    EXPECT_EQ(editor->schedule().unknownPresentation, QStringLiteral("banner"));
}

TEST_F(ChimeEditorTest, PermissionControlsFollowTheAuthorization)
{
    const struct {
        Auth authorization;
        const char* status;
        bool allow, openAndCheck;
    } cases[] = {
        { Auth::notDetermined, "Notification access hasn’t been requested.", true, false },
        { Auth::denied, "Notifications are off. Enable Vantorel in ", false, true },
        { Auth::authorized, "Notification access is allowed.", false, false },
        { Auth::provisional, "Notifications are delivered quietly until enabled in ", false, false },
        { Auth::ephemeral, "Check ", false, true },
    };
    ChimeSchedule asNotification = chime(QStringLiteral("Note"));
    // The notification part, which holds the permission controls, shows only for the notification
    // presentation.
    asNotification.presentation = ChimeSchedule::Presentation::notification;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        center.authorization = c.authorization;
        auto editor = open(asNotification);
        ASSERT_FALSE(named<QWidget>(editor, "notificationPart")->isHidden());
        EXPECT_TRUE(editor->permissionStatus().startsWith(QString::fromUtf8(c.status)));
        // The editor shows the same status text the notifications object gives.
        EXPECT_EQ(editor->permissionStatus(), notifications->status());
        // Visibility is checked relative to the editor, so it does not depend on the window being
        // on screen.
        EXPECT_EQ(named<QPushButton>(editor, "allowNotifications")->isVisibleTo(editor.get()), c.allow);
        EXPECT_EQ(editor->openSettingsButton()->isVisibleTo(editor.get()), c.openAndCheck);
        EXPECT_EQ(named<QPushButton>(editor, "checkAccessAgain")->isVisibleTo(editor.get()), c.openAndCheck);
    }
}

TEST_F(ChimeEditorTest, PermissionButtons)
{
    ChimeSchedule asNotification = chime(QStringLiteral("Note"));
    asNotification.presentation = ChimeSchedule::Presentation::notification;

    // Asked and refused by the desktop: the failure shows in red, and the controls follow.
    center.authorization = Auth::notDetermined;
    // The request fails with this message. The QTRY macros wait, because the answer comes later.
    center.requestFailure = QStringLiteral("no server");
    auto editor = open(asNotification);
    named<QPushButton>(editor, "allowNotifications")->click();
    QTRY_COMPARE(editor->permissionError(), QStringLiteral("Notification access couldn’t be requested: no server"));
    // Allow stays, so the user can try again.
    EXPECT_TRUE(named<QPushButton>(editor, "allowNotifications")->isVisibleTo(editor.get()));

    center.requestFailure.reset();
    // With no failure, the request grants authorized access. Allow goes away, and the error is
    // cleared.
    center.grantedAs = Auth::authorized;
    named<QPushButton>(editor, "allowNotifications")->click();
    QTRY_VERIFY(!named<QPushButton>(editor, "allowNotifications")->isVisibleTo(editor.get()));
    EXPECT_EQ(editor->permissionError(), QString());
    EXPECT_EQ(editor->permissionStatus(), notifications->status());

    // Denied: open the desktop's settings, then check again.
    center.authorization = Auth::denied;
    editor = open(asNotification);
    editor->openSettingsButton()->click();
    // Open Settings hands off to the desktop's notification settings.
    EXPECT_EQ(handoff.openedSettings, QList { SystemHandoff::Settings::notifications });
    center.authorization = Auth::authorized;
    // Checking again reads the status anew, and authorized hides the button.
    named<QPushButton>(editor, "checkAccessAgain")->click();
    QTRY_VERIFY(!named<QPushButton>(editor, "checkAccessAgain")->isVisibleTo(editor.get()));
    EXPECT_EQ(writes->count(), 0) << "permissions are not settings";

    // Denied, the schedule can still be saved as a notification.
    center.authorization = Auth::denied;
    // Saving is not blocked by denied access, and the notification presentation is kept.
    editor = open(asNotification);
    editor->saveButton()->click();
    EXPECT_EQ(reopened().at(0).presentation, ChimeSchedule::Presentation::notification);
}

TEST_F(ChimeEditorTest, HourlyGrid)
{
    const ChimeSchedule stored = chime(QStringLiteral("Hourly"));
    auto editor = open(stored);
    // The fixture's schedule opens in interval mode.
    EXPECT_FALSE(named<QWidget>(editor, "intervalPart")->isHidden());
    EXPECT_TRUE(named<QWidget>(editor, "hourlyPart")->isHidden());
    // Index 1 of the mode picker is hourly.
    pick(named<QComboBox>(editor, "mode"), 1);
    EXPECT_TRUE(named<QWidget>(editor, "intervalPart")->isHidden());
    ASSERT_FALSE(named<QWidget>(editor, "hourlyPart")->isHidden());
    for (int minute = 0; minute < 60; ++minute) {
        QPushButton* toggle = named<QPushButton>(editor, QStringLiteral("minute%1").arg(minute));
        ASSERT_TRUE(toggle);
        // Each toggle shows its minute with two digits, for example "05". The accessible name
        // spells out the minute and is singular only for 1.
        EXPECT_EQ(toggle->text(), QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(toggle->accessibleName(),
            QStringLiteral("%1 %2 past the hour").arg(minute).arg(minute == 1 ? "minute" : "minutes"));
        // The fixture's schedule has minutes 0 and 30 on.
        EXPECT_EQ(toggle->isChecked(), minute == 0 || minute == 30);
    }
    EXPECT_FALSE(editor->findChild<QPushButton*>(QStringLiteral("minute60")));

    // Every minute off: no save in hourly mode; interval mode does not look at the minutes.
    named<QPushButton>(editor, QStringLiteral("minute%1").arg(0))->click();
    named<QPushButton>(editor, QStringLiteral("minute%1").arg(30))->click();
    EXPECT_TRUE(editor->schedule().minutesOfHour.isEmpty());
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    pick(named<QComboBox>(editor, "mode"), 0);
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    pick(named<QComboBox>(editor, "mode"), 1);
    EXPECT_FALSE(editor->saveButton()->isEnabled());

    named<QPushButton>(editor, QStringLiteral("minute%1").arg(59))->click();
    named<QPushButton>(editor, QStringLiteral("minute%1").arg(5))->click();
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();
    const ChimeSchedule saved = reopened().at(0);
    EXPECT_EQ(saved.mode, ChimeSchedule::Mode::hourly);
    // The saved minutes are exactly the two turned on, whatever order they were clicked in.
    EXPECT_EQ(saved.minutesOfHour, (QSet<qint64> { 5, 59 }));
    // The interval mode's value is kept even though hourly mode was saved.
    EXPECT_EQ(saved.intervalMinutes, stored.intervalMinutes) << "the other mode's values are kept";
    EXPECT_EQ(storedJson().at(0).toObject().value(u"mode"), QJsonValue(QStringLiteral("hourly")));

    // The grid lays its toggles out at least 40 wide, as many to a line as fit.
    editor->resize(ChimeEditor::width, ChimeEditor::height);
    QCoreApplication::processEvents();
    // With toggles 40 wide and 8 apart, n of them fit in a width W when n*40 + (n-1)*8 <= W, that
    // is n <= (W+8)/48. For example, W = 400 gives 408/48 = 8 columns.
    const int columns = (editor->minuteGrid()->width() + 8) / 48;
    EXPECT_GE(named<QPushButton>(editor, QStringLiteral("minute%1").arg(0))->width(), 40);
    ASSERT_GT(columns, 1);
    ASSERT_LT(columns, 60);
    // Minute columns-1 ends the first line. Minute columns starts the next line, one toggle height
    // plus 8 lower.
    EXPECT_EQ(named<QPushButton>(editor, QStringLiteral("minute%1").arg(columns - 1))->y(), named<QPushButton>(editor, QStringLiteral("minute%1").arg(0))->y());
    EXPECT_EQ(named<QPushButton>(editor, QStringLiteral("minute%1").arg(columns))->y(), named<QPushButton>(editor, QStringLiteral("minute%1").arg(0))->y() + named<QPushButton>(editor, QStringLiteral("minute%1").arg(0))->height() + 8);
}

// The title counts the characters a user sees: an emoji with a skin tone or a letter with a
// combining accent is one.
TEST_F(ChimeEditorTest, SaveRuleTitle)
{
    // A thumbs-up with a skin-tone modifier: four UTF-16 units, but one character as seen.
    const QString thumbs = QStringLiteral("\U0001F44D\U0001F3FD");
    // A letter and a combining accent: two code points, but one character as seen.
    const QString accented = QStringLiteral("e\u0301");
    const struct {
        const char* name;
        QString title;
        bool enabled;
    } cases[] = {
        { "empty", QString(), false },
        { "blank", QStringLiteral("  \t  "), false },
        { "200 emoji", thumbs.repeated(200), true },
        { "201 emoji", thumbs.repeated(201), false },
        { "200 accented", accented.repeated(200), true },
        { "201 accented", accented.repeated(201), false },
        { "200 and a trailing space", QString(200, u'a') + u' ', false },
        { "200 plain", QString(200, u'a'), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = open(chime(QStringLiteral("Start")));
        type(*editor, c.title);
        // The title is kept as typed, spaces included, not trimmed.
        EXPECT_EQ(editor->schedule().title, c.title);
        EXPECT_EQ(editor->saveButton()->isEnabled(), c.enabled);
        if (!c.enabled) continue;
        editor->saveButton()->click();
        EXPECT_EQ(reopened().constLast().title, c.title);
    }
}

TEST_F(ChimeEditorTest, ScheduledHours)
{
    ChimeSchedule stored = chime(QStringLiteral("Hours"));
    stored.hours.startHour = 22;
    // From 22 to 6 wraps past midnight, so the caption says the hours end the next day.
    stored.hours.endHour = 6;
    auto editor = open(stored);
    EXPECT_TRUE(named<WorkHoursEditor>(editor, "chimeHours")->isEnabled());
    EXPECT_EQ(named<WorkHoursEditor>(editor, "chimeHours")->caption(), QStringLiteral("Ends the following day."));

    // No day: no save while the hours apply.
    for (const int day : { 2, 3, 4, 5, 6 }) named<WorkHoursEditor>(editor, "chimeHours")->dayPicker()->toggle(day)->click();
    EXPECT_TRUE(editor->schedule().hours.weekdays.isEmpty());
    EXPECT_FALSE(editor->saveButton()->isEnabled());

    // With scheduled hours off, the hours editor is disabled but stays visible. Empty days no
    // longer block saving.
    named<QCheckBox>(editor, "scheduledHours")->click();
    EXPECT_FALSE(named<WorkHoursEditor>(editor, "chimeHours")->isEnabled());
    EXPECT_TRUE(named<WorkHoursEditor>(editor, "chimeHours")->isVisibleTo(editor.get()));
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();
    const WorkHours saved = reopened().at(0).hours;
    // The saved hours keep their days and times while switched off.
    EXPECT_FALSE(saved.enabled);
    EXPECT_TRUE(saved.weekdays.isEmpty());
    EXPECT_EQ(saved.startHour, 22);
    EXPECT_EQ(saved.endHour, 6);
}

// The editor stays open while the desktop turns light or dark: every text takes the new colours
// at once, the warning of a schedule that never runs among them. The days that are on read on
// their accent, which stands out from the sheet, and none is cut by the warning beneath them.
TEST_F(ChimeEditorTest, FollowsAChangeOfTheColourSchemeAndShowsTheDaysWhole)
{
    const struct {
        const char* name;
        QPalette from;
        QPalette to;
    } schemes[] = {
        { "light", KitPalette::light(), KitPalette::light() },
        { "dark", KitPalette::dark(), KitPalette::dark() },
        { "light to dark", KitPalette::light(), KitPalette::dark() },
        { "dark to light", KitPalette::dark(), KitPalette::light() },
    };
    ChimeSchedule stored = chime(QStringLiteral("Hours"));
    stored.hours.enabled = true;
    stored.hours.weekdays = { 2, 3, 4 };
    // Ends where it starts: it never runs.
    stored.hours.startHour = stored.hours.endHour = 9;
    for (const auto& scheme : schemes) {
        SCOPED_TRACE(scheme.name);
        // The palette is set before opening and changed after, so the switching cases test texts
        // that must repaint in the new colours.
        QApplication::setPalette(scheme.from);
        auto editor = open(stored);
        editor->resize(ChimeEditor::width, 1600);
        QCoreApplication::processEvents();
        QApplication::setPalette(scheme.to);
        QCoreApplication::processEvents();
        auto* hours = named<WorkHoursEditor>(editor, "chimeHours");
        ASSERT_TRUE(hours->caption().startsWith(QStringLiteral("No alerts will run")));
        const TextContrast texts = TextContrast::of(editor.get());
        // The caption must be among the texts measured, so the warning's contrast is really
        // checked.
        EXPECT_TRUE(texts.measured.contains(QStringLiteral("hoursCaption")))
            << texts.measured.join(u' ').toStdString();
        EXPECT_TRUE(texts.unreadable.isEmpty()) << texts.unreadable.join(u'\n').toStdString();

        const QImage picture = editor->grab().toImage();
        int on = 0;
        for (const int day : NativeWeekdayPicker::days(QLocale())) {
            QPushButton* toggle = hours->dayPicker()->toggle(day);
            EXPECT_TRUE(fullyShown(toggle)) << day << ": " << toggle->height() << " high in a grid "
                                            << toggle->parentWidget()->height() << " high";
            if (!toggle->isChecked()) continue;
            ++on;
            const QRect area(toggle->mapTo(editor.get(), QPoint()), toggle->size());
            // Inside the border, beside the text: the face as it shows.
            const QColor face = picture.pixelColor(area.left() + 6, area.center().y());
            const Ink text = strongest(picture, area.adjusted(6, 5, -6, -5), face);
            // The strongest text pixel must reach 4.5:1 against the face.
            EXPECT_GE(text.contrast, 4.5)
                << day << ": " << text.color.name().toStdString() << " on " << face.name().toStdString();
            // Between the toggles: the sheet the face stands out from.
            const QColor surface = picture.pixelColor(area.right() + 4, area.center().y());
            const double edge = contrast(face, surface);
            EXPECT_GE(edge, 3.0) << day << ": " << face.name().toStdString() << " on "
                                 << surface.name().toStdString();
        }
        // Days 2, 3 and 4 are on.
        EXPECT_EQ(on, 3);

        // At the sheet's own size the form scrolls; the days still get the room they need.
        editor->resize(ChimeEditor::width, ChimeEditor::height);
        QCoreApplication::processEvents();
        auto* form = named<QScrollArea>(editor, "editorForm")->widget();
        for (const int day : NativeWeekdayPicker::days(QLocale())) {
            QPushButton* toggle = hours->dayPicker()->toggle(day);
            for (QWidget* outer = toggle->parentWidget(); outer != form; outer = outer->parentWidget())
                EXPECT_TRUE(outer->rect().contains(QRect(toggle->mapTo(outer, QPoint()), toggle->size())))
                    << day << ": " << toggle->height() << " high in " << outer->metaObject()->className()
                    << " " << outer->objectName().toStdString() << " " << outer->height() << " high";
        }
    }
    // The application palette is global, so it is restored for the tests that follow.
    QApplication::setPalette(KitPalette::light());
}

TEST_F(ChimeEditorTest, BreakCountdown)
{
    ChimeSchedule stored = chime(QStringLiteral("Break"));
    // A break of 300 seconds is on.
    stored.breakDurationSeconds = 300;
    auto editor = open(stored);
    EXPECT_FALSE(named<QWidget>(editor, "breakSection")->isHidden());
    EXPECT_TRUE(named<QWidget>(editor, "breakCaption")->isHidden());
    EXPECT_TRUE(named<QCheckBox>(editor, "offerBreak")->isChecked());
    EXPECT_EQ(named<QSpinBox>(editor, "breakSeconds")->value(), 300);

    // As a notification the section gives way to its caption, and the value stays.
    pick(named<QComboBox>(editor, "presentation"), 1);
    EXPECT_TRUE(named<QWidget>(editor, "breakSection")->isHidden());
    EXPECT_FALSE(named<QWidget>(editor, "breakCaption")->isHidden());
    EXPECT_EQ(editor->schedule().breakDurationSeconds, 300);
    pick(named<QComboBox>(editor, "presentation"), 0);
    EXPECT_FALSE(named<QWidget>(editor, "breakSection")->isHidden());
    EXPECT_EQ(named<QSpinBox>(editor, "breakSeconds")->value(), 300);

    // Off and on again starts over at a minute.
    named<QCheckBox>(editor, "offerBreak")->click();
    EXPECT_FALSE(editor->schedule().breakDurationSeconds);
    EXPECT_FALSE(named<QSpinBox>(editor, "breakSeconds")->isVisibleTo(editor.get()));
    named<QCheckBox>(editor, "offerBreak")->click();
    EXPECT_EQ(editor->schedule().breakDurationSeconds, 60);

    // The steppers stop at their ends and move in their steps.
    QSpinBox* seconds = named<QSpinBox>(editor, "breakSeconds");
    // The break steps by 5 between 5 and 3600. Stepping past either end leaves the value where it
    // was.
    EXPECT_EQ(seconds->singleStep(), 5);
    seconds->setValue(3600);
    seconds->stepUp();
    EXPECT_EQ(editor->schedule().breakDurationSeconds, 3600);
    seconds->setValue(5);
    seconds->stepDown();
    EXPECT_EQ(editor->schedule().breakDurationSeconds, 5);
    seconds->stepUp();
    EXPECT_EQ(editor->schedule().breakDurationSeconds, 10);
    // The spin box text carries the value with its words, and the interval's text is singular at
    // 1.
    EXPECT_EQ(seconds->text(), QStringLiteral("Break for 10 seconds"));
    QSpinBox* interval = named<QSpinBox>(editor, "interval");
    EXPECT_EQ(interval->text(), QStringLiteral("Every 60 minutes"));
    interval->setValue(1);
    EXPECT_EQ(interval->text(), QStringLiteral("Every 1 minute"));
    // The interval runs from 1 to 1440 minutes, and it also stays put at either end.
    interval->stepDown();
    EXPECT_EQ(editor->schedule().intervalMinutes, 1);
    interval->stepUp();
    EXPECT_EQ(interval->text(), QStringLiteral("Every 2 minutes"));
    interval->setValue(1440);
    interval->stepUp();
    EXPECT_EQ(editor->schedule().intervalMinutes, 1440);
    // A fixed local time for the anchor. The save must store it as that same time point.
    const QDateTime from(QDate(2026, 12, 1), QTime(8, 30), QTimeZone::systemTimeZone());
    auto* anchor = editor->findChild<QDateTimeEdit*>(QStringLiteral("anchor"));
    ASSERT_NE(anchor, nullptr);
    anchor->setDateTime(from);
    editor->saveButton()->click();
    const ChimeSchedule saved = reopened().at(0);
    EXPECT_EQ(saved.breakDurationSeconds, 10);
    EXPECT_EQ(saved.intervalMinutes, 1440);
    EXPECT_EQ(saved.anchor, TimePoints::fromDateTime(from));
}

} // namespace
