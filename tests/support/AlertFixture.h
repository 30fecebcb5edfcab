#pragma once

#include "platform/DisplayPrefs.h"
#include "platform/Clock.h"
#include "platform/SoundDevice.h"
#include "platform/UserDefaults.h"
#include "platform/WindowMaterial.h"
#include "support/FakeClock.h"
#include "support/FakeDisplayPrefs.h"
#include "support/FakeSoundDevice.h"
#include "support/FakeWindowMaterial.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace vantorel::test {

// Doubles of every platform service of the alert, for the test to hand to what it builds: an
// in-memory settings store, a clock that moves only when told, a sound device that records,
// display settings and a desktop material by hand. Nothing the test builds reaches the desktop's
// own.
class AlertFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One clock for the whole run, moved far on for each test, so the player's process-wide
        // hold from an earlier test has always passed.
        clock().advance(100);
    }
    void TearDown() override
    {
        // Pending fades end while the test's own objects still exist.
        clock().advance(1);
        settle();
    }

    // Test members are gone by now; fades they started end here, before the doubles go.
    ~AlertFixture() override
    {
        clock().advance(1);
        settle();
    }

    static FakeClock& clock()
    {
        static FakeClock shared;
        return shared;
    }
    // Lets queued reports of the sound device arrive.
    static void settle() { QCoreApplication::processEvents(); }

    UserDefaults defaults { QString() };
    FakeSoundDevice device { &clock() };
    FakeDisplayPrefs prefs;
    FakeWindowMaterial material;
};

} // namespace vantorel::test
