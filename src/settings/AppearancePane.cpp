/*
 * Builds the Appearance pane as a column of native sections: an appearance picker, an artwork
 * toggle and a sample-alert menu button, then a gallery preview, then the background and
 * custom-theme widgets, which work on the same settings store. The picker and toggle write only on
 * user actions, activated and clicked. refresh re-reads both values whenever the store reports a
 * change to either key, so changes made elsewhere show here too.
 */
#include "settings/AppearancePane.h"

#include "alert/AlertPreviewMenu.h"
#include "alert/AlertStyleGallery.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "settings/AlertAppearancePreferences.h"
#include "settings/AlertThemePreferences.h"
#include "settings/FormCaption.h"
#include "settings/FormRow.h"
#include "ui/NativeSectionStyle.h"
#include "ui/Symbol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel {

AppearancePane::AppearancePane(SampleAlerts& samples, UserDefaults& defaults, const DisplayPrefs& prefs,
    ThemeDialogs& dialogs, const DesktopNames& desktop, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
{
    setObjectName(QStringLiteral("appearancePane"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(NativeSectionStyle::spacing);

    auto* appearance = new NativeSection(QStringLiteral("Appearance"), this);
    m_appearance = new QComboBox(appearance);
    m_appearance->setObjectName(QStringLiteral("appearancePicker"));
    // Each item's data is the value stored under the setting; refresh finds the item by that data,
    // not by its label.
    m_appearance->addItem(QStringLiteral("Match system"), QStringLiteral("system"));
    m_appearance->addItem(QStringLiteral("Light"), QStringLiteral("light"));
    m_appearance->addItem(QStringLiteral("Dark"), QStringLiteral("dark"));
    appearance->addWidget(formRow(QStringLiteral("Fullscreen appearance"), m_appearance, appearance));
    m_artwork = new QCheckBox(QStringLiteral("Use illustrated alert icons"), appearance);
    m_artwork->setObjectName(QStringLiteral("artworkToggle"));
    appearance->addWidget(m_artwork);
    appearance->addWidget(formCaption(
        QStringLiteral("Silver marks information, yellow marks gentle reminders, orange marks time-sensitive events, and "
                       "red marks high priority. Every alert includes a text label. Turn illustrations off to use "
                       "system symbols."),
        QStringLiteral("artworkCaption"), appearance));
    auto* menu = new AlertPreviewMenu(samples, appearance);
    m_previewButton = new QPushButton(menu->title(), appearance);
    m_previewButton->setObjectName(QStringLiteral("previewAlertButton"));
    Symbol::attach(m_previewButton, QStringLiteral("play.rectangle"));
    // With a menu attached, pressing the button pops up the sample-alert menu.
    m_previewButton->setMenu(menu);
    appearance->addWidget(m_previewButton);
    appearance->content()->setAlignment(m_previewButton, Qt::AlignLeading);
    column->addWidget(appearance);

    auto* preview = new NativeSection(QStringLiteral("Preview"), this);
    m_gallery = new AlertStyleGallery(samples, m_defaults, prefs, false, preview);
    preview->addWidget(m_gallery);
    column->addWidget(preview);

    m_background = new AlertAppearancePreferences(m_defaults, desktop, this);
    column->addWidget(m_background);
    m_theme = new AlertThemePreferences(m_defaults, prefs, dialogs, desktop, this);
    column->addWidget(m_theme);
    column->addStretch(1);

    // Shows the stored values; setCurrentIndex and setChecked emit neither activated nor clicked,
    // so showing them writes nothing back.
    refresh();
    connect(m_appearance, &QComboBox::activated, this, [this](int index) {
        m_defaults.set(UserSettings::alertAppearance, m_appearance->itemData(index).toString());
    });
    connect(m_artwork, &QCheckBox::clicked, this,
        [this](bool on) { m_defaults.set(UserSettings::showAlertArtwork, on); });
    // Only the two keys these controls show cause a refresh; every other key is ignored here.
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::alertAppearance || key == SettingsKeys::showAlertArtwork) refresh();
    });
}

void AppearancePane::refresh()
{
    const UserDefaults& store = m_defaults;
    // A value another version wrote shows no choice until the user picks one.
    m_appearance->setCurrentIndex(m_appearance->findData(
        store.value(UserSettings::alertAppearance)));
    m_artwork->setChecked(store.value(UserSettings::showAlertArtwork));
}

} // namespace vantorel
