#pragma once

#include "dashboard/AlertPauseControl.h"
#include "sources/AppConfiguration.h"

#include <QKeySequence>
#include <QObject>

class QAction;
class QMenu;
class QMenuBar;

namespace vantorel {

class AppModel;
class UrlOpener;

// The application's entries in a window's menu bar: "New reminder…", the pages, the "Alerts"
// menu with the pause items, the preview menu and the refresh, the help menu with "About Vantorel",
// and "Quit Vantorel" at the end of the File menu.
class AppNavigationCommands : public QObject {
    Q_OBJECT
public:
    // The help menu's pages open with `opener` (none: they open nothing); `configuration` says
    // where they go, and an item it gives nowhere to go is left out.
    AppNavigationCommands(AppModel& model, UrlOpener* opener, const AppConfiguration::Values& configuration,
        QMenuBar* bar, QObject* parent = nullptr);

    static QKeySequence pageShortcut(int position) { return QKeySequence(Qt::CTRL | (Qt::Key_0 + position)); }
    static QKeySequence settingsShortcut() { return QKeySequence(Qt::CTRL | Qt::Key_Comma); }
    // Where the window says what became of a pause or resume chosen in the "Alerts" menu.
    void setPauseOutcome(AlertPauseControl::Outcome outcome) { m_pauseOutcome = std::move(outcome); }

signals:
    void settingsRequested();
    // "Quit Vantorel" in the File menu.
    void quitRequested();

private:
    void updateAlertsMenu();

    AppModel& m_model;
    QMenu* m_alerts;
    QMenu* m_pause;
    QAction* m_resume;
    QAction* m_refresh;
    AlertPauseControl::Outcome m_pauseOutcome;
};

} // namespace vantorel
