/*
 * Caches each entry's notes by record address and entry index, and marks every hit with the
 * current answer number, so that `endAnswer` can drop whatever that answer did not ask for.
 */
#include "calendar/RecordNotes.h"

namespace vantorel {

std::optional<QString> RecordNotes::of(const std::shared_ptr<const CalendarItemRecord>& record, int entry)
{
    const Key key { record.get(), entry };
    if (const auto found = m_kept.find(key); found != m_kept.end()) {
        // Marking the hit with the current answer keeps the entry past the next `endAnswer`.
        found->answer = m_answer;
        return found->notes;
    }
    const CalendarEntry& e = entry < 0 ? *record->main : record->overrides[entry];
    Kept kept { record, e.description ? std::optional(e.description->text()) : std::nullopt, m_answer };
    return m_kept.insert(key, std::move(kept))->notes;
}

void RecordNotes::endAnswer()
{
    // Drops every entry not asked for during this answer, then moves on to the next answer number.
    m_kept.removeIf([this](const auto& kept) { return kept.value().answer != m_answer; });
    ++m_answer;
}

} // namespace vantorel
