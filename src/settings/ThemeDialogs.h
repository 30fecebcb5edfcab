#pragma once

#include <QColor>
#include <QString>
#include <functional>

class QWidget;

namespace vantorel {

// The dialogs the theme editor asks the desktop for: a theme file to import, where to export one,
// and a colour. Each opens window-modal over `parent` without waiting, and calls back only when
// the user chose something; a dialog that is cancelled, or closed with its parent, calls nothing.
class ThemeDialogs {
public:
    virtual ~ThemeDialogs() = default;

    virtual void chooseImportFile(QWidget* parent, std::function<void(const QString& path)> chosen) = 0;
    // `suggestedName` is offered without a suffix; the dialog adds ".json".
    virtual void chooseExportFile(
        QWidget* parent, const QString& suggestedName, std::function<void(const QString& path)> chosen)
        = 0;
    // An opaque colour: the dialog offers no opacity.
    virtual void chooseColor(
        QWidget* parent, const QString& title, const QColor& initial, std::function<void(const QColor&)> chosen)
        = 0;

    // The desktop's dialogs, for the program's start to hand to the settings window.
    static ThemeDialogs& standard();
};

} // namespace vantorel
