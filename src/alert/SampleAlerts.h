#pragma once

#include "engine/AlertTone.h"

namespace vantorel {

// Shows sample full-screen alerts at once, outside the delivery record. The application model
// implements it; the preview menu and the style gallery call it.
class SampleAlerts {
public:
    virtual ~SampleAlerts() = default;

    // The informational sample.
    virtual void demoInformation() = 0;
    // The sample of one tone.
    virtual void demo(AlertTone tone) = 0;
};

} // namespace vantorel
