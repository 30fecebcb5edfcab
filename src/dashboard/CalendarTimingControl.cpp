/*
 * A button that opens a new CalendarTimingPopover beneath itself. The popover is held through a
 * QPointer and deletes itself on close, so the pointer reads null once it is gone.
 */
#include "dashboard/CalendarTimingControl.h"

#include "dashboard/CalendarTimingPopover.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vantorel {

CalendarTimingControl::CalendarTimingControl(
    QString id, QString title, AlertRuleStore* rules, QWidget* parent)
    : QWidget(parent)
    , m_id(std::move(id))
    , m_title(std::move(title))
    , m_rules(rules)
    , m_button(new QPushButton(tr("Alert times\u2026"), this))
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    m_button->setObjectName(QStringLiteral("alertTimes"));
    line->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &CalendarTimingControl::open);
}

void CalendarTimingControl::open()
{
    // A press while the popover is showing does nothing, so only one popover is open at a time.
    if (isShowing()) return;
    // Removes any hidden popover that is still around before a fresh one is built; with none, the
    // delete does nothing.
    delete m_popover;
    m_popover = new CalendarTimingPopover(m_id, m_title, m_rules, this);
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    m_popover->popUp(m_button);
}

bool CalendarTimingControl::isShowing() const
{
    return m_popover && m_popover->isVisible();
}

void CalendarTimingControl::close()
{
    if (m_popover) m_popover->close();
}

} // namespace vantorel
