/*
 * Tests OnboardingStore's step against a UserDefaults store. Stored values are read and clamped to
 * 0–4 without writing anything. next and back move within those bounds and write onboardingStep,
 * and finish and restart set and clear completion, which a new store on the same defaults sees.
 */
#include "app/OnboardingStore.h"

#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vantorel;

TEST(OnboardingStore, StartsFromStoredValuesClamped)
{
    const struct {
        QVariant stored;
        qint64 step;
    } cases[] = { { {}, 0 }, { qlonglong(7), 4 }, { qlonglong(-3), 0 }, { qlonglong(2), 2 }, { "3", 0 } };
    for (const auto& c : cases) {
        UserDefaults defaults({});
        if (c.stored.isValid()) defaults.set("onboardingStep", c.stored);
        OnboardingStore store(defaults);
        EXPECT_EQ(store.step(), c.step);
        EXPECT_FALSE(store.completed());
        // Before any move, the direction reads as forward.
        EXPECT_TRUE(store.movedForward());
        EXPECT_EQ(defaults.object("onboardingStep"), c.stored); // nothing written at start
    }
}

TEST(OnboardingStore, MovesWithinBoundsAndWritesEveryStep)
{
    UserDefaults defaults({});
    OnboardingStore store(defaults);
    // back at step 0 stays at 0 but still writes 0 and turns the direction backward.
    store.back();
    EXPECT_EQ(store.step(), 0);
    EXPECT_FALSE(store.movedForward());
    EXPECT_EQ(defaults.integer("onboardingStep"), 0);
    for (int i = 0; i < 6; ++i)
        store.next();
    EXPECT_EQ(store.step(), 4);
    EXPECT_TRUE(store.movedForward());
}

TEST(OnboardingStore, DirectionChangesBeforeTheStep)
{
    UserDefaults defaults({});
    OnboardingStore store(defaults);
    store.next();
    bool directionSeen = true;
    // The slot reads the direction during stepChanged, so the direction must already be updated
    // when the signal fires.
    QObject::connect(&store, &OnboardingStore::stepChanged, [&] { directionSeen = store.movedForward(); });
    store.back();
    EXPECT_FALSE(directionSeen);
}

TEST(OnboardingStore, FinishAndRestart)
{
    UserDefaults defaults({});
    {
        OnboardingStore store(defaults);
        store.next();
        store.next();
        store.finish();
    }
    OnboardingStore relaunched(defaults);
    EXPECT_TRUE(relaunched.completed());
    // Finishing keeps the stored step at 2 instead of resetting it.
    EXPECT_EQ(defaults.integer("onboardingStep"), 2);
    relaunched.back();
    // restart zeroes the step, clears completion and writes both keys, and the direction then
    // reads backward.
    relaunched.restart();
    EXPECT_EQ(relaunched.step(), 0);
    EXPECT_FALSE(relaunched.completed());
    EXPECT_FALSE(relaunched.movedForward());
    EXPECT_EQ(defaults.boolValue("onboardingCompleted"), false);
    EXPECT_EQ(defaults.integer("onboardingStep"), 0);
}
