#pragma once

#include "platform/Setting.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The keys of everything the application keeps in its settings store. Each has an entry in
// `UserSettings` below with its type and the one default that every reader, every control and
// every write of the key goes through.
namespace vantorel::SettingsKeys {

// Alerts
inline constexpr QLatin1StringView alertDisplay { "alertDisplay" }; // "all", "active", "main"
inline constexpr QLatin1StringView customSnoozeMinutes { "customSnoozeMinutes" }; // integer
inline constexpr QLatin1StringView alertShortcutDelay { "alertShortcutDelay" }; // seconds
inline constexpr QLatin1StringView alertAutoDismissEnabled { "alertAutoDismissEnabled" };
inline constexpr QLatin1StringView alertAutoDismissSeconds { "alertAutoDismissSeconds" };
inline constexpr QLatin1StringView onDevicePriorityEnabled { "onDevicePriorityEnabled" };
// Sounds
inline constexpr QLatin1StringView soundEnabled { "soundEnabled" };
inline constexpr QLatin1StringView alertSound { "alertSound" };
inline constexpr QLatin1StringView alertSoundVolume { "alertSoundVolume" };
inline constexpr QLatin1StringView alertSoundLength { "alertSoundLength" };
// Appearance
inline constexpr QLatin1StringView alertAppearance { "alertAppearance" }; // "system", "light", "dark"
inline constexpr QLatin1StringView showAlertArtwork { "showAlertArtwork" };
inline constexpr QLatin1StringView alertSurface { "alertSurface" }; // "glass", "solid"
inline constexpr QLatin1StringView animatedAlertBackground { "animatedAlertBackground" };
inline constexpr QLatin1StringView customAlertThemeEnabled { "customAlertThemeEnabled" };
inline constexpr QLatin1StringView alertThemeData { "alertThemeData" };
// General
inline constexpr QLatin1StringView showNextEventTitle { "showNextEventTitle" };
inline constexpr QLatin1StringView privateTitles { "privateTitles" };
inline constexpr QLatin1StringView showCountdown { "showCountdown" };
// Calendars
inline constexpr QLatin1StringView allDayEventHour { "allDayEventHour" };
inline constexpr QLatin1StringView allDayReminderHour { "allDayReminderHour" };
inline constexpr QLatin1StringView customMeetingDomains { "customMeetingDomains" };
inline constexpr QLatin1StringView customMeetingPatterns { "customMeetingPatterns" };
// Chimes and breaks
inline constexpr QLatin1StringView breaksEnabled { "breaksEnabled" };
inline constexpr QLatin1StringView breakMinutes { "breakMinutes" };
inline constexpr QLatin1StringView workHoursEnabled { "workHoursEnabled" };
inline constexpr QLatin1StringView workStart { "workStart" };
inline constexpr QLatin1StringView workEnd { "workEnd" };
inline constexpr QLatin1StringView workdays { "workdays" };
// Privacy
inline constexpr QLatin1StringView shareDiagnostics { "shareDiagnostics" };
// Calendar choices
inline constexpr QLatin1StringView excludedCalendars { "excludedCalendars" };
inline constexpr QLatin1StringView excludedCloudCalendars { "excludedCloudCalendars" };

// State kept by the application itself: no control, and a default that means "nothing kept".
inline constexpr QLatin1StringView deliveryLedger { "deliveryLedger" };
inline constexpr QLatin1StringView legacyFiredOccurrences { "firedOccurrences" }; // read, then removed
inline constexpr QLatin1StringView legacySnoozedOccurrences { "snoozedOccurrences" }; // read, then removed
inline constexpr QLatin1StringView customReminders { "customReminders" };
inline constexpr QLatin1StringView pausedUntil { "pausedUntil" };
inline constexpr QLatin1StringView alertRules { "alertRules" };
inline constexpr QLatin1StringView legacyLeadMinutes { "leadMinutes" }; // read, never removed
inline constexpr QLatin1StringView chimeSchedules { "chimeSchedules" };
inline constexpr QLatin1StringView onboardingStep { "onboardingStep" };
inline constexpr QLatin1StringView onboardingCompleted { "onboardingCompleted" };
inline constexpr QLatin1StringView cloudCalendarProviders { "cloudCalendarProviders" };
inline constexpr QLatin1StringView cloudCachePrefix { "cloud-cache-" }; // followed by the user's id
inline constexpr QLatin1StringView identityUser { "identityUser" };
inline constexpr QLatin1StringView globalShortcuts { "globalShortcuts" };

} // namespace vantorel::SettingsKeys

