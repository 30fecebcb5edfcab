#include "ui/KitLook.h"

#include "ui/ControlColors.h"

#include <QApplication>
#include <QEvent>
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

// What a colour made for small text aims at: smoothing draws thin letters short of their colour,
// and the strongest pixel of caption-sized ones reads up to a sixth below the colour's own contrast.
constexpr double smoothedTextContrast = 5.4;

QColor readableText(const QColor& color, const QPalette& palette, QPalette::ColorRole role)
{
    return ControlColors::showing(color, palette, smoothedTextContrast, role == QPalette::ButtonText);
}

QColor secondary(const QPalette& palette)
{
    return readableText(palette.color(QPalette::PlaceholderText), palette);
}

QColor placeholder(const QPalette& palette)
{
    QPalette shown = palette;
    for (const auto group : { QPalette::Active, QPalette::Inactive })
        if (palette.color(group, QPalette::Base).alpha() < 255)
            shown.setColor(group, QPalette::Base, QApplication::palette().color(group, QPalette::Base));
    return readableText(palette.color(QPalette::PlaceholderText), shown);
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

QColor destructive(const QPalette& palette, QPalette::ColorRole role)
{
    // Told by the text, not the background: a style sheet may make a widget's background
    // transparent, and the red replaces the widget's own text colour.
    const bool dark = palette.color(QPalette::Text).lightness() > 128;
    return readableText(dark ? QColor(0xff, 0x69, 0x61) : QColor(0xff, 0x3b, 0x30), palette, role);
}

namespace {

// The system colours of the states, before they are made to show.
const QColor systemOrange(0xff, 0x95, 0x00);
const QColor systemGreen(0x34, 0xc7, 0x59);

} // namespace

QColor caution(const QPalette& palette)
{
    return readableText(systemOrange, palette);
}

QColor stateSymbol(State state, const QPalette& palette)
{
    return ControlColors::stateSymbol(state == State::success ? systemGreen : systemOrange, palette);
}

QColor accent(const QPalette& palette, QPalette::ColorRole role)
{
    return readableText(palette.color(QPalette::Highlight), palette, role);
}

namespace {

// Paints one role of its widget in a colour made from its palette, and again after a palette
// change (a colour, unlike a role, does not follow by itself).
class TextTint : public QObject {
public:
    using Color = QColor (*)(const QPalette&, QPalette::ColorRole);

    // `fade`: while disabled the colour shows faint; else the palette's disabled text stands.
    // One tint a role: a later one replaces the colour of an earlier.
    static void apply(QWidget* widget, QPalette::ColorRole role, Color color, bool fade)
    {
        const QString name = QStringLiteral("textTint%1").arg(int(role));
        if (auto* tint = static_cast<TextTint*>(widget->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))) {
            tint->m_color = color;
            tint->m_fade = fade;
            tint->apply();
            return;
        }
        new TextTint(widget, role, color, fade, name);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) apply();
        return false;
    }

private:
    TextTint(QWidget* widget, QPalette::ColorRole role, Color color, bool fade, const QString& name)
        : QObject(widget)
        , m_widget(widget)
        , m_role(role)
        , m_color(color)
        , m_fade(fade)
    {
        setObjectName(name);
        widget->installEventFilter(this);
        apply();
    }

    void apply()
    {
        QPalette palette = m_widget->palette();
        const QColor color = m_color(palette, m_role);
        QColor faded = color;
        faded.setAlphaF(0.4f);
        // Set only when it differs: setting sends the palette change that calls this again.
        if (palette.color(QPalette::Active, m_role) == color && palette.color(QPalette::Inactive, m_role) == color
            && (!m_fade || palette.color(QPalette::Disabled, m_role) == faded))
            return;
        palette.setColor(QPalette::Active, m_role, color);
        palette.setColor(QPalette::Inactive, m_role, color);
        if (m_fade) palette.setColor(QPalette::Disabled, m_role, faded);
        m_widget->setPalette(palette);
    }

    QWidget* m_widget;
    QPalette::ColorRole m_role;
    Color m_color;
    bool m_fade;
};

} // namespace

void makeSecondary(QWidget* widget)
{
    widget->setForegroundRole(QPalette::WindowText);
    TextTint::apply(widget, QPalette::WindowText, [](const QPalette& p, QPalette::ColorRole) { return secondary(p); }, false);
}

void makeReadablePlaceholder(QWidget* widget)
{
    TextTint::apply(widget, QPalette::PlaceholderText, [](const QPalette& p, QPalette::ColorRole) { return placeholder(p); }, false);
}

void makeDestructive(QWidget* widget, QPalette::ColorRole role)
{
    TextTint::apply(widget, role, [](const QPalette& p, QPalette::ColorRole r) { return destructive(p, r); }, true);
}

void makeCaution(QWidget* widget)
{
    TextTint::apply(widget, QPalette::WindowText, [](const QPalette& p, QPalette::ColorRole) { return caution(p); }, false);
}

void makeStateSymbol(QWidget* widget, State state)
{
    const TextTint::Color color = state == State::success
        ? TextTint::Color([](const QPalette& p, QPalette::ColorRole) { return stateSymbol(State::success, p); })
        : TextTint::Color([](const QPalette& p, QPalette::ColorRole) { return stateSymbol(State::caution, p); });
    TextTint::apply(widget, QPalette::WindowText, color, false);
}

void makeAccent(QWidget* widget, QPalette::ColorRole role)
{
    TextTint::apply(widget, role, [](const QPalette& p, QPalette::ColorRole r) { return accent(p, r); }, true);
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
