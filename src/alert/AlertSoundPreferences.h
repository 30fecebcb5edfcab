#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace vantorel {

class AlertButton;
class AlertSoundPreview;
class Clock;
class DisplayPrefs;
class ResourceBundle;
class SoundDevice;
class UserDefaults;

// The editor of the alert sound: on or off, which sound, the length of a music cue and the
// volume, with a button that previews the choice from `resources` on `device`. Every change is
// stored at once.
// `prefs` are the desktop's display settings, which the preview button follows.
class AlertSoundPreferences : public QWidget {
    Q_OBJECT
public:
    AlertSoundPreferences(UserDefaults& defaults, const Clock& clock, SoundDevice& device,
        const ResourceBundle& resources, const DisplayPrefs& prefs, QWidget* parent = nullptr);
    ~AlertSoundPreferences() override;

    AlertSoundPreview& preview() const { return *m_preview; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What the bindings read: the stored value, or the default while the key is missing or holds
    // another type.
    bool storedEnabled() const;
    QString storedSound() const;
    double storedVolume() const;
    QString storedLength() const;
    bool isMusic() const;

    void repair();
    void refresh();
    void settingChanged(const QString& key);
    void previewPressed();
    void colourCaptions();

    UserDefaults& m_defaults;
    AlertSoundPreview* m_preview;
    QCheckBox* m_enabled;
    QWidget* m_soundRow;
    QComboBox* m_sound;
    AlertButton* m_play;
    QWidget* m_lengthRow;
    QComboBox* m_length;
    QLabel* m_lengthCaption;
    QLabel* m_systemCaption;
    QWidget* m_volumeRow;
    QSlider* m_volume;
    QLabel* m_volumeText;
    QLabel* m_failure;

    bool m_lastEnabled;
    QString m_lastSound;
    QString m_lastLength;
    double m_lastVolume;
    bool m_refreshing = false;
    bool m_colouring = false;
};

} // namespace vantorel
