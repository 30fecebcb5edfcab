#pragma once

#include "platform/KeyGrabber.h"

#include <QHash>
#include <QSet>

class QSocketNotifier;
struct xcb_connection_t;

namespace vantorel {

// Global shortcuts on an X11 display: passive key grabs on the root window through a connection
// of its own. Each combination is grabbed with every state of Caps Lock and Num Lock; a grab that
// another client holds (BadAccess) is the system's refusal. Registrations of the same combination
// share one grab, released with the last of them. Auto-repeated presses are left out.
class X11KeyGrabber : public KeyGrabber {
    Q_OBJECT
public:
    // `display` as for xcb_connect; empty means $DISPLAY.
    explicit X11KeyGrabber(QString display = {}, QObject* parent = nullptr);
    ~X11KeyGrabber() override;

    bool install() override;
    void remove() override;
    std::optional<quint64> registerHotKey(
        quint32 keyCode, quint32 modifiers, quint32 signature, quint32 id, const QString& description) override;
    void unregisterHotKey(quint64 reference) override;

    // The X11 modifier mask for a stored mask (Command is Super, Option is Alt).
    quint16 x11Modifiers(quint32 modifiers) const;

private:
    struct Registration {
        quint8 keycode;
        quint16 mask;
        quint32 signature;
        quint32 id;
    };
    using Combination = QPair<quint8, quint16>;

    bool grab(quint8 keycode, quint16 mask);
    void ungrab(quint8 keycode, quint16 mask);
    void readEvents();
    void keyPressed(quint8 keycode, quint16 state);
    void disconnect();

    QString m_display;
    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    QSocketNotifier* m_notifier = nullptr;
    quint16 m_superMask = 0x40;
    quint16 m_altMask = 0x08;
    quint16 m_numLockMask = 0x10;
    QHash<quint64, Registration> m_registrations;
    QHash<Combination, int> m_grabCounts;
    QSet<quint8> m_held;
    quint64 m_nextReference = 1;
};

} // namespace vantorel
