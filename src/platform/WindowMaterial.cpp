#include "platform/WindowMaterial.h"

#include "platform/linux/DesktopWindowMaterial.h"

namespace vantorel {

namespace {
WindowMaterial* g_material = nullptr;
}

WindowMaterial& WindowMaterial::standard()
{
    if (g_material) return *g_material;
    static DesktopWindowMaterial material;
    return material;
}

void WindowMaterial::setStandard(WindowMaterial* material)
{
    g_material = material;
}

} // namespace vantorel
