/*
 * Edits and applies a custom colour theme for fullscreen alerts. A draft, m_draft, is what every
 * editor control changes: the name field, the three colour wells through ThemeDialogs, a preset
 * from the menu, or an imported file. Nothing reaches the store until apply encodes the draft and
 * writes the theme data, then the enabled flag; choosing a preset applies at once. Each action
 * updates the draft or m_message and ends in refresh, which redraws the controls from the draft,
 * the stored enabled flag and the contrast preference, and enables Apply and Export only for a
 * draft that validates. A non-spontaneous show loads a readable stored theme into the draft.
 */
#include "settings/AlertThemePreferences.h"

#include "settings/SettingsLog.h"

#include "alert/AlertThemePalette.h"
#include "engine/ThemeRGB.h"
#include "platform/DesktopNames.h"
#include "platform/DisplayPrefs.h"
#include "platform/SettingsKeys.h"
#include "platform/SmallFile.h"
#include "platform/UserDefaults.h"
#include "settings/AlertThemePreview.h"
#include "settings/ColorWell.h"
#include "settings/FormCaption.h"
#include "settings/FormRow.h"
#include "settings/ThemeDialogs.h"
#include "ui/KitLook.h"
#include "ui/NativeActionRow.h"
#include "ui/NativeSectionStyle.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace vantorel {

