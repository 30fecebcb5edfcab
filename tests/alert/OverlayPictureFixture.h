/*
 * Builds whole alert panels for the pictures. sample makes a fixed occurrence for each tone at a
 * given priority. panel puts an OverlayView inside a screen-sized translucent QWidget fed by the
 * fixture's fake clock and AlertFixture services. picture composes that panel over the sketched
 * desktop, and save writes it as a PNG. joinAnswer is read when panel is called, so a test sets it
 * before building the panel whose Join press should get that answer.
 */
#pragma once

#include "DesktopPicture.h"
#include "alert/AlertInteractionState.h"
#include "alert/NativeWindowMaterial.h"
#include "alert/OverlayView.h"
#include "support/AlertFixture.h"
#include "support/FakeClock.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace vantorel::test {

// Whole alerts as the desktop shows them, over a sample of each tone, for the pictures of alerts.
class OverlayPictureFixture : public AlertFixture {
protected:
    // Every sample and the fake clock share this time, so the offsets in sample count from the
    // moment the view is built.
    static constexpr TimePoint now = 800'000'000;

    static AlertOccurrence sample(AlertTone tone, AlertPriority priority)
    {
        const auto link = [](const char* text) { return *Url::parse(QString::fromUtf8(text)); };
        AlertOccurrence o;
        o.priority = priority;
        // Each tone fills different fields. Breaks carry a 300 s duration. The upcoming meeting
        // starts 245 s after now, with one join link and two more. The meeting starting now began
        // 130 s ago and has a single link.
        switch (tone) {
        case AlertTone::reminder:
            o.id = QStringLiteral("reminder:8C1F");
            o.title = QStringLiteral("Send the signed contract back to Dana");
            o.source = QStringLiteral("Reminders");
            o.date = now;
            break;
        case AlertTone::breakTime:
            o.id = QStringLiteral("break:chime:2A7E");
            o.title = QStringLiteral("Time to stand up and stretch");
            o.source = QStringLiteral("Break");
            o.date = now;
            o.breakDurationSeconds = 300;
            break;
        case AlertTone::upcoming:
            o.id = QStringLiteral("apple:77B3");
            o.title = QStringLiteral("Quarterly planning review");
            o.source = QStringLiteral("Work");
            o.date = now - 60;
            o.scheduledDate = now + 245;
            o.joinURL = link("https://meet.example.com/qpr-2026");
            o.joinURLs = QList<Url> { link("https://video.example.org/j/884213"), link("https://dial.example.net/room/12") };
            break;
        case AlertTone::startingNow:
            o.id = QStringLiteral("apple:19D0");
            o.title = QStringLiteral("Customer call: onboarding follow-up with the Northwind team");
            o.source = QStringLiteral("Sales");
            o.date = now - 200;
            o.scheduledDate = now - 130;
            o.joinURL = link("https://meet.example.com/northwind");
            break;
        }
        return o;
    }

    // A screen-sized panel holding the alert's view, as the overlay makes one for a screen.
    std::unique_ptr<QWidget> panel(const AlertOccurrence& alert, QSize size, qint64 pending = 0, bool openingLink = false)
    {
        OverlayView::Inputs inputs;
        inputs.alert = alert;
        inputs.pendingCount = pending;
        inputs.dismiss = [] {};
        // The answer is copied into the lambda here, so later changes to joinAnswer do not reach
        // this panel.
        inputs.join = [answer = joinAnswer](Url) -> QCoro::Task<Fallible<>> { co_return answer; };
        inputs.snooze = [](qint64) {};
        inputs.snoozeUntil = [](TimePoint) {};
        inputs.completeReminder = []() -> QCoro::Task<bool> { co_return true; };
        // Return stays unavailable until 2.3 s after now, so the footer shows its countdown.
        inputs.shortcutReadyAt = now + 2.3;
        inputs.interaction = std::make_shared<AlertInteractionState>();
        // Sets the interaction's opening-link flag from the caller's openingLink argument.
        inputs.interaction->setOpeningLink(openingLink);
        inputs.clock = &wall;
        inputs.defaults = &defaults;
        inputs.prefs = &prefs;
        inputs.material = &material;
        inputs.sound = &device;
        auto panel = std::make_unique<QWidget>();
        panel->setAttribute(Qt::WA_TranslucentBackground);
        // The panel owns the view as its Qt child, so the returned unique_ptr frees both.
        auto* view = new OverlayView(std::move(inputs), now, panel.get());
        panel->resize(size);
        view->resize(size);
        return panel;
    }

    // The panel shown over the desktop: frosted where the alert's backdrop holds a window material.
    static QImage picture(QWidget& panel)
    {
        // Only an alert whose backdrop created a NativeWindowMaterial gets the blurred wallpaper
        // behind it; the others sit on black.
        return DesktopPicture::compose(panel, panel.findChild<NativeWindowMaterial*>() != nullptr);
    }

    static void save(const QImage& image, const QString& name)
    {
        const QString path = DesktopPicture::folder() + QStringLiteral("/alert-") + name + QStringLiteral(".png");
        // On failure ASSERT returns from save only; the calling test keeps running.
        ASSERT_TRUE(image.save(path)) << path.toStdString();
    }

    FakeClock wall { now };
    // What a press of Join meeting hears back.
    Fallible<> joinAnswer;
};

} // namespace vantorel::test
