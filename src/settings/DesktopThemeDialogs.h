#pragma once

#include "settings/ThemeDialogs.h"

namespace vantorel {

// The desktop's own file and colour dialogs, through the platform theme (which hands file choices
// to the desktop portal where the desktop has one).
class DesktopThemeDialogs final : public ThemeDialogs {
public:
    void chooseImportFile(QWidget* parent, std::function<void(const QString& path)> chosen) override;
    void chooseExportFile(
        QWidget* parent, const QString& suggestedName, std::function<void(const QString& path)> chosen) override;
    void chooseColor(QWidget* parent, const QString& title, const QColor& initial,
        std::function<void(const QColor&)> chosen) override;
};

} // namespace vantorel
