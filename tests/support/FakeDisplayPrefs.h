#pragma once

#include "platform/DisplayPrefs.h"

namespace vantorel::test {

// Display settings a test switches by hand; each switch signals like the desktop's.
class FakeDisplayPrefs final : public DisplayPrefs {
    Q_OBJECT
public:
    using DisplayPrefs::DisplayPrefs;
    using DisplayPrefs::setDarkAppearance;
    using DisplayPrefs::setDarkAppearanceUnstated;
    using DisplayPrefs::setIncreasedContrast;
    using DisplayPrefs::setLowPower;
    using DisplayPrefs::setReduceMotion;
    using DisplayPrefs::setReduceTransparency;
};

} // namespace vantorel::test
