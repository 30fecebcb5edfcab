/*
 * Builds a warning dialog for an address that could not be opened: the style's warning icon beside
 * an optional bold heading and a selectable plain-text message, then a read-only field with the
 * address, then a button box with OK and a copy button. OK ends the dialog through accept(). The
 * copy button puts the field's text on the clipboard and relabels itself without closing anything.
 * showUntilClosed shows the dialog without blocking the caller and lets it delete itself once
 * closed.
 */
#include "alert/AddressFailureDialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vantorel {

// The widgets are created without a parent and are adopted by this dialog when they are added to
// its layouts below.
AddressFailureDialog::AddressFailureDialog(const Texts& texts, const QString& address, QWidget* parent)
    : QDialog(parent)
    , m_message(new QLabel(texts.message))
    , m_address(new QLineEdit(address))
    , m_copy(new QPushButton(texts.copy))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(14);
    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    auto* icon = new QLabel;
    // Takes the icon size from the style, so the warning icon matches the size of the desktop's
    // own message boxes.
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size, size));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(6);
    if (!texts.heading.isEmpty()) {
        auto* heading = new QLabel(texts.heading);
        heading->setObjectName(QStringLiteral("addressFailureHeading"));
        // Plain text, like the message below, so that characters such as < or & show as typed and
        // are not read as markup.
        heading->setTextFormat(Qt::PlainText);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        words->addWidget(heading);
    }
    m_message->setObjectName(QStringLiteral("addressFailureMessage"));
    // The reason comes from the desktop and the application it started.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A word-wrapped label can shrink to a very narrow column; 380 keeps the message at a readable
    // width.
    m_message->setMinimumWidth(380);
    words->addWidget(m_message);
    top->addLayout(words, 1);
    column->addLayout(top);

    m_address->setObjectName(QStringLiteral("addressFailureAddress"));
    m_address->setReadOnly(true);
    m_address->setAccessibleName(texts.addressName);
    // A QLineEdit leaves its cursor after the text, which scrolls a long address to its end;
    // position 0 shows the start of the address.
    m_address->setCursorPosition(0);
    column->addWidget(m_address);

    m_copy->setObjectName(QStringLiteral("copyAddressButton"));
    // With auto-default off, the copy button does not take over Return when it has focus, so
    // Return stays with OK.
    m_copy->setAutoDefault(false);
    m_buttons->addButton(m_copy, QDialogButtonBox::ActionRole);
    // Return and Escape close it at once; the address is a click or a Tab away.
    QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setFocus();
    column->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Copied, the dialog stays: the address is still there to read.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(m_address->text());
        // The new label stays for the rest of the dialog's life and is not set back.
        m_copy->setText(QStringLiteral("Copied"));
    });
}

void AddressFailureDialog::showUntilClosed()
{
    // Deleting on close means the caller need not keep the pointer. show() rather than exec()
    // returns at once, and window modality applies only when there is a parent window to block.
    setAttribute(Qt::WA_DeleteOnClose);
    if (parentWidget()) setWindowModality(Qt::WindowModal);
    show();
    raise();
    activateWindow();
}

} // namespace vantorel
