#include "platform/linux/KeychainSecretStore.h"
#include "support/ChildTest.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantorel;
using Status = SecretStore::Status;

namespace {

const char* const expectVariable = "VANTOREL_TEST_KEYRING";
const QString secret = QStringLiteral("s3cret-refresh-token");

bool anyFileHolds(const QString& folder, const QByteArray& text)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text)) return true;
    }
    return false;
}

} // namespace

// The half that runs inside the session prepared by the test below.
TEST(KeychainSecretStoreChild, UsesTheSessionKeyring)
{
    const QByteArray expect = qgetenv(expectVariable);
    if (expect.isEmpty())
        GTEST_SKIP()
            << "runs only inside the session that KeychainSecretStore.KeepsSecretsOnlyInTheKeyring prepares";
    KeychainSecretStore store(QStringLiteral("vantorel-tests"));
    const QString key = QStringLiteral("refresh");
    if (expect == "absent") {
        EXPECT_EQ(QCoro::waitFor(store.write(key, secret)), Status::unavailable);
        const auto read = QCoro::waitFor(store.read(key));
        EXPECT_EQ(read.status, Status::unavailable);
        EXPECT_TRUE(read.secret.isEmpty());
        return;
    }
    ASSERT_EQ(QCoro::waitFor(store.write(key, secret)), Status::ok);
    const auto read = QCoro::waitFor(store.read(key));
    EXPECT_EQ(read.status, Status::ok);
    EXPECT_EQ(read.secret, secret);
    EXPECT_EQ(QCoro::waitFor(store.remove(key)), Status::ok);
    EXPECT_EQ(QCoro::waitFor(store.read(key)).status, Status::notFound);
    EXPECT_EQ(QCoro::waitFor(store.remove(key)), Status::ok);
}

TEST(KeychainSecretStore, KeepsSecretsOnlyInTheKeyring)
{
    const QString session = QStandardPaths::findExecutable("dbus-run-session");
    const QString keyring = QStandardPaths::findExecutable("gnome-keyring-daemon");
    if (session.isEmpty() || keyring.isEmpty())
        GTEST_SKIP() << "needs dbus-run-session and gnome-keyring-daemon";

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
    environment.insert("XDG_DATA_HOME", home.path() + "/data");
    environment.insert("XDG_RUNTIME_DIR", home.path());
    const QString self = QCoreApplication::applicationFilePath();
    const QString filter = "--gtest_filter=KeychainSecretStoreChild.*";

    // A private session bus with an unlocked keyring of its own.
    QProcessEnvironment present = environment;
    present.insert(expectVariable, "present");
    EXPECT_TRUE(test::childPasses(session,
        { "--", "sh", "-c",
            "printf test | \"$1\" --unlock --components=secrets >/dev/null 2>&1; exec \"$2\" \"$3\"", "sh",
            keyring, self, filter },
        present));

    // No keyring at all: every operation fails, and nothing is written anywhere instead.
    QProcessEnvironment absent = environment;
    absent.insert(expectVariable, "absent");
    absent.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.path() + "/no-bus");
    EXPECT_TRUE(test::childPasses(self, { filter }, absent));

    EXPECT_FALSE(anyFileHolds(home.path(), secret.toUtf8()));
}
