/*
 * Records a key combination as a shortcut binding. It takes focus when shown and claims shortcut
 * overrides, so application shortcuts reach keyPressEvent. Each press that is not an auto-repeat
 * becomes a binding, which is passed to the receive callback. bindingFor combines the layout's key
 * code for the scan code with KeyGrabber modifier flags and a label built by keyName. A plain
 * Escape is passed on untouched so the enclosing window can handle it.
 */
#include "settings/ShortcutRecorder.h"

#include "platform/KeyGrabber.h"
#include "platform/KeyboardLayout.h"
#include "ui/KitLook.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace vantorel {

namespace {

constexpr quint32 escapeCode = 53;

// Lock keys count as modifiers too, so pressing one alone records nothing and the recorder keeps
// waiting.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// Escape that the window should get: without Control, Alt or Super.
bool isPlainEscape(const QKeyEvent& event)
{
    // Shift does not count against it: Shift+Escape is still a plain Escape.
    return event.key() == Qt::Key_Escape
        && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

ShortcutRecorder::ShortcutRecorder(const KeyboardLayout& layout, QWidget* parent)
    : QWidget(parent)
    , m_layout(layout)
{
    setObjectName(QStringLiteral("shortcutRecorder"));
    setAccessibleName(QStringLiteral("Keyboard shortcut recorder"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(44);
}

QSize ShortcutRecorder::sizeHint() const
{
    return { 300, 44 };
}

QString ShortcutRecorder::keyName(quint32 keyCode, const QKeyEvent& event, const KeyboardLayout& layout)
{
    // Key codes in this switch get a fixed symbol or word, whatever the layout types for them.
    switch (keyCode) {
    case 36: return QStringLiteral("↩");
    case 48: return QStringLiteral("⇥");
    case 49: return QStringLiteral("Space");
    case 51: return QStringLiteral("⌫");
    case escapeCode: return QStringLiteral("⎋");
    case 123: return QStringLiteral("←");
    case 124: return QStringLiteral("→");
    case 125: return QStringLiteral("↓");
    case 126: return QStringLiteral("↑");
    default: break;
    }
    // What the key types in the user's layout, not what the held modifiers made of it.
    const QString typed = layout.unmodifiedText(event.nativeScanCode()).trimmed();
    if (!typed.isEmpty()) return typed.toUpper();
    // Where the layout cannot be read: the key as the toolkit names it from the same layout.
    const QString named = QKeySequence(event.key()).toString(QKeySequence::NativeText);
    // Key_unknown is refused even when the toolkit names it, which leaves the numeric label built
    // from the key code.
    if (!named.isEmpty() && event.key() != Qt::Key_unknown) return named.toUpper();
    return QStringLiteral("Key %1").arg(keyCode);
}

std::optional<ShortcutBinding> ShortcutRecorder::bindingFor(const QKeyEvent& event, const KeyboardLayout& layout)
{
    // No binding is made for a modifier pressed alone, a plain Escape, or a scan code the layout
    // cannot map to a key code.
    if (isModifierKey(event.key()) || isPlainEscape(event)) return std::nullopt;
    const auto keyCode = layout.keyCode(event.nativeScanCode());
    if (!keyCode) return std::nullopt;
    quint32 modifiers = 0;
    QString prefix;
    // The prefix order is fixed as Ctrl, Alt, Shift, Super, whatever order the keys were pressed
    // in: holding Shift and Control on a key that types k gives "Ctrl+Shift+K".
    const Qt::KeyboardModifiers held = event.modifiers();
    if (held & Qt::ControlModifier) {
        modifiers |= KeyGrabber::controlKey;
        prefix += QStringLiteral("Ctrl+");
    }
    if (held & Qt::AltModifier) {
        modifiers |= KeyGrabber::optionKey;
        prefix += QStringLiteral("Alt+");
    }
    if (held & Qt::ShiftModifier) {
        modifiers |= KeyGrabber::shiftKey;
        prefix += QStringLiteral("Shift+");
    }
    if (held & Qt::MetaModifier) {
        modifiers |= KeyGrabber::commandKey;
        prefix += QStringLiteral("Super+");
    }
    return ShortcutBinding { *keyCode, modifiers, prefix + keyName(*keyCode, event, layout) };
}

bool ShortcutRecorder::event(QEvent* event)
{
    // Asked before a press runs one of the application's shortcuts: keep every combination but a
    // plain Escape for ourselves, so that Ctrl+N or Ctrl+, are recorded instead of acted on.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isPlainEscape(*key)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event)
{
    if (isPlainEscape(*event)) {
        // The base handler ignores the event, so Escape travels on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted before the repeat check, so held keys are swallowed as well and do not reach the
    // parent.
    event->accept();
    if (event->isAutoRepeat()) return;
    // Nothing is sent when the press gives no binding or no receive callback is set.
    if (const auto binding = bindingFor(*event, m_layout); binding && receive) receive(*binding);
}

void ShortcutRecorder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The next press comes here without a click.
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (self && self->isVisible()) self->setFocus(Qt::OtherFocusReason);
    });
}

void ShortcutRecorder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitLook::paintGroupShape(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, palette(),
        KitEnvironment::standard().increasedContrast());
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight), 2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The 2-pixel focus ring is inset by one pixel so its stroke stays inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
    painter.setPen(KitLook::secondary(palette()));
    // The text is always waitingText; recorded bindings are reported through receive, not drawn
    // here.
    painter.drawText(rect(), Qt::AlignCenter, waitingText);
}

} // namespace vantorel
