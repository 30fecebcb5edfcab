#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace vantorel {

class AlertPauseControl;
class AppModel;

// The foot of the dashboard's sidebar: whether alerts are on, until when they are paused, the
// compact pause control and the way to the settings.
class SidebarControls : public QWidget {
    Q_OBJECT
public:
    explicit SidebarControls(AppModel& model, QWidget* parent = nullptr);

    AlertPauseControl* pauseControl() const { return m_pause; }

signals:
    void settingsRequested();

private:
    void update();

    AppModel& m_model;
    QLabel* m_icon;
    QLabel* m_state;
    QLabel* m_until;
    AlertPauseControl* m_pause;
};

} // namespace vantorel
