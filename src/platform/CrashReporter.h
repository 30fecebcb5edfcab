#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

namespace vantorel {

struct CrashReporterOptions {
    // Where reports are sent, as configured.
    QString endpoint;
    // The build named in every report.
    QString release;
    // Runs on each report before it is sent; may change it, or return none to drop it.
    std::function<std::optional<QJsonObject>(QJsonObject)> beforeSend;
};

// Records a fatal crash and sends it on the next start. It collects nothing else: no personal
// data, no breadcrumbs, no performance traces, no sessions.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;

    // Installs the capture and sends a report left by an earlier crash.
    virtual void start(CrashReporterOptions options) = 0;
    // Removes the capture and discards any unsent report; harmless when never started.
    virtual void close() = 0;
    virtual bool isStarted() const = 0;

    // The process's own reporter, the signal-based one.
    static CrashReporter& shared();
};

} // namespace vantorel
