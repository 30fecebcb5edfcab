/*
 * Formats the tray's event titles and countdowns, and tells when a countdown's text is next due to
 * change so callers can skip rebuilding it until then.
 */
#include "app/TrayText.h"

#include "engine/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vantorel::TrayText {

QString title(const QString& title, bool privateTitles, int limit)
{
    if (privateTitles) return QStringLiteral("Event");
    QStringList words;
    QString word;
    for (const QChar c : title) {
        // Runs of spaces and newlines collapse to one space and the ends are trimmed: "  Team\n
        // sync " becomes "Team sync".
        if (c.isSpace() || Text::isNewline(c)) {
            if (!word.isEmpty()) words.append(std::exchange(word, QString()));
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty()) words.append(word);
    const QString joined = words.join(u' ');
    if (joined.isEmpty()) return QStringLiteral("Untitled event");
    if (Text::characterCount(joined) <= limit) return joined;
    // The title is cut to limit − 1 characters plus the ellipsis, with at least one character
    // kept: limit 24 keeps 23.
    return Text::prefixCharacters(joined, std::max(1, limit - 1)) + QChar(0x2026);
}

QString countdown(TimePoint date, TimePoint now)
{
    const double minutes = std::ceil((date - now) / 60.0);
    // The minutes are rounded up, so 30 s left shows "1m"; zero, past or NaN times show "Now".
    if (!(minutes >= 1)) return QStringLiteral("Now");
    // Beyond any calendar's reach the count stays a whole number.
    const qint64 m = minutes > 1e15 ? qint64(1e15) : qint64(minutes);
    if (m <= 59) return QStringLiteral("%1m").arg(m);
    if (m <= 1439) {
        const QString hours = QStringLiteral("%1h").arg(m / 60);
        return m % 60 == 0 ? hours : hours + QStringLiteral(" %1m").arg(m % 60);
    }
    const QString days = QStringLiteral("%1d").arg(m / 1440);
    // Example: 1500 minutes give "1d 1h", while 1470 give "1d", with the leftover minutes dropped.
    return m % 1440 > 59 ? days + QStringLiteral(" %1h").arg(m % 1440 / 60) : days;
}

TimePoint countdownChanges(TimePoint date, TimePoint now)
{
    const double minutes = std::ceil((date - now) / 60.0);
    if (!(minutes >= 1)) return std::numeric_limits<TimePoint>::infinity();
    // Example: 150 s left rounds up to 3 minutes, and the count drops to 2 at date − 120.
    return date - (minutes - 1) * 60;
}

} // namespace vantorel::TrayText
