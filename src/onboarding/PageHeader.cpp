/*
 * Builds a page's heading as a large, bold, centred title over a secondary-coloured subtitle, both
 * wrapping; the getters read the two labels back.
 */
#include "onboarding/PageHeader.h"

#include "onboarding/PageParts.h"
#include "ui/Heading.h"
#include "ui/KitLook.h"

#include <QVBoxLayout>

namespace vantorel {

PageHeader::PageHeader(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
    , m_title(new Heading(title, KitLook::TextStyle::title2, this))
    , m_subtitle(new QLabel(subtitle, this))
{
    setObjectName(QStringLiteral("pageHeader"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    QFont big = m_title->font();
    // 28 points beside a 13-point body.
    big.setPointSizeF(KitLook::font(KitLook::TextStyle::body).pointSizeF() * 28.0 / 13.0);
    big.setBold(true);
    m_title->setFont(big);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    m_subtitle->setAlignment(Qt::AlignCenter);
    KitLook::setFont(m_subtitle, KitLook::TextStyle::title3);
    KitLook::makeSecondary(m_subtitle);
    layout->addWidget(m_title);
    // The subtitle is capped at 460 pixels inside a centring container, so a long subtitle wraps
    // to a narrower column than the title.
    layout->addWidget(PageParts::centred(m_subtitle, 460));
    // A Minimum vertical policy lets the header grow but never shrink below the height its text
    // asks for.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QString PageHeader::title() const { return m_title->text(); }
QString PageHeader::subtitle() const { return m_subtitle->text(); }

} // namespace vantorel
