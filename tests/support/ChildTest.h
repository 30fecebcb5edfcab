#pragma once

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace vantorel::test {

// Runs a child test (this program again, limited by --gtest_filter, directly or through a
// launcher such as dbus-run-session) in `environment`. Succeeds when it ended normally with
// status 0 and exactly one test passed; says what it printed otherwise.
inline ::testing::AssertionResult childPasses(
    const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments);
    if (!child.waitForFinished(90'000)) return ::testing::AssertionFailure() << "the child test did not end";
    const QByteArray output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
        || !output.contains("[  PASSED  ] 1 test"))
        return ::testing::AssertionFailure() << "exit status " << child.exitCode() << ":\n"
                                             << output.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace vantorel::test
