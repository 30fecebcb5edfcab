#pragma once

#include "ui/SidebarList.h"

#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;

namespace vantorel {

class AlertPriorityClassifier;
class AppModel;
class CalendarService;
class ChimeNotificationService;
class SettingsForm;
class Clock;
class CrashReporter;
class DisplayPrefs;
class KeyboardLayout;
class SoundDevice;
class SystemHandoff;
class ThemeDialogs;
class UrlOpener;
class UserDefaults;

// The content of the settings window: a sidebar of the seven panes and the selected pane as one
// form. A pane is built afresh each time it is selected, so whatever was open in the previous one
// (a sheet, a dialog, an unsaved edit) is gone. It owns no service: the panes get the model's.
class PreferencesView : public QWidget {
    Q_OBJECT
public:
    struct Pane {
        QString label;
        QString symbol;
        QString tag;
    };
    static const QList<Pane>& panes();

    static constexpr QSize minimumContentSize { 760, 540 };
    static constexpr QSize idealContentSize { 860, 680 };

    // The services of the model that panes take as they are; each outlives the view.
    struct Services {
        CalendarService& calendar;
        AlertPriorityClassifier& priorityClassifier;
        ChimeNotificationService& chimeNotifications;
        // The time "Add chime" starts from, and the sound preview's fades.
        const Clock& clock;
        // The desktop's: where links open, its display settings, the sound device the previews
        // play on, the theme editor's dialogs, the crash reporter, the keyboard the shortcut
        // recorder reads, and the hand-off to its notification settings.
        UrlOpener& opener;
        const DisplayPrefs& prefs;
        SoundDevice& sound;
        ThemeDialogs& themeDialogs;
        CrashReporter& crashReporter;
        const KeyboardLayout& keyboardLayout;
        SystemHandoff& handoff;
    };

    PreferencesView(AppModel& model, UserDefaults& defaults, const QString& selection, Services services,
        QWidget* parent = nullptr);

    // Opens a window by its identifier ("main").
    std::function<void(const QString&)> openWindow;

    const QString& selection() const { return m_selection; }
    void setSelection(const QString& tag);
    QString title() const;
    // The form of the pane on show.
    SettingsForm* pane() const { return m_pane; }
    QListWidget* sidebar() const { return m_sidebar; }

    QSize sizeHint() const override { return idealContentSize; }

private:
    SettingsForm* build(const QString& tag);

    AppModel& m_model;
    UserDefaults& m_defaults;
    Services m_services;
    QString m_selection;
    SidebarList* m_sidebar;
    QLabel* m_title;
    QScrollArea* m_detail;
    SettingsForm* m_pane = nullptr;
};

} // namespace vantorel
