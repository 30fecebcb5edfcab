#pragma once

#include <QString>
#include <QtGlobal>

namespace vantorel {

// The web service answered with a status outside 200 to 299.
struct CloudAPIError {
    qint64 status = 0;
    // The service's own words when it sent some, else a sentence naming the status; at most
    // `maximumMessageCharacters` characters.
    QString message;

    static constexpr qsizetype maximumMessageCharacters = 1500;

    QString errorDescription() const { return message; }

    bool operator==(const CloudAPIError&) const = default;
};

} // namespace vantorel
