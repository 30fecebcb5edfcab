/*
 * Exercises the list of chime schedules over a real store and notification service: its rows,
 * their summaries and switches, the window-modal editor sheet for adding and editing, and the
 * delete confirmation. Each test seeds the settings file through the fixture, builds a fresh view,
 * then acts only through widgets found by object name. It checks the in-memory store, what a fresh
 * reader finds on disk through reopened() and storedJson(), and the sentence the list shows when
 * the store refuses. Renaming an object name in the view breaks these lookups.
 */
#include "ChimeFixture.h"
#include "settings/ChimeEditor.h"
#include "settings/ChimeSchedulesView.h"
#include "settings/WorkHoursEditor.h"
#include "support/KitPalette.h"
#include "support/Named.h"
#include "support/ScreenshotFolder.h"
#include "ui/NativeWeekdayPicker.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vantorel;
using namespace vantorel::test;

namespace {

// The store's sentence as the list shows it, or an empty text.
QString shownError(const QWidget* list)
{
    // A hidden label counts as no error, whatever text it still holds.
    const QLabel* error = named<QLabel>(list, "storeError");
    return error->isHidden() ? QString() : error->text();
}

class ChimeListTest : public ChimeFixture {
public:
    // Call it after seed, since seed replaces the store and notification service that the view is
    // built over.
    std::unique_ptr<ChimeSchedulesView> view()
    {
        return std::make_unique<ChimeSchedulesView>(*chimes, *notifications, clock, handoff);
    }

