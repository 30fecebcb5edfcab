#pragma once

#include "alert/AlertSoundClip.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace vantorel {

class AlertSoundPreview;
class IconTile;
class UserDefaults;

// The flow's sound page: the switch for alert sounds, a few featured cues (clicking one selects
// and plays it), the volume, and a line when a preview could not play. Everything it changes is
// the stored sound setting the settings window edits too.
class SoundPage : public QWidget {
    Q_OBJECT
public:
    static inline const QStringList featured { QStringLiteral("VNL_Soft_Arrival"),
        QStringLiteral("VNL_Pristine_Arrival"), QStringLiteral("VNL_Glass_Horizon"),
        QStringLiteral("VNL_The_Calm_Before_Noon") };

    SoundPage(UserDefaults& defaults, AlertSoundPreview& preview, QWidget* parent = nullptr);

    // The featured cues, then the stored sound when it is another cue.
    static QList<AlertSoundClip> soundChoices(const QString& sound);
    // The stored sound's title, or its identifier when it is a system sound.
    static QString soundName(const QString& sound);
    // The volume's spoken value: the percentage cut towards zero.
    static QString volumeValue(double volume);

    QSlider* volumeSlider() const { return m_slider; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool soundEnabled() const;
    QString sound() const;
    double volume() const;
    void rebuildRows();
    void updateRows();
    void settingChanged(const QString& key);

    UserDefaults& m_defaults;
    AlertSoundPreview& m_preview;
    IconTile* m_switchTile;
    QCheckBox* m_switch;
    QWidget* m_list;
    QList<QPushButton*> m_rows;
    QWidget* m_volumeRow = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_failed;
    bool m_lastEnabled;
};

} // namespace vantorel
