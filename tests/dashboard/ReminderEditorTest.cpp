#include "DashboardFixture.h"

#include "app/AppModel.h"
#include "dashboard/ReminderEditor.h"
#include "engine/DateTexts.h"
#include "ui/NativeEditor.h"
#include "support/Named.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class ReminderEditorTest : public DashboardFixture {
protected:
    // 09:00 UTC on the day of T, and the same time two days before.
    static constexpr TimePoint nine = T - 14000;
    static constexpr TimePoint firstNine = nine - 2 * 86400;
    static constexpr double day = 86400;
    // T is 12:53:20; the editor shows and stores hour and minute, so its times fall on 12:53:00.
    static constexpr TimePoint minuteOfT = T - 20;

    void openDashboard()
    {
        DashboardSheets sheets;
        sheets.reminderEditor = &ReminderEditor::sheet;
        open(sheets);
    }

    // The editor in the open sheet, or null.
    ReminderEditor* editor()
    {
        QDialog* sheet = openSheet();
        return sheet ? sheet->findChild<ReminderEditor*>() : nullptr;
    }

    // A reminder made at `made` (the clock then moves back to T).
    CustomReminder made(TimePoint made, const QString& title, TimePoint date, qint64 repeatDays,
        const QString& notes = QString())
    {
        wall.set(made);
        app->model.addReminder(title, date, repeatDays, notes);
        wall.set(T);
        return app->model.reminders().last();
    }

    void press(QWidget* target, Qt::Key key)
    {
        QTest::keyClick(target, key);
        QApplication::processEvents();
    }
};

TEST_F(ReminderEditorTest, OpensWithTheValuesOfItsReminder)
{
    launch();
    const CustomReminder pastOnce = made(T - 7200, QStringLiteral("Call Ana"), T - 3600, 0, QStringLiteral("about the move"));
    const CustomReminder futureOnce = made(T, QStringLiteral("Dentist"), T + 7200, 0);
    const CustomReminder daily = made(firstNine - 60, QStringLiteral("Stretch"), firstNine, 1);
    const CustomReminder oddPeriod = made(T, QStringLiteral("Water the plants"), T + 600, 3);
    struct Case {
        const char* name;
        std::optional<CustomReminder> reminder;
        TimePoint now;
        ReminderEditor::Values expected;
    };
    const Case cases[] = {
        { "new", std::nullopt, T, { QString(), minuteOfT + 300, 0, QString() } },
        { "one-off, passed: five minutes on", pastOnce, T, { pastOnce.title, minuteOfT + 300, 0, *pastOnce.notes } },
        { "one-off, ahead", futureOnce, T, { futureOnce.title, minuteOfT + 7200, 0, QString() } },
        { "daily, before its time today", daily, nine - 3600, { daily.title, nine, 1, QString() } },
        { "daily, after its time today", daily, nine + 6 * 3600, { daily.title, nine + day, 1, QString() } },
        // Still the current occurrence for 300 s; the editor offers the next due time, not 09:07.
        { "daily, due two minutes ago", daily, nine + 120, { daily.title, nine + day, 1, QString() } },
        { "daily, due exactly now", daily, nine, { daily.title, nine + day, 1, QString() } },
        { "a period not offered", oddPeriod, T, { oddPeriod.title, minuteOfT + 600, 3, QString() } },
    };
    openDashboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wall.set(c.now);
        EXPECT_EQ(ReminderEditor::initialValues(c.reminder, c.now, QTimeZone::utc()), c.expected);

        if (c.reminder)
            dashboard().editReminder(*c.reminder);
        else
            dashboard().createReminder();
        ReminderEditor* e = editor();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->editor()->title(), c.reminder ? QStringLiteral("Edit reminder") : QStringLiteral("New reminder"));
        EXPECT_EQ(e->saveButton()->text(), c.reminder ? QStringLiteral("Save changes") : QStringLiteral("Add reminder"));
        EXPECT_EQ(e->titleField()->text(), c.expected.title);
        auto* notes = e->findChild<QPlainTextEdit*>(QStringLiteral("reminderNotes"));
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(notes->toPlainText(), c.expected.notes);
        EXPECT_EQ(e->date(), c.expected.date);
        EXPECT_EQ(e->repeatDays(), c.expected.repeatDays);
        const int shown = c.expected.repeatDays == 0 ? 0 : c.expected.repeatDays == 1 ? 1 : c.expected.repeatDays == 7 ? 2 : -1;
        EXPECT_EQ(named<QComboBox>(e, "reminderRepeat")->currentIndex(), shown);
        // No earlier time than now can be picked.
        EXPECT_EQ(TimePoints::fromDateTime(named<QDateTimeEdit>(e, "reminderDate")->minimumDateTime()), c.now);
        QApplication::processEvents();
        EXPECT_EQ(e->window()->focusWidget(), e->titleField());
        e->cancelButton()->click();
        QApplication::processEvents();
        EXPECT_EQ(openSheet(), nullptr);
    }
    const QStringList choices { QStringLiteral("Never"), QStringLiteral("Every day"), QStringLiteral("Every week") };
    dashboard().createReminder();
    QStringList items;
    for (int i = 0; i < named<QComboBox>(editor(), "reminderRepeat")->count(); ++i) items.append(named<QComboBox>(editor(), "reminderRepeat")->itemText(i));
    EXPECT_EQ(items, choices);
}

