#pragma once

#include "app/AppModel.h"
#include "dashboard/DashboardWindow.h"
#include "onboarding/AppRootView.h"
#include "onboarding/OnboardingView.h"
#include "platform/HttpClient.h"
#include "platform/linux/OAuthIdentityClient.h"
#include "sources/CloudAPIClient.h"
#include "support/FakeSecretStore.h"
#include "support/KitPalette.h"
#include "support/LoopbackHttpServer.h"
#include "support/ModelHarness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <memory>

namespace vantorel::test {

// Why a listed calendar cannot be read, under its switch on the connections page; null while
// it can.
inline QLabel* unreadableNote(const QWidget* page, const QString& id)
{
    for (QLabel* note : page->findChildren<QLabel*>(QStringLiteral("calendarUnreadable")))
        if (note->property("calendarId").toString() == id) return note;
    return nullptr;
}

// The main window with its root view over the real model, calendar service and account. The
// account talks to a web service and an identity service on a loopback server; its browser is a
// double that records what it was asked to open.
class OnboardingFixture : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        serveProviders({ QStringLiteral("google"), QStringLiteral("microsoft") });
        server.reply("GET", "/v1/calendar/events", LoopbackHttpServer::Reply::json(200, R"({"events":[],"calendars":[]})"));
        CloudAccount::Environment env;
        env.defaults = &defaults;
        env.api = &api;
        env.identity = &identity;
        env.clock = &wall;
        env.cloudConfigured = true;
        env.webURL = [](const QString& path, const QList<QueryItem>& query) {
            return AppConfiguration::webURL(*Url::parse("https://www.example.invalid"), DistributionChannel::direct, path, query);
        };
        env.openInBrowser = [this](Url url) -> QCoro::Task<bool> {
            browser.append(url);
            co_return browserOpens;
        };
        env.randomBytes = [](int n) -> std::optional<QByteArray> { return QByteArray(n, '\x07'); };
        env.zone = [] { return QTimeZone::utc(); };
        accountEnvironment = env;
    }

    void TearDown() override
    {
        window.reset();
        server.clearReplies();
        server.releaseHeld();
        if (app) QCoro::waitFor(app->account.refresh());
        QApplication::setPalette(KitPalette::light());
        ModelFixture::TearDown();
    }

    void serveProviders(const QStringList& providers)
    {
        const QByteArray list = QJsonDocument(QJsonArray::fromStringList(providers)).toJson(QJsonDocument::Compact);
        server.reply("GET", "/v1/calendar/providers", LoopbackHttpServer::Reply::json(200, R"({"providers":)" + list + "}"));
    }

    // Launches (when not yet) and opens the main window with its root view; the dashboard's pages
    // show the services `sheets` name.
    AppRootView& open(DashboardSheets sheets = {})
    {
        if (!app) launch();
        window = std::make_unique<DashboardWindow>(app->model, defaults, std::move(sheets));
        rootView
            = new AppRootView(*window, app->model, app->calendar, app->account, defaults, clock(), opener, prefs, device);
        window->show();
        QApplication::setActiveWindow(window.get());
        settle();
        return *rootView;
    }

    OnboardingView& flow()
    {
        EXPECT_NE(rootView->flow(), nullptr);
        return *rootView->flow();
    }
    QWidget* page() { return rootView->flow() ? rootView->flow()->page() : nullptr; }
    template <typename T>
    T* pageAs() { return qobject_cast<T*>(page()); }
    QString pageName() { return page() ? page()->objectName() : QStringLiteral("<dashboard>"); }

    template <typename T = QAbstractButton>
    T* button(const char* name) { return window->findChild<T*>(QString::fromLatin1(name)); }
    QString primaryTitle() { return button("primaryButton")->findChild<QLabel*>()->text(); }

    // Pages at their ends, and the event loop run.
    void settle()
    {
        if (rootView && rootView->flow()) rootView->flow()->finishTransition();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    bool until(const std::function<bool()>& done, int ms = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                QApplication::processEvents();
                return done();
            },
            ms);
    }

    // A calendar of the calendar folder, named as a sync tool names it.
    void writeCalendar(const QString& folderName, const QString& name)
    {
        ASSERT_TRUE(QDir().mkpath(root + u'/' + folderName));
        QFile file(root + u'/' + folderName + QStringLiteral("/displayname"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }

    // The identity service's answer to a custom token, and to a refresh: an ID token for `uid`
    // valid for an hour.
    void serveSignIn(const QString& uid)
    {
        server.reply("POST", "/v1/auth/desktop/redeem", LoopbackHttpServer::Reply::json(200, R"({"customToken":"custom-1"})"));
        const qint64 expires = qint64(TimePoints::toUnix(wall.now())) + 3600;
        auto part = [](const QByteArray& bytes) {
            return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        };
        const QJsonObject claims { { "sub", uid }, { "exp", expires }, { "iat", expires - 3600 }, { "email", "ann@example.org" } };
        const QString token = part(R"({"alg":"RS256","typ":"JWT"})") + u'.'
            + part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + QStringLiteral(".c2lnbmF0dXJl");
        server.reply("POST", "/token",
            LoopbackHttpServer::Reply::json(200,
                QJsonDocument(QJsonObject { { "access_token", token }, { "id_token", token },
                                  { "issued_token_type", "urn:ietf:params:oauth:token-type:id_token" },
                                  { "token_type", "N_A" }, { "expires_in", 3600 }, { "refresh_token", "refresh-1" } })
                    .toJson()));
    }

    // The state the last sign-in page was opened with.
    QString pendingState() const
    {
        const QString query = browser.isEmpty() ? QString() : browser.last().query().value_or(QString());
        for (const QString& item : query.split(u'&'))
            if (item.startsWith(u"state=")) return item.mid(6);
        return {};
    }

    LoopbackHttpServer server;
    HttpClient http;
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    UserDefaults identityDefaults { QString() };
    OAuthIdentityClient identity { OAuthIdentityClient::Configuration { server.url("/token"), "desktop-app" },
        identityDefaults, wall, secrets, &http };
    CloudAPIClient api { *Url::parse(server.url("/").toString()), &identity, &http };
    QList<Url> browser;
    // Whether the account's browser takes the sign-in page.
    bool browserOpens = true;
    std::unique_ptr<DashboardWindow> window;
    AppRootView* rootView = nullptr;
};

} // namespace vantorel::test
