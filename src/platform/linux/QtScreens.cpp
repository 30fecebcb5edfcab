/*
 * Reports Qt's screens, listing the usable ones with the primary first, and the cursor position.
 * Emits changed when a screen is added or removed, when a screen's geometry changes, or when the
 * primary screen changes.
 */
#include "platform/linux/QtScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace vantorel {

QtScreens::QtScreens(QObject* parent)
    : Screens(parent)
{
    // With no QGuiApplication nothing is connected, and screens() returns an empty list.
    if (!qGuiApp) return;
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // A new screen's geometry is watched before listeners hear of it.
        watch(screen);
        emit changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &Screens::changed);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &Screens::changed);
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

void QtScreens::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &Screens::changed);
}

QList<ScreenInfo> QtScreens::screens() const
{
    QList<ScreenInfo> result;
    if (!qGuiApp) return result;
    // With every monitor gone the platform may keep a placeholder screen; its geometry is empty,
    // and nothing can be shown on it.
    QScreen* primary = QGuiApplication::primaryScreen();
    // The primary screen leads the list; the others follow in Qt's order.
    if (primary && !primary->geometry().isEmpty()) result.append({ primary->name(), primary->geometry() });
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary && !screen->geometry().isEmpty())
            result.append({ screen->name(), screen->geometry() });
    return result;
}

QPoint QtScreens::pointer() const
{
    return QCursor::pos();
}

// Matches names exactly; unlike screens(), this also finds screens with empty geometry.
QScreen* QtScreens::screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name) return screen;
    return nullptr;
}

} // namespace vantorel
