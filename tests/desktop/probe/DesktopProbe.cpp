// A helper that the desktop tests start inside a real compositor. Two roles:
//   desktop_probe window   a plain window of "another program", painted one flat colour, that
//                          reports when it gains and loses the keyboard;
//   desktop_probe alert    the application's own overlay showing one meeting alert on every
//                          screen, reporting its panels, which one has the keyboard, and the
//                          dismissal. With "join-fails" its meeting link cannot be opened, so
//                          that Return brings up the failure dialog.
// Every report is one line on the standard output.
#include "alert/AlertOverlay.h"
#include "alert/AlertPanel.h"
#include "alert/AlertResources.h"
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
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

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
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(255, 0, 255)); }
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

// Opens nothing: every link fails.
class FailingOpener : public UrlOpener {
public:
    QCoro::Task<bool> open(Url) override
    {
        report(QStringLiteral("join failed"));
        co_return false;
    }
};

int runAlert(bool joinFails)
{
    FailingOpener failing;
    AlertResources::load();
    QTemporaryDir settings;
    UserDefaults defaults(settings.filePath(QStringLiteral("settings.json")));
    defaults.setBool(QStringLiteral("soundEnabled"), false);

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

    // Which window holds the keyboard, whenever that changes.
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, [](QWindow* window) {
        report(QStringLiteral("key %1").arg(window ? window->winId() : 0));
    });
    const int result = QApplication::exec();
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString role = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (role == u"window") return runWindow();
    if (role == u"alert") return runAlert(argc > 2 && QLatin1String(argv[2]) == u"join-fails");
    std::fputs("usage: desktop_probe window|alert\n", stderr);
    return 2;
}
