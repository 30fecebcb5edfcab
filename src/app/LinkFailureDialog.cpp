/*
 * Builds the dialog that reports a Help link the desktop could not open. The message and the
 * copyable text both depend on whether the address is a mailto: one, and present leaves the
 * dialog's lifetime to showUntilClosed.
 */
#include "app/LinkFailureDialog.h"

#include "app/OpeningFailures.h"

#include <QUrl>

namespace vantorel {

namespace {

bool isMail(const Url& address)
{
    // A missing scheme compares as empty, so it never counts as mail; case is ignored, so
    // "MAILTO:" counts too.
    return address.scheme().value_or(QString()).compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString LinkFailureDialog::copyable(const Url& address)
{
    if (!isMail(address)) return address.text();
    // "mailto:someone@example.com?subject=…": the recipient alone.
    QString recipient = address.text().mid(address.text().indexOf(u':') + 1);
    recipient = recipient.left(recipient.indexOf(u'?') < 0 ? recipient.size() : recipient.indexOf(u'?'));
    return QUrl::fromPercentEncoding(recipient.toUtf8());
}

LinkFailureDialog::LinkFailureDialog(const QString& item, const Url& address, const QString& reason, QWidget* parent)
    : AddressFailureDialog({ .message = isMail(address) ? OpeningFailures::mail(reason) : OpeningFailures::page(reason),
                               .copy = QStringLiteral("Copy Address"),
                               .addressName = QStringLiteral("Address") },
        copyable(address), parent)
{
    setObjectName(QStringLiteral("linkFailureDialog"));
    // Mnemonic ampersands are dropped from the title, so "&Contact support" shows as "Contact
    // support".
    setWindowTitle(QString(item).remove(u'&'));
}

LinkFailureDialog* LinkFailureDialog::present(const QString& item, const Url& address, const QString& reason, QWidget* window)
{
    auto* dialog = new LinkFailureDialog(item, address, reason, window);
    dialog->showUntilClosed();
    return dialog;
}

} // namespace vantorel
