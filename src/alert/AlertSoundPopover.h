#pragma once

#include <QFrame>

namespace vantorel {

class AlertSoundPreferences;

// The alert's sound settings, opened from its Sound button; changes are stored as they are made.
class AlertSoundPopover : public QFrame {
    Q_OBJECT
public:
    explicit AlertSoundPopover(QWidget* parent);

    AlertSoundPreferences* preferences() const { return m_preferences; }

private:
    AlertSoundPreferences* m_preferences;
};

} // namespace vantorel
