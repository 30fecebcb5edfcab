/*
 * Sets up an AlertOverlay for tests over three fake screens, with fake desktop windows and URL
 * opener plus the AlertFixture's preferences, material and sound device. Each dismiss and snooze
 * callback is recorded as a line in log. Helpers build reminder and meeting occurrences, reach a
 * panel's OverlayView or a named control in it, and list the screens the panels sit on. The
 * overlay is created in SetUp after the screens and clock are set, and destroyed in TearDown
 * before the base fixture.
 */
#pragma once

#include "alert/AlertInteractionState.h"
#include "alert/AlertOverlay.h"
#include "alert/AlertPanel.h"
#include "alert/AlertTicker.h"
#include "alert/OverlayView.h"
#include "platform/UserDefaults.h"
#include "support/AlertFixture.h"
#include "support/FakeClock.h"
#include "support/FakeDesktopWindows.h"
#include "support/FakeScreens.h"
#include "support/FakeUrlOpener.h"
#include "support/TestPrinters.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace vantorel::test {

// An answer the test gives later to an asynchronous callback.
class PendingAnswer : public QObject {
    Q_OBJECT
public:
    // Emits answered to whatever the test connected, so the test decides when an awaited callback
    // gets its answer.
    void give(bool value) { emit answered(value); }
signals:
    void answered(bool value);
};

inline Url url(const char* text)
{
    return *Url::parse(QString::fromUtf8(text));
}

// The overlay on three fake displays side by side, with the alert's platform services, a wall
// clock, the window manager and the URL opener all replaced.
class OverlayFixture : public AlertFixture {
protected:
    // The wall clock starts at this time, and snoozeUntil is logged relative to it.
    static constexpr TimePoint start = 800'000'000;

    void SetUp() override
    {
        AlertFixture::SetUp();
        // Three 1280×800 screens in a row at x = 0, 1280 and 2560.
        screens.set({ { QStringLiteral("DP-1"), QRect(0, 0, 1280, 800) },
            { QStringLiteral("DP-2"), QRect(1280, 0, 1280, 800) },
            { QStringLiteral("HDMI-1"), QRect(2560, 0, 1280, 800) } });
        // The pointer at (100, 100) lies on DP-1, the leftmost screen.
        screens.setPointer({ 100, 100 });
        clock().set(start);
        overlay = std::make_unique<AlertOverlay>(clock(), defaults,
            AlertOverlay::Services {
                .screens = screens,
                .windows = desktop,
                .opener = opener,
                .prefs = prefs,
                .material = material,
                .sound = device });
        overlay->onDismiss
            = [this](const AlertOccurrence& o) { log.append(QStringLiteral("dismiss ") + o.id); };
        overlay->onSnooze = [this](const AlertOccurrence& o, qint64 minutes) {
            log.append(QStringLiteral("snooze %1 %2").arg(o.id).arg(minutes));
        };
        overlay->onSnoozeUntil = [this](const AlertOccurrence& o, TimePoint until) {
            // Logged as an offset from start, so snoozing until start + 600 logs "snoozeUntil <id>
            // 600".
            log.append(QStringLiteral("snoozeUntil %1 %2").arg(o.id).arg(until - start));
        };
    }

    void TearDown() override
    {
        // The overlay goes first, then posted deferred deletes run. Widgets it scheduled with
        // deleteLater are thus destroyed before the base fixture tears down the services they were
        // built with.
        overlay.reset();
        flushDeletes();
        AlertFixture::TearDown();
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Moves the clock, running the timers that fall due.
    void advance(double seconds) { clock().advance(seconds); }

    static AlertOccurrence reminder(
        const QString& id, const QString& title = QStringLiteral("Water the plants"))
    {
        return AlertOccurrence {
            .id = id, .title = title, .date = start, .source = QStringLiteral("Reminder")
        };
    }

    // The alert date is 300 s before the event start. Only the first link goes to joinURL, and
    // joinURLs is set just when more links remain.
    static AlertOccurrence meeting(const QString& id, TimePoint eventStart, QList<Url> links = {})
    {
        AlertOccurrence o { .id = id,
            .title = QStringLiteral("Design review"),
            .date = eventStart - 300,
            .source = QStringLiteral("Work"),
            .scheduledDate = eventStart };
        if (!links.isEmpty()) {
            o.joinURL = links.takeFirst();
            if (!links.isEmpty()) o.joinURLs = links;
        }
        return o;
    }

    // at() requires the panel index to exist.
    OverlayView* view(qsizetype panel = 0) const { return overlay->panels().at(panel)->view(); }

    template <typename T = QPushButton> T* control(const char* name, qsizetype panel = 0) const
    {
        // Looks up a descendant by object name and yields nullptr when none of that type and name
        // exists.
        return view(panel)->findChild<T*>(QString::fromLatin1(name));
    }

    QStringList panelScreens() const
    {
        QStringList names;
        for (AlertPanel* panel : overlay->panels())
            names.append(panel->screenName());
        return names;
    }

    FakeScreens screens;
    FakeDesktopWindows desktop;
    FakeUrlOpener opener;
    std::unique_ptr<AlertOverlay> overlay;
    QStringList log;
};

} // namespace vantorel::test
