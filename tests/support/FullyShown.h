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

// Whether `widget` is shown and its whole width lies within `area` (a scroll area's viewport):
// nothing of it needs a sideways scroll to be seen, however far down it is.
inline bool withinWidthOf(const QWidget* widget, const QWidget* area)
{
    if (!widget || !area || !widget->isVisible()) return false;
    const int left = widget->mapTo(area, QPoint()).x();
    return left >= 0 && left + widget->width() <= area->width();
}

} // namespace vantorel::test
