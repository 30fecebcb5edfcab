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
// `symbol` as an icon in `tint`, at the usual icon sizes; in `selectedTint`, where one is given,
// on a selected row.
QIcon icon(const QString& symbol, const QColor& tint, const QColor& selectedTint = QColor());

} // namespace vantorel::Symbol

class QAbstractButton;
class QLabel;

namespace vantorel::Symbol {

// Shows `symbol` on `button` in its text colour, redrawn whenever its palette changes.
void attach(QAbstractButton* button, const QString& symbol);
// How a label's symbol takes its colour: the foreground role as it is, or made to show, as a mark a
// user must make out (a sign of what is chosen, of where a row leads), by its strongest pixel, on
// the window and in grouped content (ControlColors::thinSymbol).
enum class Tint { asGiven, showing };
// Shows `symbol` in `label`, `size` pixels square, in the label's foreground role; redrawn when
// its palette changes. An empty symbol clears it.
void attach(QLabel* label, const QString& symbol, qreal size, Tint tint = Tint::asGiven);

} // namespace vantorel::Symbol
