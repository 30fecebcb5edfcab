#pragma once

#include <QObject>

namespace vantorel {

// What the desktop tells the application about the machine's life: sleep and wake, screens
// sleeping (lock, screensaver), the user's session leaving or regaining the front, the wall
// clock being set, the system's time zone changing, screens coming and going, and a request to
// quit. Signals are emitted on the main thread. Tests emit them directly.
class PlatformEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Called once the application has saved its state after `willSleep`; the machine may sleep.
    virtual void sleepPrepared() { }

signals:
    void willSleep();
    void didWake();
    void screensDidSleep();
    void screensDidWake();
    void sessionDidResignActive();
    void sessionDidBecomeActive();
    void clockChanged();
    // The system's zone is read afresh from here on.
    void timeZoneChanged();
    void screensChanged();
    void terminateRequested();
};

} // namespace vantorel
