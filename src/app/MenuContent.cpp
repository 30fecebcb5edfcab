/*
 * Builds the tray menu from the model as a tree of plain MenuEntry values, then brings a live
 * QMenu into line with that tree. update rebuilds the entries on model, rule and setting changes,
 * and on the first tick after a listed event ends. It leaves the menu alone when every entry
 * looksLike the one shown; otherwise sync reuses matching QActions, make creates the missing ones,
 * and the rest are dropped. Action functions live in m_triggers, keyed by item and refilled on
 * each sync, so a kept item always runs its current entry's function.
 */
#include "app/MenuContent.h"

#include "alert/AlertPreviewMenu.h"
#include "alert/JoinFailureDialog.h"
#include "alert/MeetingLinksMenu.h"
#include "app/AlertIntents.h"
#include "app/AppModel.h"
#include "app/HelpLinks.h"
#include "app/TrayText.h"
#include "engine/AlertExclusionReason.h"
#include "engine/DateTexts.h"
#include "platform/SettingsKeys.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "sources/AppConfiguration.h"

#include <QLocale>
#include <QMenu>
#include <QSet>
#include <QStyleOptionMenuItem>

namespace vantorel {

namespace {

QString escaped(QString text)
{
    // A single & in menu text marks a mnemonic, so doubling it shows titles like "R&D" literally.
    return text.replace(u'&', QStringLiteral("&&"));
}

MenuEntry action(QString text, QString objectName, std::function<void()> trigger, QKeySequence shortcut = {})
{
    MenuEntry entry;
    entry.text = std::move(text);
    entry.objectName = std::move(objectName);
    entry.trigger = std::move(trigger);
    entry.shortcut = std::move(shortcut);
    // An entry with no function is shown disabled, so an empty hook greys its item out.
    entry.enabled = static_cast<bool>(entry.trigger);
    return entry;
}

// The trigger of an item that stores a change: a change that could not be saved is told through
// `report`, the menu being closed by then.
std::function<void()> storing(std::function<AppModel::Change()> change, const MenuContent::Report& report)
{
    return [change = std::move(change), report] {
        // The change runs first; only a result that notSavedSentence turns into a sentence is
        // reported, and only when a report hook is set.
        if (const auto failure = notSavedSentence(change()); failure && report) report(*failure);
    };
}

// The menu has closed by the time the desktop answers: a meeting that did not open is said in a
// window of its own that holds the link, as the alert and the dashboard say it.
QCoro::Task<> openMeeting(UrlOpener* opener, Url url)
{
    const auto opened = co_await opener->open(url);
    if (!opened) JoinFailureDialog::present(url, opened.error(), nullptr);
}


// A line that says something and does nothing.
MenuEntry line(QString text, QString objectName)
{
    MenuEntry entry;
    entry.text = std::move(text);
    entry.objectName = std::move(objectName);
    entry.enabled = false;
    // The says flag is copied to the action's saysProperty in make, where Menu's initStyleOption
    // finds it.
    entry.says = true;
    return entry;
}

// Dynamic property name that carries MenuEntry::says over to the QAction made for it.
const char* const saysProperty = "vantorelSays";

// Draws its lines that say something in the colours of an enabled item: a disabled item's grey
// reads at 2:1 or less, and the alert status is told nowhere else in the menu. They stay
// disabled, so they are neither highlighted nor chosen.
class Menu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override
    {
        QMenu::initStyleOption(option, action);
        if (!action->property(saysProperty).toBool()) return;
        // For this item's option only, the disabled colour of each text role is replaced with the
        // active one; other disabled items keep their grey.
        for (const auto role : { QPalette::Text, QPalette::WindowText, QPalette::ButtonText })
            option->palette.setColor(QPalette::Disabled, role, option->palette.color(QPalette::Active, role));
    }
};

MenuEntry separator()
{
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::separator;
    return entry;
}

MenuEntry submenu(QString text, QString objectName, QList<MenuEntry> children)
{
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::submenu;
    entry.text = std::move(text);
    entry.objectName = std::move(objectName);
    entry.children = std::move(children);
    return entry;
}

// The samples of "Preview alert", shown by the model.
class ModelSamples : public SampleAlerts {
public:
    explicit ModelSamples(AppModel& model)
        : m_model(model)
    {
    }
    void demoInformation() override { m_model.demoInformation(); }
    void demo(AlertTone tone) override { m_model.demo(tone); }

private:
    AppModel& m_model;
};

QList<MenuEntry> pauseEntries(AppModel& model, const MenuContent::Report& report)
{
    // While paused, the whole submenu gives way to one item; pause(0) is what resumes.
    if (model.paused())
        return { action(QStringLiteral("Resume alerts"), QStringLiteral("resumeAlerts"),
            storing([&model] { return model.pause(0); }, report)) };
    QList<MenuEntry> choices;
    const struct {
        const char* text;
        const char* name;
        qint64 minutes;
    } spans[] = { { "5 minutes", "pause5", 5 }, { "15 minutes", "pause15", 15 }, { "30 minutes", "pause30", 30 },
        { "1 hour", "pause60", 60 } };
    for (const auto& span : spans) {
        // The minutes are copied into the trigger by value, because the spans array is gone once
        // this function returns.
        const qint64 minutes = span.minutes;
        choices.append(action(QLatin1String(span.text), QLatin1String(span.name), storing([&model, minutes] { return model.pause(minutes); }, report)));
    }
    choices.append(separator());
    choices.append(action(QStringLiteral("Until tomorrow"), QStringLiteral("pauseUntilTomorrow"),
        storing([&model] { return model.pauseUntil(model.startOfTomorrow()); }, report)));
    choices.append(action(QStringLiteral("Until I resume"), QStringLiteral("pauseUntilResumed"),
        storing([&model] { return model.pauseUntil(AppModel::distantFuture); }, report)));
    return { submenu(QStringLiteral("Pause alerts"), QStringLiteral("pauseAlertsMenu"), choices) };
}

MenuEntry detailsEntry(AppModel& model, const std::shared_ptr<const AlertOccurrence>& event)
{
    return action(QStringLiteral("Details & alert times…").replace(u'&', QStringLiteral("&&")),
        QStringLiteral("eventDetails"), [&model, event] {
            model.navigate(Destination::today);
            model.setSelectedEvent(*event);
        });
}

MenuEntry eventSubmenu(AppModel& model, const AlertOccurrence& occurrence, bool privateTitles, TimePoint now,
    const QTimeZone& zone, const MenuContent::Report& report)
{
    // One shared copy of the occurrence serves every child trigger and the meeting-links entry.
    // Its value is also what looksLike compares.
    const auto event = std::make_shared<const AlertOccurrence>(occurrence);
    const QString date = MenuContent::dateText(occurrence.date, zone);
    QList<MenuEntry> children;
    children.append(line(date, QStringLiteral("eventDate")));
    MenuEntry links;
    // A placeholder that make fills through MeetingLinksMenu; it may yield no item at all when the
    // event has no links.
    links.kind = MenuEntry::Kind::meetingLinks;
    links.event = event;
    children.append(links);
    children.append(detailsEntry(model, event));
    children.append(action(QStringLiteral("Preview alert"), QStringLiteral("eventPreview"), [&model, event] { model.preview(*event); }));
    children.append(separator());
    children.append(action(QStringLiteral("Dismiss this event\u2019s alerts"), QStringLiteral("eventDismiss"),
        storing([&model, event] { return model.dismissEvent(*event); }, report)));
    // Offered only while the event's end is still ahead. An event with no end date, or one already
    // over, gets no such item; the tick check in the constructor removes it once the end passes.
    if (occurrence.endDate && *occurrence.endDate > now) {
        const TimePoint end = *occurrence.endDate;
        children.append(action(QStringLiteral("Pause until this event ends"), QStringLiteral("eventPauseUntilEnd"),
            storing([&model, end] { return model.pauseUntil(end); }, report)));
    }
    // The submenu is named by occurrence key, which is what keeps uses to reuse the same event's
    // submenu across updates.
    return submenu(date + QStringLiteral(" \u00B7 ") + escaped(TrayText::title(occurrence.title, privateTitles, TrayText::menuLimit)),
        QStringLiteral("event:") + occurrence.occurrenceKey(), children);
}

MenuEntry filteredSubmenu(AppModel& model, const AlertOccurrence& occurrence, bool privateTitles, const QTimeZone& zone,
    const MenuContent::Report& report)
{
    const auto event = std::make_shared<const AlertOccurrence>(occurrence);
    const AlertRules& rules = model.rules().value();
    QList<MenuEntry> children;
    children.append(line(MenuContent::dateText(occurrence.date, zone), QStringLiteral("eventDate")));
    // When the rules name a reason for leaving the event out, its raw value is shown as a line of
    // its own.
    if (const auto reason = rules.eligibilityReason(occurrence, zone))
        children.append(line(escaped(rawValue(*reason)), QStringLiteral("eventReason")));
    children.append(detailsEntry(model, event));
    const auto override = rules.overrides.constFind(occurrence.eventKey());
    // Restore is offered only for an event hidden by an override. An event left out for another
    // reason has nothing to restore here.
    if (override != rules.overrides.constEnd() && override->hidden)
        children.append(action(QStringLiteral("Restore this event\u2019s alerts"), QStringLiteral("eventRestore"),
            storing([&model, event] { return model.restoreEventAlerts(*event); }, report)));
    return submenu(escaped(TrayText::title(occurrence.title, privateTitles, TrayText::menuLimit)),
        QStringLiteral("filtered:") + occurrence.occurrenceKey(), children);
}

} // namespace

