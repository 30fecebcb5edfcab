#include "app/AppModel.h"
#include "app/ApplicationIcon.h"
#include "app/AutomationClient.h"
#include "app/CommandLine.h"
#include "platform/RuntimeFolder.h"
#include "platform/SessionBusAddress.h"
#include "platform/SingleInstance.h"
#include "app/VantorelApp.h"
#include "dashboard/ReminderEditor.h"
#include "dashboard/EventDetailsView.h"
#include "dashboard/WindowController.h"
#include "onboarding/AppRootView.h"
#include "settings/PreferencesView.h"
#include "settings/ThemeDialogs.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/DesktopWindows.h"
#include "platform/DesktopNames.h"
#include "platform/DisplayPrefs.h"
#include "platform/FileChooser.h"
#include "platform/CrashReporter.h"
#include "platform/DescriptorLimit.h"
#include "platform/FreedMemory.h"
#include "platform/KeyboardLayout.h"
#include "platform/Screens.h"
#include "platform/SoundDevice.h"
#include "platform/WindowMaterial.h"
#include "ui/KitLook.h"
#include "ui/KitStyle.h"
#include "platform/linux/LinuxSystemHandoff.h"
#include "platform/linux/SessionPlatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <cstdio>

using namespace vantorel;

namespace {

int runApplication(int argc, char* argv[])
{
    vantorel::SessionPlatform::apply();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantorel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vantorel"));
    QApplication::setDesktopFileName(QStringLiteral("vantorel"));
    QApplication::setApplicationVersion(QStringLiteral(VANTOREL_VERSION));
    ApplicationIcon::install();
    // Controls and keyboard focus drawn from the palette, which follows the desktop's scheme.
    KitStyle::install();

    // The one place that opens the user's settings and reaches the desktop: everything else is
    // handed them.
    UserDefaults& defaults = UserDefaults::standard();
    VantorelApp app(defaults, CrashReporter::shared(), DesktopNames::running(), [] {
        return AlertOverlay::Services { .screens = Screens::standard(),
            .windows = DesktopWindows::standard(),
            .opener = UrlOpener::standard(),
            .prefs = DisplayPrefs::standard(),
            .material = WindowMaterial::standard(),
            .sound = SoundDevice::standard() };
    });
    if (!app.start(QApplication::arguments().mid(1))) {
        const auto sentence = [&app] {
            switch (app.handover()) {
            case SingleInstance::Handover::otherFolder: return CommandLine::otherFolderSentence(app.runningFolder());
            case SingleInstance::Handover::unreachable:
                return CommandLine::unreachableSentence(app.unreachableReason());
            default:
                return QStringLiteral("the running Vantorel refused what this launch handed over (a link is at most 64 KB, "
                                      "or it did not answer within five minutes)");
            }
        };
        if (app.handover() == SingleInstance::Handover::taken) return CommandLine::success;
        QTextStream(stderr) << CommandLine::errorLine(sentence());
        return CommandLine::actionFailed;
    }

    UrlOpener& opener = UrlOpener::standard();
    LinuxSystemHandoff handoff; // the settings' way to the desktop's notification settings
    DisplayPrefs& prefs = DisplayPrefs::standard();
    SoundDevice& sound = SoundDevice::standard();
    // The kit draws its borders from the desktop's contrast setting.
    auto& environment = vantorel::KitEnvironment::standard();
    environment.setIncreasedContrast(prefs.increasedContrast());
    QObject::connect(&prefs, &vantorel::DisplayPrefs::increasedContrastChanged, &environment,
        &vantorel::KitEnvironment::setIncreasedContrast);

    vantorel::DashboardSheets sheets;
    sheets.calendar = app.calendar();
    sheets.account = app.account();
    sheets.reminderEditor = &vantorel::ReminderEditor::sheet;
    sheets.eventDetails = vantorel::EventDetailsView::builder(*app.calendar(), opener);
    sheets.opener = &opener;
    sheets.files = &FileChooser::standard();
    sheets.prefs = &prefs;
    vantorel::WindowController windows(*app.model(), defaults, std::move(sheets));
    QObject::connect(&app, &vantorel::VantorelApp::activationTokenReceived, &windows,
        &vantorel::WindowController::setActivationToken);
    windows.setSettingsContent([&app, &windows, &defaults, &opener, &prefs, &sound, &handoff] {
        auto* view = new vantorel::PreferencesView(*app.model(), defaults, QStringLiteral("general"),
            { *app.calendar(), *app.priorityClassifier(), *app.chimeNotifications(), app.clock(), opener, prefs, sound,
                ThemeDialogs::standard(), CrashReporter::shared(), KeyboardLayout::standard(), handoff });
        view->openWindow = [&windows](const QString& id) {
            if (id == u"main") windows.showDashboard();
        };
        return view;
    });
    app.setOpenSettings([&windows] { windows.showSettings(); });
    // The window's "Quit Vantorel" ends the application as the tray's item does.
    QObject::connect(&windows, &vantorel::WindowController::quitRequested, &app, &vantorel::VantorelApp::quit);
    // The main window shows the first-run flow until it is finished, then the dashboard.
    windows.setMainWindowSetup([&app, &defaults, &opener, &prefs, &sound](vantorel::DashboardWindow& window) {
        new vantorel::AppRootView(
            window, *app.model(), *app.calendar(), *app.account(), defaults, app.clock(), opener, prefs, sound);
    });
    // Until the flow is finished the main window opens at launch; afterwards the bell in the tray
    // is enough.
    if (!app.model()->onboarding().completed()) app.openMainWindow();
    return QApplication::exec();
}

int runVerb(int argc, char* argv[], const CommandLine::Command& command)
{
    // A command prints its own sentence and nothing else: the toolkit's warnings while the bus
    // connection winds down at exit are no concern of the user's.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { });
    // As given: where no bus is found, a relative runtime folder is named as the reason.
    const QProcessEnvironment given = QProcessEnvironment::systemEnvironment();
    RuntimeFolder::ignoreRelative();
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // A connection of its own, closed before the application object goes: the bus's thread then
    // has nothing left to do at exit.
    const QString connectionName = QStringLiteral("vantorel-command");
    struct Disconnect {
        QString name;
        ~Disconnect() { QDBusConnection::disconnectFromBus(name); }
    } disconnect { connectionName };
    // Found here, never by the bus library, which would start a bus of its own without one.
    const auto address = SessionBusAddress::find(given);
    AutomationClient client({
        .bus = address ? QDBusConnection::connectToBus(*address, connectionName) : QDBusConnection(connectionName),
        .noBusReason = address ? QString() : address.error(),
        .startApplication = [&address] {
            // Outlives this command: its output must not go to a terminal or pipe that closes
            // when the command ends. It joins the bus the command found.
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address.value_or(QString()));
            process.setProcessEnvironment(environment);
            process.setProgram(QCoreApplication::applicationFilePath());
            process.setStandardInputFile(QProcess::nullDevice());
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
            return process.startDetached();
        },
        // A running application with other settings is left alone.
        .settingsFolder = QFileInfo(UserDefaults::standardFilePath()).absolutePath(),
        .launchSocket = SingleInstance::defaultName(),
    });
    return client.run(command, out, err);
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine::Command command = CommandLine::parse(arguments);

    if (std::holds_alternative<CommandLine::Help>(command)) {
        QTextStream(stdout) << CommandLine::helpText();
        return CommandLine::success;
    }
    if (std::holds_alternative<CommandLine::Version>(command)) {
        QTextStream(stdout) << CommandLine::versionText();
        return CommandLine::success;
    }
    if (const auto* error = std::get_if<CommandLine::UsageError>(&command)) {
        QTextStream(stderr) << CommandLine::errorLine(error->message)
                            << "Try \"vantorel --help\" for more information.\n";
        return CommandLine::usage;
    }
    if (std::holds_alternative<CommandLine::Launch>(command)) {
        RuntimeFolder::ignoreRelative();
        FreedMemory::shareFewPools();
        DescriptorLimit::raise();
        return runApplication(argc, argv);
    }
    return runVerb(argc, argv, command);
}
