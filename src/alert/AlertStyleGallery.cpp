/*
 * Shows a preview card of a sample alert for the priority picked in a combo box, with a button
 * that launches a real fullscreen sample for that priority. The card takes its palette from the
 * stored alert appearance and paints a frosted fill tinted with the priority colour. Changes to
 * the appearance setting or the desktop's dark mode reapply that palette. Each refresh rebuilds
 * the card's artwork and texts. colourSecondary computes text colours against the colour the card
 * actually shows, so it must mix colours exactly as PreviewCard::paintEvent does.
 */
#include "alert/AlertStyleGallery.h"

#include "alert/AlertArtwork.h"
#include "alert/AlertButton.h"
#include "alert/AlertContrast.h"
#include "alert/AlertLook.h"
#include "alert/AlertSchemePalette.h"
#include "alert/AlertTextStyle.h"
#include "alert/SampleAlerts.h"
#include "alert/SymbolImage.h"
#include "platform/DisplayPrefs.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace vantorel {

namespace {

// The preview card: the priority's colour at 8 % over a frosted fill, in a rounded rectangle.
class PreviewCard : public QWidget {
public:
    explicit PreviewCard(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("previewCard"));
    }

    // Repaints at once so the new tint shows.
    void setTint(const QColor& tint)
    {
        m_tint = tint;
        update();
    }
    QColor tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Inset by half a pixel so the one-pixel edge stroke falls inside the widget instead of
        // being clipped at its border.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
        QColor frost = palette().color(QPalette::Window);
        frost.setAlphaF(0.86f);
        // Layers go in this order: the window colour at 86 %, then the tint at 8 %, then an 8 %
        // edge. colourSecondary repeats the first two to know the shown colour.
        p.fillPath(shape, frost);
        QColor tint = m_tint;
        tint.setAlphaF(0.08f);
        p.fillPath(shape, tint);
        QColor edge = palette().color(QPalette::WindowText);
        edge.setAlphaF(0.08f);
        p.strokePath(shape, QPen(edge, 1));
    }

private:
    QColor m_tint;
};

QLabel* plainLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Returns an empty string for a value outside the four priorities.
QString AlertStyleGallery::sampleTitle(AlertPriority priority)
{
    switch (priority) {
    case AlertPriority::informational:
        return QStringLiteral("A little heads-up.");
    case AlertPriority::gentle:
        return QStringLiteral("A moment for yourself.");
    case AlertPriority::timeSensitive:
        return QStringLiteral("Your team is waiting.");
    case AlertPriority::urgent:
        return QStringLiteral("An important call.");
    }
    return {};
}

