#pragma once

#include <QLatin1StringView>

// The settings shared between the parts of the application, each with the one default that every
// reader and every control of the key uses. Nothing registers these defaults with the store: a
// missing key reads as its default.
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

namespace vantorel::SettingsDefaults {

inline constexpr QLatin1StringView alertDisplay { "all" };
inline constexpr int customSnoozeMinutes = 15;
inline constexpr double alertShortcutDelay = 0;
inline constexpr bool alertAutoDismissEnabled = false;
inline constexpr double alertAutoDismissSeconds = 60;
inline constexpr bool onDevicePriorityEnabled = true;
inline constexpr bool soundEnabled = true;
inline constexpr QLatin1StringView alertSound { "VNL_Soft_Arrival" };
inline constexpr double alertSoundVolume = 0.7;
inline constexpr QLatin1StringView alertSoundLength { "brief" };
inline constexpr QLatin1StringView alertAppearance { "system" };
inline constexpr bool showAlertArtwork = true;
inline constexpr QLatin1StringView alertSurface { "glass" };
inline constexpr bool animatedAlertBackground = true;
inline constexpr bool customAlertThemeEnabled = false;
inline constexpr bool showNextEventTitle = false;
inline constexpr bool privateTitles = false;
inline constexpr bool showCountdown = false;
inline constexpr int allDayEventHour = 9;
inline constexpr int allDayReminderHour = 9;
inline constexpr bool breaksEnabled = false;
inline constexpr int breakMinutes = 60;
inline constexpr bool workHoursEnabled = true;
inline constexpr int workStart = 9;
inline constexpr int workEnd = 18;
inline constexpr bool shareDiagnostics = false;

} // namespace vantorel::SettingsDefaults
