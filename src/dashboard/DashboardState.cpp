/*
 * Holds the dashboard pages' shared state and relays their requests to the dashboard as signals.
 * The constructor reads the private-titles setting and the switched-off cloud calendars, then
 * follows UserDefaults::changed to keep both current. Every setter compares first and emits its
 * signal only on a real change, so a listener never sees a no-op update. The request methods keep
 * no state; they only emit, and the dashboard decides what each one does.
 */
#include "dashboard/DashboardState.h"

#include "dashboard/SwitchedOffSet.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

namespace vantorel {

DashboardState::DashboardState(const UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_privateTitles(defaults.value(UserSettings::privateTitles))
    , m_excludedCloud(SwitchedOffSet::read(defaults, UserSettings::excludedCloudCalendars))
{
    // The connection lives as long as this object, which is why `defaults` must outlive it.
    connect(&defaults, &UserDefaults::changed, this, &DashboardState::settingChanged);
}

void DashboardState::settingChanged(const QString& key)
{
    // A sign-out, another window or the account's preferences changed the switched-off cloud
    // calendars: the page shows the stored set, not the one read when the window opened.
    if (key == SettingsKeys::excludedCloudCalendars)
        setExcludedCloud(SwitchedOffSet::read(m_defaults, UserSettings::excludedCloudCalendars));
    // The excluded-calendars branch above does not return, so one call handles at most one key;
    // any key other than the two watched ones falls through here and is ignored.
    if (key != SettingsKeys::privateTitles) return;
    const bool on = m_defaults.value(UserSettings::privateTitles);
    // A store of the same value emits nothing.
    if (on == m_privateTitles) return;
    m_privateTitles = on;
    emit privateTitlesChanged();
}

void DashboardState::setSearchText(const QString& text)
{
    if (m_searchText == text) return;
    m_searchText = text;
    emit searchTextChanged(text);
}

void DashboardState::setShowFiltered(bool filtered)
{
    if (m_showFiltered == filtered) return;
    m_showFiltered = filtered;
    emit showFilteredChanged(filtered);
}

void DashboardState::setExcludedCloud(const QSet<QString>& identifiers)
{
    if (m_excludedCloud == identifiers) return;
    m_excludedCloud = identifiers;
    emit excludedCloudChanged();
}

void DashboardState::accountPressedAt(const PressPlace& place)
{
    // A second press on the same place keeps the message's place and emits nothing; a press on
    // another place moves it there.
    if (m_accountPress == place) return;
    m_accountPress = place;
    emit accountMessagePlaceChanged();
}

void DashboardState::accountSettled()
{
    // With no press recorded the message already belongs to the account, so nothing changes and
    // nothing is emitted.
    if (!m_accountPress) return;
    m_accountPress.reset();
    emit accountMessagePlaceChanged();
}

void DashboardState::requestDestination(Destination destination)
{
    emit destinationRequested(destination);
}

void DashboardState::requestNewReminder()
{
    emit newReminderRequested();
}

void DashboardState::requestReminderEditor(const CustomReminder& reminder)
{
    emit reminderEditorRequested(reminder);
}

void DashboardState::requestReminderDeletion(const CustomReminder& reminder)
{
    emit reminderDeletionRequested(reminder);
}

} // namespace vantorel
