#include "settings/LegalLinks.h"

#include "platform/UrlOpener.h"
#include "sources/AppConfiguration.h"
#include "ui/ShortcutHint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace vantorel {

namespace {

QPushButton* link(UrlOpener& opener, const QString& title, const QString& name, Url (*address)(), QWidget* parent)
{
    auto* button = new QPushButton(ShortcutHint::actionText(title), parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Worked out on each press: the address follows the build's configuration.
    QObject::connect(button, &QPushButton::clicked, button, [&opener, address] { opener.open(address()); });
    return button;
}

} // namespace

LegalLinks::LegalLinks(UrlOpener& opener, QWidget* parent)
    : QWidget(parent)
    , m_privacy(link(opener, QStringLiteral("Privacy Policy"), QStringLiteral("privacyPolicyLink"),
          &AppConfiguration::privacyPolicyURL, this))
    , m_terms(link(opener, AppConfiguration::termsOfUseTitle(), QStringLiteral("termsOfUseLink"),
          &AppConfiguration::termsOfUseURL, this))
{
    setObjectName(QStringLiteral("legalLinks"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_privacy);
    row->addWidget(m_terms);
    row->addStretch();
    colourLinks();
}

void LegalLinks::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) colourLinks();
}

void LegalLinks::colourLinks()
{
    // The palette's link colour, unless it is lost on this background (a dark palette that kept
    // the light one's blue): then the accent.
    const QColor background = palette().color(QPalette::Window);
    QColor ink = palette().color(QPalette::Link);
    if (std::abs(qGray(ink.rgb()) - qGray(background.rgb())) < 90) ink = palette().color(QPalette::Highlight);
    for (QPushButton* button : { m_privacy, m_terms }) {
        QPalette p = button->palette();
        if (p.color(QPalette::ButtonText) == ink) continue;
        p.setColor(QPalette::ButtonText, ink);
        button->setPalette(p);
    }
}

} // namespace vantorel
