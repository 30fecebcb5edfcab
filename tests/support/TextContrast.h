#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace vantorel::test {

// How the texts of a window read on what is drawn behind them, measured on a picture of it.
struct TextContrast {
    // The object name (or the text where it has none) of each text measured.
    QStringList measured;
    // A line for each text under what its size needs: 4.5:1, or 3:1 for large text.
    QStringList unreadable;

    // Every enabled label and flat button with text that `window` shows whole: the colour of its
    // text (laid over the background where it is translucent) against the colour most of its
    // corners show.
    static TextContrast of(QWidget* window);
};

} // namespace vantorel::test
