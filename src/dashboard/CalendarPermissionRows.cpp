/*
 * Stacks an inset calendars row and an inset reminders row, which share one service and one
 * refresh, with a divider between them and no margins or spacing of their own.
 */
#include "dashboard/CalendarPermissionRows.h"

#include "ui/RowDivider.h"

#include <QVBoxLayout>

namespace vantorel {

CalendarPermissionRows::CalendarPermissionRows(
    CalendarService* calendar, CalendarPermissionRow::Refresh onRefresh, QWidget* parent)
    : QWidget(parent)
    , m_calendar(new CalendarPermissionRow(calendar, false, true, onRefresh, this))
    , m_reminders(new CalendarPermissionRow(calendar, true, true, onRefresh, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_calendar);
    column->addWidget(new RowDivider(this));
    column->addWidget(m_reminders);
}

} // namespace vantorel
