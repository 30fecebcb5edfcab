/*
 * Resolves what the build is configured with. The values come from AppConfig.json, taken from the
 * packager's folder or else the bundled resource, and the channel and version come from
 * compile-time macros. values() parses the file once into a text map, and configuredURL vets each
 * address in it. webURL, appendingPath and the Help links build on configuredURL, with the
 * built-in .invalid addresses as fallbacks. configure runs at start-up: it loads the identity
 * client from its own file and starts or closes the crash reporter as the user's consent says.
 */
#include "sources/AppConfiguration.h"

#include "engine/Text.h"
#include "platform/IdentityClient.h"
#include "platform/SmallFile.h"
#include "platform/UserDefaults.h"
#include "platform/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#ifndef VANTOREL_DISTRIBUTION_CHANNEL
// A build that defines no channel counts as direct distribution.
#define VANTOREL_DISTRIBUTION_CHANNEL "direct"
#endif
#ifndef VANTOREL_VERSION
// Without a defined version, the release name reads vantorel@0.
#define VANTOREL_VERSION "0"
#endif

// Resources of a static library are registered by hand.
static void registerConfigurationResource()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this free function outside
    // vantorel.
    Q_INIT_RESOURCE(AppConfig);
}

namespace vantorel {

namespace {

// Every configuration file is a handful of lines; anything larger is not one.
constexpr qint64 maximumConfigurationBytes = 64 * 1024;

std::optional<QByteArray> readSmallFile(const QString& path)
{
    auto bytes = SmallFile::read(path, maximumConfigurationBytes);
    return bytes ? std::optional(std::move(*bytes)) : std::nullopt;
}

QString percentEncoded(const QString& text)
{
    // Every character outside the unreserved set is encoded. A "/" inside a piece becomes %2F and
    // cannot add a path level, and "&" or "=" in a query item cannot split it.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

AppConfiguration::Values AppConfiguration::parseValues(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A syntax error, or a top-level value that is not an object, gives an empty map, so every key
    // falls back to its built-in behaviour.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
    Values out;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A single value that is not a text, such as a number for API_URL, discards the entries
        // already read.
        if (!it.value().isString()) return {};
        out.insert(it.key(), it.value().toString());
    }
    return out;
}

DistributionChannel AppConfiguration::channelNamed(const QString& name)
{
    // Any name other than exactly "direct", including a misspelling, selects the store channel.
    return name == u"direct" ? DistributionChannel::direct : DistributionChannel::appStore;
}

QString AppConfiguration::packagerFolder()
{
    // applicationDirPath needs an application object; without one there is no packager folder.
    if (!QCoreApplication::instance()) return {};
    // For a binary in /usr/bin this is /usr/share/vantorel.
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vantorel"));
    // canonicalPath resolves the ".." and any symbolic links.
    return folder.exists() ? folder.canonicalPath() : QString();
}

std::optional<QByteArray> AppConfiguration::configurationFile(const QString& name)
{
    const QString folder = packagerFolder();
    // Decided per file: a packager folder that lacks this file still uses the shipped resource for
    // it.
    if (!folder.isEmpty() && QFileInfo::exists(folder + u'/' + name))
        return readSmallFile(folder + u'/' + name);
    registerConfigurationResource();
    return readSmallFile(QStringLiteral(":/vantorel/") + name);
}

const AppConfiguration::Values& AppConfiguration::values()
{
    // A function-local static, so the file is read and parsed on the first call only. Later
    // changes to the file are not seen by this process.
    static const Values values = [] {
        const auto bytes = configurationFile(configurationFileName);
        return bytes ? parseValues(*bytes) : Values {};
    }();
    return values;
}

DistributionChannel AppConfiguration::distribution()
{
    static const DistributionChannel channel = channelNamed(QStringLiteral(VANTOREL_DISTRIBUTION_CHANNEL));
    return channel;
}

Url AppConfiguration::builtInAPIURL()
{
    return *Url::parse(QStringLiteral("https://api.vantorel.invalid"));
}

Url AppConfiguration::builtInWebURL()
{
    return *Url::parse(QStringLiteral("https://www.vantorel.invalid"));
}

std::optional<Url> AppConfiguration::configuredURL(const Values& values, const QString& key)
{
    const auto value = values.constFind(key);
    if (value == values.constEnd()) return std::nullopt;
    const auto url = Url::parse(*value);
    if (!url) return std::nullopt;
    const auto host = url->host();
    // Both a missing host and an empty one are refused.
    if (!host || host->isEmpty()) return std::nullopt;
    // An address carrying a user, password, query or fragment is refused.
    if (url->user() || url->password() || url->query() || url->fragment()) return std::nullopt;
    // Plain http, or any other scheme, is refused.
    if (url->scheme() != u"https") return std::nullopt;
    return url;
}

Url AppConfiguration::apiURL()
{
    return configuredURL(values(), apiURLKey).value_or(builtInAPIURL());
}

bool AppConfiguration::cloudConfigured(const Values& values, bool identityConfigured)
{
    // Both addresses must be configured; the built-in fallbacks do not count.
    return identityConfigured && configuredURL(values, apiURLKey) && configuredURL(values, webURLKey);
}

bool AppConfiguration::cloudConfigured(bool identityConfigured)
{
    return cloudConfigured(values(), identityConfigured);
}

QueryItem AppConfiguration::appStoreChannel()
{
    return { QStringLiteral("channel"), QStringLiteral("app-store") };
}

Url AppConfiguration::appendingPath(const Url& base, const QString& path)
{
    QStringList pieces;
    // Empty pieces are skipped, so "/a//b/" gives the pieces a and b.
    for (const QString& piece : path.split(u'/', Qt::SkipEmptyParts))
        pieces.append(percentEncoded(piece));
    // An empty or all-slash path returns the base unchanged, trailing slash included.
    if (pieces.isEmpty()) return base;
    UrlComponents parts = base.components();
    QString basePath = parts.path;
    // Trailing slashes are stripped so exactly one separator joins the parts. For example, base
    // path /app/ and path privacy give /app/privacy.
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    parts.path = basePath + u'/' + pieces.join(u'/');
    const auto joined = Url::parse(parts.toString());
    Q_ASSERT(joined);
    // Debug builds assert that the rebuilt address parses; otherwise the base is returned.
    return joined.value_or(base);
}

Url AppConfiguration::webURL(
    const Url& base, DistributionChannel channel, const QString& path, const QList<QueryItem>& query)
{
    QStringList items;
    auto add = [&items](const QueryItem& item) {
        // Items without a value are skipped.
        if (item.value) items.append(percentEncoded(item.name) + u'=' + percentEncoded(*item.value));
    };
    for (const QueryItem& item : query)
        add(item);
    // The store channel item goes last, after the caller's items.
    if (channel == DistributionChannel::appStore) add(appStoreChannel());
    const Url page = appendingPath(base, path);
    // With no items, the page keeps whatever query the base had; otherwise that query is replaced
    // by the joined items.
    if (items.isEmpty()) return page;
    UrlComponents parts = page.components();
    parts.query = items.join(u'&');
    const auto url = Url::parse(parts.toString());
    Q_ASSERT(url);
    return url.value_or(page);
}

Url AppConfiguration::webURL(const QString& path, const QList<QueryItem>& query)
{
    return webURL(configuredURL(values(), webURLKey).value_or(builtInWebURL()), distribution(), path, query);
}

std::optional<QString> AppConfiguration::configuredSupportAddress(const Values& values)
{
    const QString address = values.value(supportEmailKey);
    // The address must be at most 254 characters long and contain one "@" that is neither first
    // nor last.
    if (address.isEmpty() || address.size() > 254 || address.count(u'@') != 1 || address.startsWith(u'@')
        || address.endsWith(u'@'))
        return std::nullopt;
    for (const QChar c : address) {
        // Only ASCII letters, digits and . - _ + @ pass. Spaces, commas, "?" and "&" are refused,
        // since they could change a mailto: link.
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || QStringView(u".-_+@").contains(c);
        if (!allowed) return std::nullopt;
    }
    return address;
}

std::optional<Url> AppConfiguration::supportMailURL(const Values& values)
{
    const auto address = configuredSupportAddress(values);
    if (!address) return std::nullopt;
    // Appended as is, since no character allowed above is escaped.
    return Url::parse(QStringLiteral("mailto:") + *address);
}

std::optional<Url> AppConfiguration::privacyPolicyURL(const Values& values)
{
    const auto base = configuredURL(values, webURLKey);
    if (!base) return std::nullopt;
    // A link exists only when a web address is configured; the built-in one is never used here. On
    // the store channel, channel=app-store is added.
    return webURL(*base, distribution(), QStringLiteral("privacy"), {});
}

// A store build has no platform-wide licence page on Linux; its terms are the site's own terms
// page, which the channel item marks as the store edition.
std::optional<Url> AppConfiguration::termsOfUseURL(const Values& values)
{
    const auto base = configuredURL(values, webURLKey);
    if (!base) return std::nullopt;
    return webURL(*base, distribution(), QStringLiteral("terms"), {});
}

QString AppConfiguration::termsOfUseTitle()
{
    // Every channel other than direct gets the EULA title.
    return distribution() == DistributionChannel::direct ? QStringLiteral("Terms of Use")
                                                         : QStringLiteral("Terms of Use (EULA)");
}

bool AppConfiguration::diagnosticsConfigured(const Values& values)
{
    // A value made only of spaces counts as not configured.
    return !Text::trimmed(values.value(crashReportEndpointKey)).isEmpty();
}

bool AppConfiguration::diagnosticsConfigured()
{
    return diagnosticsConfigured(values());
}

std::optional<CrashReporterOptions> AppConfiguration::diagnosticsOptions(const Values& values, bool consent)
{
    if (!consent || !diagnosticsConfigured(values)) return std::nullopt;
    // A packager's stray spaces or line break around the address are not part of it.
    const QString endpoint = Text::trimmed(values.value(crashReportEndpointKey));
    // Reports leave the machine only over https.
    const auto url = Url::parse(endpoint);
    // The trimmed text, not the parsed Url, becomes the endpoint below.
    if (!url || url->scheme() != u"https" || !url->host() || url->host()->isEmpty()) return std::nullopt;
    CrashReporterOptions options;
    options.endpoint = endpoint;
    // Adjacent literals join at compile time. With neither macro defined this gives "vantorel@0
    // (direct)".
    options.release = QStringLiteral("vantorel@" VANTOREL_VERSION " (" VANTOREL_DISTRIBUTION_CHANNEL ")");
    // Every event loses its user and breadcrumbs entries before it is sent. The hook always
    // returns the event, so no event is dropped here.
    options.beforeSend = [](QJsonObject event) -> std::optional<QJsonObject> {
        event.remove(QStringLiteral("user"));
        event.remove(QStringLiteral("breadcrumbs"));
        return event;
    };
    return options;
}

void AppConfiguration::updateDiagnostics(const Values& values, bool consent, CrashReporter& reporter)
{
    // The reporter is closed when consent is missing or the endpoint is unusable. Calling this
    // again after either changes applies the new state.
    if (auto options = diagnosticsOptions(values, consent))
        reporter.start(std::move(*options));
    else
        reporter.close();
}

std::unique_ptr<IdentityClient> AppConfiguration::configure(
    UserDefaults& defaults, const Clock& clock, CrashReporter& reporter)
{
    std::unique_ptr<IdentityClient> identity;
    // When the identity file is absent, identity stays null.
    if (const auto bytes = configurationFile(identityConfigurationFileName))
        identity = IdentityClient::fromConfiguration(*bytes, defaults, clock);
    // Diagnostics are set up whether or not an identity client was made.
    updateDiagnostics(values(), defaults.value(UserSettings::shareDiagnostics), reporter);
    return identity;
}

} // namespace vantorel
