/*
 * Draws a small sample alert in a theme's palette: a rounded background, a title and a body line
 * in the foreground colour, and a centred capsule in the accent colour. setDefinition swaps the
 * palette's definition and queues a repaint. The size hints and paintEvent share the same padding,
 * spacing, fonts and capsule measure, so the reported height matches what is painted.
 */
#include "settings/AlertThemePreview.h"

#include "ui/KitLook.h"

#include <QPainter>
#include <QPainterPath>

namespace vantorel {

namespace {

// The sample texts never change; only the colours, and the name in the accessible name, follow the
// theme.
const QString titleText = QStringLiteral("Your next meeting");
const QString bodyText = QStringLiteral("Ready when you are.");
const QString buttonText = QStringLiteral("Join meeting");

} // namespace

AlertThemePreview::AlertThemePreview(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("themePreview"));
    // Takes whatever width the layout gives but keeps the height from sizeHint, which follows the
    // fonts.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AlertThemePreview::setDefinition(const AlertThemeDefinition& definition)
{
    m_palette.definition = definition;
    // The name is the user's text: it is read out, never interpreted.
    setAccessibleName(QStringLiteral("Theme preview: ") + definition.name);
    // update() only queues a repaint, so several definitions set in a row still paint once.
    update();
}

QFont AlertThemePreview::headline() const
{
    QFont f = KitLook::font(KitLook::TextStyle::headline, font());
    f.setWeight(QFont::DemiBold);
    return f;
}

QFont AlertThemePreview::callout() const
{
    return KitLook::font(KitLook::TextStyle::callout, font());
}

QSize AlertThemePreview::capsuleSize() const
{
    const QFontMetrics metrics(font());
    // Measured with the widget's own font, the one paintEvent uses for the capsule label, plus 18
    // pixels on each side and 8 above and below.
    return { metrics.horizontalAdvance(buttonText) + 2 * 18, metrics.height() + 2 * 8 };
}

QSize AlertThemePreview::sizeHint() const
{
    // Mirrors paintEvent's steps: with line heights 22 and 17 and a capsule 32 high, 40 + 22 + 12
    // + 17 + 12 + 32 gives 135.
    const int height = 2 * padding + QFontMetrics(headline()).height() + spacing + QFontMetrics(callout()).height()
        + spacing + capsuleSize().height();
    return { 320, height };
}

QSize AlertThemePreview::minimumSizeHint() const
{
    // The narrowest width still fits the capsule inside the side padding; the height never shrinks
    // below the full hint.
    return { capsuleSize().width() + 2 * padding, sizeHint().height() };
}

void AlertThemePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_palette.background());
    painter.drawRoundedRect(QRectF(rect()), 16, 16);

    int y = padding;
    // Each call draws one centred line at y and moves y below it by the spacing, so after both
    // lines y is the capsule's top.
    auto line = [&](const QString& text, const QFont& font) {
        painter.setFont(font);
        painter.setPen(m_palette.foreground());
        const int height = QFontMetrics(font).height();
        painter.drawText(QRect(padding, y, width() - 2 * padding, height), Qt::AlignCenter, text);
        y += height + spacing;
    };
    line(titleText, headline());
    line(bodyText, callout());

    const QSize capsule = capsuleSize();
    const QRectF shape(QPointF((width() - capsule.width()) / 2.0, y), QSizeF(capsule));
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_palette.accent());
    // A radius of half the height turns the rectangle's ends into full semicircles.
    painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    painter.setFont(font());
    painter.setPen(m_palette.accentForeground());
    painter.drawText(shape, Qt::AlignCenter, buttonText);
}

} // namespace vantorel
