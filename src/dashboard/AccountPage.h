#pragma once

#include <QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace vantorel {

class AppModel;
class CloudAccount;
class DashboardState;
class InsetGroup;
class SetupRow;
class UserDefaults;

// The Account page: the account with the web service as it stands (signed out, signing in,
// signed in), with sign-in, sign-out, the website's preferences, a fresh sign-in to verify it and
// the hand-off of the account's deletion to the browser. The account does the work; the page
// starts it and shows what the account publishes.
class AccountPage : public QWidget {
    Q_OBJECT
public:
    // `model`, `state`, `account` and `defaults` must outlive the page.
    AccountPage(AppModel& model, DashboardState& state, CloudAccount& account, const UserDefaults& defaults,
        QWidget* parent = nullptr);
    ~AccountPage() override;

    // The providers that signing in connects, in prose ("Google and Outlook"); none without any.
    std::optional<QString> calendarPromise() const;

    void askToDeleteAccount();

    // Reads the website's preferences into the settings, then brings the cloud calendar switches
    // and the upcoming list up to date.
    QCoro::Task<> applyPreferences();

private:
    void rebuild();
    SetupRow* row(const QString& name, const QString& symbol, const QColor& color, const QString& title,
        const std::optional<QString>& subtitle, QPushButton* button);
    QPushButton* pill(const QString& name, const QString& text);
    // Runs the account's work for a press of this page, whose answer is then shown here only.
    void pressed(const std::function<void()>& work);

    AppModel& m_model;
    DashboardState& m_state;
    CloudAccount& m_account;
    const UserDefaults& m_defaults;
    InsetGroup* m_group = nullptr;
    QLabel* m_error;
    QLabel* m_note = nullptr;
    QPointer<QMessageBox> m_deletion;
};

} // namespace vantorel
