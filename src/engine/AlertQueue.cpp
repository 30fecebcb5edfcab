/*
 * Holds the occurrences waiting for the full-screen alert in arrival order, identified by
 * occurrenceKey. enqueue replaces a match in place, keeping its position; next prunes ended items
 * and pops the front; reconcile updates or drops selected items against a fresh list.
 */
#include "engine/AlertQueue.h"

#include <QHash>

namespace vantorel {

bool AlertQueue::enqueue(const AlertOccurrence& occurrence)
{
    const QString key = occurrence.occurrenceKey();
    // A linear scan that recomputes each waiting item's key.
    for (AlertOccurrence& item : m_items) {
        if (item.occurrenceKey() == key) {
            item = occurrence;
            return false;
        }
    }
    m_items.append(occurrence);
    return true;
}

std::optional<AlertOccurrence> AlertQueue::next(TimePoint now)
{
    // An item with no endDate never expires here; one ending exactly at now counts as ended.
    m_items.removeIf([now](const AlertOccurrence& item) { return item.endDate && *item.endDate <= now; });
    if (m_items.isEmpty())
        return std::nullopt;
    return m_items.takeFirst();
}

void AlertQueue::reconcile(const QList<AlertOccurrence>& fresh,
    const std::function<bool(const AlertOccurrence&)>& selects)
{
    QHash<QString, const AlertOccurrence*> byKey;
    byKey.reserve(fresh.size());
    for (const AlertOccurrence& occurrence : fresh)
        byKey.insert(occurrence.occurrenceKey(), &occurrence); // a later duplicate wins
    QList<AlertOccurrence> kept;
    kept.reserve(m_items.size());
    for (const AlertOccurrence& item : std::as_const(m_items)) {
        if (!selects(item)) {
            kept.append(item);
        } else if (const auto* replacement = byKey.value(item.occurrenceKey())) {
            kept.append(*replacement);
        }
    }
    m_items = std::move(kept);
}

} // namespace vantorel
