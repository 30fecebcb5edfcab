#include "alert/JoinFailureDialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vantorel {

QString JoinFailureDialog::message(const QString& reason)
{
    const QString advice = QStringLiteral("Check that an app is available to open this meeting link, then try again.");
    const QString why = reason.trimmed();
    return why.isEmpty() ? advice : why + u' ' + advice;
}

JoinFailureDialog::JoinFailureDialog(const Url& link, const QString& reason, QWidget* parent)
    : QDialog(parent)
    , m_message(new QLabel(message(reason)))
    , m_link(new QLineEdit(link.text()))
    , m_copy(new QPushButton(QStringLiteral("Copy Link")))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok))
{
    setObjectName(QStringLiteral("joinFailedDialog"));
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(14);
    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    auto* icon = new QLabel;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size, size));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(6);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("joinFailedTitle"));
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    words->addWidget(heading);
    m_message->setObjectName(QStringLiteral("joinFailedMessage"));
    // The reason comes from the desktop and the application it started.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_message->setMinimumWidth(380);
    words->addWidget(m_message);
    top->addLayout(words, 1);
    column->addLayout(top);

    m_link->setObjectName(QStringLiteral("joinFailedLink"));
    m_link->setReadOnly(true);
    m_link->setAccessibleName(QStringLiteral("Meeting link"));
    m_link->setCursorPosition(0);
    column->addWidget(m_link);

    m_copy->setObjectName(QStringLiteral("copyLinkButton"));
    m_copy->setAutoDefault(false);
    m_buttons->addButton(m_copy, QDialogButtonBox::ActionRole);
    // Return and Escape close it at once; the link is a click or a Tab away.
    QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setFocus();
    column->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Copied, the dialog stays: the link is still there to read.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(m_link->text());
        m_copy->setText(QStringLiteral("Copied"));
    });
}

} // namespace vantorel
