/*
 * Draws alert widgets as they would look on a desktop, for the screenshot tests. wallpaper paints
 * a gradient sky with a sun and two sketched windows. blurred softens an image by shrinking it and
 * growing it back. compose renders a widget's children over black, with the blurred wallpaper
 * underneath when the widget is translucent. folder gives the output directory beside the test
 * executable and creates it on every call.
 */
#include "DesktopPicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace vantorel::test::DesktopPicture {

QString folder()
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(path);
    return path;
}

QImage wallpaper(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(38, 84, 164));
    sky.setColorAt(0.5, QColor(118, 76, 170));
    sky.setColorAt(1, QColor(232, 128, 96));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 120, 140));
    p.drawEllipse(
        QPointF(size.width() * 0.78, size.height() * 0.22), size.height() * 0.16, size.height() * 0.16);
    // Windows are given as fractions of the picture, so at 1920×1080 the first spans 115.2,108 to
    // 921.6,648. The title-bar rule and the text bars are fixed pixel offsets from each window's
    // corner.
    const QRectF windows[] = { { 0.06, 0.1, 0.42, 0.5 }, { 0.55, 0.45, 0.38, 0.42 } };
    for (const QRectF& r : windows) {
        const QRectF box(r.x() * size.width(), r.y() * size.height(), r.width() * size.width(),
            r.height() * size.height());
        QPainterPath shape;
        shape.addRoundedRect(box, 10, 10);
        p.fillPath(shape, QColor(250, 250, 252));
        p.fillRect(QRectF(box.left(), box.top() + 28, box.width(), 1), QColor(220, 220, 225));
        // Nine bars 9 px high sit 22 px apart, starting 48 px below the top, and their widths
        // cycle through 40–60% of the window by line % 5.
        for (int line = 0; line < 9; ++line)
            p.fillRect(QRectF(box.left() + 24, box.top() + 48 + line * 22,
                           box.width() * (0.4 + 0.05 * (line % 5)), 9),
                QColor(60 + line * 12, 90, 150, 160));
    }
    return image;
}

QImage blurred(const QImage& image)
{
    QImage step = image;
    // For 1920×1080 the halvings go 960×540, 480×270, 240×135, 120×68 (QSize rounds 67.5 up) and
    // 60×34. Four doublings reach 960×544, and the last step stretches to exactly the input size.
    for (int i = 0; i < 5; ++i)
        step = step.scaled(step.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int i = 0; i < 4; ++i)
        step = step.scaled(step.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return step.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage compose(QWidget& widget, bool translucent)
{
    // Showing the widget and processing events lets polish and layout settle, so render draws the
    // final geometry.
    widget.ensurePolished();
    widget.show();
    QCoreApplication::processEvents();
    QImage layer(widget.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    // Only DrawChildren is passed, so the widget's own window background is not painted and its
    // translucent areas stay transparent in the layer.
    widget.render(&layer, QPoint(), QRegion(), QWidget::DrawChildren);
    QImage out(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // Black shows wherever the layer is transparent and no wallpaper is drawn.
    out.fill(Qt::black);
    QPainter p(&out);
    if (translucent) p.drawImage(0, 0, blurred(wallpaper(widget.size())));
    p.drawImage(0, 0, layer);
    return out;
}

} // namespace vantorel::test::DesktopPicture
