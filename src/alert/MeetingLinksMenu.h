#pragma once

#include "engine/AlertOccurrence.h"

#include <functional>

class QMenu;

namespace vantorel {

// Joining an occurrence's video call from a menu: nothing for no link, a "Join meeting" item for
// one, a "Join meeting" submenu of numbered links for more. Opening a link changes no alert state.
class MeetingLinksMenu {
public:
    // `open` hands a chosen link to the desktop; nobody waits for its answer.
    MeetingLinksMenu(AlertOccurrence event, std::function<void(const Url&)> open)
        : m_event(std::move(event))
        , m_open(std::move(open))
    {
    }

    // Adds the entries to `menu`; each item carries its link's text as its data.
    void addTo(QMenu* menu) const;

private:
    AlertOccurrence m_event;
    std::function<void(const Url&)> m_open;
};

} // namespace vantorel
