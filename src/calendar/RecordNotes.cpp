#include "calendar/RecordNotes.h"

namespace vantorel {

std::optional<QString> RecordNotes::of(const std::shared_ptr<const CalendarItemRecord>& record, int entry)
{
    const Key key { record.get(), entry };
    if (const auto found = m_asked.constFind(key); found != m_asked.cend()) return found->notes;
    Kept kept;
    if (const auto earlier = m_kept.find(key); earlier != m_kept.end()) {
        kept = std::move(*earlier);
        m_kept.erase(earlier);
    } else {
        const CalendarEntry& e = entry < 0 ? *record->main : record->overrides[entry];
        kept = { record, e.description ? std::optional(e.description->text()) : std::nullopt };
    }
    return m_asked.insert(key, std::move(kept))->notes;
}

void RecordNotes::endAnswer()
{
    m_kept = std::move(m_asked);
    m_asked.clear();
}

} // namespace vantorel
