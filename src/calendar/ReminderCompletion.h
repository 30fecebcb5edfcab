#pragma once

#include "engine/TimePoint.h"

#include <QByteArray>
#include <QString>
#include <expected>

namespace vantorel::ReminderCompletion {

// The text of a calendar file whose to-do is completed at `when`: STATUS:COMPLETED and COMPLETED
// set, or, for a repeating to-do with an instance left, its start and due moved on to that
// instance. The to-do is the one of `uid` when given, else the file's first item. Everything
// else in the file is kept; a file whose content could not be kept whole is refused with the
// reason.
std::expected<QByteArray, QString> completed(const QByteArray& text, TimePoint when, const QString& uid = {});

} // namespace vantorel::ReminderCompletion
