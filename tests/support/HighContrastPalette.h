#pragma once

#include <QPalette>

namespace vantorel::test::KitPalette {

// A desktop's high-contrast scheme: black on white (or white on black), a saturated selection.
QPalette highContrast(bool dark);

} // namespace vantorel::test::KitPalette