namespace {

const QString defaultFileName = QStringLiteral("Vantorel Theme");
const QString jsonSuffix = QStringLiteral(".json");

// The strerror text for an errno value, decoded from the local 8-bit encoding it comes in.
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The system's sentence after a colon, starting with a capital letter.
QString sentence(QString text)
{
    // Only the first character changes: "permission denied" becomes "Permission denied".
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

QColor wellColor(const QString& hex)
{
    const auto rgb = ThemeRGB::fromHex(hex);
    // A hex that does not parse shows the well black; the draft's text is left as it is.
    return rgb ? QColor::fromRgbF(float(rgb->red), float(rgb->green), float(rgb->blue)) : QColor(Qt::black);
}

QPushButton* button(const QString& title, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(title, parent);
    b->setObjectName(name);
    // With auto-default off, the button never becomes a dialog's default for Return.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The draft starts as the first preset until showEvent loads the stored theme. The editor is built
// before connectControls and refresh, which both use its widgets.
AlertThemePreferences::AlertThemePreferences(
    UserDefaults& defaults, const DisplayPrefs& prefs, ThemeDialogs& dialogs, const DesktopNames& desktop, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_prefs(prefs)
    , m_dialogs(dialogs)
    , m_draft(AlertThemeDefinition::presets().constFirst())
{
    setObjectName(QStringLiteral("alertThemePreferences"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* section = new NativeSection(QStringLiteral("Alert theme"), this);
    column->addWidget(section);
    column->addStretch(1);

    m_toggle = new QCheckBox(QStringLiteral("Use a custom color theme"), section);
    m_toggle->setObjectName(QStringLiteral("themeToggle"));
    section->addWidget(m_toggle);

    m_disclosure = new QToolButton(section);
    m_disclosure->setObjectName(QStringLiteral("customizeColors"));
    m_disclosure->setText(QStringLiteral("Customize colors"));
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setArrowType(Qt::RightArrow);
    m_disclosure->setAutoRaise(true);
    section->addWidget(m_disclosure);
    section->addWidget(makeEditor(section));
    addNotes(section, desktop);
    connectControls();
    refresh();
}

QWidget* AlertThemePreferences::makeEditor(QWidget* section)
{
    m_editor = new QWidget(section);
    m_editor->setObjectName(QStringLiteral("themeEditor"));
    auto* editor = new QVBoxLayout(m_editor);
    // The 16-pixel left margin indents the editor under the disclosure button.
    editor->setContentsMargins(16, 0, 0, 0);
    editor->setSpacing(10);
    editor->addWidget(makePresetRow());
    m_name = new QLineEdit(m_editor);
    m_name->setObjectName(QStringLiteral("themeName"));
    m_name->setMinimumWidth(240);
    editor->addWidget(formRow(QStringLiteral("Theme name"), m_name, m_editor));
    addColorWells(editor);
    m_preview = new AlertThemePreview(m_editor);
    editor->addWidget(m_preview);
    m_validation = makeValidation();
    editor->addWidget(m_validation);
    editor->addWidget(makeActions());
    return m_editor;
}

QWidget* AlertThemePreferences::makePresetRow()
{
    auto* presetRow = new NativeActionRow(m_editor);
    auto* choose = button(QStringLiteral("Choose preset"), QStringLiteral("choosePreset"), presetRow);
    m_presets = new QMenu(choose);
    m_presets->setObjectName(QStringLiteral("presetMenu"));
    for (const AlertThemeDefinition& preset : AlertThemeDefinition::presets()) {
        // A menu item's text would take "&" as a mnemonic: the name is shown as it is written.
        QString title = preset.name;
        QAction* action = m_presets->addAction(title.replace(u'&', QStringLiteral("&&")));
        // The object name keeps the preset name unescaped, unlike the menu text.
        action->setObjectName(preset.name);
        // The preset is captured by value, so the lambda holds its own copy for as long as the
        // action lives.
        connect(action, &QAction::triggered, this, [this, preset] { choosePreset(preset); });
    }
    choose->setMenu(m_presets);
    presetRow->addItem(choose);
    m_system = button(QStringLiteral("Use system appearance"), QStringLiteral("useSystemAppearance"), presetRow);
    presetRow->addItem(m_system);
    return presetRow;
}

void AlertThemePreferences::addColorWells(QVBoxLayout* editor)
{
    const std::pair<ColorField, QString> wells[] = {
        { ColorField::background, QStringLiteral("Background") },
        { ColorField::text, QStringLiteral("Text") },
        { ColorField::accent, QStringLiteral("Accent") },
    };
    for (const auto& [which, title] : wells) {
        auto* well = new ColorWell(title, m_editor);
        well->setObjectName(title.toLower() + QStringLiteral("Well"));
        // m_wells is indexed by the ColorField's integer value, the same index chooseColor and
        // refresh use.
        m_wells[int(which)] = well;
        editor->addWidget(formRow(title, well, m_editor));
        // which is captured so that each well opens the dialog for its own colour.
        connect(well, &QPushButton::clicked, this, [this, which] { chooseColor(which); });
    }
}

QLabel* AlertThemePreferences::makeValidation()
{
    auto* validation = new QLabel(m_editor);
    validation->setObjectName(QStringLiteral("themeValidation"));
    validation->setTextFormat(Qt::PlainText);
    validation->setWordWrap(true);
    KitLook::setFont(validation, KitLook::TextStyle::caption);
    // Caution styling: this label only ever shows why the draft does not validate.
    KitLook::makeCaution(validation);
    return validation;
}

QWidget* AlertThemePreferences::makeActions()
{
    auto* actions = new NativeActionRow(m_editor);
    m_apply = button(QStringLiteral("Apply theme"), QStringLiteral("applyTheme"), actions);
    m_import = button(QStringLiteral("Import…"), QStringLiteral("importTheme"), actions);
    m_export = button(QStringLiteral("Export…"), QStringLiteral("exportTheme"), actions);
    actions->addItem(m_apply);
    actions->addItem(m_import);
    actions->addItem(m_export);
    return actions;
}

void AlertThemePreferences::addNotes(NativeSection* section, const DesktopNames& desktop)
{
    section->addWidget(formCaption(
        QStringLiteral("Custom themes use opaque colors with readable text and controls. %1 uses the "
                       "system appearance. Themes affect fullscreen alerts; notification appearance is controlled by "
                       "the system.")
            .arg(DesktopNames::capitalized(desktop.highContrast())),
        QStringLiteral("themeNote"), section));
    // Shown by refresh only while DisplayPrefs reports increased contrast; the text uses the
    // desktop's own name for that setting.
    m_contrast = new QLabel(
        QStringLiteral("%1 is enabled. Your theme is saved, but system colors are currently used.")
            .arg(DesktopNames::capitalized(desktop.highContrast())),
        section);
    m_contrast->setObjectName(QStringLiteral("contrastNote"));
    m_contrast->setTextFormat(Qt::PlainText);
    m_contrast->setWordWrap(true);
    KitLook::setFont(m_contrast, KitLook::TextStyle::caption);
    section->addWidget(m_contrast);
    // Empty and hidden until setMessage gives it text and refresh shows it.
    m_messageLabel = formCaption(QString(), QStringLiteral("themeMessage"), section);
    section->addWidget(m_messageLabel);
}

void AlertThemePreferences::connectControls()
{
    // Turning on applies the current draft, writing its data. Turning off clears only the enabled
    // flag and keeps the stored theme.
    connect(m_toggle, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            apply();
        else
            m_defaults.set(UserSettings::customAlertThemeEnabled, false);
        // Needed even when apply fails: the checkbox is set back from the store, which undoes the
        // click.
        refresh();
    });
    connect(m_disclosure, &QToolButton::clicked, this, [this] {
        // Whether the editor is open lives only in m_editing, not in the store, and it starts
        // closed.
        m_editing = !m_editing;
        m_disclosure->setArrowType(m_editing ? Qt::DownArrow : Qt::RightArrow);
        refresh();
    });
    connect(m_system, &QPushButton::clicked, this, &AlertThemePreferences::useSystemAppearance);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& name) {
        // Typing edits only the draft. refresh skips setText when the text already matches, so the
        // cursor stays where it is.
        m_draft.name = name;
        refresh();
    });
    connect(m_apply, &QPushButton::clicked, this, &AlertThemePreferences::apply);
    connect(m_import, &QPushButton::clicked, this, &AlertThemePreferences::startImport);
    connect(m_export, &QPushButton::clicked, this, &AlertThemePreferences::startExport);
    connect(&m_prefs, &DisplayPrefs::increasedContrastChanged, this, &AlertThemePreferences::refresh);
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::customAlertThemeEnabled) refresh();
    });
}

