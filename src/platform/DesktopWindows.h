#pragma once

#include "platform/Screens.h"

#include <QtGlobal>
#include <optional>

class QWidget;

namespace vantorel {

// What the full-screen alert asks of the window manager: panels that cover one display each
// above everything else, the keyboard focus, and giving the focus back to the application the
// user was working in.
class DesktopWindows {
public:
    // The application that held the focus: its active window and process, as recorded then.
    struct Application {
        quint64 window = 0;
        qint64 processId = 0;

        bool operator==(const Application&) const = default;
    };

    virtual ~DesktopWindows() = default;

    // The desktop's, for the program's start to hand to what it builds.
    static DesktopWindows& standard();

    // Shows `panel`, a frameless top-level widget, above all other windows so that it covers
    // `screen` exactly, on every virtual desktop, without taking the keyboard focus.
    virtual void presentPanel(QWidget* panel, const ScreenInfo& screen) = 0;
    // Gives `panel` the keyboard focus; this activates the application.
    virtual void makeKey(QWidget* panel) = 0;
    // The application whose window has the focus now; none where the platform does not say.
    virtual std::optional<Application> frontmostApplication() const = 0;
    // True while one of this application's windows has the focus.
    virtual bool isActive() const = 0;
    // Gives the focus back to an application recorded before; nothing where not allowed.
    virtual void activate(const Application& application) = 0;
};

} // namespace vantorel
