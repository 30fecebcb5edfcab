/*
 * Builds the main window around a DashboardView, which becomes the central widget, and an
 * AppNavigationCommands that fills the menu bar using the view's opener and configuration. The
 * fixed toolbar holds a new-reminder button on the left, then an expanding spacer, then the
 * preview-alert menu button and the refresh button on the right. The window title follows the
 * view's selection. Settings and quit requests from both the view and the menu commands are
 * re-emitted as the window's own signals. Pauses chosen in the menu bar are reported through the
 * sidebar's pause control.
 */
#include "dashboard/DashboardWindow.h"

#include "alert/AlertPreviewMenu.h"
#include "app/AppModel.h"
#include "dashboard/AppNavigationCommands.h"
#include "dashboard/SidebarControls.h"
#include "dashboard/RefreshCalendarsButton.h"
#include "ui/MenuArrow.h"
#include "ui/ShortcutHint.h"
#include "ui/Symbol.h"

#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace vantorel {

DashboardWindow::DashboardWindow(AppModel& model, UserDefaults& defaults, DashboardSheets sheets, QWidget* parent)
    : QMainWindow(parent)
    , m_dashboard(new DashboardView(model, defaults, std::move(sheets), this))
    , m_commands(new AppNavigationCommands(model, m_dashboard->opener(), m_dashboard->configuration(), menuBar(), this))
{
    setObjectName(QStringLiteral("main"));
    setCentralWidget(m_dashboard);
    resize(defaultSize);

    auto* toolbar = addToolBar(QStringLiteral("Dashboard"));
    toolbar->setObjectName(QStringLiteral("dashboardToolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* newReminder = new QToolButton(toolbar);
    newReminder->setObjectName(QStringLiteral("newReminderButton"));
    newReminder->setText(QStringLiteral("New reminder"));
    newReminder->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    newReminder->setToolTip(ShortcutHint::hint(QStringLiteral("Create a reminder"), QKeySequence(Qt::CTRL | Qt::Key_N)));
    Symbol::attach(newReminder, QStringLiteral("plus"));
    // The click only records a request in the model; the dashboard turns it into the reminder
    // editor, and it waits if a sheet is already open.
    connect(newReminder, &QToolButton::clicked, &model, &AppModel::requestNewReminder);
    toolbar->addWidget(newReminder);
    auto* spacer = new QWidget(toolbar);
    // Expanding width pushes every widget added after it to the toolbar's far end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    auto* preview = new QToolButton(toolbar);
    preview->setObjectName(QStringLiteral("previewAlertButton"));
    preview->setText(QStringLiteral("Preview alert"));
    preview->setToolTip(AlertPreviewMenu::helpText());
    preview->setMenu(new AlertPreviewMenu(model, preview));
    // InstantPopup opens the preview menu on any click, because the button has no action of its
    // own.
    preview->setPopupMode(QToolButton::InstantPopup);
    MenuArrow::apply(preview);
    Symbol::attach(preview, QStringLiteral("play.fill"));
    preview->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->addWidget(preview);
    toolbar->addWidget(new RefreshCalendarsButton(model, toolbar));

    auto title = [this] { setWindowTitle(Destinations::rawValue(m_dashboard->selection())); };
    connect(m_dashboard, &DashboardView::selectionChanged, this, title);
    // Called once here for the initial selection, since selectionChanged fires only on later
    // changes.
    title();
    connect(m_dashboard, &DashboardView::settingsRequested, this, &DashboardWindow::settingsRequested);
    connect(m_commands, &AppNavigationCommands::settingsRequested, this, &DashboardWindow::settingsRequested);
    connect(m_commands, &AppNavigationCommands::quitRequested, this, &DashboardWindow::quitRequested);
    // A pause chosen in the menu bar is answered where the window's pause control stands.
    m_commands->setPauseOutcome([control = QPointer<AlertPauseControl>(m_dashboard->sidebarControls()->pauseControl())](
                                    const AppModel::Change& change) {
        // The QPointer lets a later menu pause skip the report if the sidebar's control has
        // already been destroyed.
        if (control) control->report(change);
    });
}

} // namespace vantorel
