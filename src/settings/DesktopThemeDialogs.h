#pragma once

#include "settings/ThemeDialogs.h"

#include <QDBusConnection>

namespace vantorel {

// The desktop's own dialogs: file choices through the desktop portal where the session has one,
// else the file dialog of the platform theme; colours through the platform theme's colour dialog.
class DesktopThemeDialogs final : public ThemeDialogs {
public:
    explicit DesktopThemeDialogs(QDBusConnection bus = QDBusConnection::sessionBus());

    void chooseImportFile(QWidget* parent, std::function<void(const QString& path)> chosen) override;
    void chooseExportFile(
        QWidget* parent, const QString& suggestedName, std::function<void(const QString& path)> chosen) override;
    void chooseColor(QWidget* parent, const QString& title, const QColor& initial,
        std::function<void(const QColor&)> chosen) override;

private:
    // Asks the portal when there is one; false when the caller must show a dialog of its own.
    bool choosePortalFile(QWidget* parent, bool save, const QString& title, const QString& suggestedName,
        std::function<void(const QString&)>& chosen);

    QDBusConnection m_bus;
};

} // namespace vantorel
