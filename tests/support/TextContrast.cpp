#include "support/TextContrast.h"

#include "engine/ThemeRGB.h"
#include "support/FullyShown.h"

#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QWidget>

namespace vantorel::test {

namespace {

ThemeRGB rgb(const QColor& c)
{
    const QColor s = c.toRgb();
    return ThemeRGB { s.redF(), s.greenF(), s.blueF() };
}

// Large text (18 points, or 14 bold) needs 3:1; all other text 4.5:1.
double minimumFor(const QFont& font)
{
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    const bool large = points >= 18 || (points >= 14 && font.weight() >= QFont::Bold);
    return large ? 3.0 : 4.5;
}

} // namespace

TextContrast TextContrast::of(QWidget* window)
{
    TextContrast result;
    const QImage picture = window->grab().toImage();
    const qreal scale = picture.devicePixelRatio();
    // Labels, and the titles of flat buttons, which draw no face of their own.
    QList<QWidget*> texts;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts.append(label);
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->isFlat() && !button->text().isEmpty()) texts.append(button);
    for (QWidget* label : std::as_const(texts)) {
        if (!label->isEnabled() || !fullyShown(label)) continue;
        const QRect area(label->mapTo(window, QPoint()), label->size());
        QMap<QRgb, int> corners;
        for (const QPoint corner : { area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight() }) {
            const QPoint at(qFloor(corner.x() * scale), qFloor(corner.y() * scale));
            if (picture.rect().contains(at)) ++corners[picture.pixel(at)];
        }
        if (corners.isEmpty()) continue;
        QRgb background = corners.firstKey();
        for (auto it = corners.cbegin(); it != corners.cend(); ++it)
            if (it.value() > corners.value(background)) background = it.key();
        const QPalette::ColorGroup group = label->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        const QColor color = label->palette().color(group, label->foregroundRole());
        const ThemeRGB ink = rgb(QColor(background)).mixed(rgb(color), color.alphaF());
        const double measured = ink.contrast(rgb(QColor(background)));
        const QString text = qobject_cast<QLabel*>(label) ? static_cast<QLabel*>(label)->text()
                                                          : static_cast<QPushButton*>(label)->text();
        const QString name = label->objectName().isEmpty() ? text.left(40) : label->objectName();
        result.measured.append(name);
        if (measured < minimumFor(label->font()))
            result.unreadable.append(QStringLiteral("%1: %2 on %3, %4:1")
                                         .arg(name, color.name(QColor::HexArgb), QColor(background).name())
                                         .arg(measured, 0, 'f', 2));
    }
    return result;
}

} // namespace vantorel::test
