#include "app/MenuContent.h"

#include "alert/AlertPreviewMenu.h"
#include "alert/MeetingLinksMenu.h"
#include "app/AlertIntents.h"
#include "app/AppModel.h"
#include "app/MenuBarText.h"
#include "engine/AlertExclusionReason.h"
#include "engine/DateTexts.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "sources/AppConfiguration.h"

#include <QLocale>
#include <QMenu>

namespace vantorel {

namespace {

QString escaped(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

MenuEntry action(QString text, QString objectName, std::function<void()> trigger, QKeySequence shortcut = {})
{
    MenuEntry entry;
    entry.text = std::move(text);
    entry.objectName = std::move(objectName);
    entry.trigger = std::move(trigger);
    entry.shortcut = std::move(shortcut);
    entry.enabled = static_cast<bool>(entry.trigger);
    return entry;
}

// The trigger of an item that stores a change: a change that could not be saved is told through
// `report`, the menu being closed by then.
std::function<void()> storing(std::function<AppModel::Change()> change, const MenuContent::Report& report)
{
    return [change = std::move(change), report] {
        if (const auto failure = notSavedSentence(change()); failure && report) report(*failure);
    };
}

// A line that says something and does nothing.
MenuEntry line(QString text, QString objectName)
{
    MenuEntry entry;
    entry.text = std::move(text);
    entry.objectName = std::move(objectName);
    entry.enabled = false;
    return entry;
}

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

MenuEntry detailsEntry(AppModel& model, const AlertOccurrence& event)
{
    return action(QStringLiteral("Details & alert times…").replace(u'&', QStringLiteral("&&")),
        QStringLiteral("eventDetails"), [&model, event] {
            model.navigate(Destination::today);
            model.setSelectedEvent(event);
        });
}

MenuEntry eventSubmenu(AppModel& model, const AlertOccurrence& event, bool privateTitles, TimePoint now,
    const QTimeZone& zone, const MenuContent::Report& report)
{
    const QString date = MenuContent::dateText(event.date, zone);
    QList<MenuEntry> children;
    children.append(line(date, QStringLiteral("eventDate")));
    MenuEntry links;
    links.kind = MenuEntry::Kind::meetingLinks;
    links.event = event;
    children.append(links);
    children.append(detailsEntry(model, event));
    children.append(action(QStringLiteral("Preview alert"), QStringLiteral("eventPreview"), [&model, event] { model.preview(event); }));
    children.append(separator());
    children.append(action(QStringLiteral("Dismiss this event\u2019s alerts"), QStringLiteral("eventDismiss"),
        storing([&model, event] { return model.dismissEvent(event); }, report)));
    if (event.endDate && *event.endDate > now) {
        const TimePoint end = *event.endDate;
        children.append(action(QStringLiteral("Pause until this event ends"), QStringLiteral("eventPauseUntilEnd"),
            storing([&model, end] { return model.pauseUntil(end); }, report)));
    }
    return submenu(date + QStringLiteral(" \u00B7 ") + escaped(MenuBarText::title(event.title, privateTitles, MenuBarText::menuLimit)),
        QStringLiteral("event:") + event.occurrenceKey(), children);
}

MenuEntry filteredSubmenu(AppModel& model, const AlertOccurrence& event, bool privateTitles, const QTimeZone& zone,
    const MenuContent::Report& report)
{
    const AlertRules& rules = model.rules().value();
    QList<MenuEntry> children;
    children.append(line(MenuContent::dateText(event.date, zone), QStringLiteral("eventDate")));
    if (const auto reason = rules.eligibilityReason(event, zone))
        children.append(line(escaped(rawValue(*reason)), QStringLiteral("eventReason")));
    children.append(detailsEntry(model, event));
    const auto override = rules.overrides.constFind(event.eventKey());
    if (override != rules.overrides.constEnd() && override->hidden)
        children.append(action(QStringLiteral("Restore this event\u2019s alerts"), QStringLiteral("eventRestore"),
            storing([&model, event] { return model.restoreEventAlerts(event); }, report)));
    return submenu(escaped(MenuBarText::title(event.title, privateTitles, MenuBarText::menuLimit)),
        QStringLiteral("filtered:") + event.occurrenceKey(), children);
}

} // namespace

bool MenuEntry::looksLike(const MenuEntry& other) const
{
    if (kind != other.kind || text != other.text || objectName != other.objectName || enabled != other.enabled
        || shortcut != other.shortcut || event != other.event || children.size() != other.children.size())
        return false;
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
    out.append(line(paused ? QStringLiteral("Alerts paused") : escaped(model.status()), QStringLiteral("statusLine")));
    if (paused && model.pausedUntil()) {
        const TimePoint until = *model.pausedUntil();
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
    for (qsizetype i = 0; i < std::min(upcoming.size(), listedEvents); ++i)
        upcomingEntries.append(eventSubmenu(model, upcoming[i], privateTitles, now, zone, hooks.reportFailure));
    upcomingEntries.append(separator());
    upcomingEntries.append(action(QStringLiteral("Show all events…"), QStringLiteral("showAllEvents"),
        [&model] { model.navigate(Destination::today); }));
    out.append(submenu(QStringLiteral("Upcoming (%1)").arg(upcoming.size()), QStringLiteral("upcomingMenu"), upcomingEntries));

    const auto& filtered = model.filteredUpcoming();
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
    refresh.enabled = !model.isRefreshing();
    out.append(refresh);
    out.append(separator());
    out.append(action(QStringLiteral("Calendars…"), QStringLiteral("calendarsAndPermissions"),
        [&model] { model.navigate(Destination::calendars); }));
    out.append(action(QStringLiteral("Settings…"), QStringLiteral("settings"), hooks.openSettings,
        QKeySequence(Qt::CTRL | Qt::Key_Comma)));

    // The address is made when the item is chosen: the menu's entries are made every second.
    const auto open = [openLink = hooks.openLink](Url (*link)()) {
        return openLink ? std::function<void()>([openLink, link] { openLink(link()); }) : std::function<void()>();
    };
    QList<MenuEntry> help;
    help.append(action(QStringLiteral("About Vantorel"), QStringLiteral("about"), hooks.showAbout));
    help.append(action(QStringLiteral("Contact support"), QStringLiteral("contactSupport"), open(&AppConfiguration::supportMailURL)));
    help.append(separator());
    help.append(action(QStringLiteral("Privacy Policy"), QStringLiteral("privacyPolicy"), open(&AppConfiguration::privacyPolicyURL)));
    help.append(action(escaped(AppConfiguration::termsOfUseTitle()), QStringLiteral("termsOfUse"), open(&AppConfiguration::termsOfUseURL)));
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
    , m_menu(std::make_unique<QMenu>())
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    for (const auto signal : { &AppModel::statusChanged, &AppModel::upcomingChanged, &AppModel::filteredUpcomingChanged,
             &AppModel::pausedUntilChanged, &AppModel::isRefreshingChanged })
        connect(&m_model, signal, this, &MenuContent::update);
    // Of the passing time the menu shows only which listed events still run: a tick looks at
    // the entries again once one of them has ended.
    connect(&m_model, &AppModel::ticked, this, [this] {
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
    m_nextChange = std::numeric_limits<TimePoint>::infinity();
    const auto& upcoming = m_model.upcoming();
    for (qsizetype i = 0; i < std::min(upcoming.size(), listedEvents); ++i)
        if (upcoming[i].endDate && *upcoming[i].endDate > now) m_nextChange = std::min(m_nextChange, *upcoming[i].endDate);
    if (m_built && fresh.size() == m_shown.size()
        && std::equal(fresh.cbegin(), fresh.cend(), m_shown.cbegin(),
            [](const MenuEntry& a, const MenuEntry& b) { return a.looksLike(b); }))
        return;
    if (!m_built || !patched(fresh)) build(fresh);
    m_shown = std::move(fresh);
    m_built = true;
}

// The status line and the refresh item change their text on their own: such a change is made
// on the items shown, not by building the whole menu and its event submenus again.
bool MenuContent::patched(const QList<MenuEntry>& fresh)
{
    if (fresh.size() != m_shown.size()) return false;
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        const MenuEntry& a = fresh[i];
        const MenuEntry& b = m_shown[i];
        if (a.looksLike(b)) continue;
        if (a.kind != MenuEntry::Kind::action || b.kind != MenuEntry::Kind::action || a.objectName != b.objectName
            || a.shortcut != b.shortcut || bool(a.trigger) != bool(b.trigger))
            return false;
        changed.append(i);
    }
    const QList<QAction*> shown = m_menu->actions();
    for (const qsizetype i : std::as_const(changed)) {
        const auto found = std::find_if(shown.cbegin(), shown.cend(),
            [&](const QAction* a) { return a->objectName() == fresh[i].objectName; });
        if (found == shown.cend()) return false;
        (*found)->setText(fresh[i].text);
        (*found)->setEnabled(fresh[i].enabled);
    }
    return true;
}

void MenuContent::build(const QList<MenuEntry>& entries)
{
    ++m_buildCount;
    m_menu->clear();
    // Submenus made for the previous content go with it.
    for (QMenu* old : m_menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    const std::function<void(QMenu*, const QList<MenuEntry>&)> fill = [&](QMenu* menu, const QList<MenuEntry>& list) {
        for (const MenuEntry& entry : list) {
            switch (entry.kind) {
            case MenuEntry::Kind::separator:
                menu->addSeparator();
                break;
            case MenuEntry::Kind::previewMenu:
                menu->addMenu(new AlertPreviewMenu(*m_samples, menu));
                break;
            case MenuEntry::Kind::meetingLinks:
                if (entry.event) MeetingLinksMenu(*entry.event, m_hooks.openLink).addTo(menu);
                break;
            case MenuEntry::Kind::submenu: {
                auto* sub = new QMenu(entry.text, menu);
                sub->setObjectName(entry.objectName);
                menu->addMenu(sub);
                fill(sub, entry.children);
                break;
            }
            case MenuEntry::Kind::action: {
                QAction* item = menu->addAction(entry.text);
                item->setObjectName(entry.objectName);
                item->setEnabled(entry.enabled);
                if (!entry.shortcut.isEmpty()) item->setShortcut(entry.shortcut);
                if (entry.trigger) connect(item, &QAction::triggered, item, entry.trigger);
                break;
            }
            }
        }
    };
    fill(m_menu.get(), entries);
}

} // namespace vantorel
