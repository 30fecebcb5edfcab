// The application model with the real services around it: the calendar service over a folder of
// calendar files, the full-screen overlay, the classifier without a language model, the chime
// notifications through the desktop notification centre on a private bus. Only the platform's
// edges (clocks, screens, sound, window manager, buses) are doubles.
#include "alert/AlertOverlay.h"
#include "alert/AlertPanel.h"
#include "alert/OverlayView.h"
#include "app/AlertOverlayPresenter.h"
#include "app/AlertPriorityClassifier.h"
#include "app/AppModel.h"
#include "app/CalendarServiceFeed.h"
#include "app/ChimeNotificationService.h"
#include "app/CloudAccountFeed.h"
#include "engine/AlertRules.h"
#include "platform/DesktopWindows.h"
#include "platform/PlatformEvents.h"
#include "platform/Screens.h"
#include "platform/SettingsKeys.h"
#include "platform/UrlOpener.h"
#include "platform/linux/FreedesktopNotificationCenter.h"
#include "calendar/CalendarFolderStore.h"
#include "platform/linux/UnavailableLanguageModel.h"
#include "sources/CalendarService.h"
#include "platform/HttpClient.h"
#include "platform/IdentityClient.h"
#include "platform/ResourceBundle.h"
#include "sources/AppConfiguration.h"
#include "sources/CloudAPIClient.h"
#include "sources/CloudAccount.h"
#include "support/AlertFixture.h"
#include "support/FakeDesktopWindows.h"
#include "support/FakeNotificationServer.h"
#include "support/FakeScreens.h"
#include "support/FakeSystemHandoff.h"
#include "support/FakeUrlOpener.h"
#include "support/FakeClock.h"
#include "support/ModelHarness.h"
#include "support/PrivateBus.h"
#include "support/RefreshWait.h"
#include "support/TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace vantorel;
using namespace vantorel::test;

