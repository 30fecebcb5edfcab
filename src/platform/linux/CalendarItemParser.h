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

// How a parsed record keeps its notes: compact, or plain for a reader that compacts only the
// records it keeps (CalendarItemRecord::compactNotes).
enum class Notes { compact, plain };

// Parses the text of one calendar file holding one item, whose entries may be spread over
// several calendars in the file. None when the text holds no calendar with an event or to-do.
// `userAddresses` are normalised addresses. Touches nothing but its arguments: threads that
// each pass their own `zones` may parse at once.
std::optional<CalendarItemRecord> parse(const QByteArray& text, CalendarTimeZones& zones,
    const QSet<QString>& userAddresses, Notes notes = Notes::compact);

} // namespace vantorel::CalendarItemParser
