#pragma once

#include <QFrame>

namespace vantorel {

class AlertSoundPreferences;
class Clock;
class DisplayPrefs;
class SoundDevice;
class UserDefaults;

// The alert's sound settings, opened from its Sound button; changes are stored as they are made.
class AlertSoundPopover : public QFrame {
    Q_OBJECT
public:
    AlertSoundPopover(
        UserDefaults& defaults, const Clock& clock, SoundDevice& device, const DisplayPrefs& prefs, QWidget* parent);

    AlertSoundPreferences* preferences() const { return m_preferences; }

private:
    AlertSoundPreferences* m_preferences;
};

} // namespace vantorel
