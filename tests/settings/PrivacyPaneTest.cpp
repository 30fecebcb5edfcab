/*
 * Tests the privacy settings pane over the fixture's stored defaults and link opener, with each
 * test choosing the configuration and crash reporter. The diagnostics consent only appears when a
 * crash-report endpoint that is not blank is configured. Toggling it stores a boolean and either
 * starts the reporter with that endpoint or closes it. A reporter that fails to start keeps the
 * box checked but gets its own caption. The legal links open pages on the configured https site,
 * or are disabled with a sentence saying why, and a failed open shows the desktop's reason until a
 * later open succeeds.
 */
#include "SettingsWindowFixture.h"
#include "settings/LegalLinks.h"
#include "settings/PrivacyPane.h"
#include "settings/SettingsToggle.h"
#include "support/PackagedConfiguration.h"
#include "support/FakeCrashReporter.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;

namespace {

// A reporter that cannot start (no room for its report file, say).
class StuckCrashReporter : public FakeCrashReporter {
public:
    // Keeps each attempt's options and never calls the base start, so the tests count attempts
    // through tried instead of the base class's starts.
    void start(CrashReporterOptions options) override { tried.append(std::move(options)); }
    QList<CrashReporterOptions> tried;
};

class PrivacyPaneTest : public SettingsWindowFixture {
protected:
    // Builds the pane over the fixture's defaults and opener, and shows it so that isVisible
    // checks on its children can hold; the caller owns the result.
    std::unique_ptr<PrivacyPane> pane(const AppConfiguration::Values& configuration, CrashReporter& reporter)
    {
        auto p = std::make_unique<PrivacyPane>(defaults, configuration, reporter, opener);
        p->show();
        return p;
    }
    // Presses 6 pixels in from the left edge at half the button's height, rather than at the
    // centre QTest uses by default.
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2)); }

    // A configuration holding only the crash-report endpoint.
    const AppConfiguration::Values endpoint { { AppConfiguration::crashReportEndpointKey, "https://c.example/r" } };
};

TEST_F(PrivacyPaneTest, WithoutAnEndpointOnlyTheLegalLinksAreShown)
{
    // The null string stands for a missing key, and the whitespace-only value for a blank one;
    // both must hide the diagnostics section.
    for (const QString& value : { QString(), QStringLiteral(" \t\n ") }) {
        FakeCrashReporter reporter;
        AppConfiguration::Values configuration;
        // Only the second round inserts the key, so the first round checks a configuration with no
        // endpoint key at all.
        if (!value.isNull()) configuration.insert(AppConfiguration::crashReportEndpointKey, value);
        auto p = pane(configuration, reporter);
        EXPECT_EQ(p->consent(), nullptr);
        EXPECT_EQ(p->findChild<QWidget*>("diagnosticsSection"), nullptr);
        EXPECT_NE(p->findChild<QWidget*>("legalSection"), nullptr);
    }
}

TEST_F(PrivacyPaneTest, ConsentStartsAndClosesTheReporterAtOnce)
{
    FakeCrashReporter reporter;
    auto p = pane(endpoint, reporter);
    ASSERT_NE(p->consent(), nullptr);
    EXPECT_FALSE(p->consent()->isChecked());
    EXPECT_EQ(p->caption()->text(), PrivacyPane::offCaption);
    EXPECT_TRUE(reporter.starts.isEmpty());

    click(p->consent());
    // Checks that the stored value's type is Bool, not merely a value that converts to true.
    EXPECT_EQ(defaults.object(SettingsKeys::shareDiagnostics).typeId(), QMetaType::Bool);
    EXPECT_EQ(defaults.boolValue(SettingsKeys::shareDiagnostics), true);
    ASSERT_EQ(reporter.starts.size(), 1);
    EXPECT_EQ(reporter.starts.first().endpoint, "https://c.example/r");
    EXPECT_EQ(p->caption()->text(), PrivacyPane::enabledCaption);
    // Screenshots are taken with consent on, after the caption has switched to the enabled text.
    SettingsFixture::shoot(p.get(), QStringLiteral("settings-privacy-diagnostics"), QSize(620, 320));

    click(p->consent());
    EXPECT_EQ(defaults.boolValue(SettingsKeys::shareDiagnostics), false);
    EXPECT_FALSE(reporter.isStarted());
    EXPECT_EQ(reporter.closes, 1);
    EXPECT_EQ(p->caption()->text(), PrivacyPane::offCaption);
}

// Consent was given earlier and the reporter was already started through updateDiagnostics.
// Opening the pane must only reflect that state, so the count stays at one start and zero closes.
TEST_F(PrivacyPaneTest, OpeningWithConsentGivenStartsNothingAgain)
{
    defaults.setBool(SettingsKeys::shareDiagnostics, true);
    FakeCrashReporter reporter;
    AppConfiguration::updateDiagnostics(endpoint, true, reporter);
    auto p = pane(endpoint, reporter);
    EXPECT_TRUE(p->consent()->isChecked());
    EXPECT_EQ(p->caption()->text(), PrivacyPane::enabledCaption);
    EXPECT_EQ(reporter.starts.size(), 1);
    EXPECT_EQ(reporter.closes, 0);
}

