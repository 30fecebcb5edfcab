#include "sources/AppConfiguration.h"

#include "platform/Clock.h"
#include "platform/IdentityClient.h"
#include "platform/UserDefaults.h"
#include "support/FakeCrashReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLockFile>
#include <gtest/gtest.h>

using namespace vantorel;
using vantorel::test::FakeCrashReporter;

namespace {

AppConfiguration::Values valuesWith(const QString& key, const QString& value)
{
    return { { key, value } };
}

QString text(const std::optional<Url>& url)
{
    return url ? url->text() : QStringLiteral("<none>");
}

// The packager's data folder sits beside the test program, and ctest runs each test in its own
// process at the same time as others: every test that reads or writes it holds this lock, and the
// folder is removed afterwards when the test created it.
class PackagerFolder {
public:
    PackagerFolder()
        : path_(QCoreApplication::applicationDirPath() + "/../share/vantorel")
        , lock_(QCoreApplication::applicationDirPath() + "/../share-vantorel.lock")
    {
        lock_.setStaleLockTime(0);
        locked_ = lock_.lock();
        existed_ = QDir(path_).exists();
    }
    ~PackagerFolder()
    {
        if (!existed_) QDir(path_).removeRecursively();
    }
    PackagerFolder(const PackagerFolder&) = delete;
    PackagerFolder& operator=(const PackagerFolder&) = delete;

