#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace vantorel {

class AlertRuleStore;
class CalendarTimingPopover;

// The button "Alert times…" beside a calendar, which opens a popover in which the user gives
// that calendar its own alert times, stored in the rules under the calendar's identifier.
class CalendarTimingControl : public QWidget {
    Q_OBJECT
public:
    CalendarTimingControl(QString id, QString title, AlertRuleStore* rules, QWidget* parent = nullptr);

    const QString& calendarId() const { return m_id; }
    QPushButton* button() const { return m_button; }
    // The open popover; null while it is closed.
    CalendarTimingPopover* popover() const { return m_popover; }
    bool isShowing() const;

    // Opens the popover below the button, built anew.
    void open();
    void close();

private:
    QString m_id;
    QString m_title;
    AlertRuleStore* m_rules;
    QPushButton* m_button;
    QPointer<CalendarTimingPopover> m_popover;
};

} // namespace vantorel
