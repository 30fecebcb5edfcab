#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace vantorel {

class DisplayPrefs;
class DesktopNames;
class ThemeDialogs;
class UserDefaults;

class AlertAppearancePreferences;
class AlertStyleGallery;
class AlertThemePreferences;
class SampleAlerts;

// The settings window's Appearance pane: how full-screen alerts look (light or dark,
// illustrations), a live preview, the alert background and the custom colour theme. Each control
// writes its setting when the user changes it; the alert reads them when it next shows.
class AppearancePane : public QWidget {
    Q_OBJECT
public:
    // `samples` (the application model) must outlive the pane.
    // `prefs` and `dialogs` are the desktop's and outlive the pane; `desktop` names its settings.
    AppearancePane(SampleAlerts& samples, UserDefaults& defaults, const DisplayPrefs& prefs, ThemeDialogs& dialogs,
        const DesktopNames& desktop, QWidget* parent = nullptr);

    QComboBox* appearancePicker() const { return m_appearance; }
    QCheckBox* artworkToggle() const { return m_artwork; }
    QPushButton* previewButton() const { return m_previewButton; }
    AlertStyleGallery* gallery() const { return m_gallery; }
    AlertAppearancePreferences* background() const { return m_background; }
    AlertThemePreferences* theme() const { return m_theme; }

private:
    void refresh();

    UserDefaults& m_defaults;
    QComboBox* m_appearance;
    QCheckBox* m_artwork;
    QPushButton* m_previewButton;
    AlertStyleGallery* m_gallery;
    AlertAppearancePreferences* m_background;
    AlertThemePreferences* m_theme;
};

} // namespace vantorel
