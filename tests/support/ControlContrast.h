#pragma once

#include <QStringList>

class QWidget;

namespace vantorel::test {

// How the check boxes and radio buttons of a window show on what they are drawn on, measured on a
// picture of it: each side of a control's box (the strongest pixel across its edge) against the
// surface around the box, and the mark of a control that is on against its fill. Each control is
// measured in the state it is in and again in the other one (set with its signals blocked, and
// set back), with the keyboard focus taken off the window's controls.
struct ControlContrast {
    // The object name (or the text where it has none) of each control measured.
    QStringList measured;
    // A line for each side or mark under 3:1.
    QStringList faint;

    static ControlContrast of(QWidget* window);
};

} // namespace vantorel::test
