#pragma once

#include "platform/WindowMaterial.h"

namespace vantorel {

// On X11: a compositor is running when the _NET_WM_CM_Sn selection has an owner; it blurs on
// request when the root window carries a _KDE_NET_WM_BLUR_BEHIND_REGION property (KWin's blur
// effect) or lists that atom in _NET_SUPPORTED. Wayland compositors always composite; their blur
// protocols are not used (reaching a window's Wayland surface needs Qt's private API), so windows
// there count as translucent without blur. Any other platform (offscreen) is opaque.
class DesktopWindowMaterial final : public WindowMaterial {
public:
    Support support() const override;
    bool setBlurBehind(QWindow* window, bool enabled) override;
};

} // namespace vantorel
