/*
 * Builds the failure dialog on the address-failure dialog, with the meeting heading, a
 * reason-plus-advice message, a copy button and the link's text.
 */
#include "alert/JoinFailureDialog.h"

namespace vantorel {

QString JoinFailureDialog::message(const QString& reason)
{
    const QString advice = QStringLiteral("Check that an app is available to open this meeting link, then try again.");
    const QString why = reason.trimmed();
    // A blank or whitespace-only reason gives the advice alone; "Not found." gives "Not found.
    // Check that…".
    return why.isEmpty() ? advice : why + u' ' + advice;
}

JoinFailureDialog::JoinFailureDialog(const Url& link, const QString& reason, QWidget* parent)
    : AddressFailureDialog(
        { .heading = title, .message = message(reason), .copy = QStringLiteral("Copy Link"), .addressName = QStringLiteral("Meeting link") },
        link.text(), parent)
{
    setObjectName(QStringLiteral("joinFailedDialog"));
    setWindowTitle(title);
}

JoinFailureDialog* JoinFailureDialog::present(const Url& link, const QString& reason, QWidget* window)
{
    auto* dialog = new JoinFailureDialog(link, reason, window);
    dialog->showUntilClosed();
    return dialog;
}

} // namespace vantorel
