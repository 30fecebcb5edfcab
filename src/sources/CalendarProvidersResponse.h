#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace vantorel {

// The reply of "GET v1/calendar/providers": the providers the service offers.
struct CalendarProvidersResponse {
    QStringList providers;

    // The outer none is a body that is neither JSON null nor an object with a "providers"
    // list of texts; the inner none is JSON null.
    static std::optional<std::optional<CalendarProvidersResponse>> decoded(const QByteArray& body);

    bool operator==(const CalendarProvidersResponse&) const = default;
};

} // namespace vantorel
