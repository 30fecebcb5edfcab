#pragma once

#include "platform/Fallible.h"
#include "platform/SystemHandoff.h"

#include <QStringList>

namespace vantorel::testing {

// Hand-offs that only record what was asked and answer as the test says.
class FakeSystemHandoff : public SystemHandoff {
public:
    QList<Settings> openableSettings; // places openSettings succeeds for
    bool onlineAccounts = true; // the desktop's online accounts settings are installed
    std::optional<QString> calendarApplication = QStringLiteral("calendar.desktop");
    QList<Application> absent; // kinds of application this desktop lacks
    bool takesFiles = true; // the application can be handed files and addresses
    bool applicationStarts = true;
    std::optional<QString> openError; // the failure of open(), if any
    QString clipboard;

    QList<Settings> openedSettings; // every openSettings call, in order
    QList<Application> applicationQueries;
    QStringList startedApplications;
    QList<QList<QUrl>> openedWithApplication;

    Fallible<> openSettings(Settings place) override
    {
        openedSettings.append(place);
        if (openableSettings.contains(place)) return {};
        return std::unexpected(QStringLiteral("not openable here"));
    }
    bool offersOnlineAccounts() override { return onlineAccounts; }
    std::optional<QString> applicationFor(Application application) override
    {
        applicationQueries.append(application);
        if (absent.contains(application)) return std::nullopt;
        return calendarApplication;
    }
    bool opens(const QString&, const QUrl&) override { return takesFiles; }
    Fallible<> openApplication(const QString& application) override
    {
        startedApplications.append(application);
        if (applicationStarts) return {};
        return std::unexpected(QStringLiteral("It did not start."));
    }
    QCoro::Task<Fallible<>> open(const QList<QUrl>& urls, const QString&) override
    {
        openedWithApplication.append(urls);
        if (openError) co_return std::unexpected(*openError);
        co_return Fallible<> {};
    }
    void setClipboardText(const QString& text) override { clipboard = text; }
};

} // namespace vantorel::testing
