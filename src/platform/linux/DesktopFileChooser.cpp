/*
 * Shows an open or save dialog for a request and reports the chosen path through `chosen`, without
 * blocking the caller. When the session bus offers the portal's file chooser, a PortalFileChooser
 * does the work and is deleted once it reports finished. Otherwise a window-modal QFileDialog is
 * built from the request and deletes itself when closed.
 */
#include "platform/linux/DesktopFileChooser.h"

#include "platform/linux/PortalFileChooser.h"

#include <QFileDialog>

namespace vantorel {

DesktopFileChooser::DesktopFileChooser(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

void DesktopFileChooser::choose(
    QWidget* parent, const Request& request, std::function<void(const QString& path)> chosen)
{
    if (PortalFileChooser::offered(m_bus)) {
        // A child of the parent: closing the parent closes the portal's dialog too.
        auto* chooser = new PortalFileChooser(m_bus, parent);
        // Deletion goes through the event loop after finished, so the chooser outlives this call
        // for as long as the portal's dialog is open.
        QObject::connect(chooser, &PortalFileChooser::finished, chooser, &QObject::deleteLater);
        chooser->choose(request, PortalFileChooser::windowIdentifier(parent), std::move(chosen));
        return;
    }
    auto* dialog = new QFileDialog(parent, request.title);
    // Name and pattern form one Qt filter, for example "Calendars" and "*.ics" give "Calendars
    // (*.ics)".
    dialog->setNameFilter(request.filterName + QStringLiteral(" (") + request.filterPattern + u')');
    if (!request.defaultSuffix.isEmpty()) dialog->setDefaultSuffix(request.defaultSuffix);
    dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a file that does not exist yet; opening accepts only an existing one.
    dialog->setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (request.save && !request.currentName.isEmpty()) dialog->selectFile(request.currentName);
    QObject::connect(
        dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString& path) {
            // An empty selection is not passed on, so `chosen` only ever sees a real path.
            if (!path.isEmpty()) chosen(path);
        });
    // Window-modal, shown without a nested event loop, gone when closed or with its parent.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

} // namespace vantorel
