#pragma once

#include <QToolButton>

class QMenu;

namespace vantorel {

class AppModel;

// The label of the pause control: the symbol alone when compact, else the title beside it.
struct PauseLabelStyle {
    bool compact = false;
    void apply(QToolButton* button) const;
};

// "Resume alerts" while paused; otherwise the "Pause alerts" menu with its durations. The end of
// a pause is worked out when an item is chosen.
class AlertPauseControl : public QToolButton {
    Q_OBJECT
public:
    explicit AlertPauseControl(AppModel& model, bool compact = false, QWidget* parent = nullptr);

    // The menu's items (also shown in the main window's "Alerts" menu): `menu` is filled anew.
    static void fillPauseMenu(QMenu* menu, AppModel& model);

private:
    void update();

    AppModel& m_model;
    bool m_compact;
    QMenu* m_menu;
};

} // namespace vantorel
