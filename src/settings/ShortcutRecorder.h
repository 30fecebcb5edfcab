#pragma once

#include "app/GlobalShortcuts.h"

#include <QWidget>
#include <functional>
#include <optional>

class QKeyEvent;

namespace vantorel {

class KeyboardLayout;

// A field that turns the next key press into a shortcut binding. It takes the keyboard focus as
// soon as it is shown and keeps every combination from the application's own shortcuts while it
// has the focus. Escape alone is left to the window (the sheet's Cancel).
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    static inline const QString waitingText = QStringLiteral("Waiting for shortcut…");

    // Presses are read in `layout`, the desktop's keyboard; it must outlive the recorder.
    explicit ShortcutRecorder(const KeyboardLayout& layout, QWidget* parent = nullptr);

    std::function<void(const ShortcutBinding&)> receive;

    // The binding a press makes: none for a modifier key on its own, for Escape without Control,
    // Alt or Super, and for a key that has no stored key code.
    static std::optional<ShortcutBinding> bindingFor(const QKeyEvent& event, const KeyboardLayout& layout);
    // The name of the key with that stored code, as the label shows it.
    static QString keyName(quint32 keyCode, const QKeyEvent& event, const KeyboardLayout& layout);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const KeyboardLayout& m_layout;
};

} // namespace vantorel
