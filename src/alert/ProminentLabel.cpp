#include "alert/ProminentLabel.h"

#include <QEvent>

namespace vantorel {

ProminentLabel::ProminentLabel(const QString& title, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("prominentLabel"));
    setTextFormat(Qt::PlainText);
    setText(title);
    setAlignment(Qt::AlignCenter);
    // Inside a button a label would take the button's text role; this one has its own colour.
    setForegroundRole(QPalette::WindowText);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    setFont(f);
    applyColor();
}

void ProminentLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || (event->type() == QEvent::PaletteChange && !m_applying))
        applyColor();
}

void ProminentLabel::applyColor()
{
    m_applying = true;
    QPalette pal = palette();
    if (isEnabled()) {
        // On the selection colour that fills the button (which deepens it as far as this text
        // needs): a scheme's selected text, black on a yellow selection in high contrast.
        QColor text = pal.color(QPalette::Active, QPalette::HighlightedText);
        text.setAlpha(255);
        pal.setColor(QPalette::Active, QPalette::WindowText, text);
        pal.setColor(QPalette::Inactive, QPalette::WindowText, text);
    } else {
        // Secondary: the parent's text colour, half strength.
        QColor secondary = parentWidget() ? parentWidget()->palette().color(QPalette::WindowText)
                                          : QPalette().color(QPalette::WindowText);
        secondary.setAlphaF(0.5f);
        pal.setColor(QPalette::Disabled, QPalette::WindowText, secondary);
        pal.setColor(QPalette::WindowText, secondary);
    }
    setPalette(pal);
    m_applying = false;
}

} // namespace vantorel
