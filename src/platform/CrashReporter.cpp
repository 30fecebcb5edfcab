#include "platform/CrashReporter.h"

#include "platform/linux/SignalCrashReporter.h"

namespace vantorel {

CrashReporter& CrashReporter::shared()
{
    // Never destroyed: it must outlive everything that could still crash.
    static SignalCrashReporter* reporter = new SignalCrashReporter();
    return *reporter;
}

} // namespace vantorel
