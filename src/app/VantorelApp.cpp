#include "app/VantorelApp.h"

#include "alert/AlertOverlay.h"
#include "alert/AlertResources.h"
#include "app/AboutBox.h"
#include "app/AlertOverlayPresenter.h"
#include "app/AlertPriorityClassifier.h"
#include "app/AppModel.h"
#include "app/AutomationService.h"
#include "app/TrayBell.h"
#include "app/MenuContent.h"
#include "app/CalendarServiceFeed.h"
#include "app/ChimeNotificationService.h"
#include "app/CloudAccountFeed.h"
#include "engine/Url.h"
#include "platform/Clock.h"
#include "platform/DesktopPalette.h"
#include "platform/DisplayPrefs.h"
#include "platform/FreedMemory.h"
#include "platform/HttpClient.h"
#include "platform/ResourceBundle.h"
#include "platform/IdentityClient.h"
#include "platform/KeyGrabber.h"
#include "platform/Screens.h"
#include "platform/SingleInstance.h"
#include "platform/SystemTray.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/linux/FreedesktopNotificationCenter.h"
#include "calendar/EdsCalendarStore.h"
#include "calendar/CalendarFolderStore.h"
#include "platform/linux/LinuxPlatformEvents.h"
#include "platform/linux/LinuxSystemHandoff.h"
#include "platform/linux/UnavailableLanguageModel.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "sources/AppConfiguration.h"
#include "sources/CalendarService.h"
#include "sources/CloudAPIClient.h"
#include "sources/CloudAccount.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QThreadPool>