std::optional<QString> AlertThemePreferences::validationMessage() const
{
    const auto valid = m_draft.validated();
    if (valid) return std::nullopt;
    return AlertThemeDefinition::message(valid.error());
}

// Returns a reference into m_draft for the given colour, so callers read or write it in place. A
// value outside the three cases also yields accent.
QString& AlertThemePreferences::field(ColorField which)
{
    switch (which) {
    case ColorField::background:
        return m_draft.background;
    case ColorField::text:
        return m_draft.text;
    case ColorField::accent:
        break;
    }
    return m_draft.accent;
}

void AlertThemePreferences::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show the program causes reloads the stored theme. A spontaneous show from the window
    // system keeps the draft under edit.
    if (!event->spontaneous()) loadStored();
}

void AlertThemePreferences::loadStored()
{
    UserDefaults& store = m_defaults;
    const auto stored = AlertThemeDefinition::decode(store.value(UserSettings::alertThemeData));
    // A readable stored theme becomes the draft, discarding any edits that were not applied.
    if (stored) {
        m_draft = *stored;
        refresh();
        return;
    }
    // contains tells unreadable data apart from none at all, so an absent theme raises no warning.
    if (store.contains(UserSettings::alertThemeData)) {
        // Kept aside, as stored, by the next theme applied.
        qCWarning(settingsLog) << "The stored alert theme could not be read";
        store.markUnreadable(UserSettings::alertThemeData);
    }
    if (store.value(UserSettings::customAlertThemeEnabled)) {
        // The alert cannot draw a theme it cannot read: the switch must not say it does.
        store.set(UserSettings::customAlertThemeEnabled, false);
        setMessage(QStringLiteral("The saved theme couldn’t be read. System appearance has been restored."));
    }
    refresh();
}

// The draft is encoded first, so an encoding error stops before any write. The data is written
// before the enabled flag, so the flag is never set over data that failed to save.
void AlertThemePreferences::apply()
{
    const auto bytes = m_draft.encoded();
    if (!bytes) {
        setMessage(AlertThemeDefinition::message(bytes.error()));
        refresh();
        return;
    }
    UserDefaults& store = m_defaults;
    auto saved = store.set(UserSettings::alertThemeData, *bytes);
    // If the data write fails, the flag is not written and the error shown is the data write's.
    if (saved) saved = store.set(UserSettings::customAlertThemeEnabled, true);
    if (!saved) {
        setMessage(QStringLiteral("The theme couldn\u2019t be saved: %1.").arg(saved.error()));
        refresh();
        return;
    }
    setMessage(QStringLiteral("Applied %1.").arg(m_draft.name));
    refresh();
}

void AlertThemePreferences::choosePreset(const AlertThemeDefinition& preset)
{
    m_draft = preset;
    // A preset is applied at once, replacing the stored theme and turning custom themes on.
    apply();
}

void AlertThemePreferences::useSystemAppearance()
{
    // Only the flag is cleared; the stored theme data and the draft stay as they are.
    m_defaults.set(UserSettings::customAlertThemeEnabled, false);
    setMessage(std::nullopt);
    refresh();
}

void AlertThemePreferences::chooseColor(ColorField which)
{
    // The callback may run after this section is gone, and QPointer makes it do nothing then.
    m_dialogs.chooseColor(this, m_wells[int(which)]->accessibleName(), wellColor(field(which)),
        [self = QPointer(this), which](const QColor& color) {
            if (!self) return;
            const auto hex = AlertThemePalette::hex(color);
            // A colour that AlertThemePalette::hex refuses leaves the field as it was.
            if (!hex) return;
            self->field(which) = *hex;
            self->refresh();
        });
}

void AlertThemePreferences::startImport()
{
    m_dialogs.chooseImportFile(this, [self = QPointer(this)](const QString& path) {
        if (self) self->importFile(path);
    });
}

