#include "platform/Screens.h"

#include "platform/linux/QtScreens.h"

namespace vantorel {

namespace {
Screens* g_screens = nullptr;
}

Screens& Screens::standard()
{
    if (g_screens) return *g_screens;
    static QtScreens screens;
    return screens;
}

void Screens::setStandard(Screens* screens)
{
    g_screens = screens;
}

} // namespace vantorel
