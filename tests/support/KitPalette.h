#pragma once

#include <QPalette>

// Light and dark palettes as the desktop's colour schemes give them, for widget pictures.
namespace vantorel::test::KitPalette {

QPalette light();
QPalette dark();

} // namespace vantorel::test::KitPalette
