#pragma once

class QAbstractButton;

namespace vantorel {

// The compact capsule look of buttons inside rows: a plain (not prominent) bordered button in a
// capsule, at the regular control size, at its ideal size in both directions.
struct PillButton {
    // Gives `button` the look; the button keeps its text, icon, menu and actions.
    static void apply(QAbstractButton* button);
    static bool isApplied(const QAbstractButton* button);
};

} // namespace vantorel
