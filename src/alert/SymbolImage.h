#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Symbols by their system names ("bell", "info.circle"): the desktop's icon theme where it has a
// matching symbolic icon, else our own drawing; always tinted with the colour asked for.
namespace vantorel::SymbolImage {

// The freedesktop icon name standing in for `symbol`, or empty when there is none.
QString themeIconName(const QString& symbol);
// True when we ship our own drawing of `symbol`.
bool hasFallback(const QString& symbol);

// `symbol` drawn `size` pixels square (device-independent) in `tint`; null for an unknown symbol.
QPixmap pixmap(const QString& symbol, int size, const QColor& tint, qreal devicePixelRatio = 1);
QIcon icon(const QString& symbol, const QColor& tint);

} // namespace vantorel::SymbolImage
