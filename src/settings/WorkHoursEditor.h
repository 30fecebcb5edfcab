#pragma once

#include "engine/WorkHours.h"

#include <QWidget>
#include <functional>

class QLabel;
class QTimeEdit;

namespace vantorel {

class AlertRuleStore;
class NativeWeekdayPicker;

// Edits one work-hours window through a binding: the start and end times, the days of the week
// and a caption that explains the schedule. It never changes the value's `enabled` flag.
class WorkHoursEditor : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        std::function<WorkHours()> get;
        std::function<void(const WorkHours&)> set;
    };

    explicit WorkHoursEditor(Binding hours, QWidget* parent = nullptr);
    // Bound to the rules' work hours; follows every change of the store.
    static WorkHoursEditor* forRules(AlertRuleStore* rules, QWidget* parent = nullptr);

    // Shows what the binding holds now, without writing anything.
    void refresh();

    // The time a picker shows for a stored hour and minute, resolved as a clock would (25:00 is
    // 01:00, a negative hour counts back from midnight).
    static QTime time(qint64 hour, std::optional<qint64> minute);

    QTimeEdit* fromPicker() const { return m_from; }
    QTimeEdit* untilPicker() const { return m_until; }
    NativeWeekdayPicker* dayPicker() const { return m_days; }
    // The caption, or an empty text when none is shown.
    QString caption() const;

private:
    void pickTime(bool start, QTime time);
    void pickDays(const QSet<int>& days);

    Binding m_hours;
    QTimeEdit* m_from;
    QTimeEdit* m_until;
    NativeWeekdayPicker* m_days;
    QLabel* m_caption;
};

} // namespace vantorel
