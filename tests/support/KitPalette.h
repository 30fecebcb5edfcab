#pragma once

#include <QList>
#include <QPalette>

// Light and dark palettes as the desktop's colour schemes give them, for widget pictures.
namespace vantorel::test::KitPalette {

QPalette light();
QPalette dark();

// The desktop turning dark or light under a window already shown.
struct Switch {
    const char* name;
    QPalette from;
    QPalette to;
};
// Light to dark, and dark to light.
QList<Switch> switches();

} // namespace vantorel::test::KitPalette
