#pragma once

#include "engine/AlertOccurrence.h"

#include <QList>
#include <functional>
#include <optional>

namespace vantorel {

// The occurrences waiting for the full-screen alert, in order, each delivery at most once.
class AlertQueue {
public:
    qsizetype count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<AlertOccurrence>& items() const { return m_items; }

    // Replaces a waiting item with the same occurrenceKey in place (false), or appends (true).
    bool enqueue(const AlertOccurrence& occurrence);
    // Drops every ended item, then takes the first one left.
    std::optional<AlertOccurrence> next(TimePoint now);
    // Items the predicate selects follow the fresh list: replaced by the fresh occurrence with
    // their key, or dropped when it has none. Other items stay. Nothing is added.
    void reconcile(const QList<AlertOccurrence>& fresh, const std::function<bool(const AlertOccurrence&)>& selects);
    void removeAll() { m_items.clear(); }

private:
    QList<AlertOccurrence> m_items;
};

} // namespace vantorel
