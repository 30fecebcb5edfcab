#pragma once

#include <QLinearGradient>

class QWidget;

namespace vantorel {

// A vertical fade that softens the top and bottom edges of scrolling content: 18 points at the
// top, 28 at the bottom, never more than 40 % of the height at either end.
struct EdgeFade {
    // Where the opaque part begins and ends, as fractions of `height`.
    struct Stops {
        qreal top;
        qreal bottom;
    };
    static Stops stops(qreal height);
    // From clear at the top edge to clear at the bottom edge of a view `height` high.
    static QLinearGradient gradient(qreal height);
    // Fades the edges of `view` into its background, following its height.
    static void apply(QWidget* view);
};

} // namespace vantorel