// The sheet is as tall as its fields, and the storage note is plain text, not a framed box that
// passes for a disabled field.
TEST_F(ReminderEditorTest, TheSheetFitsItsFieldsAndTheStorageNoteHasNoFrame)
{
    launch();
    openDashboard();
    app->model.requestNewReminder();
    QApplication::processEvents();
    ASSERT_NE(editor(), nullptr);
    QDialog* sheet = openSheet();
    QApplication::processEvents();

    auto* stored = editor()->findChild<QLabel*>(QStringLiteral("reminderStorage"));
    ASSERT_NE(stored, nullptr);
    for (QWidget* w = stored->parentWidget(); w && w != editor(); w = w->parentWidget()) {
        auto* frame = qobject_cast<QFrame*>(w);
        EXPECT_FALSE(frame && frame->frameShape() == QFrame::StyledPanel) << w->metaObject()->className();
    }
    // Below the last field and the note, no more than the form's margin and a little air.
    const QWidget* form = editor()->findChild<QWidget*>(QStringLiteral("editorForm"));
    ASSERT_NE(form, nullptr);
    const int noteBottom = stored->mapTo(sheet, QPoint(0, stored->height())).y();
    const int formBottom = form->mapTo(sheet, QPoint(0, form->height())).y();
    EXPECT_LE(formBottom - noteBottom, 80) << "an editor half empty";
}

TEST_F(ReminderEditorTest, SaveIsEnabledForATitleWithTextAndATimeStillAhead)
{
    launch();
    openDashboard();
    const QString titles[] = { QString(), QStringLiteral(" \n"), QStringLiteral(" a ") };
    const double offsets[] = { -1, 0, 1 }; // the picked time against now
    for (const QString& title : titles)
        for (const double offset : offsets) {
            SCOPED_TRACE(QStringLiteral("title \"%1\", date now %2 s").arg(title).arg(offset).toStdString());
            wall.set(T);
            dashboard().createReminder();
            ReminderEditor* e = editor();
            ASSERT_NE(e, nullptr);
            e->titleField()->setText(title);
            wall.set(e->date() - offset);
            e->refresh();
            const bool enabled = title == QStringLiteral(" a ") && offset > 0;
            EXPECT_EQ(e->saveButton()->isEnabled(), enabled);

            // Return presses the save button only while it is enabled.
            press(e->titleField(), Qt::Key_Return);
            EXPECT_EQ(app->model.reminders().size(), enabled ? 1 : 0);
            EXPECT_EQ(openSheet() == nullptr, enabled);
            if (enabled) {
                EXPECT_EQ(app->model.reminders().first().title, QStringLiteral("a"));
                app->model.deleteReminder(app->model.reminders().first().id);
            } else {
                openSheet()->reject();
                QApplication::processEvents();
            }
        }
}

TEST_F(ReminderEditorTest, ReturnNeverPressesCancelAndEscapeSavesNothing)
{
    launch();
    openDashboard();
    dashboard().createReminder();
    ReminderEditor* e = editor();
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e->titleField(), QStringLiteral("Stand up"));
    const QString shown = named<QDateTimeEdit>(e, "reminderDate")->text();
    e->cancelButton()->setFocus();
    press(e->cancelButton(), Qt::Key_Return);
    ASSERT_EQ(app->model.reminders().size(), 1);
    EXPECT_EQ(app->model.reminders().first().title, QStringLiteral("Stand up"));
    EXPECT_EQ(app->model.reminders().first().date, minuteOfT + 300);
    EXPECT_EQ(DateTexts::dateTime(TimePoints::toDateTime(app->model.reminders().first().date, QTimeZone::utc())), shown);
    EXPECT_EQ(app->model.reminders().first().notes, QString());
    EXPECT_EQ(openSheet(), nullptr);

    dashboard().editReminder(app->model.reminders().first());
    e = editor();
    ASSERT_NE(e, nullptr);
    e->titleField()->setText(QStringLiteral("Sit down"));
    press(e->titleField(), Qt::Key_Escape);
    EXPECT_EQ(openSheet(), nullptr);
    EXPECT_EQ(app->model.reminders().first().title, QStringLiteral("Stand up"));
}

