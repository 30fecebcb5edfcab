#pragma once

#include "dashboard/DashboardView.h"

#include <QMainWindow>

namespace vantorel {

class AppModel;
class AppNavigationCommands;
class UserDefaults;

// The main window, "main": the dashboard with its toolbar and the application's menu bar.
class DashboardWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize defaultSize { 980, 700 };

    DashboardWindow(AppModel& model, UserDefaults& defaults, DashboardSheets sheets = {}, QWidget* parent = nullptr);

    DashboardView* dashboard() const { return m_dashboard; }

signals:
    void settingsRequested();
    // "Quit Vantorel" was chosen in the window's menu.
    void quitRequested();

private:
    DashboardView* m_dashboard;
    AppNavigationCommands* m_commands;
};

} // namespace vantorel
