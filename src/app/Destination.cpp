/*
 * Maps each dashboard page to its title, its lower-case case name and its symbol name, and maps a
 * title back to its page; allCases sets the order in which fromRawValue searches.
 */
#include "app/Destination.h"

namespace vantorel::Destinations {

const QList<Destination>& allCases()
{
    // A function-local static, built on the first call; every later call returns a reference to
    // the same list.
    static const QList<Destination> cases { Destination::today, Destination::calendars, Destination::reminders,
        Destination::account };
    return cases;
}

QString rawValue(Destination destination)
{
    switch (destination) {
    case Destination::today: return QStringLiteral("Today");
    case Destination::calendars: return QStringLiteral("Calendars");
    case Destination::reminders: return QStringLiteral("Reminders");
    case Destination::account: return QStringLiteral("Account");
    }
    // Reached only for a value outside the four enumerators, for example one cast from an integer.
    return {};
}

std::optional<Destination> fromRawValue(const QString& text)
{
    for (const Destination d : allCases())
        if (rawValue(d) == text) return d;
    return std::nullopt;
}

QString caseName(Destination destination)
{
    // For example, "Calendars" becomes "calendars".
    return rawValue(destination).toLower();
}

QString symbol(Destination destination)
{
    switch (destination) {
    case Destination::today: return QStringLiteral("sun.max");
    case Destination::calendars: return QStringLiteral("calendar");
    case Destination::reminders: return QStringLiteral("checklist");
    case Destination::account: return QStringLiteral("person.crop.circle");
    }
    return {};
}

} // namespace vantorel::Destinations
