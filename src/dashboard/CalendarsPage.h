#pragma once

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantorel {

class AppModel;
class CalendarService;
class CalendarTimingControl;
class CloudAccount;
class DashboardState;
class InternetAccountsHint;
class SetupRow;
class FileChooser;
class UrlOpener;
class UserDefaults;

// The Calendars page: the computer's calendars and task lists, the cloud calendars of the
// account with their switches and own alert times (or the hint to the desktop's online accounts
// when the web service offers no provider), and how calendars are read.
class CalendarsPage : public QWidget {
    Q_OBJECT
public:
    // Each must outlive the page; without `opener` the account's web page does not open, without
    // `files` the import asks for no file.
    CalendarsPage(AppModel& model, DashboardState& state, CalendarService& calendar, CloudAccount& account,
        UserDefaults& defaults, UrlOpener* opener, FileChooser* files, QWidget* parent = nullptr);

    // The Internet accounts hint or the account row; null while the other is shown.
    InternetAccountsHint* hint() const { return m_hint; }
    QPushButton* accountButton() const { return m_accountButton; }
    QCheckBox* cloudSwitch(const QString& id) const;
    CalendarTimingControl* cloudTiming(const QString& id) const;

    // "Google & Outlook" words, built from the offered providers.
    static QString sectionHeading(const QStringList& names);
    static QString providerLabel(const QString& provider);

private:
    void rebuildCloud();
    void showCloudSwitches();
    void setCloudEnabled(const QString& id, bool enabled);
    void showAccountError();
    void manage();
    static QCoro::Task<> openAccountPage(QPointer<CalendarsPage> self);

    AppModel& m_model;
    DashboardState& m_state;
    CalendarService& m_calendar;
    CloudAccount& m_account;
    UserDefaults& m_defaults;
    UrlOpener* m_opener;

    QVBoxLayout* m_cloudLayout;
    QPointer<QWidget> m_cloud;
    InternetAccountsHint* m_hint = nullptr;
    SetupRow* m_accountRow = nullptr;
    QPushButton* m_accountButton = nullptr;
    QHash<QString, QCheckBox*> m_switches;
    QHash<QString, CalendarTimingControl*> m_timings;
    QLabel* m_error;
    // Set when the web site's account page could not be opened.
    std::optional<QString> m_openFailure;
    QLabel* m_note;
};

} // namespace vantorel