namespace vantorel {

namespace {

// Growth of the process after which freed memory is given back.
constexpr qint64 releaseAfterGrowthOf = 16 * 1024 * 1024;
// How long a launch waits for the application on the bus to name its settings folder.
constexpr int folderQueryLimitMs = 2000;

// The folder of the settings `defaults` keeps; empty when they are kept in memory only.
QString settingsFolderOf(const UserDefaults& defaults)
{
    return defaults.filePath().isEmpty() ? QString() : QFileInfo(defaults.filePath()).absolutePath();
}

QCoro::Task<bool> openInBrowser(UrlOpener& opener, Url url)
{
    co_return (co_await opener.open(std::move(url))).has_value();
}

} // namespace

VantorelApp::VantorelApp(UserDefaults& defaults, CrashReporter& reporter, DesktopNames names,
    std::function<AlertOverlay::Services()> desktop, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_reporter(reporter)
    , m_names(names)
    , m_reachDesktop(std::move(desktop))
{
}

VantorelApp::~VantorelApp() = default;

bool VantorelApp::start(const QStringList& arguments)
{
    m_instance = std::make_unique<SingleInstance>();
    // One process per settings folder and session, whatever became of the launch socket: one
    // that holds the folder, or the application's name on the bus, runs, and this launch hands
    // its arguments to it once its socket is back. One with another settings folder takes
    // nothing: its folder is told, and this launch ends.
    const QString settingsFolder = settingsFolderOf(m_defaults);
    m_instance->setSettingsFolder(settingsFolder);
    m_instance->setAnotherRuns([this, settingsFolder] {
        if (!settingsFolder.isEmpty()
            && m_instance->holdFolder(settingsFolder) == SingleInstance::FolderHold::heldByAnother)
            return true;
        return AutomationService::isClaimed(QDBusConnection::sessionBus());
    });
    m_instance->setFolderOfAnother(
        [] { return AutomationService::settingsFolderOn(QDBusConnection::sessionBus(), folderQueryLimitMs); });
    // Where its socket cannot be reached, the one that runs takes the launch on the bus.
    m_instance->setOtherWay([settingsFolder](const QStringList& handed) -> std::optional<SingleInstance::Handover> {
        switch (AutomationService::handOver(
            QDBusConnection::sessionBus(), settingsFolder, handed, SingleInstance::handoverLimitMs)) {
        case AutomationService::Launch::taken: return SingleInstance::Handover::taken;
        case AutomationService::Launch::refused: return SingleInstance::Handover::refused;
        case AutomationService::Launch::notReached: return std::nullopt;
        }
        return std::nullopt;
    });
    QStringList handedOver = arguments;
    // The desktop's token for activating a window: the running instance opens the window.
    for (const char* variable : { "XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID" }) {
        const QString token = qEnvironmentVariable(variable);
        if (!token.isEmpty()) {
            handedOver.append(activationTokenPrefix + token);
            break;
        }
    }
    m_handover = m_instance->forwardToRunning(handedOver);
    if (m_handover != SingleInstance::Handover::noneRunning) return false;
    if (!settingsFolder.isEmpty()) {
        switch (m_instance->holdFolder(settingsFolder)) {
        case SingleInstance::FolderHold::held:
            // Nobody else writes these settings now: what a killed write left is of no use.
            m_defaults.removeLeftovers();
            break;
        case SingleInstance::FolderHold::heldByAnother:
            // Another process runs on these settings, out of this launch's reach.
            m_handover = SingleInstance::Handover::unreachable;
            return false;
        case SingleInstance::FolderHold::unavailable:
            // Said once where the lock failed; another process on the folder cannot be told, so
            // what it may be writing stays.
            break;
        }
    }
    m_instance->listen();
    m_desktop.emplace(m_reachDesktop());
    connect(m_instance.get(), &SingleInstance::argumentsReceived, this, &VantorelApp::launchedAgain);

    m_clock = std::make_unique<Clock>();
    m_identity = AppConfiguration::configure(m_defaults, *m_clock, m_reporter);
    QApplication::setQuitOnLastWindowClosed(false);
    AlertResources::load();
    m_palette = std::make_unique<DesktopPalette>(m_desktop->prefs);

    buildModel();

    // The bell sets the icon, as the tray takes it.
    m_tray = new QSystemTrayIcon(this);
    m_menuContent = std::make_unique<MenuContent>(*m_model, m_defaults,
        MenuContent::Hooks {
            .showMain = [this] { m_model->setOpenDashboardRequested(true); },
            .openSettings = {},
            .showAbout = [] { AboutBox::show(); },
            .opener = &m_desktop->opener,
            .quit = [this] { quit(); },
            // The menu has closed and no window of ours may be open: the sentence goes out as the
            // tray's message, which the desktop shows as a notification beside the tray.
            .reportFailure =
                [this](const QString& sentence) {
                    if (m_tray) m_tray->showMessage(QStringLiteral("Vantorel"), sentence, QSystemTrayIcon::Warning);
                },
        });
    // The window controller carries out the model's requests to open the dashboard.
    m_bell = std::make_unique<TrayBell>(*m_model, m_defaults, *m_tray, SystemTray::standard(), nullptr);
    m_tray->setContextMenu(m_menuContent->menu());
    m_tray->show();
    const bool trayShown
        = m_trayAvailable ? m_trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    // Without a tray the bell is nowhere to be seen: the main window stands in for it.
    if (!trayShown)
        openMainWindow();

    // SIGTERM, SIGINT and the end of the session arrive as a termination request.
    connect(m_events.get(), &PlatformEvents::terminateRequested, this, &VantorelApp::quit);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &VantorelApp::quit);

    handleArguments(arguments);
    return true;
}

void VantorelApp::buildModel()
{
    m_events = std::make_unique<LinuxPlatformEvents>();

    // The calendar folder (as sync tools write it) and the desktop's calendar service, side by
    // side. Who the user is comes from each calendar of the service; the folder takes the
    // service's account addresses. VANTOREL_USER_EMAILS, when set, overrides both.
    auto folder = std::make_unique<CalendarFolderStore>(CalendarFolderStore::prepareRoot());
    auto desktop = std::make_unique<EdsCalendarStore>();
    const QStringList override = CalendarFolderStore::addressesFromEnvironment();
    if (!override.isEmpty()) {
        desktop->setUserAddresses(override);
    } else {
        connect(desktop.get(), &EdsCalendarStore::settledChanged, folder.get(),
            [folderStore = folder.get(), desktopStore = desktop.get()] {
                folderStore->setUserAddresses(desktopStore->accountAddresses());
            });
    }
    std::vector<CalendarServiceStore> stores;
    stores.push_back({ std::move(folder), QStringLiteral("the calendar folder") });
    stores.push_back({ std::move(desktop), QStringLiteral("the desktop calendar service") });
    m_calendar = std::make_unique<CalendarService>(
        std::move(stores), std::make_unique<LinuxSystemHandoff>(), m_defaults, *m_clock, m_names);
    m_calendarFeed = std::make_unique<CalendarServiceFeed>(*m_calendar);
    m_api = std::make_unique<CloudAPIClient>(AppConfiguration::apiURL(), m_identity.get(), &HttpClient::shared());
    m_account = std::make_unique<CloudAccount>(CloudAccount::standardEnvironment(m_defaults, *m_clock,
        [&opener = m_desktop->opener](Url url) { return openInBrowser(opener, std::move(url)); }, *m_api, m_identity.get()));
    m_accountFeed = std::make_unique<CloudAccountFeed>(*m_account);
    m_overlay = std::make_unique<AlertOverlay>(*m_clock, m_defaults, *m_desktop);
    m_presenter = std::make_unique<AlertOverlayPresenter>(*m_overlay);
    m_languageModel = std::make_unique<UnavailableLanguageModel>();
    m_classifier = std::make_unique<AlertPriorityClassifier>(*m_languageModel, *m_clock, m_defaults);
    m_notificationCenter = std::make_unique<FreedesktopNotificationCenter>();
    m_chimeNotifications = std::make_unique<ChimeNotificationService>(
        *m_notificationCenter, m_defaults, ResourceBundle::main(), m_names);
    m_loginItem = std::make_unique<XdgAutostartLoginItem>();
    m_keyGrabber = KeyGrabber::standard();

    m_model = std::make_unique<AppModel>(AppModel::Services {
        .defaults = m_defaults,
        .clock = *m_clock,
        .events = *m_events,
        .calendar = *m_calendarFeed,
        .account = *m_accountFeed,
        .overlay = *m_presenter,
        .priorityClassifier = *m_classifier,
        .chimeNotifications = *m_chimeNotifications,
        .screenAttached = [&screens = m_desktop->screens] { return !screens.screens().isEmpty(); },
        .loginItem = m_loginItem.get(),
        .keyGrabber = m_keyGrabber.get(),
    });
    // A refresh reads every calendar file it has not read yet and builds the week's occurrences
    // again, and frees most of what it built. Given back on a worker, and only after a refresh
    // that grew the process (the first read, a calendar grown by thousands of events): the next
    // refresh takes as much again, and a release holds the allocator's pools, and with them the
    // main thread's next allocation, while it walks them.
    connect(m_model.get(), &AppModel::isRefreshingChanged, this, [this] {
        if (!m_model->isRefreshing())
            QThreadPool::globalInstance()->start([] { FreedMemory::releaseAfterGrowth(releaseAfterGrowthOf); });
    });

    // The bus name is taken only now that the model exists; a name held by another process
    // leaves the actions unavailable here.
    m_intentTarget = std::make_unique<ModelIntentTarget>(*m_model);
    m_intentRuntime.set(m_model.get(), m_intentTarget.get());
    m_automation = std::make_unique<AutomationService>(m_intentRuntime, *m_clock, settingsFolderOf(m_defaults));
    m_automation->setLaunchHandler([this](const QStringList& arguments) { launchedAgain(arguments); });
    m_automation->claim(QDBusConnection::sessionBus());
}

void VantorelApp::launchedAgain(const QStringList& arguments)
{
    bool redirect = false;
    for (const auto& argument : arguments) {
        if (argument.startsWith(activationTokenPrefix))
            emit activationTokenReceived(argument.mid(activationTokenPrefix.size()));
        if (argument.startsWith(u"vantorel://", Qt::CaseInsensitive)) redirect = true;
    }
    handleArguments(arguments);
    if (!redirect) openMainWindow();
}

void VantorelApp::handleArguments(const QStringList& arguments)
{
    for (const auto& argument : arguments) {
        // The launcher's "New reminder" action.
        if (argument.compare(newReminderLink, Qt::CaseInsensitive) == 0) {
            if (m_model) m_model->requestNewReminder();
            continue;
        }
        if (!argument.startsWith(u"vantorel://", Qt::CaseInsensitive) || !m_account) continue;
        if (auto url = Url::parse(argument)) m_account->callback(std::move(*url));
    }
}

void VantorelApp::openMainWindow()
{
    if (m_model) m_model->setOpenDashboardRequested(true);
    emit mainWindowRequested();
}

void VantorelApp::setOpenSettings(std::function<void()> open)
{
    if (m_menuContent) m_menuContent->setOpenSettings(std::move(open));
}

void VantorelApp::quit()
{
    if (m_quitting) return;
    m_quitting = true;
    // Saves the ledger once, closes the alerts and stops the account.
    if (m_model) m_model->shutdown();
    emit shuttingDown();
    QCoreApplication::quit();
}

} // namespace vantorel
