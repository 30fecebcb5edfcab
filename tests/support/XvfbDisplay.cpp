/*
 * Starts a private Xvfb server for tests and tears it down with the object. The constructor looks
 * for the program, picks display numbers from a spread starting at one set by the process id, and
 * for each free one starts the server and polls until an X client can connect. The first number
 * that answers becomes `m_name`; otherwise `m_failure` holds the last reason. The destructor stops
 * the server politely, then forcibly.
 */
#include "support/XvfbDisplay.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace vantorel::test {

namespace {

// Only whether a client connection opens counts; the connection is closed again either way.
bool answers(const QString& name)
{
    xcb_connection_t* connection = xcb_connect(name.toLocal8Bit().constData(), nullptr);
    const bool ok = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return ok;
}

} // namespace

XvfbDisplay::XvfbDisplay()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        m_failure = QStringLiteral("Xvfb is not installed");
        return;
    }
    // Numbers spread by process, so that test programs running side by side rarely meet; a
    // number whose lock file exists belongs to another server.
    const int first = 200 + int(getpid() % 700);
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The step is (attempt × 37) mod 700 added to `first`: with a pid of 1234, first is 734,
        // so attempt 1 tries 771 and attempt 19 tries 737.
        const int number = first + attempt * 37 % 700;
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) continue;
        const QString name = QStringLiteral(":%1").arg(number);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(program, { name, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24"),
                                    QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset") });
        if (!m_server.waitForStarted(5000)) {
            m_failure = QStringLiteral("Xvfb did not start");
            return;
        }
        QDeadlineTimer deadline(10000);
        // Polls every 50 ms for up to 10 s, stopping early if the server exits.
        while (!deadline.hasExpired() && m_server.state() == QProcess::Running && !answers(name))
            QThread::msleep(50);
        // Checked again because the loop also ends on the deadline or the server's exit.
        if (m_server.state() == QProcess::Running && answers(name)) {
            m_name = name;
            // Clears the message an earlier attempt left.
            m_failure.clear();
            return;
        }
        // Lost a race for the number, or the server failed: try another.
        m_server.kill();
        m_server.waitForFinished(2000);
        // After all 20 attempts fail, `m_name` stays empty and this names the last display tried.
        m_failure = QStringLiteral("Xvfb exited on %1").arg(name);
    }
}

XvfbDisplay::~XvfbDisplay()
{
    // Nothing to stop when the server never started or already exited; otherwise 3 s for a clean
    // end before killing it.
    if (m_server.state() == QProcess::NotRunning) return;
    m_server.terminate();
    if (!m_server.waitForFinished(3000)) {
        m_server.kill();
        m_server.waitForFinished(2000);
    }
}

} // namespace vantorel::test
