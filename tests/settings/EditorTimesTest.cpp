#include "app/AppModel.h"
#include "dashboard/ReminderEditor.h"
#include "engine/ChimeSchedule.h"
#include "engine/DateTexts.h"
#include "settings/ChimeEditor.h"
#include "settings/ChimeSchedulesView.h"
#include "settings/WorkHoursEditor.h"
#include "support/ModelHarness.h"
#include "support/FakeSystemHandoff.h"
#include "support/Named.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QJsonDocument>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

// What a time field showed when its editor saved, and what the store then held, written in the
// field's own format.
struct Saved {
    QString shown;
    QString stored;
    // The stored moment's seconds and fraction: zero where the field shows whole minutes.
    double secondsIntoMinute = 0;
};

class EditorTimesTest : public ModelFixture {
protected:
    // A moment well inside a minute, as a clock gives it: 12:53:21.94.
    static constexpr TimePoint midMinute = T + 1.94;

    static QString asShown(const QDateTimeEdit* field, TimePoint stored)
    {
        return field->locale().toString(TimePoints::toDateTime(stored, field->timeSpec() == Qt::UTC
                                                                        ? QTimeZone::utc()
                                                                        : QTimeZone::systemTimeZone()),
            field->displayFormat());
    }

    static double secondsInto(TimePoint stored) { return stored - std::floor(stored / 60) * 60; }

    // Moves the field's minute on by one, as the arrow key does with the minute selected.
    static void stepMinute(QDateTimeEdit* field)
    {
        field->setFocus();
        field->setCurrentSection(QDateTimeEdit::MinuteSection);
        QTest::keyClick(field, Qt::Key_Up);
        QApplication::processEvents();
    }

    Saved saveChime(ChimeSchedule schedule, bool step)
    {
        testing::FakeSystemHandoff handoff;
        ChimeEditor editor(app->model.chimes(), app->chimeNotifications, schedule, handoff);
        editor.show();
        QApplication::processEvents();
        auto* field = named<QDateTimeEdit>(&editor, QStringLiteral("anchor"));
        if (step) stepMinute(field);
        const QString shown = field->text();
        editor.saveButton()->click();
        for (const ChimeSchedule& saved : app->model.chimes().schedules())
            if (saved.id == schedule.id) return { shown, asShown(field, saved.anchor), secondsInto(saved.anchor) };
        return { shown, QStringLiteral("nothing") };
    }

    Saved saveReminder(bool step)
    {
        ReminderEditor editor(app->model, std::nullopt);
        editor.show();
        QApplication::processEvents();
        named<QLineEdit>(&editor, QStringLiteral("reminderTitle"))->setText(QStringLiteral("Call the bank"));
        auto* field = named<QDateTimeEdit>(&editor, QStringLiteral("reminderDate"));
        if (step) stepMinute(field);
        const QString shown = field->text();
        editor.save();
        if (app->model.reminders().isEmpty()) return { shown, QStringLiteral("nothing") };
        const TimePoint stored = app->model.reminders().last().date;
        return { shown, asShown(field, stored), secondsInto(stored) };
    }

    // A pause for `minutes` from the tray or the window, against the end its status line shows.
    Saved savePause(qint64 minutes)
    {
        if (!app->model.pause(minutes)) return { QStringLiteral("refused"), QStringLiteral("nothing") };
        const QString shown = QString(app->model.status()).remove(QStringLiteral("Paused until "));
        const TimePoint until = app->model.pausedUntil().value_or(0);
        app->model.pause(0);
        return { shown, DateTexts::dateTime(TimePoints::toDateTime(until, app->model.timeZone())), secondsInto(until) };
    }

    // "Snooze until start" pressed on the alert of the event written as `title`, against the start its
    // row shows.
    Saved snoozeUntilStart(const QString& title, TimePoint alertAt)
    {
        app->overlay.hideAll();
        wall.set(alertAt);
        app->model.tick();
        QApplication::processEvents();
        const auto current = app->overlay.currentOccurrence();
        if (!current || current->title != title) return { QStringLiteral("no alert"), QStringLiteral("nothing") };
        const QString shown = DateTexts::dateTime(TimePoints::toDateTime(current->eventDate(), app->model.timeZone()));
        QAction* until = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* a = top->findChild<QAction*>(QStringLiteral("snoozeUntilStart")); a && top->isVisible()) until = a;
        if (!until) return { shown, QStringLiteral("no snooze until start") };
        until->trigger();
        QApplication::processEvents();
        for (const AlertOccurrence& snoozed : app->model.ledger().snoozed)
            if (snoozed.title == title)
                return { shown, DateTexts::dateTime(TimePoints::toDateTime(snoozed.date, app->model.timeZone())),
                    secondsInto(snoozed.date) };
        return { shown, QStringLiteral("nothing") };
    }

    static Saved saveHours(const QString& typed)
    {
        WorkHours hours;
        WorkHoursEditor editor({ [&hours] { return hours; }, [&hours](const WorkHours& h) { hours = h; } });
        editor.show();
        QApplication::processEvents();
        QTimeEdit* field = editor.fromPicker();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
        const QTime stored = WorkHoursEditor::time(hours.startHour, hours.startMinute);
        return { field->text(), field->locale().toString(stored, field->displayFormat()) };
    }
};

// Every editor that shows a time stores that time, to the minute it shows: the clock's seconds
// never reach a stored anchor, reminder, pause or snooze, whether the field was left as opened or
// changed.
TEST_F(EditorTimesTest, EveryEditorStoresTheTimeItShows)
{
    // An hour on, a meeting at 13:54:00 whose alert comes a minute before it.
    writeEvent(QStringLiteral("standup"), QStringLiteral("Standup"), T + 3640, T + 5440);
    AlertRules rules;
    rules.leadMinutes = { 1 };
    defaults.setData(QStringLiteral("alertRules"), QJsonDocument(rules.toJson()).toJson());
    launch();
    wall.set(midMinute);
    ChimeSchedule stored;
    stored.id = QUuid::createUuid();
    stored.title = QStringLiteral("Stretch");
    stored.intervalMinutes = 1;
    // Stored by an earlier version with the clock's seconds in it.
    stored.anchor = midMinute - 3600;

    struct Case {
        const char* name;
        std::function<Saved()> save;
    };
    const auto added = [this](bool step) {
        testing::FakeSystemHandoff handoff;
        ChimeSchedulesView view(app->model.chimes(), app->chimeNotifications, wall, handoff);
        return saveChime(view.newSchedule(), step);
    };
    const Case cases[] = {
        { "chime added now, saved as opened", [&] { return added(false); } },
        { "chime added now, minute stepped", [&] { return added(true); } },
        { "chime stored with seconds, saved as opened", [&] { return saveChime(stored, false); } },
        { "chime stored with seconds, minute stepped", [&] { return saveChime(stored, true); } },
        { "new reminder, saved as opened", [this] { return saveReminder(false); } },
        { "new reminder, minute stepped", [this] { return saveReminder(true); } },
        { "work hours, a time typed", [] { return saveHours(QStringLiteral("07:45")); } },
        { "pause for 15 minutes", [this] { return savePause(15); } },
        { "pause for an hour", [this] { return savePause(60); } },
        // Pressed 1.94 s into the alert's minute.
        { "snooze until start", [this] { return snoozeUntilStart(QStringLiteral("Standup"), T + 3581.94); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Saved saved = c.save();
        EXPECT_FALSE(saved.shown.isEmpty());
        EXPECT_EQ(saved.stored, saved.shown);
        EXPECT_EQ(saved.secondsIntoMinute, 0);
    }
}

} // namespace
} // namespace vantorel::test
