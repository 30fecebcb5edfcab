#pragma once

class QWindow;

namespace vantorel {

// What the desktop can draw behind a translucent window.
class WindowMaterial {
public:
    enum class Support {
        blur, // the compositor blurs what lies behind the window
        translucent, // a compositor runs, but without blur: a tint only
        opaque, // no compositor: windows cannot show what lies behind them
    };

    virtual ~WindowMaterial() = default;

    // The desktop's, for the program's start to hand to what it builds.
    static WindowMaterial& standard();

    virtual Support support() const = 0;
    // Asks the compositor to blur (or stop blurring) behind `window`; false when it cannot.
    virtual bool setBlurBehind(QWindow* window, bool enabled) = 0;
};

} // namespace vantorel
