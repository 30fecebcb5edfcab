#pragma once

#include "platform/WindowMaterial.h"

namespace vantorel {

// On X11: a compositor is running when the _NET_WM_CM_Sn selection has an owner; it blurs on
// request when it lists _KDE_NET_WM_BLUR_BEHIND_REGION among the root window's _NET_SUPPORTED
// atoms. Wayland compositors always composite; their blur protocols are not used, so windows
// there get the tint. Any other platform (offscreen) is opaque.
class DesktopWindowMaterial final : public WindowMaterial {
public:
    Support support() const override;
    bool setBlurBehind(QWindow* window, bool enabled) override;
};

} // namespace vantorel