std::expected<AlertThemeDefinition, QString> AlertThemePreferences::readThemeFile(const QString& path)
{
    // The read is capped at maximumBytes, and a larger file fails as tooLarge instead of being
    // read.
    const auto bytes = SmallFile::read(path, AlertThemeDefinition::maximumBytes);
    if (!bytes) {
        const int error = bytes.error().systemError;
        if (bytes.error().kind == SmallFile::ReadError::tooLarge)
            return std::unexpected(
                AlertThemeDefinition::message(AlertThemeDefinition::ValidationError::size));
        // A nonzero errno means opening or reading failed, and the system's reason is shown.
        if (error != 0)
            return std::unexpected(
                QStringLiteral("The file couldn’t be opened: %1.").arg(systemReason(error)));
        // A folder, a FIFO or a device: not a theme file.
        return std::unexpected(AlertThemeDefinition::message(AlertThemeDefinition::ValidationError::schema));
    }
    auto theme = AlertThemeDefinition::decode(*bytes);
    if (!theme) return std::unexpected(AlertThemeDefinition::message(theme.error()));
    return *theme;
}

void AlertThemePreferences::importFile(const QString& path)
{
    const auto theme = readThemeFile(path);
    if (!theme) {
        setMessage(QStringLiteral("Import failed: ") + theme.error());
    } else {
        // An import replaces only the draft; nothing is stored until the user applies it.
        m_draft = *theme;
        setMessage(QStringLiteral("Imported %1. Review the preview, then choose Apply theme.").arg(m_draft.name));
    }
    refresh();
}

void AlertThemePreferences::startExport()
{
    // Export goes ahead only for a draft that validates, as with the button's enabled state.
    if (!m_draft.validated()) return;
    m_dialogs.chooseExportFile(this, defaultFileName, [self = QPointer(this)](const QString& path) {
        if (self) self->exportFile(path);
    });
}

void AlertThemePreferences::exportFile(QString path)
{
    // Encoded at write time, since the draft may have changed while the dialog was open.
    const auto bytes = m_draft.encoded();
    if (!bytes) {
        setMessage(QStringLiteral("Export failed: ") + AlertThemeDefinition::message(bytes.error()));
        refresh();
        return;
    }
    // Only ".json" files show in the importer. A name the dialog left without it gets it here,
    // but never at the cost of a file the user did not choose to replace.
    if (!path.endsWith(jsonSuffix, Qt::CaseInsensitive)) {
        path += jsonSuffix;
        const QFileInfo target(path);
        // isSymLink also catches a dangling link, for which exists reports false.
        if (target.exists() || target.isSymLink()) {
            setMessage(QStringLiteral("Export failed: A file named “%1” already exists.").arg(target.fileName()));
            refresh();
            return;
        }
    }
    // Said only once the file is complete on the disk.
    if (const auto written = SmallFile::writeAtomically(path, *bytes))
        setMessage(QStringLiteral("Theme exported."));
    else
        setMessage(QStringLiteral("Export failed: ") + sentence(written.error()));
    refresh();
}

// Only stores the text, and the caller's refresh shows it; nullopt hides the label.
void AlertThemePreferences::setMessage(std::optional<QString> message)
{
    m_message = std::move(message);
}

void AlertThemePreferences::refresh()
{
    // The checkbox follows the store, so a write made elsewhere or a failed apply shows here.
    const bool enabled = m_defaults.value(UserSettings::customAlertThemeEnabled);
    m_toggle->setChecked(enabled);

    m_editor->setVisible(m_editing);
    // Compared first so that setText does not reset the cursor while the user types.
    if (m_name->text() != m_draft.name) m_name->setText(m_draft.name);
    for (const ColorField which : { ColorField::background, ColorField::text, ColorField::accent })
        m_wells[int(which)]->setColor(wellColor(field(which)));

    const auto invalid = validationMessage();
    // An invalid draft hides the preview, which keeps its last valid definition, and its reason
    // shows in its place.
    m_preview->setVisible(!invalid);
    if (!invalid) m_preview->setDefinition(m_draft);
    m_validation->setText(invalid.value_or(QString()));
    m_validation->setVisible(invalid.has_value());
    m_apply->setEnabled(!invalid);
    m_export->setEnabled(!invalid);

    // Shown whenever increased contrast is on, whether or not a custom theme is enabled.
    m_contrast->setVisible(m_prefs.increasedContrast());
    m_messageLabel->setText(m_message.value_or(QString()));
    m_messageLabel->setVisible(m_message.has_value());
}

} // namespace vantorel
