#include "alert/DismissButton.h"

#include "alert/AlertTextStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vantorel {

DismissButton::DismissButton(QWidget* parent)
    : QPushButton(parent), m_text(new QLabel(QStringLiteral("Dismiss"), this)), m_keyCap(new QLabel(QStringLiteral("esc"), this))
{
    setObjectName(QStringLiteral("dismissButton"));
    setAccessibleName(QStringLiteral("Dismiss alert"));
    setAccessibleDescription(QStringLiteral("Press Escape to dismiss at any time"));
    setToolTip(QStringLiteral("Dismiss this alert (Esc)"));

    m_text->setObjectName(QStringLiteral("dismissText"));
    m_text->setTextFormat(Qt::PlainText);
    m_keyCap->setObjectName(QStringLiteral("keyCap"));
    m_keyCap->setTextFormat(Qt::PlainText);
    QFont capFont = AlertTextStyles::font(AlertTextStyle::caption);
    capFont.setFamily(QStringLiteral("monospace"));
    capFont.setStyleHint(QFont::Monospace);
    m_keyCap->setFont(capFont);
    m_keyCap->setContentsMargins(5, 2, 5, 2);
    m_keyCap->setAccessibleName(QString());
    m_keyCap->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(8);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_text);
    layout->addWidget(m_keyCap);
}

QSize DismissButton::sizeHint() const
{
    // The button draws its frame around the labels its layout holds.
    const QSize inner = layout()->sizeHint();
    const QSize frame = QPushButton::sizeHint();
    return { std::max(frame.width(), inner.width()), std::max(frame.height(), inner.height()) };
}

} // namespace vantorel
