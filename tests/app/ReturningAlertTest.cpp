// An alert whose item leaves its calendar for a moment, as sync tools that delete and download
// again make it do: the reconciliation takes it off the screen, but that is not the user's answer.
#include "platform/SettingsKeys.h"
#include "support/ModelHarness.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class ReturningAlert : public ModelFixture {
protected:
    QString eventPath() const { return root + QStringLiteral("/work/standup.ics"); }
    QString outside() const { return dir.path() + QStringLiteral("/standup.ics"); }

    std::optional<QString> onScreen() const
    {
        const auto current = app->overlay.currentOccurrence();
        return current ? std::optional(current->title) : std::nullopt;
    }

    // A fresh start whose meeting alerts at its start, T + 60, and is noted on screen at the
    // next tick.
    void startOnScreen()
    {
        app.reset();
        QFile::remove(outside());
        defaults.remove(SettingsKeys::deliveryLedger);
        wall.set(T);
        writeEvent(QStringLiteral("standup"), QStringLiteral("Standup"), T + 60, T + 1800);
        launch();
        at(T + 60);
        ASSERT_EQ(onScreen(), QStringLiteral("Standup"));
        at(T + 61);
    }

    // The calendar is read again, as after a change in the folder.
    void refreshAt(TimePoint time)
    {
        wall.set(time);
        QCoro::waitFor(app->model.refresh());
        settle();
    }
};

