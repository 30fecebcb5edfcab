#pragma once

#include <QWidget>

class QPushButton;

namespace vantorel {

class CalendarService;
class SetupRow;

// One row that sends users of Google or Outlook to the desktop's online accounts, whose
// calendars the calendar service then lists. The caller places it inside an `InsetGroup`.
class InternetAccountsHint : public QWidget {
    Q_OBJECT
public:
    // `calendar` must outlive the row.
    explicit InternetAccountsHint(CalendarService& calendar, QWidget* parent = nullptr);

    SetupRow* row() const { return m_row; }
    QPushButton* openButton() const { return m_open; }

private:
    CalendarService& m_calendar;
    SetupRow* m_row;
    QPushButton* m_open;
};

} // namespace vantorel
