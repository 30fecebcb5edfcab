/*
 * Each setter stores its value and emits changed only when the value differs. Panels on every
 * display therefore redraw once per real change, and a repeated set is silent.
 */
#include "alert/AlertInteractionState.h"

namespace vantorel {

void AlertInteractionState::setBreakEndsAt(std::optional<TimePoint> end)
{
    if (m_breakEndsAt == end) return;
    m_breakEndsAt = end;
    emit changed();
}

void AlertInteractionState::setCompletingReminder(bool completing)
{
    if (m_completingReminder == completing) return;
    m_completingReminder = completing;
    emit changed();
}

void AlertInteractionState::setOpeningLink(bool opening)
{
    if (m_openingLink == opening) return;
    m_openingLink = opening;
    emit changed();
}

} // namespace vantorel
