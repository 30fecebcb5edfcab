#pragma once

#include "sources/CalendarPermission.h"
#include "ui/SetupRow.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vantorel {

class CalendarService;
class DesktopNames;
class HandoffFailureLine;

// The access row of one kind (the calendars or the task lists): its state in a sentence and the
// one control that fits it: a request button, "Open Settings", a progress indicator while a
// request runs, a green checkmark while it reads calendars, or an orange mark while it may read
// but nothing is there. It keeps no state: it redraws from the service. When
// "Open Settings" cannot open anything, the row says so under its sentence.
class CalendarPermissionRow : public SetupRow {
    Q_OBJECT
public:
    // Run after an access request has finished; callers hand in the model's refresh.
    using Refresh = std::function<QCoro::Task<>()>;

    CalendarPermissionRow(
        CalendarService* calendar, bool reminders, bool inset, Refresh onRefresh, QWidget* parent = nullptr);

    bool reminders() const { return m_reminders; }
    // The status sentence of `permission` for this kind of row.
    static QString detail(const DesktopNames& desktop, CalendarPermission permission, bool reminders);


private:
    void update();
    void request();
    static QCoro::Task<> run(QPointer<CalendarService> calendar, bool reminders, Refresh onRefresh);

    QPointer<CalendarService> m_calendar;
    bool m_reminders;
    Refresh m_onRefresh;
    QPushButton* m_request;
    QPushButton* m_settings;
    QProgressBar* m_progress;
    QLabel* m_checkmark;
    QLabel* m_nothing;
    HandoffFailureLine* m_settingsFailure;
};

} // namespace vantorel
