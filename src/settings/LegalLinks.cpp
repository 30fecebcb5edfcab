/*
 * Shows the privacy policy and terms links in a row, each enabled only when the configuration
 * gives it an address. A click starts the static `open` coroutine, which hides the failure line,
 * awaits `UrlOpener`, then shows the desktop's reason if opening failed. If either address is
 * missing, a caption says why. `colourLinks` keeps the enabled links readable; it runs at
 * construction and again on each palette change.
 */
#include "settings/LegalLinks.h"

#include "app/OpeningFailures.h"
#include "platform/UrlOpener.h"
#include "settings/FormCaption.h"
#include "ui/KitLook.h"
#include "ui/ShortcutHint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// A flat button with a pointing-hand cursor, drawn like a link but focusable and clickable as a
// button.
QPushButton* link(const QString& title, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(ShortcutHint::actionText(title), parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

LegalLinks::LegalLinks(const AppConfiguration::Values& configuration, UrlOpener& opener, QWidget* parent)
    : QWidget(parent)
    , m_privacy(link(QStringLiteral("Privacy Policy"), QStringLiteral("privacyPolicyLink"), this))
    , m_terms(link(AppConfiguration::termsOfUseTitle(), QStringLiteral("termsOfUseLink"), this))
    , m_failure(new QLabel(this))
{
    setObjectName(QStringLiteral("legalLinks"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(m_privacy);
    row->addWidget(m_terms);
    row->addStretch();
    column->addLayout(row);
    const auto privacy = AppConfiguration::privacyPolicyURL(configuration);
    const auto terms = AppConfiguration::termsOfUseURL(configuration);
    // The click handler captures its own copy of the address.
    const auto offer = [this, &opener](QPushButton* button, const std::optional<Url>& address) {
        button->setEnabled(address.has_value());
        if (address) {
            connect(button, &QPushButton::clicked, this, [this, &opener, address = *address] { open(this, opener, address); });
        } else {
            // A disabled link drops the pointing cursor and tells assistive technology why it is
            // off.
            button->unsetCursor();
            button->setAccessibleDescription(unavailableSentence);
        }
    };
    offer(m_privacy, privacy);
    offer(m_terms, terms);
    // A link that could only fail is off, and says why.
    if (!privacy || !terms) {
        m_unavailable = formCaption(unavailableSentence, QStringLiteral("legalLinksUnavailable"), this);
        column->addWidget(m_unavailable);
    }
    // A page that did not open says so under the links, with the desktop's reason.
    m_failure->setObjectName(QStringLiteral("legalLinkFailure"));
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    KitLook::setFont(m_failure, KitLook::TextStyle::callout);
    KitLook::makeDestructive(m_failure);
    m_failure->hide();
    column->addWidget(m_failure);
    colourLinks();
}

// `self` is a `QPointer` because the widget may be destroyed while the open is awaited.
QCoro::Task<> LegalLinks::open(QPointer<LegalLinks> self, UrlOpener& opener, Url address)
{
    // Cleared first so an earlier failure is not shown while the new page is opening.
    self->m_failure->hide();
    const auto opened = co_await opener.open(std::move(address));
    // Touching the widget after it was destroyed during the await would be invalid, so the
    // coroutine just ends.
    if (!self) co_return;
    // `opened` tests true on success; on failure `OpeningFailures::page` turns its error into the
    // shown sentence.
    self->m_failure->setText(opened ? QString() : OpeningFailures::page(opened.error()));
    self->m_failure->setVisible(!opened);
}

void LegalLinks::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Recolouring after a palette change handles a switch between light and dark themes.
    if (event->type() == QEvent::PaletteChange) colourLinks();
}

void LegalLinks::colourLinks()
{
    // The palette's link colour, unless it is lost on this background (a dark palette that kept
    // the light one's blue): then the accent.
    const QColor background = palette().color(QPalette::Window);
    QColor ink = palette().color(QPalette::Link);
    // `qGray` weights red, green and blue 11:16:5 over 32. Pure blue (0,0,255) gives 39; a window
    // of (32,32,32) gives 32. The gap of 7 is under 90, so the highlight colour is used.
    if (std::abs(qGray(ink.rgb()) - qGray(background.rgb())) < 90) ink = palette().color(QPalette::Highlight);
    for (QPushButton* button : { m_privacy, m_terms }) {
        // One that is off keeps the style's dimmed text.
        if (!button->isEnabled()) continue;
        QPalette p = button->palette();
        // A button already in this colour keeps its palette unchanged.
        if (p.color(QPalette::ButtonText) == ink) continue;
        p.setColor(QPalette::ButtonText, ink);
        button->setPalette(p);
    }
}

} // namespace vantorel