    bool locked() const { return locked_; }
    bool write(const QString& name, const QByteArray& bytes) const
    {
        if (!QDir().mkpath(path_)) return false;
        QFile file(path_ + '/' + name);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    void remove(const QString& name) const { QFile::remove(path_ + '/' + name); }

private:
    QString path_;
    QLockFile lock_;
    bool locked_ = false;
    bool existed_ = false;
};

} // namespace

TEST(AppConfiguration, ReadsAnObjectOfTextsOrNothing)
{
    struct Case {
        const char* json;
        AppConfiguration::Values expected;
    };
    const Case cases[] = {
        { R"({"API_URL":"https://a.example","WEB_URL":"https://w.example","OTHER":""})",
            { { "API_URL", "https://a.example" }, { "WEB_URL", "https://w.example" }, { "OTHER", "" } } },
        { R"({"API_URL":"https://a.example","PORT":443})", {} },
        { R"({"API_URL":"https://a.example","FLAG":true})", {} },
        { R"({"API_URL":"https://a.example","NESTED":{"a":"b"}})", {} },
        { R"({"API_URL":null})", {} },
        { R"(["https://a.example"])", {} },
        { R"("https://a.example")", {} },
        { "not json", {} },
        { "", {} },
        { "{}", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(AppConfiguration::parseValues(c.json), c.expected);
    }
}

TEST(AppConfiguration, AcceptsOnlyPlainHttpsBaseAddresses)
{
    struct Case {
        const char* value;
        const char* expected; // null: not configured
    };
    const Case cases[] = {
        { "https://api.example", "https://api.example" },
        { "https://api.example/api", "https://api.example/api" },
        { "https://api.example:8443/v/", "https://api.example:8443/v/" },
        { "http://api.example", nullptr },
        { "HTTPS://api.example", nullptr },
        { "https://api.example?x=1", nullptr },
        { "https://api.example?", nullptr },
        { "https://api.example#top", nullptr },
        { "https://user@api.example", nullptr },
        { "https://user:secret@api.example", nullptr },
        { "https:///path-only", nullptr },
        { "https:api.example", nullptr },
        { "api.example", nullptr },
        { "https://api example", nullptr },
        { "", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto url = AppConfiguration::configuredURL(valuesWith("API_URL", c.value), "API_URL");
        EXPECT_EQ(text(url), c.expected ? QString(c.expected) : QStringLiteral("<none>"));
    }
    EXPECT_FALSE(AppConfiguration::configuredURL({}, "API_URL"));
}

TEST(AppConfiguration, OffersTheCloudOnlyWithIdentityAndBothAddresses)
{
    const AppConfiguration::Values both { { "API_URL", "https://a.example" },
        { "WEB_URL", "https://w.example" } };
    EXPECT_TRUE(AppConfiguration::cloudConfigured(both, true));
    EXPECT_FALSE(AppConfiguration::cloudConfigured(both, false));
    EXPECT_FALSE(AppConfiguration::cloudConfigured(valuesWith("API_URL", "https://a.example"), true));
    EXPECT_FALSE(AppConfiguration::cloudConfigured(valuesWith("WEB_URL", "https://w.example"), true));
    EXPECT_FALSE(AppConfiguration::cloudConfigured(
        { { "API_URL", "http://a.example" }, { "WEB_URL", "https://w.example" } }, true));
}

TEST(AppConfiguration, DistributionIsDirectOnlyForTheExactName)
{
    EXPECT_EQ(AppConfiguration::channelNamed("direct"), DistributionChannel::direct);
    for (const char* name : { "Direct", "DIRECT", " direct", "direct ", "", "appStore", "1" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(AppConfiguration::channelNamed(name), DistributionChannel::appStore);
    }
}

TEST(AppConfiguration, AppendsPathsToTheBasesOwnPath)
{
    struct Case {
        const char* base;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        { "https://h.example", "v1/account", "https://h.example/v1/account" },
        { "https://h.example/", "v1/account", "https://h.example/v1/account" },
        { "https://h.example/api", "v1/account", "https://h.example/api/v1/account" },
        { "https://h.example/api/", "v1/calendar/events", "https://h.example/api/v1/calendar/events" },
        { "https://h.example:8443/a/b", "account", "https://h.example:8443/a/b/account" },
        { "https://h.example/api", "", "https://h.example/api" },
        { "https://h.example", "a b/ü", "https://h.example/a%20b/%C3%BC" },
        { "https://h.example", "../up", "https://h.example/../up" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.path);
        EXPECT_EQ(AppConfiguration::appendingPath(*Url::parse(c.base), c.path).text(), c.expected);
    }
}

TEST(AppConfiguration, BuildsWebPagesWithTheChannelLast)
{
    const Url base = *Url::parse("https://w.example/site");
    using Items = QList<QueryItem>;
    struct Case {
        const char* name;
        DistributionChannel channel;
        QString path;
        Items query;
        const char* expected;
    };
    const Case cases[] = {
        { "direct, no items", DistributionChannel::direct, "account", {}, "https://w.example/site/account" },
        { "store, no items", DistributionChannel::appStore, "account", {},
            "https://w.example/site/account?channel=app-store" },
        { "items keep their order", DistributionChannel::direct, "account",
            Items { { "desktop", "1" }, { "challenge", "abc-_" }, { "state", "S" } },
            "https://w.example/site/account?desktop=1&challenge=abc-_&state=S" },
        { "channel after the items", DistributionChannel::appStore, "account",
            Items { { "desktop", "1" }, { "state", "S" } },
            "https://w.example/site/account?desktop=1&state=S&channel=app-store" },
        { "item without value dropped", DistributionChannel::direct, "account",
            Items { { "desktop", "1" }, { "reauth", std::nullopt } },
            "https://w.example/site/account?desktop=1" },
        { "only valueless items", DistributionChannel::direct, "terms", Items { { "reauth", std::nullopt } },
            "https://w.example/site/terms" },
        { "empty value kept", DistributionChannel::direct, "account", Items { { "code", "" } },
            "https://w.example/site/account?code=" },
        { "values are escaped", DistributionChannel::direct, "account", Items { { "next", "a&b=c d" } },
            "https://w.example/site/account?next=a%26b%3Dc%20d" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppConfiguration::webURL(base, c.channel, c.path, c.query).text(), c.expected);
    }
}

TEST(AppConfiguration, DiagnosticsNeedANonBlankEndpoint)
{
    EXPECT_FALSE(AppConfiguration::diagnosticsConfigured({}));
    EXPECT_FALSE(AppConfiguration::diagnosticsConfigured(valuesWith("CRASH_REPORT_URL", "")));
    EXPECT_FALSE(AppConfiguration::diagnosticsConfigured(valuesWith("CRASH_REPORT_URL", " \t\n\u2028 ")));
    EXPECT_TRUE(
        AppConfiguration::diagnosticsConfigured(valuesWith("CRASH_REPORT_URL", "https://c.example/r")));
}

TEST(AppConfiguration, StartsTheReporterOnlyWithConsentAndAnHttpsEndpoint)
{
    struct Case {
        const char* name;
        AppConfiguration::Values values;
        bool consent;
        bool starts;
    };
    const auto endpoint = valuesWith("CRASH_REPORT_URL", "https://c.example/r?k=1");
    const Case cases[] = {
        { "consent and endpoint", endpoint, true, true },
        { "no consent", endpoint, false, false },
        { "no endpoint", {}, true, false },
        { "blank endpoint", valuesWith("CRASH_REPORT_URL", "   "), true, false },
        { "plain http endpoint", valuesWith("CRASH_REPORT_URL", "http://c.example/r"), true, false },
        { "not an address", valuesWith("CRASH_REPORT_URL", "reports"), true, false },
        { "endpoint with blanks around it", valuesWith("CRASH_REPORT_URL", " \thttps://c.example/r?k=1\n"), true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCrashReporter reporter;
        AppConfiguration::updateDiagnostics(c.values, c.consent, reporter);
        EXPECT_EQ(reporter.isStarted(), c.starts);
        EXPECT_EQ(reporter.starts.size(), c.starts ? 1 : 0);
        EXPECT_EQ(reporter.closes, c.starts ? 0 : 1);
        if (c.starts) {
            EXPECT_EQ(reporter.starts.first().endpoint, "https://c.example/r?k=1");
        }
    }
}

TEST(AppConfiguration, WithdrawnConsentClosesARunningReporter)
{
    const auto endpoint = valuesWith("CRASH_REPORT_URL", "https://c.example/r");
    FakeCrashReporter reporter;
    AppConfiguration::updateDiagnostics(endpoint, true, reporter);
    ASSERT_TRUE(reporter.isStarted());
    AppConfiguration::updateDiagnostics(endpoint, false, reporter);
    EXPECT_FALSE(reporter.isStarted());
    EXPECT_EQ(reporter.closes, 1);
}

TEST(AppConfiguration, ReportsLoseTheUserAndBreadcrumbsBeforeSending)
{
    const auto options
        = AppConfiguration::diagnosticsOptions(valuesWith("CRASH_REPORT_URL", "https://c.example/r"), true);
    ASSERT_TRUE(options);
    ASSERT_TRUE(options->beforeSend);
    EXPECT_TRUE(options->release.startsWith("vantorel@"));
    const QJsonObject event { { "signal", 11 }, { "user", QJsonObject { { "id", "u" } } },
        { "breadcrumbs", QJsonArray { "a" } }, { "frames", QJsonArray { "0x1" } } };
    const auto sent = options->beforeSend(event);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, (QJsonObject { { "signal", 11 }, { "frames", QJsonArray { "0x1" } } }));
}

TEST(AppConfiguration, ShippedConfigurationUsesTheReservedBuiltInAddresses)
{
    // The build ships an empty configuration and no identity configuration.
    EXPECT_TRUE(AppConfiguration::values().isEmpty());
    EXPECT_EQ(AppConfiguration::apiURL(), AppConfiguration::builtInAPIURL());
    EXPECT_TRUE(AppConfiguration::builtInAPIURL().host()->endsWith(".invalid"));
    EXPECT_TRUE(AppConfiguration::builtInWebURL().host()->endsWith(".invalid"));
    EXPECT_EQ(AppConfiguration::builtInAPIURL().scheme(), "https");
    EXPECT_TRUE(AppConfiguration::builtInAPIURL().path().isEmpty());
    EXPECT_FALSE(AppConfiguration::cloudConfigured(true)); // no service addresses
    EXPECT_FALSE(AppConfiguration::diagnosticsConfigured());
    // The Help items have nowhere to go.
    EXPECT_EQ(text(AppConfiguration::supportMailURL(AppConfiguration::values())), "<none>");
    EXPECT_EQ(text(AppConfiguration::privacyPolicyURL(AppConfiguration::values())), "<none>");
    EXPECT_EQ(text(AppConfiguration::termsOfUseURL(AppConfiguration::values())), "<none>");
    EXPECT_EQ(AppConfiguration::distribution(), DistributionChannel::direct);
    EXPECT_EQ(AppConfiguration::termsOfUseTitle(), "Terms of Use");
    EXPECT_EQ(AppConfiguration::appStoreChannel(), (QueryItem { "channel", "app-store" }));
}

TEST(AppConfiguration, ConfigureWithoutFilesLeavesIdentityOffAndClosesTheReporter)
{
    const PackagerFolder packager;
    ASSERT_TRUE(packager.locked());
    UserDefaults defaults(QString {});
    defaults.setBool("shareDiagnostics", true);
    const Clock clock {};
    FakeCrashReporter reporter;

    const auto identity = AppConfiguration::configure(defaults, clock, reporter);

    EXPECT_EQ(identity, nullptr);
    EXPECT_TRUE(reporter.starts.isEmpty());
    EXPECT_EQ(reporter.closes, 1);
}

TEST(AppConfiguration, APackagerFileTakesThePlaceOfTheShippedOne)
{
    const PackagerFolder packager;
    ASSERT_TRUE(packager.locked());
    const QString name = "PackagerProbe.json";
    ASSERT_TRUE(packager.write(name, R"({"API_URL":"https://packager.example"})"));
    const auto bytes = AppConfiguration::configurationFile(name);
    packager.remove(name);

    ASSERT_TRUE(bytes);
    EXPECT_EQ(AppConfiguration::parseValues(*bytes).value("API_URL"), "https://packager.example");
    // The shipped resource answers when the packager has no file of that name.
    EXPECT_EQ(AppConfiguration::configurationFile("AppConfig.json"), QByteArray("{}\n"));
    EXPECT_FALSE(AppConfiguration::configurationFile("IdentityConfig.json"));
}

TEST(AppConfiguration, ConfigureSetsUpTheIdentityClientFromItsConfiguration)
{
    struct Case {
        const char* name;
        QByteArray file;
        bool configured;
    };
    const Case cases[] = {
        { "valid", R"({"tokenEndpoint":"https://id.example/token","clientID":"desktop"})", true },
        { "plain http endpoint", R"({"tokenEndpoint":"http://id.example/token","clientID":"desktop"})",
            false },
        { "not JSON", "tokenEndpoint=https://id.example/token", false },
    };
    const PackagerFolder packager;
    ASSERT_TRUE(packager.locked());
    UserDefaults defaults(QString {});
    const Clock clock {};
    FakeCrashReporter reporter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(packager.write("IdentityConfig.json", c.file));
        const auto identity = AppConfiguration::configure(defaults, clock, reporter);
        packager.remove("IdentityConfig.json");
        EXPECT_EQ(identity != nullptr, c.configured);
        if (identity) {
            EXPECT_FALSE(identity->currentUser());
        }
        // Still no cloud: the shipped configuration has no service addresses.
        EXPECT_FALSE(AppConfiguration::cloudConfigured(identity != nullptr));
    }
}

TEST(AppConfiguration, SupportAddressIsAPlainAddressOrNone)
{
    const struct {
        const char* value;
        std::optional<QString> accepted;
    } rows[] = {
        { "help@example.com", QStringLiteral("help@example.com") },
        { "first.last+vantorel@mail.example.org", QStringLiteral("first.last+vantorel@mail.example.org") },
        { "", std::nullopt },
        { "example.com", std::nullopt },
        { "a@b@example.com", std::nullopt },
        { "@example.com", std::nullopt },
        { "help@", std::nullopt },
        { "help@example.com?subject=x", std::nullopt },
        { "help@example.com,other@example.com", std::nullopt },
        { "help@example.com&cc=other@example.com", std::nullopt },
        { "help @example.com", std::nullopt },
        { "hélp@example.com", std::nullopt },
    };
    for (const auto& row : rows) {
        const AppConfiguration::Values values { { AppConfiguration::supportEmailKey, QString::fromUtf8(row.value) } };
        EXPECT_EQ(AppConfiguration::configuredSupportAddress(values), row.accepted) << row.value;
    }
}

// A Help item has an address only where the packager configured where it goes: the support
// address for "Contact support", the web site for the legal pages.
TEST(AppConfiguration, HelpAddressesComeOnlyFromTheConfiguration)
{
    const struct {
        const char* name;
        AppConfiguration::Values values;
        const char* support;
        const char* privacy;
        const char* terms;
    } cases[] = {
        { "nothing configured", {}, "<none>", "<none>", "<none>" },
        { "the service alone", { { "API_URL", "https://api.example.com" } }, "<none>", "<none>", "<none>" },
        { "a support address", { { "SUPPORT_EMAIL", "help@example.com" } }, "mailto:help@example.com", "<none>", "<none>" },
        { "a support address that is not one", { { "SUPPORT_EMAIL", "help@example.com?cc=x@y.z" } }, "<none>", "<none>",
            "<none>" },
        { "a web site", { { "WEB_URL", "https://www.example.com" } }, "<none>", "https://www.example.com/privacy",
            "https://www.example.com/terms" },
        { "a web site under a path", { { "WEB_URL", "https://example.com/vantorel/" } }, "<none>",
            "https://example.com/vantorel/privacy", "https://example.com/vantorel/terms" },
        { "a web site without https", { { "WEB_URL", "http://www.example.com" } }, "<none>", "<none>", "<none>" },
        { "both", { { "WEB_URL", "https://www.example.com" }, { "SUPPORT_EMAIL", "help@example.com" } },
            "mailto:help@example.com", "https://www.example.com/privacy", "https://www.example.com/terms" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(AppConfiguration::supportMailURL(c.values)), c.support);
        EXPECT_EQ(text(AppConfiguration::privacyPolicyURL(c.values)), c.privacy);
        EXPECT_EQ(text(AppConfiguration::termsOfUseURL(c.values)), c.terms);
    }
}
