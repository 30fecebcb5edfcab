#include "ui/KitLook.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace vantorel {

KitEnvironment& KitEnvironment::standard()
{
    static KitEnvironment* environment = new KitEnvironment(qApp);
    return *environment;
}

void KitEnvironment::setIncreasedContrast(bool on)
{
    if (m_increasedContrast == on) return;
    m_increasedContrast = on;
    emit increasedContrastChanged(on);
}

namespace KitLook {

QFont font(TextStyle style, const QFont& base)
{
    QFont f = base;
    const qreal body = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
    // The ratios of the platform's text styles to its body size (13 points).
    qreal ratio = 1.0;
    switch (style) {
    case TextStyle::body: ratio = 1.0; break;
    case TextStyle::headline: ratio = 1.0; f.setWeight(QFont::Bold); break;
    case TextStyle::callout: ratio = 12.0 / 13.0; break;
    case TextStyle::caption: ratio = 10.0 / 13.0; break;
    case TextStyle::title2: ratio = 17.0 / 13.0; break;
    case TextStyle::title3: ratio = 15.0 / 13.0; break;
    }
    f.setPointSizeF(body * ratio);
    return f;
}

void setFont(QWidget* widget, TextStyle style, QFont::Weight weight)
{
    QFont f = font(style, QApplication::font(widget));
    if (weight != QFont::Normal) f.setWeight(weight);
    widget->setFont(f);
}

QColor secondary(const QPalette& palette)
{
    return palette.color(QPalette::PlaceholderText);
}

QColor separator(const QPalette& palette)
{
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(0.45f);
    return c;
}

QColor controlBackground(const QPalette& palette)
{
    return palette.color(QPalette::Base);
}

qreal borderOpacity(bool increasedContrast)
{
    return increasedContrast ? 1.0 : 0.35;
}

void paintGroupShape(QPainter& painter, const QRectF& rect, qreal radius, const QPalette& palette,
    bool increasedContrast)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, controlBackground(palette));
    // The line lies inside the edge: half a pixel in from the shape.
    QColor line = separator(palette);
    line.setAlphaF(float(line.alphaF() * borderOpacity(increasedContrast)));
    painter.setPen(QPen(line, 1));
    painter.setBrush(Qt::NoBrush);
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(inner, radius - 0.5, radius - 0.5);
    painter.restore();
}

void makeSecondary(QWidget* widget)
{
    // A role, not a colour: the text follows a later change of the palette.
    widget->setForegroundRole(QPalette::PlaceholderText);
}

QLabel* plainLabel(const QString& text, TextStyle style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setFont(label, style);
    return label;
}

} // namespace KitLook

} // namespace vantorel
