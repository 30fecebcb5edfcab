/*
 * Tests the alert-times editor by driving it as a user would, with typed keys and mouse clicks,
 * and checks three things: the rows it shows, the lists it reports through timesChanged, and what
 * reaches the settings store. The sequence table runs each case on a fresh editor, so no state
 * carries from one case to the next. The store tests use SettingsFixture's store, its writes
 * counter and reopened() to tell what was written from what is only shown. The calendar tests
 * check that the popover's own-times switch copies, edits and removes a per-calendar entry and
 * leaves the global list alone.
 */
#include "dashboard/AlertTimesEditor.h"
#include "dashboard/AlertTimesRows.h"

#include "SettingsFixture.h"
#include "dashboard/CalendarTimingControl.h"
#include "dashboard/CalendarTimingPopover.h"
#include "platform/SettingsKeys.h"
#include "support/FakeWindowMaterial.h"
#include "support/Named.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using namespace vantorel;
using namespace vantorel::test;

namespace {

using Times = QList<qint64>;

// Keeps the given order, so expectations can be written as minute counts and compared with the
// shown row texts.
QStringList labels(const Times& minutes)
{
    QStringList texts;
    for (const qint64 m : minutes)
        texts.append(AlertTimesEditor::label(m));
    return texts;
}

// One step of a user's session with the editor: type a number and press "Add alert", or press the
// remove button of a row.
struct Step {
    // Picks which of the two fields below the step uses; the other one is ignored.
    enum { add, remove } action;
    QString text; // typed, for add
    // Names the row by its minute count, not its position: removing 15 from { 0, 15 } asks for the
    // button of the row showing 15 minutes.
    qint64 row = 0; // for remove
};

TEST(AlertTimesEditorSequences, EachSequenceReportsCleanListsAndShowsThem)
{
    struct Case {
        const char* name;
        Times start;
        QList<Step> steps;
        Times reported; // the last list reported; empty when nothing may be reported
        // The times the rows show at the end, compared through their labels, so both order and
        // wording count.
        Times rows;
    };
    // Stored repeats and out-of-range entries are dropped before showing, so { 30, 0, 30, 2000 }
    // shows rows 0 and 30; removing 30 and adding 10 then reports { 0, 10 }. A list shown as a
    // single row keeps that row because its remove button is disabled, which is why { 30, 30 } and
    // { 0, 2000 } report nothing. The five-row limit counts shown rows, so { 5, 5, 5, 5, 5 } shows
    // only 5 and still takes 7.
    const QList<Case> cases {
        { "add 15 then 5 to a new record", { 0 }, { { Step::add, "15" }, { Step::add, "5" } }, { 0, 5, 15 },
            { 0, 5, 15 } },
        { "both limits are accepted", { 30 }, { { Step::add, "0" }, { Step::add, "1440" } }, { 0, 30, 1440 },
            { 0, 30, 1440 } },
        { "above the limit is refused", { 0 }, { { Step::add, "1441" } }, {}, { 0 } },
        { "below zero is refused", { 0 }, { { Step::add, "-1" } }, {}, { 0 } },
        { "text that is no number is not added", { 0 }, { { Step::add, "ten" } }, {}, { 0 } },
        { "an empty field is not added", { 0 }, { { Step::add, "" } }, {}, { 0 } },
        { "a time already there is not added again", { 0, 10 }, { { Step::add, "10" } }, {}, { 0, 10 } },
        { "a sixth time is refused", { 0, 1, 2, 3, 4 }, { { Step::add, "9" } }, {}, { 0, 1, 2, 3, 4 } },
        { "removing one makes room again", { 0, 1, 2, 3, 4 }, { { Step::remove, {}, 2 }, { Step::add, "9" } },
            { 0, 1, 3, 4, 9 }, { 0, 1, 3, 4, 9 } },
        { "removing from two leaves one", { 0, 15 }, { { Step::remove, {}, 15 } }, { 0 }, { 0 } },
        // Lists that another writer left unclean: the rows show the cleaned list and every action
        // works on it, so no surprise empties the list.
        { "a stored list with repeats and an out-of-range entry", { 30, 0, 30, 2000 },
            { { Step::remove, {}, 30 }, { Step::add, "10" } }, { 0, 10 }, { 0, 10 } },
        { "one of two equal entries cannot be removed", { 30, 30 }, { { Step::remove, {}, 30 } }, {},
            { 30 } },
        { "the only shown time beside an out-of-range one stays", { 0, 2000 }, { { Step::remove, {}, 0 } },
            {}, { 0 } },
        { "an unclean list with room by the rows accepts a time", { 5, 5, 5, 5, 5 }, { { Step::add, "7" } },
            { 5, 7 }, { 5, 7 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlertTimesEditor editor(c.start);
        QList<Times> reported;
        // Collects every emitted list, not only the last, so each one can be checked for
        // cleanliness below.
        QObject::connect(
            &editor, &AlertTimesEditor::timesChanged, [&](const Times& t) { reported.append(t); });
        for (const Step& step : c.steps) {
            if (step.action == Step::add) {
                // The field starts with a number in it and keyClicks appends, so without clearing,
                // typing "15" would give "515".
                named<QLineEdit>(&editor, "minutes")->clear();
                QTest::keyClicks(named<QLineEdit>(&editor, "minutes"), step.text);
                QTest::mouseClick(editor.addButton(), Qt::LeftButton);
            } else {
                QToolButton* remove = alertTimeRemoveButton(&editor, step.row);
                // An ASSERT ends the whole test, not just this case; the streamed minute count
                // shows which row was missing.
                ASSERT_NE(remove, nullptr) << step.row;
                QTest::mouseClick(remove, Qt::LeftButton);
            }
        }
        if (c.reported.isEmpty()) {
            // On failure this prints the size of the first unexpected list; value(0) gives an
            // empty list when there is none.
            EXPECT_TRUE(reported.isEmpty()) << reported.value(0).size();
        } else {
            ASSERT_FALSE(reported.isEmpty());
        }
        for (const Times& t : reported)
            EXPECT_EQ(t, AlertRules::normalized(t)) << "every reported list is clean";
        if (!reported.isEmpty()) {
            EXPECT_EQ(reported.last(), c.reported);
        }
        EXPECT_EQ(alertTimeTexts(&editor), labels(c.rows));
    }
}

TEST(AlertTimesEditorSequences, RowsAndButtonsReadAsTheUserSeesThem)
{
    AlertTimesEditor editor({ 0 });
    EXPECT_EQ(alertTimeTexts(&editor), QStringList { QStringLiteral("At start time") });
    // With one row left, its remove button is disabled, so a click on it does nothing.
    EXPECT_FALSE(alertTimeRemoveButton(&editor, 0)->isEnabled()) << "the last alert time cannot be removed";
    EXPECT_EQ(named<QLineEdit>(&editor, "minutes")->text(), QStringLiteral("5"));
    EXPECT_TRUE(editor.addButton()->isEnabled());

    QTest::mouseClick(editor.addButton(), Qt::LeftButton);
    EXPECT_EQ(alertTimeTexts(&editor),
        (QStringList { QStringLiteral("At start time"), QStringLiteral("5 minutes before") }));
    EXPECT_EQ(named<QLineEdit>(&editor, "minutes")->text(), QStringLiteral("5")) << "the field keeps its number";
    // The field still holds 5, and 5 is now a row, so adding it again is blocked.
    EXPECT_FALSE(editor.addButton()->isEnabled()) << "5 is there now";
    EXPECT_TRUE(alertTimeRemoveButton(&editor, 0)->isEnabled());
    // The button is found by minutes, and its accessible name uses the singular "minute" even for
    // 5.
    EXPECT_EQ(alertTimeRemoveButton(&editor, 5)->accessibleName(), QStringLiteral("Remove 5 minute alert"));

    // Setting the list from outside shows it and reports nothing.
    QSignalSpy spy(&editor, &AlertTimesEditor::timesChanged);
    // The input is unsorted; the rows come out ascending. Add becomes enabled again because the
    // field's 5 is not in the new list.
    editor.setTimes({ 60, 10, 1 });
    EXPECT_EQ(alertTimeTexts(&editor),
        (QStringList { QStringLiteral("1 minute before"), QStringLiteral("10 minutes before"),
            QStringLiteral("60 minutes before") }));
    EXPECT_TRUE(editor.addButton()->isEnabled());
    EXPECT_EQ(spy.count(), 0);
}

TEST(AlertTimesEditorSequences, TheFieldReadsNumbersInTheUsersLocale)
{
    const QLocale before;
    // German writes "." as the group separator and "," as the decimal mark, so 1440 shows as
    // "1.440" and "1,5" reads as one and a half.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        // The second argument fills the field, here with 1440, the highest accepted time.
        AlertTimesEditor editor({ 0 }, 1440);
        EXPECT_EQ(named<QLineEdit>(&editor, "minutes")->text(), QStringLiteral("1.440"));
        EXPECT_EQ(editor.minutes(), std::optional<qint64>(1440));
        EXPECT_TRUE(editor.addButton()->isEnabled());
        named<QLineEdit>(&editor, "minutes")->setText(QStringLiteral("1,5"));
        EXPECT_EQ(editor.minutes(), std::nullopt) << "a fraction is no whole number";
        EXPECT_FALSE(editor.addButton()->isEnabled());
    }
    // Only EXPECTs come before this line, so the default locale is always restored for the tests
    // that follow.
    QLocale::setDefault(before);
}

class AlertTimesStoreTest : public SettingsFixture { };

TEST_F(AlertTimesStoreTest, TheGlobalTimesEditorWritesOnlyOnTheUsersAction)
{
    // Binds the editor to the store's global lead minutes; the unique_ptr owns it.
    std::unique_ptr<AlertTimesEditor> editor(AlertTimesEditor::forLeadMinutes(store.get()));
    EXPECT_EQ(alertTimeTexts(editor.get()), QStringList { QStringLiteral("At start time") });
    EXPECT_EQ(writes->count(), 0) << "opening writes nothing";
    EXPECT_FALSE(defaults->contains(SettingsKeys::alertRules));

    named<QLineEdit>(editor, "minutes")->setText(QStringLiteral("15"));
    QTest::mouseClick(editor->addButton(), Qt::LeftButton);
    EXPECT_EQ(writes->count(), 1);
    const QJsonArray stored = storedJson().value(u"leadMinutes").toArray();
    ASSERT_EQ(stored.size(), 2);
    // QJsonValue keeps every number as a double, so this checks that the entry is a number, not a
    // string.
    EXPECT_TRUE(stored.at(1).isDouble());
    EXPECT_EQ(reopened().leadMinutes, (Times { 0, 15 }));

    // A change from elsewhere shows up without being written back.
    AlertRules rules = store->value();
    // This unclean list arrives as if written by another window. The editor shows it cleaned as {
    // 0, 30 }, and the reopened store still holds the raw list because nothing was written back.
    rules.leadMinutes = { 30, 0, 30, 2000 };
    store->setValue(rules);
    // Clears the outside write so that the count below holds only writes made by the editor.
    writes->clear();
    EXPECT_EQ(alertTimeTexts(editor.get()), labels({ 0, 30 }));
    EXPECT_EQ(writes->count(), 0);
    EXPECT_EQ(reopened().leadMinutes, (Times { 30, 0, 30, 2000 }));
}

class CalendarTimingTest : public SettingsFixture {
protected:
    static constexpr auto id = "cal-1";
    std::unique_ptr<CalendarTimingControl> control()
    {
        // The title has markup and an ampersand so the test can check it is shown as plain text,
        // not rendered.
        auto c = std::make_unique<CalendarTimingControl>(
            QString::fromLatin1(id), QStringLiteral("<b>Work</b> & Co"), store.get());
        // Shown so that clicks reach the button and the popover can be placed under it.
        c->show();
        return c;
    }
};

TEST_F(CalendarTimingTest, TheSwitchCopiesTheGlobalTimesAndRemovesTheEntry)
{
    AlertRules rules;
    rules.leadMinutes = { 0, 10 };
    store->setValue(rules);
    writes->clear();

    auto c = control();
    EXPECT_EQ(c->button()->text(), QStringLiteral("Alert times\u2026"));
    // No popover exists until the control is first opened.
    EXPECT_EQ(c->popover(), nullptr);
    QTest::mouseClick(c->button(), Qt::LeftButton);
    ASSERT_TRUE(c->isShowing());
    CalendarTimingPopover* popover = c->popover();
    EXPECT_EQ(popover->titleLabel()->text(), QStringLiteral("<b>Work</b> & Co"));
    EXPECT_EQ(popover->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(named<QCheckBox>(popover, "ownTimes")->isChecked());
    // The editor exists only while the own-times switch is on.
    EXPECT_EQ(popover->editor(), nullptr);
    EXPECT_EQ(writes->count(), 0) << "opening writes nothing";

    QTest::mouseClick(named<QCheckBox>(popover, "ownTimes"), Qt::LeftButton);
    ASSERT_NE(popover->editor(), nullptr);
    EXPECT_EQ(alertTimeTexts(popover->editor()), labels({ 0, 10 }));
    // Switching on writes a copy of the global { 0, 10 } under this calendar's id.
    EXPECT_EQ(reopened().calendarLeadMinutes.value(QString::fromLatin1(id)), (Times { 0, 10 }));

    // The calendar's times change on their own.
    named<QLineEdit>(popover->editor(), "minutes")->setText(QStringLiteral("30"));
    QTest::mouseClick(popover->editor()->addButton(), Qt::LeftButton);
    // Row 0 is the row showing 0 minutes, so { 0, 10, 30 } becomes { 10, 30 }.
    QTest::mouseClick(alertTimeRemoveButton(popover->editor(), 0), Qt::LeftButton);
    AlertRules after = reopened();
    EXPECT_EQ(after.calendarLeadMinutes.value(QString::fromLatin1(id)), (Times { 10, 30 }));
    EXPECT_EQ(after.leadMinutes, (Times { 0, 10 })) << "the global times stay";

    QTest::mouseClick(named<QCheckBox>(popover, "ownTimes"), Qt::LeftButton);
    EXPECT_EQ(popover->editor(), nullptr);
    // Switching off removes the entry rather than storing an empty list, because an empty list
    // still counts as own times.
    EXPECT_FALSE(reopened().calendarLeadMinutes.contains(QString::fromLatin1(id)));

    // On again: a fresh copy of the global times, not the old list.
    QTest::mouseClick(named<QCheckBox>(popover, "ownTimes"), Qt::LeftButton);
    EXPECT_EQ(reopened().calendarLeadMinutes.value(QString::fromLatin1(id)), (Times { 0, 10 }));
}

TEST_F(CalendarTimingTest, AnEmptyOwnListCountsAsOwnTimesAndFollowsTheStore)
{
    AlertRules rules;
    // An empty list under the id counts as own times with no rows; the other calendar's entry
    // checks that following the store touches nothing else.
    rules.calendarLeadMinutes.insert(QString::fromLatin1(id), {});
    rules.calendarLeadMinutes.insert(QStringLiteral("other"), { 45 });
    store->setValue(rules);
    writes->clear();

    auto c = control();
    c->open();
    CalendarTimingPopover* popover = c->popover();
    EXPECT_TRUE(named<QCheckBox>(popover, "ownTimes")->isChecked());
    ASSERT_NE(popover->editor(), nullptr);
    EXPECT_TRUE(alertTimeTexts(popover->editor()).isEmpty());
    EXPECT_EQ(writes->count(), 0);

    // Another window removes the entry: the popover follows without writing.
    rules.calendarLeadMinutes.remove(QString::fromLatin1(id));
    store->setValue(rules);
    writes->clear();
    EXPECT_FALSE(named<QCheckBox>(popover, "ownTimes")->isChecked());
    EXPECT_EQ(popover->editor(), nullptr);
    EXPECT_EQ(writes->count(), 0);
    EXPECT_EQ(reopened().calendarLeadMinutes.value(QStringLiteral("other")), (Times { 45 }));
}

TEST_F(CalendarTimingTest, ReturnPressesDoneAndReopeningBuildsTheContentAnew)
{
    auto c = control();
    c->open();
    QPointer<CalendarTimingPopover> first = c->popover();
    QTest::mouseClick(named<QCheckBox>(first, "ownTimes"), Qt::LeftButton);
    named<QLineEdit>(first->editor(), "minutes")->setText(QStringLiteral("20"));
    // Return closes the popover without adding 20, so the stored copy of the default global list
    // stays { 0 }.
    QTest::keyClick(named<QLineEdit>(first->editor(), "minutes"), Qt::Key_Return);
    EXPECT_FALSE(c->isShowing()) << "Return is Done";
    // The closed popover is deleted later; running the pending deferred deletions is what makes
    // the QPointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(reopened().calendarLeadMinutes.value(QString::fromLatin1(id)), (Times { 0 }))
        << "Return did not add";

    c->open();
    ASSERT_TRUE(c->isShowing());
    // The reopened popover is built anew, so its field starts at 5 again, not at 20.
    EXPECT_EQ(named<QLineEdit>(c->popover()->editor(), "minutes")->text(), QStringLiteral("5"));

    c->close();
}

// The popover takes its content's height as the calendar's own times come and go, so that the
// editor is never cut off, and it stays under its button and on the screen.
TEST_F(CalendarTimingTest, ThePopoverFollowsItsContentsHeight)
{
    auto c = control();
    c->open();
    CalendarTimingPopover* popover = c->popover();
    ASSERT_TRUE(popover);
    // Lets the layout settle so that the sizes read below are final.
    QApplication::processEvents();
    const int closedHeight = popover->height();
    // Returns a message naming the first visible child that is not fully inside the popover, or an
    // empty string when all of them fit.
    const auto everythingInside = [popover] {
        for (QWidget* part : popover->findChildren<QWidget*>()) {
            if (!part->isVisibleTo(popover)) continue;
            const QRect inPopover(part->mapTo(popover, QPoint(0, 0)), part->size());
            if (!popover->rect().contains(inPopover)) return part->objectName() + QStringLiteral(" is cut off");
        }
        return QString();
    };
    EXPECT_EQ(everythingInside(), QString());

    QTest::mouseClick(named<QCheckBox>(popover, "ownTimes"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(popover->editor(), nullptr);
    EXPECT_GT(popover->height(), closedHeight);
    EXPECT_EQ(everythingInside(), QString());
    // The grown popover must still fit inside the screen's available area.
    EXPECT_TRUE(popover->screen()->availableGeometry().contains(popover->geometry()));

    // A further row makes it taller again.
    const int oneRow = popover->height();
    named<QLineEdit>(popover->editor(), "minutes")->setText(QStringLiteral("30"));
    QTest::mouseClick(popover->editor()->addButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_GT(popover->height(), oneRow);
    EXPECT_EQ(everythingInside(), QString());

    QTest::mouseClick(named<QCheckBox>(popover, "ownTimes"), Qt::LeftButton);
    QApplication::processEvents();
    // With the editor gone, the popover shrinks back to exactly its first height.
    EXPECT_EQ(popover->height(), closedHeight);
    c->close();
}

} // namespace
