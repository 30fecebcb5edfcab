/*
 * Finds meeting links. allURLs gathers the direct link and the links a finder reports in a bounded
 * prefix of the text, drops unsafe and duplicate ones through uniqueSafeURLs, and keeps each link
 * recognised by app scheme, by the built-in provider rules, by a user domain or by a user pattern,
 * tried in that order. Hosts are compared in the lower-case ASCII form from comparableHost and
 * matched as themselves or as subdomains by matchesHost. The normalising functions turn
 * user-entered lines into sorted, unique domain and pattern lists.
 */
#include "engine/ConferenceLinks.h"

#include "engine/ConferenceURLPattern.h"
#include "engine/Text.h"

#include <QSet>
#include <QUrl>
#include <algorithm>
#include <array>
#include <initializer_list>

namespace vantorel::ConferenceLinks {

namespace {

// Meeting hosts of the built-in providers.
constexpr std::array<QStringView, 3> zoomDomains { u"zoom.us", u"zoom.com", u"zoomgov.com" };
// Lists named Hosts are compared whole; lists named Domains also take their subdomains, because
// builtin() tests them with anyDomain.
constexpr std::array<QStringView, 1> meetHosts { u"meet.google.com" };
constexpr std::array<QStringView, 3> teamsHosts { u"teams.microsoft.com", u"teams.live.com",
    u"gov.teams.microsoft.us" };
constexpr std::array<QStringView, 2> webexDomains { u"webex.com", u"webexgov.us" };
constexpr std::array<QStringView, 1> wherebyDomains { u"whereby.com" };
constexpr std::array<QStringView, 1> jitsiHosts { u"meet.jit.si" };
constexpr std::array<QStringView, 1> goToShortHosts { u"gotomeet.me" };
constexpr std::array<QStringView, 1> goToMeetingHosts { u"global.gotomeeting.com" };
constexpr std::array<QStringView, 1> ringCentralHosts { u"v.ringcentral.com" };
constexpr std::array<QStringView, 1> chimeHosts { u"chime.aws" };

template <std::size_t N> bool anyDomain(QStringView host, const std::array<QStringView, N>& domains)
{
    // True for the domain itself or any subdomain of it, for example us02web.zoom.us for zoom.us.
    return std::any_of(domains.begin(), domains.end(), [&](QStringView d) { return matchesHost(host, d); });
}

template <std::size_t N> bool anyExact(QStringView host, const std::array<QStringView, N>& hosts)
{
    // Whole-host equality; the host comes in already lower-cased from comparableHost.
    return std::find(hosts.begin(), hosts.end(), host) != hosts.end();
}

// The path begins with one of the prefixes and goes on after it.
bool hasPrefix(QStringView path, std::initializer_list<QStringView> prefixes)
{
    // The prefix alone is not enough: "/j/" does not match the path "/j/" but does match "/j/123".
    return std::any_of(prefixes.begin(), prefixes.end(),
        [&](QStringView p) { return path.size() > p.size() && path.startsWith(p); });
}

// Every character has a numeric type: ASCII digits, other scripts' digits, numerals such as "四".
bool isNumeric(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        // A valid surrogate pair is joined into one code point; any other unit is tested as it is.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!Text::isNumeric(u)) return false;
    }
    return true;
}

// The built-in provider rules. The first row whose host test passes decides alone.
bool builtin(const Url& url, const QString& host)
{
    const QString path = url.path();
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);

    // A host that falls under several rows is judged only by the first of them, since each row
    // returns.
    if (anyDomain(host, zoomDomains))
        return hasPrefix(path, { u"/j/", u"/my/", u"/s/", u"/w/", u"/wc/join/" });
    if (anyExact(host, teamsHosts)) return hasPrefix(path, { u"/l/meetup-join/", u"/meet/" });
    // Either a meeting path, or a path ending in /j.php that carries a query.
    if (anyDomain(host, webexDomains))
        return hasPrefix(path, { u"/meet/", u"/join/" }) || (path.endsWith(u"/j.php") && url.query());
    if (anyExact(host, meetHosts))
        return (segments.size() == 1 && segments[0].split(u'-', Qt::SkipEmptyParts).size() == 3)
            || (segments.size() == 2 && segments[0] == u"lookup");
    if (anyDomain(host, wherebyDomains)) {
        static const QStringList reserved { u"pricing"_qs, u"information"_qs, u"blog"_qs, u"login"_qs,
            u"signup"_qs };
        // Any single segment except the reserved names.
        return segments.size() == 1 && !reserved.contains(segments[0]);
    }
    if (anyExact(host, jitsiHosts) || anyExact(host, goToShortHosts))
        return segments.size() == 1 && !segments[0].contains(u'.');
    if (anyExact(host, goToMeetingHosts) || anyExact(host, ringCentralHosts))
        return hasPrefix(path, { u"/join/" });
    // Exactly one segment, made only of numeric characters.
    if (anyExact(host, chimeHosts)) return segments.size() == 1 && isNumeric(segments[0]);
    return false;
}

