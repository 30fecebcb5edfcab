#pragma once

#include "engine/Url.h"
#include "platform/CrashReporter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace vantorel {

class Clock;
class IdentityClient;
class UserDefaults;

enum class DistributionChannel { direct, appStore };

// One item of a URL query; an item without a value is dropped when an address is built.
struct QueryItem {
    QString name;
    std::optional<QString> value;

    bool operator==(const QueryItem&) const = default;
};

// What this build is configured with, as opposed to what the user sets: the addresses of the
// web service and web site, the crash reporter's endpoint and the distribution channel.
//
// The configuration is a JSON object of texts named AppConfig.json, shipped as a resource; a
// packager replaces it with a file of that name in the installed data folder
// (<prefix>/share/vantorel beside <prefix>/bin). Its keys are "API_URL", "WEB_URL",
// "CRASH_REPORT_URL" and "SUPPORT_EMAIL". The identity client's configuration,
// IdentityConfig.json, is looked up the same way; without it there is no cloud account.
class AppConfiguration {
public:
    using Values = QHash<QString, QString>;

    AppConfiguration() = delete;

    static inline const QString apiURLKey = QStringLiteral("API_URL");
    static inline const QString webURLKey = QStringLiteral("WEB_URL");
    static inline const QString crashReportEndpointKey = QStringLiteral("CRASH_REPORT_URL");
    static inline const QString supportEmailKey = QStringLiteral("SUPPORT_EMAIL");
    static inline const QString configurationFileName = QStringLiteral("AppConfig.json");
    static inline const QString identityConfigurationFileName = QStringLiteral("IdentityConfig.json");

    // Read once, on first use, and kept for the life of the process.
    static const Values& values();
    static DistributionChannel distribution();

    static Url apiURL();
    // The service addresses are configured, and so is the identity client.
    static bool cloudConfigured(bool identityConfigured);
    static QueryItem appStoreChannel();
    static Url webURL(const QString& path, const QList<QueryItem>& query = {});
    static QString termsOfUseTitle();
    static bool diagnosticsConfigured();

    // Start-up: `reporter` started or closed as the user's consent in `defaults` says, and the
    // identity client (over `defaults` and `clock`, which outlive it) when its configuration
    // exists, else null.
    static std::unique_ptr<IdentityClient> configure(UserDefaults& defaults, const Clock& clock, CrashReporter& reporter);

    // The addresses used when none is configured. Under the reserved .invalid domain, so that
    // an unconfigured build never sends anything to anyone's host.
    static Url builtInAPIURL();
    static Url builtInWebURL();
    // The configured support address when it is a plain address (one "@", no spaces, no
    // characters that would add recipients, headers or a body to a mailto: link).
    static std::optional<QString> configuredSupportAddress(const Values& values);
    // The Help items' addresses, none where `values` give them nowhere to go (the built-in
    // addresses reach no one): "mailto:" and the configured support address, and the web site's
    // "privacy" and "terms" pages.
    static std::optional<Url> supportMailURL(const Values& values);
    static std::optional<Url> privacyPolicyURL(const Values& values);
    static std::optional<Url> termsOfUseURL(const Values& values);

    // The rules behind the members above, as functions of their inputs.
    // All texts or nothing: a single value that is not a text empties the configuration.
    static Values parseValues(const QByteArray& bytes);
    static DistributionChannel channelNamed(const QString& name);
    // An https address with a host and no user, password, query or fragment; a path is kept.
    static std::optional<Url> configuredURL(const Values& values, const QString& key);
    static bool cloudConfigured(const Values& values, bool identityConfigured);
    // `path` appended to the base's own path, one component per "/"-separated piece.
    static Url appendingPath(const Url& base, const QString& path);
    static Url webURL(
        const Url& base, DistributionChannel channel, const QString& path, const QList<QueryItem>& query);
    static bool diagnosticsConfigured(const Values& values);
    // The reporter's options when it may run: consent, and an endpoint that is an https address.
    static std::optional<CrashReporterOptions> diagnosticsOptions(const Values& values, bool consent);
    static void updateDiagnostics(const Values& values, bool consent, CrashReporter& reporter);
    // The packager's folder, or empty when the application's folder has none.
    static QString packagerFolder();
    // The bytes of a configuration file: the packager's copy, else the shipped resource.
    static std::optional<QByteArray> configurationFile(const QString& name);
};

} // namespace vantorel
