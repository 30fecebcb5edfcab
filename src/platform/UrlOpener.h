#pragma once

#include "engine/Url.h"
#include "platform/Fallible.h"

#include <functional>
#include <qcoro/qcorotask.h>

namespace vantorel {

// Hands a web or meeting address to the application the desktop has for it.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // The desktop's, for the program's start to hand to what it builds.
    static UrlOpener& standard();

    // Called once the application is at work on the address, before its outcome is known.
    using Started = std::function<void()>;

    // Succeeds when an application took the address; otherwise the error says why none did, in
    // a sentence the caller can show ("No application was found for it."). An application still
    // at work after a moment may yet quit with an error: `started` says so at once, so that the
    // caller can make way for its window, and the outcome comes once it has shown itself.
    virtual QCoro::Task<Fallible<>> open(Url url, Started started = {}) = 0;
};

} // namespace vantorel
