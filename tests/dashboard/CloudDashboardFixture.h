#pragma once

#include "DashboardFixture.h"

#include "dashboard/AccountPage.h"
#include "dashboard/EventDetailsView.h"
#include "platform/HttpClient.h"
#include "sources/AppConfiguration.h"
#include "sources/CloudAPIClient.h"
#include "support/FakeIdentityClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/Named.h"

#include <QDialog>
#include <QMessageBox>
#include <QTest>

namespace vantorel::test {

// The main window with its real sheets and Account page, over a model whose cloud account talks
// to a web service on the loopback interface. The browser and the identity service are doubles.
class CloudDashboardFixture : public DashboardFixture {
protected:
    using Reply = LoopbackHttpServer::Reply;

    void SetUp() override
    {
        DashboardFixture::SetUp();
        server.reply("GET", "/v1/calendar/providers", Reply::json(200, R"({"providers":[]})"));
        server.reply("GET", "/v1/calendar/events", Reply::json(200, R"({"events":[],"calendars":[]})"));
        CloudAccount::Environment env;
        env.defaults = &defaults;
        env.api = &api;
        env.identity = &identity;
        env.clock = &wall;
        env.cloudConfigured = true;
        env.webURL = [](const QString& path, const QList<QueryItem>& query) {
            return AppConfiguration::webURL(
                *Url::parse(QStringLiteral("https://www.example.invalid")), DistributionChannel::direct, path, query);
        };
        env.openInBrowser = [this](Url url) -> QCoro::Task<bool> {
            browser.append(url.text());
            co_return browserOpens;
        };
        env.randomBytes = [](int n) -> std::optional<QByteArray> { return QByteArray(n, '\x07'); };
        accountEnvironment = env;
    }

    void TearDown() override
    {
        // Requests still under way end before the account goes.
        server.clearReplies();
        server.releaseHeld();
        if (app) {
            QCoro::waitFor(app->account.refresh());
            finishRefreshes(app->model);
        }
        DashboardFixture::TearDown();
    }

    DashboardSheets sheets()
    {
        DashboardSheets s;
        s.eventDetails = EventDetailsView::builder(app->calendar, opener);
        s.account = &app->account;
        return s;
    }

    // Launches when needed and opens the main window with the real sheets and pages.
    DashboardWindow& openWindow()
    {
        if (!app) launch();
        return open(sheets());
    }

    // Opens the details sheet of `event` through the model, as the rows do.
    EventDetailsView* details(const AlertOccurrence& event)
    {
        app->model.setSelectedEvent(event);
        QApplication::processEvents();
        QDialog* sheet = openSheet();
        return sheet ? sheet->findChild<EventDetailsView*>() : nullptr;
    }

    AccountPage* accountPage() { return named<AccountPage>(&dashboard(), "accountPage"); }
    // The account deletion dialog while it is shown; null otherwise (a closed one may linger
    // until deleted).
    QMessageBox* deletionDialog()
    {
        for (QMessageBox* dialog : accountPage()->findChildren<QMessageBox*>(QStringLiteral("deleteAccountDialog")))
            if (dialog->isVisible()) return dialog;
        return nullptr;
    }

    // Generous: it returns as soon as `done` holds, and a loaded machine may take many seconds.
    bool until(const std::function<bool()>& done, int ms = 30000) { return QTest::qWaitFor(done, ms); }

    LoopbackHttpServer server;
    FakeIdentityClient identity;
    HttpClient http;
    CloudAPIClient api { *Url::parse(server.url(QStringLiteral("/")).toString()), &identity, &http };
    QStringList browser; // every address handed to the browser
    bool browserOpens = true;
};

} // namespace vantorel::test
