#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace vantorel {

class UserDefaults;

// How the full-screen alert behaves: the screens it covers, the custom snooze, the pause before
// Return and Space act, and automatic dismissal. Pure editors of their settings: each control
// writes its key when the user changes it, and an odd stored value is shown as well as the control
// can without being written back.
class AlertControlsPreferences : public QWidget {
    Q_OBJECT
public:
    explicit AlertControlsPreferences(UserDefaults& defaults, QWidget* parent = nullptr);

    QComboBox* displayPicker() const { return m_display; }
    QSpinBox* snoozeStepper() const { return m_snooze; }
    QComboBox* delayPicker() const { return m_delay; }
    QCheckBox* autoDismissToggle() const { return m_autoDismiss; }
    QSpinBox* dismissStepper() const { return m_dismiss; }

private:
    void refresh();

    UserDefaults& m_defaults;
    QComboBox* m_display;
    QSpinBox* m_snooze;
    QComboBox* m_delay;
    QCheckBox* m_autoDismiss;
    QSpinBox* m_dismiss;
    bool m_refreshing = false;
};

} // namespace vantorel
