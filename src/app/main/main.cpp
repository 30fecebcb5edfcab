#include "app/VantorelApp.h"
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
    return QApplication::exec();
}
