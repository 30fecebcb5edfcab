#include "platform/SessionBusAddress.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vantorel;

namespace {

// Where a command looks for the bus: the address it is given, without any way that starts a bus,
// else a socket of the user's own at $XDG_RUNTIME_DIR/bus, in a folder of the user's own that
// nobody else may write to (where another could put a socket of theirs in its place).
TEST(SessionBusAddress, FindsTheBusWithoutStartingOne)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QList<int> listeners;
    const auto closing = qScopeGuard([&] {
        for (const int listener : std::as_const(listeners))
            ::close(listener);
    });
    // A folder with a socket listening as `bus` in it, of mode `mode`.
    const auto withBus = [&](const QString& name, mode_t mode) {
        const QString folder = home.filePath(name);
        if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), mode) != 0)
            return QString();
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        listeners.append(listener);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(folder + "/bus");
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
        return ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? folder
                                                                                                  : QString();
    };
    const QString withSocket = withBus("with socket", 0700);
    const QString openToOthers = withBus("open to others", 0777);
    const QString openToTheGroup = withBus("open to the group", 0770);
    ASSERT_FALSE(withSocket.isEmpty());
    ASSERT_FALSE(openToOthers.isEmpty());
    ASSERT_FALSE(openToTheGroup.isEmpty());
    const QString withFile = home.filePath("with-file");
    ASSERT_TRUE(QDir().mkpath(withFile));
    QFile file(withFile + "/bus");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // Where none is taken, the command says why: that there is none, or that one is there and why
    // it is not used.
    const QString noBus = "no address: DBUS_SESSION_BUS_ADDRESS is not set, and there is no bus of yours at "
                          "$XDG_RUNTIME_DIR/bus";
    const auto notUsed = [](const QString& folder) {
        return "no address: DBUS_SESSION_BUS_ADDRESS is not set, and the bus at $XDG_RUNTIME_DIR/bus (" + folder
            + "/bus) is not used: its folder may be written by others, who could have put a socket of theirs in "
              "its place";
    };
    const struct {
        const char* name;
        QString address;
        QString runtime;
        QString found; // empty: none
        QString why; // when none is found
    } cases[] = {
        { "an address given", "unix:path=/run/user/1000/bus", withSocket, "unix:path=/run/user/1000/bus",
            {} },
        { "an address that would start a bus", "autolaunch:", QString(), QString(), noBus },
        { "an address with a way that would start a bus", "autolaunch:;unix:path=/a", QString(),
            "unix:path=/a", {} },
        { "no address, a bus in the runtime folder", QString(), withSocket,
            "unix:path=" + SessionBusAddress::escaped(withSocket) + "/bus", {} },
        { "no address, a file in the runtime folder", QString(), withFile, QString(), noBus },
        { "no address, a runtime folder others may write to", QString(), openToOthers, QString(),
            notUsed(openToOthers) },
        { "no address, a runtime folder the group may write to", QString(), openToTheGroup, QString(),
            notUsed(openToTheGroup) },
        // Ignored, whatever it holds: said, or the user looks for the bus under it in vain.
        { "no address, a relative runtime folder", QString(), "runtime", QString(),
            "no address: DBUS_SESSION_BUS_ADDRESS is not set, and XDG_RUNTIME_DIR (runtime) is not an absolute "
            "path: it is ignored, as the XDG base directory rules have it, and no bus is looked for under it" },
        { "nothing", QString(), QString(), QString(), noBus },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment;
        if (!c.address.isNull()) environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), c.address);
        if (!c.runtime.isNull()) environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), c.runtime);
        const auto found = SessionBusAddress::find(environment);
        EXPECT_EQ(found.value_or(QString()), c.found);
        EXPECT_EQ(found ? QString() : found.error(), c.why);
    }
    EXPECT_EQ(SessionBusAddress::escaped(QStringLiteral("/a b/c%d")), QStringLiteral("/a%20b/c%25d"));
}

} // namespace
