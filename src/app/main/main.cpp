#include "app/AppModel.h"
#include "app/VantorelApp.h"
#include "dashboard/WindowController.h"
#include "platform/UserDefaults.h"
#include "platform/DisplayPrefs.h"
#include "ui/KitLook.h"
#include "platform/linux/SessionPlatform.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    vantorel::SessionPlatform::apply();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantorel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vantorel"));
    QApplication::setDesktopFileName(QStringLiteral("vantorel"));

    vantorel::VantorelApp app;
    if (!app.start(QApplication::arguments().mid(1))) return 0;

    // The kit draws its borders from the desktop's contrast setting.
    auto& prefs = vantorel::DisplayPrefs::standard();
    auto& environment = vantorel::KitEnvironment::standard();
    environment.setIncreasedContrast(prefs.increasedContrast());
    QObject::connect(&prefs, &vantorel::DisplayPrefs::increasedContrastChanged, &environment,
        &vantorel::KitEnvironment::setIncreasedContrast);

    vantorel::WindowController windows(*app.model(), vantorel::UserDefaults::standard());
    QObject::connect(&app, &vantorel::VantorelApp::activationTokenReceived, &windows,
        &vantorel::WindowController::setActivationToken);
    return QApplication::exec();
}
