#include "support/Unprivileged.h"

#include "support/ChildTest.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace vantorel::test::Unprivileged {

namespace {

// "uid:gid" of the user a child is to become.
const char* const askedUser = "VANTOREL_TEST_UNPRIVILEGED";
// The exit code of a child that could not become that user.
constexpr int cannotBecomeUser = 77;

[[noreturn]] void giveUp(const char* user, const char* step)
{
    std::fprintf(stderr, "cannot become user %s: %s: %s\n", user, step, std::strerror(errno));
    std::_Exit(cannotBecomeUser);
}

void runInChild()
{
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    // The child's home, temporary files and runtime folder: one folder of its own.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_EQ(::chown(QFile::encodeName(home.path()).constData(), uid, gid), 0) << std::strerror(errno);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(askedUser), QStringLiteral("%1:%2").arg(uid).arg(gid));
    for (const char* name : { "HOME", "TMPDIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME" })
        environment.insert(QString::fromLatin1(name), home.path());

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    const ChildRun run = runChild(QCoreApplication::applicationFilePath(), { filter }, environment);
    if (run.ended && run.normalExit && run.exitCode == cannotBecomeUser)
        GTEST_SKIP() << "the superuser passes every permission check, and this process cannot become an "
                        "unprivileged user to run the test: "
                     << run.output.trimmed().toStdString();
    EXPECT_TRUE(childPassed(run)) << "(the test as user " << uid << ")";
}

} // namespace

bool ranInChild()
{
    if (::geteuid() != 0) return false;
    runInChild();
    return true;
}

void becomeAskedUser()
{
    const char* user = std::getenv(askedUser);
    if (!user || !*user) return;
    unsigned uid = 0;
    unsigned gid = 0;
    if (std::sscanf(user, "%u:%u", &uid, &gid) != 2 || uid == 0) {
        errno = EINVAL;
        giveUp(user, "reading the user");
    }
    if (::setgroups(0, nullptr) != 0) giveUp(user, "leaving the supplementary groups");
    if (::setgid(gid_t(gid)) != 0) giveUp(user, "changing the group");
    // Run by the superuser, this sets the real, effective and saved user: there is no way back.
    if (::setuid(uid_t(uid)) != 0) giveUp(user, "changing the user");
    // A change of user keeps others, and the process itself, from reading its memory; the leak
    // checker of the sanitizer builds must read it.
    ::prctl(PR_SET_DUMPABLE, 1);
}

} // namespace vantorel::test::Unprivileged
