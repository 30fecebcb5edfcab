#pragma once

#include "DashboardFixture.h"

#include "dashboard/CalendarAccessView.h"
#include "dashboard/CalendarsPage.h"
#include "dashboard/SubscriptionSheet.h"
#include "dashboard/CalendarTimingControl.h"
#include "platform/DesktopNames.h"
#include "platform/HttpClient.h"
#include "sources/AppConfiguration.h"
#include "sources/CloudAPIClient.h"
#include "sources/CloudAccount.h"
#include "support/FakeIdentityClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/Named.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTest>

namespace vantorel::test {

// The account with the web service, answered by a server on the loopback interface.
struct CloudHarness {
    using Reply = LoopbackHttpServer::Reply;

    CloudHarness(UserDefaults& defaults, const Clock& clock, std::optional<IdentityUser> user, const QByteArray& providers,
        const QByteArray& calendars)
    {
        identity.setUser(user);
        server.reply("GET", "/v1/calendar/providers", Reply::json(200, providers));
        server.reply("GET", "/v1/calendar/events", Reply::json(200, calendars));
        CloudAccount::Environment env;
        env.defaults = &defaults;
        env.api = &api;
        env.identity = &identity;
        env.clock = &clock;
        env.cloudConfigured = true;
        env.webURL = [](const QString& path, const QList<QueryItem>& query) {
            return AppConfiguration::webURL(*Url::parse("https://www.example.invalid"), DistributionChannel::direct, path, query);
        };
        env.openInBrowser = [this](Url) -> QCoro::Task<bool> { co_return browserOpens; };
        env.randomBytes = [](int n) -> std::optional<QByteArray> { return QByteArray(n, '\x07'); };
        account = std::make_unique<CloudAccount>(env);
        QCoro::waitFor(account->refresh());
    }
    ~CloudHarness()
    {
        server.clearReplies();
        server.releaseHeld();
        QCoro::waitFor(account->refresh());
    }

    LoopbackHttpServer server;
    FakeIdentityClient identity;
    HttpClient http;
    CloudAPIClient api { *Url::parse(server.url("/").toString()), &identity, &http };
    bool browserOpens = true;
    std::unique_ptr<CloudAccount> account;
};

inline QByteArray providerList(const QStringList& providers)
{
    QByteArray out = R"({"providers":[)";
    for (const QString& p : providers) out += (out.endsWith('[') ? "\"" : ",\"") + p.toUtf8() + '"';
    return out + "]}";
}

// The main window over the real model, a calendar folder with two calendars and a task list, and
// a cloud account on the loopback server.
// The row of a calendar or task list the calendar access view lists now; null when it is not
// listed (the lists a change replaced are hidden until they go).
inline QWidget* choiceRow(const QWidget* view, const QString& id)
{
    for (QWidget* row : view->findChildren<QWidget*>(QStringLiteral("calendarSwitchRow")))
        if (row->property("calendarId").toString() == id && row->isVisibleTo(view)) return row;
    return nullptr;
}

// The switch of a listed calendar or task list; null when it is not listed.
inline QCheckBox* choiceSwitch(const QWidget* view, const QString& id)
{
    const QWidget* row = choiceRow(view, id);
    return row ? named<QCheckBox>(row, QStringLiteral("calendarSwitch")) : nullptr;
}

// A listed calendar's alert-times control; null for a task list or one not listed.
inline CalendarTimingControl* timingControl(const QWidget* view, const QString& id)
{
    const QWidget* row = choiceRow(view, id);
    return row ? row->findChild<CalendarTimingControl*>() : nullptr;
}

class CalendarsFixture : public DashboardFixture {
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        // Texts name GNOME's places, whatever desktop runs the tests.
        desktopNames = DesktopNames(DesktopNames::Desktop::gnome);
    }
    void TearDown() override
    {
        window.reset();
        cloud.reset();
        DashboardFixture::TearDown();
    }

    void writeCollection(const QString& folder, const QString& title, bool tasks)
    {
        const QString path = root + u'/' + folder;
        ASSERT_TRUE(QDir().mkpath(path));
        QFile name(path + QStringLiteral("/displayname"));
        ASSERT_TRUE(name.open(QIODevice::WriteOnly));
        name.write(title.toUtf8());
        QFile item(path + QStringLiteral("/item.ics"));
        ASSERT_TRUE(item.open(QIODevice::WriteOnly));
        item.write(tasks ? "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:t1\r\n"
                           "SUMMARY:Buy milk\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"
                         : "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:e1\r\n"
                           "SUMMARY:Sync\r\nDTSTART:20261204T100000Z\r\nDTEND:20261204T103000Z\r\nEND:VEVENT\r\n"
                           "END:VCALENDAR\r\n");
    }

    // "Work" and "Team" calendars and an "Errands" task list.
    void writeFolder()
    {
        writeCollection(QStringLiteral("work"), QStringLiteral("Work"), false);
        writeCollection(QStringLiteral("team"), QStringLiteral("Team"), false);
        writeCollection(QStringLiteral("errands"), QStringLiteral("Errands"), true);
    }

    QString idOf(const QString& title)
    {
        for (const CalendarChoice& c : app->calendar.calendars())
            if (c.title == title) return c.id;
        ADD_FAILURE() << "no calendar " << title.toStdString();
        return {};
    }

    void makeCloud(std::optional<IdentityUser> user, const QStringList& providers, const QByteArray& calendars = R"({"events":[],"calendars":[]})")
    {
        cloud = std::make_unique<CloudHarness>(defaults, wall, user, providerList(providers), calendars);
    }

    // Opens the window on the Calendars page.
    CalendarsPage& openCalendars()
    {
        if (!app) launch();
        if (!cloud) makeCloud(std::nullopt, {});
        DashboardSheets sheets;
        sheets.account = cloud->account.get();
        open(std::move(sheets));
        dashboard().setSelection(Destination::calendars);
        QApplication::processEvents();
        return *named<CalendarsPage>(&dashboard(), "calendarsPage");
    }

    // The whole Calendars page, however tall, at the width it has in a window 1000 wide: for a picture.
    CalendarsPage& wholePage()
    {
        window->resize(1000, 800);
        QApplication::processEvents();
        CalendarsPage& page = *named<CalendarsPage>(&dashboard(), "calendarsPage");
        page.resize(page.width(), page.sizeHint().height());
        QApplication::processEvents();
        return page;
    }

    CalendarAccessView& access() { return *named<CalendarAccessView>(&dashboard(), "calendarAccessView"); }
    // The subscription sheet the access view opens over its window; null while closed (a closed
    // one may linger until deleted).
    SubscriptionSheet* subscriptionSheet() { return shownOverWindow<SubscriptionSheet>("subscriptionSheet"); }
    template <class W> W* shownOverWindow(const char* name)
    {
        for (W* shown : access().window()->findChildren<W*>(QString::fromLatin1(name)))
            if (shown->isVisible()) return shown;
        return nullptr;
    }

    QStringList stored(const char* key)
    {
        QStringList out;
        for (const QVariant& v : defaults.list(QString::fromLatin1(key)).value_or(QVariantList())) out.append(v.toString());
        out.sort();
        return out;
    }

    // Lets a started refresh and queued events run.
    void settleAll()
    {
        finishRefreshes(app->model);
        QApplication::processEvents();
    }

    std::unique_ptr<CloudHarness> cloud;
};

} // namespace vantorel::test
