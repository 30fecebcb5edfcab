// A helper that the desktop tests start inside a real compositor. Two roles:
//   desktop_probe window   a plain window of "another program", painted one flat colour, that
//                          reports when it gains and loses the keyboard;
//   desktop_probe alert    the application's own overlay showing one meeting alert on every
//                          screen, reporting its panels, which one has the keyboard, and the
//                          dismissal. With "join-fails" its meeting link cannot be opened, so
//                          that Return brings up the failure dialog: at once the first time, and
//                          after the alert made way for an application the next.
// Every report is one line on the standard output.
#include "alert/AlertOverlay.h"
#include "alert/AlertPanel.h"
#include "alert/AlertResources.h"
#include "app/ApplicationIcon.h"
#include "engine/AlertOccurrence.h"
#include "platform/Clock.h"
#include "platform/DesktopWindows.h"
#include "platform/DisplayPrefs.h"
#include "platform/Screens.h"
#include "platform/SoundDevice.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/WindowMaterial.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <qcoro/qcorotimer.h>

using namespace vantorel;

namespace {

void report(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

class FlatWindow : public QWidget {
public:
    FlatWindow() { setWindowTitle(QStringLiteral("Other program")); }

protected:
    // One flat colour with rows of dark text on it: behind a see-through alert, the text shows
    // sharp where nothing blurs it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 0, 255));
        QFont font = painter.font();
        font.setPixelSize(22);
        painter.setFont(font);
        painter.setPen(QColor(20, 20, 20));
        for (int y = 40, row = 1; y < height(); y += 44, ++row)
            painter.drawText(24, y, QStringLiteral("10:%1  Row %2 of another program").arg(row % 60, 2, 10, QLatin1Char('0')).arg(row));
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ActivationChange)
            report(isActiveWindow() ? QStringLiteral("focus in") : QStringLiteral("focus out"));
        QWidget::changeEvent(event);
    }
};

int runWindow()
{
    FlatWindow window;
    window.resize(800, 600);
    window.show();
    report(QStringLiteral("window %1").arg(window.winId()));
    return QApplication::exec();
}

// Opens nothing. The first link fails at once; every later one looks like an application that
// starts and then quits with an error, after the alert has made way for it.
class FailingOpener : public UrlOpener {
public:
    QCoro::Task<Fallible<>> open(Url, Started started) override
    {
        if (m_tries++ == 0) {
            report(QStringLiteral("join failed"));
            co_return std::unexpected(QStringLiteral("No application was found for it."));
        }
        report(QStringLiteral("join started"));
        // The application's own main window is up meanwhile, as it is for a user, and it is where
        // the window manager puts the keyboard while the alert is out of the way.
        m_mainWindow.setWindowTitle(QStringLiteral("Main window"));
        m_mainWindow.resize(600, 400);
        m_mainWindow.show();
        m_mainWindow.activateWindow();
        if (started) started();
        co_await QCoro::sleepFor(std::chrono::seconds(2));
        report(QStringLiteral("join failed later"));
        co_return std::unexpected(QStringLiteral("Stand-in Browser quit with an error."));
    }

private:
    int m_tries = 0;
    QWidget m_mainWindow;
};

int runAlert(bool joinFails)
{
    FailingOpener failing;
    AlertResources::load();
    QTemporaryDir settings;
    UserDefaults defaults(settings.filePath(QStringLiteral("settings.json")));
    defaults.setBool(QStringLiteral("soundEnabled"), false);
    if (const QString appearance = qEnvironmentVariable("ALERT_APPEARANCE"); !appearance.isEmpty())
        defaults.setString(QStringLiteral("alertAppearance"), appearance);
    report(QStringLiteral("material %1").arg(int(WindowMaterial::standard().support())));

    const Clock clock;
    // The desktop's own screens, window manager, display settings and material: that is what is probed.
    AlertOverlay overlay(clock, defaults,
        AlertOverlay::Services { .screens = Screens::standard(),
            .windows = DesktopWindows::standard(),
            .opener = joinFails ? static_cast<UrlOpener&>(failing) : UrlOpener::standard(),
            .prefs = DisplayPrefs::standard(),
            .material = WindowMaterial::standard(),
            .sound = SoundDevice::standard() });
    overlay.onDismiss = [](const AlertOccurrence&) {
        report(QStringLiteral("dismissed"));
        // Stay a moment so that the focus hand-back can be watched, then leave.
        QTimer::singleShot(3000, qApp, &QCoreApplication::quit);
    };
    const TimePoint now = clock.now();
    AlertOccurrence meeting { .id = QStringLiteral("probe"),
        .title = QStringLiteral("Design review"),
        .date = now,
        .source = QStringLiteral("Work"),
        .scheduledDate = now + 300 };
    if (joinFails) meeting.joinURL = Url::parse(QStringLiteral("https://meet.example.com/probe"));
    overlay.enqueue(meeting);

    QStringList panels;
    for (AlertPanel* panel : overlay.panels())
        panels << QStringLiteral("%1@%2").arg(panel->winId()).arg(panel->screenName());
    report(QStringLiteral("screens %1").arg(QGuiApplication::screens().size()));
    report(QStringLiteral("panels %1").arg(panels.join(u' ')));
    for (AlertPanel* panel : overlay.panels())
        if (panel->geometry().contains(QCursor::pos()))
            report(QStringLiteral("pointer %1").arg(panel->winId()));

    // Which window holds the keyboard, whenever that changes, marking a failure dialog.
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, [](QWindow* window) {
        const QWidget* widget = QApplication::activeWindow();
        const bool dialog = window && qobject_cast<const QDialog*>(widget) && widget->windowHandle() == window;
        report(QStringLiteral("key %1%2").arg(window ? window->winId() : 0).arg(dialog ? QStringLiteral(" dialog") : QString()));
    });
    const int result = QApplication::exec();
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    ApplicationIcon::install();
    const QString role = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (role == u"window") return runWindow();
    if (role == u"alert") return runAlert(argc > 2 && QLatin1String(argv[2]) == u"join-fails");
    std::fputs("usage: desktop_probe window|alert\n", stderr);
    return 2;
}