TEST_F(PrivacyPaneTest, AReporterThatDidNotStartIsNotShownAsEnabled)
{
    StuckCrashReporter reporter;
    auto p = pane(endpoint, reporter);
    click(p->consent());
    EXPECT_EQ(reporter.tried.size(), 1);
    // The consent itself is kept even though the start failed; only the caption reports that the
    // reporter is not running.
    EXPECT_TRUE(p->consent()->isChecked());
    EXPECT_EQ(p->caption()->text(), PrivacyPane::notRunningCaption);

    // The same when the consent was given in an earlier run and the start failed then.
    auto again = pane(endpoint, reporter);
    // A second pane over the same reporter, which never started, shows the same caption without
    // any click.
    EXPECT_EQ(again->caption()->text(), PrivacyPane::notRunningCaption);
}

// The links go to the web site the packager configured; a build with none has nowhere for them to
// go, and shows them off with a sentence that says why.
TEST_F(PrivacyPaneTest, LegalLinksOpenTheConfiguredSiteOrSayWhyTheyAreOff)
{
    // Each case lists the URLs expected to open, privacy page first and then terms. An empty list
    // means the links must be disabled and the explanatory line shown.
    const struct {
        const char* name;
        AppConfiguration::Values configuration;
        QStringList opened;
    } cases[] = {
        { "a web site", packaged::webSite, { "https://www.example.com/privacy", "https://www.example.com/terms" } },
        { "none", {}, {} },
        { "one that is not https", { { AppConfiguration::webURLKey, "http://www.example.com" } }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCrashReporter reporter;
        // The opener belongs to the fixture and is shared, so it is cleared before each case.
        opener.opened.clear();
        auto p = pane(c.configuration, reporter);
        auto* links = p->findChild<LegalLinks*>();
        ASSERT_NE(links, nullptr);
        EXPECT_EQ(links->privacyPolicy()->text(), "Privacy Policy");
        EXPECT_EQ(links->termsOfUse()->text(), AppConfiguration::termsOfUseTitle());
        const bool offered = !c.opened.isEmpty();
        EXPECT_EQ(links->privacyPolicy()->isEnabled(), offered);
        EXPECT_EQ(links->termsOfUse()->isEnabled(), offered);
        if (offered) {
            EXPECT_EQ(links->unavailable(), nullptr);
        } else {
            ASSERT_NE(links->unavailable(), nullptr);
            EXPECT_TRUE(links->unavailable()->isVisible());
            EXPECT_EQ(links->unavailable()->text(), QStringLiteral("This copy of Vantorel was built without a website for these pages."));
        }
        // In the off cases these clicks land on disabled buttons, and the expectation below is
        // that nothing opens.
        click(links->privacyPolicy());
        click(links->termsOfUse());
        QApplication::processEvents();
        EXPECT_EQ(opener.opened, c.opened);
        EXPECT_FALSE(links->failure()->isVisible());
        // Only the empty configuration is photographed, at the pane's own preferred height.
        if (c.configuration.isEmpty()) SettingsFixture::shoot(p.get(), QStringLiteral("privacy-pane-without-web-site"), QSize(620, p->sizeHint().height()));
    }
}

// A page that did not open says why under the links, with the desktop's reason; the next one that
// opens clears it.
TEST_F(PrivacyPaneTest, ALegalLinkThatDoesNotOpenSaysWhyUnderTheLinks)
{
    FakeCrashReporter reporter;
    auto p = pane(packaged::webSite, reporter);
    auto* links = p->findChild<LegalLinks*>();
    ASSERT_NE(links, nullptr);
    // From here on every open fails and reports this reason.
    opener.result = false;
    opener.failure = QStringLiteral("Stand-in Browser quit with an error.");
    // Both links are tried in turn, and each must show the same failure text with the opener's
    // reason quoted inside it.
    for (QPushButton* link : { links->privacyPolicy(), links->termsOfUse() }) {
        SCOPED_TRACE(link->objectName().toStdString());
        link->click();
        QApplication::processEvents();
        EXPECT_TRUE(links->failure()->isVisible());
        EXPECT_EQ(links->failure()->text(), QStringLiteral("Couldn’t open your browser. Stand-in Browser quit with an error. "
                                                          "Try again after choosing a default browser."));
        // Plain text makes the desktop's reason show literally instead of being read as rich text.
        EXPECT_EQ(links->failure()->textFormat(), Qt::PlainText);
    }
    SettingsFixture::shoot(p.get(), QStringLiteral("privacy-pane-link-failed"), QSize(620, p->sizeHint().height()));
    // One successful open is enough to hide the earlier failure.
    opener.result = true;
    links->termsOfUse()->click();
    QApplication::processEvents();
    EXPECT_FALSE(links->failure()->isVisible());
}

} // namespace
