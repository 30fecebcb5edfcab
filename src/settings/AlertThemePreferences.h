#pragma once

#include "engine/AlertThemeDefinition.h"

#include <QWidget>
#include <expected>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vantorel {

class DisplayPrefs;
class DesktopNames;
class ThemeDialogs;
class UserDefaults;

class AlertThemePreview;
class ColorWell;
class NativeSection;

// "Alert theme": a custom colour theme for the full-screen alert. The user starts from a preset,
// edits the name and three colours against a live preview, applies the theme, and imports or
// exports it as a JSON file. Edits stay in the draft until applied; only applying stores the theme
// and switches it on.
class AlertThemePreferences : public QWidget {
    Q_OBJECT
public:
    enum class ColorField { background, text, accent };

    // `prefs` says whether the desktop asks for more contrast; the files and colours are chosen in
    // `dialogs`. Both outlive the section. `desktop` names its high-contrast setting.
    AlertThemePreferences(UserDefaults& defaults, const DisplayPrefs& prefs, ThemeDialogs& dialogs,
        const DesktopNames& desktop, QWidget* parent = nullptr);

    const AlertThemeDefinition& draft() const { return m_draft; }
    // The status or failure sentence under the section; none when it shows nothing.
    std::optional<QString> message() const { return m_message; }
    // The draft's validation sentence; none while the draft is valid.
    std::optional<QString> validationMessage() const;

    // Stores the draft and switches the custom theme on; an invalid draft only says why.
    void apply();

    // A theme file's theme, or the reason it cannot be imported (the sentence after
    // "Import failed: "). Never blocks and never reads more than one byte past the size limit.
    static std::expected<AlertThemeDefinition, QString> readThemeFile(const QString& path);

    QCheckBox* toggle() const { return m_toggle; }
    QToolButton* disclosure() const { return m_disclosure; }
    QMenu* presetMenu() const { return m_presets; }
    ColorWell* well(ColorField field) const { return m_wells[int(field)]; }
    AlertThemePreview* preview() const { return m_preview; }
    QPushButton* applyButton() const { return m_apply; }
    QLabel* contrastNote() const { return m_contrast; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeEditor(QWidget* section);
    QWidget* makePresetRow();
    void addColorWells(QVBoxLayout* editor);
    QLabel* makeValidation();
    QWidget* makeActions();
    void addNotes(NativeSection* section, const DesktopNames& desktop);
    void connectControls();
    QString& field(ColorField which);
    void loadStored();
    void choosePreset(const AlertThemeDefinition& preset);
    void useSystemAppearance();
    void chooseColor(ColorField which);
    void startImport();
    void importFile(const QString& path);
    void startExport();
    void exportFile(QString path);
    void setMessage(std::optional<QString> message);
    void refresh();

    UserDefaults& m_defaults;
    const DisplayPrefs& m_prefs;
    ThemeDialogs& m_dialogs;
    AlertThemeDefinition m_draft;
    std::optional<QString> m_message;
    // Whether "Customize colors" is open.
    bool m_editing = false;

    QCheckBox* m_toggle;
    QToolButton* m_disclosure;
    QWidget* m_editor;
    QMenu* m_presets;
    QPushButton* m_system;
    QLineEdit* m_name;
    ColorWell* m_wells[3];
    AlertThemePreview* m_preview;
    QLabel* m_validation;
    QPushButton* m_apply;
    QPushButton* m_import;
    QPushButton* m_export;
    QLabel* m_contrast;
    QLabel* m_messageLabel;
};

} // namespace vantorel
