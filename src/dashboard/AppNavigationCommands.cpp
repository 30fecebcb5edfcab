/*
 * Builds the File, View, Alerts and Help menus in a given menu bar and connects their actions to
 * the AppModel or to this object's own signals. The constructor fills all four menus once. After
 * that only the Alerts menu changes: updateAlertsMenu runs on the model's pause, tick and refresh
 * signals, shows either the pause submenu or "Resume alerts", and disables refresh while one runs.
 * Every pause and resume result goes through one lambda that forwards to whatever callback
 * setPauseOutcome last stored. Help items come from the configuration's optional addresses through
 * link, which skips any that are absent.
 */
#include "dashboard/AppNavigationCommands.h"

#include "alert/AlertPreviewMenu.h"
#include "app/AboutBox.h"
#include "app/AppModel.h"
#include "app/HelpLinks.h"
#include "dashboard/AlertPauseControl.h"
#include "dashboard/RefreshCalendarsButton.h"
#include "platform/UrlOpener.h"
#include "sources/AppConfiguration.h"
#include "ui/ShortcutHint.h"
#include "ui/Symbol.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace vantorel {

namespace {

// An item that could only fail is left out rather than shown disabled: a menu has no room for
// the sentence that would say why (Settings › Privacy says it for the legal pages).
void link(QMenu* menu, QMenuBar* bar, UrlOpener* opener, const QString& title, const QString& name,
    const std::optional<Url>& address)
{
    // An absent address adds no action, so the separators the constructor places depend on which
    // links were actually added.
    if (!address) return;
    QAction* item = menu->addAction(title);
    item->setObjectName(name);
    // The bar is held through a QPointer, so a click after the bar is gone passes no window
    // instead of a dangling one; the address is copied out of the optional, so the lambda owns its
    // value.
    QObject::connect(item, &QAction::triggered, menu, [opener, bar = QPointer<QMenuBar>(bar), title, address = *address] {
        // A page or message that did not open is said over the window whose menu offered it.
        if (opener) HelpLinks::open(*opener, title, address, bar ? bar->window() : nullptr);
    });
}

} // namespace

