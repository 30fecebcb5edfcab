#pragma once

#include <QFont>

namespace vantorel {

// The named text styles of the alert, sized from the desktop's body font so that they follow
// the user's text-size setting.
enum class AlertTextStyle { largeTitle, title2, title3, headline, body, callout, subheadline, caption };

namespace AlertTextStyles {

// Point size of the style at the standard body size of 13.
double standardSize(AlertTextStyle style);
// How the user's body font compares with the standard body size.
double scale();
QFont font(AlertTextStyle style, QFont::Weight weight = QFont::Normal);
// A font of `standardSize` points at the standard body size, scaled like the styles.
QFont scaledFont(double standardSize, QFont::Weight weight = QFont::Normal);

} // namespace AlertTextStyles
} // namespace vantorel
