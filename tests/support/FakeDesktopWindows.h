/*
 * Stands in for the window manager in tests: presentPanel places a panel on the given screen's
 * frame and shows it, and every other call is recorded. makeKey marks the fake active, and
 * activate hands focus to the given application and clears that flag, so isActive reports which
 * side asked last.
 */
#pragma once

#include "platform/DesktopWindows.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace vantorel::test {

// Records what the alert asks of the window manager; panels are shown as plain windows.
class FakeDesktopWindows final : public DesktopWindows {
public:
    struct Presented {
        // A QPointer, so an entry whose panel was deleted later reads as null.
        QPointer<QWidget> panel;
        QString screen;
    };

    void presentPanel(QWidget* panel, const ScreenInfo& screen) override
    {
        panel->setGeometry(screen.frame);
        panel->show();
        presented.append({ panel, screen.name });
    }
    void makeKey(QWidget* panel) override
    {
        keyPanel = panel;
        active = true;
    }
    std::optional<Application> frontmostApplication() const override { return frontmost; }
    bool isActive() const override { return active; }
    void activate(const Application& application) override
    {
        activated.append(application);
        // Focus has gone to another application, so the panel's side is no longer active.
        active = false;
    }

    QList<Presented> presented;
    QPointer<QWidget> keyPanel;
    std::optional<Application> frontmost;
    bool active = false;
    QList<Application> activated;
};

} // namespace vantorel::test
