#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/TimePoint.h"

#include <QIcon>
#include <QPalette>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>

namespace vantorel {

class AppModel;
class SystemTray;
class UserDefaults;

// The bell in the tray: the bell, or the slashed bell while alerts are paused; the next event's
// title and countdown (when the settings ask for them) in its tooltip with the hover help. A click
// on it opens its menu, as the right button does. It also carries out the model's requests to open
// the dashboard.
class TrayBell : public QObject {
    Q_OBJECT
public:
    static inline const QString bellIconName = QStringLiteral("vantorel-symbolic");
    static inline const QString pausedIconName = QStringLiteral("vantorel-paused-symbolic");

    // `openMain` opens the dashboard, or brings it forward when it is open; none leaves the
    // model's open requests to whoever else carries them out. `systemTray` tells what takes the
    // icon of `tray`.
    TrayBell(AppModel& model, UserDefaults& defaults, QSystemTrayIcon& tray, const SystemTray& systemTray,
        std::function<void()> openMain, QObject* parent = nullptr);

    // The tooltip: the hover help, then the next event's title and countdown when asked for and
    // not paused. Markup in a title is shown as text.
    static QString toolTip(bool paused, const AlertOccurrence* next, bool showTitle, bool showCountdown,
        bool privateTitles, TimePoint now);
    static QString accessibleName(bool paused);
    // For a StatusNotifierItem host, the icon theme's symbolic bell, by name, which the host
    // recolours to its panel. An X11 tray paints the pixels it is given as they are, and the
    // theme's symbolic bell is a mid grey that vanishes on a grey panel: it gets our bell drawn in
    // the tray's own colour where it announces one; otherwise (and where the theme has no bell)
    // in the text colour of `palette` (the desktop's, which the panel follows) with a rim of the
    // opposite shade, so it reads on a light or a dark panel.
    static QIcon icon(bool paused, const QPalette& palette, const SystemTray& systemTray);

    void update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void consumeOpenRequest();
    void followTick();

    AppModel& m_model;
    UserDefaults& m_defaults;
    QSystemTrayIcon& m_tray;
    const SystemTray& m_systemTray;
    std::function<void()> m_openMain;
    std::optional<bool> m_shownPaused;
    QString m_shownToolTip;
    // The span of the model's time over which the tooltip's text stands.
    TimePoint m_toolTipFrom = 0;
    TimePoint m_toolTipUntil = 0;
};

} // namespace vantorel
