#pragma once

#include "app/CustomReminder.h"
#include "app/Destination.h"
#include "engine/AlertOccurrence.h"
#include "sources/AppConfiguration.h"

#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QMessageBox;
class QScrollArea;

namespace vantorel {

class AccountPage;
class AppModel;
class CalendarService;
class PageStack;
class SidebarControls;
class SidebarList;
class CalendarsPage;
class CloudAccount;
class DashboardState;
class DisplayPrefs;
class TodayPage;
class FileChooser;
class UrlOpener;
class UserDefaults;

// The sheets the dashboard presents. Each builds the sheet's content for the subject it is given
// when the sheet opens; the content closes the sheet by closing its window. A missing builder
// presents nothing.
struct DashboardSheets {
    std::function<QWidget*(AppModel& model, const AlertOccurrence& event)> eventDetails;
    // None: a new reminder; a reminder: that one is edited.
    std::function<QWidget*(AppModel& model, const std::optional<CustomReminder>& reminder)> reminderEditor;
    // The services the pages show; a page whose service is missing stays empty.
    CalendarService* calendar = nullptr;
    CloudAccount* account = nullptr;
    // Where meeting and web links go; none opens nothing.
    UrlOpener* opener = nullptr;
    // The desktop's file dialog, which the calendar import asks; none: the import asks for nothing.
    FileChooser* files = nullptr;
    // The desktop's display settings, which the alert-styled buttons follow; none: the desktop
    // asks for nothing.
    const DisplayPrefs* prefs = nullptr;
    // What this build is configured with: where the Help menu's items go.
    AppConfiguration::Values configuration = AppConfiguration::values();
};

// The content of the main window: the sidebar of pages with the status and pause block at its
// foot, the selected page under its one-line description, and the sheets and the reminder
// deletion dialog. It turns the model's navigation requests into a page change and, when asked,
// the reminder editor. While a sheet is open, requests wait until it closes, so an open sheet
// never changes its subject.
class DashboardView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize { 760, 540 };
    static constexpr int maximumColumnWidth = 880;

    DashboardView(AppModel& model, UserDefaults& defaults, DashboardSheets sheets = {}, QWidget* parent = nullptr);
    ~DashboardView() override;

    AppModel& model() const { return m_model; }

    // What the pages share: the search, the filter, private titles, the switched-off cloud
    // calendars and the pages' requests, which the dashboard answers.
    DashboardState& state() const { return *m_state; }
    Destination selection() const { return m_selection; }
    void setSelection(Destination destination);
    const std::optional<CustomReminder>& deletingReminder() const { return m_deletingReminder; }
    bool confirmReminderDeletion() const { return m_confirmReminderDeletion; }

    // The desktop's links; null when none was given.
    UrlOpener* opener() const { return m_sheets.opener; }
    // Where the Help menu's items go.
    const AppConfiguration::Values& configuration() const { return m_sheets.configuration; }
    // The sheets and the dialog.
    void createReminder();
    void editReminder(const CustomReminder& reminder);
    void askToDeleteReminder(const CustomReminder& reminder);

    // Switches to the requested page and opens the requested editor; waits while a sheet is open.
    void consumeMenuRequests();

    static QString subtitle(Destination destination);
    SidebarControls* sidebarControls() const { return m_controls; }
    QWidget* page(Destination destination) const;

signals:
    void selectionChanged(Destination destination);
    void settingsRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeSidebar();
    QWidget* makeDetail();
    void addPages();
    void connectModel();
    void connectState();
    enum class Sheet { none, eventDetails, reminderEditor, deletion };

    void openEditor();
    void presentEventDetails();
    void present(Sheet kind, QWidget* content);
    void sheetClosed(Sheet kind);
    void presentDeletion();
    void selectedEventChanged();

    AppModel& m_model;
    UserDefaults& m_defaults;
    DashboardSheets m_sheets;
    DashboardState* m_state;
    Destination m_selection = Destination::today;
    std::optional<CustomReminder> m_editingReminder;
    std::optional<CustomReminder> m_deletingReminder;
    bool m_confirmReminderDeletion = false;

    Sheet m_open = Sheet::none;
    QPointer<QDialog> m_sheet;

    SidebarList* m_sidebar;
    SidebarControls* m_controls = nullptr;
    QLabel* m_subtitle;
    PageStack* m_pages;
    TodayPage* m_today;
    CalendarsPage* m_calendars = nullptr;
    AccountPage* m_account = nullptr;
    QMap<Destination, QWidget*> m_pageWidgets;
};

} // namespace vantorel
