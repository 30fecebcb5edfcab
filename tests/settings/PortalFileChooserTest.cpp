/*
 * Tests the file chooser that talks to the desktop portal, over a private D-Bus, against an
 * in-process portal that serves on a thread of its own. The portal records each OpenFile or
 * SaveFile call under a mutex and exports a request object at the path built from the caller's bus
 * name and `handle_token`. When the test calls `answer`, it emits Response on that path. The tests
 * check that the chooser is offered only while the portal's name is owned, that theme export and
 * import send the expected titles, names and filters, and that only a local path is handed back.
 * They also check that destroying the parent window closes the request and ignores a late answer.
 */
#include "platform/linux/PortalFileChooser.h"

#include "platform/linux/DesktopFileChooser.h"
#include "settings/DesktopThemeDialogs.h"
#include "support/Patience.h"
#include "support/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

using namespace vantorel;
using namespace vantorel::test;

namespace {

// One open dialog of the fake portal: it notes being closed by the application.
class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    // Atomic because Close runs on the portal thread while the test thread reads it through
    // `lastClosed`.
    std::atomic<bool> closed = false;
public slots:
    void Close() { closed = true; }
};

// The portal's file chooser: notes each call and answers when the test says so.
class FakeFileChooser : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    Q_PROPERTY(uint version READ version)
public:
    explicit FakeFileChooser(QDBusConnection connection)
        : service(std::move(connection))
    {
    }
    // The portal's `version` property, exported over the bus through `Q_PROPERTY`.
    uint version() const { return 3; }

    // One incoming call, with the request path its Response must be sent on.
    struct Call {
        QString method;
        QString parent;
        QString title;
        QVariantMap options;
        QString path;
    };
    QDBusConnection service;

    // The calls so far; the portal answers on a thread of its own, as a real one runs apart.
    QList<Call> calls() const
    {
        // Returns a copy under the lock, so the test thread can use it while the portal thread
        // appends.
        QMutexLocker lock(&mutex);
        return m_calls;
    }
    bool lastClosed() const
    {
        QMutexLocker lock(&mutex);
        // Checks the newest request only; false before any call.
        return !m_requests.empty() && m_requests.back()->closed;
    }

    void answer(uint code, const QStringList& uris)
    {
        // Needs at least one recorded call, since the signal goes to the latest call's request
        // path.
        QDBusMessage signal
            = QDBusMessage::createSignal(calls().last().path, "org.freedesktop.portal.Request", "Response");
        // Response carries the code (the tests use 0 for a choice and 1 for a cancel) and a map
        // whose `uris` entry lists the chosen files.
        signal << code << QVariantMap { { "uris", uris } };
        service.send(signal);
    }

    // The filters as "name: kind pattern, …".
    static QStringList filters(const QVariant& value)
    {
        QStringList out;
        // The option arrives still marshalled as a `QDBusArgument`, so it must be read with
        // begin/end calls in the exact nesting of the signature.
        const auto argument = qvariant_cast<QDBusArgument>(value);
        argument.beginArray();
        while (!argument.atEnd()) {
            QString name;
            argument.beginStructure();
            argument >> name;
            argument.beginArray();
            while (!argument.atEnd()) {
                uint kind = 0;
                QString pattern;
                argument.beginStructure();
                argument >> kind >> pattern;
                argument.endStructure();
                out << name + QStringLiteral(": %1 ").arg(kind) + pattern;
            }
            argument.endArray();
            argument.endStructure();
        }
        argument.endArray();
        return out;
    }

public slots:
    QDBusObjectPath OpenFile(const QString& parent, const QString& title, const QVariantMap& options,
        const QDBusMessage& message)
    {
        return take("OpenFile", parent, title, options, message);
    }
    QDBusObjectPath SaveFile(const QString& parent, const QString& title, const QVariantMap& options,
        const QDBusMessage& message)
    {
        return take("SaveFile", parent, title, options, message);
    }

private:
    QDBusObjectPath take(const QString& method, const QString& parent, const QString& title,
        const QVariantMap& options, const QDBusMessage& message)
    {
        // The caller's unique name loses its leading ':' and has dots made underscores, so ":1.42"
        // becomes "1_42". Adding `handle_token` gives the path the client can work out before
        // calling.
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString path = "/org/freedesktop/portal/desktop/request/" + sender + u'/'
            + options.value("handle_token").toString();
        // Request and call are appended under one lock, so `calls()` never shows a call whose
        // request object is not yet exported.
        QMutexLocker lock(&mutex);
        m_requests.push_back(std::make_unique<FakeRequest>());
        // The request is exported so the client's Close reaches it; it stays owned by `m_requests`
        // for the portal object's lifetime.
        service.registerObject(path, m_requests.back().get(), QDBusConnection::ExportAllSlots);
        m_calls.append({ method, parent, title, options, path });
        return QDBusObjectPath(path);
    }

    mutable QMutex mutex;
    QList<Call> m_calls;
    std::vector<std::unique_ptr<FakeRequest>> m_requests;
};

