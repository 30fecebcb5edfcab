/*
 * Implements ThemeDialogs for the desktop. Both file choices go to the shared FileChooser with a
 * request built by themeFile, and they differ only in save mode, title and suggested name. Colours
 * come from a QColorDialog that is opened window-modally and deletes itself when closed. Each
 * answer arrives later, through its callback.
 */
#include "settings/DesktopThemeDialogs.h"

#include "alert/AlertThemeDocument.h"

#include <QColorDialog>

namespace vantorel {

namespace {

// Window-modal, shown without a nested event loop, gone when closed or with its parent.
void openModal(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

// A theme file: the theme document's filter, ".json" added to a name typed without it.
FileChooser::Request themeFile(bool save, const QString& title, const QString& suggestedName)
{
    // A suggested name "Theme" becomes "Theme.json"; an empty one leaves the name field empty.
    return { .save = save,
        .title = title,
        .currentName = suggestedName.isEmpty() ? QString() : suggestedName + QStringLiteral(".json"),
        .filterName = AlertThemeDocument::filterName(),
        .filterPattern = AlertThemeDocument::filterPattern(),
        .defaultSuffix = QStringLiteral("json") };
}

} // namespace

DesktopThemeDialogs::DesktopThemeDialogs(FileChooser& files)
    : m_files(files)
{
}

void DesktopThemeDialogs::chooseImportFile(QWidget* parent, std::function<void(const QString& path)> chosen)
{
    m_files.choose(parent, themeFile(false, QStringLiteral("Import Theme"), QString()), std::move(chosen));
}

void DesktopThemeDialogs::chooseExportFile(
    QWidget* parent, const QString& suggestedName, std::function<void(const QString& path)> chosen)
{
    m_files.choose(parent, themeFile(true, QStringLiteral("Export Theme"), suggestedName), std::move(chosen));
}

void DesktopThemeDialogs::chooseColor(
    QWidget* parent, const QString& title, const QColor& initial, std::function<void(const QColor&)> chosen)
{
    auto* dialog = new QColorDialog(initial, parent);
    dialog->setWindowTitle(title);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    // The dialog is the connection's context, so the callback it holds goes away with the dialog;
    // cancelling emits no colorSelected, and then the callback never runs.
    QObject::connect(dialog, &QColorDialog::colorSelected, dialog,
        [chosen = std::move(chosen)](const QColor& color) {
            if (color.isValid()) chosen(color);
        });
    openModal(dialog);
}

} // namespace vantorel
