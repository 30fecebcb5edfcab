#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Our own symbol drawings, by their system names ("pause.fill", "calendar"), tinted as asked.
namespace vantorel::Symbol {

bool exists(const QString& symbol);
// `symbol` drawn `size` device-independent pixels square in `tint`; null for an unknown symbol.
QPixmap pixmap(const QString& symbol, qreal size, const QColor& tint, qreal devicePixelRatio = 1);
// `symbol` as an icon in `tint`, at the usual icon sizes.
QIcon icon(const QString& symbol, const QColor& tint);

} // namespace vantorel::Symbol

class QAbstractButton;
class QLabel;

namespace vantorel::Symbol {

// Shows `symbol` on `button` in its text colour, redrawn whenever its palette changes.
void attach(QAbstractButton* button, const QString& symbol);
// Shows `symbol` in `label`, `size` pixels square, in the label's foreground role; redrawn when
// its palette changes. An empty symbol clears it.
void attach(QLabel* label, const QString& symbol, qreal size);

} // namespace vantorel::Symbol
