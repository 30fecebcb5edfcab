#pragma once

#include "platform/CrashReporter.h"

#include <QList>

namespace vantorel::test {

// Records what the application asks of the crash reporter.
class FakeCrashReporter : public CrashReporter {
public:
    QList<CrashReporterOptions> starts;
    int closes = 0;

    void start(CrashReporterOptions options) override
    {
        starts.append(std::move(options));
        m_started = true;
    }
    void close() override
    {
        ++closes;
        m_started = false;
    }
    bool isStarted() const override { return m_started; }

private:
    bool m_started = false;
};

} // namespace vantorel::test
