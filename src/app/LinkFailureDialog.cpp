#include "app/LinkFailureDialog.h"

#include "app/OpeningFailures.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vantorel {

namespace {

bool isMail(const Url& address)
{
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
    : QDialog(parent)
    , m_message(new QLabel(isMail(address) ? OpeningFailures::mail(reason) : OpeningFailures::page(reason)))
    , m_address(new QLineEdit(copyable(address)))
    , m_copy(new QPushButton(QStringLiteral("Copy Address")))
{
    setObjectName(QStringLiteral("linkFailureDialog"));
    setWindowTitle(QString(item).remove(u'&'));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(14);
    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    auto* icon = new QLabel;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size, size));
    top->addWidget(icon, 0, Qt::AlignTop);
    m_message->setObjectName(QStringLiteral("linkFailureMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_message->setMinimumWidth(380);
    top->addWidget(m_message, 1);
    column->addLayout(top);
    m_address->setObjectName(QStringLiteral("linkFailureAddress"));
    m_address->setReadOnly(true);
    m_address->setAccessibleName(QStringLiteral("Address"));
    column->addWidget(m_address);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    m_copy->setObjectName(QStringLiteral("copyAddressButton"));
    m_copy->setAutoDefault(false);
    buttons->addButton(m_copy, QDialogButtonBox::ActionRole);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Copied, the dialog stays: the address is still there to read.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(m_address->text());
        m_copy->setText(QStringLiteral("Copied"));
    });
}

LinkFailureDialog* LinkFailureDialog::present(const QString& item, const Url& address, const QString& reason, QWidget* window)
{
    auto* dialog = new LinkFailureDialog(item, address, reason, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (window) dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

} // namespace vantorel
