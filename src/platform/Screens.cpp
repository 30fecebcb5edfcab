/*
 * Supplies the standard screens: one QtScreens object, made on first use.
 */
#include "platform/Screens.h"

#include "platform/linux/QtScreens.h"

namespace vantorel {

Screens& Screens::standard()
{
    static QtScreens screens;
    return screens;
}

} // namespace vantorel
