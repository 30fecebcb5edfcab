/*
 * Walks a window's Tab order and, at each stop, compares a picture with focus against one without
 * to judge whether focus can be seen. nameOf labels each stop, and of() drives the walk. The walk
 * starts from no focus and ends when focus comes back to its first stop, leaves the window, sticks
 * on one widget, or reaches `most` stops.
 */
#include "support/FocusSteps.h"

#include "support/PixelContrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace vantorel::test {

namespace {

// Prefers the object name, then up to 40 characters of a button's text, then the class name.
QString nameOf(const QWidget* control)
{
    if (!control->objectName().isEmpty()) return control->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control);
        button && !button->text().isEmpty())
        return button->text().left(40);
    return QString::fromLatin1(control->metaObject()->className());
}

} // namespace

FocusSteps FocusSteps::of(QWidget* window, int most)
{
    FocusSteps result;
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // The walk begins with no widget focused in the window.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QApplication::processEvents();
    QWidget* first = nullptr;
    QWidget* last = nullptr;
    for (int stop = 0; stop < most; ++stop) {
        QWidget* target = QApplication::focusWidget();
        // Tab goes to the focused widget when it is in this window, otherwise to the window
        // itself.
        QTest::keyClick(target && target->window() == window ? target : window, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused->window() != window) {
            result.unseen.append(QStringLiteral("Tab left the window"));
            break;
        }
        // Back at the first stop: the whole chain has been walked.
        if (focused == first) break;
        // The same widget twice in a row means Tab cannot move focus off it.
        if (focused == last) {
            result.unseen.append(nameOf(focused) + QStringLiteral(": keeps Tab"));
            break;
        }
        if (!first) first = focused;
        last = focused;
        // A widget that hands its focus to an inner one is the control.
        QWidget* control = focused;
        while (control->parentWidget() && control->parentWidget()->focusProxy() == control)
            control = control->parentWidget();
        const QString name = nameOf(control);
        result.stops.append(name);

        // Focus is taken away and given back so the two pictures differ only by focus; setFocus
        // restores it before the next Tab.
        const QImage withFocus = picture(window);
        focused->clearFocus();
        const QImage without = picture(window);
        focused->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();

        // The control's rectangle in window coordinates, grown by 4 pixels on each side to take in
        // a ring drawn outside it, and clipped to the picture.
        const QRect area = QRect(control->mapTo(window, QPoint()), control->size())
                               .adjusted(-4, -4, 4, 4)
                               .intersected(withFocus.rect());
        int changed = 0;
        // Starting at 1 means an area where nothing changed reports 1.00:1.
        double strongest = 1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const double measured = pixelContrast(withFocus.pixel(x, y), without.pixel(x, y));
                strongest = std::max(strongest, measured);
                if (measured >= 3.0) ++changed;
            }
        // As many as the control's longer side: a ring may be cut off, or lie on the control's own
        // edge, where the control meets the edge of a window or of a scrolled area.
        const int outline = std::max(control->width(), control->height());
        // For a 120 by 30 button, at least 120 pixels must change at 3:1 or more; 100 changed
        // pixels would add a line to unseen.
        if (changed < outline)
            result.unseen.append(QStringLiteral("%1: %2 of %3 pixels changed at 3:1, the strongest %4:1")
                                     .arg(name)
                                     .arg(changed)
                                     .arg(outline)
                                     .arg(strongest, 0, 'f', 2));
    }
    return result;
}

} // namespace vantorel::test
