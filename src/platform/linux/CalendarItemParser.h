#pragma once

#include "platform/linux/CalendarItemRecord.h"
#include "platform/linux/CalendarTimeZones.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>

namespace vantorel::CalendarItemParser {

// Largest calendar file read; larger files are skipped.
inline constexpr qsizetype maximumFileBytes = 4 * 1024 * 1024;

// The address of a calendar user ("mailto:" removed, trimmed, lower case).
QString normalizedAddress(const QString& address);

// False when an END line comes before its BEGIN: such text is not a calendar, and the parser
// would complain about it on the standard error stream.
bool nestingIsSound(const QByteArray& text);

// Parses the text of one calendar file holding one item. None when the text is not one
// calendar with an event or to-do in it. `userAddresses` are normalised addresses.
std::optional<CalendarItemRecord> parse(
    const QByteArray& text, CalendarTimeZones& zones, const QSet<QString>& userAddresses);

} // namespace vantorel::CalendarItemParser