TEST_F(ReminderEditorTest, EditingARepeatingReminderKeepsItsFirstDateUnlessAnotherTimeIsPicked)
{
    launch();
    const CustomReminder daily = made(firstNine - 60, QStringLiteral("Stretch"), firstNine, 1, QStringLiteral("neck"));
    const CustomReminder odd = made(firstNine - 60, QStringLiteral("Plants"), firstNine, 3);
    openDashboard();
    auto stored = [&](const QString& id) {
        for (const CustomReminder& r : app->model.reminders())
            if (r.id == id) return r;
        return CustomReminder {};
    };

    // Edited two minutes after today's 09:00: only the title changes; the reminder stays at 09:00.
    wall.set(nine + 120);
    dashboard().editReminder(daily);
    ReminderEditor* e = editor();
    ASSERT_NE(e, nullptr);
    e->titleField()->setText(QStringLiteral("Stretch and breathe"));
    e->saveButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(openSheet(), nullptr);
    EXPECT_EQ(stored(daily.id).title, QStringLiteral("Stretch and breathe"));
    EXPECT_EQ(stored(daily.id).date, firstNine);
    EXPECT_EQ(stored(daily.id).occurrence(nine + 6 * 3600, QTimeZone::utc()).date, nine + day);

    // A period the choices do not name is kept, and so is the first date.
    dashboard().editReminder(odd);
    editor()->saveButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(stored(odd.id).repeatDays, 3);
    EXPECT_EQ(stored(odd.id).date, firstNine);

    // Another period starts from the time shown, so the reminder comes when the editor said.
    wall.set(nine + 6 * 3600);
    dashboard().editReminder(stored(daily.id));
    e = editor();
    ASSERT_EQ(e->date(), nine + day);
    named<QComboBox>(e, "reminderRepeat")->setCurrentIndex(2);
    emit named<QComboBox>(e, "reminderRepeat")->activated(2);
    e->saveButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(stored(daily.id).repeatDays, 7);
    EXPECT_EQ(stored(daily.id).date, nine + day);

    // A time the user picks is stored as picked.
    dashboard().editReminder(stored(daily.id));
    e = editor();
    named<QDateTimeEdit>(e, "reminderDate")->setDateTime(TimePoints::toDateTime(nine + day + 1800, QTimeZone::utc()));
    e->saveButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(stored(daily.id).date, nine + day + 1800);

    // Made a one-off, it takes the time shown, which lies ahead.
    dashboard().editReminder(stored(daily.id));
    e = editor();
    named<QComboBox>(e, "reminderRepeat")->setCurrentIndex(0);
    emit named<QComboBox>(e, "reminderRepeat")->activated(0);
    e->saveButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(stored(daily.id).repeatDays, 0);
    EXPECT_EQ(stored(daily.id).date, nine + day + 1800);
}

TEST_F(ReminderEditorTest, ATimeThatPassedWhileTheSheetWasOpenKeepsItOpenAndSaysWhy)
{
    launch();
    openDashboard();
    dashboard().createReminder();
    ReminderEditor* e = editor();
    ASSERT_NE(e, nullptr);
    e->titleField()->setText(QStringLiteral("Stand up"));
    ASSERT_TRUE(e->saveButton()->isEnabled());
    EXPECT_EQ(e->message(), QString());
    // The clock passes the picked time before the button is drawn again.
    wall.set(T + 301);
    e->saveButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(app->model.reminders().isEmpty());
    ASSERT_NE(openSheet(), nullptr);
    EXPECT_EQ(editor(), e);
    EXPECT_EQ(e->message(), QStringLiteral("That time has passed. Choose a later time."));
    EXPECT_FALSE(e->saveButton()->isEnabled());

    // A later time saves.
    named<QDateTimeEdit>(e, "reminderDate")->setDateTime(TimePoints::toDateTime(T + 3600, QTimeZone::utc()));
    EXPECT_TRUE(e->saveButton()->isEnabled());
    e->saveButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(openSheet(), nullptr);
    ASSERT_EQ(app->model.reminders().size(), 1);
    // Picked with seconds, the time is stored as the field shows it.
    EXPECT_EQ(app->model.reminders().first().date, minuteOfT + 3600);
}

// A reminder the settings folder cannot take is not made: the sheet stays open with what was
// entered, and says why.
TEST_F(ReminderEditorTest, AReminderThatCannotBeSavedKeepsTheSheetOpenWithTheReason)
{
    // A file where the settings folder belongs: every write fails, also for root.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UserDefaults unwritable(dir.filePath(QStringLiteral("blocker/settings.json")));
    app = std::make_unique<ModelHarness>(root, unwritable, wall, desktopServices(), &login);
    QCoro::waitFor(app->model.refresh());
    openDashboard();
    dashboard().createReminder();
    ReminderEditor* e = editor();
    ASSERT_NE(e, nullptr);
    e->titleField()->setText(QStringLiteral("Stand up"));
    e->saveButton()->click();
    QApplication::processEvents();

    EXPECT_TRUE(app->model.reminders().isEmpty());
    ASSERT_NE(openSheet(), nullptr);
    EXPECT_EQ(editor(), e);
    EXPECT_EQ(e->titleField()->text(), QStringLiteral("Stand up"));
    EXPECT_TRUE(e->message().startsWith(QStringLiteral("The reminder couldn\u2019t be saved: "))) << e->message().toStdString();
    EXPECT_TRUE(e->message().contains(QStringLiteral("Not a directory"))) << e->message().toStdString();
    window.reset();
    app.reset();
}

} // namespace
} // namespace vantorel::test
