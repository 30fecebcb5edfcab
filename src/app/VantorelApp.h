#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class QSocketNotifier;
class QSystemTrayIcon;
class QMenu;

namespace vantorel {

class Clock;
class CloudAccount;
class PlatformEvents;
class SingleInstance;

// The running application: configuration, the one instance per user, the bell in the tray and
// the way out. Keeps running when its last window closes.
class VantorelApp : public QObject {
    Q_OBJECT
public:
    // False from `start` means another instance took the arguments and this process should end.
    explicit VantorelApp(QObject* parent = nullptr);
    ~VantorelApp() override;

    bool start(const QStringList& arguments);

    // Arguments handed over by a later launch, or given to this one: sign-in redirects reach the
    // account; anything else is ignored.
    void handleArguments(const QStringList& arguments);

    QSystemTrayIcon* trayIcon() const { return m_tray; }

signals:
    // The process is about to quit; everything that saves on the way out has done so.
    void shuttingDown();

private:
    void installSignalHandlers();
    void quit();

    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<PlatformEvents> m_events;
    std::unique_ptr<CloudAccount> m_account;
    QSystemTrayIcon* m_tray = nullptr;
    std::unique_ptr<QMenu> m_menu;
    QSocketNotifier* m_signalNotifier = nullptr;
    bool m_quitting = false;
};

} // namespace vantorel