namespace {

constexpr TimePoint T = 818'000'000; // 2026-12-03 12:53:20 UTC

// Formats a time as an iCalendar UTC stamp with a trailing Z, the form the DTSTART and DTEND lines
// below expect, so events land at exact offsets from T.
QString stamp(TimePoint time)
{
    return TimePoints::toDateTime(time, QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// The cloud account's URL-opening callback: it completes at once, reports every URL as opened and
// opens nothing.
QCoro::Task<bool> opened(Url)
{
    co_return true;
}

// Everything the running application builds, over one settings store and one folder.
struct Application {
    // Members are built in declaration order, and each initializer here takes references to
    // members declared above it (api before account, languageModel before classifier, every
    // service before model), so reordering the fields would hand objects references to members not
    // yet built.
    Application(const QString& root, UserDefaults& defaults, const Clock& clock, AlertOverlay::Services desktop,
        QDBusConnection bus)
        : calendar(
            [&] {
                // The store is built and configured inside the lambda, then moved into the
                // calendar service, which owns it through the unique_ptr from then on.
                auto store = std::make_unique<CalendarFolderStore>(root);
                store->setScanLifetime(0);
                store->setWatchedScanLifetime(0);
                return store;
            }(),
            std::make_unique<vantorel::testing::FakeSystemHandoff>(), defaults, clock, DesktopNames(DesktopNames::Desktop::other))
        , calendarFeed(calendar)
        , account(CloudAccount::standardEnvironment(defaults, clock, opened, api, nullptr))
        , accountFeed(account)
        , overlay(clock, defaults, desktop)
        , presenter(overlay)
        , classifier(languageModel, clock, defaults)
        , notificationCenter(bus, {}, 300)
        , chimeNotifications(notificationCenter, defaults, ResourceBundle::main(), DesktopNames(DesktopNames::Desktop::other))
        , model(AppModel::Services { defaults, clock, events, calendarFeed, accountFeed, presenter,
              classifier, chimeNotifications, [&screens = desktop.screens] { return !screens.screens().isEmpty(); } })
    {
        // Calendar and model both use UTC, matching the Z-suffixed stamps written to the folder,
        // so a tick at T + 600 lines up with a DTSTART of T + 600.
        calendar.setTimeZone(QTimeZone::utc());
        model.setTimeZone(QTimeZone::utc());
    }

    PlatformEvents events;
    CalendarService calendar;
    CalendarServiceFeed calendarFeed;
    CloudAPIClient api { AppConfiguration::apiURL(), nullptr, &HttpClient::shared() };
    CloudAccount account;
    CloudAccountFeed accountFeed;
    AlertOverlay overlay;
    AlertOverlayPresenter presenter;
    UnavailableLanguageModel languageModel;
    AlertPriorityClassifier classifier;
    FreedesktopNotificationCenter notificationCenter;
    ChimeNotificationService chimeNotifications;
    AppModel model;

    // The body runs before any member is destroyed, so refreshes still under way finish while the
    // services they use still exist.
    ~Application() { test::finishRefreshes(model); }
};

class AppOverFolder : public AlertFixture {
protected:
    void SetUp() override
    {
        AlertFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(bus.isRunning());
        // The folder holds one calendar subfolder, work, which is where writeEvent and the
        // deadline test put their .ics files.
        root = dir.path() + QStringLiteral("/calendars");
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/work")));
        // One 1280 by 800 screen, so the model's screen check is true and the overlay has a place
        // to appear.
        screens.set({ { QStringLiteral("DP-1"), QRect(0, 0, 1280, 800) } });
    }
    void TearDown() override
    {
        // The application goes first because it refers to the fixture's doubles and bus; posted
        // deferred deletes are then flushed before the base fixture tears down.
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AlertFixture::TearDown();
    }

    void setLeadMinutes(const QList<qint64>& minutes)
    {
        AlertRules rules;
        rules.leadMinutes = minutes;
        // Stored as JSON under alertRules in the settings the application reads, so this has to be
        // called before launch().
        defaults.setData(QStringLiteral("alertRules"), QJsonDocument(rules.toJson()).toJson());
    }

    void writeEvent(const QString& name, TimePoint start, TimePoint end)
    {
        // Each event is its own file named after it, with UID and SUMMARY both set to the name and
        // a meeting link as its location.
        QFile file(root + QStringLiteral("/work/") + name + QStringLiteral(".ics"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
                           "UID:%1\r\nSUMMARY:%1\r\nDTSTART:%2\r\nDTEND:%3\r\n"
                           "LOCATION:https://meet.google.com/abc-defg-hij\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
                .arg(name, stamp(start), stamp(end))
                .toUtf8());
    }

    // Starts the application as a launch does, and waits for its first read of the folder.
    void launch()
    {
        // The earlier instance is destroyed before the new one is built over the same defaults, so
        // whatever it saved, such as the delivery ledger, is what the new one reads; this is the
        // restart in the first test.
        app.reset();
        app = std::make_unique<Application>(root, defaults, wall,
            AlertOverlay::Services {
                .screens = screens,
                .windows = desktop,
                .opener = opener,
                .prefs = prefs,
                .material = material,
                .sound = device },
            bus.connection(QStringLiteral("app")));
        // Blocks until the first refresh completes, so the folder's events are loaded before the
        // first tick.
        QCoro::waitFor(app->model.refresh());
        QTest::qWait(50); // the notification centre's first answers from the bus
    }

    // Each call is one tick at one instant; tests call it once per second to play time forward.
    void at(TimePoint time)
    {
        wall.set(time);
        app->model.tick();
        settle();
    }

    std::optional<QString> onScreen() const
    {
        const auto current = app->overlay.currentOccurrence();
        return current ? std::optional(current->title) : std::nullopt;
    }

    void dismiss()
    {
        ASSERT_NO_FATAL_FAILURE(pressDismiss(app->overlay));
        settle();
    }

    QTemporaryDir dir;
    QString root;
    PrivateBus bus;
    // Every test starts the wall clock at T; tests move it only through at() or wall.set().
    FakeClock wall { T };
    FakeScreens screens;
    FakeDesktopWindows desktop;
    FakeUrlOpener opener;
    std::unique_ptr<Application> app;
};

} // namespace

TEST_F(AppOverFolder, EachLeadTimeOfAMeetingInTheFolderAlertsOnceAlsoAcrossARestart)
{
    // With leads of ten and zero minutes and a start at T + 600, the first alert is due at T and
    // the second at T + 600.
    setLeadMinutes({ 10, 0 });
    writeEvent(QStringLiteral("Planning"), T + 600, T + 2400);
    launch();

    at(T);
    EXPECT_EQ(onScreen(), QStringLiteral("Planning"));
    ASSERT_NO_FATAL_FAILURE(dismiss());
    EXPECT_EQ(onScreen(), std::nullopt);
    // Five further ticks after dismissal check that the ten-minute alert is not shown again.
    for (int second = 1; second <= 5; ++second)
        at(T + second);
    EXPECT_EQ(onScreen(), std::nullopt) << "the ten-minute copy came back";

    at(T + 600);
    EXPECT_EQ(onScreen(), QStringLiteral("Planning"));
    ASSERT_NO_FATAL_FAILURE(dismiss());

    // The new instance reads the same settings, so the two deliveries already recorded must keep
    // ticks at 601 to 605 quiet and leave nothing pending.
    launch(); // a restart over the saved ledger
    for (int second = 601; second <= 605; ++second)
        at(T + second);
    EXPECT_EQ(onScreen(), std::nullopt) << "an alert fired again after the restart";
    EXPECT_TRUE(app->model.ledger().pending.isEmpty());
}

TEST_F(AppOverFolder, ANotificationChimeGoesToTheServerOrElseToTheScreen)
{
    // Each pass resets the app, the delivery ledger and the chime schedules, so the pass without a
    // server leaves nothing behind for the pass with one.
    for (const bool withServer : { false, true }) {
        SCOPED_TRACE(withServer ? "with a notification server" : "without one");
        app.reset();
        std::unique_ptr<FakeNotificationServer> server;
        if (withServer) {
            server = std::make_unique<FakeNotificationServer>(bus.connection(QStringLiteral("server")));
            ASSERT_TRUE(server->isRegistered());
        }
        defaults.remove(SettingsKeys::deliveryLedger);
        ChimeSchedule chime;
        chime.id = QUuid::createUuid();
        chime.title = QStringLiteral("Stretch");
        // Worked: anchor T - 3560 plus one hour of 3600 seconds gives T + 40.
        chime.anchor = T + 40 - 3600; // chimes an hour after the anchor, at T + 40
        chime.hours.enabled = false;
        chime.presentation = ChimeSchedule::Presentation::notification;
        defaults.remove(QStringLiteral("chimeSchedules"));
        wall.set(T);
        launch();
        ASSERT_TRUE(app->model.chimes().save(chime));
        settle();

        at(T + 40);
        // The server's answer, or the missing one, comes over the bus: wait for it to be acted on,
        // however busy the machine, rather than for a fixed while.
        const auto delivered = [&] {
            // With a server, done means the reply reached the app and the ledger took it.
            return withServer ? !server->notifications.isEmpty() && app->model.ledger().pending.isEmpty()
                              : onScreen() == QStringLiteral("Stretch");
        };
        // Polls every 20 ms for at most ten seconds, ticking at T + 41 each time so the model acts
        // on whatever reply has arrived; the loop stops at the first success or at the deadline.
        for (QDeadlineTimer deadline(10'000); !delivered() && !deadline.hasExpired();) {
            QTest::qWait(20);
            at(T + 41);
        }
        at(T + 41);
        // With a server, the chime goes out as exactly one notification and the overlay stays
        // empty; without one, it is shown on the overlay.
        if (withServer) {
            EXPECT_EQ(onScreen(), std::nullopt);
            EXPECT_EQ(server->notifications.size(), 1);
            EXPECT_TRUE(app->model.ledger().pending.isEmpty());
        } else {
            EXPECT_EQ(onScreen(), QStringLiteral("Stretch"));
        }
        // The app is destroyed before this pass's server leaves scope, since its notification
        // centre is connected to that server over the bus.
        app.reset();
    }
}

// A meeting written without a length (a start and no end, or an end at its start) has not ended
// before it could alert: it alerts at its start and waits for the user like any other.
TEST_F(AppOverFolder, AMeetingWithoutALengthAlertsAtItsStartAndStays)
{
    // Rows differ only in the line after DTSTART, which is always T + 60; the last row, with a
    // real thirty-minute length, is the ordinary case the others are compared against.
    const struct {
        const char* name;
        QByteArray end;
    } rows[] = {
        { "no end", "" },
        { "an end at its start", "DTEND:" + stamp(T + 60).toUtf8() + "\r\n" },
        { "a length of zero", "DURATION:PT0S\r\n" },
        { "a length", "DTEND:" + stamp(T + 1800).toUtf8() + "\r\n" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        app.reset();
        defaults.remove(SettingsKeys::deliveryLedger);
        wall.set(T);
        // Each pass overwrites the same file with the same UID, so only one Deadline event is ever
        // in the folder.
        QFile file(root + QStringLiteral("/work/deadline.ics"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:deadline\r\n"
                   "SUMMARY:Deadline\r\nDTSTART:"
            + stamp(T + 60).toUtf8() + "\r\n" + row.end + "END:VEVENT\r\nEND:VCALENDAR\r\n");
        file.close();
        launch();
        // One second before the start nothing shows; at the start the alert appears.
        at(T + 59);
        EXPECT_EQ(onScreen(), std::nullopt);
        at(T + 60);
        EXPECT_EQ(onScreen(), QStringLiteral("Deadline"));
        at(T + 61);
        // T + 120 is past the end of every row but the last, yet the alert stays until dismissed.
        at(T + 120);
        EXPECT_EQ(onScreen(), QStringLiteral("Deadline")) << "it is the user's to answer";
        ASSERT_NO_FATAL_FAILURE(dismiss());
        // After dismissal, one more tick confirms the alert does not come back.
        at(T + 121);
        EXPECT_EQ(onScreen(), std::nullopt);
    }
}
