#include "platform/CrashReporter.h"

#include "platform/linux/SignalCrashReporter.h"

namespace vantorel {

namespace {
CrashReporter*& replacement()
{
    static CrashReporter* reporter = nullptr;
    return reporter;
}
} // namespace

CrashReporter& CrashReporter::shared()
{
    if (CrashReporter* reporter = replacement()) return *reporter;
    // Never destroyed: it must outlive everything that could still crash.
    static SignalCrashReporter* reporter = new SignalCrashReporter();
    return *reporter;
}

void CrashReporter::setShared(CrashReporter* reporter)
{
    replacement() = reporter;
}

} // namespace vantorel
