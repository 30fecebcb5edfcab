#include "dashboard/WindowController.h"

#include "app/AppModel.h"
#include "dashboard/DashboardWindow.h"
#include "ui/FieldWheel.h"
#include "ui/WindowFit.h"

#include <QGuiApplication>
#include <QWidget>

namespace vantorel {

WindowController::WindowController(AppModel& model, UserDefaults& defaults, DashboardSheets sheets, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_defaults(defaults)
    , m_sheets(std::move(sheets))
{
    // Every form of the windows opened here scrolls under the wheel rather than change a field.
    FieldWheel::install();
    connect(&model, &AppModel::openDashboardRequestedChanged, this, [this] {
        if (m_model.openDashboardRequested()) showDashboard();
    });
    if (model.openDashboardRequested()) showDashboard();
}

WindowController::~WindowController()
{
    delete m_main.data();
    delete m_settings.data();
}

void WindowController::showDashboard()
{
    if (!m_main) {
        m_main = new DashboardWindow(m_model, m_defaults, m_sheets);
        m_main->setAttribute(Qt::WA_DeleteOnClose, false);
        connect(m_main, &DashboardWindow::settingsRequested, this, &WindowController::showSettings);
        connect(m_main, &DashboardWindow::quitRequested, this, &WindowController::quitRequested);
        if (m_mainSetup) m_mainSetup(*m_main);
    }
    bringForward(m_main);
    m_model.setOpenDashboardRequested(false);
}

void WindowController::showSettings()
{
    if (!m_settings) {
        m_settings = m_settingsContent ? m_settingsContent() : new QWidget;
        m_settings->setAttribute(Qt::WA_DeleteOnClose);
        m_settings->setObjectName(QStringLiteral("settings"));
        m_settings->setWindowTitle(QStringLiteral("Settings"));
        m_settings->resize(settingsSize);
    }
    bringForward(m_settings);
}

void WindowController::bringForward(QWidget* window)
{
    // The desktop hands its activation token (Wayland) or start-up id (X11) through the
    // environment; one handed over by a later launch is used once.
    if (!m_token.isEmpty()) {
        const QByteArray token = m_token.toUtf8();
        if (QGuiApplication::platformName() == QLatin1String("wayland"))
            qputenv("XDG_ACTIVATION_TOKEN", token);
        else
            qputenv("DESKTOP_STARTUP_ID", token);
        m_token.clear();
    }
    if (window->isMinimized()) window->showNormal();
    const bool opening = !window->isVisible();
    if (opening) WindowFit::apply(window);
    window->show();
    // Again with the frame the desktop gave it, where it is known by now.
    if (opening) WindowFit::apply(window);
    window->raise();
    window->activateWindow();
}

} // namespace vantorel

namespace vantorel {

} // namespace vantorel

namespace vantorel {

void WindowController::setMainWindowSetup(std::function<void(DashboardWindow&)> setup)
{
    m_mainSetup = std::move(setup);
    if (m_main && m_mainSetup) m_mainSetup(*m_main);
}

} // namespace vantorel
