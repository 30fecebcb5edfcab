/*
 * Shows one queued alert at a time, as a panel on each selected display, with sound, optional
 * auto-dismiss and an application-wide key filter. enqueue feeds the queue and calls showNext when
 * the screen is empty. showNext takes the next occurrence, builds panels and starts the effects.
 * dismiss reports the alert, tears everything down, then shows the next alert or restores the
 * earlier application. Callbacks handed to panels capture a copy of the alert and a QPointer to
 * the overlay, and check isStillCurrent before acting. Joining a meeting can step aside, removing
 * the panels, and come back if the opening fails.
 */
#include "alert/AlertOverlay.h"

#include "alert/AlertControlsSettings.h"
#include "alert/AlertInteractionState.h"
#include "alert/AlertPanel.h"
#include "alert/AlertTicker.h"
#include "engine/ConferenceLinks.h"
#include "platform/Clock.h"
#include "platform/ResourceBundle.h"
#include "platform/SettingsKeys.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>
#include <array>

namespace vantorel {

namespace {

// Until the shortcut delay has passed these keys could press a button by accident.
constexpr std::array delayedKeys { Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter };

} // namespace

// The ticker is parented to the overlay and is deleted with it. Screen changes only schedule a
// rebuild.
AlertOverlay::AlertOverlay(const Clock& clock, UserDefaults& defaults, Services services, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_defaults(defaults)
    , m_services(services)
    , m_interaction(std::make_shared<AlertInteractionState>())
    , m_ticker(new AlertTicker(clock, this))
{
    connect(&m_services.screens, &Screens::changed, this, &AlertOverlay::scheduleRebuildForScreens);
}

AlertOverlay::~AlertOverlay()
{
    // The filter is removed first so the application stops sending key events to this object.
    // Panels still listed are deleted at once.
    removeKeyMonitor();
    for (AlertPanel* panel : std::as_const(m_panels))
        delete panel;
}

void AlertOverlay::enqueue(const AlertOccurrence& occurrence)
{
    // A repeat of the occurrence already on screen is ignored; anything else goes to the queue.
    if (m_current && m_current->occurrenceKey() == occurrence.occurrenceKey()) return;
    m_queue.enqueue(occurrence);
    if (m_current) return;
    // Recorded only when starting from an empty screen, so focus goes back to the application that
    // was in front before the first alert.
    m_previousApplication = m_services.windows.frontmostApplication();
    showNext();
}

void AlertOverlay::showNext()
{
    const TimePoint now = m_clock.now();
    // When the queue yields nothing, m_current becomes empty and nothing is shown. The step-aside
    // flag is cleared either way.
    m_current = m_queue.next(now);
    m_steppedAside = false;
    if (!m_current) return;
    // Each alert gets a fresh state, so a break or completion from the previous alert does not
    // show on this one.
    m_interaction = std::make_shared<AlertInteractionState>();
    // With a delay of 1.5 seconds, Return, Space and Enter are swallowed for 1.5 seconds after the
    // alert appears.
    m_shortcutReadyAt = now + AlertControlsSettings::shortcutDelay(m_defaults);

    m_activeScreen.reset();
    const QList<ScreenInfo> screens = m_services.screens.screens();
    const QPoint pointer = m_services.screens.pointer();
    // The active screen is the one under the pointer, or else the first.
    for (const ScreenInfo& screen : screens)
        if (screen.frame.contains(pointer)) {
            m_activeScreen = screen.name;
            break;
        }
    if (!m_activeScreen && !screens.isEmpty()) m_activeScreen = screens.first().name;

    rebuild();
    m_ticker->start();

    // Only a stored false silences: a missing value or one of another type plays.
    if (m_defaults.value(UserSettings::soundEnabled)) {
        m_playingSound = AlertControlsSettings::sound(m_defaults, m_clock, m_services.sound, ResourceBundle::main());
        if (m_playingSound) m_playingSound->play();
    }

    if (m_defaults.value(UserSettings::alertAutoDismissEnabled)) {
        const double seconds = AlertControlsSettings::dismissSeconds(m_defaults);
        if (seconds > 0) {
            // The task holds a copy and a weak pointer. It dismisses only if that same occurrence
            // is still shown and no reminder completion is under way.
            QPointer<AlertOverlay> self(this);
            const AlertOccurrence shown = *m_current;
            m_dismissTask = m_clock.after(seconds, [self, shown] {
                if (!self) return;
                self->m_dismissTask.reset();
                if (self->isStillCurrent(shown) && !self->m_interaction->completingReminder())
                    self->dismiss(true);
            });
        }
    }
    installKeyMonitor();
}

QList<ScreenInfo> AlertOverlay::selectedScreens() const
{
    const QList<ScreenInfo> screens = m_services.screens.screens();
    if (screens.isEmpty()) return {};
    const QString choice = m_defaults.value(UserSettings::alertDisplay);
    // "main" gives the first screen, "active" the screen recorded in showNext (or the first if it
    // is gone), and any other value every screen.
    if (choice == u"main") return { screens.first() };
    if (choice == u"active") {
        for (const ScreenInfo& screen : screens)
            if (m_activeScreen && screen.name == *m_activeScreen) return { screen };
        return { screens.first() };
    }
    return screens;
}

void AlertOverlay::closePanels()
{
    // Panels may be closing from inside their own button or key handler: delete them later.
    for (AlertPanel* panel : std::as_const(m_panels)) {
        // Hidden now, so the panels vanish at once even though deletion waits.
        panel->hide();
        panel->deleteLater();
    }
    m_panels.clear();
}

void AlertOverlay::rebuild()
{
    // Cleared so that a screen-change rebuild already queued does not run again.
    m_rebuildPending = false;
    closePanels();
    // Out of the way of a meeting's application that is starting: no panels until it is known.
    if (!m_current || m_steppedAside) return;
    const TimePoint now = m_clock.now();
    const QList<ScreenInfo> screens = selectedScreens();
    DesktopWindows& desktop = m_services.windows;
    for (const ScreenInfo& screen : screens) {
        auto* panel = new AlertPanel(inputs(), now, screen.name);
        // The ticker drives a repaint of each panel's view.
        connect(m_ticker, &AlertTicker::ticked, panel->view(), &OverlayView::update);
        desktop.presentPanel(panel, screen);
        m_panels.append(panel);
    }
    // Panels are appended in screen order, so the screen index is the panel index. The bound check
    // covers the 0 that keyPanel returns for an empty list.
    const qsizetype key = keyPanel(screens);
    if (key < m_panels.size()) desktop.makeKey(m_panels[key]);
}

qsizetype AlertOverlay::keyPanel(const QList<ScreenInfo>& screens) const
{
    const QPoint pointer = m_services.screens.pointer();
    // Returns 0 when the pointer is on no selected screen; with "main" and the pointer on a second
    // display, for example.
    for (qsizetype i = 0; i < screens.size(); ++i)
        if (screens[i].frame.contains(pointer)) return i;
    return 0;
}

OverlayView::Inputs AlertOverlay::inputs()
{
    QPointer<AlertOverlay> self(this);
    const AlertOccurrence copy = *m_current;
    OverlayView::Inputs result;
    result.alert = copy;
    result.clock = &m_clock;
    result.defaults = &m_defaults;
    result.prefs = &m_services.prefs;
    result.material = &m_services.material;
    result.sound = &m_services.sound;
    // The count is a snapshot taken at rebuild time.
    result.pendingCount = m_queue.count();
    result.dismiss = [self] {
        if (self) self->dismiss(true);
    };
    result.join = [self, copy, &opener = m_services.opener](Url url) { return join(self, opener, copy, std::move(url)); };
    result.snooze = [self, copy](qint64 minutes) {
        // Minutes outside 1 to 1440 are ignored.
        if (!self || !self->isStillCurrent(copy) || minutes < 1 || minutes > 1440) return;
        if (self->onSnooze) self->onSnooze(copy, minutes);
        // Checked again because the callback may have destroyed the overlay.
        if (self) self->dismiss(true);
    };
    // Left empty when there is no handler.
    if (onSnoozeUntil)
        result.snoozeUntil = [self, copy](TimePoint until) {
            // The time must be strictly later than now.
            if (!self || !self->isStillCurrent(copy) || !(until > self->m_clock.now())
                || !self->onSnoozeUntil)
                return;
            self->onSnoozeUntil(copy, until);
            if (self) self->dismiss(true);
        };
    if (onCompleteReminder) result.completeReminder = [self, copy] { return completeReminder(self, copy); };
    result.shortcutReadyAt = m_shortcutReadyAt;
    result.interaction = m_interaction;
    // Opening the sound settings stops the alert's sound.
    result.onConfigureSound = [self] {
        if (self) self->stopSound();
    };
    // Starting a break cancels the auto-dismiss, so the alert stays on screen.
    result.onStartBreak = [self] {
        if (self) self->m_dismissTask.reset();
    };
    return result;
}

QCoro::Task<Fallible<>> AlertOverlay::join(QPointer<AlertOverlay> overlay, UrlOpener& opener, AlertOccurrence copy, Url url)
{
    // Only links that are safe to offer are ever opened, whatever the view passes.
    const std::optional<Url> safe = ConferenceLinks::safeMeetingURL(url);
    if (!safe) co_return std::unexpected(QStringLiteral("It is not a meeting link that can be opened safely."));
    // The join controls wait on every display while the desktop starts the application; once it
    // is at work the alert makes way for its window, and goes when the opening is known to work.
    const std::shared_ptr<AlertInteractionState> state = overlay ? overlay->m_interaction : nullptr;
    if (state) state->setOpeningLink(true);
    // Named, not a temporary inside co_await: GCC 12 mishandles those.
    UrlOpener::Started started = [overlay, copy] {
        // Steps aside only if this occurrence is still the one shown.
        if (overlay && overlay->isStillCurrent(copy)) overlay->stepAside();
    };
    const Fallible<> opened = co_await opener.open(*safe, std::move(started));
    if (state) state->setOpeningLink(false);
    // The opener answers later; by then another alert may be on screen, which stays.
    if (!overlay || !overlay->isStillCurrent(copy)) co_return opened;
    // On success the alert leaves without restoring focus, so the meeting's application keeps it.
    // On failure after stepping aside, the panels return with the reason.
    if (opened)
        overlay->dismiss(false);
    else if (overlay->m_steppedAside)
        overlay->comeBack(*safe, opened.error());
    co_return opened;
}

void AlertOverlay::stepAside()
{
    // Repeat calls do nothing. m_current is kept, so isStillCurrent still matches this alert.
    if (m_steppedAside) return;
    m_steppedAside = true;
    stopPresentationEffects();
    removeKeyMonitor();
    closePanels();
}

void AlertOverlay::comeBack(const Url& link, const QString& reason)
{
    // Only the panels and the key filter return; the sound and auto-dismiss stopped by stepAside
    // stay stopped.
    m_steppedAside = false;
    rebuild();
    installKeyMonitor();
    // Said on the panel that holds the keyboard: the application quit before it opened the meeting.
    const qsizetype key = keyPanel(selectedScreens());
    if (key < m_panels.size()) m_panels[key]->view()->showJoinFailure(link, reason);
}

QCoro::Task<bool> AlertOverlay::completeReminder(QPointer<AlertOverlay> overlay, AlertOccurrence copy)
{
    if (!overlay) co_return false;
    const std::shared_ptr<AlertInteractionState> state = overlay->m_interaction;
    // A completion already under way blocks a second one.
    if (state->completingReminder()) co_return false;
    if (!overlay->isStillCurrent(copy) || !overlay->onCompleteReminder) co_return false;
    state->setCompletingReminder(true);
    // Copied, so the callback outlives the overlay while it is awaited.
    const auto callback = overlay->onCompleteReminder;
    const bool completed = co_await callback(copy);
    // The state is held by a shared pointer, so this works even if the overlay is gone.
    state->setCompletingReminder(false);
    if (completed && overlay && overlay->isStillCurrent(copy)) overlay->dismiss(true);
    co_return completed;
}

bool AlertOverlay::isStillCurrent(const AlertOccurrence& copy) const
{
    return m_current && m_current->occurrenceKey() == copy.occurrenceKey();
}

void AlertOverlay::stopSound()
{
    if (m_playingSound) m_playingSound->stop();
    m_playingSound.reset();
}

void AlertOverlay::stopPresentationEffects()
{
    m_dismissTask.reset();
    stopSound();
}

void AlertOverlay::dismiss(bool restoreFocus)
{
    // The effects stop and the alert is reported before the panels close and m_current clears.
    stopPresentationEffects();
    if (m_current && onDismiss) {
        const AlertOccurrence leaving = *m_current;
        onDismiss(leaving);
    }
    closePanels();
    m_current.reset();
    removeKeyMonitor();
    // showNext may set m_current again; focus is only restored when nothing else is left to show.
    if (!m_queue.isEmpty()) showNext();
    if (m_current) return;
    m_ticker->stop();
    DesktopWindows& desktop = m_services.windows;
    // Skipped when this process was the application in front, when the desktop isn't active, or
    // when restoreFocus is false.
    if (restoreFocus && desktop.isActive() && m_previousApplication
        && m_previousApplication->processId != QCoreApplication::applicationPid())
        desktop.activate(*m_previousApplication);
    m_previousApplication.reset();
}

void AlertOverlay::reconcileScheduled(const QList<AlertOccurrence>& occurrences)
{
    // The predicate passed to the queue excludes previews.
    m_queue.reconcile(occurrences, [](const AlertOccurrence& item) { return !item.isPreview(); });
    // A preview on screen, or no alert, is left as it is.
    if (!m_current || m_current->isPreview()) return;
    const QString key = m_current->occurrenceKey();
    const auto found = std::find_if(occurrences.begin(), occurrences.end(),
        [&key](const AlertOccurrence& occurrence) { return occurrence.occurrenceKey() == key; });
    // A scheduled alert missing from the new list is dismissed. A changed one replaces the current
    // copy, and the panels are rebuilt.
    if (found == occurrences.end()) {
        dismiss(true);
    } else if (*found != *m_current) {
        m_current = *found;
        rebuild();
    }
}

void AlertOverlay::hideAll()
{
    // Clears everything without calling onDismiss and without restoring focus; every sound player
    // is stopped, not only this overlay's.
    stopPresentationEffects();
    AlertSoundPlayer::stopAll();
    m_queue.removeAll();
    closePanels();
    m_current.reset();
    removeKeyMonitor();
    m_previousApplication.reset();
    m_ticker->stop();
}

void AlertOverlay::scheduleRebuildForScreens()
{
    // Several screen changes before the deferred call are merged into one rebuild.
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    // After the windowing system has finished moving windows off a display that went away.
    QTimer::singleShot(0, this, [this] {
        // The flag may already have been cleared by a rebuild in the meantime.
        if (m_rebuildPending && m_current) rebuild();
        m_rebuildPending = false;
    });
}

void AlertOverlay::installKeyMonitor()
{
    // Guards against installing twice and against having no application object.
    if (m_keyMonitor || !qApp) return;
    qApp->installEventFilter(this);
    m_keyMonitor = true;
}

void AlertOverlay::removeKeyMonitor()
{
    if (!m_keyMonitor) return;
    if (qApp) qApp->removeEventFilter(this);
    m_keyMonitor = false;
}

// The application filter sees both widgets and QWindow objects, so both are matched to the panels.
bool AlertOverlay::isPanelWindow(QObject* object) const
{
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        QWidget* window = widget->window();
        return std::any_of(
            m_panels.begin(), m_panels.end(), [window](AlertPanel* panel) { return panel == window; });
    }
    if (auto* window = qobject_cast<QWindow*>(object))
        return std::any_of(m_panels.begin(), m_panels.end(),
            [window](AlertPanel* panel) { return panel->windowHandle() == window; });
    return false;
}

bool AlertOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // Other event types, and keys aimed outside the panels, pass through.
    if (event->type() != QEvent::KeyPress || !isPanelWindow(watched)) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Escape dismisses at any time, even before the shortcut delay has passed.
    if (key == Qt::Key_Escape) {
        dismiss(true);
        return true;
    }
    const bool delayed = std::find(delayedKeys.begin(), delayedKeys.end(), key) != delayedKeys.end();
    // Return, Space and Enter are swallowed until the delay has passed. After that, and for any
    // other key, the event goes on to the panel.
    return delayed && m_clock.now() < m_shortcutReadyAt;
}

} // namespace vantorel
