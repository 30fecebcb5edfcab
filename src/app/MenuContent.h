#pragma once

#include "alert/SampleAlerts.h"
#include "engine/AlertOccurrence.h"
#include "engine/TimePoint.h"
#include "engine/Url.h"
#include "sources/AppConfiguration.h"

#include <QKeySequence>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace vantorel {

class AppModel;
class UrlOpener;
class UserDefaults;

// One entry of the tray menu, as built from the model's state.
struct MenuEntry {
    enum class Kind { action, separator, submenu, previewMenu, meetingLinks };
    Kind kind = Kind::action;
    // As shown: texts from outside with "&" doubled.
    QString text;
    QString objectName;
    bool enabled = true;
    // A line that only says something (the alert status, a date): never chosen, but read as
    // clearly as the items that can be.
    bool says = false;
    QKeySequence shortcut;
    std::function<void()> trigger;
    QList<MenuEntry> children;
    // The event whose meeting links a `meetingLinks` entry offers, shared with the triggers of
    // its submenu: forty submenus are kept while they are shown.
    std::shared_ptr<const AlertOccurrence> event;

    // Everything but the trigger: two entries that look alike need no rebuild.
    bool looksLike(const MenuEntry& other) const;
};

// The bell's menu: the alert status, the upcoming and filtered events with their actions,
// pausing, previews, refreshing, the ways into the dashboard and the settings, help and quitting.
// The QMenu changes only where what it shows changes: an item whose entry stays is kept.
class MenuContent : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype listedEvents = 20;

    // Tells the user a sentence about an item chosen in the menu.
    using Report = std::function<void(const QString&)>;

    // What the menu does outside the model.
    struct Hooks {
        std::function<void()> showMain;
        // None leaves "Settings…" disabled.
        std::function<void()> openSettings;
        std::function<void()> showAbout;
        // Opens the meeting links and the Help items' pages; none opens nothing.
        UrlOpener* opener = nullptr;
        // Where the Help items go: one this build gives nowhere to go is left out.
        AppConfiguration::Values configuration = AppConfiguration::values();
        std::function<void()> quit;
        // An item's change (a pause, a dismissed event) that could not be saved.
        Report reportFailure;
    };

    MenuContent(AppModel& model, UserDefaults& defaults, Hooks hooks, QObject* parent = nullptr);
    ~MenuContent() override;

    QMenu* menu() const { return m_menu.get(); }
    // The settings window arrives after the menu: its opener enables "Settings…".
    void setOpenSettings(std::function<void()> open);
    // How many updates made or let go of items of the QMenu.
    int buildCount() const { return m_buildCount; }

    // The entries for the model's state at `now`.
    static QList<MenuEntry> entries(AppModel& model, bool privateTitles, TimePoint now, const Hooks& hooks);
    // The date and time of an event in its submenu.
    static QString dateText(TimePoint date, const QTimeZone& zone);

    // Brings the menu up to date with the model.
    void update();

private:
    // Brings `menu`, showing `shown`, to `fresh`; says whether it made or let go of items.
    bool sync(QMenu* menu, const QList<MenuEntry>& shown, const QList<MenuEntry>& fresh);
    // Makes the item of `entry` at the end of `menu`; none for meeting links without a link.
    QAction* make(QMenu* menu, const MenuEntry& entry);

    AppModel& m_model;
    UserDefaults& m_defaults;
    Hooks m_hooks;
    std::unique_ptr<SampleAlerts> m_samples;
    std::unique_ptr<QMenu> m_menu;
    QList<MenuEntry> m_shown;
    // What each item shown does: an item kept through an update does what its new entry says.
    QHash<const QAction*, std::function<void()>> m_triggers;
    bool m_built = false;
    TimePoint m_nextChange = 0; // when the next listed event ends
    int m_buildCount = 0;
};

} // namespace vantorel
