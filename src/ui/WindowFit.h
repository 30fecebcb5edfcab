#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace vantorel::WindowFit {

// Where a window whose content is `content` goes on a screen whose free area (without panels and
// docks) is `available`, the desktop's frame adding `decorations` around it. A window that fits
// keeps its size and place; one that does not is shrunk to the free area (never below `minimum`
// while the area allows it) and moved inside it. Returns the content's new geometry.
QRect fitted(const QRect& content, const QSize& minimum, const QMargins& decorations, const QRect& available);

// Fits a top-level window to the free area of its screen before it is shown: sized down where
// it is too large, and placed in the middle of that area the first time.
void apply(QWidget* window);

} // namespace vantorel::WindowFit
