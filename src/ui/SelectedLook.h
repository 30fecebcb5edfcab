#pragma once

class QAbstractButton;

// A toggle that is on shows it in the accent colour with the accent's text colour, not in the
// style's pressed grey, which barely differs from the released one in a dark palette and not at
// all in some high-contrast schemes.
namespace vantorel::SelectedLook {

// Follows the button's state and its palette from now on.
void apply(QAbstractButton* button);
// Draws the state again after it was set with the button's signals blocked.
void refresh(QAbstractButton* button);

} // namespace vantorel::SelectedLook
