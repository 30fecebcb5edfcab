#pragma once

#include "alert/OverlayView.h"
#include "engine/AlertQueue.h"
#include "platform/Clock.h"
#include "platform/DesktopWindows.h"
#include "platform/Screens.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantorel {

class AlertInteractionState;
class AlertPanel;
class AlertSoundPlayer;
class AlertTicker;
class DisplayPrefs;
class SoundDevice;
class UrlOpener;
class WindowMaterial;

// Turns queued occurrences into full-screen alerts: one alert at a time, one panel per chosen
// display, with its sound, the keyboard, the optional auto-dismiss and the focus handed back when
// the last alert of a chain leaves. The user's answers go out through the four callbacks.
class AlertOverlay : public QObject {
    Q_OBJECT
public:
    // The desktop the alert is shown on; each outlives the overlay.
    struct Services {
        Screens& screens;
        DesktopWindows& windows;
        UrlOpener& opener;
        DisplayPrefs& prefs;
        WindowMaterial& material;
        // Plays the alert's sound.
        SoundDevice& sound;
    };

    // Reads the time of day from `clock` and the alert settings from `defaults`; both must outlive
    // the overlay.
    AlertOverlay(const Clock& clock, UserDefaults& defaults, Services services, QObject* parent = nullptr);
    ~AlertOverlay() override;

    std::function<void(const AlertOccurrence&)> onDismiss;
    std::function<void(const AlertOccurrence&, qint64 minutes)> onSnooze;
    std::function<void(const AlertOccurrence&, TimePoint until)> onSnoozeUntil;
    std::function<QCoro::Task<bool>(AlertOccurrence)> onCompleteReminder;

    // Shows the occurrence now when nothing is on screen, else after those waiting before it.
    void enqueue(const AlertOccurrence& occurrence);
    // Follows the scheduled occurrences that may still be shown; previews are left alone.
    void reconcileScheduled(const QList<AlertOccurrence>& occurrences);
    // Draws the current alert again on the displays chosen now.
    void rebuild();
    // Removes everything at once and silently.
    void hideAll();

    std::optional<AlertOccurrence> currentOccurrence() const { return m_current; }

    // What is on screen, for the application's checks and for tests.
    const QList<AlertPanel*>& panels() const { return m_panels; }
    const AlertQueue& queue() const { return m_queue; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNext();
    QList<ScreenInfo> selectedScreens() const;
    // The panel that takes the keyboard: the one under the pointer, else the first.
    qsizetype keyPanel(const QList<ScreenInfo>& screens) const;
    void closePanels();
    void stopSound();
    void stopPresentationEffects();
    void dismiss(bool restoreFocus);
    // Takes the panels away while a meeting's application starts, and brings them back, saying
    // that `link` did not open and why, when it quit with an error.
    void stepAside();
    void comeBack(const Url& link, const QString& reason);
    bool isStillCurrent(const AlertOccurrence& copy) const;
    bool isPanelWindow(QObject* object) const;
    void installKeyMonitor();
    void removeKeyMonitor();
    void scheduleRebuildForScreens();
    OverlayView::Inputs inputs();

    static QCoro::Task<Fallible<>> join(QPointer<AlertOverlay> overlay, UrlOpener& opener, AlertOccurrence copy, Url url);
    static QCoro::Task<bool> completeReminder(QPointer<AlertOverlay> overlay, AlertOccurrence copy);

    const Clock& m_clock;
    UserDefaults& m_defaults;
    Services m_services;
    QList<AlertPanel*> m_panels;
    AlertQueue m_queue;
    std::optional<AlertOccurrence> m_current;
    bool m_keyMonitor = false;
    std::optional<DesktopWindows::Application> m_previousApplication;
    TimePoint m_shortcutReadyAt = -1e300;
    std::unique_ptr<Clock::Timer> m_dismissTask;
    std::shared_ptr<AlertSoundPlayer> m_playingSound;
    std::optional<QString> m_activeScreen;
    std::shared_ptr<AlertInteractionState> m_interaction;
    AlertTicker* m_ticker;
    bool m_rebuildPending = false;
    bool m_steppedAside = false;
};

} // namespace vantorel
