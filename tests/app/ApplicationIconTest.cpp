#include "app/ApplicationIcon.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// Whether a picture holds colour: the tray's glyphs are one grey, the application's icon is not.
bool colourful(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && c.hsvSaturation() > 128) return true;
        }
    return false;
}

} // namespace

// Set on the application, the bell reaches every window that does not set its own: title bars,
// task switchers and the alert's panels carry it instead of Qt's generic icon.
TEST(ApplicationIcon, EveryWindowCarriesTheBellInColour)
{
    const QIcon before = QApplication::windowIcon();
    ApplicationIcon::install();
    QWidget window;
    const QIcon icon = window.windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int side : { 16, 32, 64, 256 }) {
        SCOPED_TRACE(side);
        const QImage image = icon.pixmap(side, side).toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(colourful(image));
    }
    QApplication::setWindowIcon(before);
}