bool MenuEntry::looksLike(const MenuEntry& other) const
{
    // Triggers are not compared, since functions cannot be. Events compare by value when both are
    // set, and two null events count as equal.
    if (kind != other.kind || text != other.text || objectName != other.objectName || enabled != other.enabled
        || says != other.says || shortcut != other.shortcut || children.size() != other.children.size()
        || !(event == other.event || (event && other.event && *event == *other.event)))
        return false;
    // Children compare in order, depth first; the size check above keeps the indices in range.
    for (qsizetype i = 0; i < children.size(); ++i)
        if (!children[i].looksLike(other.children[i])) return false;
    return true;
}

QString MenuContent::dateText(TimePoint date, const QTimeZone& zone)
{
    return DateTexts::dateTime(TimePoints::toDateTime(date, zone));
}

QList<MenuEntry> MenuContent::entries(AppModel& model, bool privateTitles, TimePoint now, const Hooks& hooks)
{
    QList<MenuEntry> out;
    const QTimeZone zone = model.timeZone();
    const bool paused = model.paused();
    // The model's status text is escaped; the fixed paused text holds no ampersand.
    out.append(line(paused ? QStringLiteral("Alerts paused") : escaped(model.status()), QStringLiteral("statusLine")));
    if (paused && model.pausedUntil()) {
        const TimePoint until = *model.pausedUntil();
        // An open-ended pause is stored as distantFuture, so no date is shown for it.
        out.append(line(until == AppModel::distantFuture ? QStringLiteral("Until you resume")
                                                          : QStringLiteral("Until ") + dateText(until, zone),
            QStringLiteral("pausedUntilLine")));
    }
    out.append(separator());
    out.append(action(QStringLiteral("Open Vantorel"), QStringLiteral("openVantorel"), hooks.showMain));
    out.append(action(QStringLiteral("New reminder…"), QStringLiteral("newReminder"), [&model] { model.requestNewReminder(); },
        QKeySequence(Qt::CTRL | Qt::Key_N)));

    const auto& upcoming = model.upcoming();
    QList<MenuEntry> upcomingEntries;
    if (upcoming.isEmpty()) upcomingEntries.append(line(QStringLiteral("No upcoming events"), QStringLiteral("noUpcoming")));
    // At most listedEvents get submenus, while the title counts them all. For example, 12 upcoming
    // events under a limit of 5 show "Upcoming (12)" with 5 submenus.
    for (qsizetype i = 0; i < std::min(upcoming.size(), listedEvents); ++i)
        upcomingEntries.append(eventSubmenu(model, upcoming[i], privateTitles, now, zone, hooks.reportFailure));
    upcomingEntries.append(separator());
    upcomingEntries.append(action(QStringLiteral("Show all events…"), QStringLiteral("showAllEvents"),
        [&model] { model.navigate(Destination::today); }));
    out.append(submenu(QStringLiteral("Upcoming (%1)").arg(upcoming.size()), QStringLiteral("upcomingMenu"), upcomingEntries));

    const auto& filtered = model.filteredUpcoming();
    // The submenu is left out altogether when nothing is filtered.
    if (!filtered.isEmpty()) {
        QList<MenuEntry> filteredEntries;
        for (qsizetype i = 0; i < std::min(filtered.size(), listedEvents); ++i)
            filteredEntries.append(filteredSubmenu(model, filtered[i], privateTitles, zone, hooks.reportFailure));
        out.append(submenu(QStringLiteral("Filtered events (%1)").arg(filtered.size()), QStringLiteral("filteredMenu"),
            filteredEntries));
    }
    out.append(separator());
    out.append(pauseEntries(model, hooks.reportFailure));
    MenuEntry preview;
    preview.kind = MenuEntry::Kind::previewMenu;
    preview.text = QStringLiteral("Preview alert");
    preview.objectName = QStringLiteral("alertPreviewMenu");
    out.append(preview);
    MenuEntry refresh = action(model.isRefreshing() ? QStringLiteral("Refreshing calendars…") : QStringLiteral("Refresh calendars"),
        QStringLiteral("refreshCalendars"), [&model] { model.refresh(); }, QKeySequence(Qt::CTRL | Qt::Key_R));
    // Disabled while a refresh runs, with text that says so, so a second refresh cannot be started
    // from here.
    refresh.enabled = !model.isRefreshing();
    out.append(refresh);
    out.append(separator());
    out.append(action(QStringLiteral("Calendars…"), QStringLiteral("calendarsAndPermissions"),
        [&model] { model.navigate(Destination::calendars); }));
    out.append(action(QStringLiteral("Settings…"), QStringLiteral("settings"), hooks.openSettings,
        QKeySequence(Qt::CTRL | Qt::Key_Comma)));

    // An item that could only fail is left out rather than shown disabled: a menu has no room
    // for the sentence that would say why, and most trays show no tooltips in it.
    const auto open = [opener = hooks.opener](const QString& item, const Url& address) {
        // Each trigger holds its own copies of the opener pointer, the item text and the address,
        // since it runs after entries() has returned.
        return opener ? std::function<void()>([opener, item, address] { HelpLinks::open(*opener, item, address, nullptr); })
                      : std::function<void()>();
    };
    QList<MenuEntry> help;
    help.append(action(QStringLiteral("About Vantorel"), QStringLiteral("about"), hooks.showAbout));
    // Each Help link appears only when the configuration supplies its address.
    if (const auto support = AppConfiguration::supportMailURL(hooks.configuration))
        help.append(action(QStringLiteral("Contact support"), QStringLiteral("contactSupport"),
            open(QStringLiteral("Contact support"), *support)));
    const auto privacy = AppConfiguration::privacyPolicyURL(hooks.configuration);
    const auto terms = AppConfiguration::termsOfUseURL(hooks.configuration);
    // The separator is added only when at least one of the legal links follows it.
    if (privacy || terms) help.append(separator());
    if (privacy)
        help.append(action(QStringLiteral("Privacy Policy"), QStringLiteral("privacyPolicy"),
            open(QStringLiteral("Privacy Policy"), *privacy)));
    if (terms)
        help.append(action(escaped(AppConfiguration::termsOfUseTitle()), QStringLiteral("termsOfUse"),
            open(AppConfiguration::termsOfUseTitle(), *terms)));
    out.append(submenu(QStringLiteral("Help"), QStringLiteral("helpMenu"), help));
    out.append(separator());
    out.append(action(QStringLiteral("Quit Vantorel"), QStringLiteral("quit"), hooks.quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    return out;
}

MenuContent::MenuContent(AppModel& model, UserDefaults& defaults, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_defaults(defaults)
    , m_hooks(std::move(hooks))
    , m_samples(std::make_unique<ModelSamples>(model))
    , m_menu(std::make_unique<Menu>())
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    // Each of these signals rebuilds the entries; results that look the same leave the menu
    // untouched.
    for (const auto signal : { &AppModel::statusChanged, &AppModel::upcomingChanged, &AppModel::filteredUpcomingChanged,
             &AppModel::pausedUntilChanged, &AppModel::isRefreshingChanged })
        connect(&m_model, signal, this, &MenuContent::update);
    // Of the passing time the menu shows only which listed events still run: a tick looks at
    // the entries again once one of them has ended.
    connect(&m_model, &AppModel::ticked, this, [this] {
        // m_nextChange is the earliest end still ahead among the listed events, set by update. It
        // is infinity when there is none, so ticks then do nothing.
        if (m_model.now() >= m_nextChange) update();
    });
    connect(&m_model.rules(), &AlertRuleStore::valueChanged, this, &MenuContent::update);
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::privateTitles) update();
    });
    update();
}

