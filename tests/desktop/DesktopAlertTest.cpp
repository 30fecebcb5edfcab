#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// What one desktop run reported: its "result NAME yes|no" lines and the whole output.
struct DesktopRun {
    int exitCode = -1;
    QMap<QString, QString> results;
    QString skipReason;
    QString output;
};

DesktopRun runDesktop(const QString& desktop, const QString& windowPlatform)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WINDOW_PLATFORM"), windowPlatform);
    environment.remove(QStringLiteral("ALERT_PLATFORM"));
    environment.insert(QStringLiteral("JOIN_FAILS"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"),
        { QStringLiteral(DESKTOP_SCRIPT), desktop, QStringLiteral(DESKTOP_PROBE), QStringLiteral(DESKTOP_OUTPUT) });
    DesktopRun run;
    if (!process.waitForFinished(400'000)) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    for (const QString& line : run.output.split(u'\n')) {
        if (line.startsWith(u"skip "))
            run.skipReason = line.mid(5);
        const QStringList words = line.split(u' ');
        if (words.size() == 3 && words[0] == u"result")
            run.results.insert(words[1], words[2]);
    }
    return run;
}

struct Desktop {
    const char* name;
    // The Qt platform of the other program's window: an X11 client, or a native Wayland one
    // that the X tools cannot see (its stacking is then not checked).
    const char* windowPlatform;
};

void PrintTo(const Desktop& desktop, std::ostream* out)
{
    *out << desktop.name << " with a " << desktop.windowPlatform << " window";
}

class DesktopAlert : public ::testing::TestWithParam<Desktop> { };

} // namespace

// In each desktop, a focused window of another program, then the alert on two screens: the
// alert is above that window on every screen and has the keyboard; a join that fails shows its
// dialog, whose Escape closes only the dialog and leaves the keyboard on the alert; a join whose
// application starts and then quits with an error brings the alert back with its dialog holding
// the keyboard, and Escape there again closes only the dialog; Escape then
// dismisses the alert, and the other program's window has the keyboard again. Screenshots land
// in the build folder.
TEST_P(DesktopAlert, CoversEveryScreenTakesTheKeyboardAndGivesItBack)
{
#ifdef DESKTOP_SANITIZED
    GTEST_SKIP() << "the desktops are checked in the plain build only, to keep the sanitizer run short";
#endif
    const Desktop desktop = GetParam();
    const DesktopRun run
        = runDesktop(QString::fromLatin1(desktop.name), QString::fromLatin1(desktop.windowPlatform));
    if (run.exitCode == 77)
        GTEST_SKIP() << desktop.name << " cannot run here: " << run.skipReason.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QStringList checks { "window-focused-first", "alert-on-every-screen", "alert-has-keyboard",
        "keyboard-on-pointer-screen", "window-lost-keyboard", "join-failure-dialog-has-keyboard",
        "dialog-escape-keeps-alert", "keyboard-back-on-alert-after-dialog", "late-failure-dialog-has-keyboard",
        "late-dialog-escape-keeps-alert", "escape-dismisses",
        "window-has-keyboard-again" };
    if (QLatin1String(desktop.windowPlatform) == u"xcb")
        checks << "alert-above-window";
    for (const QString& check : checks)
        EXPECT_EQ(run.results.value(check), u"yes") << check.toStdString() << "\n" << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopAlert,
    ::testing::Values(Desktop { "openbox", "xcb" }, Desktop { "mutter-x11", "xcb" },
        Desktop { "mutter-wayland", "xcb" }, Desktop { "mutter-wayland", "wayland" },
        Desktop { "kwin-wayland", "xcb" }, Desktop { "kwin-wayland", "wayland" }),
    [](const ::testing::TestParamInfo<Desktop>& info) {
        QString name = QString::fromLatin1(info.param.name).remove(u'-');
        if (QLatin1String(info.param.windowPlatform) != u"xcb")
            name += QStringLiteral("_nativeWindow");
        return name.toStdString();
    });
