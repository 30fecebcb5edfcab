#pragma once

#include "dashboard/DashboardState.h"
#include "dashboard/DashboardView.h"
#include "dashboard/DashboardWindow.h"
#include "dashboard/TodayPage.h"
#include "dashboard/TodayRow.h"
#include "support/FakeFileChooser.h"
#include "support/ModelHarness.h"
#include "support/Named.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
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

    // At the window's default and smallest sizes, the page in `scroll` never scrolls sideways,
    // and `check` holds.
    template <typename Check>
    void atEveryWindowWidth(QScrollArea* scroll, Check&& check)
    {
        for (const QSize size : { DashboardWindow::defaultSize, DashboardView::minimumContentSize }) {
            SCOPED_TRACE(size.width());
            window->resize(size);
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
            check();
        }
    }

    DashboardWindow& open(DashboardSheets sheets = {})
    {
        if (!app) launch();
        if (!sheets.calendar) sheets.calendar = &app->calendar;
        if (!sheets.account) sheets.account = &app->account;
        if (!sheets.opener) sheets.opener = &opener;
        if (!sheets.prefs) sheets.prefs = &prefs;
        if (!sheets.files) sheets.files = &files;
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

    // For a picture of a page after changes made while it is on screen: two reminders to start
    // with, set before the window opens.
    void remindersBeforeTheChanges()
    {
        for (const CustomReminder& r : QList<CustomReminder>(app->model.reminders())) app->model.deleteReminder(r.id);
        app->model.addReminder(QStringLiteral("Pay rent"), T + 7200, 0, QString());
        app->model.addReminder(QStringLiteral("Book flights"), T + 3 * 86400, 0, QString());
    }
    // Then, with the window open: reminders added before, between and after those, one renamed
    // to wrap, one deleted, and the window settled.
    void changeRemindersWhileShown()
    {
        const auto id = [&](const QString& title) {
            for (const CustomReminder& r : app->model.reminders())
                if (r.title == title) return r.id;
            return QString();
        };
        QApplication::processEvents();
        app->model.addReminder(QStringLiteral("Call Ana"), T + 1800, 0, QString());
        app->model.addReminder(QStringLiteral("Stretch"), T + 86400, 1, QString());
        app->model.addReminder(QStringLiteral("Water the plants"), T + 5 * 86400, 3, QString());
        app->model.updateReminder(id(QStringLiteral("Pay rent")),
            QStringLiteral("Pay rent, the garage and the share of the heating for the winter months, all by transfer"),
            T + 7200, 0, QString());
        app->model.deleteReminder(id(QStringLiteral("Book flights")));
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }

    QString text(const char* name)
    {
        auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
    }

    FakeFileChooser files; // the import's dialog
    std::unique_ptr<DashboardWindow> window;
};

} // namespace vantorel::test
