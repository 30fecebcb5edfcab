/*
 * Drives the chime settings pane against a launched application model, and after each change steps
 * the clock and checks which occurrences the model's ledger holds pending at that tick. Break
 * reminders are switched on, limited by weekday and switched off again; then a custom five-minute
 * schedule is added through the editor sheet and switched off from its row. The fixture's
 * pendingOf filters the ledger by original ID, and pick stands in for a user's choice in a combo
 * box.
 */
#include "settings/ChimeEditor.h"
#include "settings/ChimeSchedulesView.h"
#include "settings/ChimeSettings.h"
#include "support/ModelHarness.h"
#include "ui/NativeWeekdayPicker.h"
#include "support/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

using namespace vantorel;
using namespace vantorel::test;

namespace {

// The application model over the pane's settings: its next tick follows each change.
class ChimeEngineTest : public ModelFixture {
public:
    // Keeps ledger order and returns an empty list when no pending occurrence has that original
    // ID.
    QList<AlertOccurrence> pendingOf(const QString& originalID) const
    {
        QList<AlertOccurrence> out;
        for (const AlertOccurrence& o : app->model.ledger().pending)
            if (o.originalID() == originalID) out.append(o);
        return out;
    }

    static void pick(QComboBox* picker, int index)
    {
        picker->setCurrentIndex(index);
        // setCurrentIndex alone never emits activated, which Qt sends only on a user's choice, so
        // the signal is raised by hand for the pane to react.
        emit picker->activated(index);
    }

    vantorel::testing::FakeSystemHandoff handoff;
};

TEST_F(ChimeEngineTest, TheNextTickFollowsThePane)
{
    ModelHarness& h = launch();
    ChimeSettings pane(h.model.chimes(), h.chimeNotifications, &defaults, wall, handoff);
    const QString breakID = QStringLiteral("break");
    constexpr TimePoint one = T + 1000; // Thursday 14:30 UTC, inside the default work hours

    at(one);
    EXPECT_TRUE(pendingOf(breakID).isEmpty()) << "break reminders start off";

    named<QCheckBox>(&pane, "breaksEnabled")->click();
    pick(named<QComboBox>(&pane, "breakMinutes"), 0); // every 15 minutes
    // Index 0 gives a 15-minute interval, so the first break is due exactly at one + 900.
    at(one + 15 * 60);
    ASSERT_EQ(pendingOf(breakID).size(), 1);
    EXPECT_EQ(pendingOf(breakID).at(0).date, one + 15 * 60);

    // Thursday off: the next slot does not chime; the one already shown stays.
    pane.dayPicker()->toggle(5)->click();
    at(one + 30 * 60);
    ASSERT_EQ(pendingOf(breakID).size(), 1);
    EXPECT_EQ(pendingOf(breakID).at(0).date, one + 15 * 60);

    named<QCheckBox>(&pane, "breaksEnabled")->click();
    // One minute after the last slot is enough for the next tick to drop the pending break once
    // reminders are off.
    at(one + 31 * 60);
    EXPECT_TRUE(pendingOf(breakID).isEmpty()) << "switched off, the pending break goes";

    // A new chime every 5 minutes at any hour, then switched off in its row.
    pane.schedules()->addButton()->click();
    ChimeEditor* editor = pane.schedules()->editor();
    ASSERT_TRUE(editor);
    named<QSpinBox>(editor, "interval")->setValue(5);
    named<QCheckBox>(editor, "scheduledHours")->click();
    editor->saveButton()->click();
    ASSERT_EQ(h.model.chimes().schedules().size(), 1);
    const ChimeSchedule made = h.model.chimes().schedules().at(0);
    // The anchor is the clock's time when Add was clicked, one + 1860, so the first five-minute
    // chime falls at anchor + 300.
    EXPECT_EQ(made.anchor, one + 31 * 60);
    at(made.anchor + 300);
    ASSERT_EQ(pendingOf(made.occurrenceID()).size(), 1);

    QWidget* row = pane.schedules()->row(made.id);
    ASSERT_TRUE(row);
    // The row's own switch must also remove the occurrence already pending, and no new one may
    // appear at the next slot, anchor + 600.
    row->findChild<QCheckBox*>(QStringLiteral("enabled"))->click();
    at(made.anchor + 301);
    EXPECT_TRUE(pendingOf(made.occurrenceID()).isEmpty());
    at(made.anchor + 600);
    EXPECT_TRUE(pendingOf(made.occurrenceID()).isEmpty());
}

} // namespace
