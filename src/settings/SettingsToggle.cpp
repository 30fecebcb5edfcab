#include "settings/SettingsToggle.h"

#include "platform/UserDefaults.h"

namespace vantorel {

SettingsToggle::SettingsToggle(const QString& text, UserDefaults& defaults, QString key, bool fallback, QWidget* parent)
    : QCheckBox(text, parent)
    , m_defaults(defaults)
    , m_key(std::move(key))
    , m_fallback(fallback)
{
    setObjectName(m_key);
    setChecked(storedValue());
    // `clicked` comes from the user only: showing the switch writes nothing.
    connect(this, &QCheckBox::clicked, this, [this](bool on) { m_defaults.setBool(m_key, on); });
    connect(&m_defaults, &UserDefaults::changed, this, &SettingsToggle::settingChanged);
}

bool SettingsToggle::storedValue() const
{
    return m_defaults.boolValue(m_key).value_or(m_fallback);
}

void SettingsToggle::settingChanged(const QString& key)
{
    if (key == m_key) setChecked(storedValue());
}

} // namespace vantorel