class PortalFileChooserTest : public ::testing::Test {
protected:
    // The portal is moved to its own thread before that thread starts and before it is exported,
    // so its slots run apart from the test's event loop.
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        service = bus.connection("portal");
        client = bus.connection("client");
        portal = std::make_unique<FakeFileChooser>(service);
        portal->moveToThread(&thread);
        thread.start();
        ASSERT_TRUE(service.registerObject("/org/freedesktop/portal/desktop", portal.get(),
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        // Owning this well-known name is what makes the portal reachable under it.
        ASSERT_TRUE(service.registerService("org.freedesktop.portal.Desktop"));
    }

    void TearDown() override
    {
        // The object is unexported first, then the thread is stopped and joined before the portal
        // object is destroyed with the fixture.
        service.unregisterObject("/org/freedesktop/portal/desktop");
        thread.quit();
        thread.wait();
    }

    PrivateBus bus;
    QThread thread;
    // Unnamed connections until `SetUp` takes both from the private bus.
    QDBusConnection service { QString() };
    QDBusConnection client { QString() };
    std::unique_ptr<FakeFileChooser> portal;
};

TEST_F(PortalFileChooserTest, OfferedOnlyWhereAPortalAnswers)
{
    EXPECT_TRUE(PortalFileChooser::offered(client));
    // Dropping the service name, or using a connection named "none" that was never opened, must
    // both give false.
    service.unregisterService("org.freedesktop.portal.Desktop");
    EXPECT_FALSE(PortalFileChooser::offered(client));
    EXPECT_FALSE(PortalFileChooser::offered(QDBusConnection("none")));
}

TEST_F(PortalFileChooserTest, AThemeExportAsksForAJsonFileAndHandsBackOnlyALocalChoice)
{
    DesktopFileChooser files(client);
    DesktopThemeDialogs dialogs(files);
    QWidget window;
    QStringList chosen;
    dialogs.chooseExportFile(&window, "Vantorel Theme", [&](const QString& path) { chosen << path; });
    // The call reaches the portal asynchronously, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal->calls().size() == 1; }));
    const auto call = portal->calls().last();
    EXPECT_EQ(call.method, "SaveFile");
    EXPECT_EQ(call.title, "Export Theme");
    // The suggested name gets the .json extension added.
    EXPECT_EQ(call.options.value("current_name"), QVariant("Vantorel Theme.json"));
    EXPECT_EQ(call.options.value("modal"), QVariant(true));
    EXPECT_EQ(FakeFileChooser::filters(call.options.value("filters")), QStringList({ "Theme: 0 *.json" }));

    // The file URI is percent-decoded into a plain local path: "%20" becomes a space.
    portal->answer(0, { "file:///tmp/some%20folder/Mine.json" });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen, QStringList({ "/tmp/some folder/Mine.json" }));

    struct Case {
        const char* name;
        uint code;
        QStringList uris;
    };
    // Each case must finish without calling back: a non-zero code, a scheme other than file, or an
    // empty list.
    const Case refused[] = {
        { "cancelled", 1, { "file:///tmp/a.json" } },
        { "not on this computer", 0, { "sftp://host/a.json" } },
        { "nothing chosen", 0, {} },
    };
    for (const Case& c : refused) {
        chosen.clear();
        const qsizetype before = portal->calls().size();
        dialogs.chooseImportFile(&window, [&](const QString& path) { chosen << path; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return portal->calls().size() == before + 1; })) << c.name;
        EXPECT_EQ(portal->calls().last().method, "OpenFile");
        // The newest chooser parented to the window is taken as this import's.
        const auto choosers = window.findChildren<PortalFileChooser*>();
        ASSERT_FALSE(choosers.isEmpty());
        PortalFileChooser* chooser = choosers.last();
        QSignalSpy finished(chooser, &PortalFileChooser::finished);
        portal->answer(c.code, c.uris);
        // `finished` is awaited first; the short wait then gives any queued callback time to run
        // before checking that none did.
        ASSERT_TRUE(test::signalled(finished)) << c.name;
        QTest::qWait(20);
        EXPECT_TRUE(chosen.isEmpty()) << c.name;
    }
}

TEST_F(PortalFileChooserTest, ClosingTheWindowClosesTheDialogAndDropsALateAnswer)
{
    DesktopFileChooser files(client);
    DesktopThemeDialogs dialogs(files);
    auto window = std::make_unique<QWidget>();
    bool called = false;
    dialogs.chooseImportFile(window.get(), [&](const QString&) { called = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal->calls().size() == 1; }));
    EXPECT_EQ(portal->calls().last().title, "Import Theme");
    // Destroying the parent window must send Close to the open request on the portal.
    window.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal->lastClosed(); }));
    // The answer comes after the close; the 100 ms wait leaves time for a wrongly delivered
    // callback to show up.
    portal->answer(0, { "file:///tmp/a.json" });
    QTest::qWait(100);
    EXPECT_FALSE(called);
}

} // namespace

#include "PortalFileChooserTest.moc"
