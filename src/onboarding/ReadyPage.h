#pragma once

#include <QWidget>

class QCheckBox;
class QVBoxLayout;

namespace vantorel {

class AppModel;
class CalendarService;
class CloudAccount;
class InsetGroup;
class SetupRow;
class UserDefaults;

// The flow's last page: alerts are on, where the bell lives, what is connected (full access only
// counts), the alert sound, and the switch that opens Vantorel at login.
class ReadyPage : public QWidget {
    Q_OBJECT
public:
    ReadyPage(AppModel& model, CalendarService& calendar, CloudAccount& account, UserDefaults& defaults,
        QWidget* parent = nullptr);

    // The rows of the summary, in order (dividers left out).
    QList<SetupRow*> rows() const;
    QCheckBox* loginSwitch() const { return m_login; }

private:
    void rebuild();
    SetupRow* statusRow(const QString& title, const QString& symbol, const QColor& color, bool connected);

    AppModel& m_model;
    CalendarService& m_calendar;
    CloudAccount& m_account;
    UserDefaults& m_defaults;
    InsetGroup* m_group;
    QCheckBox* m_login = nullptr;
};

} // namespace vantorel