// The settings table: every stored key with its type and default, read with `UserDefaults::value`
// (or `stored`, where a missing value must be told from the default) and written with
// `UserDefaults::set`. Nothing registers these defaults with the store: a missing key reads as
// its default.
namespace vantorel::UserSettings {

// Alerts
inline constexpr Setting<QLatin1StringView> alertDisplay { SettingsKeys::alertDisplay, QLatin1StringView { "all" } };
// Stored as an integer; the alert's reader takes a stored fraction too.
inline constexpr Setting<qint64> customSnoozeMinutes { SettingsKeys::customSnoozeMinutes, 15 };
inline constexpr Setting<double> alertShortcutDelay { SettingsKeys::alertShortcutDelay, 0 };
inline constexpr Setting<bool> alertAutoDismissEnabled { SettingsKeys::alertAutoDismissEnabled, false };
inline constexpr Setting<double> alertAutoDismissSeconds { SettingsKeys::alertAutoDismissSeconds, 60 };
inline constexpr Setting<bool> onDevicePriorityEnabled { SettingsKeys::onDevicePriorityEnabled, true };
// Sounds
inline constexpr Setting<bool> soundEnabled { SettingsKeys::soundEnabled, true };
inline constexpr Setting<QLatin1StringView> alertSound { SettingsKeys::alertSound, QLatin1StringView { "VNL_Soft_Arrival" } };
inline constexpr Setting<double> alertSoundVolume { SettingsKeys::alertSoundVolume, 0.7 };
inline constexpr Setting<QLatin1StringView> alertSoundLength { SettingsKeys::alertSoundLength, QLatin1StringView { "brief" } };
// Appearance
inline constexpr Setting<QLatin1StringView> alertAppearance { SettingsKeys::alertAppearance, QLatin1StringView { "system" } };
inline constexpr Setting<bool> showAlertArtwork { SettingsKeys::showAlertArtwork, true };
inline constexpr Setting<QLatin1StringView> alertSurface { SettingsKeys::alertSurface, QLatin1StringView { "glass" } };
inline constexpr Setting<bool> animatedAlertBackground { SettingsKeys::animatedAlertBackground, true };
inline constexpr Setting<bool> customAlertThemeEnabled { SettingsKeys::customAlertThemeEnabled, false };
inline constexpr Setting<QByteArray> alertThemeData { SettingsKeys::alertThemeData };
// General
inline constexpr Setting<bool> showNextEventTitle { SettingsKeys::showNextEventTitle, false };
inline constexpr Setting<bool> privateTitles { SettingsKeys::privateTitles, false };
inline constexpr Setting<bool> showCountdown { SettingsKeys::showCountdown, false };
// Calendars
inline constexpr Setting<qint64> allDayEventHour { SettingsKeys::allDayEventHour, 9 };
inline constexpr Setting<qint64> allDayReminderHour { SettingsKeys::allDayReminderHour, 9 };
inline constexpr Setting<QLatin1StringView> customMeetingDomains { SettingsKeys::customMeetingDomains, QLatin1StringView {} };
inline constexpr Setting<QLatin1StringView> customMeetingPatterns { SettingsKeys::customMeetingPatterns, QLatin1StringView {} };
// Chimes and breaks
inline constexpr Setting<bool> breaksEnabled { SettingsKeys::breaksEnabled, false };
inline constexpr Setting<qint64> breakMinutes { SettingsKeys::breakMinutes, 60 };
inline constexpr Setting<bool> workHoursEnabled { SettingsKeys::workHoursEnabled, true };
inline constexpr Setting<qint64> workStart { SettingsKeys::workStart, 9 };
inline constexpr Setting<qint64> workEnd { SettingsKeys::workEnd, 18 };
// Weekday numbers (1 = Sunday); read through `WorkHours::storedWeekdays`, which gives Monday to
// Friday for a missing list or one that holds anything but integers.
inline constexpr Setting<QVariantList> workdays { SettingsKeys::workdays };
// Privacy
inline constexpr Setting<bool> shareDiagnostics { SettingsKeys::shareDiagnostics, false };
// Calendar choices: calendar identifiers, as texts.
inline constexpr Setting<QVariantList> excludedCalendars { SettingsKeys::excludedCalendars };
inline constexpr Setting<QVariantList> excludedCloudCalendars { SettingsKeys::excludedCloudCalendars };

// State kept by the application itself, in the form its owner encodes.
inline constexpr Setting<QByteArray> deliveryLedger { SettingsKeys::deliveryLedger };
inline constexpr Setting<QByteArray> legacyFiredOccurrences { SettingsKeys::legacyFiredOccurrences };
inline constexpr Setting<QByteArray> legacySnoozedOccurrences { SettingsKeys::legacySnoozedOccurrences };
inline constexpr Setting<QByteArray> customReminders { SettingsKeys::customReminders };
// A time point; missing while nothing is paused.
inline constexpr Setting<double> pausedUntil { SettingsKeys::pausedUntil, 0 };
inline constexpr Setting<QByteArray> alertRules { SettingsKeys::alertRules };
// Stored as an integer; its reader takes a stored fraction too.
inline constexpr Setting<qint64> legacyLeadMinutes { SettingsKeys::legacyLeadMinutes, 0 };
inline constexpr Setting<QByteArray> chimeSchedules { SettingsKeys::chimeSchedules };
// Stored as an integer; its reader takes a stored fraction too.
inline constexpr Setting<qint64> onboardingStep { SettingsKeys::onboardingStep, 0 };
inline constexpr Setting<bool> onboardingCompleted { SettingsKeys::onboardingCompleted, false };
inline constexpr Setting<QVariantList> cloudCalendarProviders { SettingsKeys::cloudCalendarProviders };
inline constexpr Setting<QVariantMap> identityUser { SettingsKeys::identityUser };
inline constexpr Setting<QByteArray> globalShortcuts { SettingsKeys::globalShortcuts };

// The cloud account's last events, one key per user so that another account never sees them.
inline Setting<QByteArray, QString> cloudCache(const QString& userID)
{
    return { SettingsKeys::cloudCachePrefix + userID };
}

} // namespace vantorel::UserSettings
