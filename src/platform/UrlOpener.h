#pragma once

#include "engine/Url.h"

#include <qcoro/qcorotask.h>

namespace vantorel {

// Hands a web or meeting address to the application the desktop has for it.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // The desktop's, for the program's start to hand to what it builds.
    static UrlOpener& standard();

    // True only when an application took the address; false when none could open it.
    virtual QCoro::Task<bool> open(Url url) = 0;
};

} // namespace vantorel
