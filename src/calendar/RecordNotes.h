#pragma once

#include "calendar/CalendarItemRecord.h"

#include <QHash>
#include <memory>
#include <optional>

namespace vantorel {

// The notes of the items a store hands out, made from their compact form once per entry: the
// instances of a repeating item share one text, and an answer that hands out the same entries
// as the last one makes none anew.
class RecordNotes {
public:
    // The notes of `entry` (-1 for the main entry) of `record`.
    std::optional<QString> of(const std::shared_ptr<const CalendarItemRecord>& record, int entry);
    // Ends an answer: what it asked for is kept for the next one, the rest is let go.
    void endAnswer();

private:
    using Key = std::pair<const CalendarItemRecord*, int>;
    struct Kept {
        std::shared_ptr<const CalendarItemRecord> record; // keeps the key's address taken
        std::optional<QString> notes;
        quint64 answer = 0; // the last answer that asked for them
    };
    // Marked with the answer that asks, rather than moved to a table of their own: an answer asks
    // for much the same entries as the last one.
    QHash<Key, Kept> m_kept;
    quint64 m_answer = 0;
};

} // namespace vantorel
