#pragma once

#include <QWidget>

class QPushButton;

namespace vantorel {

class CalendarService;
class HandoffFailureLine;
class SetupRow;

// One row that sends users of Google or Outlook to the desktop's online accounts, whose
// calendars the calendar service then lists, with the failure of opening them below it. The
// caller places it inside an `InsetGroup`.
class InternetAccountsHint : public QWidget {
    Q_OBJECT
public:
    // `calendar` must outlive the row.
    explicit InternetAccountsHint(CalendarService& calendar, QWidget* parent = nullptr);

    SetupRow* row() const { return m_row; }
    // Null where the desktop has no online accounts settings.
    HandoffFailureLine* failureLine() const { return m_failure; }

private:
    CalendarService& m_calendar;
    SetupRow* m_row;
    QPushButton* m_open = nullptr;
    HandoffFailureLine* m_failure;
};

} // namespace vantorel