AlertStyleGallery::AlertStyleGallery(
    SampleAlerts& samples, const UserDefaults& defaults, const DisplayPrefs& prefs, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_samples(samples)
    , m_defaults(defaults)
    , m_prefs(prefs)
    , m_compact(compact)
    , m_picker(new QComboBox(this))
    , m_try(new AlertButton(prefs, QStringLiteral("Try fullscreen"), this))
    , m_card(new PreviewCard(this))
{
    setObjectName(QStringLiteral("alertStyleGallery"));
    m_picker->setObjectName(QStringLiteral("previewStylePicker"));
    m_picker->setAccessibleName(QStringLiteral("Preview style"));
    // Items are added in allAlertPriorities order, and their index is taken to equal int(priority)
    // here and in setPriority.
    for (AlertPriority priority : allAlertPriorities)
        m_picker->addItem(label(priority), QVariant::fromValue(int(priority)));
    auto* pickerRow = new QFormLayout;
    pickerRow->setFormAlignment(Qt::AlignHCenter);
    pickerRow->addRow(QStringLiteral("Preview style"), m_picker);

    m_try->setObjectName(QStringLiteral("tryFullscreenButton"));
    m_try->setSymbol(QStringLiteral("arrow.up.left.and.arrow.down.right"));
    m_try->setToolTip(QStringLiteral("Opens a real fullscreen preview. Press Escape to return."));

    m_badgeIcon = plainLabel(QStringLiteral("previewBadgeIcon"), m_card);
    m_badge = plainLabel(QStringLiteral("previewBadge"), m_card);
    m_badge->setFont(AlertTextStyles::font(AlertTextStyle::caption, QFont::DemiBold));
    m_title = plainLabel(QStringLiteral("previewTitle"), m_card);
    m_title->setFont(AlertTextStyles::font(AlertTextStyle::title2, QFont::Bold));
    m_title->setWordWrap(true);
    m_title->setAlignment(m_compact ? Qt::AlignLeft : Qt::AlignHCenter);
    m_dismissIcon = plainLabel(QStringLiteral("previewDismissIcon"), m_card);
    m_dismiss = plainLabel(QStringLiteral("previewDismiss"), m_card);
    m_dismiss->setText(QStringLiteral("Dismiss · Esc"));
    m_dismiss->setFont(AlertTextStyles::font(AlertTextStyle::caption));

    // In compact mode, icon rows are left-aligned. Otherwise a leading stretch centres each row
    // under the artwork.
    const auto row = [this](QLabel* icon, QLabel* text) {
        auto* box = new QHBoxLayout;
        box->setSpacing(4);
        if (!m_compact) box->addStretch(1);
        box->addWidget(icon);
        box->addWidget(text);
        box->addStretch(1);
        return box;
    };
    auto* text = new QVBoxLayout;
    text->setSpacing(8);
    text->addLayout(row(m_badgeIcon, m_badge));
    text->addWidget(m_title);
    text->addLayout(row(m_dismissIcon, m_dismiss));

    // The first refresh inserts the artwork at index 0 of this layout, so it sits left of the text
    // in compact mode and above it otherwise.
    auto* cardLayout = new QBoxLayout(m_compact ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, m_card);
    cardLayout->setSpacing(m_compact ? 20 : 12);
    const int padding = m_compact ? 16 : 24;
    cardLayout->setContentsMargins(padding, padding, padding, padding);
    cardLayout->addLayout(text, 1);

    m_caption = plainLabel(QStringLiteral("previewCaption"), this);
    m_caption->setText(QStringLiteral("Color follows the event. You can override it in Event Details."));
    m_caption->setFont(AlertTextStyles::font(AlertTextStyle::caption));
    m_caption->setAlignment(Qt::AlignHCenter);
    m_caption->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addLayout(pickerRow);
    layout->addWidget(m_try, 0, Qt::AlignHCenter);
    layout->addWidget(m_card);
    layout->addWidget(m_caption);

    // Set before the signal is connected, so this doesn't call setPriority; applyAppearance does
    // the first refresh.
    m_picker->setCurrentIndex(int(m_priority));
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The clamp turns -1, sent when the picker has no current item, into the first priority.
        setPriority(allAlertPriorities[std::clamp(index, 0, int(allAlertPriorities.size()) - 1)]);
    });
    connect(m_try, &QPushButton::clicked, this, &AlertStyleGallery::tryFullscreen);
    // Only the alert appearance key affects the card here; other settings changes are ignored.
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::alertAppearance) applyAppearance();
    });
    // "Match system" follows the desktop switching between light and dark.
    connect(&m_prefs, &DisplayPrefs::darkAppearanceChanged, this, &AlertStyleGallery::applyAppearance);
    applyAppearance();
}

void AlertStyleGallery::setPriority(AlertPriority priority)
{
    m_priority = priority;
    // The index check stops the loop when the picker's own change calls back into setPriority.
    if (m_picker->currentIndex() != int(priority)) m_picker->setCurrentIndex(int(priority));
    refresh();
}

void AlertStyleGallery::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The window's palette feeds both the caption colour and the card's base colour, so both are
    // recomputed.
    if (event->type() == QEvent::PaletteChange) colourSecondary();
}

