#pragma once

#include "platform/Clock.h"

namespace vantorel {

// The system's real-time clock, to the microsecond.
class SystemClock final : public Clock {
public:
    TimePoint now() const override;
};

} // namespace vantorel
