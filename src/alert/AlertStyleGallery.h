#pragma once

#include "engine/AlertPriority.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace vantorel {

class AlertArtwork;
class AlertButton;
class DisplayPrefs;
class SampleAlerts;
class UserDefaults;

// A live preview of the alert's look: pick a priority, see how its alert is labelled,
// illustrated and tinted in the chosen appearance, and show a real full-screen sample. Stores
// nothing.
class AlertStyleGallery : public QWidget {
    Q_OBJECT
public:
    // `samples` and `defaults` must outlive the gallery. `compact` puts artwork and text side by side.
    AlertStyleGallery(
        SampleAlerts& samples, const UserDefaults& defaults, const DisplayPrefs& prefs, bool compact = false,
        QWidget* parent = nullptr);

    AlertPriority priority() const { return m_priority; }
    void setPriority(AlertPriority priority);

    static QString sampleTitle(AlertPriority priority);

    QWidget* card() const { return m_card; }
    // The colour the card is tinted with.
    QColor cardTint() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void tryFullscreen();
    void colourSecondary();
    void refresh();
    void applyAppearance();

    SampleAlerts& m_samples;
    const UserDefaults& m_defaults;
    const DisplayPrefs& m_prefs;
    bool m_compact;
    AlertPriority m_priority = AlertPriority::gentle;
    QComboBox* m_picker;
    AlertButton* m_try;
    QWidget* m_card;
    AlertArtwork* m_artwork = nullptr;
    QLabel* m_badgeIcon;
    QLabel* m_badge;
    QLabel* m_title;
    QLabel* m_dismissIcon;
    QLabel* m_dismiss;
    QLabel* m_caption;
};

} // namespace vantorel
