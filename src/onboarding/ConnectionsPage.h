#pragma once

#include <QHash>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace vantorel {

class AppModel;
struct CalendarChoice;
class CalendarPermissionRows;
class CalendarService;
class CloudAccount;
class DashboardState;
class UrlOpener;
class InsetGroup;
class InternetAccountsHint;
class SetupRow;
class UserDefaults;

// The flow's connections page: access to the calendar folder and the desktop calendar service,
// the calendars and lists to leave out, and the account's cloud calendars (or, when the account
// offers none, how to add an online account to the desktop).
class ConnectionsPage : public QWidget {
    Q_OBJECT
public:
    // The signed-in account's page opens with `opener`, which outlives the page. `state` is the
    // dashboard's, which keeps which page the account's message answers.
    ConnectionsPage(AppModel& model, CalendarService& calendar, CloudAccount& account, DashboardState& state,
        UserDefaults& defaults, UrlOpener& opener, QWidget* parent = nullptr);

    CalendarPermissionRows* permissionRows() const { return m_permissions; }
    InternetAccountsHint* hint() const { return m_hint; }
    QPushButton* cloudButton() const { return m_cloudButton; }
    QList<QCheckBox*> calendarSwitches() const;
    // The disclosure of "Choose calendars and lists"; null until a calendar is listed.
    QToolButton* calendarsDisclosure() const { return m_disclosure; }
    // The red line; hidden while neither service reports an error for this page (the answer to a
    // press on a dashboard page is said there).
    QLabel* errorLine() const { return m_error; }

    // "Connect Google Calendar or Outlook directly." and the other subtitles of the account row.
    static QString cloudSubtitle(const CloudAccount& account);
    // A calendar switch's label: its title, where it comes from, and whether it is a calendar or
    // a task list (a folder may hold one of each under the same name).
    static QString switchText(const CalendarChoice& choice);

private:
    void rebuildGroup();
    void buildCalendarsGroup();
    void updateCalendars();
    void updateCloudRow();
    void updateError();
    void updateSwitches();
    void switchCalendar(const QString& id, bool on);

    AppModel& m_model;
    CalendarService& m_calendar;
    CloudAccount& m_account;
    DashboardState& m_state;
    UrlOpener& m_opener;
    UserDefaults& m_defaults;
    InsetGroup* m_group;
    CalendarPermissionRows* m_permissions = nullptr;
    QWidget* m_accountSlot = nullptr;
    InternetAccountsHint* m_hint = nullptr;
    SetupRow* m_cloudRow = nullptr;
    QPushButton* m_cloudButton = nullptr;
    InsetGroup* m_calendarsGroup;
    QToolButton* m_disclosure = nullptr;
    QWidget* m_calendarList = nullptr;
    QHash<QString, QLabel*> m_unreadable;
    // While the list is closed: the calendars it names something of that could not be read.
    QLabel* m_notRead = nullptr;
    QLabel* m_error;
};

} // namespace vantorel
