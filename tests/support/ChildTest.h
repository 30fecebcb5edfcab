#pragma once

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace vantorel::test {

// What a child test did: whether it ended in time and by itself, its exit code and everything it
// printed.
struct ChildRun {
    bool ended = false;
    bool normalExit = false;
    int exitCode = -1;
    QByteArray output;
};

// Runs a child test (this program again, limited by --gtest_filter, directly or through a
// launcher such as dbus-run-session) in `environment`.
inline ChildRun runChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments);
    ChildRun run;
    run.ended = child.waitForFinished(90'000);
    run.normalExit = child.exitStatus() == QProcess::NormalExit;
    run.exitCode = child.exitCode();
    run.output = child.readAll();
    return run;
}

// Succeeds when the child ended normally with status 0 and exactly one test passed; says what it
// printed otherwise.
inline ::testing::AssertionResult childPassed(const ChildRun& run)
{
    if (!run.ended) return ::testing::AssertionFailure() << "the child test did not end:\n" << run.output.toStdString();
    if (!run.normalExit || run.exitCode != 0 || !run.output.contains("[  PASSED  ] 1 test"))
        return ::testing::AssertionFailure() << "exit status " << run.exitCode << ":\n" << run.output.toStdString();
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult childPasses(
    const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    return childPassed(runChild(program, arguments, environment));
}

} // namespace vantorel::test
