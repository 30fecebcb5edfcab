#include "settings/DesktopThemeDialogs.h"

#include "alert/AlertThemeDocument.h"

#include <QColorDialog>
#include <QFileDialog>

namespace vantorel {

namespace {

// Window-modal, shown without a nested event loop, gone when closed or with its parent.
void openModal(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

QFileDialog* themeFileDialog(QWidget* parent, const QString& title, std::function<void(const QString&)> chosen)
{
    auto* dialog = new QFileDialog(parent, title);
    dialog->setNameFilter(AlertThemeDocument::nameFilter());
    dialog->setDefaultSuffix(QStringLiteral("json"));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
        [chosen = std::move(chosen)](const QString& path) {
            if (!path.isEmpty()) chosen(path);
        });
    return dialog;
}

} // namespace

void DesktopThemeDialogs::chooseImportFile(QWidget* parent, std::function<void(const QString& path)> chosen)
{
    QFileDialog* dialog = themeFileDialog(parent, QStringLiteral("Import Theme"), std::move(chosen));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    openModal(dialog);
}

void DesktopThemeDialogs::chooseExportFile(
    QWidget* parent, const QString& suggestedName, std::function<void(const QString& path)> chosen)
{
    QFileDialog* dialog = themeFileDialog(parent, QStringLiteral("Export Theme"), std::move(chosen));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName + QStringLiteral(".json"));
    openModal(dialog);
}

void DesktopThemeDialogs::chooseColor(
    QWidget* parent, const QString& title, const QColor& initial, std::function<void(const QColor&)> chosen)
{
    auto* dialog = new QColorDialog(initial, parent);
    dialog->setWindowTitle(title);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    QObject::connect(dialog, &QColorDialog::colorSelected, dialog,
        [chosen = std::move(chosen)](const QColor& color) {
            if (color.isValid()) chosen(color);
        });
    openModal(dialog);
}

} // namespace vantorel
