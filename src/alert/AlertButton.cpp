/*
 * Paints a push button itself, in one of three looks chosen by AlertButtonStyle. Themed, used when
 * the widget tree has a custom theme and increased contrast is off, takes its colours, border,
 * padding and background from AlertThemeButtonStyle. Bordered prominent fills with the palette's
 * highlight colour. Bordered uses a faint tint of the text colour. sizeHint and paintEvent measure
 * the same parts: padding around either a content widget, or an optional symbol, the text and a
 * menu chevron. Changes of contrast, font, palette, size or symbol ask for new geometry, because
 * each can change the padding or the width.
 */
#include "alert/AlertButton.h"

#include "alert/AlertContrast.h"
#include "alert/AlertThemeButtonStyle.h"
#include "alert/AlertThemeEnvironment.h"
#include "alert/SymbolImage.h"
#include "platform/DisplayPrefs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace vantorel {

namespace {

// Multiplies the existing alpha rather than replacing it. For example, a colour at 0.5 alpha
// scaled by 0.2 ends at 0.1.
QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

} // namespace

AlertButton::AlertButton(const DisplayPrefs& prefs, const QString& text, QWidget* parent)
    : QPushButton(text, parent)
    , m_prefs(prefs)
{
    setObjectName(QStringLiteral("alertButton"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Contrast decides between the themed and the bordered looks, and so changes the padding and
    // the size as well as the colours.
    connect(&m_prefs, &DisplayPrefs::increasedContrastChanged, this, [this] {
        updateGeometry();
        update();
    });
}

void AlertButton::setProminent(bool prominent)
{
    m_style.prominent = prominent;
    update();
}

void AlertButton::setLarge(bool large)
{
    m_large = large;
    updateGeometry();
    update();
}

void AlertButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void AlertButton::setContent(QWidget* content)
{
    // Deleting a layout leaves its widgets alone, so a previous content widget stays a child of
    // the button.
    delete layout();
    m_content = content;
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(padding());
    box->addWidget(content);
    // Clicks pass through the content widget, so the button itself receives them.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    updateGeometry();
}

AlertButtonStyle::Look AlertButton::look() const
{
    return m_style.look(AlertThemeEnvironment::theme(this), m_prefs.increasedContrast());
}

void AlertButton::setOnBackdrop(bool onBackdrop)
{
    m_onBackdrop = onBackdrop;
    update();
}

QColor AlertButton::textColor() const
{
    switch (look()) {
    case AlertButtonStyle::Look::themed:
        // look() returns themed only when a theme is present, so dereferencing the theme here is
        // sound.
        return AlertThemeButtonStyle { *AlertThemeEnvironment::theme(this), m_style.prominent }.textColor();
    case AlertButtonStyle::Look::borderedProminent:
        return palette().color(QPalette::HighlightedText);
    case AlertButtonStyle::Look::bordered:
        return palette().color(QPalette::WindowText);
    }
    return {};
}

QColor AlertButton::fillColor() const
{
    switch (look()) {
    case AlertButtonStyle::Look::themed:
        return AlertThemeButtonStyle { *AlertThemeEnvironment::theme(this), m_style.prominent }.fillColor();
    case AlertButtonStyle::Look::borderedProminent: {
        const QColor accent = palette().color(QPalette::Highlight);
        // The accent, as deep as its text needs in every state (the desktop's bright blue under
        // white text reads at 4:1 only).
        return AlertContrast::readableFill(
            isDown() ? accent.darker(118) : underMouse() ? accent.lighter(108) : accent, textColor());
    }
    case AlertButtonStyle::Look::bordered: {
        const QColor tint = withAlpha(palette().color(QPalette::WindowText), isDown() ? 0.2 : underMouse() ? 0.15 : 0.1);
        // On the card the tint stays translucent. On the backdrop it is laid over the window
        // colour and then adjusted until the text reads on it.
        if (!m_onBackdrop) return tint;
        return AlertContrast::readableFill(AlertContrast::over(tint, palette().color(QPalette::Window)), textColor());
    }
    }
    return {};
}

qreal AlertButton::borderWidth() const
{
    if (look() == AlertButtonStyle::Look::themed) return AlertThemeButtonStyle::borderWidth(isDown());
    // Increased contrast outlines the bordered styles.
    return m_prefs.increasedContrast() ? 1 : 0;
}

qreal AlertButton::contentOpacity() const
{
    if (look() == AlertButtonStyle::Look::themed) return AlertThemeButtonStyle::opacity(isEnabled());
    // Painting applies this value with setOpacity, so a disabled bordered button fades as a whole,
    // background included, to 0.45.
    return isEnabled() ? 1 : 0.45;
}

QMargins AlertButton::padding() const
{
    if (look() == AlertButtonStyle::Look::themed) return AlertThemeButtonStyle::padding(m_large);
    // Large buttons get 20 × 10 padding, regular ones 12 × 5.
    return m_large ? QMargins(20, 10, 20, 10) : QMargins(12, 5, 12, 5);
}

qreal AlertButton::radius() const
{
    if (look() == AlertButtonStyle::Look::themed) return AlertThemeButtonStyle::cornerRadius;
    return m_large ? 10 : 7;
}

QSize AlertButton::sizeHint() const
{
    const QMargins pad = padding();
    QSize inner;
    if (m_content) {
        inner = m_content->sizeHint();
    } else {
        const QFontMetrics fm(font());
        // The symbol is a square as tall as a line of text; the 6-point gap is added only when
        // there is also text, and a menu adds 14 for the chevron. For example, text 50 wide in a
        // 16-high font with a symbol makes 16 + 6 + 50 = 72, so a regular button is 96 × 26.
        const int iconSide = m_symbol.isEmpty() ? 0 : fm.height();
        int width = fm.horizontalAdvance(text());
        if (iconSide) width += iconSide + (text().isEmpty() ? 0 : 6);
        if (menu()) width += 14;
        inner = QSize(width, fm.height());
    }
    return QSize(inner.width() + pad.left() + pad.right(), inner.height() + pad.top() + pad.bottom());
}

void AlertButton::changeEvent(QEvent* event)
{
    // A font change alters the text metrics that sizeHint uses; a palette change is handled the
    // same way.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) updateGeometry();
    QPushButton::changeEvent(event);
}

void AlertButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(contentOpacity());
    // The half-pixel inset places a one-pixel stroke on pixel centres, so it draws crisply.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (look() == AlertButtonStyle::Look::themed) {
        AlertThemeButtonStyle { *AlertThemeEnvironment::theme(this), m_style.prominent }.paintBackground(
            p, QRectF(rect()), isDown());
    } else {
        QPainterPath shape;
        shape.addRoundedRect(box, radius(), radius());
        p.fillPath(shape, fillColor());
        if (borderWidth() > 0)
            p.strokePath(shape, QPen(withAlpha(palette().color(QPalette::WindowText), 0.7), borderWidth()));
    }
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        QPainterPath ring;
        // The ring sits 1.5 further in, and its radius shrinks by the same amount, so it stays
        // parallel to the outline.
        ring.addRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), radius() - 1.5, radius() - 1.5);
        const QColor ringColor = look() == AlertButtonStyle::Look::themed
            ? AlertThemeEnvironment::theme(this)->foreground()
            : palette().color(QPalette::Highlight);
        p.strokePath(ring, QPen(withAlpha(ringColor, 0.7), 2));
    }
    // A content widget draws its own label, so the symbol, text and chevron are skipped.
    if (m_content) return;
    const QColor ink = textColor();
    const QRect inner = rect().marginsRemoved(padding());
    const QFontMetrics fm(font());
    const int iconSide = m_symbol.isEmpty() ? 0 : fm.height();
    const int textWidth = fm.horizontalAdvance(text());
    const int gap = iconSide && !text().isEmpty() ? 6 : 0;
    const int chevron = menu() ? 14 : 0;
    // Centres the whole group of symbol, gap, text and chevron. For example, a 72-wide group in 72
    // of inner width starts at the inner left edge.
    int x = inner.left() + (inner.width() - (iconSide + gap + textWidth + chevron)) / 2;
    if (iconSide) {
        const QPixmap icon = SymbolImage::pixmap(m_symbol, iconSide, ink, devicePixelRatioF());
        p.drawPixmap(QPoint(x, inner.top() + (inner.height() - iconSide) / 2), icon);
        x += iconSide + gap;
    }
    p.setPen(ink);
    // One extra pixel keeps rounding from clipping the last glyph; TextHideMnemonic draws an &
    // marker without its underline.
    p.drawText(QRect(x, inner.top(), textWidth + 1, inner.height()), Qt::AlignVCenter | Qt::TextHideMnemonic,
        text());
    if (chevron) {
        // The chevron's centre is 9 into its 14-point slot: a 7-wide, downward-pointing stroke
        // just below the middle of the text line.
        const qreal cx = x + textWidth + 9;
        const qreal cy = inner.center().y() + 1;
        QPainterPath arrow;
        arrow.moveTo(cx - 3.5, cy - 2);
        arrow.lineTo(cx, cy + 1.8);
        arrow.lineTo(cx + 3.5, cy - 2);
        p.strokePath(arrow, QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
}

} // namespace vantorel
