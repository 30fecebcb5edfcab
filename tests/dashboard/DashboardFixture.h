#pragma once

#include "dashboard/DashboardView.h"
#include "dashboard/DashboardWindow.h"
#include "dashboard/TodayPage.h"
#include "dashboard/TodayRow.h"
#include "support/ModelHarness.h"
#include "support/Named.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <memory>

namespace vantorel::test {

// The main window over the real model and a calendar folder.
class DashboardFixture : public ModelFixture {
protected:
    void TearDown() override
    {
        window.reset();
        ModelFixture::TearDown();
    }

    DashboardWindow& open(DashboardSheets sheets = {})
    {
        if (!app) launch();
        if (!sheets.calendar) sheets.calendar = &app->calendar;
        if (!sheets.account) sheets.account = &app->account;
        if (!sheets.opener) sheets.opener = &opener;
        window = std::make_unique<DashboardWindow>(app->model, defaults, std::move(sheets));
        window->show();
        QApplication::processEvents();
        return *window;
    }

    // A week of meetings with and without links, one with a long title and one with markup in it.
    void writeMixedWeek()
    {
        writeEvent(QStringLiteral("standup"), QStringLiteral("Daily standup"), T + 20, T + 900,
            QStringLiteral("LOCATION:https://meet.google.com/abc-defg-hij\r\n"));
        writeEvent(QStringLiteral("review"),
            QStringLiteral("Quarterly review with the leadership team and partners from the regional offices"), T + 5400,
            T + 9000, QStringLiteral("DESCRIPTION:https://zoom.us/j/123456789 https://meet.google.com/xyz-abcd-efg\r\n"));
        writeEvent(QStringLiteral("lunch"), QStringLiteral("Lunch & learn: <b>markup</b> stays text"), T + 86400, T + 90000);
        writeEvent(QStringLiteral("oneonone"), QStringLiteral("1:1 with Sam"), T + 2 * 86400, T + 2 * 86400 + 1800);
    }

    DashboardView& dashboard() { return *window->dashboard(); }
    // The sheet or dialog open over the dashboard; null when none.
    QDialog* openSheet()
    {
        for (QDialog* sheet : dashboard().findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
            if (sheet->isVisible()) return sheet;
        return nullptr;
    }
    TodayPage& today() { return *named<TodayPage>(&dashboard(), "todayPage"); }

    QStringList rowTitles()
    {
        QStringList titles;
        for (TodayRow* row : today().rows()) titles.append(row->findChild<QLabel*>(QStringLiteral("rowTitle"))->text());
        return titles;
    }

    QString text(const char* name)
    {
        auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
    }

    std::unique_ptr<DashboardWindow> window;
};

} // namespace vantorel::test
