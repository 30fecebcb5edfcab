#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/TimePoint.h"
#include "engine/WorkHours.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace vantorel::Scheduler {

// The occurrences whose alert time (date minus the lead minutes, none when not positive) has
// come, at most `grace` seconds ago, that have not fired and whose end is still ahead; earliest
// first, equal dates in their given order.
QList<AlertOccurrence> due(const QList<AlertOccurrence>& items, TimePoint now, qint64 leadMinutes,
    const QSet<QString>& fired, double grace);

// One break every `minutes` (at least 5) over two days counted from today's local midnight, kept
// where the work hours include it; in time order.
QList<AlertOccurrence> breaks(TimePoint now, qint64 minutes, const WorkHours& hours, const QTimeZone& zone);

} // namespace vantorel::Scheduler