// The meeting alerts at its start, T + 60, and is noted on screen at the next tick: five minutes
// of grace from there. The file leaves at T + 80 and, but for a real deletion, comes back.
TEST_F(ReturningAlert, AnAlertWhoseItemLeavesAndReturnsWithinItsGraceIsShownAgainOnce)
{
    const struct {
        const char* name;
        bool deleted;
        TimePoint backAt;
        bool shownAgain;
    } rows[] = {
        { "moved out and back", false, T + 95, true },
        { "back at the end of its grace", false, T + 361, true },
        { "back after its grace", false, T + 362, false },
        { "deleted", true, T + 95, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(startOnScreen());

        ASSERT_TRUE(QFile::rename(eventPath(), outside()));
        refreshAt(T + 80);
        EXPECT_EQ(onScreen(), std::nullopt) << "the meeting left its calendar";
        at(T + 81);
        EXPECT_EQ(onScreen(), std::nullopt);

        wall.set(row.backAt);
        if (!row.deleted) {
            ASSERT_TRUE(QFile::rename(outside(), eventPath()));
        }
        refreshAt(row.backAt);
        at(row.backAt + 1);
        const std::optional<QString> expected
            = row.shownAgain ? std::optional(QStringLiteral("Standup")) : std::nullopt;
        EXPECT_EQ(onScreen(), expected);
        // One delivery, the same as before: nothing waits behind it.
        EXPECT_TRUE(app->overlay.queue().isEmpty());
        EXPECT_EQ(app->model.ledger().pending.size(), row.shownAgain ? 1 : 0);
        if (!row.shownAgain) continue;

        // The user's answer stands.
        ASSERT_NO_FATAL_FAILURE(pressDismiss(app->overlay));
        settle();
        EXPECT_EQ(onScreen(), std::nullopt);
        refreshAt(row.backAt + 5);
        at(row.backAt + 6);
        EXPECT_EQ(onScreen(), std::nullopt);
        EXPECT_TRUE(app->model.ledger().pending.isEmpty());
        EXPECT_TRUE(app->model.ledger().withdrawn.isEmpty());
    }
}

// The user snoozes the meeting's alert for a minute at T + 62, so it is due again at T + 122 and
// stays due for five minutes of grace from there. Its file leaves at T + 67 and, but for a real
// deletion, comes back: before the snooze ends (it alerts at T + 122, not earlier), or after it
// within the grace (at once). Either may happen while Vantorel is not running.
TEST_F(ReturningAlert, ASnoozedAlertWhoseItemLeavesAndReturnsComesAtItsTimeOrAtOnce)
{
    enum class Restart { no, whileAway, beforeItLeaves };
    const struct {
        const char* name;
        bool deleted;
        TimePoint backAt;
        Restart restart;
        bool shownAgain;
    } rows[] = {
        { "back before the snooze ends", false, T + 82, Restart::no, true },
        { "back after the snooze ended, within its grace", false, T + 300, Restart::no, true },
        { "back after its grace", false, T + 430, Restart::no, false },
        { "deleted", true, T + 82, Restart::no, false },
        { "restarted while away, back before the snooze ends", false, T + 82, Restart::whileAway, true },
        { "left while not running, back before the snooze ends", false, T + 82, Restart::beforeItLeaves, true },
        { "left while not running, back after the snooze ended", false, T + 200, Restart::beforeItLeaves, true },
        { "left while not running and deleted", true, T + 82, Restart::beforeItLeaves, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(startOnScreen());
        wall.set(T + 62);
        ASSERT_FALSE(app->overlay.panels().isEmpty());
        app->overlay.panels().first()->view()->inputs().snooze(1);
        settle();
        ASSERT_EQ(onScreen(), std::nullopt);
        ASSERT_EQ(app->model.ledger().snoozed.size(), 1);

        if (row.restart == Restart::beforeItLeaves) app.reset();
        ASSERT_TRUE(QFile::rename(eventPath(), outside()));
        if (row.restart == Restart::beforeItLeaves) {
            wall.set(T + 67);
            launch();
        } else {
            refreshAt(T + 67);
        }
        if (row.restart == Restart::whileAway) {
            wall.set(T + 70);
            launch();
        }
        at(T + 71);
        EXPECT_EQ(onScreen(), std::nullopt);

        wall.set(row.backAt);
        if (!row.deleted) {
            ASSERT_TRUE(QFile::rename(outside(), eventPath()));
        }
        refreshAt(row.backAt);
        // At its time when back before it, else at the next tick; not earlier.
        const TimePoint due = std::max(T + 122, row.backAt + 1);
        if (due > row.backAt + 1) {
            at(due - 1);
            EXPECT_EQ(onScreen(), std::nullopt) << "the snooze still holds";
        }
        at(due);
        EXPECT_EQ(onScreen(), row.shownAgain ? std::optional(QStringLiteral("Standup")) : std::nullopt);
        EXPECT_TRUE(app->overlay.queue().isEmpty());
        if (!row.shownAgain) {
            at(T + 600); // past every grace: nothing is kept for it
            EXPECT_EQ(onScreen(), std::nullopt);
            EXPECT_TRUE(app->model.ledger().snoozed.isEmpty());
            EXPECT_TRUE(app->model.ledger().withdrawn.isEmpty());
            continue;
        }
        const TimePoint lookAt = due;

        // Shown once: the user's answer stands.
        ASSERT_NO_FATAL_FAILURE(pressDismiss(app->overlay));
        settle();
        refreshAt(lookAt + 5);
        at(lookAt + 6);
        EXPECT_EQ(onScreen(), std::nullopt);
        EXPECT_TRUE(app->model.ledger().pending.isEmpty());
        EXPECT_TRUE(app->model.ledger().snoozed.isEmpty());
        EXPECT_TRUE(app->model.ledger().withdrawn.isEmpty());
    }
}

// A file replaced whole in one step never leaves the folder: its alert stays up throughout.
TEST_F(ReturningAlert, AFileReplacedAtomicallyKeepsItsAlertUp)
{
    writeEvent(QStringLiteral("standup"), QStringLiteral("Standup"), T + 60, T + 1800);
    launch();
    at(T + 60);
    ASSERT_EQ(onScreen(), QStringLiteral("Standup"));
    const auto before = app->overlay.currentOccurrence();

    const QString temporary = root + QStringLiteral("/work/.standup.ics.part");
    ASSERT_TRUE(QFile::copy(eventPath(), temporary));
    ASSERT_EQ(
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(eventPath()).constData()), 0);
    refreshAt(T + 80);
    EXPECT_EQ(app->overlay.currentOccurrence(), before);
    EXPECT_TRUE(app->model.ledger().withdrawn.isEmpty());
}

} // namespace
} // namespace vantorel::test
