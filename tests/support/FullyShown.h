#pragma once

#include <QRect>
#include <QWidget>

namespace vantorel::test {

// Whether all of `widget` can be seen: it is shown and nothing it sits in, up to its window (a
// scroll area's viewport, a window at its smallest size), cuts any of it off.
inline bool fullyShown(const QWidget* widget)
{
    if (!widget || !widget->isVisible()) return false;
    for (const QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        if (!outer->rect().contains(QRect(widget->mapTo(outer, QPoint()), widget->size()))) return false;
        if (outer->isWindow()) break;
    }
    return true;
}

} // namespace vantorel::test
