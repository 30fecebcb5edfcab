/*
 * Keeps the tray icon and its tooltip in step with the model and three display settings. Each
 * upcoming, pause or tick signal, and each change of those setting keys, runs update. update
 * touches the tray only when the pause state or the tooltip text differs from what it last set.
 * The constructor also hands any pending dashboard-open request to the openMain callback and
 * clears it.
 */
#include "app/MenuBarLabel.h"

#include "app/AppModel.h"
#include "app/MenuBarText.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <QSystemTrayIcon>

// The tray's drawings live in this library's resources, which a static library registers itself.
static void loadTrayResources()
{
    // The static local runs the resource registration once, the first time an icon is asked for,
    // however many icons are built later.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(tray);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace vantorel {

MenuBarLabel::MenuBarLabel(
    AppModel& model, UserDefaults& defaults, QSystemTrayIcon& tray, std::function<void()> openMain, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_defaults(defaults)
    , m_tray(tray)
    , m_openMain(std::move(openMain))
{
    // Every tick: the countdown moves on; the tooltip is only set again when its text changes.
    for (const auto signal : { &AppModel::upcomingChanged, &AppModel::pausedUntilChanged, &AppModel::ticked })
        connect(&m_model, signal, this, &MenuBarLabel::update);
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::showNextEventTitle || key == SettingsKeys::showCountdown || key == SettingsKeys::privateTitles)
            update();
    });
    connect(&m_model, &AppModel::openDashboardRequestedChanged, this, &MenuBarLabel::consumeOpenRequest);
    update();
    consumeOpenRequest();
}

QString MenuBarLabel::accessibleName(bool paused)
{
    return paused ? QStringLiteral("Vantorel, alerts paused") : QStringLiteral("Vantorel, alerts on");
}

QIcon MenuBarLabel::icon(bool paused)
{
    loadTrayResources();
    const QString name = paused ? pausedIconName : bellIconName;
    // The installed symbolic icon, which the desktop recolours; our own drawing otherwise.
    QIcon fallback(QStringLiteral(":/tray/%1.svg").arg(name));
    // Marked as a mask, so the platform may tint the fallback drawing the way it tints the themed
    // symbolic icon.
    fallback.setIsMask(true);
    return QIcon::fromTheme(name, fallback);
}

QString MenuBarLabel::toolTip(
    bool paused, const AlertOccurrence* next, bool showTitle, bool showCountdown, bool privateTitles, TimePoint now)
{
    QString text = QStringLiteral("Vantorel \u2014 ") + (paused ? QStringLiteral("Alerts paused") : QStringLiteral("Alerts on"));
    // Paused, or nothing upcoming: only the status line. With both settings on, the second line
    // reads "title · countdown"; with neither, there is no second line.
    if (paused || !next) return text;
    QStringList parts;
    if (showTitle) parts.append(MenuBarText::title(next->title, privateTitles, MenuBarText::labelLimit).toHtmlEscaped());
    if (showCountdown) parts.append(MenuBarText::countdown(next->date, now));
    if (!parts.isEmpty()) text += u'\n' + parts.join(QStringLiteral(" \u00B7 "));
    return text;
}

void MenuBarLabel::update()
{
    const bool paused = m_model.paused();
    // The icon is rebuilt only when the pause state flips, so the per-tick updates do not reload
    // it.
    if (m_shownPaused != paused) {
        m_tray.setIcon(icon(paused));
        m_shownPaused = paused;
    }
    // A setting that was never stored falls back to its default from SettingsDefaults.
    const auto setting = [this](QLatin1StringView key, bool fallback) { return m_defaults.boolValue(key).value_or(fallback); };
    const auto& upcoming = m_model.upcoming();
    const QString tip = toolTip(paused, upcoming.isEmpty() ? nullptr : &upcoming.first(),
        setting(SettingsKeys::showNextEventTitle, SettingsDefaults::showNextEventTitle),
        setting(SettingsKeys::showCountdown, SettingsDefaults::showCountdown),
        setting(SettingsKeys::privateTitles, SettingsDefaults::privateTitles), m_model.now());
    // Ticks arrive often, but the tray is told only when the text actually differs, for example
    // when the countdown's wording moves on.
    if (tip != m_shownToolTip) {
        m_tray.setToolTip(tip);
        m_shownToolTip = tip;
    }
}

void MenuBarLabel::consumeOpenRequest()
{
    if (!m_openMain || !m_model.openDashboardRequested()) return;
    if (m_openMain) m_openMain();
    // The flag is cleared after opening, so the next time the model sets it the dashboard opens
    // again. With no openMain the request is left set.
    m_model.setOpenDashboardRequested(false);
}

} // namespace vantorel
