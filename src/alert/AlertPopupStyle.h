#pragma once

#include <QPalette>

class QWidget;

namespace vantorel::AlertPopupStyle {

// Makes a menu, popover or dialog that the alert opens look like part of the alert: the alert's
// palette, rounded corners, the alert's button shapes, and no window-manager frame. A dialog's
// standard buttons carry the desktop's icons, or none.
void apply(QWidget* popup, const QPalette& palette);

// After a popover or dialog of the alert closes, the keyboard goes back to the alert's window,
// so that Escape and the action keys work again at once.
void returnKeyboardOnClose(QWidget* popup, QWidget* alert);

} // namespace vantorel::AlertPopupStyle
