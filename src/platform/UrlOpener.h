#pragma once

#include "engine/Url.h"

#include <qcoro/qcorotask.h>

namespace vantorel {

// Hands a web or meeting address to the application the desktop has for it.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    static UrlOpener& standard();
    // Replaces the process-wide instance (tests); null restores the real one.
    static void setStandard(UrlOpener* opener);

    // True only when an application took the address; false when none could open it.
    virtual QCoro::Task<bool> open(Url url) = 0;
};

} // namespace vantorel