    // Marker strings instead of null make a missing row or label show up as a readable mismatch in
    // the assertion.
    static QString rowText(ChimeSchedulesView& view, const QUuid& id, const char* name)
    {
        QWidget* row = view.row(id);
        if (!row) return QStringLiteral("<no row>");
        const auto* label = row->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<no label>");
    }
    // The row's on/off switch, found by the object name enabled, or null when no row has that id.
    static QCheckBox* toggle(ChimeSchedulesView& view, const QUuid& id)
    {
        QWidget* row = view.row(id);
        return row ? row->findChild<QCheckBox*>(QStringLiteral("enabled")) : nullptr;
    }
    template <typename T>
    static T* button(ChimeSchedulesView& view, const QUuid& id, const char* name)
    {
        QWidget* row = view.row(id);
        return row ? row->findChild<T*>(QLatin1String(name)) : nullptr;
    }
};

// The store's refusal, expected both in the open editor and, after cancelling, in the list's error
// label.
const QString scheduleRefusal
    = QStringLiteral("Choose a valid schedule, at least one workday, and different start and end hours.");

TEST_F(ChimeListTest, AnEmptyStoreShowsTheEmptyTextAndWritesNothing)
{
    auto list = view();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(named<QWidget>(list, "emptyText")->isHidden());
    EXPECT_TRUE(list->addButton()->isEnabled());
    EXPECT_EQ(shownError(list.get()), QString());
    EXPECT_FALSE(list->sheet());
    // Building a view over an empty store must neither write settings nor create the schedules
    // key.
    EXPECT_EQ(writes->count(), 0);
    EXPECT_FALSE(defaults->contains(SettingsKeys::chimeSchedules));
}

TEST_F(ChimeListTest, AddChimeOpensTheDefaultsAndOnlySaveStoresThem)
{
    const ChimeSchedule first = chime(QStringLiteral("Water"));
    seed({ first });
    auto list = view();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_TRUE(named<QWidget>(list, "emptyText")->isHidden());

    // Cancel: nothing reaches the store.
    list->addButton()->click();
    ASSERT_TRUE(list->editor());
    EXPECT_TRUE(list->sheet()->isModal());
    // Window-modal blocks only the window the sheet belongs to, not the whole application.
    EXPECT_EQ(list->sheet()->windowModality(), Qt::WindowModal);
    list->editor()->cancelButton()->click();
    EXPECT_FALSE(list->editor());
    EXPECT_FALSE(list->editing());
    EXPECT_EQ(writes->count(), 0);

    list->addButton()->click();
    ASSERT_TRUE(list->editor());
    const ChimeSchedule made = list->editor()->schedule();
    EXPECT_EQ(made.title, QStringLiteral("Time to stretch"));
    EXPECT_TRUE(made.enabled);
    EXPECT_EQ(made.mode, ChimeSchedule::Mode::interval);
    EXPECT_EQ(made.intervalMinutes, 60);
    // The minute it was added, as the editor's field shows it (the clock stands 20 s into it).
    EXPECT_EQ(made.anchor, clock.now() - 20);
    EXPECT_EQ(made.minutesOfHour, (QSet<qint64> { 0, 30 }));
    // The new schedule takes a default-constructed WorkHours and leaves both optional fields
    // unset.
    EXPECT_EQ(made.hours, WorkHours());
    EXPECT_FALSE(made.breakDurationSeconds);
    EXPECT_FALSE(made.presentation);
    EXPECT_NE(made.id, first.id);
    ASSERT_TRUE(list->editor()->saveButton()->isEnabled());
    list->editor()->saveButton()->click();
    EXPECT_FALSE(list->editor());

    ASSERT_EQ(chimes->schedules().size(), 2);
    // Appended after the seeded schedule and equal field for field to what the editor held before
    // Save.
    EXPECT_EQ(chimes->schedules().at(1), made);
    EXPECT_EQ(reopened(), chimes->schedules());
    const QJsonObject stored = storedJson().at(1).toObject();
    // Unset optional fields are left out of the stored JSON entirely.
    EXPECT_FALSE(stored.contains(u"presentation"));
    EXPECT_FALSE(stored.contains(u"breakDurationSeconds"));
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(rowText(*list, made.id, "title"), QStringLiteral("Time to stretch"));
    // An unset presentation is summarized as Fullscreen.
    EXPECT_EQ(rowText(*list, made.id, "summary"), QStringLiteral("Every 60 minutes · Scheduled hours · Fullscreen"));
}

TEST_F(ChimeListTest, Summaries)
{
    ChimeSchedule everyMinute = chime(QStringLiteral("a"));
    everyMinute.intervalMinutes = 1;
    everyMinute.hours.enabled = false;
    ChimeSchedule hourly = chime(QStringLiteral("b"));
    hourly.mode = ChimeSchedule::Mode::hourly;
    hourly.minutesOfHour = { 30, 0, 5 };
    hourly.hours.enabled = false;
    hourly.presentation = ChimeSchedule::Presentation::notification;
    ChimeSchedule odd = chime(QStringLiteral("c"));
    odd.unknownPresentation = QStringLiteral("Notification");
    ChimeSchedule full = odd;
    full.unknownPresentation.reset();
    full.presentation = ChimeSchedule::Presentation::fullscreen;
    // Each case covers one rule: an interval of 1 takes the singular; hourly minutes come out
    // sorted and two-digit, whatever order they were given in; an unrecognised stored presentation
    // string reads as Fullscreen, the same as the known value.
    const struct {
        ChimeSchedule schedule;
        const char* text;
    } cases[] = {
        { everyMinute, "Every 1 minute · Any time · Fullscreen" },
        { hourly, "At :00, :05, :30 each hour · Any time · Notification" },
        { odd, "Every 60 minutes · Scheduled hours · Fullscreen" },
        { full, "Every 60 minutes · Scheduled hours · Fullscreen" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChimeSchedulesView::summary(c.schedule), QString::fromUtf8(c.text));
    // A row's summary label must match the static summary text exactly.
    seed({ hourly });
    auto list = view();
    EXPECT_EQ(rowText(*list, hourly.id, "summary"), QString::fromUtf8(cases[1].text));
}

TEST_F(ChimeListTest, RowsShowOutsideTextAsPlainText)
{
    // Markup and an ampersand must reach the label unchanged and in plain-text format, and the
    // edit and delete buttons' accessible names carry the same title.
    const ChimeSchedule s = chime(QStringLiteral("<b>Tea</b> & biscuits"));
    seed({ s });
    auto list = view();
    QWidget* row = list->row(s.id);
    ASSERT_TRUE(row);
    const auto* title = row->findChild<QLabel*>(QStringLiteral("title"));
    EXPECT_EQ(title->text(), s.title);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(button<QPushButton>(*list, s.id, "edit")->accessibleName(), QStringLiteral("Edit ") + s.title);
    EXPECT_EQ(button<QToolButton>(*list, s.id, "delete")->accessibleName(), QStringLiteral("Delete ") + s.title);
}

TEST_F(ChimeListTest, SwitchingARowStoresTheFlagAndTheChimesFollow)
{
    ChimeSchedule a = chime(QStringLiteral("A")), b = chime(QStringLiteral("B"));
    a.hours.enabled = b.hours.enabled = false; // chimes at any hour of the test's clock
    seed({ a, b });
    auto list = view();
    const TimePoint now = clock.now();
    // Both schedules are on and unlimited by hours, so occurrences exist at the current time.
    EXPECT_FALSE(chimes->occurrences(now).isEmpty());

    toggle(*list, a.id)->click();
    EXPECT_FALSE(chimes->schedules().at(0).enabled);
    EXPECT_FALSE(reopened().at(0).enabled);
    EXPECT_TRUE(reopened().at(1).enabled);
    // After a is switched off, only b's occurrence ID is still enabled.
    EXPECT_EQ(chimes->enabledOccurrenceIDs(), QSet<QString> { b.occurrenceID() });
    EXPECT_FALSE(toggle(*list, a.id)->isChecked());
    EXPECT_TRUE(toggle(*list, b.id)->isChecked());

    toggle(*list, a.id)->click();
    EXPECT_TRUE(reopened().at(0).enabled);
}

// A schedule stored before today's checks, which it fails, can be switched off; switching it on
// again is refused, and the row's switch shows what the store holds, also when the refusal's
// sentence is already on screen.
TEST_F(ChimeListTest, AScheduleThatNoLongerValidatesCanBeSwitchedOff)
{
    ChimeSchedule shortBreak = chime(QStringLiteral("Short break"));
    shortBreak.breakDurationSeconds = 2;
    ChimeSchedule oddPresentation = chime(QStringLiteral("Odd presentation"));
    oddPresentation.unknownPresentation = QStringLiteral("banner");
    // A 201-character title serves as the third case that fails the current checks.
    ChimeSchedule longTitle = chime(QString(201, u'x'));
    for (ChimeSchedule stored : { shortBreak, oddPresentation, longTitle }) {
        // Only the first 20 characters are traced, so the long title does not flood the output.
        SCOPED_TRACE(stored.title.left(20).toStdString());
        // Set on the loop's copy, so every case chimes at the current clock time.
        stored.hours.enabled = false; // chimes at any hour of the test's clock
        seed({ stored });
        auto list = view();
        ASSERT_TRUE(toggle(*list, stored.id)->isChecked());
        ASSERT_FALSE(chimes->occurrences(clock.now()).isEmpty());

        toggle(*list, stored.id)->click();
        EXPECT_FALSE(chimes->schedules().at(0).enabled);
        EXPECT_EQ(shownError(list.get()), QString());
        ChimeSchedule off = stored;
        off.enabled = false;
        EXPECT_EQ(reopened(), QList<ChimeSchedule> { off }) << "stored as it was, switched off";
        EXPECT_TRUE(chimes->occurrences(clock.now()).isEmpty());

        // Two attempts show that the refusal behaves the same when its sentence is already on
        // screen: each time the switch snaps back to the stored off state.
        for (int attempt = 0; attempt < 2; ++attempt) {
            toggle(*list, stored.id)->click();
            EXPECT_FALSE(toggle(*list, stored.id)->isChecked());
            EXPECT_FALSE(chimes->schedules().at(0).enabled);
            EXPECT_FALSE(shownError(list.get()).isEmpty());
        }
        EXPECT_EQ(reopened(), QList<ChimeSchedule> { off });
    }
}

TEST_F(ChimeListTest, EditAndCancelOrSave)
{
    const ChimeSchedule a = chime(QStringLiteral("A")), b = chime(QStringLiteral("B"));
    seed({ a, b });
    auto list = view();
    button<QPushButton>(*list, a.id, "edit")->click();
    ASSERT_TRUE(list->editor());
    EXPECT_EQ(list->editing(), a);
    // The editor's switch changes only the editor's copy; Cancel discards it, writing nothing.
    list->editor()->enabledSwitch()->click();
    list->editor()->cancelButton()->click();
    EXPECT_EQ(writes->count(), 0);
    EXPECT_EQ(reopened(), (QList<ChimeSchedule> { a, b }));

    button<QPushButton>(*list, a.id, "edit")->click();
    list->editor()->enabledSwitch()->click();
    list->editor()->saveButton()->click();
    EXPECT_FALSE(list->editor());
    ChimeSchedule off = a;
    off.enabled = false;
    EXPECT_EQ(reopened(), (QList<ChimeSchedule> { off, b })) << "replaced in place";
}

TEST_F(ChimeListTest, ARefusedSaveKeepsTheSheetOpenAndItsSentenceStaysInTheList)
{
    ChimeSchedule stored = chime(QStringLiteral("Old"));
    // Save stays enabled with this break duration, so the refusal comes from the store and not
    // from the editor.
    stored.breakDurationSeconds = 7200;
    seed({ stored });
    auto list = view();
    button<QPushButton>(*list, stored.id, "edit")->click();
    ASSERT_TRUE(list->editor()->saveButton()->isEnabled());
    list->editor()->saveButton()->click();
    ASSERT_TRUE(list->editor()) << "the sheet stays open";
    EXPECT_EQ(list->editor()->storeError(), scheduleRefusal);
    EXPECT_EQ(list->editor()->schedule(), stored) << "the copy stays for another try";
    list->editor()->cancelButton()->click();
    EXPECT_EQ(shownError(list.get()), scheduleRefusal);
    EXPECT_EQ(reopened(), QList<ChimeSchedule> { stored });

    // The next successful save clears it.
    button<QPushButton>(*list, stored.id, "edit")->click();
    // Clicking offerBreak clears the break on the same copy, so this save is accepted and the
    // list's sentence goes.
    named<QCheckBox>(list->editor(), "offerBreak")->click();
    list->editor()->saveButton()->click();
    EXPECT_FALSE(list->editor());
    EXPECT_EQ(shownError(list.get()), QString());
}

TEST_F(ChimeListTest, DeletionIsConfirmedAndRemovesExactlyThatSchedule)
{
    // Two schedules with the same title show that deletion goes by id, not by title.
    const ChimeSchedule a = chime(QStringLiteral("Same")), b = chime(QStringLiteral("Same"));
    seed({ a, b });
    auto list = view();

    button<QToolButton>(*list, a.id, "delete")->click();
    ASSERT_TRUE(list->confirmation());
    EXPECT_EQ(list->deleting(), a);
    EXPECT_EQ(list->confirmation()->text(), QStringLiteral("Delete this chime?"));
    EXPECT_EQ(list->confirmation()->windowModality(), Qt::WindowModal);
    // It names the chime by its title, and is wide enough for its whole title bar.
    EXPECT_EQ(list->confirmation()->informativeText(), QStringLiteral("Same"));
    // Pending events are processed so the box is laid out before its width is read.
    QApplication::processEvents();
    QFont bold = list->confirmation()->font();
    bold.setBold(true);
    // The box must be wider than its whole window title set in bold, so the title bar is not cut
    // off.
    EXPECT_GT(list->confirmation()->width(),
        QFontMetrics(bold).horizontalAdvance(QStringLiteral("Delete this chime? \u2014 Vantorel")));
    // A screenshot is saved in each palette for visual checks; only the success of the save is
    // asserted.
    for (const bool dark : { false, true }) {
        list->confirmation()->setPalette(dark ? KitPalette::dark() : KitPalette::light());
        QApplication::processEvents();
        EXPECT_TRUE(list->confirmation()->grab().save(screenshotFile(QStringLiteral("delete-chime"), dark)));
    }
    list->confirmation()->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    EXPECT_FALSE(list->confirmation());
    EXPECT_FALSE(list->deleting());
    EXPECT_EQ(reopened().size(), 2);

    button<QToolButton>(*list, b.id, "delete")->click();
    // Rejecting must clear the pending deletion in the same way the cancel button does.
    list->confirmation()->reject(); // Escape or the window's close button
    EXPECT_FALSE(list->deleting());
    EXPECT_EQ(reopened().size(), 2);

    button<QToolButton>(*list, b.id, "delete")->click();
    // Confirming removes b alone: one row is left, and it is a's.
    list->confirmation()->findChild<QPushButton*>(QStringLiteral("deleteChime"))->click();
    EXPECT_FALSE(list->deleting());
    EXPECT_EQ(reopened(), QList<ChimeSchedule> { a });
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_TRUE(list->row(a.id));
}

// The sheet that Add chime opens, at its own size over a settings window: when the last day is
// switched off, the warning of a schedule without a day takes room of its own and every day
// stays whole above it (the form's rows once gave the warning the room the days were counted in).
TEST_F(ChimeListTest, TheDaysStayWholeWhenTheLastIsSwitchedOffInTheSheet)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto list = view();
    layout->addWidget(list.get());
    // A window the size of a settings window hosts the list, so the sheet opens at its own size
    // over a real window.
    window.resize(860, 680);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    list->addButton()->click();
    ASSERT_TRUE(list->editor());
    // The sheet is a window of its own and must be exposed before its layout can be measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->sheet()));
    auto* hours = named<WorkHoursEditor>(list->editor(), "chimeHours");
    // Days come in the locale's week order, so the loop works whichever day the week starts on.
    const QList<int> days = NativeWeekdayPicker::days(QLocale());
    // One click at a time, each laid out before the next, as a user's clicks are.
    for (const int day : days)
        if (hours->dayPicker()->toggle(day)->isChecked()) {
            hours->dayPicker()->toggle(day)->click();
            QCoreApplication::processEvents();
        }
    // With no day left, the caption turns into the warning about a schedule without days.
    ASSERT_TRUE(hours->caption().startsWith(QStringLiteral("No alerts will run")));
    const QWidget* caption = named<QLabel>(hours, "hoursCaption");
    const QWidget* form = named<QScrollArea>(list->editor(), "editorForm")->widget();
    for (const int day : days) {
        const QPushButton* toggle = hours->dayPicker()->toggle(day);
        // Whole in each part it sits in, up to the form that scrolls.
        for (const QWidget* outer = toggle->parentWidget(); outer != form; outer = outer->parentWidget())
            EXPECT_TRUE(outer->rect().contains(QRect(toggle->mapTo(outer, QPoint()), toggle->size())))
                << day << ": " << toggle->height() << " high in " << outer->metaObject()->className() << " "
                << outer->objectName().toStdString() << " " << outer->height() << " high";
        // Each toggle's bottom edge must lie at or above the caption's top, so the warning sits
        // below the days and never over them.
        EXPECT_LE(toggle->mapTo(hours, QPoint(0, toggle->height())).y(), caption->mapTo(hours, QPoint()).y()) << day;
    }
    list->editor()->cancelButton()->click();
    // Detaching the view before the window is destroyed leaves its deletion to the unique_ptr
    // alone; otherwise the window would also delete its child.
    layout->removeWidget(list.get());
    list->setParent(nullptr);
}

} // namespace
