#pragma once

#include <QSet>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

namespace vantorel {

class ChimeNotificationService;
class ChimeSchedulesView;
class ChimeStore;
class NativeActionRow;
class NativeWeekdayPicker;
class Clock;
class SystemHandoff;
class UserDefaults;

// The chimes pane: the chime schedules, then the quick break reminder kept in plain settings
// (on or off, how often, and optionally only within work hours on chosen days). Each control
// writes its key when the user changes it, never when it shows a stored value; a stored value
// that matches no choice shows no choice and stays as it is.
class ChimeSettings : public QWidget {
    Q_OBJECT
public:
    // The interval choices of "Remind me every", in minutes.
    static constexpr int intervals[] = { 15, 30, 45, 60, 90, 120 };

    // `clock` gives "Add chime" its current time; `handoff` opens the notification settings.
    ChimeSettings(ChimeStore& store, ChimeNotificationService& notifications, UserDefaults* defaults,
        const Clock& clock, SystemHandoff& handoff, QWidget* parent = nullptr);

    // The stored workdays as their readers take them: missing, or not a list of integers only,
    // gives Monday to Friday; an empty list gives no day.
    static QSet<int> storedWorkdays(const UserDefaults& defaults);

    ChimeSchedulesView* schedules() const { return m_schedules; }
    QCheckBox* workHoursSwitch() const { return m_workHours; }
    QComboBox* fromPicker() const { return m_from; }
    QComboBox* untilPicker() const { return m_until; }
    NativeWeekdayPicker* dayPicker() const { return m_days; }
    // The note under the days as shown (empty when none).
    QString note() const;

private:
    void refresh();
    void updateNote();
    void writeDays(const QSet<int>& days);

    UserDefaults& m_defaults;
    ChimeSchedulesView* m_schedules;
    QCheckBox* m_breaks;
    QComboBox* m_interval;
    QCheckBox* m_workHours;
    NativeActionRow* m_hoursRow;
    QComboBox* m_from;
    QComboBox* m_until;
    NativeWeekdayPicker* m_days;
    QWidget* m_note;
    QLabel* m_noteIcon;
    QLabel* m_noteText;
};

} // namespace vantorel
