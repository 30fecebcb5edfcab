#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vantorel {

// The dashboard's pages, in the order of its sidebar and of the page shortcuts.
enum class Destination { today, calendars, reminders, account };

namespace Destinations {

const QList<Destination>& allCases();
// The page title: "Today", "Calendars", "Reminders", "Account".
QString rawValue(Destination destination);
// The page whose title is `text`, exactly; none for any other text.
std::optional<Destination> fromRawValue(const QString& text);
// The case name: "today", "calendars", "reminders", "account".
QString caseName(Destination destination);
// The system symbol name of the page.
QString symbol(Destination destination);

} // namespace Destinations

} // namespace vantorel
