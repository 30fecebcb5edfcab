/*
 * Adds a shortcut hint in the platform's native key notation, and doubles ampersands so labels
 * show them as written.
 */
#include "ui/ShortcutHint.h"

namespace vantorel::ShortcutHint {

QString hint(const QString& text, const QKeySequence& shortcut)
{
    return text + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) + u')';
}

QString actionText(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace vantorel::ShortcutHint