void AlertStyleGallery::colourSecondary()
{
    // The window's secondary colour, as deep or light as a caption needs.
    QPalette colors = m_caption->palette();
    // Placeholder text serves as secondary text, adjusted by AlertContrast to read on the window.
    const QColor ink = AlertContrast::readableText(palette().color(QPalette::PlaceholderText), palette());
    // Writes only when the colour differs, avoiding redundant palette updates.
    if (colors.color(QPalette::WindowText) != ink) {
        colors.setColor(QPalette::WindowText, ink);
        m_caption->setPalette(colors);
    }
    // The card's, on the card as it shows: its colour frosted over the window, then tinted.
    const QPalette card = m_card->palette();
    QColor frost = card.color(QPalette::Window);
    frost.setAlphaF(0.86f);
    QColor tint = cardTint();
    tint.setAlphaF(0.08f);
    // The same stack paintEvent draws: the frost over the gallery's window colour, then the tint
    // over that.
    const QColor shown = AlertContrast::over(tint, AlertContrast::over(frost, palette().color(QPalette::Window)));
    QPalette secondary = card;
    // The card's placeholder colour is adjusted against that shown colour to AlertContrast's
    // smoothedTextMinimum.
    secondary.setColor(QPalette::WindowText,
        AlertContrast::readableFill(
            card.color(QPalette::PlaceholderText), shown, AlertContrast::smoothedTextMinimum));
    if (m_dismiss->palette() != secondary) m_dismiss->setPalette(secondary);
    // The icon is as tall as a line of the dismiss text, drawn in the same colour at the screen's
    // pixel ratio.
    const int iconSize = QFontMetrics(m_dismiss->font()).height();
    m_dismissIcon->setPixmap(SymbolImage::pixmap(
        QStringLiteral("xmark"), iconSize, secondary.color(QPalette::WindowText), devicePixelRatioF()));
}

void AlertStyleGallery::applyAppearance()
{
    // Only the card follows the alert appearance; the controls around it keep the window's.
    const QString appearance = m_defaults.value(UserSettings::alertAppearance);
    // The scheme depends on both the stored appearance and m_prefs.
    QPalette colors = AlertSchemePalette::palette(AlertSchemePalette::fromAppearance(appearance, m_prefs));
    m_card->setPalette(colors);
    // refresh recolours the card's texts and icons for the new palette.
    refresh();
}

void AlertStyleGallery::refresh()
{
    auto* cardLayout = static_cast<QBoxLayout*>(m_card->layout());
    // A new artwork is built on every refresh for the current priority, at size 72 in compact mode
    // and 80 otherwise.
    auto* artwork = new AlertArtwork(m_defaults, AlertTone::reminder, m_compact ? 72 : 80, m_priority, m_card);
    if (m_artwork) {
        // replaceWidget hands back the old layout item, which is deleted here; the old artwork
        // widget is deleted after it.
        delete cardLayout->replaceWidget(m_artwork, artwork);
        delete m_artwork;
    } else {
        cardLayout->insertWidget(0, artwork, 0, m_compact ? Qt::AlignVCenter : Qt::AlignHCenter);
    }
    m_artwork = artwork;
    // The tint must be set before colourSecondary, which reads cardTint to compute the shown
    // colour.
    static_cast<PreviewCard*>(m_card)->setTint(color(m_priority));
    colourSecondary();

    // The badge icon uses the card's full text colour, unlike the dismiss icon's secondary one.
    const QColor ink = m_card->palette().color(QPalette::WindowText);
    const int iconSize = QFontMetrics(m_badge->font()).height();
    m_badgeIcon->setPixmap(SymbolImage::pixmap(symbol(m_priority), iconSize, ink, devicePixelRatioF()));
    m_badge->setText(label(m_priority));
    m_title->setText(sampleTitle(m_priority));
}

QColor AlertStyleGallery::cardTint() const
{
    return static_cast<PreviewCard*>(m_card)->tint();
}

void AlertStyleGallery::tryFullscreen()
{
    // Gentle, time-sensitive and urgent map to the reminder, upcoming and starting-now tones;
    // informational has its own demo.
    switch (m_priority) {
    case AlertPriority::informational:
        m_samples.demoInformation();
        return;
    case AlertPriority::gentle:
        m_samples.demo(AlertTone::reminder);
        return;
    case AlertPriority::timeSensitive:
        m_samples.demo(AlertTone::upcoming);
        return;
    case AlertPriority::urgent:
        m_samples.demo(AlertTone::startingNow);
        return;
    }
}

} // namespace vantorel
