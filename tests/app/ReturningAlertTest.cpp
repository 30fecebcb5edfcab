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
        app.reset();
        QFile::remove(outside());
        defaults.remove(SettingsKeys::deliveryLedger);
        wall.set(T);
        writeEvent(QStringLiteral("standup"), QStringLiteral("Standup"), T + 60, T + 1800);
        launch();
        at(T + 60);
        ASSERT_EQ(onScreen(), QStringLiteral("Standup"));
        at(T + 61); // the tick that notes it on screen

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
