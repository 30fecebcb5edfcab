#pragma once

#include "engine/Url.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace vantorel {

// A user's custom meeting-link pattern: scheme, host (or "*." and a domain for its subdomains
// only) and a glob over the rest of the address ("*" any run of bytes, "?" one byte).
struct ConferenceURLPattern {
    static constexpr qsizetype maximumBytes = 1024;

    QString value;
    QString scheme;
    QString host;
    bool subdomainsOnly = false;
    QByteArray tail;

    bool operator==(const ConferenceURLPattern&) const = default;

    // None when the text is not a valid pattern.
    static std::optional<ConferenceURLPattern> parse(const QString& text);

    bool matches(const Url& url) const;
    // The same test for a URL whose `ConferenceLinks::comparableHost` is already known.
    bool matches(const Url& url, const QString& comparableHost) const;
};

} // namespace vantorel
