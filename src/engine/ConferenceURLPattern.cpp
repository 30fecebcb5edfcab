/*
 * Parses a user's custom meeting-link pattern and tests URLs against it. `parse` accepts only
 * printable ASCII text with an https or http scheme, a host that `normalizedDomain` accepts
 * (optionally led by "*.") and a tail starting at the first "/", and rebuilds the lower-cased text
 * in `value`. `matches` requires a safe meeting URL with the same scheme, a default or absent port
 * and a matching host, then runs the byte glob over path, query and fragment.
 */
#include "engine/ConferenceURLPattern.h"

#include "engine/ConferenceLinks.h"
#include "engine/Text.h"

namespace vantorel {

namespace {

// Path, query and fragment as written; any non-ASCII character in its escaped UTF-8 form, so
// that a pattern (printable ASCII only) can name it.
QByteArray matchTarget(const Url& url)
{
    QString text = url.percentEncodedPath().isEmpty() ? QStringLiteral("/") : url.percentEncodedPath();
    if (const auto query = url.query()) text += u'?' + *query;
    if (const auto fragment = url.fragment()) text += u'#' + *fragment;
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Example: "é" is UTF-8 C3 A9 and becomes "%C3%A9".
        if (byte < 0x80) {
            out.append(c);
        } else {
            out.append('%');
            out.append(hex[byte >> 4]);
            out.append(hex[byte & 0xF]);
        }
    }
    return out;
}

// A glob over bytes that remembers only the last "*", so it never costs more than the product
// of the two lengths.
bool globMatches(const QByteArray& tail, const QByteArray& target)
{
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starTail = -1;
    qsizetype starTarget = 0;
    while (t < target.size()) {
        // A star records its place and where in the target it began, matching zero bytes so far.
        if (p < tail.size() && tail[p] == '*') {
            starTail = p++;
            starTarget = t;
        } else if (p < tail.size() && (tail[p] == '?' || tail[p] == target[t])) {
            ++p;
            ++t;
        } else if (starTail >= 0) {
            t = ++starTarget;
            p = starTail + 1;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "/a*" matches "/a".
    while (p < tail.size() && tail[p] == '*')
        ++p;
    return p == tail.size();
}

} // namespace

std::optional<ConferenceURLPattern> ConferenceURLPattern::parse(const QString& text)
{
    const QByteArray bytes = Text::trimmed(text).toUtf8();
    if (bytes.size() > maximumBytes) return std::nullopt;
    for (const char c : bytes)
        if (c < '!' || c > '~' || c == '\\') return std::nullopt;

    const qsizetype separator = bytes.indexOf("://");
    if (separator < 0) return std::nullopt;
    ConferenceURLPattern pattern;
    pattern.scheme = QString::fromLatin1(bytes.first(separator)).toLower();
    if (pattern.scheme != u"https" && pattern.scheme != u"http") return std::nullopt;
    const QByteArray rest = bytes.sliced(separator + 3);
    const qsizetype slash = rest.indexOf('/');
    if (slash < 0) return std::nullopt;
    QString host = QString::fromLatin1(rest.first(slash)).toLower();
    // The stripped domain must be valid on its own, and the bare domain never matches because
    // matching needs "." plus the host as a suffix.
    if (host.startsWith(u"*.")) {
        host.remove(0, 2);
        pattern.subdomainsOnly = true;
    }
    const auto domain = ConferenceLinks::normalizedDomain(host);
    if (!domain) return std::nullopt;
    pattern.host = *domain;
    pattern.tail = rest.sliced(slash);
    pattern.value = pattern.scheme + QStringLiteral("://")
        + (pattern.subdomainsOnly ? QStringLiteral("*.") : QString()) + pattern.host
        + QString::fromLatin1(pattern.tail);
    return pattern;
}

bool ConferenceURLPattern::matches(const Url& url) const
{
    return matches(url, ConferenceLinks::comparableHost(url));
}

bool ConferenceURLPattern::matches(const Url& url, const QString& urlHost) const
{
    if (!ConferenceLinks::safeMeetingURL(url)) return false;
    if (url.scheme().value_or(QString()).toLower() != scheme) return false;
    if (urlHost.isEmpty()) return false;
    if (const auto port = url.port(); port && *port != (scheme == u"https" ? 443 : 80)) return false;
    if (subdomainsOnly ? !urlHost.endsWith(u'.' + host) : urlHost != host) return false;
    const QByteArray target = matchTarget(url);
    // The length cap, with the pattern's 1024 bytes, bounds the glob's cost.
    if (target.size() > ConferenceLinks::maximumURLBytes) return false;
    return globMatches(tail, target);
}

} // namespace vantorel
