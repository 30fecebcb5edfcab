#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;

namespace vantorel {

class DesktopNames;
class UserDefaults;

// The alert's background: translucent glass or solid, and whether its colours move slowly.
// Writes only on the user's action; an unknown stored surface shows no selection.
class AlertAppearancePreferences : public QWidget {
    Q_OBJECT
public:
    // `desktop` names the desktop's power saving.
    AlertAppearancePreferences(UserDefaults& defaults, const DesktopNames& desktop, QWidget* parent = nullptr);

    QComboBox* surfacePicker() const { return m_surface; }
    QCheckBox* motionToggle() const { return m_motion; }

private:
    void refresh();

    UserDefaults& m_defaults;
    QComboBox* m_surface;
    QCheckBox* m_motion;
};

} // namespace vantorel
