#pragma once

#include "platform/Setting.h"

#include <QCheckBox>

namespace vantorel {

class UserDefaults;

// A switch bound to a Boolean setting: it shows the stored value, or the default while the key is
// missing or holds another type, and writes the key only when the user flips it.
class SettingsToggle : public QCheckBox {
    Q_OBJECT
public:
    SettingsToggle(const QString& text, UserDefaults& defaults, Setting<bool> setting,
        QWidget* parent = nullptr);

    bool storedValue() const;

private:
    void settingChanged(const QString& key);

    UserDefaults& m_defaults;
    Setting<bool> m_setting;
};

} // namespace vantorel
