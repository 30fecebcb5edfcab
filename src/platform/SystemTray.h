#pragma once

#include <QColor>
#include <QList>
#include <optional>

namespace vantorel {

// The tray the bell sits in, as far as the desktop tells of it.
class SystemTray {
public:
    // How the tray takes the application's icon: a StatusNotifierItem host is handed the icon's
    // name and colours a symbolic one itself; an X11 tray (XEmbed) is handed the drawn pixels.
    enum class Host { statusNotifier, xembed };

    // The colours an X11 tray asks its icons to draw in, where it announces them.
    struct Colors {
        QColor normal;
        QColor error;
        QColor warning;
        QColor success;
        bool operator==(const Colors&) const = default;
    };

    virtual ~SystemTray() = default;

    // The desktop's, for the program's start to hand to what it builds.
    static SystemTray& standard();

    virtual Host host() const = 0;
    virtual std::optional<Colors> colors() const = 0;

    // The colours from the tray's announcement, twelve numbers: red, green and blue from 0 to
    // 65535 for the normal, error, warning and success colours. Anything else announces none.
    static std::optional<Colors> colorsFrom(const QList<quint32>& values);
};

} // namespace vantorel
