/*
 * Tests AlertSoundPlayer's single start, its one-time completion report, its fade-out on stop, and
 * the hold that delays the next sound after a stop. They also cover the static active() slot
 * shared by all players, volume clamping, and failures to prepare or start. Each player is built
 * over a fake output opened from the fixture's device, and the fake clock drives fades and timers.
 * Completions are logged together with their output pointer, so tests that run two players can
 * count each player's reports separately.
 */
#include "alert/AlertSoundPlayer.h"

#include "support/AlertFixture.h"

#include <cmath>
#include <limits>

namespace vantorel::test {
namespace {

class SoundPlayer : public AlertFixture {
protected:
    // A player over a recording output, with a log of its completions.
    struct Made {
        // Shared, so a test can release its reference with reset() while a fade is still running.
        std::shared_ptr<AlertSoundPlayer> player;
        // Non-owning pointer into the output that the player now owns; tests read its recorded
        // starts, rewinds and fades through it.
        FakeSoundOutput* output;
    };
    Made make(float volume = 0.7f)
    {
        auto output = device.open("cue.wav");
        // Taken before the move below, because after it `output` is empty and only the player owns
        // the fake.
        auto* raw = static_cast<FakeSoundOutput*>(output.get());
        auto player = std::make_shared<AlertSoundPlayer>(std::move(output), volume, clock());
        // Captures `this` and the raw output, so every report lands in `completions` tagged by the
        // output it came from.
        player->setOnCompletion([this, raw](bool ok) { completions.append({ raw, ok }); });
        return { player, raw };
    }
    // Counts the reports logged for one output; two-player tests need this because `completions`
    // mixes both players.
    int completionsOf(FakeSoundOutput* output) const
    {
        return int(std::count_if(
            completions.begin(), completions.end(), [&](auto& c) { return c.first == output; }));
    }

