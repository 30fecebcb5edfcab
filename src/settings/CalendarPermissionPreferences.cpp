/*
 * Builds the calendar access settings section: two CalendarPermissionRow widgets that share the
 * refresh callback, a caption note and an error label. The label follows the calendar service's
 * error through its errorChanged signal, and it is also filled once at construction so it is right
 * before any signal arrives.
 */
#include "settings/CalendarPermissionPreferences.h"

#include "dashboard/SettingsTexts.h"
#include "sources/CalendarService.h"
#include "ui/KitLook.h"

#include <QLabel>

namespace vantorel {

CalendarPermissionPreferences::CalendarPermissionPreferences(
    CalendarService* calendar, CalendarPermissionRow::Refresh onRefresh, QWidget* parent)
    : SettingsSection(SettingsTexts::accessHeader(), parent)
    , m_calendar(calendar)
    , m_calendarRow(new CalendarPermissionRow(calendar, false, false, onRefresh, this))
    , m_remindersRow(new CalendarPermissionRow(calendar, true, false, onRefresh, this))
    , m_error(new QLabel(this))
{
    addWidget(m_calendarRow);
    addWidget(m_remindersRow);
    m_note = addCaption(SettingsTexts::accessNote());
    m_note->setObjectName(QStringLiteral("note"));

    // The service's sentence may carry outside text (a store's failure): plain, selectable.
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    KitLook::setFont(m_error, KitLook::TextStyle::callout);
    KitLook::makeDestructive(m_error);
    addWidget(m_error);

    connect(calendar, &CalendarService::errorChanged, this, &CalendarPermissionPreferences::showError);
    // Fills the label now; the signal only reports later changes.
    showError();
}

void CalendarPermissionPreferences::showError()
{
    // m_calendar is a QPointer, so a destroyed service reads as no error and hides the label.
    const auto error = m_calendar ? m_calendar->error() : std::nullopt;
    m_error->setText(error.value_or(QString()));
    m_error->setHidden(!error.has_value());
}

} // namespace vantorel
