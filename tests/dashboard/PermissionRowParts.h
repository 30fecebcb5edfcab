#pragma once

#include "dashboard/CalendarPermissionRow.h"
#include "dashboard/HandoffFailureLine.h"
#include "support/Named.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace vantorel::test {

// The trailing controls of an access row (exactly one is visible) and its failure line, found by
// their names: "calendar" or "reminders", as the row's own name begins.
inline QString permissionKind(const CalendarPermissionRow* row)
{
    return row->objectName().section(u'-', 0, 0);
}

inline QPushButton* requestButton(const CalendarPermissionRow* row)
{
    return named<QPushButton>(row, QStringLiteral("allow-") + permissionKind(row) + QStringLiteral("-access"));
}

inline QPushButton* settingsButton(const CalendarPermissionRow* row)
{
    return named<QPushButton>(row, QStringLiteral("open-") + permissionKind(row) + QStringLiteral("-settings"));
}

inline QProgressBar* progress(const CalendarPermissionRow* row)
{
    return named<QProgressBar>(row, QStringLiteral("requesting"));
}

inline QLabel* checkmark(const CalendarPermissionRow* row)
{
    return named<QLabel>(row, QStringLiteral("connected"));
}

// Shown in the checkmark's place while access is allowed but nothing can be read.
inline QLabel* nothingToRead(const CalendarPermissionRow* row)
{
    return named<QLabel>(row, QStringLiteral("nothingToRead"));
}

inline HandoffFailureLine* settingsFailure(const CalendarPermissionRow* row)
{
    return named<HandoffFailureLine>(row, QStringLiteral("settingsFailure"));
}

} // namespace vantorel::test
