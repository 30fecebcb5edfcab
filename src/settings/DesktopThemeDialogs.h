#pragma once

#include "platform/FileChooser.h"
#include "settings/ThemeDialogs.h"

namespace vantorel {

// The desktop's own dialogs: file choices through the desktop's file chooser, which outlives
// them; colours through the platform theme's colour dialog.
class DesktopThemeDialogs final : public ThemeDialogs {
public:
    explicit DesktopThemeDialogs(FileChooser& files);

    void chooseImportFile(QWidget* parent, std::function<void(const QString& path)> chosen) override;
    void chooseExportFile(
        QWidget* parent, const QString& suggestedName, std::function<void(const QString& path)> chosen) override;
    void chooseColor(QWidget* parent, const QString& title, const QColor& initial,
        std::function<void(const QColor&)> chosen) override;

private:
    FileChooser& m_files;
};

} // namespace vantorel
