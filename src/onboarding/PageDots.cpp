/*
 * Draws the flow's progress as a row of dots and keeps an accessible progress value in step with
 * it; setCurrent updates both and repaints.
 */
#include "onboarding/PageDots.h"

#include "onboarding/AccessibleValue.h"
#include "ui/KitLook.h"

#include <QPainter>

namespace vantorel {

PageDots::PageDots(int count, QWidget* parent)
    : QWidget(parent)
    , m_count(count)
{
    setObjectName(QStringLiteral("pageDots"));
    setAccessibleName(QStringLiteral("Setup progress"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCurrent(0);
}

void PageDots::setCurrent(int current)
{
    m_current = current;
    // The spoken value counts from one: current 1 of a count of 5 reads "Step 2 of 5".
    AccessibleValue::set(this, QStringLiteral("Step %1 of %2").arg(current + 1).arg(m_count), QAccessible::ProgressBar);
    update();
}

QSize PageDots::sizeHint() const
{
    // The width is the dots plus the gaps between them. Five dots give 5×7 + 4×8 = 67 pixels, and
    // zero dots give 0.
    return QSize(m_count * dotSize + std::max(0, m_count - 1) * spacing, dotSize);
}

void PageDots::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < m_count; ++i) {
        QColor c = i == m_current ? palette().color(QPalette::WindowText) : KitLook::secondary(palette());
        c.setAlphaF(i == m_current ? 0.85f : 0.3f);
        p.setBrush(c);
        p.drawEllipse(QRectF(i * (dotSize + spacing), (height() - dotSize) / 2.0, dotSize, dotSize));
    }
}

} // namespace vantorel