MenuContent::~MenuContent() = default;

void MenuContent::setOpenSettings(std::function<void()> open)
{
    m_hooks.openSettings = std::move(open);
    // Its enabled state is part of what is shown, but a function is not compared: build anew.
    m_built = false;
    update();
}

void MenuContent::update()
{
    const bool privateTitles = m_defaults.value(UserSettings::privateTitles);
    const TimePoint now = m_model.now();
    QList<MenuEntry> fresh = entries(m_model, privateTitles, now, m_hooks);
    // Two listed events ending at 10:00 and 11:00, with now at 9:30, give 10:00. The first tick at
    // or after 10:00 runs update, and the first event loses its "Pause until this event ends"
    // item.
    m_nextChange = std::numeric_limits<TimePoint>::infinity();
    const auto& upcoming = m_model.upcoming();
    for (qsizetype i = 0; i < std::min(upcoming.size(), listedEvents); ++i)
        if (upcoming[i].endDate && *upcoming[i].endDate > now) m_nextChange = std::min(m_nextChange, *upcoming[i].endDate);
    // The first update always syncs. Later ones return here when every entry looks like the one
    // shown, leaving the items and m_triggers as they are.
    if (m_built && fresh.size() == m_shown.size()
        && std::equal(fresh.cbegin(), fresh.cend(), m_shown.cbegin(),
            [](const MenuEntry& a, const MenuEntry& b) { return a.looksLike(b); }))
        return;
    // sync refills the triggers for every action it keeps or makes, so the map holds only items
    // still in the menu.
    m_triggers.clear();
    // m_buildCount counts only the updates that actually altered the menu.
    if (sync(m_menu.get(), m_shown, fresh)) ++m_buildCount;
    m_shown = std::move(fresh);
    m_built = true;
}

