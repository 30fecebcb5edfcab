#include "settings/DesktopThemeDialogs.h"

#include "alert/AlertThemeDocument.h"
#include "platform/linux/PortalFileChooser.h"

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

const QString importTitle = QStringLiteral("Import Theme");
const QString exportTitle = QStringLiteral("Export Theme");

} // namespace

DesktopThemeDialogs::DesktopThemeDialogs(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

bool DesktopThemeDialogs::choosePortalFile(QWidget* parent, bool save, const QString& title,
    const QString& suggestedName, std::function<void(const QString&)>& chosen)
{
    if (!PortalFileChooser::offered(m_bus)) return false;
    // A child of the parent: closing the parent closes the portal's dialog too.
    auto* chooser = new PortalFileChooser(m_bus, parent);
    QObject::connect(chooser, &PortalFileChooser::finished, chooser, &QObject::deleteLater);
    PortalFileChooser::Request request;
    request.save = save;
    request.title = title;
    request.currentName = suggestedName + QStringLiteral(".json");
    request.filterName = QStringLiteral("Theme");
    request.filterPattern = QStringLiteral("*.json");
    request.parentWindow = PortalFileChooser::windowIdentifier(parent);
    chooser->choose(request, std::move(chosen));
    return true;
}

void DesktopThemeDialogs::chooseImportFile(QWidget* parent, std::function<void(const QString& path)> chosen)
{
    if (choosePortalFile(parent, false, importTitle, QString(), chosen)) return;
    QFileDialog* dialog = themeFileDialog(parent, importTitle, std::move(chosen));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    openModal(dialog);
}

void DesktopThemeDialogs::chooseExportFile(
    QWidget* parent, const QString& suggestedName, std::function<void(const QString& path)> chosen)
{
    if (choosePortalFile(parent, true, exportTitle, suggestedName, chosen)) return;
    QFileDialog* dialog = themeFileDialog(parent, exportTitle, std::move(chosen));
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
