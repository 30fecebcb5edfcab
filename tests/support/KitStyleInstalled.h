#pragma once

#include "ui/KitStyle.h"

#include <gtest/gtest.h>

namespace vantorel::test {

// A program that tests the kit's windows draws them in the application's style, installed before
// its first test as the application installs it at start (so no test sees another style).
class KitStyleInstalled : public ::testing::Environment {
public:
    void SetUp() override { KitStyle::install(); }
};

inline ::testing::Environment* const kitStyleInstalled
    = ::testing::AddGlobalTestEnvironment(new KitStyleInstalled);

} // namespace vantorel::test
