/*
 * Binds a checkbox to a Boolean setting: it writes the setting on clicks and re-reads it whenever
 * the same key changes in the defaults.
 */
#include "settings/SettingsToggle.h"

#include "platform/UserDefaults.h"

namespace vantorel {

SettingsToggle::SettingsToggle(const QString& text, UserDefaults& defaults, Setting<bool> setting, QWidget* parent)
    : QCheckBox(text, parent)
    , m_defaults(defaults)
    , m_setting(setting)
{
    setObjectName(m_setting.key);
    setChecked(storedValue());
    // `clicked` comes from the user only: showing the switch writes nothing.
    connect(this, &QCheckBox::clicked, this, [this](bool on) { m_defaults.set(m_setting, on); });
    connect(&m_defaults, &UserDefaults::changed, this, &SettingsToggle::settingChanged);
}

bool SettingsToggle::storedValue() const
{
    return m_defaults.value(m_setting);
}

void SettingsToggle::settingChanged(const QString& key)
{
    // setChecked does not emit clicked, so re-reading after the toggle's own write does not write
    // again.
    if (key == m_setting.key) setChecked(storedValue());
}

} // namespace vantorel
