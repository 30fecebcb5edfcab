#pragma once

#include "platform/Fallible.h"
#include "platform/LoginItem.h"

namespace vantorel {

// The login item as an XDG autostart entry, `<config>/autostart/vantorel.desktop`, starting the
// installed binary by its absolute path. Enabled means the file is there and is neither hidden
// nor switched off for GNOME. Nothing on this desktop asks for approval.
class XdgAutostartLoginItem : public LoginItem {
public:
    // `autostartFolder` empty: `$XDG_CONFIG_HOME/autostart`. `executable` empty: this program.
    explicit XdgAutostartLoginItem(QString autostartFolder = {}, QString executable = {});

    Status status() const override;
    Fallible<> registerItem() override;
    Fallible<> unregisterItem() override;
    void openLoginItemsSettings() override;

    QString entryPath() const;
    // The Exec value for `program`: quoted and escaped by the Desktop Entry rules.
    static QString execValue(const QString& program);

private:
    QString m_folder;
    QString m_executable;
};

} // namespace vantorel
