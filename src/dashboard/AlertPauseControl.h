#pragma once

#include "app/AppModel.h"

#include <QToolButton>
#include <functional>

class QMenu;

namespace vantorel {

class HandoffFailureLine;

// The label of the pause control: the symbol alone when compact, else the title beside it.
struct PauseLabelStyle {
    bool compact = false;
    void apply(QToolButton* button) const;
};

// "Resume alerts" while paused; otherwise the "Pause alerts" menu with its durations. The end of
// a pause is worked out when an item is chosen. A pause or resume that could not be saved is said
// on the control's failure line, which its host places under it.
class AlertPauseControl : public QToolButton {
    Q_OBJECT
public:
    // What became of a pause or resume the user chose.
    using Outcome = std::function<void(const AppModel::Change&)>;

    explicit AlertPauseControl(AppModel& model, bool compact = false, QWidget* parent = nullptr);

    // The menu's items (also shown in the main window's "Alerts" menu): `menu` is filled anew.
    static void fillPauseMenu(QMenu* menu, AppModel& model, Outcome outcome);

    // Hidden until a change fails; cleared by the next one that is saved, and when the control
    // is hidden by the application. The control does not place it.
    HandoffFailureLine* failureLine() const { return m_failure; }
    void report(const AppModel::Change& change);

private:
    void update();

    AppModel& m_model;
    bool m_compact;
    QMenu* m_menu;
    HandoffFailureLine* m_failure;
};

} // namespace vantorel
