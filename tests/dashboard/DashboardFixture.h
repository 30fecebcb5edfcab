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
        if (!sheets.prefs) sheets.prefs = &prefs;
        window = std::make_unique<DashboardWindow>(app->model, defaults, std::move(sheets));
        window->show();
        QApplication::processEvents();
        return *window;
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
