#pragma once

#include "settings/SettingsForm.h"
#include "sources/AppConfiguration.h"

class QLabel;

namespace vantorel {

class CrashReporter;
class LegalLinks;
class SettingsToggle;
class UrlOpener;
class UserDefaults;

// The consent to anonymous crash reports, shown only where this build has somewhere to send
// them, and the legal links. The consent starts and closes the reporter the moment it changes.
class PrivacyPane : public SettingsForm {
    Q_OBJECT
public:
    static inline const QString enabledCaption = QStringLiteral(
        "Anonymous crash reporting is enabled. Calendar content, account details, breadcrumbs and session "
        "tracking are excluded.");
    static inline const QString offCaption = QStringLiteral(
        "Diagnostics are off. Enable this option to share anonymous crash reports that help improve the app.");
    // Consent given, but the reporter is not running (it could not start with this configuration).
    static inline const QString notRunningCaption
        = QStringLiteral("Crash reporting could not start. Reopen the app to try again.");

    PrivacyPane(UserDefaults& defaults, AppConfiguration::Values configuration,
        CrashReporter& reporter, UrlOpener& opener, QWidget* parent = nullptr);

    // None without a configured endpoint.
    SettingsToggle* consent() const { return m_consent; }
    QLabel* caption() const { return m_caption; }
    LegalLinks* links() const { return m_links; }

private:
    void consentChanged(bool on);
    void updateCaption();

    UserDefaults& m_defaults;
    AppConfiguration::Values m_configuration;
    CrashReporter& m_reporter;
    SettingsToggle* m_consent = nullptr;
    QLabel* m_caption = nullptr;
    LegalLinks* m_links;
};

} // namespace vantorel
