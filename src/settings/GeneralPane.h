#pragma once

#include "settings/SettingsForm.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace vantorel {

class AppModel;
class DesktopNames;
class GlobalShortcutPreferences;
class KeyboardLayout;
class UserDefaults;

// The first pane of the settings: the setup guide, opening at login, what the tray shows and the
// global shortcuts. It keeps nothing of its own: each control shows and changes the model's or
// the settings' value.
class GeneralPane : public SettingsForm {
    Q_OBJECT
public:
    static inline const QString loginCaption = QStringLiteral(
        "Keep the app running and your computer awake for alerts. Missed alerts are recovered for up to five "
        "minutes.");
    static inline const QString shortcutsCaption = QStringLiteral(
        "Pause alerts, resume them, or create reminders with the vantorel command and the launcher’s actions.");

    // `openWindow` opens a window by its identifier ("main"). `layout` as for `ShortcutRecorder`;
    // `desktop` names where the tray is.
    GeneralPane(AppModel& model, UserDefaults& defaults, std::function<void(const QString&)> openWindow,
        const KeyboardLayout& layout, const DesktopNames& desktop, QWidget* parent = nullptr);

    // The title of the section about the tray: the place the desktop shows it in.
    static QString traySectionTitle(const DesktopNames& desktop);

    QLabel* loginMessage() const { return m_loginMessage; }
    // None when the model has no global shortcuts.
    GlobalShortcutPreferences* shortcuts() const { return m_shortcuts; }

    void showSetupGuide();

private:
    void loginToggled(bool on);
    void showLogin();

    AppModel& m_model;
    std::function<void(const QString&)> m_openWindow;
    QPushButton* m_setupGuide;
    QCheckBox* m_login;
    QLabel* m_loginMessage;
    GlobalShortcutPreferences* m_shortcuts = nullptr;
};

} // namespace vantorel
