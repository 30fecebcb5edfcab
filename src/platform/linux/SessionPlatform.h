#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

namespace vantorel {

// Which Qt platform the application runs on in this session, chosen before the application
// object exists. On a Wayland desktop that also runs XWayland the application is an X11 client:
// there the window manager keeps the alert above every window and on every workspace and lets it
// take the keyboard (mutter and KWin both do), while a native Wayland window can only ask to be
// full screen on its output and stays behind on the other workspaces. Without XWayland the
// native Wayland full screen per output is what remains. A platform the user chose is kept.
class SessionPlatform {
public:
    // The platform to use, or empty to leave Qt's own choice.
    static QByteArray choose(const QProcessEnvironment& environment);
    // Sets QT_QPA_PLATFORM from `choose` for this process.
    static void apply();
};

} // namespace vantorel
