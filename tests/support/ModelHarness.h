#pragma once

// The application model with the real services around it, over an in-memory settings store and a
// calendar folder the test writes: the calendar service, the full-screen overlay, the classifier
// without a language model, the chime notifications. Only the platform's edges (clock, screens,
// window manager, URL opener, notification centre, login item) are doubles. Header only: the
// programs that include it link the application library.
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
#include "platform/UrlOpener.h"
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
#include "support/FakeLoginItem.h"
#include "support/FakeNotificationCenter.h"
#include "support/FakeScreens.h"
#include "support/FakeSystemHandoff.h"
#include "support/FakeUrlOpener.h"
#include "support/FakeClock.h"
#include "support/RefreshWait.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace vantorel::test {

struct ModelHarness {
    static QCoro::Task<bool> opened(Url) { co_return true; }

    // Without an account environment the account is the application's own, not signed in.
    ModelHarness(const QString& root, UserDefaults& defaults, const Clock& clock, AlertOverlay::Services desktop,
        LoginItem* loginItem,
        KeyGrabber* keyGrabber = nullptr, std::optional<CloudAccount::Environment> accountEnvironment = std::nullopt,
        DesktopNames names = DesktopNames(DesktopNames::Desktop::other))
        : calendar(
            [&] {
                auto store = std::make_unique<CalendarFolderStore>(root);
                store->setScanLifetime(0);
                store->setWatchedScanLifetime(0);
                return store;
            }(),
            [&] {
                auto fake = std::make_unique<vantorel::testing::FakeSystemHandoff>();
                handoff = fake.get();
                return fake;
            }(),
            defaults, clock, names)
        , calendarFeed(calendar)
        , account(accountEnvironment ? std::move(*accountEnvironment) : CloudAccount::standardEnvironment(defaults, clock, opened, api, nullptr))
        , accountFeed(account)
        , overlay(clock, defaults, desktop)
        , presenter(overlay)
        , classifier(languageModel, clock, defaults)
        , chimeNotifications(notificationCenter, defaults, ResourceBundle::main(), names)
        , model(AppModel::Services {
              .defaults = defaults,
              .clock = clock,
              .events = events,
              .calendar = calendarFeed,
              .account = accountFeed,
              .overlay = presenter,
              .priorityClassifier = classifier,
              .chimeNotifications = chimeNotifications,
              .screenAttached = [&screens = desktop.screens] { return !screens.screens().isEmpty(); },
              .loginItem = loginItem,
              .keyGrabber = keyGrabber,
          })
    {
        calendar.setTimeZone(QTimeZone::utc());
        model.setTimeZone(QTimeZone::utc());
    }

    // The calendar service's hand-offs, owned by the service.
    vantorel::testing::FakeSystemHandoff* handoff = nullptr;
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
    FakeNotificationCenter notificationCenter;
    ChimeNotificationService chimeNotifications;
    AppModel model;

    ~ModelHarness() { finishRefreshes(model); }
};

// Presses Dismiss on the alert on screen, as the user does.
inline void pressDismiss(const AlertOverlay& overlay)
{
    ASSERT_FALSE(overlay.panels().isEmpty());
    auto* button = overlay.panels().first()->view()->findChild<QPushButton*>(QStringLiteral("dismissButton"));
    ASSERT_NE(button, nullptr);
    button->click();
}

// A test with a calendar folder, the doubles of the platform's edges and the model over them.
class ModelFixture : public AlertFixture {
protected:
    static constexpr TimePoint T = 818'000'000; // 2026-12-03 12:53:20 UTC

    void SetUp() override
    {
        AlertFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/calendars");
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/work")));
        screens.set({ { QStringLiteral("DP-1"), QRect(0, 0, 1280, 800) } });
    }
    void TearDown() override
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AlertFixture::TearDown();
    }

    static QString stamp(TimePoint time)
    {
        return TimePoints::toDateTime(time, QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    }

    // One event file; `extra` holds further properties, each line ending in CRLF.
    void writeEvent(const QString& uid, const QString& summary, TimePoint start, TimePoint end,
        const QString& extra = QString())
    {
        QFile file(root + QStringLiteral("/work/") + uid + QStringLiteral(".ics"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QString escaped = summary;
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u',', QStringLiteral("\\,")).replace(u';', QStringLiteral("\\;"));
        file.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
                                  "UID:%1\r\nSUMMARY:%2\r\nDTSTART:%3\r\nDTEND:%4\r\n%5END:VEVENT\r\nEND:VCALENDAR\r\n")
                       .arg(uid, escaped, stamp(start), stamp(end), extra)
                       .toUtf8());
    }

    // Starts the model as a launch does and waits for its first read of the folder.
    ModelHarness& launch()
    {
        app.reset();
        app = std::make_unique<ModelHarness>(
            root, defaults, wall, desktopServices(), &login, keyGrabber, accountEnvironment, desktopNames);
        QCoro::waitFor(app->model.refresh());
        settle();
        return *app;
    }

    // The alert's desktop: the test's screens, window manager, opener, display settings, material
    // and sound device.
    AlertOverlay::Services desktopServices()
    {
        return { .screens = screens,
            .windows = desktop,
            .opener = opener,
            .prefs = prefs,
            .material = material,
            .sound = device };
    }

    void at(TimePoint time)
    {
        wall.set(time);
        app->model.tick();
        settle();
    }

    QTemporaryDir dir;
    QString root;
    FakeClock wall { T };
    // The desktop whose places the next launch's texts name.
    DesktopNames desktopNames { DesktopNames::Desktop::other };
    FakeScreens screens;
    FakeDesktopWindows desktop;
    FakeUrlOpener opener;
    FakeLoginItem login;
    // The key-grab layer the next launch gets, if any.
    KeyGrabber* keyGrabber = nullptr;
    // The cloud account's surroundings for the next launch; none: the application's own.
    std::optional<CloudAccount::Environment> accountEnvironment;
    std::unique_ptr<ModelHarness> app;
};

} // namespace vantorel::test
