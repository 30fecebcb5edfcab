#pragma once

#include "platform/CrashReporter.h"

#include <QCoroTask>
#include <QObject>

namespace vantorel {

class HttpClient;

// Catches the fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) and, from inside the
// handler with async-signal-safe calls only, writes the signal, the build and the stack's return
// addresses to a file only the user can read. The process then dies as it would have. On the
// next start the report is sent as JSON to the endpoint and deleted. Only one reporter may be
// started in a process at a time.
class SignalCrashReporter final : public QObject, public CrashReporter {
    Q_OBJECT
public:
    // Reports live in `folder` (created with mode 0700); empty means
    // $XDG_STATE_HOME/vantorel (~/.local/state/vantorel).
    explicit SignalCrashReporter(QString folder = {}, HttpClient* http = nullptr, QObject* parent = nullptr);
    ~SignalCrashReporter() override;

    void start(CrashReporterOptions options) override;
    void close() override;
    bool isStarted() const override { return m_started; }

    QString reportPath() const { return m_folder + QStringLiteral("/crash-report"); }

    // The JSON report of a file written by the handler; none when it is not one.
    static std::optional<QJsonObject> parseReport(const QByteArray& text);

signals:
    // A report left by an earlier crash was sent, or dropped, and its file removed.
    void pendingReportHandled();

private:
    QCoro::Task<> sendPendingReport();

    QString m_folder;
    HttpClient* m_http;
    CrashReporterOptions m_options;
    bool m_started = false;
};

} // namespace vantorel
