/*
 * Paints a one-pixel divider that leaves `m_leading` pixels empty at the start edge, which is the
 * left in left-to-right layouts and the right otherwise.
 */
#include "ui/RowDivider.h"

#include "ui/KitLook.h"

#include <QPainter>

namespace vantorel {

RowDivider::RowDivider(QWidget* parent)
    : RowDivider(leadingPadding, parent)
{
}

RowDivider::RowDivider(int leading, QWidget* parent)
    : QWidget(parent)
    , m_leading(leading)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RowDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool ltr = layoutDirection() == Qt::LeftToRight;
    // With a width of 300 and a leading of 56, left-to-right fills x 56 to 299, and right-to-left
    // fills x 0 to 243, so the gap falls on the right.
    const QRect line = ltr ? QRect(m_leading, 0, width() - m_leading, 1) : QRect(0, 0, width() - m_leading, 1);
    QColor c = KitLook::separator(palette());
    c.setAlphaF(c.alphaF() * 0.6f);
    painter.fillRect(line, c);
}

} // namespace vantorel