AppNavigationCommands::AppNavigationCommands(
    AppModel& model, UrlOpener* opener, const AppConfiguration::Values& configuration, QMenuBar* bar, QObject* parent)
    : QObject(parent)
    , m_model(model)
{
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    QAction* newReminder = file->addAction(QStringLiteral("New reminder\u2026"));
    newReminder->setObjectName(QStringLiteral("newReminderAction"));
    newReminder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(newReminder, &QAction::triggered, &model, &AppModel::requestNewReminder);
    QAction* settings = file->addAction(QStringLiteral("Settings\u2026"));
    settings->setObjectName(QStringLiteral("settingsAction"));
    settings->setShortcut(settingsShortcut());
    connect(settings, &QAction::triggered, this, &AppNavigationCommands::settingsRequested);
    file->addSeparator();
    // Leaving the event loop runs the application's own shutdown, as the tray's item does.
    QAction* quit = file->addAction(QStringLiteral("Quit Vantorel"));
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // QuitRole lets Qt move the item into the platform's application menu where the platform has
    // one.
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, &AppNavigationCommands::quitRequested);

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("viewMenu"));
    view->addSeparator();
    // Pages are numbered from 1 in the order allCases gives them; pageShortcut adds the position
    // to Qt::Key_0, so the first page gets Ctrl+1, the second Ctrl+2.
    int position = 1;
    for (const Destination d : Destinations::allCases()) {
        QAction* page = view->addAction(Destinations::rawValue(d));
        page->setObjectName(QStringLiteral("page.") + Destinations::caseName(d));
        page->setShortcut(pageShortcut(position++));
        // The destination is captured by value, so each action navigates to its own page; with the
        // model as context, the connection ends when the model is destroyed.
        connect(page, &QAction::triggered, &model, [&model, d] { model.navigate(d); });
    }

    m_alerts = bar->addMenu(QStringLiteral("&Alerts"));
    m_alerts->setObjectName(QStringLiteral("alertsMenu"));
    m_pause = new QMenu(QStringLiteral("Pause alerts"), m_alerts);
    m_pause->setObjectName(QStringLiteral("pauseAlertsMenu"));
    // The stored callback is read when a result arrives, not when the menu is built, so a callback
    // set later is used; until one is set, results are dropped.
    const auto outcome = [this](const AppModel::Change& change) {
        if (m_pauseOutcome) m_pauseOutcome(change);
    };
    AlertPauseControl::fillPauseMenu(m_pause, model, outcome);
    m_alerts->addMenu(m_pause);
    m_resume = m_alerts->addAction(QStringLiteral("Resume alerts"));
    m_resume->setObjectName(QStringLiteral("resumeAlertsAction"));
    // Resuming is asked of the model as a pause of zero, and its result goes through the same
    // outcome path as a pause.
    connect(m_resume, &QAction::triggered, this, [&model, outcome] { outcome(model.pause(0)); });
    auto* preview = new AlertPreviewMenu(model, m_alerts);
    m_alerts->addMenu(preview);
    m_alerts->addSeparator();
    m_refresh = m_alerts->addAction(QStringLiteral("Refresh calendars"));
    m_refresh->setObjectName(QStringLiteral("refreshCalendarsAction"));
    m_refresh->setShortcut(RefreshCalendarsButton::shortcut());
    connect(m_refresh, &QAction::triggered, &model, [&model] { RefreshCalendarsButton::refresh(model); });

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    link(help, bar, opener, QStringLiteral("Contact support"), QStringLiteral("contactSupportAction"),
        AppConfiguration::supportMailURL(configuration));
    const auto privacy = AppConfiguration::privacyPolicyURL(configuration);
    const auto terms = AppConfiguration::termsOfUseURL(configuration);
    // A separator is added only with something above and something below it; with no support
    // address and neither legal page, none is added.
    if (!help->isEmpty() && (privacy || terms)) help->addSeparator();
    link(help, bar, opener, QStringLiteral("Privacy Policy"), QStringLiteral("privacyPolicyAction"), privacy);
    link(help, bar, opener, ShortcutHint::actionText(AppConfiguration::termsOfUseTitle()), QStringLiteral("termsOfUseAction"),
        terms);
    // The separator before About appears only when at least one link was added above it.
    if (!help->isEmpty()) help->addSeparator();
    QAction* about = help->addAction(QStringLiteral("About Vantorel"));
    about->setObjectName(QStringLiteral("aboutAction"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, [bar] { AboutBox::show(bar->window()); });

    // The tick runs the check again as time passes, not only when the pause itself or the refresh
    // state changes.
    connect(&model, &AppModel::pausedUntilChanged, this, &AppNavigationCommands::updateAlertsMenu);
    connect(&model, &AppModel::ticked, this, &AppNavigationCommands::updateAlertsMenu);
    connect(&model, &AppModel::isRefreshingChanged, this, &AppNavigationCommands::updateAlertsMenu);
    // Called once here so the menu matches the model before any signal arrives.
    updateAlertsMenu();
}

void AppNavigationCommands::updateAlertsMenu()
{
    const bool paused = m_model.paused();
    // The pause submenu and the resume item are shown one at a time: paused shows only resume, not
    // paused shows only the submenu.
    m_pause->menuAction()->setVisible(!paused);
    m_resume->setVisible(paused);
    const bool busy = m_model.isRefreshing();
    // While a refresh runs, the item both says so and is disabled, so the menu cannot start a
    // second one.
    m_refresh->setText(busy ? QStringLiteral("Refreshing calendars\u2026") : QStringLiteral("Refresh calendars"));
    m_refresh->setEnabled(!busy);
}

} // namespace vantorel
