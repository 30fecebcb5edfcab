#pragma once

#include "platform/DesktopWindows.h"

namespace vantorel {

// Panels and focus through Qt, with the extended window-manager hints on X11 (every desktop,
// no task-bar entry, the active window). On Wayland the compositor decides: panels go full
// screen on their output and the focus is not handed back.
class LinuxDesktopWindows final : public DesktopWindows {
public:
    void presentPanel(QWidget* panel, const ScreenInfo& screen) override;
    void makeKey(QWidget* panel) override;
    std::optional<Application> frontmostApplication() const override;
    bool isActive() const override;
    void activate(const Application& application) override;
};

} // namespace vantorel
