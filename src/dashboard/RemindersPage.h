#pragma once

#include "app/CustomReminder.h"

#include <QHash>
#include <QList>
#include <QTimeZone>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantorel {

class AppModel;
class CalendarService;
class DashboardState;
class DisplayPrefs;
class InsetGroup;
class RowDivider;
class SetupRow;

// The Reminders page: access to the task lists with the way to choose them, the calendar
// service's error, and the reminders made in the application with their next date and repeat
// period, each with Edit and Delete. It changes nothing itself: it asks the dashboard for the
// editor, the deletion dialog or the Calendars page. Rows are kept by reminder: a change adds,
// removes or sets again only the rows of the reminders it touches.
class RemindersPage : public QWidget {
    Q_OBJECT
public:
    // Without the calendar service the page shows the reminders only. `prefs` are the desktop's
    // display settings.
    RemindersPage(AppModel& model, DashboardState& state, CalendarService* calendar, const DisplayPrefs& prefs,
        QWidget* parent = nullptr);

    // The reminders in the order shown: by first date, earliest first, equal dates in the order
    // of creation.
    static QList<CustomReminder> ordered(const QList<CustomReminder>& reminders);
    // The row's subtitle: the next date, a middle dot and the repeat period.
    static QString subtitle(const CustomReminder& reminder, TimePoint now, const QTimeZone& zone);
    static QString subtitle(TimePoint next, qint64 repeatDays, const QTimeZone& zone);
    static QString repeatLabel(qint64 repeatDays);

    // The reminder rows shown, in order. A page that is not on screen catches up with the
    // reminders when it is shown.
    QList<SetupRow*> rows() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One reminder's row, with the divider that goes above it when another row precedes it.
    struct Row {
        CustomReminder reminder;
        // The due time the row shows.
        TimePoint next = 0;
        SetupRow* row = nullptr;
        RowDivider* divider = nullptr;
        QPushButton* edit = nullptr;
        QPushButton* remove = nullptr;
    };

    void sync();
    void followTick();
    void updateAccess();
    void updateError();
    Row makeRow(const CustomReminder& reminder);
    void fill(Row& row, const CustomReminder& reminder);
    // Shows the row's next due time as of now; returns until when it stays the same.
    TimePoint showNext(Row& row, TimePoint now, const QTimeZone& zone);
    // The reminder a row's button acts on: the one shown now.
    std::optional<CustomReminder> shown(const QString& id) const;

    AppModel& m_model;
    DashboardState& m_state;
    CalendarService* m_calendar;
    InsetGroup* m_access;
    QWidget* m_chooseDivider = nullptr;
    QWidget* m_chooseLists = nullptr;
    QLabel* m_error;
    QWidget* m_empty;
    QWidget* m_listBlock;
    InsetGroup* m_list;
    // By reminder identifier, and the identifiers in the order shown.
    QHash<QString, Row> m_rows;
    QStringList m_order;
    // A change came while the page was not on screen.
    bool m_stale = false;
    // The due times shown hold until this moment, in this zone.
    TimePoint m_nextShownUntil = 0;
    QTimeZone m_nextShownZone;
};

} // namespace vantorel
