#pragma once

#include <QImage>

class QWidget;

// Pictures of alert widgets as the desktop would show them, for the screenshot tests.
namespace vantorel::test::DesktopPicture {

// A desktop with windows on it, as it might lie behind an alert.
QImage wallpaper(QSize size);
// The blur the compositor gives: a heavy, smooth one.
QImage blurred(const QImage& image);
// Draws `widget` as a window on the desktop: translucent parts show the blurred wallpaper.
QImage compose(QWidget& widget, bool translucent);
// The folder in the build tree the pictures go to.
QString folder();

} // namespace vantorel::test::DesktopPicture