    QList<std::pair<FakeSoundOutput*, bool>> completions;
};

TEST_F(SoundPlayer, PlaysOnceFromTheStartAtItsVolume)
{
    auto [player, output] = make(0.4f);
    EXPECT_TRUE(player->play());
    EXPECT_EQ(output->m_starts, 1);
    EXPECT_EQ(output->m_rewinds, 1);
    EXPECT_FLOAT_EQ(output->volume(), 0.4f);
    // Nothing was stopped earlier, so no hold applies and the start time equals the current clock.
    EXPECT_EQ(output->m_startsAt, clock().monotonic());
    EXPECT_EQ(AlertSoundPlayer::active(), player.get());
    // A second play neither restarts nor rewinds.
    EXPECT_FALSE(player->play());
    EXPECT_EQ(output->m_starts, 1);
    EXPECT_EQ(output->m_rewinds, 1);
}

TEST_F(SoundPlayer, NaturalEndCompletesOnceWithSuccess)
{
    auto [player, output] = make();
    player->play();
    output->finishNaturally();
    // The report is queued rather than delivered inside finishNaturally(); settle() lets it
    // through.
    EXPECT_TRUE(completions.isEmpty()) << "the report arrives on the main thread's next turn";
    settle();
    ASSERT_EQ(completions.size(), 1);
    EXPECT_TRUE(completions.first().second);
    EXPECT_EQ(AlertSoundPlayer::active(), nullptr);
    // Later reports and stops change nothing.
    output->finishNaturally();
    output->failDecoding();
    player->stop();
    settle();
    EXPECT_EQ(completions.size(), 1);
}

TEST_F(SoundPlayer, DecodeErrorCompletesWithFailure)
{
    auto [player, output] = make();
    player->play();
    output->failDecoding();
    settle();
    ASSERT_EQ(completions.size(), 1);
    EXPECT_FALSE(completions.first().second);
}

TEST_F(SoundPlayer, StopBeforePlayDoesNothing)
{
    auto [player, output] = make();
    player->stop();
    EXPECT_TRUE(completions.isEmpty());
    EXPECT_EQ(output->m_stops, 0);
    // It can still play afterwards.
    EXPECT_TRUE(player->play());
}

// Volume 0.8 is audible, so stop() fades to 0 over 0.18 s. Completion waits for the 0.21 s hold:
// none has arrived 0.2 s after the stop, and one has arrived at 0.211 s.
TEST_F(SoundPlayer, StopWhileAudibleFadesThenCompletes)
{
    auto [player, output] = make(0.8f);
    player->play();
    clock().advance(1);
    player->stop();
    ASSERT_EQ(output->m_fades.size(), 1);
    EXPECT_FLOAT_EQ(output->m_fades.first().to, 0);
    EXPECT_DOUBLE_EQ(output->m_fades.first().seconds, 0.18);
    EXPECT_TRUE(completions.isEmpty());
    // A second stop during the fade does nothing.
    player->stop();
    EXPECT_EQ(output->m_fades.size(), 1);
    clock().advance(0.2);
    EXPECT_TRUE(completions.isEmpty());
    clock().advance(0.011);
    ASSERT_EQ(completions.size(), 1);
    EXPECT_TRUE(completions.first().second);
    EXPECT_FALSE(output->isPlaying());
    // No timer is left behind once the fade and the hold have finished.
    EXPECT_EQ(clock().pendingTimers(), 0);
}

TEST_F(SoundPlayer, FadingPlayerOutlivesItsOwner)
{
    auto [player, output] = make();
    player->play();
    player->stop();
    QPointer<FakeSoundOutput> watched(output);
    // The output stays alive and playing after the owner's reference is gone, and is destroyed
    // only once the fade has run out.
    player.reset(); // the owner lets go during the fade
    EXPECT_FALSE(watched.isNull());
    EXPECT_TRUE(output->isPlaying());
    clock().advance(0.21);
    EXPECT_TRUE(watched.isNull()) << "released once the fade ended";
    EXPECT_EQ(completions.size(), 1);
}

TEST_F(SoundPlayer, NextSoundWaitsForTheHoldAfterAStop)
{
    auto a = make();
    a.player->play();
    clock().advance(1);
    const double stoppedAt = clock().monotonic();
    a.player->stop();
    clock().advance(0.1);
    auto b = make();
    EXPECT_TRUE(b.player->play());
    ASSERT_TRUE(b.output->m_startsAt.has_value());
    // Trace: the stop comes at t=stoppedAt and the clock is then moved 0.1 s on, so b is scheduled
    // for stoppedAt+0.21, which is 0.11 s after the current time.
    EXPECT_NEAR(*b.output->m_startsAt, stoppedAt + 0.21, 1e-9);
    EXPECT_NEAR(*b.output->m_startsAt - clock().monotonic(), 0.11, 1e-9);
}

// Playing b while a is audible fades a out and schedules b one hold (0.21 s) ahead. The active
// slot moves to b at once, and when the hold ends only a reports.
TEST_F(SoundPlayer, StartingASecondSoundStopsTheFirst)
{
    auto a = make();
    a.player->play();
    clock().advance(0.5);
    auto b = make();
    b.player->play();
    EXPECT_EQ(a.output->m_fades.size(), 1) << "the first fades out";
    EXPECT_NEAR(*b.output->m_startsAt - clock().monotonic(), 0.21, 1e-9);
    EXPECT_EQ(AlertSoundPlayer::active(), b.player.get());
    clock().advance(0.21);
    EXPECT_EQ(completionsOf(a.output), 1);
    EXPECT_EQ(completionsOf(b.output), 0);
    EXPECT_EQ(AlertSoundPlayer::active(), b.player.get());
}

// b is still waiting out a's hold when it is stopped, so it reports at once, never fades and never
// plays; a repeated stop adds no report.
TEST_F(SoundPlayer, StopDuringAScheduledStartEndsAtOnce)
{
    auto a = make();
    a.player->play();
    clock().advance(0.5);
    a.player->stop();
    auto b = make();
    b.player->play(); // scheduled 0.21 s ahead
    clock().advance(0.05);
    b.player->stop();
    EXPECT_EQ(completionsOf(b.output), 1);
    EXPECT_TRUE(b.output->m_fades.isEmpty());
    EXPECT_FALSE(b.output->isPlaying());
    b.player->stop();
    EXPECT_EQ(completionsOf(b.output), 1);
}

// A silent player has nothing to fade: stop() reports at once and imposes no hold on the next
// sound.
TEST_F(SoundPlayer, SilentPlayerStopsWithoutFadeOrHold)
{
    auto a = make(0);
    a.player->play();
    clock().advance(1);
    a.player->stop();
    EXPECT_TRUE(a.output->m_fades.isEmpty());
    EXPECT_EQ(completionsOf(a.output), 1);
    auto b = make();
    b.player->play();
    EXPECT_EQ(b.output->m_startsAt, clock().monotonic()) << "nothing held back";
}

// Raising the volume from 0 while playing fades to the new level over 0.08 s. After that the stop
// is audible, so it fades and waits the 0.21 s hold.
TEST_F(SoundPlayer, RaisedVolumeMakesTheStopFade)
{
    auto [player, output] = make(0);
    player->play();
    clock().advance(0.5);
    player->setVolume(0.5f);
    ASSERT_EQ(output->m_fades.size(), 1);
    EXPECT_FLOAT_EQ(output->m_fades.first().to, 0.5f);
    EXPECT_DOUBLE_EQ(output->m_fades.first().seconds, 0.08);
    player->stop();
    EXPECT_EQ(output->m_fades.size(), 2);
    EXPECT_TRUE(completions.isEmpty());
    clock().advance(0.21);
    EXPECT_EQ(completions.size(), 1);
}

// Non-finite input falls back to 0.7; finite input is clamped into [0, 1].
TEST_F(SoundPlayer, VolumeClamping)
{
    struct Case {
        float in;
        float out;
    };
    const Case cases[] = {
        { std::numeric_limits<float>::infinity(), 0.7f },
        { -std::numeric_limits<float>::infinity(), 0.7f },
        { std::numeric_limits<float>::quiet_NaN(), 0.7f },
        { -3, 0 },
        { 4, 1 },
        { 0.25f, 0.25f },
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(AlertSoundPlayer::clampedVolume(c.in), c.out) << c.in;
        auto [player, output] = make(0.3f);
        player->setVolume(c.in); // not playing: set directly
        EXPECT_FLOAT_EQ(output->volume(), c.out) << c.in;
    }
}

// Once a fade to silence has begun, a volume change neither starts a new fade nor changes the
// output's level.
TEST_F(SoundPlayer, VolumeDuringFadeOutWaits)
{
    auto [player, output] = make();
    player->play();
    clock().advance(0.5);
    player->stop();
    player->setVolume(1);
    EXPECT_EQ(output->m_fades.size(), 1) << "the fade to silence carries on";
    EXPECT_FLOAT_EQ(output->volume(), 0);
}

// The first pass makes prepare fail and the second makes start fail. In both cases the failure is
// reported without settle(), active() stays empty, and the player refuses any later play without a
// second report.
TEST_F(SoundPlayer, FailingToPrepareOrStartReportsFailureAtOnce)
{
    for (bool prepareFails : { true, false }) {
        completions.clear();
        device.m_canPrepare = !prepareFails;
        device.m_canStart = prepareFails;
        auto [player, output] = make();
        EXPECT_FALSE(player->play());
        ASSERT_EQ(completions.size(), 1);
        EXPECT_FALSE(completions.first().second);
        EXPECT_EQ(AlertSoundPlayer::active(), nullptr);
        EXPECT_FALSE(player->play());
        EXPECT_EQ(completions.size(), 1);
    }
}

TEST_F(SoundPlayer, StopAllStopsTheActivePlayer)
{
    // Called with no active player; the test only continues to show that nothing breaks.
    AlertSoundPlayer::stopAll(); // nothing active: nothing happens
    auto [player, output] = make();
    player->play();
    clock().advance(0.5);
    AlertSoundPlayer::stopAll();
    EXPECT_EQ(output->m_fades.size(), 1);
    clock().advance(0.21);
    EXPECT_EQ(completions.size(), 1);
}

// Resetting the player drops the report already queued by finishNaturally() and frees its output.
TEST_F(SoundPlayer, DestroyedPlayerIsNoLongerActiveAndHearsNothing)
{
    auto [player, output] = make();
    player->play();
    QPointer<FakeSoundOutput> watched(output);
    output->finishNaturally(); // queued report
    player.reset();
    EXPECT_EQ(AlertSoundPlayer::active(), nullptr);
    settle();
    EXPECT_TRUE(completions.isEmpty());
    EXPECT_TRUE(watched.isNull());
}

} // namespace
} // namespace vantorel::test
