#pragma once

#include <QProxyStyle>

namespace vantorel {

// The application's style: the desktop style, with what a user must see of a control drawn from
// the current palette, so that it follows a change of scheme and shows at the kit's graphic
// contrast on what it is drawn on: the edge and state of check boxes and radio buttons, and the
// ring around the control that keyboard focus is on (`FocusRing` shows it), the placeholder of
// a field, the selected row of a list or a menu, whose text reads on it, and the filled part of a
// slider.
class KitStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over the style named `base` (the desktop's when none is known by that name).
    explicit KitStyle(const QString& base);

    // Makes the kit's style the application's, over the style it had, and starts the focus ring.
    // Once a process: later calls change nothing.
    static void install();

    // The gap between a control and the ring drawn round it when it has keyboard focus, and the
    // ring's width.
    static constexpr int focusGap = 1;
    static constexpr int focusWidth = 2;

    // Fields draw their placeholder readable on their base.
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
        QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace vantorel
