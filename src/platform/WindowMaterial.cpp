/*
 * Hands out one desktop window material, built on first use and shared after.
 */
#include "platform/WindowMaterial.h"

#include "platform/linux/DesktopWindowMaterial.h"

namespace vantorel {

WindowMaterial& WindowMaterial::standard()
{
    static DesktopWindowMaterial material;
    return material;
}

} // namespace vantorel
