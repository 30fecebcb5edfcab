#pragma once

#include "platform/Setting.h"
#include "sources/AlertRuleStore.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace vantorel {

class AlertTimesEditor;
class DisclosureGroup;
class ExclusionRulesEditor;
class MeetingDomainPreferences;
class MeetingPatternPreferences;
class SettingsSection;
class UserDefaults;
class WorkHoursEditor;

// The calendar alert settings: lead times, all-day items, meeting filters, exclusions, meeting
// links, work hours and the reset of per-event overrides. Every control is bound to one field of
// the rule store (or one settings key) and writes it as soon as the user changes it; the view keeps
// no copy of the rules. The excluded words are written once the typing pauses.
class CalendarAlertPreferences : public QWidget {
    Q_OBJECT
public:
    // How long typing in the excluded words must pause before they are saved.
    static constexpr int keywordPauseMs = 400;

    // `defaults` holds the hour keys and the meeting-link lists.
    CalendarAlertPreferences(AlertRuleStore* rules, UserDefaults* defaults, QWidget* parent = nullptr);
    ~CalendarAlertPreferences() override;

    // The 24 hour choices as the pickers show them: "00:00" … "23:00".
    static QString hourText(int hour);

    ExclusionRulesEditor* exclusionRules() const { return m_rulesEditor; }
    MeetingDomainPreferences* domains() const { return m_domains; }
    MeetingPatternPreferences* patterns() const { return m_patterns; }
    QCheckBox* workHoursSwitch() const { return m_useWorkHours; }
    WorkHoursEditor* workHours() const { return m_workHours; }
    SettingsSection* overridesSection() const { return m_overridesSection; }
    // The reset confirmation while it is shown; else null.
    QMessageBox* confirmation() const { return m_confirmation; }

    // Saves typed words at once when they are waiting.
    void flushKeywords();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    SettingsSection* section(const QString& title);
    QCheckBox* toggle(SettingsSection* section, const QString& text, bool AlertRules::*field);
    void addAlertTimes(AlertRuleStore* rules);
    void addAllDay();
    void addFilters();
    void addExclusions(AlertRuleStore* rules);
    void addMeetingLinks();
    void addWorkHours(AlertRuleStore* rules);
    void addOverrides();
    // Shows the store's rules, writing nothing.
    void refresh();
    void refreshHours();
    void showHour(QComboBox* picker, const Setting<qint64>& setting);
    void pickHour(const Setting<qint64>& setting, int hour);
    void confirmReset();
    template <class Field, class Value> void write(Field field, const Value& value);

    QPointer<AlertRuleStore> m_rules;
    UserDefaults* m_defaults;
    QTimer m_keywordTimer;
    bool m_showingKeywords = false;

    AlertTimesEditor* m_leadTimes;
    QLabel* m_reminderLabel;
    QSpinBox* m_reminderLead;
    QCheckBox* m_allDayEvents;
    QComboBox* m_allDayEventHour;
    QCheckBox* m_dateOnlyReminders;
    QComboBox* m_dateOnlyReminderHour;
    QCheckBox* m_acceptedOnly;
    QCheckBox* m_conferenceOnly;
    QCheckBox* m_excludeFree;
    QCheckBox* m_calendarAlarm;
    QPlainTextEdit* m_keywords;
    ExclusionRulesEditor* m_rulesEditor;
    DisclosureGroup* m_rulesGroup;
    MeetingDomainPreferences* m_domains;
    MeetingPatternPreferences* m_patterns;
    DisclosureGroup* m_domainsGroup;
    DisclosureGroup* m_patternsGroup;
    QCheckBox* m_useWorkHours;
    WorkHoursEditor* m_workHours;
    SettingsSection* m_overridesSection;
    QPushButton* m_reset;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace vantorel
