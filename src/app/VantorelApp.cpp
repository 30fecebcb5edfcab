#include "app/VantorelApp.h"

#include "alert/AlertResources.h"
#include "engine/Url.h"
#include "platform/Clock.h"
#include "platform/SingleInstance.h"
#include "platform/linux/LinuxPlatformEvents.h"
#include "sources/AppConfiguration.h"
#include "sources/CloudAccount.h"

#include <QApplication>
#include <QCoroTask>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QIcon>
#include <QMenu>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QUrl>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vantorel {

namespace {

int signalPipe[2] = { -1, -1 };

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; the main loop does the rest.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

QCoro::Task<bool> openInBrowser(Url url)
{
    co_return QDesktopServices::openUrl(QUrl(url.text()));
}

} // namespace

VantorelApp::VantorelApp(QObject* parent)
    : QObject(parent)
{
}

VantorelApp::~VantorelApp() = default;

bool VantorelApp::start(const QStringList& arguments)
{
    m_instance = std::make_unique<SingleInstance>();
    if (m_instance->forwardToRunning(arguments)) return false;
    m_instance->listen();
    connect(m_instance.get(), &SingleInstance::argumentsReceived, this, &VantorelApp::handleArguments);

    AppConfiguration::configure();
    QApplication::setQuitOnLastWindowClosed(false);

    m_clock = std::make_unique<Clock>();
    m_events
        = std::make_unique<LinuxPlatformEvents>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    connect(m_events.get(), &PlatformEvents::terminateRequested, this, &VantorelApp::quit);
    m_account = std::make_unique<CloudAccount>(CloudAccount::standardEnvironment(*m_clock, openInBrowser));

    m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    auto* quitAction = m_menu->addAction(QStringLiteral("Quit"));
    quitAction->setObjectName(QStringLiteral("quitAction"));
    connect(quitAction, &QAction::triggered, this, &VantorelApp::quit);

    AlertResources::load();
    m_tray = new QSystemTrayIcon(QIcon(QStringLiteral(":/symbols/bell.svg")), this);
    m_tray->setToolTip(QStringLiteral("Vantorel"));
    m_tray->setContextMenu(m_menu.get());
    m_tray->show();

    installSignalHandlers();
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_quitting) quit();
    });

    handleArguments(arguments);
    return true;
}

void VantorelApp::handleArguments(const QStringList& arguments)
{
    for (const auto& argument : arguments) {
        if (!argument.startsWith(u"vantorel://", Qt::CaseInsensitive) || !m_account) continue;
        if (auto url = Url::parse(argument)) m_account->callback(std::move(*url));
    }
}

void VantorelApp::installSignalHandlers()
{
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_signalNotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        while (::read(signalPipe[0], &byte, 1) > 0) { }
        quit();
    });
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void VantorelApp::quit()
{
    if (m_quitting) return;
    m_quitting = true;
    emit shuttingDown();
    if (m_account) m_account->shutdown();
    QCoreApplication::quit();
}

} // namespace vantorel
