/*
 * Keeps the tray's icon and tooltip in step with the model's pause state, its first upcoming
 * occurrence and three display settings. Signals from the model and the settings call update.
 * Ticks go through followTick, which rebuilds only once the model's time leaves the span the last
 * tooltip stands for. update and the palette filter remember the pause state and text they last
 * set, so the tray is written only when these differ. Clicks pop up the tray's menu, and requests
 * to open the dashboard are carried out and cleared here.
 */
#include "app/TrayBell.h"

#include "app/AppModel.h"
#include "app/TrayText.h"
#include "platform/SettingsKeys.h"
#include "platform/SystemTray.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>
#include <limits>

// The tray's drawings live in this library's resources, which a static library registers itself.
static void loadTrayResources()
{
    // The static's initializer runs once, so the resources are registered on the first call only,
    // whichever caller asks for an icon first.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(tray);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace vantorel {

TrayBell::TrayBell(AppModel& model, UserDefaults& defaults, QSystemTrayIcon& tray, const SystemTray& systemTray,
    std::function<void()> openMain, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_defaults(defaults)
    , m_tray(tray)
    , m_systemTray(systemTray)
    , m_openMain(std::move(openMain))
{
    // The tooltip is only set again when its text changes; of the passing time it shows only the
    // countdown's minutes, so a tick builds the text again only once they can have moved.
    for (const auto signal : { &AppModel::upcomingChanged, &AppModel::pausedUntilChanged })
        connect(&m_model, signal, this, &TrayBell::update);
    connect(&m_model, &AppModel::ticked, this, &TrayBell::followTick);
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::showNextEventTitle || key == SettingsKeys::showCountdown || key == SettingsKeys::privateTitles)
            update();
    });
    connect(&m_model, &AppModel::openDashboardRequestedChanged, this, &TrayBell::consumeOpenRequest);
    connect(&m_tray, &QSystemTrayIcon::activated, this, &TrayBell::activated);
    // The drawn bell follows the desktop's colours.
    qApp->installEventFilter(this);
    // Sets the first icon and tooltip: m_shownPaused starts empty, so the icon is always set here.
    // It also carries out a request to open the dashboard that was made before this object
    // existed.
    update();
    consumeOpenRequest();
}

QString TrayBell::accessibleName(bool paused)
{
    return paused ? QStringLiteral("Vantorel, alerts paused") : QStringLiteral("Vantorel, alerts on");
}

QIcon TrayBell::icon(bool paused, const QPalette& palette, const SystemTray& systemTray)
{
    loadTrayResources();
    const QString name = paused ? pausedIconName : bellIconName;
    // Only an XEmbed tray paints the pixels as given; for any other host a theme icon of that name
    // is preferred.
    const bool painted = systemTray.host() == SystemTray::Host::xembed;
    if (!painted && QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);

    QFile file(QStringLiteral(":/tray/%1.svg").arg(name));
    // An unreadable resource gives an empty icon.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray drawing = file.readAll();
    // The tray's announced colours are asked for only when painting for an XEmbed tray; without
    // them, the palette's active text colour is the ink.
    const std::optional<SystemTray::Colors> trayColors = painted ? systemTray.colors() : std::nullopt;
    const QColor ink = trayColors ? trayColors->normal : palette.color(QPalette::Active, QPalette::WindowText);
    // The tray's own colour is chosen for its background and needs no rim.
    const bool rimmed = !trayColors;
    // The rim takes the opposite shade by lightness: black ink (lightness 0) gets a white rim and
    // white ink (255) a black one, both at alpha 220.
    const QColor rim = ink.lightness() < 128 ? QColor(255, 255, 255, 220) : QColor(0, 0, 0, 220);
    const auto tinted = [&drawing](const QColor& colour) {
        // Each colour gets its own copy of the drawing, with every occurrence of that colour text
        // replaced by the colour's #rrggbb name.
        return QByteArray(drawing).replace("#bebebe", colour.name(QColor::HexRgb).toLatin1());
    };
    QSvgRenderer inkRenderer(tinted(ink));
    QSvgRenderer rimRenderer(tinted(rim));
    QIcon icon;
    // Each of these sides gets its own pixmap in the icon.
    for (const int side : { 16, 22, 24, 32, 48, 64 }) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The rim: the bell in the opposite shade, moved a pixel (or more on larger sizes) each way.
        const qreal step = std::max(1, side / 16);
        painter.setOpacity(rim.alphaF());
        // Eight copies shifted to the sides and corners leave an outline around the ink, which is
        // then drawn over them at full opacity.
        if (rimmed)
            for (const QPointF offset : { QPointF(-step, 0), QPointF(step, 0), QPointF(0, -step), QPointF(0, step),
                     QPointF(-step, -step), QPointF(step, step), QPointF(-step, step), QPointF(step, -step) })
                rimRenderer.render(&painter, QRectF(offset, QSizeF(side, side)));
        painter.setOpacity(1);
        inkRenderer.render(&painter, QRectF(0, 0, side, side));
        // The painter is ended before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

bool TrayBell::eventFilter(QObject* watched, QEvent* event)
{
    // A palette change redraws the icon even when the pause state is unchanged, and records the
    // state shown so update does not redraw it again; the event is passed on, not swallowed.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        m_tray.setIcon(icon(m_model.paused(), QGuiApplication::palette(), m_systemTray));
        m_shownPaused = m_model.paused();
    }
    return QObject::eventFilter(watched, event);
}

