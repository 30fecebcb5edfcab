#pragma once

#include <QColor>
#include <QPalette>

class QAbstractButton;
class QStyle;

// A toggle that is on shows it in the accent colour with the accent's text colour, not in the
// style's pressed grey, which barely differs from the released one in a dark palette and not at
// all in some high-contrast schemes.
namespace vantorel::SelectedLook {

// Follows the button's state and its palette from now on.
void apply(QAbstractButton* button);
// Draws the state again after it was set with the button's signals blocked.
void refresh(QAbstractButton* button);

// The button colour and text colour of a toggle that is on, in `group` of the palette it sits in:
// the accent, deepened or lightened as far as its text needs to read at 4.5:1 on the face the style
// draws from it, with the focus (in a dialog) and without, and that face stands at 3:1 against the
// window and grouped content. Where the
// accent's own text colour cannot do both (white on an accent over a dark window), the text takes
// the window's colour on a lighter accent.
struct Face {
    QColor button;
    QColor text;
};
Face onFace(const QPalette& palette, QPalette::ColorGroup group, const QStyle* style);
// The fill and text colour of a selected row (a list's, a menu's), which a style fills flat: the
// accent and its text chosen as for a toggle that is on, the text aiming higher, as a row's label
// is thinner.
Face selection(const QPalette& palette, QPalette::ColorGroup group);

} // namespace vantorel::SelectedLook
