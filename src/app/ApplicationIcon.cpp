#include "app/ApplicationIcon.h"

#include <QGuiApplication>

static void loadApplicationResources()
{
    // The drawing lives in the tray's resources, beside the tray's glyphs.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(tray);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace vantorel::ApplicationIcon {

QIcon icon()
{
    loadApplicationResources();
    return QIcon::fromTheme(QStringLiteral("vantorel"), QIcon(QStringLiteral(":/application/vantorel.svg")));
}

void install()
{
    QGuiApplication::setWindowIcon(icon());
}

} // namespace vantorel::ApplicationIcon