QString deduplicationKey(const Url& url)
{
    UrlComponents parts = url.components();
    if (parts.scheme) parts.scheme = parts.scheme->toLower();
    if (parts.host) parts.host = parts.host->toLower();
    if (parts.port
        && ((*parts.port == 443 && parts.scheme == u"https")
            || (*parts.port == 80 && parts.scheme == u"http")))
        parts.port.reset();
    const QString key = parts.toString();
    // Falls back to the URL's own text when the components produce nothing.
    return key.isEmpty() ? url.text() : key;
}

bool isDomainCharacter(QChar c)
{
    // Lower case only: callers lower-case before testing.
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
}

// Splits at newlines, keeps what `normalize` accepts, each once, in byte order.
template <class Normalize> QStringList normalizedLines(const QString& text, Normalize normalize)
{
    QStringList out;
    for (const QString& line : Text::splitLines(text))
        if (auto normalized = normalize(line)) out.append(*normalized);
    out.sort();
    // Repeats are removed after sorting, so std::unique sees each run of equal lines together.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

const QStringList& domains()
{
    // Built once, in provider order, from the same arrays builtin() tests.
    static const QStringList list = [] {
        QStringList out;
        auto add = [&](const auto& hosts) {
            for (QStringView h : hosts)
                out.append(h.toString());
        };
        add(zoomDomains);
        add(meetHosts);
        add(teamsHosts);
        add(webexDomains);
        add(wherebyDomains);
        add(jitsiHosts);
        add(goToShortHosts);
        add(goToMeetingHosts);
        add(ringCentralHosts);
        add(chimeHosts);
        return out;
    }();
    return list;
}

std::optional<QString> normalizedDomain(const QString& text)
{
    // For example, " Example.COM " becomes example.com; a name without a dot, with a trailing dot
    // or over 253 characters is refused.
    const QString domain = Text::trimmed(text).toLower();
    // Only a-z, 0-9, "-" and "." pass below, so the length in characters is the length in units.
    if (domain.size() > 253 || !domain.contains(u'.') || domain.endsWith(u'.')) return std::nullopt;
    for (QStringView label : QStringView(domain).split(u'.')) {
        // Each label is 1 to 63 characters and does not start or end with a hyphen; the
        // empty-label test also catches a leading dot and doubled dots.
        if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
            return std::nullopt;
        if (!std::all_of(label.begin(), label.end(), isDomainCharacter)) return std::nullopt;
    }
    return domain;
}

QStringList customDomains(const QString& text)
{
    return normalizedLines(text, normalizedDomain);
}

std::optional<QString> normalizedPattern(const QString& text)
{
    // A pattern is kept in the form ConferenceURLPattern::parse gives it, not as typed.
    if (auto pattern = ConferenceURLPattern::parse(text)) return pattern->value;
    return std::nullopt;
}

QStringList customPatterns(const QString& text)
{
    return normalizedLines(text, normalizedPattern);
}

QList<Url> allURLs(const std::optional<Url>& direct, const QString& text, const QStringList& customDomains,
    const QStringList& customPatterns, const LinkFinder& finder)
{
    QStringList userDomains;
    // Only the first maximumCustomEntries lines are looked at, and lines that fail to normalise
    // are dropped without being replaced.
    for (const QString& entry : customDomains.first(std::min(customDomains.size(), maximumCustomEntries)))
        if (auto domain = normalizedDomain(entry)) userDomains.append(*domain);
    QList<ConferenceURLPattern> patterns;
    for (const QString& entry : customPatterns.first(std::min(customPatterns.size(), maximumCustomEntries)))
        if (auto pattern = ConferenceURLPattern::parse(entry)) patterns.append(*pattern);

    QList<Url> candidates;
    // The direct link goes in first, so when a found link has the same key it is the direct one
    // that is kept, and firstURL returns it when it is recognised.
    if (direct) candidates.append(*direct);
    if (finder) {
        // The text is cut to maximumTextCharacters before the finder sees it, and the finder's
        // result is cut again in case it returns more than it was asked for.
        const QList<Url> found
            = finder(Text::prefixCharacters(text, maximumTextCharacters), maximumDetectedLinks);
        candidates.append(found.first(std::min(found.size(), maximumDetectedLinks)));
    }

    auto recognized = [&](const Url& url) {
        const QString scheme = url.scheme().value_or(QString()).toLower();
        // These app schemes are taken as meeting links without any host test.
        if (scheme == u"zoommtg" || scheme == u"msteams") return true;
        const QString host = comparableHost(url);
        if (builtin(url, host)) return true;
        // User domains match like the built-in ones, as the domain or any subdomain; a host that
        // comparableHost refuses matches none of them.
        if (!host.isEmpty() && std::any_of(userDomains.begin(), userDomains.end(), [&](const QString& d) {
                return matchesHost(host, d);
            }))
            return true;
        return std::any_of(patterns.begin(), patterns.end(),
            [&](const ConferenceURLPattern& p) { return p.matches(url, host); });
    };
    QList<Url> out;
    // Safety and deduplication come before recognition, so a second spelling of a recognised link
    // is dropped.
    for (const Url& url : uniqueSafeURLs(candidates))
        if (recognized(url)) out.append(url);
    return out;
}

std::optional<Url> firstURL(const std::optional<Url>& direct, const QString& text,
    const QStringList& customDomains, const QStringList& customPatterns, const LinkFinder& finder)
{
    const QList<Url> all = allURLs(direct, text, customDomains, customPatterns, finder);
    // The first recognised link, in candidate order.
    if (all.isEmpty()) return std::nullopt;
    return all.first();
}

std::optional<Url> safeMeetingURL(const std::optional<Url>& url)
{
    if (!url)
        return std::nullopt;
    const QString scheme = url->scheme().value_or(QString()).toLower();
    // Only http, https and the two app schemes pass, compared case-insensitively.
    if (scheme != u"https" && scheme != u"http" && scheme != u"zoommtg" && scheme != u"msteams")
        return std::nullopt;
    // A link that carries a user name or a password is refused.
    if (url->user() || url->password())
        return std::nullopt;
    const auto host = url->host();
    // A missing or empty host is refused, so app-scheme links need a host too.
    if (!host || host->isEmpty())
        return std::nullopt;
    return url;
}

QList<Url> uniqueSafeURLs(const QList<Url>& urls)
{
    QList<Url> out;
    QSet<QString> seen;
    for (const Url& url : urls) {
        // Counting UTF-8 bytes without converting: every UTF-16 unit is 1 to 3 bytes.
        if (url.text().size() * 3 > maximumURLBytes && url.text().toUtf8().size() > maximumURLBytes) continue;
        if (!safeMeetingURL(url)) continue;
        const QString key = deduplicationKey(url);
        // The first URL with a given key wins; later ones are skipped.
        if (seen.contains(key)) continue;
        seen.insert(key);
        out.append(url);
    }
    return out;
}

QString comparableHost(const Url& url)
{
    const auto host = url.host();
    if (!host || host->isEmpty()) return {};
    const bool ascii = std::all_of(host->begin(), host->end(), [](QChar c) { return c.unicode() < 0x80; });
    // A non-ASCII host is turned into its ASCII form with QUrl::toAce before lower-casing, so both
    // spellings of one name compare alike.
    const QString name = ascii ? host->toLower() : QString::fromLatin1(QUrl::toAce(*host)).toLower();
    // Escapes are decoded by now; a host that then holds "/", "@", ":" or the like names nothing.
    const bool plain = std::all_of(
        name.begin(), name.end(), [](QChar c) { return isDomainCharacter(c) || c == u'.' || c == u'_'; });
    // An underscore is accepted here although normalizedDomain refuses it.
    return plain ? name : QString();
}

bool matchesHost(QStringView host, QStringView domain)
{
    // The character before the suffix must be a dot, so notzoom.us does not match zoom.us.
    return host == domain
        || (host.size() > domain.size() && host.endsWith(domain)
            && host[host.size() - domain.size() - 1] == u'.');
}

} // namespace vantorel::ConferenceLinks
