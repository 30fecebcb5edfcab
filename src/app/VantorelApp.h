#pragma once

#include "alert/AlertOverlay.h"
#include "app/AlertIntents.h"
#include "platform/DesktopNames.h"
#include "platform/SingleInstance.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;
class QMenu;

namespace vantorel {

class AlertOverlayPresenter;
class AlertPriorityClassifier;
class AppModel;
class AutomationService;
class KeyGrabber;
class TrayBell;
class MenuContent;
class ModelIntentTarget;
class CalendarService;
class CalendarServiceFeed;
class ChimeNotificationService;
class Clock;
class CloudAPIClient;
class CloudAccount;
class CloudAccountFeed;
class CrashReporter;
class IdentityClient;
class DesktopPalette;
class LanguageModel;
class LoginItem;
class NotificationCenter;
class PlatformEvents;
class UserDefaults;

// The running application: configuration, the one instance per user, the one application model
// with every service it owns, the bell in the tray and the way out. Keeps running when its last
// window closes.
class VantorelApp : public QObject {
    Q_OBJECT
public:
    // `defaults` holds the user's settings; `reporter` records crashes once the user agrees, and
    // outlives the application; `names` names the desktop's applications and places in texts;
    // `desktop` gives the desktop the application works on:
    // its screens, window manager, link opener, display settings, window material and sound
    // device, each outliving the application. It is asked only once this process is the running
    // instance: a launch that hands over to the running one reaches nothing of the desktop.
    VantorelApp(UserDefaults& defaults, CrashReporter& reporter, DesktopNames names,
        std::function<AlertOverlay::Services()> desktop, QObject* parent = nullptr);
    ~VantorelApp() override;

    // False means another instance runs and this process should end: `handover()` says
    // whether that instance took the arguments.
    bool start(const QStringList& arguments);
    SingleInstance::Handover handover() const { return m_handover; }
    // The settings folder of the instance that runs, when it has other settings than this launch.
    QString runningFolder() const { return m_instance ? m_instance->runningFolder() : QString(); }
    // Why the instance that runs could not be reached, when that was known at once.
    QString unreachableReason() const { return m_instance ? m_instance->unreachableReason() : QString(); }

    // The address the launcher's "New reminder" action opens.
    static inline const QString newReminderLink = QStringLiteral("vantorel://new-reminder");

    // Arguments handed over by a later launch, or given to this one: sign-in redirects reach the
    // account, the new-reminder address opens the reminder editor; anything else is ignored.
    void handleArguments(const QStringList& arguments);

    // Asks for the main window: at start-up when the desktop offers no tray to hold the bell, and
    // when the application is launched again without arguments. Whoever builds the main window
    // connects to `mainWindowRequested`.
    void openMainWindow();

    // Whether the desktop shows tray icons (a StatusNotifierItem host or an X11 tray); replaced by
    // tests before `start`.
    void setTrayAvailability(std::function<bool()> available) { m_trayAvailable = std::move(available); }

    QSystemTrayIcon* trayIcon() const { return m_tray; }
    // How the tray menu's "Settings…" opens the settings window.
    void setOpenSettings(std::function<void()> open);
    AppModel* model() const { return m_model.get(); }
    // The clock of the model and of every service; exists once `start` has begun.
    const Clock& clock() const { return *m_clock; }
    // The services the main window's pages and sheets show besides the model.
    CalendarService* calendar() const { return m_calendar.get(); }
    CloudAccount* account() const { return m_account.get(); }
    AlertPriorityClassifier* priorityClassifier() const { return m_classifier.get(); }
    ChimeNotificationService* chimeNotifications() const { return m_chimeNotifications.get(); }

    // The argument a later launch adds to hand over the desktop's activation token.
    static inline const QString activationTokenPrefix = QStringLiteral("--activation-token=");

    // Saves what is kept on the way out, closes the alerts and ends the event loop: the tray's
    // and the window's "Quit Vantorel".
    void quit();

signals:
    // The process is about to quit; everything that saves on the way out has done so.
    void shuttingDown();
    // A later launch handed over the desktop's token for activating the window it opens.
    void activationTokenReceived(const QString& token);
    // The main window should open and come to the front.
    void mainWindowRequested();

private:
    SingleInstance::Handover m_handover = SingleInstance::Handover::noneRunning;
    void buildModel();
    // A later launch: its sign-in redirects reach the account; a launch without one opens the
    // dashboard.
    void launchedAgain(const QStringList& arguments);


    UserDefaults& m_defaults;
    CrashReporter& m_reporter;
    DesktopNames m_names;
    std::function<AlertOverlay::Services()> m_reachDesktop;
    std::optional<AlertOverlay::Services> m_desktop;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<DesktopPalette> m_palette;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<PlatformEvents> m_events;
    std::unique_ptr<CalendarService> m_calendar;
    std::unique_ptr<CalendarServiceFeed> m_calendarFeed;
    // Null when the build has no identity configuration.
    std::unique_ptr<IdentityClient> m_identity;
    std::unique_ptr<CloudAPIClient> m_api;
    std::unique_ptr<CloudAccount> m_account;
    std::unique_ptr<CloudAccountFeed> m_accountFeed;
    std::unique_ptr<AlertOverlay> m_overlay;
    std::unique_ptr<AlertOverlayPresenter> m_presenter;
    std::unique_ptr<LanguageModel> m_languageModel;
    std::unique_ptr<AlertPriorityClassifier> m_classifier;
    std::unique_ptr<NotificationCenter> m_notificationCenter;
    std::unique_ptr<ChimeNotificationService> m_chimeNotifications;
    std::unique_ptr<LoginItem> m_loginItem;
    std::unique_ptr<KeyGrabber> m_keyGrabber;
    // Destroyed after the members below it, which use it, and before those above it, which it
    // uses.
    std::unique_ptr<AppModel> m_model;
    // The automation actions reach the model through these, taken down before it.
    AlertIntentRuntime m_intentRuntime;
    std::unique_ptr<ModelIntentTarget> m_intentTarget;
    std::unique_ptr<AutomationService> m_automation;
    QSystemTrayIcon* m_tray = nullptr;
    std::unique_ptr<MenuContent> m_menuContent;
    std::unique_ptr<TrayBell> m_bell;
    bool m_quitting = false;
    std::function<bool()> m_trayAvailable;
};

} // namespace vantorel
