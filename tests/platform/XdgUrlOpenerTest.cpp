#include "platform/linux/XdgUrlOpener.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

using namespace std::chrono_literals;

// An opener program that answers with the exit status or the delay it is made with.
QString script(const QTemporaryDir& dir, const char* name, const QByteArray& body)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

bool openWith(const QString& program, std::chrono::milliseconds patience = 5s)
{
    XdgUrlOpener opener(program, patience);
    return QCoro::waitFor(opener.open(*Url::parse(QStringLiteral("https://meet.example.com/a?b=1&c=$(id)"))));
}

TEST(XdgUrlOpenerTest, TheExitStatusSaysWhetherTheLinkOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString seen = dir.filePath(QStringLiteral("seen"));
    EXPECT_TRUE(openWith(script(dir, "ok", "printf '%s' \"$1\" > '" + seen.toUtf8() + "'; exit 0")));
    QFile file(seen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The address arrives as one argument, untouched by any shell.
    EXPECT_EQ(file.readAll(), QByteArray("https://meet.example.com/a?b=1&c=$(id)"));

    EXPECT_FALSE(openWith(script(dir, "nohandler", "exit 3")));
    EXPECT_FALSE(openWith(script(dir, "crash", "kill -9 $$")));
    EXPECT_FALSE(openWith(dir.filePath(QStringLiteral("missing"))));
}

TEST(XdgUrlOpenerTest, AnOpenerStillRunningHasStartedTheApplication)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(openWith(script(dir, "foreground", "sleep 1"), 200ms));
    // It is tidied away once it ends.
    QTest::qWait(1500);
}

} // namespace
} // namespace vantorel
