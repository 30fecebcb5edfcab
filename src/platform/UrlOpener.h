#pragma once

#include "engine/Url.h"
#include "platform/Fallible.h"

#include <qcoro/qcorotask.h>

namespace vantorel {

// Hands a web or meeting address to the application the desktop has for it.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    static UrlOpener& standard();
    // Replaces the process-wide instance (tests); null restores the real one.
    static void setStandard(UrlOpener* opener);

    // Succeeds when an application took the address; otherwise the error says why none did, in
    // a sentence the caller can show ("No application was found for it.").
    virtual QCoro::Task<Fallible<>> open(Url url) = 0;
};

} // namespace vantorel
