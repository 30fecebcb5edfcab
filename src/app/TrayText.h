#pragma once

#include "engine/TimePoint.h"

#include <QString>

namespace vantorel::TrayText {

// The limits of the menu's event titles and of the tray label's.
inline constexpr int menuLimit = 48;
inline constexpr int labelLimit = 24;

// The title as the menu and the label show it: "Event" when titles are private; otherwise its
// words joined by single spaces ("Untitled event" when none), cut to `limit` characters with a
// trailing "…".
QString title(const QString& title, bool privateTitles, int limit);

// The time left until `date`: "Now", "7m", "1h 30m", "2d 3h".
QString countdown(TimePoint date, TimePoint now);
// When the count of whole minutes left, on which the countdown's text rests, next goes down:
// never once it says "Now".
TimePoint countdownChanges(TimePoint date, TimePoint now);

} // namespace vantorel::TrayText
