/*
 * Animates the glow. A timer fires every frameIntervalMs, and each paint takes its phase from the
 * injected clock, renders a downscaled frame and stretches it over the widget. syncTimer runs the
 * timer only while moving and visible, and it is re-checked on show, on hide and in setMoving.
 * While a visible occluder sits on top, frame repaints only the uncovered region, with a full
 * repaint at most every occludedIntervalMs.
 */
#include "alert/AlertGlow.h"

#include "alert/AlertLook.h"

#include <QDateTime>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace vantorel {

namespace {

// The gradients are smooth, so they are drawn small and scaled up: the same picture at a fraction
// of the cost.
constexpr int downscale = 8;

double wallClock()
{
    // Seconds since 2001-01-01 00:00:00 UTC.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

} // namespace

AlertGlow::AlertGlow(AlertPriority priority, QWidget* parent)
    : QWidget(parent)
    , m_priority(priority)
    , m_now(wallClock)
{
    setObjectName(QStringLiteral("alertGlow"));
    // Clicks pass through to whatever lies under the glow.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Parented so the timer belongs to the widget's object tree under its own name.
    m_timer.setParent(this);
    m_timer.setObjectName(QStringLiteral("glowFrames"));
    m_timer.setInterval(frameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &AlertGlow::frame);
}

std::array<AlertGlow::Spot, 2> AlertGlow::spots(double t, AlertColorScheme scheme)
{
    const bool dark = scheme == AlertColorScheme::dark;
    // The initialisers follow the field order centre, opacity, radius. The dark scheme makes the
    // spots more opaque; the radii, 0.8 and 0.65, are the same in both schemes. The second spot
    // turns at 0.7 times the first one's rate.
    return { { { QPointF(0.2 + 0.12 * std::sin(t), 0.2 + 0.12 * std::cos(t)), dark ? 0.26 : 0.18, 0.8 },
        { QPointF(0.8 + 0.1 * std::cos(0.7 * t), 0.85 + 0.1 * std::sin(0.7 * t)), dark ? 0.14 : 0.10,
            0.65 } } };
}

QImage AlertGlow::render(
    QSize size, AlertPriority priority, AlertColorScheme scheme, double t, const QColor& base)
{
    // Rounded up so that the stretched image covers the whole screen. A width of 1001 gives (1001
    // + 7) / 8 = 126. The size is at least 1, so a thin side still gives a valid image.
    const QSize small(std::max(1, (size.width() + downscale - 1) / downscale),
        std::max(1, (size.height() + downscale - 1) / downscale));
    QImage image(small, QImage::Format_ARGB32_Premultiplied);
    image.fill(base);
    QPainter p(&image);
    // Radii scale with the larger side, so the spots stay round on a wide screen.
    const double d = std::max(small.width(), small.height());
    for (const Spot& spot : spots(t, scheme)) {
        const QPointF centre(spot.centre.x() * small.width(), spot.centre.y() * small.height());
        QRadialGradient gradient(centre, spot.radius * d);
        // Each spot fades from its opacity at the centre to fully transparent at its radius.
        // Filling the whole image composites it over the base and over the earlier spot.
        QColor inner = color(priority);
        inner.setAlphaF(float(spot.opacity));
        QColor outer = inner;
        outer.setAlpha(0);
        gradient.setColorAt(0, inner);
        gradient.setColorAt(1, outer);
        p.fillRect(image.rect(), gradient);
    }
    return image;
}

void AlertGlow::paint(QPainter& painter, QSize size, AlertPriority priority, AlertColorScheme scheme,
    double t, const QColor& base)
{
    // Nothing is rendered for an empty size.
    if (size.isEmpty()) return;
    const QImage small = render(size, priority, scheme, t, base);
    // One pass over the screen: stretched smoothly, replacing what was there.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), small);
    // Restored so that the caller's painter keeps its own composition mode and hints.
    painter.restore();
}

void AlertGlow::setMoving(bool moving)
{
    if (m_moving == moving) return;
    m_moving = moving;
    syncTimer();
    update(); // rest position, or the current phase, at the next frame
}

void AlertGlow::setColorScheme(AlertColorScheme scheme)
{
    // No equality check: every call repaints.
    m_scheme = scheme;
    update();
}

void AlertGlow::setBase(const QColor& base)
{
    m_base = base;
    // Every pixel is drawn, material included: nothing under the glow needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent, base.alpha() > 0);
    update();
}

double AlertGlow::phase() const
{
    // While still the phase is 0, the rest position. While moving, a radian takes 18 wall seconds,
    // so a full turn of the first spot takes about 113 seconds.
    return m_moving ? m_now() / secondsPerRadian : 0;
}

void AlertGlow::syncTimer()
{
    if (m_moving && isVisible())
        m_timer.start();
    else
        m_timer.stop();
}

void AlertGlow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncTimer();
}

void AlertGlow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    syncTimer();
}

void AlertGlow::frame()
{
    // A full repaint is done when there is no visible occluder, on the first frame (the elapsed
    // timer has not started yet) or once occludedIntervalMs has passed. Each of these restarts the
    // count.
    if (!m_occluder || !m_occluder->isVisible() || !m_sinceFull.isValid()
        || m_sinceFull.elapsed() >= occludedIntervalMs) {
        m_sinceFull.start();
        update();
        return;
    }
    // Mapped through global coordinates, so the occluder need not be a direct child of the glow.
    const QRect covered(mapFromGlobal(m_occluder->mapToGlobal(QPoint(0, 0))), m_occluder->size());
    update(QRegion(rect()).subtracted(QRegion(covered)));
}

void AlertGlow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, size(), m_priority, m_scheme, phase(), m_base);
}

} // namespace vantorel
