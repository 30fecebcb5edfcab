#pragma once

#include "engine/Url.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace vantorel::ConferenceLinks {

// Longest link text, in UTF-8 bytes, that is ever offered.
inline constexpr qsizetype maximumURLBytes = 8192;
// Bounds of one discovery: custom entries considered, characters of text read, links examined.
inline constexpr qsizetype maximumCustomEntries = 64;
inline constexpr qsizetype maximumTextCharacters = 131072;
inline constexpr qsizetype maximumDetectedLinks = 256;

// Finds the web addresses written in free text, in text order, at most `limit` of them. The
// engine only states the contract; the platform layer supplies the scanner.
using LinkFinder = std::function<QList<Url>(const QString& text, qsizetype limit)>;

// The built-in providers' hosts, in provider order.
const QStringList& domains();

// The domain trimmed and lower-cased, or none when it is not a plain DNS name.
std::optional<QString> normalizedDomain(const QString& text);
// The valid domains among the lines, normalised, each once, sorted.
QStringList customDomains(const QString& text);
// The normalised text of a custom URL pattern, or none when the text is not one.
std::optional<QString> normalizedPattern(const QString& text);
// The normalised patterns among the lines, each once, sorted.
QStringList customPatterns(const QString& text);

// The video-call links of an item: the direct link first, then those found in the text, safe
// and each once. A missing `finder` leaves only the direct link as a candidate.
QList<Url> allURLs(const std::optional<Url>& direct, const QString& text, const QStringList& customDomains,
    const QStringList& customPatterns, const LinkFinder& finder);
std::optional<Url> firstURL(const std::optional<Url>& direct, const QString& text,
    const QStringList& customDomains, const QStringList& customPatterns, const LinkFinder& finder);

// The URL unchanged when it may be offered as a meeting link: scheme https, http, zoommtg or
// msteams (any case), no user or password, a non-empty host. None otherwise.
std::optional<Url> safeMeetingURL(const std::optional<Url>& url);

// The safe links of the list, in first-seen order, each kept once: links that differ only in
// the case of scheme and host or in a default port count as the same.
QList<Url> uniqueSafeURLs(const QList<Url>& urls);

// The URL's host as hosts are compared: lower case, international names in their ASCII form.
// Empty when the URL has no host or the host is not a plain name or address.
QString comparableHost(const Url& url);
// The host is the domain or one of its subdomains.
bool matchesHost(QStringView host, QStringView domain);

} // namespace vantorel::ConferenceLinks
