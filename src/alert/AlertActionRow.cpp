#include "alert/AlertActionRow.h"

#include <QBoxLayout>
#include <QEvent>

namespace vantorel {

AlertActionRow::AlertActionRow(QWidget* parent) : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    m_layout->setAlignment(Qt::AlignCenter);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AlertActionRow::addControl(QWidget* control)
{
    m_controls.append(control);
    m_layout->addWidget(control, 0, Qt::AlignCenter);
}

QList<QWidget*> AlertActionRow::visibleControls() const
{
    QList<QWidget*> result;
    for (QWidget* control : m_controls)
        if (!control->isHidden())
            result.append(control);
    return result;
}

int AlertActionRow::rowWidth() const
{
    int width = 0;
    const QList<QWidget*> controls = visibleControls();
    for (QWidget* control : controls)
        width += control->sizeHint().width();
    return width + spacing * std::max<int>(0, int(controls.size()) - 1);
}

bool AlertActionRow::isRow() const { return m_layout->direction() == QBoxLayout::LeftToRight; }

QSize AlertActionRow::sizeHint() const
{
    int height = 0;
    for (QWidget* control : visibleControls())
        height = std::max(height, control->sizeHint().height());
    return { rowWidth(), height };
}

QSize AlertActionRow::minimumSizeHint() const
{
    int width = 0;
    for (QWidget* control : visibleControls())
        width = std::max(width, control->sizeHint().width());
    return { width, heightForWidth(width) };
}

int AlertActionRow::heightForWidth(int width) const
{
    const QList<QWidget*> controls = visibleControls();
    if (width >= rowWidth())
        return sizeHint().height();
    int height = 0;
    for (QWidget* control : controls)
        height += control->sizeHint().height();
    return height + spacing * std::max<int>(0, int(controls.size()) - 1);
}

void AlertActionRow::arrange()
{
    const auto direction = width() >= rowWidth() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_layout->direction() != direction) {
        m_layout->setDirection(direction);
        updateGeometry();
    }
}

void AlertActionRow::resizeEvent(QResizeEvent* event)
{
    arrange();
    QWidget::resizeEvent(event);
}

bool AlertActionRow::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        arrange();
    return QWidget::event(event);
}

} // namespace vantorel