namespace {

QList<Url> linksOf(const MenuEntry& entry)
{
    // An entry without an event has no links, so a meeting-links placeholder for it counts as
    // having made no item.
    return entry.event ? entry.event->meetingLinks() : QList<Url>();
}

// Whether the item made for `shown` can show `fresh`: the same kind of item with the same name
// (an event's submenu is named by its occurrence), and for meeting links the same links.
bool keeps(const MenuEntry& shown, const MenuEntry& fresh)
{
    // sync carries nothing over into a kept meeting-links item, so different links must not reuse
    // it; a new one is made instead.
    return shown.kind == fresh.kind && shown.objectName == fresh.objectName
        && (fresh.kind != MenuEntry::Kind::meetingLinks || linksOf(shown) == linksOf(fresh));
}

} // namespace

// Items are kept where their entries stay, so that a refresh that changes which events are listed,
// or their texts, costs those items and not every submenu made again. Items let go are deleted
// later: one may be the item whose trigger led here.
bool MenuContent::sync(QMenu* menu, const QList<MenuEntry>& shown, const QList<MenuEntry>& fresh)
{
    bool changed = false;
    // The item each shown entry made, in order: meeting links without a link made none.
    QList<QAction*> items;
    {
        // Pairs each shown entry with the next item in the menu, skipping linkless meeting-links
        // entries, which made none.
        const QList<QAction*> actions = menu->actions();
        qsizetype next = 0;
        for (const MenuEntry& entry : shown) {
            const bool none = entry.kind == MenuEntry::Kind::meetingLinks && linksOf(entry).isEmpty();
            // If the menu holds fewer items than expected, the remaining entries pair with null.
            items.append(none || next >= actions.size() ? nullptr : actions[next++]);
        }
    }
    QList<QAction*> wanted;
    QList<bool> used(shown.size(), false);
    // from only moves forward, so matches keep the shown order: a fresh entry never reuses an item
    // placed before the previous match.
    qsizetype from = 0;
    for (const MenuEntry& entry : fresh) {
        qsizetype found = from;
        const auto usable = [&](qsizetype i) {
            // A null item can stand only for a meeting-links entry, which then needs nothing. For
            // a submenu, the kept item must still carry its menu.
            if (!items[i]) return entry.kind == MenuEntry::Kind::meetingLinks;
            return entry.kind != MenuEntry::Kind::submenu || items[i]->menu();
        };
        // With shown [A,B,C] and fresh [A,C], A matches 0, then C scans from 1, skips B and
        // matches 2. B stays unused, and its item is removed below.
        while (found < shown.size() && (used[found] || !keeps(shown[found], entry) || !usable(found)))
            ++found;
        QAction* item = nullptr;
        if (found < shown.size()) {
            used[found] = true;
            from = found + 1;
            item = items[found];
            switch (entry.kind) {
            case MenuEntry::Kind::action:
                // Each property is set only when it differs, so unchanged items are not touched
                // and emit no change signals.
                if (item->text() != entry.text) item->setText(entry.text);
                if (item->isEnabled() != entry.enabled) item->setEnabled(entry.enabled);
                if (item->shortcut() != entry.shortcut) item->setShortcut(entry.shortcut);
                break;
            case MenuEntry::Kind::submenu:
                if (item->menu()->title() != entry.text) item->menu()->setTitle(entry.text);
                // Children are synced recursively against the entries that built them; any change
                // below counts as a change here.
                changed = sync(item->menu(), shown[found].children, entry.children) || changed;
                break;
            case MenuEntry::Kind::separator:
            // These kinds have no entry fields to carry over, so a kept item stays as it was made.
            case MenuEntry::Kind::previewMenu:
            case MenuEntry::Kind::meetingLinks:
                break;
            }
        } else {
            // A new item is appended at the end of the menu; the reordering below moves it into
            // place.
            item = make(menu, entry);
            changed = true;
        }
        // A linkless meeting-links entry keeps or makes no item and takes no place.
        if (!item) continue;
        wanted.append(item);
        // Only actions get a trigger; the item is the key that the connection made in make looks
        // up.
        if (entry.kind == MenuEntry::Kind::action) m_triggers.insert(item, entry.trigger);
    }

    // What is left goes first: the items kept are then in their order, and only the new ones,
    // made at the end, move to their places.
    const QSet<const QAction*> kept(wanted.cbegin(), wanted.cend());
    for (QAction* item : menu->actions()) {
        if (kept.contains(item)) continue;
        menu->removeAction(item);
        // A submenu owned by this menu is deleted through its menu, and a plain item through
        // itself when this menu is its parent.
        if (QMenu* sub = item->menu(); sub && sub->parent() == menu)
            sub->deleteLater();
        else if (item->parent() == menu)
            item->deleteLater();
        changed = true;
    }
    // After the removals the menu holds exactly the wanted items, kept ones in order and new ones
    // at the end. Each slot i is fixed by inserting wanted[i] before whatever sits there, which
    // moves it: actions [A,C,N] with wanted [A,N,C] becomes [A,N,C] at i=1.
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const QList<QAction*> actions = menu->actions();
        if (actions[i] != wanted[i]) menu->insertAction(actions[i], wanted[i]);
    }
    return changed;
}

