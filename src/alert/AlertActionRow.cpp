/*
 * Places its controls itself, without a QLayout: each added control becomes a child watched by
 * this row's event filter, and every size calculation counts only the controls that are not
 * hidden. When the sum of their width hints plus 12-point gaps fits inside the contents, they sit
 * in one centred row at a common height. Otherwise they stack in a centred column, each at its own
 * height and no wider than the row. heightForWidth tells a parent layout which of the two a given
 * width produces, and arrange places the controls on resize and whenever a control shows, hides or
 * asks for layout.
 */
#include "alert/AlertActionRow.h"

#include <QEvent>

namespace vantorel {

AlertActionRow::AlertActionRow(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Turning on height-for-width in the policy makes parent layouts call heightForWidth, so the
    // row can grow taller when it has to stack.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AlertActionRow::addControl(QWidget* control)
{
    control->setParent(this);
    // The filter lets the row hear when this control is shown, hidden or changes its size hint.
    control->installEventFilter(this);
    m_controls.append(control);
    updateGeometry();
}

QList<QWidget*> AlertActionRow::visibleControls() const
{
    QList<QWidget*> result;
    for (QWidget* control : m_controls)
        if (!control->isHidden()) result.append(control);
    return result;
}

int AlertActionRow::rowWidth() const
{
    int width = 0;
    const QList<QWidget*> controls = visibleControls();
    for (QWidget* control : controls)
        width += control->sizeHint().width();
    // Gaps fall only between controls. For example, hints of 80, 100 and 60 give 240 + 12 × 2 =
    // 264; with no visible controls the max with 0 keeps the result at 0.
    return width + spacing * std::max<int>(0, int(controls.size()) - 1);
}

bool AlertActionRow::fitsInRow(int width) const
{
    const QMargins margins = contentsMargins();
    // The margins come off the offered width before it is compared with the row's needed width.
    return width - margins.left() - margins.right() >= rowWidth();
}

QSize AlertActionRow::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int height = 0;
    for (QWidget* control : visibleControls())
        height = std::max(height, control->sizeHint().height());
    return { rowWidth() + margins.left() + margins.right(), height + margins.top() + margins.bottom() };
}

QSize AlertActionRow::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    int width = 0;
    for (QWidget* control : visibleControls())
        width = std::max(width, control->sizeHint().width());
    width += margins.left() + margins.right();
    // The minimum width is the widest single control, which is enough for the stacked column. The
    // height is whatever heightForWidth gives at that width.
    return { width, heightForWidth(width) };
}

int AlertActionRow::heightForWidth(int width) const
{
    // Stacked, the heights add up. For example, controls 30 and 40 high give 30 + 40 + 12 = 82,
    // plus the top and bottom margins.
    if (fitsInRow(width)) return sizeHint().height();
    const QMargins margins = contentsMargins();
    const QList<QWidget*> controls = visibleControls();
    int height = 0;
    for (QWidget* control : controls)
        height += control->sizeHint().height();
    return height + spacing * std::max<int>(0, int(controls.size()) - 1) + margins.top() + margins.bottom();
}

void AlertActionRow::arrange()
{
    const QRect area = contentsRect();
    const QList<QWidget*> controls = visibleControls();
    if (fitsInRow(width())) {
        const int height = sizeHint().height() - contentsMargins().top() - contentsMargins().bottom();
        // This branch is taken only when the row fits, so the leftover width is never negative;
        // half of it goes on each side.
        int x = area.left() + (area.width() - rowWidth()) / 2;
        for (QWidget* control : controls) {
            // One height for the whole row, so that the controls line up.
            const QSize hint = control->sizeHint();
            control->setGeometry(x, area.top(), hint.width(), height);
            x += hint.width() + spacing;
        }
        return;
    }
    int y = area.top();
    for (QWidget* control : controls) {
        const QSize hint = control->sizeHint();
        // In the column, a control wider than the contents is narrowed to the contents' width
        // rather than overflowing.
        const int width = std::min(hint.width(), area.width());
        control->setGeometry(area.left() + (area.width() - width) / 2, y, width, hint.height());
        y += hint.height() + spacing;
    }
}

void AlertActionRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

bool AlertActionRow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::LayoutRequest:
        // A control came, went or changed its size: tell the column and place them again.
        updateGeometry();
        arrange();
        break;
    default:
        break;
    }
    // Returns what the base class returns, so the event still goes on to the control.
    return QWidget::eventFilter(watched, event);
}

} // namespace vantorel
