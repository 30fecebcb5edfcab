#pragma once

#include "app/CustomReminder.h"
#include "app/Destination.h"

#include <QObject>
#include <QSet>
#include <QString>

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
    void destinationRequested(Destination destination);
    void newReminderRequested();
    void reminderEditorRequested(const CustomReminder& reminder);
    void reminderDeletionRequested(const CustomReminder& reminder);

private:
    void settingChanged(const QString& key);

    const UserDefaults& m_defaults;
    bool m_privateTitles = false;
    QString m_searchText;
    bool m_showFiltered = false;
    QSet<QString> m_excludedCloud;
};

} // namespace vantorel
