#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

namespace vantorel::test {

// The application's own log lines are off in tests (see TestMain); a test that checks what is
// logged turns them on with one of these and reads what was written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line written to a "vantorel." category, as "category: message".
    const QStringList& lines() const;
    // The lines that contain `text`.
    QStringList containing(const QString& text) const;

    // The rules the test programs run with: the application's categories silent.
    static void silenceApplication();
};

} // namespace vantorel::test