QAction* MenuContent::make(QMenu* menu, const MenuEntry& entry)
{
    switch (entry.kind) {
    case MenuEntry::Kind::separator:
        return menu->addSeparator();
    case MenuEntry::Kind::previewMenu:
        // The preview menu sends its samples through m_samples, which lives as long as this
        // object.
        return menu->addMenu(new AlertPreviewMenu(*m_samples, menu));
    case MenuEntry::Kind::meetingLinks: {
        // Without an event there are no links to list.
        if (!entry.event) return nullptr;
        const qsizetype before = menu->actions().size();
        std::function<void(const Url&)> join;
        if (m_hooks.opener)
            join = [opener = m_hooks.opener](const Url& url) { openMeeting(opener, url); };
        MeetingLinksMenu(*entry.event, join).addTo(menu);
        // The item is the last one MeetingLinksMenu added, or none when the count did not grow.
        return menu->actions().size() > before ? menu->actions().constLast() : nullptr;
    }
    case MenuEntry::Kind::submenu: {
        auto* sub = new Menu(entry.text, menu);
        sub->setObjectName(entry.objectName);
        QAction* item = menu->addMenu(sub);
        // Syncing against an empty shown list makes every child anew.
        sync(sub, {}, entry.children);
        return item;
    }
    case MenuEntry::Kind::action: {
        QAction* item = menu->addAction(entry.text);
        item->setObjectName(entry.objectName);
        item->setEnabled(entry.enabled);
        item->setProperty(saysProperty, entry.says);
        if (!entry.shortcut.isEmpty()) item->setShortcut(entry.shortcut);
        // What it does is looked up when chosen: an item kept through an update does what its
        // new entry says. The copy lives through an update that the trigger itself causes.
        connect(item, &QAction::triggered, this, [this, item] {
            if (const auto trigger = m_triggers.value(item)) trigger();
        });
        return item;
    }
    }
    // Reached only for a kind value outside the enum.
    return nullptr;
}

} // namespace vantorel
