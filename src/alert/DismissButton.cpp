#include "alert/DismissButton.h"

#include "alert/AlertContrast.h"
#include "alert/AlertTextStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace vantorel {

namespace {

// What the key's letters read at in their nominal colour: smoothing takes about a tenth off the
// strongest pixel of letters this small.
constexpr double keyContrast = 5.5;

// The "Esc" key: small monospaced text, a weight heavier than the caption, on a faint rounded key.
class KeyCap : public QLabel {
public:
    KeyCap(const QString& text, const AlertButton& button)
        : QLabel(text)
        , m_button(button)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A shade of the button's fill in the text's colour, as deep or light as the small text
        // on it needs: a light key under white text on the accent reads at about 3:1. Letters this
        // small are smoothed short of their colour, so the key leaves them room beyond 4.5:1.
        const QColor ink = palette().color(QPalette::WindowText);
        QColor shade = ink;
        shade.setAlphaF(0.12f);
        const QColor under = AlertContrast::over(m_button.fillColor(), m_button.palette().color(QPalette::Window));
        const QColor shown = AlertContrast::over(shade, under);
        const QColor readable = AlertContrast::readableFill(shown, ink, keyContrast);
        // Translucent where it reads, so that the key lies on the fill as it really shows.
        const QColor fill = readable == shown ? shade : readable;
        QPainterPath key;
        key.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.fillPath(key, fill);
        p.end();
        QLabel::paintEvent(event);
    }

private:
    const AlertButton& m_button;
};

} // namespace

DismissButton::DismissButton(const DisplayPrefs& prefs, QWidget* parent)
    : AlertButton(prefs, QString(), parent)
    , m_text(new QLabel(QStringLiteral("Dismiss")))
    , m_keyCap(new KeyCap(QStringLiteral("Esc"), *this))
{
    setObjectName(QStringLiteral("dismissButton"));
    setAccessibleName(QStringLiteral("Dismiss alert"));
    setAccessibleDescription(QStringLiteral("Press Escape to dismiss at any time"));
    setToolTip(QStringLiteral("Dismiss this alert (Esc)"));

    m_text->setObjectName(QStringLiteral("dismissText"));
    m_text->setTextFormat(Qt::PlainText);
    // Inside a button a label draws in the button's text role, which stays dark on a light
    // alert whatever the fill; these draw in the colour the button gives them.
    m_text->setForegroundRole(QPalette::WindowText);
    m_keyCap->setForegroundRole(QPalette::WindowText);
    m_keyCap->setObjectName(QStringLiteral("keyCap"));
    m_keyCap->setTextFormat(Qt::PlainText);
    m_keyCap->setAlignment(Qt::AlignCenter);
    QFont capFont = AlertTextStyles::font(AlertTextStyle::caption);
    capFont.setFamily(QStringLiteral("monospace"));
    capFont.setStyleHint(QFont::Monospace);
    // Strokes wide enough that a pixel of each reaches the text's colour.
    capFont.setWeight(QFont::DemiBold);
    m_keyCap->setFont(capFont);
    m_keyCap->setContentsMargins(5, 2, 5, 2);
    m_keyCap->setAccessibleName(QString());

    setLarge(true);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dismissLabel"));
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_text);
    layout->addWidget(m_keyCap);
    setContent(content);
    applyColors();
}

void DismissButton::applyColors()
{
    // The labels take the button's own text colour, which follows its style.
    QPalette p = m_text->palette();
    p.setColor(QPalette::WindowText, textColor());
    m_text->setPalette(p);
    m_keyCap->setPalette(p);
}

void DismissButton::paintEvent(QPaintEvent* event)
{
    // Prominence and theme change the button's text colour without telling its labels.
    if (m_text->palette().color(QPalette::WindowText) != textColor()) applyColors();
    AlertButton::paintEvent(event);
}

void DismissButton::changeEvent(QEvent* event)
{
    AlertButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) applyColors();
}

} // namespace vantorel
