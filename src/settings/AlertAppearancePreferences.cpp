/*
 * Builds two settings sections, a surface picker and a motion checkbox, and keeps them in step
 * with the stored alert appearance. The constructor lays out the controls, fills them once through
 * refresh, then connects three handlers: a user pick writes the surface's item data, a user click
 * writes the motion flag, and a store change to either key runs refresh again. Writes go only
 * through activated and clicked, which the setters in refresh do not emit, so refresh never writes
 * back what it shows.
 */
#include "settings/AlertAppearancePreferences.h"

#include "platform/DesktopNames.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "settings/FormCaption.h"
#include "settings/FormRow.h"
#include "ui/NativeSectionStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vantorel {

AlertAppearancePreferences::AlertAppearancePreferences(UserDefaults& defaults, const DesktopNames& desktop, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
{
    setObjectName(QStringLiteral("alertAppearancePreferences"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(NativeSectionStyle::spacing);

    auto* background = new NativeSection(QStringLiteral("Alert background"), this);
    m_surface = new QComboBox(background);
    m_surface->setObjectName(QStringLiteral("surfacePicker"));
    // The item data, not the shown text, is what gets stored and what refresh looks up.
    m_surface->addItem(QStringLiteral("Translucent glass"), QStringLiteral("glass"));
    m_surface->addItem(QStringLiteral("Solid"), QStringLiteral("solid"));
    background->addWidget(formRow(QStringLiteral("Alert background"), m_surface, background));
    background->addWidget(formCaption(QStringLiteral("Glass reveals a softly blurred desktop. High contrast uses a solid background."),
        QStringLiteral("surfaceCaption"), background));
    column->addWidget(background);

    auto* motion = new NativeSection(QStringLiteral("Background motion"), this);
    m_motion = new QCheckBox(QStringLiteral("Slowly animate alert colors"), motion);
    m_motion->setObjectName(QStringLiteral("motionToggle"));
    motion->addWidget(m_motion);
    motion->addWidget(formCaption(
        QStringLiteral("Motion follows alert priority and respects accessibility settings and %1.")
            .arg(desktop.powerSaving()),
        QStringLiteral("motionCaption"), motion));
    column->addWidget(motion);

    refresh();
    connect(m_surface, &QComboBox::activated, this, [this](int index) {
        m_defaults.set(UserSettings::alertSurface, m_surface->itemData(index).toString());
    });
    connect(m_motion, &QCheckBox::clicked, this,
        [this](bool on) { m_defaults.set(UserSettings::animatedAlertBackground, on); });
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::alertSurface || key == SettingsKeys::animatedAlertBackground) refresh();
    });
}

void AlertAppearancePreferences::refresh()
{
    const UserDefaults& store = m_defaults;
    m_surface->setCurrentIndex(
        m_surface->findData(store.value(UserSettings::alertSurface)));
    m_motion->setChecked(
        store.value(UserSettings::animatedAlertBackground));
}

} // namespace vantorel
