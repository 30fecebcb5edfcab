#pragma once

#include <QColor>

// The colours of the dashboard's icon tiles: the desktop's accent-free named colours, the same in
// light and dark (the symbol on them is white).
namespace vantorel::TileColors {

inline const QColor blue(0x0a, 0x84, 0xff);
inline const QColor green(0x34, 0xc7, 0x59);
inline const QColor gray(0x8e, 0x8e, 0x93);
inline const QColor red(0xff, 0x3b, 0x30);
inline const QColor orange(0xff, 0x95, 0x00);
inline const QColor purple(0xaf, 0x52, 0xde);

} // namespace vantorel::TileColors
