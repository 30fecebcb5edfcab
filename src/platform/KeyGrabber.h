#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace vantorel {

// System-wide key combinations that reach this application while any other one has the focus.
// Combinations are given as stored: a key code of the standard keyboard layout (0 to 127, one
// code per key position) and a modifier mask (Command 0x0100, Shift 0x0200, Option 0x0800,
// Control 0x1000). A registration carries a signature and an identifier that come back with each
// press. Main thread only.
class KeyGrabber : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 commandKey = 0x0100;
    static constexpr quint32 shiftKey = 0x0200;
    static constexpr quint32 optionKey = 0x0800;
    static constexpr quint32 controlKey = 0x1000;

    using QObject::QObject;
    ~KeyGrabber() override = default;

    // The grabber of this session: X11 key grabs, the desktop's shortcuts portal on Wayland, or
    // one whose `install()` fails where neither exists.
    static std::unique_ptr<KeyGrabber> standard();

    // Starts receiving presses; false when this session offers no global shortcuts.
    virtual bool install() = 0;
    // Stops receiving presses and releases every registration.
    virtual void remove() = 0;
    // Registers a combination; gives a reference for `unregisterHotKey`, or nothing when the
    // system refuses it (taken by another application, or no such key here).
    // `description` says what the combination does, for a desktop that lists it.
    virtual std::optional<quint64> registerHotKey(
        quint32 keyCode, quint32 modifiers, quint32 signature, quint32 id, const QString& description) = 0;
    virtual void unregisterHotKey(quint64 reference) = 0;

signals:
    // A registered combination was pressed (auto-repeat left out).
    void pressed(quint32 signature, quint32 id);
};

} // namespace vantorel
