#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// What one desktop run reported: its "result NAME yes|no" lines and the whole output.
struct DesktopRun {
    int exitCode = -1;
    QMap<QString, QString> results;
    QString skipReason;
    QString output;
};

DesktopRun runDesktop(const QString& desktop)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"),
        { QStringLiteral(DESKTOP_SCRIPT), desktop, QStringLiteral(DESKTOP_PROBE), QStringLiteral(DESKTOP_OUTPUT) });
    DesktopRun run;
    if (!process.waitForFinished(90'000)) {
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

class DesktopAlert : public ::testing::TestWithParam<const char*> { };

} // namespace

// In each desktop, a focused window of another program, then the alert on two screens: the
// alert is above that window on every screen and has the keyboard, Escape dismisses it, and the
// other program's window has the keyboard again. Screenshots land in the build folder.
TEST_P(DesktopAlert, CoversEveryScreenTakesTheKeyboardAndGivesItBack)
{
    const DesktopRun run = runDesktop(QString::fromLatin1(GetParam()));
    if (run.exitCode == 77)
        GTEST_SKIP() << GetParam() << " cannot run here: " << run.skipReason.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    for (const char* check : { "window-focused-first", "alert-on-every-screen", "alert-has-keyboard",
             "window-lost-keyboard", "alert-above-window", "escape-dismisses", "window-has-keyboard-again" })
        EXPECT_EQ(run.results.value(QString::fromLatin1(check)), u"yes")
            << check << "\n" << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopAlert,
    ::testing::Values("openbox", "mutter-x11", "mutter-wayland", "kwin-wayland"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        return QString::fromLatin1(info.param).remove(u'-').toStdString();
    });
