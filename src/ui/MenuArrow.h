#pragma once

class QRect;
class QToolButton;

namespace vantorel {

// Tool buttons that open a menu show its arrow after their label, centred on the text line, as
// desktop toolbars do (the default style tucks a small arrow under the label's bottom corner).
struct MenuArrow {
    static constexpr int width = 7;
    static constexpr int gap = 6;

    static void apply(QToolButton* button);
    // Where the arrow of a button whose face is `face` goes.
    static QRect arrowRect(const QRect& face);
};

} // namespace vantorel
