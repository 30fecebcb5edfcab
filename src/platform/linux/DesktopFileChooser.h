#pragma once

#include "platform/FileChooser.h"

#include <QDBusConnection>

namespace vantorel {

// The desktop's own file dialog: the desktop portal's where the session has one, else the file
// dialog of the platform theme.
class DesktopFileChooser final : public FileChooser {
public:
    explicit DesktopFileChooser(QDBusConnection bus = QDBusConnection::sessionBus());

    void choose(
        QWidget* parent, const Request& request, std::function<void(const QString& path)> chosen) override;

private:
    QDBusConnection m_bus;
};

} // namespace vantorel
