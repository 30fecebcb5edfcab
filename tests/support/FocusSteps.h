#pragma once

#include <QStringList>

class QWidget;

namespace vantorel::test {

// Keyboard focus as it shows in a window, measured on pictures of it: Tab from the start until
// focus comes back to where it began, and at each stop the picture round the control with focus
// against the picture without. Focus shows when, round and on the control, at least as many
// pixels as its longer side has changed at 3:1 or more.
struct FocusSteps {
    // The object name (or the class where it has none) of each control Tab stopped on.
    QStringList stops;
    // A line for each stop whose focus does not show.
    QStringList unseen;

    static FocusSteps of(QWidget* window, int most = 80);
};

} // namespace vantorel::test
