#pragma once

#include "platform/linux/DesktopFileChooser.h"
#include "settings/ThemeDialogs.h"

#include <QDBusConnection>

namespace vantorel {

// The desktop's own dialogs: file choices through the desktop's file chooser (its portal where
// the session has one); colours through the platform theme's colour dialog.
class DesktopThemeDialogs final : public ThemeDialogs {
public:
    explicit DesktopThemeDialogs(QDBusConnection bus = QDBusConnection::sessionBus());

    void chooseImportFile(QWidget* parent, std::function<void(const QString& path)> chosen) override;
    void chooseExportFile(
        QWidget* parent, const QString& suggestedName, std::function<void(const QString& path)> chosen) override;
    void chooseColor(QWidget* parent, const QString& title, const QColor& initial,
        std::function<void(const QColor&)> chosen) override;

private:
    DesktopFileChooser m_files;
};

} // namespace vantorel