QString TrayBell::toolTip(
    bool paused, const AlertOccurrence* next, bool showTitle, bool showCountdown, bool privateTitles, TimePoint now)
{
    QString text = QStringLiteral("Vantorel \u2014 ") + (paused ? QStringLiteral("Alerts paused") : QStringLiteral("Alerts on"));
    // While paused, or with nothing upcoming, the tip is the hover help alone.
    if (paused || !next) return text;
    QStringList parts;
    if (showTitle) parts.append(TrayText::title(next->title, privateTitles, TrayText::labelLimit).toHtmlEscaped());
    if (showCountdown) parts.append(TrayText::countdown(next->date, now));
    // Adds a second line such as "Standup · 7m", but only when at least one part was asked for.
    if (!parts.isEmpty()) text += u'\n' + parts.join(QStringLiteral(" \u00B7 "));
    return text;
}

void TrayBell::update()
{
    const bool paused = m_model.paused();
    if (m_shownPaused != paused) {
        m_tray.setIcon(icon(paused, QGuiApplication::palette(), m_systemTray));
        m_shownPaused = paused;
    }
    const auto& upcoming = m_model.upcoming();
    const AlertOccurrence* next = upcoming.isEmpty() ? nullptr : &upcoming.first();
    const bool showCountdown = m_defaults.value(UserSettings::showCountdown);
    const TimePoint now = m_model.now();
    const QString tip = toolTip(paused, next, m_defaults.value(UserSettings::showNextEventTitle), showCountdown,
        m_defaults.value(UserSettings::privateTitles), now);
    m_toolTipFrom = now;
    // The text stands until the countdown's minutes next change. With no countdown shown, nothing
    // in the text depends on time, so the end is infinite and ticks never rebuild it. Example: 150
    // s before the event the countdown says 3m, and that stands until 120 s before it.
    m_toolTipUntil = paused || !next || !showCountdown ? std::numeric_limits<TimePoint>::infinity()
                                                       : TrayText::countdownChanges(next->date, now);
    // The tray is written only when the text differs.
    if (tip != m_shownToolTip) {
        m_tray.setToolTip(tip);
        m_shownToolTip = tip;
    }
}

void TrayBell::followTick()
{
    // A clock set back counts the minutes up again.
    const TimePoint now = m_model.now();
    // A pause state that differs from the icon shown also triggers update.
    if (now >= m_toolTipUntil || now < m_toolTipFrom || m_shownPaused != m_model.paused()) update();
}

void TrayBell::activated(QSystemTrayIcon::ActivationReason reason)
{
    // X11 trays report a left click as Trigger, and so do StatusNotifierItem hosts that call
    // Activate; the right button's menu is the tray's own to show.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
    QMenu* menu = m_tray.contextMenu();
    // Nothing happens when the tray has no menu or the menu is already open.
    if (!menu || menu->isVisible()) return;
    menu->popup(QCursor::pos());
}

void TrayBell::consumeOpenRequest()
{
    // Without openMain the request is left set for others. With it, the dashboard is opened and
    // the flag is cleared afterwards, so if clearing it emits the change signal, the re-entered
    // call finds no request and returns.
    if (!m_openMain || !m_model.openDashboardRequested()) return;
    if (m_openMain) m_openMain();
    m_model.setOpenDashboardRequested(false);
}

} // namespace vantorel
