#pragma once

#include <QList>
#include <QPalette>

// Light and dark palettes as the desktop's colour schemes give them, for widget pictures.
namespace vantorel::test::KitPalette {

QPalette light();
QPalette dark();
// A desktop's high-contrast scheme: black on white (or white on black), a saturated selection.
QPalette highContrast(bool dark);
// A high-contrast scheme of black on white with a yellow selection under black selected text: a
// mark drawn in the selection colour all but vanishes on its window.
QPalette yellowSelection();

// A light scheme of dark grey text on an off-white window, as many desktops give: its separators
// (the text at 45%) show at about 2.5:1 on the window, short of what a control's edge needs.
QPalette paleSeparators();

// A desktop's colour scheme, and whether it asks for increased contrast.
struct Scheme {
    const char* name;
    QPalette palette;
    bool increasedContrast = false;
};
// Light, dark, high contrast light and dark, and high contrast with a yellow selection.
QList<Scheme> schemes();

// The desktop turning dark or light under a window already shown.
struct Switch {
    const char* name;
    QPalette from;
    QPalette to;
    bool increasedContrast = false;
};
// Light to dark, and dark to light.
QList<Switch> switches();

} // namespace vantorel::test::KitPalette
