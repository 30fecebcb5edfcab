#pragma once

#include "dashboard/DashboardView.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace vantorel {

class AppModel;
class DashboardWindow;
class UserDefaults;

// Opens the application's windows on request: the main window when the model asks for it, the
// settings window from the menus. A window opened on request is raised and activated, with the
// activation token the desktop handed over where there is one. Closing a window never ends the
// application, and alert panels and sheets never count as its windows.
class WindowController : public QObject {
    Q_OBJECT
public:
    static constexpr QSize settingsSize { 860, 680 };

    WindowController(AppModel& model, UserDefaults& defaults, DashboardSheets sheets = {}, QObject* parent = nullptr);
    ~WindowController() override;

    // Opens (or brings forward) the main window and clears the model's request.
    void showDashboard();
    void showSettings();
    // Builds the settings window's content each time the window opens; without it the window is
    // empty. The window (and all that is open in it) goes when it closes.
    void setSettingsContent(std::function<QWidget*()> build) { m_settingsContent = std::move(build); }
    // A token a later launch handed over for activating the window it asked for.
    void setActivationToken(const QString& token) { m_token = token; }

    // Runs on the main window now, when there is one, and on each one built later: the place
    // where the window's content is put together.
    void setMainWindowSetup(std::function<void(DashboardWindow&)> setup);

signals:
    // "Quit Vantorel" was chosen in the main window's menu.
    void quitRequested();

private:
    void bringForward(QWidget* window);

    AppModel& m_model;
    UserDefaults& m_defaults;
    DashboardSheets m_sheets;
    QPointer<DashboardWindow> m_main;
    QPointer<QWidget> m_settings;
    std::function<QWidget*()> m_settingsContent;
    QString m_token;
    std::function<void(DashboardWindow&)> m_mainSetup;
};

} // namespace vantorel
