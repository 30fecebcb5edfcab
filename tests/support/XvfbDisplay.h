#pragma once

#include <QProcess>
#include <QString>

namespace vantorel::test {

// An Xvfb server of the test's own on a display number no other server uses; stopped with the
// object. `isRunning()` is false (with `failure()` saying why) when no server could start.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool isRunning() const { return !m_name.isEmpty(); }
    // ":N"
    const QString& name() const { return m_name; }
    const QString& failure() const { return m_failure; }

private:
    QProcess m_server;
    QString m_name;
    QString m_failure;
};

} // namespace vantorel::test
