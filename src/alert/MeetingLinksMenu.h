#pragma once

#include "engine/AlertOccurrence.h"

class QMenu;

namespace vantorel {

// Joining an occurrence's video call from a menu: nothing for no link, a "Join meeting" item for
// one, a "Join meeting" submenu of numbered links for more. Opening a link changes no alert state.
class MeetingLinksMenu {
public:
    explicit MeetingLinksMenu(AlertOccurrence event)
        : m_event(std::move(event))
    {
    }

    // Adds the entries to `menu`; each item carries its link's text as its data.
    void addTo(QMenu* menu) const;

private:
    AlertOccurrence m_event;
};

} // namespace vantorel
