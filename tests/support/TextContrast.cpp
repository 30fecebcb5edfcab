#include "support/TextContrast.h"

#include "support/FullyShown.h"
#include "support/PixelContrast.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace vantorel::test {

namespace {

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
    const QImage shown = picture(window);
    const qreal scale = shown.devicePixelRatio();
    // Labels, and the titles of flat buttons, which draw no face of their own.
    QList<QWidget*> texts;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts.append(label);
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->isFlat() && !button->text().isEmpty()) texts.append(button);
    for (QWidget* label : std::as_const(texts)) {
        // A sheet is a window of its own, though its parent's child.
        if (label->window() != window || !label->isEnabled() || !fullyShown(label)) continue;
        const QRect area(label->mapTo(window, QPoint()), label->size());
        const QRect pixels(QPoint(qFloor(area.left() * scale), qFloor(area.top() * scale)),
            QPoint(qCeil((area.right() + 1) * scale) - 1, qCeil((area.bottom() + 1) * scale) - 1));
        if (!shown.rect().intersects(pixels)) continue;
        // What the text is drawn on shows in more of its pixels than any colour of the text.
        const QRgb background = commonest(shown, pixels);
        const Ink ink = strongest(shown, pixels, QColor(background));
        const QString text = qobject_cast<QLabel*>(label) ? static_cast<QLabel*>(label)->text()
                                                          : static_cast<QPushButton*>(label)->text();
        const QString name = label->objectName().isEmpty() ? text.left(40) : label->objectName();
        result.measured.append(name);
        if (ink.contrast < minimumFor(label->font()))
            result.unreadable.append(QStringLiteral("%1: %2 on %3, %4:1")
                                         .arg(name, ink.color.name(), QColor(background).name())
                                         .arg(ink.contrast, 0, 'f', 2));
    }
    return result;
}

} // namespace vantorel::test
