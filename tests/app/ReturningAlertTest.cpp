// An alert whose item leaves its calendar for a moment, as sync tools that delete and download
// again make it do: the reconciliation takes it off the screen, but that is not the user's answer.
#include "platform/SettingsKeys.h"
#include "support/LogCapture.h"
#include "support/ModelHarness.h"
#include "support/Patience.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

    // Time passes to `time` on both clocks: the ledger tells time passing from a clock being set
    // by the steady one. A `time` before now is the clock set back.
    void passTo(TimePoint time)
    {
        wall.advanceMonotonic(std::max(0.0, time - wall.now()));
        wall.set(time);
    }

    void at(TimePoint time)
    {
        passTo(time);
        app->model.tick();
        settle();
    }

    // The calendar is read again, as after a change in the folder.
    void refreshAt(TimePoint time)
    {
        passTo(time);
        QCoro::waitFor(app->model.refresh());
        settle();
    }

    // A fresh start whose alert the user snoozes for a minute at T + 62: due again at T + 122.
    void startSnoozed()
    {
        ASSERT_NO_FATAL_FAILURE(startOnScreen());
        passTo(T + 62);
        ASSERT_NO_FATAL_FAILURE(snoozeForAMinute());
    }

    void snoozeForAMinute()
    {
        ASSERT_FALSE(app->overlay.panels().isEmpty());
        app->overlay.panels().first()->view()->inputs().snooze(1);
        settle();
        ASSERT_EQ(onScreen(), std::nullopt);
        ASSERT_EQ(app->model.ledger().snoozed.size(), 1);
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

        passTo(row.backAt);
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
        ASSERT_NO_FATAL_FAILURE(startSnoozed());

        if (row.restart == Restart::beforeItLeaves) app.reset();
        ASSERT_TRUE(QFile::rename(eventPath(), outside()));
        if (row.restart == Restart::beforeItLeaves) {
            passTo(T + 67);
            launch();
        } else {
            refreshAt(T + 67);
        }
        if (row.restart == Restart::whileAway) {
            passTo(T + 70);
            launch();
        }
        at(T + 71);
        EXPECT_EQ(onScreen(), std::nullopt);

        passTo(row.backAt);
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

// The meeting's file is renamed in its calendar, or moved to another, five seconds after the
// user answered its alert (T + 62): a sync tool that files its downloads anew, or the user
// tidying the folder. The meeting is the same, by its UID and start: the answer stands, a snoozed
// alert comes when its snooze ends, and one on screen stays there, once. A meeting moved to
// another time as well alerts at its new time.
TEST_F(ReturningAlert, AMeetingRenamedOrMovedToAnotherCalendarKeepsItsAnswer)
{
    enum class Answer { dismissed, snoozed, none };
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/home")));
    const struct {
        const char* name;
        const char* to;
        Answer answer;
        TimePoint movedTo; // the meeting's new start, when it moved in time as well
    } rows[] = {
        { "dismissed, renamed", "work/standup-2.ics", Answer::dismissed, T + 60 },
        { "dismissed, moved to another calendar", "home/standup.ics", Answer::dismissed, T + 60 },
        { "snoozed, renamed", "work/standup-2.ics", Answer::snoozed, T + 60 },
        { "snoozed, moved to another calendar", "home/standup.ics", Answer::snoozed, T + 60 },
        { "on screen, renamed", "work/standup-2.ics", Answer::none, T + 60 },
        { "on screen, moved to another calendar", "home/standup.ics", Answer::none, T + 60 },
        { "dismissed, renamed and moved to a later time", "work/standup-2.ics", Answer::dismissed, T + 300 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString moved = root + u'/' + QLatin1String(row.to);
        QFile::remove(moved);
        ASSERT_NO_FATAL_FAILURE(startOnScreen());
        const auto shown = app->overlay.currentOccurrence();
        passTo(T + 62);
        if (row.answer == Answer::dismissed) {
            ASSERT_NO_FATAL_FAILURE(pressDismiss(app->overlay));
            settle();
        } else if (row.answer == Answer::snoozed) {
            ASSERT_NO_FATAL_FAILURE(snoozeForAMinute());
        }

        ASSERT_TRUE(QFile::rename(eventPath(), moved));
        if (row.movedTo != T + 60) {
            QFile file(moved);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QByteArray text = file.readAll();
            file.close();
            text.replace(stamp(T + 60).toUtf8(), stamp(row.movedTo).toUtf8());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        }
        refreshAt(T + 67);
        at(T + 68);
        if (row.answer == Answer::none) {
            // The same alert, with nothing behind it.
            EXPECT_EQ(app->overlay.currentOccurrence().transform(&AlertOccurrence::occurrenceKey),
                shown.transform(&AlertOccurrence::occurrenceKey));
            EXPECT_TRUE(app->overlay.queue().isEmpty());
            EXPECT_EQ(app->model.ledger().pending.size(), 1);
            ASSERT_NO_FATAL_FAILURE(pressDismiss(app->overlay));
            settle();
        }
        EXPECT_EQ(onScreen(), std::nullopt);

        // Due again only when snoozed, at the snooze's end, or at the meeting's new time.
        std::optional<TimePoint> due;
        if (row.answer == Answer::snoozed) due = T + 122;
        if (row.movedTo != T + 60) due = row.movedTo;
        if (!due) {
            at(T + 200);
            EXPECT_EQ(onScreen(), std::nullopt);
        } else {
            at(*due - 1);
            EXPECT_EQ(onScreen(), std::nullopt) << "not yet";
            at(*due);
            EXPECT_EQ(onScreen(), QStringLiteral("Standup"));
            EXPECT_TRUE(app->overlay.queue().isEmpty());
            ASSERT_NO_FATAL_FAILURE(pressDismiss(app->overlay));
            settle();
        }
        for (const TimePoint later : { T + 330, T + 400, T + 700 }) {
            refreshAt(later);
            at(later + 1);
            EXPECT_EQ(onScreen(), std::nullopt) << "at T + " << later - T;
        }
        EXPECT_TRUE(app->model.ledger().pending.isEmpty());
        EXPECT_TRUE(app->model.ledger().snoozed.isEmpty());
        QFile::remove(moved);
    }
}

// The meeting's alert was dismissed at T + 62 under a version that kept no UID in its ledger;
// the application is then updated and started again at T + 64, and the meeting's file renamed at
// T + 67, or moved to another calendar. The answer stands under the new name too.
TEST_F(ReturningAlert, AnAnswerStoredWithoutTheMeetingsUidHoldsOnceTheFileIsRenamed)
{
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/home")));
    for (const char* to : { "work/standup-2.ics", "home/standup.ics" }) {
        SCOPED_TRACE(to);
        const QString moved = root + u'/' + QLatin1String(to);
        QFile::remove(moved);
        ASSERT_NO_FATAL_FAILURE(startOnScreen());
        passTo(T + 62);
        ASSERT_NO_FATAL_FAILURE(pressDismiss(app->overlay));
        settle();
        app.reset();

        // The ledger as the earlier version stored it: no UID in a delivery, no stamp under one.
        auto stored = QJsonDocument::fromJson(defaults.data(SettingsKeys::deliveryLedger).value_or(QByteArray())).object();
        QJsonObject fired = stored.value(u"fired").toObject();
        const qsizetype before = fired.size();
        for (const QString& key : fired.keys())
            if (key.contains(u"uid:")) fired.remove(key);
        ASSERT_LT(fired.size(), before) << "no stamp under the UID to take out";
        ASSERT_FALSE(fired.isEmpty());
        stored.insert(u"fired", fired);
        for (const QLatin1StringView list : { QLatin1StringView("pending"), QLatin1StringView("snoozed") }) {
            QJsonArray deliveries = stored.value(list).toArray();
            for (auto&& delivery : deliveries) {
                QJsonObject o = delivery.toObject();
                o.remove(u"uid");
                delivery = o;
            }
            stored.insert(list, deliveries);
        }
        ASSERT_TRUE(defaults.setData(SettingsKeys::deliveryLedger, QJsonDocument(stored).toJson(QJsonDocument::Compact)));

        passTo(T + 64);
        launch();
        at(T + 64);
        EXPECT_EQ(onScreen(), std::nullopt);
        ASSERT_TRUE(QFile::rename(eventPath(), moved));
        refreshAt(T + 67);
        for (const TimePoint t : { T + 68, T + 200, T + 400 }) {
            at(t);
            EXPECT_EQ(onScreen(), std::nullopt) << "at T + " << t - T;
        }
        QFile::remove(moved);
    }
}

// Vantorel starts with the clock two days behind (a flat clock battery, before the network's time
// comes) while the meeting's alert is snoozed until T + 122; the clock is then put right at
// T + 88. The alert's stamp, dated ahead of that clock, is forgotten as the ledger is read, but
// the snooze answered it: the alert comes once, when the snooze ends. Also with the meeting's
// file away while the clock was wrong.
TEST_F(ReturningAlert, ASnoozedAlertComesOnceWhenAClockTwoDaysBehindIsPutRight)
{
    for (const bool away : { false, true }) {
        SCOPED_TRACE(away ? "file away meanwhile" : "file in place");
        ASSERT_NO_FATAL_FAILURE(startSnoozed());
        app.reset();
        if (away) {
            ASSERT_TRUE(QFile::rename(eventPath(), outside()));
        }

        constexpr TimePoint twoDays = 2 * 86400;
        wall.set(T + 70 - twoDays);
        {
            test::LogCapture log;
            launch();
            EXPECT_EQ(log.containing(QStringLiteral("Forgot 1 delivery stamps")).size(), 1)
                << log.lines().join('\n').toStdString();
        }
        at(T + 71 - twoDays);
        EXPECT_EQ(onScreen(), std::nullopt);

        wall.set(T + 88); // put right
        if (away) {
            ASSERT_TRUE(QFile::rename(outside(), eventPath()));
        }
        refreshAt(T + 88);
        for (const TimePoint t : { T + 88, T + 89, T + 121 }) {
            at(t);
            EXPECT_EQ(onScreen(), std::nullopt) << "at T + " << t - T << ", before the snooze ends";
        }
        at(T + 122);
        EXPECT_EQ(onScreen(), QStringLiteral("Standup"));
        ASSERT_NO_FATAL_FAILURE(pressDismiss(app->overlay));
        settle();
        for (const TimePoint t : { T + 123, T + 200, T + 400 }) {
            at(t);
            EXPECT_EQ(onScreen(), std::nullopt) << "at T + " << t - T;
        }
    }
}

// The meeting's alert is snoozed until T + 122 and its file leaves at T + 67; the wall clock is
// then set an hour ahead while a minute passes, and put right again, and the file comes back.
// A snoozed alert away with its file is kept through the clock's step as one whose file stayed.
TEST_F(ReturningAlert, ASnoozedAlertAwayWithItsFileOutlastsAWallClockStep)
{
    for (const bool away : { false, true }) {
        SCOPED_TRACE(away ? "file away" : "file in place");
        ASSERT_NO_FATAL_FAILURE(startSnoozed());
        if (away) {
            ASSERT_TRUE(QFile::rename(eventPath(), outside()));
        }
        refreshAt(T + 67);

        wall.advanceMonotonic(60);
        wall.set(T + 67 + 3600);
        refreshAt(T + 67 + 3600);
        at(T + 68 + 3600);
        EXPECT_EQ(onScreen(), std::nullopt);

        wall.set(T + 128); // put right
        if (away) {
            ASSERT_TRUE(QFile::rename(outside(), eventPath()));
        }
        refreshAt(T + 128);
        at(T + 129);
        EXPECT_EQ(onScreen(), QStringLiteral("Standup"));
        ASSERT_NO_FATAL_FAILURE(pressDismiss(app->overlay));
        settle();
        at(T + 200);
        EXPECT_EQ(onScreen(), std::nullopt);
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

// A to-do's file renamed in its list five seconds after its alert was answered, or while the
// alert is on screen: the answer stands, the alert on screen stays there once, and completing it
// from there completes the to-do in its renamed file.
TEST_F(ReturningAlert, AToDoRenamedKeepsItsAnswerAndIsCompletedUnderItsNewName)
{
    const QString path = root + QStringLiteral("/work/pay.ics");
    const QString renamed = root + QStringLiteral("/work/pay-2.ics");
    for (const bool dismissed : { true, false }) {
        SCOPED_TRACE(dismissed ? "dismissed, renamed" : "on screen, renamed, then completed");
        app.reset();
        QFile::remove(renamed);
        QFile::remove(eventPath());
        defaults.remove(SettingsKeys::deliveryLedger);
        wall.set(T);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\n"
                                      "UID:pay\r\nSUMMARY:Pay the rent\r\nDUE:%1\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")
                           .arg(stamp(T + 60))
                           .toUtf8());
        }
        launch();
        at(T + 60);
        ASSERT_EQ(onScreen(), QStringLiteral("Pay the rent"));
        at(T + 61);
        const auto shown = app->overlay.currentOccurrence();
        passTo(T + 62);
        if (dismissed) {
            ASSERT_NO_FATAL_FAILURE(pressDismiss(app->overlay));
            settle();
        }
        ASSERT_TRUE(QFile::rename(path, renamed));
        refreshAt(T + 67);
        at(T + 68);
        if (dismissed) {
            EXPECT_EQ(onScreen(), std::nullopt);
            at(T + 200);
            EXPECT_EQ(onScreen(), std::nullopt);
            EXPECT_TRUE(app->model.ledger().pending.isEmpty());
            continue;
        }
        EXPECT_EQ(app->overlay.currentOccurrence().transform(&AlertOccurrence::occurrenceKey),
            shown.transform(&AlertOccurrence::occurrenceKey));
        EXPECT_TRUE(app->overlay.queue().isEmpty());
        ASSERT_FALSE(app->overlay.panels().isEmpty());
        const auto& complete = app->overlay.panels().first()->view()->inputs().completeReminder;
        ASSERT_TRUE(complete);
        EXPECT_TRUE(QCoro::waitFor(complete())) << "not completed";
        ASSERT_TRUE(waitUntil([&] {
            settle();
            QFile file(renamed);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("STATUS:COMPLETED");
        })) << "the renamed to-do was not completed";
        at(T + 70);
        EXPECT_EQ(onScreen(), std::nullopt);
        at(T + 200);
        EXPECT_EQ(onScreen(), std::nullopt);
    }
}

} // namespace
} // namespace vantorel::test
