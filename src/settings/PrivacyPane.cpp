/*
 * Builds the privacy pane: a diagnostics section with a consent switch and a caption, then the
 * legal links in their own section. The diagnostics section appears only when the configuration
 * has diagnostics set up. A click on the switch updates the reporter through AppConfiguration and
 * refreshes the caption. A change to the stored key from anywhere refreshes the caption only.
 */
#include "settings/PrivacyPane.h"

#include "platform/CrashReporter.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "settings/LegalLinks.h"
#include "settings/SettingsToggle.h"
#include "ui/NativeSectionStyle.h"

#include <QLabel>

namespace vantorel {

PrivacyPane::PrivacyPane(UserDefaults& defaults, AppConfiguration::Values configuration,
    CrashReporter& reporter, UrlOpener& opener, QWidget* parent)
    : SettingsForm(parent)
    , m_defaults(defaults)
    , m_configuration(std::move(configuration))
    , m_reporter(reporter)
    , m_links(new LegalLinks(m_configuration, opener, this))
{
    setObjectName(QStringLiteral("privacyPane"));
    // Without diagnostics configured, m_consent and m_caption stay null and nothing calls
    // updateCaption.
    if (AppConfiguration::diagnosticsConfigured(m_configuration)) {
        NativeSection* diagnostics = section(QStringLiteral("Diagnostics"));
        diagnostics->setObjectName(QStringLiteral("diagnosticsSection"));
        m_consent = new SettingsToggle(QStringLiteral("Share anonymous diagnostics"), defaults,
            UserSettings::shareDiagnostics, diagnostics);
        // Created empty; the updateCaption call below gives it its first text.
        m_caption = SettingsForm::caption(QString(), diagnostics);
        m_caption->setObjectName(QStringLiteral("diagnosticsCaption"));
        diagnostics->addWidget(m_consent);
        diagnostics->addWidget(m_caption);
        // Only the user's change switches the reporter; showing the pane starts nothing.
        connect(m_consent, &QCheckBox::clicked, this, &PrivacyPane::consentChanged);
        connect(&defaults, &UserDefaults::changed, this, [this](const QString& key) {
            if (key == SettingsKeys::shareDiagnostics) updateCaption();
        });
        updateCaption();
    }
    add(QStringLiteral("Legal"), m_links)->setObjectName(QStringLiteral("legalSection"));
}

void PrivacyPane::consentChanged(bool on)
{
    // The switch's own click handler was connected first in its constructor, so the new value is
    // already stored when the reporter is updated here.
    AppConfiguration::updateDiagnostics(m_configuration, on, m_reporter);
    updateCaption();
}

void PrivacyPane::updateCaption()
{
    // Reads the stored consent rather than the switch, so a change made elsewhere is reflected
    // too.
    const bool consent = m_defaults.value(UserSettings::shareDiagnostics);
    // The "enabled" sentence only while the reporter really runs.
    if (!consent)
        m_caption->setText(offCaption);
    else
        m_caption->setText(m_reporter.isStarted() ? enabledCaption : notRunningCaption);
}

} // namespace vantorel
