/*
 * Paints the card behind an alert. When translucent, it draws a cached blurred shadow image, a
 * rounded fill in the theme or frosted colour, and a hairline rim when there is no theme; when not
 * translucent, paintEvent draws nothing. The layout's margins equal shadowMargins, so the content
 * sits inside cardRect. The shadow is rebuilt only when the card's size changes.
 */
#include "alert/AlertReadingSurface.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace vantorel {

namespace {

// One box-blur pass over an 8-bit alpha image, horizontally or vertically.
void boxBlur(QImage& image, int radius, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    // The line is copied because the pixels are overwritten in place while the running sum still
    // needs their old values.
    std::vector<int> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> uchar& { return horizontal ? image.scanLine(l)[i] : image.scanLine(i)[l]; };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        int sum = 0;
        const int window = 2 * radius + 1;
        // The sum is primed with pixels -r-1 up to r-1, so the first step adds pixel r and drops
        // pixel -r-1. Pixels outside the line count as zero, which fades the edges.
        for (int i = -radius - 1; i < radius; ++i)
            sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            const int in = i + radius;
            const int out = i - radius - 1;
            sum += (in < length ? line[size_t(in)] : 0) - (out >= 0 ? line[size_t(out)] : 0);
            // Each pixel is divided by the full window even near the edges. Example with radius 1
            // over [0, 90, 0]: every sum is 90, which gives [30, 30, 30].
            at(i) = uchar(sum / window);
        }
    }
}

} // namespace

AlertReadingSurface::AlertReadingSurface(
    std::optional<AlertThemePalette> theme, bool translucent, QWidget* parent)
    : QWidget(parent)
    , m_theme(std::move(theme))
    , m_translucent(translucent)
{
    setObjectName(QStringLiteral("alertReadingSurface"));
    auto* box = new QVBoxLayout(this);
    // With blur 32 and offset 16 the margins are 32 left and right, 16 at the top and 48 at the
    // bottom.
    box->setContentsMargins(shadowMargins());
    box->setSpacing(0);
    // Without a theme the scheme stays light until setColorScheme is called.
    if (m_theme) m_scheme = m_theme->colorScheme();
}

QMargins AlertReadingSurface::shadowMargins()
{
    return QMargins(shadowBlur, shadowBlur - shadowOffset, shadowBlur, shadowBlur + shadowOffset);
}

void AlertReadingSurface::setContent(QWidget* content)
{
    // The old content is scheduled for deletion and the new widget is appended to the layout;
    // m_content is a QPointer, so it is null if the old widget was already deleted.
    if (m_content) m_content->deleteLater();
    m_content = content;
    layout()->addWidget(content);
}

void AlertReadingSurface::setColorScheme(AlertColorScheme scheme)
{
    m_scheme = scheme;
    update();
}

QColor AlertReadingSurface::cardColor() const
{
    // A theme's background takes precedence over the light or dark frosted colours.
    if (m_theme) return m_theme->background();
    // A frosted card: translucent, lighter than the material under it.
    return m_scheme == AlertColorScheme::dark ? QColor(58, 58, 64, 150) : QColor(255, 255, 255, 165);
}

const QImage& AlertReadingSurface::shadow()
{
    const QRect card = cardRect();
    // The image is the card plus 32 on each side: a 400×200 card gives 464×264.
    const QSize size(card.width() + 2 * shadowBlur, card.height() + 2 * shadowBlur);
    // The cache is keyed on size alone; the shadow is always black, so scheme changes do not
    // affect it.
    if (m_shadow.size() == size) return m_shadow;
    QImage alpha(size, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(
            QRectF(shadowBlur, shadowBlur, card.width(), card.height()), cornerRadius, cornerRadius);
        // 255 × 0.12 = 30.6, which rounds to an alpha of 31.
        p.fillPath(shape, QColor(0, 0, 0, int(std::round(255 * shadowOpacity))));
    }
    // Three box passes each way approximate a Gaussian of the blur radius.
    const int radius = 10;
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, radius, true);
        boxBlur(alpha, radius, false);
    }
    m_shadow = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_shadow.fill(Qt::transparent);
    QPainter p(&m_shadow);
    // Source mode copies the blurred alpha unchanged onto the transparent image instead of
    // blending it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return m_shadow;
}

void AlertReadingSurface::paintEvent(QPaintEvent*)
{
    if (!m_translucent) return;
    const QRect card = cardRect();
    // The card is empty when the widget is no larger than its margins, that is 64 wide or 64 tall.
    if (card.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The image starts 32 left of the card and 16 above it, so the shadow reaches 16 above the
    // card and 48 below it.
    p.drawImage(card.topLeft() + QPoint(-shadowBlur, -shadowBlur + shadowOffset), shadow());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), cornerRadius, cornerRadius);
    p.fillPath(shape, cardColor());
    if (!m_theme) {
        // A hairline catches the light along the frosted card's edge.
        QColor edge
            = m_scheme == AlertColorScheme::dark ? QColor(255, 255, 255, 34) : QColor(255, 255, 255, 200);
        QPainterPath rim;
        rim.addRoundedRect(
            QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
        p.strokePath(rim, QPen(edge, 1));
    }
}

} // namespace vantorel
