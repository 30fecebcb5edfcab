#pragma once

#include "app/CustomReminder.h"
#include "app/Destination.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <optional>
#include <variant>

namespace vantorel {

class UserDefaults;

// What the dashboard's pages share: the Today page's search and its choice between the items
// that alert and those the rules leave out, whether titles are private, the switched-off cloud
// calendars, and the requests a page makes of the dashboard (another page, the reminder editor,
// the deletion dialog). The dashboard owns it and answers the requests; a page knows only this.
// Private titles and the switched-off cloud calendars follow the settings.
class DashboardState : public QObject {
    Q_OBJECT
public:
    // `defaults` must outlive the state.
    explicit DashboardState(const UserDefaults& defaults, QObject* parent = nullptr);

    bool privateTitles() const { return m_privateTitles; }
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    bool showFiltered() const { return m_showFiltered; }
    void setShowFiltered(bool filtered);
    const QSet<QString>& excludedCloud() const { return m_excludedCloud; }
    void setExcludedCloud(const QSet<QString>& identifiers);

    // Where the account's message is shown. The answer to a press (a sign-in that failed) is
    // said on the page of the press only; a message of the account's own (calendars that could
    // not refresh) on every page that shows the account.
    bool showsAccountMessage(Destination page) const { return showsAccountMessageAt(page); }
    // A page has just set the account to work with a press: what the account says next is its.
    void accountPressed(Destination page) { accountPressedAt(page); }
    // The same for the first run's Connections page, which the same window shows in the
    // dashboard's place and which has a sign-in of its own.
    bool showsAccountMessageInSetup() const { return showsAccountMessageAt(std::monostate {}); }
    void accountPressedInSetup() { accountPressedAt(std::monostate {}); }
    // The account's message was cleared, or its user changed: a later message is its own.
    void accountSettled();

    // The pages' requests; the dashboard decides what each does.
    void requestDestination(Destination destination);
    void requestNewReminder();
    void requestReminderEditor(const CustomReminder& reminder);
    void requestReminderDeletion(const CustomReminder& reminder);

signals:
    void searchTextChanged(const QString& text);
    void showFilteredChanged(bool filtered);
    void privateTitlesChanged();
    void excludedCloudChanged();
    void accountMessagePlaceChanged();
    void destinationRequested(Destination destination);
    void newReminderRequested();
    void reminderEditorRequested(const CustomReminder& reminder);
    void reminderDeletionRequested(const CustomReminder& reminder);

private:
    // Where a press was made: a page of the dashboard, or the first run's Connections page.
    using PressPlace = std::variant<std::monostate, Destination>;

    void settingChanged(const QString& key);
    bool showsAccountMessageAt(const PressPlace& place) const { return !m_accountPress || *m_accountPress == place; }
    void accountPressedAt(const PressPlace& place);

    const UserDefaults& m_defaults;
    bool m_privateTitles = false;
    QString m_searchText;
    bool m_showFiltered = false;
    QSet<QString> m_excludedCloud;
    // The place of the press the account's message answers; none: the message is the account's own.
    std::optional<PressPlace> m_accountPress;
};

} // namespace vantorel
