#pragma once

#include <QKeySequence>
#include <QString>

// Texts that name a keyboard shortcut or go into a button or menu item.
namespace vantorel::ShortcutHint {

// "<text> (<shortcut>)" with the shortcut as the desktop writes it, e.g. "Today (Ctrl+1)".
QString hint(const QString& text, const QKeySequence& shortcut);
// `text` for an action or button label: an "&" stays an "&" instead of marking a mnemonic.
QString actionText(QString text);

} // namespace vantorel::ShortcutHint
