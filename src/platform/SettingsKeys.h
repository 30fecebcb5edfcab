#pragma once

#include "platform/Setting.h"

#include <QLatin1StringView>

// The keys of the settings shared between the parts of the application. Those the user controls
// have an entry in `UserSettings` below with their type and the one default that every reader and
// every control of the key uses.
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

// State kept by the application itself: no control, no default of its own.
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

} // namespace vantorel::SettingsKeys

// The settings the user controls, each with its type and default, read through
// `UserDefaults::value`. Nothing registers these defaults with the store: a missing key reads as
// its default.
namespace vantorel::UserSettings {

inline constexpr Setting<QLatin1StringView> alertDisplay { SettingsKeys::alertDisplay, QLatin1StringView { "all" } };
// Stored as an integer; read as a number, so a stored fraction still counts.
inline constexpr Setting<double> customSnoozeMinutes { SettingsKeys::customSnoozeMinutes, 15 };
inline constexpr Setting<double> alertShortcutDelay { SettingsKeys::alertShortcutDelay, 0 };
inline constexpr Setting<bool> alertAutoDismissEnabled { SettingsKeys::alertAutoDismissEnabled, false };
inline constexpr Setting<double> alertAutoDismissSeconds { SettingsKeys::alertAutoDismissSeconds, 60 };
inline constexpr Setting<bool> onDevicePriorityEnabled { SettingsKeys::onDevicePriorityEnabled, true };
inline constexpr Setting<bool> soundEnabled { SettingsKeys::soundEnabled, true };
inline constexpr Setting<QLatin1StringView> alertSound { SettingsKeys::alertSound, QLatin1StringView { "VNL_Soft_Arrival" } };
inline constexpr Setting<double> alertSoundVolume { SettingsKeys::alertSoundVolume, 0.7 };
inline constexpr Setting<QLatin1StringView> alertSoundLength { SettingsKeys::alertSoundLength, QLatin1StringView { "brief" } };
inline constexpr Setting<QLatin1StringView> alertAppearance { SettingsKeys::alertAppearance, QLatin1StringView { "system" } };
inline constexpr Setting<bool> showAlertArtwork { SettingsKeys::showAlertArtwork, true };
inline constexpr Setting<QLatin1StringView> alertSurface { SettingsKeys::alertSurface, QLatin1StringView { "glass" } };
inline constexpr Setting<bool> animatedAlertBackground { SettingsKeys::animatedAlertBackground, true };
inline constexpr Setting<bool> customAlertThemeEnabled { SettingsKeys::customAlertThemeEnabled, false };
inline constexpr Setting<bool> showNextEventTitle { SettingsKeys::showNextEventTitle, false };
inline constexpr Setting<bool> privateTitles { SettingsKeys::privateTitles, false };
inline constexpr Setting<bool> showCountdown { SettingsKeys::showCountdown, false };
inline constexpr Setting<qint64> allDayEventHour { SettingsKeys::allDayEventHour, 9 };
inline constexpr Setting<qint64> allDayReminderHour { SettingsKeys::allDayReminderHour, 9 };
inline constexpr Setting<bool> breaksEnabled { SettingsKeys::breaksEnabled, false };
inline constexpr Setting<qint64> breakMinutes { SettingsKeys::breakMinutes, 60 };
inline constexpr Setting<bool> workHoursEnabled { SettingsKeys::workHoursEnabled, true };
inline constexpr Setting<qint64> workStart { SettingsKeys::workStart, 9 };
inline constexpr Setting<qint64> workEnd { SettingsKeys::workEnd, 18 };
inline constexpr Setting<bool> shareDiagnostics { SettingsKeys::shareDiagnostics, false };

} // namespace vantorel::UserSettings
